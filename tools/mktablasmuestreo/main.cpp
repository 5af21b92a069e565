// Writes the attribute sampling tables that ship in OMx/ (VT105A2N.OMX,
// VT105B2T.OMX, VT105C2R.OMX and VT1916.OMX) in their fixed-record layouts
// from the readable source tables beside this file, which transcribe the
// published tables of MIL-STD-105E (Table I, Tables II-A, II-B, II-C) and
// MIL-STD-1916 (Tables I and II); and the variables plans' estimates of
// the batch percent defective (VT414.OMX, VTZ19B5.OMX) from their closed
// form.
// Usage: mktablasmuestreo <source folder> <output folder>
#include <boost/math/special_functions/beta.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kLetras = "ABCDEFGHJKLMNPQRS";

[[noreturn]] void Falla(const std::string& que)
{
    std::fprintf(stderr, "mktablasmuestreo: %s\n", que.c_str());
    std::exit(1);
}

// The lines of a source table that are neither comments nor empty, split
// into words; the first such line is the table's heading.
std::vector<std::vector<std::string>> Lineas(const std::string& ruta)
{
    std::ifstream in(ruta);
    if (!in)
        Falla(ruta + ": cannot read");
    std::vector<std::vector<std::string>> v;
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        if (l.empty() || l[0] == '#')
            continue;
        std::istringstream s(l);
        std::vector<std::string> w;
        for (std::string x; s >> x;)
            w.push_back(x);
        if (!w.empty())
            v.push_back(w);
    }
    return v;
}

// A field of `ancho` characters, right-aligned (left-aligned for a letter).
std::string Campo(const std::string& texto, std::size_t ancho, bool izquierda = false)
{
    if (texto.size() > ancho)
        Falla("'" + texto + "' does not fit " + std::to_string(ancho) + " characters");
    const std::string relleno(ancho - texto.size(), ' ');
    return izquierda ? texto + relleno : relleno + texto;
}

std::string Linea(std::string texto, std::size_t largo)
{
    if (texto.size() > largo)
        Falla("a record is longer than " + std::to_string(largo) + " characters");
    texto.resize(largo, ' ');
    return texto + "\r\n";
}

void Escribe(const std::string& ruta, const std::string& texto)
{
    std::ofstream out(ruta, std::ios::binary);
    out << texto;
    if (!out.flush())
        Falla(ruta + ": cannot write");
}

int Posicion(const std::string& letra)
{
    const std::size_t p = letra.size() == 1 ? kLetras.find(letra[0]) : std::string::npos;
    if (p == std::string::npos)
        Falla("'" + letra + "' is no code letter");
    return int(p) + 1;
}

// Records 1 to 16 of every MIL-STD-105 file: the code letters and the AQL row.
std::string Cabeza105(const std::string& fuente, std::vector<std::string>& aql)
{
    const auto letras = Lineas(fuente + "/105-letras.txt");
    if (letras.size() != 16)
        Falla("105-letras.txt: 15 batch-size rows expected");
    std::string out;
    for (std::size_t r = 1; r < letras.size(); ++r) {
        const auto& w = letras[r];
        if (w.size() != 8)
            Falla("105-letras.txt: a row needs its bound and seven letters");
        std::string l = Campo(w[0], 10);
        for (std::size_t k = 1; k < 8; ++k)
            l += Campo(w[k], 5, true);
        out += Linea(l, 162);
    }
    std::string l = Campo("AQL", 6, true);
    for (const std::string& a : aql)
        l += Campo(a, 6);
    return out + Linea(l, 162);
}

// Records 17 to 33: the plans of one stage.
std::string Planes105(const std::string& ruta, std::vector<std::string>& aql)
{
    const auto t = Lineas(ruta);
    if (t.empty() || t[0].size() != 28)
        Falla(ruta + ": a heading of the letter, n and 26 AQLs expected");
    if (aql.empty())
        aql.assign(t[0].begin() + 2, t[0].end());
    else if (std::vector<std::string>(t[0].begin() + 2, t[0].end()) != aql)
        Falla(ruta + ": AQL steps differ from the normal table's");
    std::map<int, std::string> filas;
    for (std::size_t r = 1; r < t.size(); ++r) {
        const auto& w = t[r];
        if (w.size() != 28)
            Falla(ruta + ": row " + w[0] + " needs n and 26 cells");
        std::string l = w[0] + Campo(w[1], 5);
        for (std::size_t j = 2; j < 28; ++j) {
            const std::string& c = w[j];
            const std::size_t barra = c.find('/');
            if (barra == std::string::npos) {
                Posicion(c);
                l += Campo(c, 6, true);
            } else {
                l += Campo(c.substr(0, barra), 3) + Campo(c.substr(barra + 1), 3);
            }
        }
        filas[Posicion(w[0])] = Linea(l, 162);
    }
    std::string out;
    for (int i = 1; i <= 17; ++i)
        out += filas.count(i) ? filas[i] : Linea(std::string(1, kLetras[std::size_t(i - 1)]), 162);
    return out;
}

