// Writes the statistical tables that ship in OMx/ from the mathematics
// itself: standard normal areas, Student t quantiles and the Pearson-curve
// percentile points. Usage: mkstattables <output folder>
#include "core/stats/PearsonBorde.h"
#include "tools/mkstattables/StatMath.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Fixed-width fields of the tables; every line ends in CR LF.
std::string Fixed(const char* format, double value, std::size_t width)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    std::string s(buf);
    if (s.size() != width) {
        std::fprintf(stderr, "mkstattables: %s does not fit %zu characters\n", s.c_str(), width);
        std::exit(1);
    }
    return s;
}

// A fraction below 1 as " .dddddd" (eight characters); 1 after rounding is
// written "1.000000".
std::string Fraction6(double v)
{
    const long long r = std::llround(v * 1e6);
    char buf[32];
    if (r >= 1000000) return "1.000000";
    std::snprintf(buf, sizeof buf, " .%06lld", r < 0 ? 0 : r);
    return buf;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// Records 1 to 40: z = 0.0 to 3.9, areas to z + k/100 for k = 0 to 10.
// Records 41 to 43: z = 4, 5, 6 by tenths, as (area - 0.4999) * 10000.
std::string NormalAreas()
{
    std::string out;
    for (int r = 0; r < 40; ++r) {
        std::string line = Fixed("%3.1f ", r / 10.0, 4);
        for (int k = 0; k <= 10; ++k) line += Fraction6(mkstat::NormalArea((10 * r + k) / 100.0));
        out += line + "\r\n";
    }
    for (int z = 4; z <= 6; ++z) {
        std::string line = Fixed("%3.1f ", z, 4);
        for (int k = 0; k <= 10; ++k)
            line += Fraction6((mkstat::NormalArea((10 * z + k) / 10.0) - 0.4999) * 10000);
        out += line + "\r\n";
    }
    return out;
}

std::string StudentTable()
{
    const double probs[8] = {0.9, 0.95, 0.975, 0.99, 0.995, 0.9975, 0.999, 0.9995};
    std::string out = "     df";
    for (double p : probs) out += Fixed("%7.4f", p, 7);
    out += "\r\n";
    int rows[57];
    for (int i = 0; i < 40; ++i) rows[i] = i + 1;
    const int more[17] = {42, 44, 46, 48, 50, 60, 70, 80, 90, 100, 120, 150, 200, 300, 500, 1000, 9999};
    for (int i = 0; i < 17; ++i) rows[40 + i] = more[i];
    for (int df : rows) {
        std::string line = Fixed("%7.0f", df, 7);
        for (double p : probs) line += Fixed("%7.3f", mkstat::StudentQuantile(df, p), 7);
        out += line + "\r\n";
    }
    return out;
}

// Rows: excess kurtosis -1.4 to 12.2 by 0.2; columns: skewness 0 to 2.0 by
// 0.1. A cell on or beyond the border of the Pearson curves holds the limit
// the curves tend to at the border, the two-point distribution of the
// column's skewness, so that a reader interpolating next to the border
// reads no empty field as 0.
void PearsonTables(std::string& lower, std::string& upper, std::string& median)
{
    for (int b = 0; b <= 68; ++b) {
        const double kurt = (-14 + 2 * b) / 10.0;
        const std::string label = Fixed("%5.1f", kurt, 5);
        std::string l = label, u = label, m = label;
        for (int a = 0; a <= 20; ++a) {
            const double skew = a / 10.0;
            const auto pts = vt::PearsonCurveExists(skew, kurt)
                                 ? mkstat::PearsonPercentiles(skew, kurt)
                                 : std::nullopt;
            if (!pts) {
                const vt::PearsonBorderPoints border = vt::PearsonBorderLimit(skew);
                l += Fixed("%6.3f", border.lower, 6);
                u += Fixed("%6.3f", border.upper, 6);
                m += Fixed("%6.3f", border.median, 6);
                continue;
            }
            l += Fixed("%6.3f", pts->lower, 6);
            u += Fixed("%6.3f", pts->upper, 6);
            // -0.000 would read the same, but the files keep one spelling.
            m += Fixed("%6.3f", std::fabs(pts->median) < 5e-4 ? 0.0 : pts->median, 6);
        }
        lower += l + "\r\n";
        upper += u + "\r\n";
        median += m + "\r\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkstattables <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string lower, upper, median;
    PearsonTables(lower, upper, median);
    const bool ok = WriteFile(dir / "VTacnt.OMX", NormalAreas())
                    && WriteFile(dir / "vttstudent.omx", StudentTable())
                    && WriteFile(dir / "vttab1A.omx", lower)
                    && WriteFile(dir / "vttab1B.omx", upper)
                    && WriteFile(dir / "vttab2.omx", median);
    if (!ok) {
        std::fprintf(stderr, "mkstattables: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
