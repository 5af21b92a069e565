// Dates read through the layer come out as the local clock shows them,
// the zone's rules loaded once: through a summer-time change, the hour
// repeated in autumn and midnight.
#include "platform/db/DbTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>

namespace {

class ZonaHorario : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (hadTz_)
            oldTz_ = tz;
        ::setenv("TZ", "Europe/Madrid", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (hadTz_)
            ::setenv("TZ", oldTz_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    bool hadTz_ = false;
    std::string oldTz_;
};

qint64 civilOf(const QDate& d, const QTime& t)
{
    return (d.toJulianDay() - 2440588) * 86400 + t.msecsSinceStartOfDay() / 1000;
}

// Years no other test reads, so that the layer's hourly offsets are those
// of this zone.
TEST_F(ZonaHorario, EveryMinuteOfTheChangeDaysReadsAsTheLocalClock)
{
    for (const QDate d : {QDate(2033, 3, 27), QDate(2033, 10, 30), QDate(2034, 3, 26), QDate(2034, 10, 29)}) {
        for (int m = 0; m < 24 * 60; ++m) {
            const QTime t(m / 60, m % 60, m % 60);
            const QDateTime esperado(d, t);
            const QDateTime leido = vt::db::civilToDateTime(civilOf(d, t));
            if (!esperado.isValid()) {
                // The hour the clock skips reads as the hour after it.
                EXPECT_EQ(leido, QDateTime(d, t.addSecs(3600))) << t.toString().toStdString();
                continue;
            }
            ASSERT_EQ(leido.date(), d);
            ASSERT_EQ(leido.time(), t) << d.toString(Qt::ISODate).toStdString() << ' ' << t.toString().toStdString();
            ASSERT_EQ(vt::db::dateTimeToCivil(leido), civilOf(d, t));
        }
    }
    // Midnight stays on its own day, on either side of the changes.
    const QDate n(2033, 12, 31);
    EXPECT_EQ(vt::db::civilToDateTime(civilOf(n, QTime(0, 0))), QDateTime(n, QTime(0, 0)));
    EXPECT_EQ(vt::db::civilToDateTime(civilOf(n, QTime(23, 59, 59))), QDateTime(n, QTime(23, 59, 59)));
}

TEST(FechasGuardadas, TheEnginesBytesReadAsTheirText)
{
    for (const char* t : {"2025-01-03 12:00:00", "2025/01/03", "2025-01-03T12:00", " 2025-01-03 12:00:00.250 ", "2025-02-29",
                          "0000-01-01", "2025-01-03 24:00:00", "fecha", "", "2025-01-03 12:00:00\xc2\xa0",
                          // the stored form, read at once: every field's bounds still hold
                          "2024-02-29 23:59:59", "2025-02-29 10:00:00", "2025-13-03 12:00:00", "2025-04-31 12:00:00",
                          "2025-01-03 12:60:00", "2025-01-03 12:00:60", "2025-01-03 1a:00:00", "0000-01-01 00:00:00",
                          "2025-01-03T12:00:00", "2025/01/03 12:00:00", "-025-01-03 12:00:00"}) {
        qint64 a = -1, b = -1;
        const bool okA = vt::db::parseStoredDateAscii(t, qsizetype(std::strlen(t)), &a);
        const bool okB = vt::db::parseStoredDate(QString::fromUtf8(t), &b);
        EXPECT_EQ(okA, okB) << t;
        if (okA && okB) {
            EXPECT_EQ(a, b) << t;
        }
    }
}

} // namespace