std::string Tabla1916(const std::string& fuente)
{
    const auto t = Lineas(fuente + "/1916.txt");
    std::string out;
    std::size_t r = 0;
    const auto seccion = [&](const std::string& nombre, std::size_t filas) {
        if (r >= t.size() || t[r][0] != nombre || t[r].size() != 11 - (nombre == "letras" ? 0 : 1))
            Falla("1916.txt: section '" + nombre + "' expected");
        ++r;
        for (std::size_t k = 0; k < filas; ++k, ++r) {
            if (r >= t.size())
                Falla("1916.txt: section '" + nombre + "' is short");
            const auto& w = t[r];
            std::string l;
            std::size_t desde = 1;
            if (nombre == "letras") {
                if (w.size() != 11)
                    Falla("1916.txt: a code-letter row needs its number, bound and nine letters");
                l = Campo(std::to_string(std::stol(w[1]) - 1), 10);
                desde = 2;
            } else {
                if (w.size() != 10)
                    Falla("1916.txt: a row needs its letter and nine values");
                l = Campo(w[0], 10, true);
            }
            for (std::size_t j = desde; j < w.size(); ++j)
                l += Campo(nombre == "letras" ? std::to_string(Posicion(w[j])) : w[j], 5);
            out += Linea(l, 55);
        }
    };
    seccion("letras", 11);
    seccion("atributos", 5);
    return out;
}

// The sample sizes of the variables plans' letters, in order.
std::vector<int> Muestras(const std::string& fuente, const std::string& norma)
{
    for (const auto& w : Lineas(fuente + "/variables-muestras.txt"))
        if (w[0] == norma) {
            std::vector<int> n;
            for (std::size_t k = 2; k < w.size(); k += 2)
                n.push_back(std::stoi(w[k]));
            return n;
        }
    Falla("variables-muestras.txt: no line '" + norma + "'");
}

// The estimate of the batch percent defective from the quality index Q
// for a sample of n: 100 I_x(n/2 - 1, n/2 - 1), x = max(0, 1/2 - Q sqrt(n) /
// (2 (n - 1))), the regularized incomplete beta.
double Estimacion(double q, int n)
{
    const double x = std::max(0.0, 0.5 - q * std::sqrt(double(n)) / (2.0 * (n - 1)));
    const double a = n / 2.0 - 1;
    return 100 * boost::math::ibeta(a, a, x);
}

std::string Numero(const char* formato, double v, std::size_t ancho)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, formato, v);
    return Campo(buf, ancho);
}

