// The text blocks' save killed at random moments: a child
// (hijo/EscritorTextos.cpp) saves blocks until it gets SIGKILL; after each
// kill the catalog must pass SQLite's integrity check and every block hold
// one whole text (seven slices of 198, one letter repeated, then blanks),
// with no file beside the catalog but SQLite's journal and the lock file. VT_MUERTES
// kills (a few by default).

#include "core/kinds/ModelosMDB.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Each block's slices joined; an empty list and the message when the
// catalog is not sound.
QStringList Bloques(const QString& ruta, QString* fallo)
{
    sqlite3* db = nullptr;
    // Read-write: a hot journal left by the kill is rolled back first.
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *fallo = QStringLiteral("cannot open");
        sqlite3_close(db);
        return {};
    }
    QStringList out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW)
        *fallo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (*fallo == QLatin1String("ok"))
        fallo->clear();
    sqlite3_prepare_v2(db,
                       "SELECT TEXCLAVE, TEXLIN01, TEXLIN02, TEXLIN03, TEXLIN04, TEXLIN05, TEXLIN06, TEXLIN07 FROM TEX "
                       "ORDER BY TEXCLAVE",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QString t;
        for (int i = 1; i <= 7; ++i) {
            const QString slice = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            if (slice.size() != 198)
                *fallo = QStringLiteral("a slice of %1 characters").arg(slice.size());
            t += slice;
        }
        out << t;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

TEST(TextosInterrumpidos, ABlockSavedWhileKilledIsTheOldTextOrTheNewWhole)
{
    QTemporaryDir dir;
    const QString ruta = dir.path() + QStringLiteral("/Veltrano.MDB");
    ASSERT_EQ(vt::CreaCatalogoVacio(ruta), QString());
    const int muertes = qEnvironmentVariableIsSet("VT_MUERTES") ? qEnvironmentVariableIntValue("VT_MUERTES") : 4;
    for (int m = 0; m < muertes; ++m) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(VT_ESCRITOR_TEXTOS), {ruta});
        ASSERT_TRUE(p.waitForReadyRead(10000));
        ASSERT_TRUE(p.readLine().startsWith("listo"));
        QElapsedTimer t;
        t.start();
        const int ms = 30 + int(QRandomGenerator::global()->bounded(300));
        while (t.elapsed() < ms && p.state() != QProcess::NotRunning)
            p.waitForReadyRead(10);
        ASSERT_EQ(p.state(), QProcess::Running) << "the child ended by itself";
        p.kill();
        p.waitForFinished(5000);
        QString fallo;
        const QStringList bloques = Bloques(ruta, &fallo);
        ASSERT_EQ(fallo, QString()) << "after kill " << m;
        for (const QString& b : bloques) {
            const QString texto = b.trimmed();
            ASSERT_FALSE(texto.isEmpty());
            EXPECT_EQ(texto, QString(texto.size(), texto[0])) << "a block mixed from two saves";
            EXPECT_EQ(b.size(), 1386);
        }
        // Beside the catalog only SQLite's journal and the lock file of the
        // connection the kill ended, which the next opening takes over.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            EXPECT_TRUE(f == QLatin1String("Veltrano.MDB") || f == QLatin1String("Veltrano.MDB-journal")
                        || f == QLatin1String("Veltrano.LDB"))
                << f.toStdString();
    }
}

} // namespace
