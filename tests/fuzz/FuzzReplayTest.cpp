// Every seed and every input a fuzzer once crashed on, run again through the
// same entry as the fuzz program, so that a mended fault stays mended in
// every build (the sanitizer build turns any return of it into a failure).

#include "fuzz/FuzzEntries.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

namespace vt::fuzz {
// The target's name in gtest's messages.
void PrintTo(const Target& t, std::ostream* os)
{
    *os << t.name;
}
} // namespace vt::fuzz

namespace {

class FuzzReplay : public ::testing::TestWithParam<vt::fuzz::Target> {
protected:
    static void SetUpTestSuite() { vt::fuzz::Init(); }
};

// The files of fuzz/<kind>/<target>/.
QStringList inputs(const QString& kind, const char* target)
{
    QStringList out;
    QDirIterator it(QStringLiteral(VT_SOURCE_DIR "/fuzz/") + kind + u'/' + QString::fromLatin1(target), QDir::Files);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

TEST_P(FuzzReplay, SeedsAndRegressionsRunClean)
{
    const vt::fuzz::Target& t = GetParam();
    const QStringList seeds = inputs(QStringLiteral("corpus"), t.name);
    EXPECT_FALSE(seeds.isEmpty()) << "every target has seeds in fuzz/corpus/" << t.name;
    for (const QString& path : seeds + inputs(QStringLiteral("regressions"), t.name)) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = vt::test::readAll(path);
        EXPECT_EQ(t.entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(vt::fuzz::Targets().begin(), vt::fuzz::Targets().end()),
                         [](const ::testing::TestParamInfo<vt::fuzz::Target>& i) { return std::string(i.param.name); });

} // namespace