// The least-squares polynomial of degree 10 in Q to the estimate over
// 0 < Q <= qmax, on a fine grid, by Householder QR on Q / qmax; the
// monomial coefficients of Q. `error` gets the largest distance on a
// finer grid.
std::vector<double> Ajuste(int n, double qmax, double& error)
{
    constexpr int grado = 10, puntos = 2000;
    std::vector<std::vector<double>> a(puntos, std::vector<double>(grado + 1));
    std::vector<double> b(puntos);
    for (int i = 0; i < puntos; ++i) {
        const double t = (i + 1.0) / puntos;
        double p = 1;
        for (int j = 0; j <= grado; ++j, p *= t)
            a[std::size_t(i)][std::size_t(j)] = p;
        b[std::size_t(i)] = Estimacion(t * qmax, n);
    }
    // Householder: A = QR, then R c = Q^T b.
    for (int k = 0; k <= grado; ++k) {
        double norma = 0;
        for (int i = k; i < puntos; ++i)
            norma += a[std::size_t(i)][std::size_t(k)] * a[std::size_t(i)][std::size_t(k)];
        norma = std::sqrt(norma);
        const double alfa = a[std::size_t(k)][std::size_t(k)] > 0 ? -norma : norma;
        std::vector<double> v(puntos, 0);
        for (int i = k; i < puntos; ++i)
            v[std::size_t(i)] = a[std::size_t(i)][std::size_t(k)];
        v[std::size_t(k)] -= alfa;
        double vv = 0;
        for (int i = k; i < puntos; ++i)
            vv += v[std::size_t(i)] * v[std::size_t(i)];
        if (vv == 0)
            continue;
        for (int j = k; j <= grado; ++j) {
            double d = 0;
            for (int i = k; i < puntos; ++i)
                d += v[std::size_t(i)] * a[std::size_t(i)][std::size_t(j)];
            d = 2 * d / vv;
            for (int i = k; i < puntos; ++i)
                a[std::size_t(i)][std::size_t(j)] -= d * v[std::size_t(i)];
        }
        double d = 0;
        for (int i = k; i < puntos; ++i)
            d += v[std::size_t(i)] * b[std::size_t(i)];
        d = 2 * d / vv;
        for (int i = k; i < puntos; ++i)
            b[std::size_t(i)] -= d * v[std::size_t(i)];
    }
    std::vector<double> c(grado + 1);
    for (int k = grado; k >= 0; --k) {
        double s = b[std::size_t(k)];
        for (int j = k + 1; j <= grado; ++j)
            s -= a[std::size_t(k)][std::size_t(j)] * c[std::size_t(j)];
        c[std::size_t(k)] = s / a[std::size_t(k)][std::size_t(k)];
    }
    for (int j = 0; j <= grado; ++j)
        c[std::size_t(j)] /= std::pow(qmax, j);
    error = 0;
    for (int i = 1; i <= 10 * puntos; ++i) {
        const double q = qmax * i / (10.0 * puntos);
        double p = 0, potencia = 1;
        for (int j = 0; j <= grado; ++j, potencia *= q)
            p += c[std::size_t(j)] * potencia;
        error = std::max(error, std::abs(std::max(0.0, p) - Estimacion(q, n)));
    }
    return c;
}

// One record per MIL-STD-414 letter: the eleven coefficients and Qmax, the
// index where the estimate falls to 0.01 percent (the value the reader
// gives beyond it), or to 0 for the smallest samples.
std::string Tabla414(const std::string& fuente)
{
    std::string out;
    double peor = 0;
    for (int n : Muestras(fuente, "m414")) {
        double qmax = (n - 1) / std::sqrt(double(n));
        for (double q = 0; q < qmax; q += 0.001)
            if (Estimacion(q, n) < 0.01) {
                qmax = q;
                break;
            }
        double error = 0;
        const std::vector<double> c = Ajuste(n, qmax, error);
        peor = std::max(peor, error);
        std::printf("mktablasmuestreo: VT414.OMX n = %d, Qmax %.4f, fit within %.4f percent\n", n, qmax, error);
        std::string l;
        for (double x : c)
            l += Numero("%18.10E", x, 18);
        l += Numero("%18.4f", qmax, 18);
        out += Linea(l, 216);
    }
    std::printf("mktablasmuestreo: VT414.OMX fits the estimate within %.4f percent\n", peor);
    return out;
}

// Z1.9's estimates at Q = 0.00 to 3.90 for its letters, to three decimals.
std::string TablaZ19(const std::string& fuente)
{
    const std::vector<int> muestras = Muestras(fuente, "z19");
    std::string out = Linea("      Q", 105);
    for (int h = 0; h <= 390; ++h) {
        std::string l = Numero("%7.2f", h / 100.0, 7);
        for (int n : muestras)
            l += Numero("%7.3f", Estimacion(h / 100.0, n), 7);
        out += Linea(l, 105);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        Falla("usage: mktablasmuestreo <source folder> <output folder>");
    const std::string fuente = argv[1], destino = argv[2];
    std::vector<std::string> aql;
    const std::string normal = Planes105(fuente + "/105-normal.txt", aql);
    const std::string estricta = Planes105(fuente + "/105-estricta.txt", aql);
    const std::string reducida = Planes105(fuente + "/105-reducida.txt", aql);
    const std::string cabeza = Cabeza105(fuente, aql);
    Escribe(destino + "/VT105A2N.OMX", cabeza + normal);
    Escribe(destino + "/VT105B2T.OMX", cabeza + estricta);
    Escribe(destino + "/VT105C2R.OMX", cabeza + reducida);
    Escribe(destino + "/VT1916.OMX", Tabla1916(fuente));
    Escribe(destino + "/VT414.OMX", Tabla414(fuente));
    Escribe(destino + "/VTZ19B5.OMX", TablaZ19(fuente));
    return 0;
}
