// Every write path of the open sheet killed at random moments: a child
// process (hijo/EscritorHijo.cpp) types values, imports, recalculates or
// backs up until it gets SIGKILL, and after each kill the sheet file must
// pass SQLite's integrity check with every row untouched or whole. The
// number of kills per kind is VT_MUERTES (a few by default, so that the
// suite stays quick; the closing figures came from longer runs).

#include "tools/mksample/SampleInstallation.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

namespace {

struct Fila {
    qint64 n = 0;
    QString fecha, operador, acabado;
    std::optional<qint64> turno, flags;
    std::optional<double> diam, lon, rugos, acabadoNum;
};

bool operator==(const Fila& a, const Fila& b)
{
    return a.n == b.n && a.fecha == b.fecha && a.operador == b.operador && a.acabado == b.acabado && a.turno == b.turno
        && a.flags == b.flags && a.diam == b.diam && a.lon == b.lon && a.rugos == b.rugos;
}

class Archivo {
public:
    explicit Archivo(const QString& ruta)
    {
        if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~Archivo() { sqlite3_close(db_); }
    bool abierto() const { return db_ != nullptr; }
    QString integridad()
    {
        QStringList r = texto("PRAGMA integrity_check");
        return r.join(u'\n');
    }
    QStringList texto(const char* sql)
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            return {QString::fromUtf8(sqlite3_errmsg(db_))};
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
    std::vector<Fila> filas()
    {
        std::vector<Fila> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT N, FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, RUGOS, ACABADO FROM Datos ORDER BY N",
                               -1, &st, nullptr)
            != SQLITE_OK)
            return out;
        auto numero = [st](int c) -> std::optional<double> {
            if (sqlite3_column_type(st, c) == SQLITE_NULL)
                return std::nullopt;
            return sqlite3_column_double(st, c);
        };
        auto entero = [st](int c) -> std::optional<qint64> {
            if (sqlite3_column_type(st, c) == SQLITE_NULL)
                return std::nullopt;
            return sqlite3_column_int64(st, c);
        };
        auto txt = [st](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
        while (sqlite3_step(st) == SQLITE_ROW) {
            Fila f;
            f.n = sqlite3_column_int64(st, 0);
            f.fecha = txt(1);
            f.turno = entero(2);
            f.operador = txt(3);
            f.flags = entero(4);
            f.diam = numero(5);
            f.lon = numero(6);
            f.rugos = numero(7);
            f.acabado = txt(8);
            bool ok = false;
            const double a = f.acabado.toDouble(&ok);
            if (ok)
                f.acabadoNum = a;
            out.push_back(f);
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

void PrintTo(const Fila& f, std::ostream* os)
{
    const auto n = [](const auto& v) { return v ? QString::number(double(*v)) : QStringLiteral("Null"); };
    *os << (QStringList{QString::number(f.n), f.fecha, n(f.turno), f.operador, n(f.flags), n(f.diam), n(f.lon),
                        n(f.rugos), f.acabado})
               .join(u'|')
               .toStdString();
}

bool cerca(std::optional<double> a, double b)
{
    return a && std::abs(*a - b) < 1e-6;
}

int muertes(int porOmision)
{
    const int n = qEnvironmentVariableIntValue("VT_MUERTES");
    return n > 0 ? n : porOmision;
}

class Escrituras : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(vt::sample::WriteInstallation(dir.path(), vt::test::buildPath(QStringLiteral("OMx")),
                                                QStringLiteral("~~")),
                  QString());
        QDirIterator it(dir.path(), {QStringLiteral("EJE-100.mdb")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (p.contains(QStringLiteral("/DIMEN/TORNO1/")))
                hoja = p;
        }
        ASSERT_FALSE(hoja.isEmpty());
        Archivo a(hoja);
        muestra = a.filas();
        ASSERT_FALSE(muestra.empty());
    }

    // Starts the child on `tipo` and waits for its "listo" line, whose
    // words after the first it returns.
    QList<QByteArray> arranca(QProcess& p, const char* tipo)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(VT_ESCRITOR_HIJO),
                {dir.path(), QString::fromLatin1(tipo), primera ? QStringLiteral("~~") : QStringLiteral("Turno1ok")});
        QElapsedTimer t;
        t.start();
        QByteArray linea;
        while (t.elapsed() < 60000 && !linea.endsWith('\n')) {
            if (!p.waitForReadyRead(1000) && p.state() == QProcess::NotRunning)
                break;
            linea += p.readLine();
        }
        primera = false;
        if (!linea.startsWith("listo"))
            return {};
        QList<QByteArray> partes = linea.trimmed().split(' ');
        partes.removeFirst();
        listo = true;
        return partes;
    }

    // Lets the child write for a random while, then kills it; the lines it
    // printed meanwhile.
    QList<QByteArray> mata(QProcess& p, int minMs, int maxMs)
    {
        const int ms = int(QRandomGenerator::global()->bounded(minMs, maxMs));
        QElapsedTimer t;
        t.start();
        QByteArray salida;
        while (t.elapsed() < ms && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(std::max<qint64>(1, ms - t.elapsed()));
            salida += p.readAllStandardOutput();
        }
        EXPECT_EQ(p.state(), QProcess::Running) << "the child ended by itself";
        p.kill();
        p.waitForFinished(10000);
        salida += p.readAllStandardOutput();
        return salida.split('\n');
    }

    // The rows of the sample are as they were, but for what a
    // recalculation writes (RUGOS and the flags that follow from it).
    void muestraIntacta(const std::vector<Fila>& filas, bool recalculada = false)
    {
        ASSERT_GE(filas.size(), muestra.size());
        for (std::size_t k = 0; k < muestra.size(); ++k) {
            Fila a = muestra[k], b = filas[k];
            if (recalculada) {
                a.rugos = b.rugos = std::nullopt;
                a.flags = b.flags = std::nullopt;
            }
            EXPECT_EQ(a, b) << "row N=" << a.n << " changed";
        }
    }

    QTemporaryDir dir;
    QString hoja;
    std::vector<Fila> muestra;
    bool primera = true;
    bool listo = false;
};

} // namespace

// A value and what it brings (its new row's date, shift and operator, the
// two computed cells, the row's flags) are stored together or not at all.
TEST_F(Escrituras, AValueKilledAtAnyMomentLeavesEveryRowUntouchedOrWhole)
{
    const int veces = muertes(6);
    qint64 filasNuevas = 0;
    for (int vez = 0; vez < veces; ++vez) {
        SCOPED_TRACE(vez);
        QProcess p;
        const QList<QByteArray> limites = arranca(p, "valor");
        ASSERT_EQ(limites.size(), 2) << "the child did not open the sheet";
        const double dentro = limites[0].toDouble(), fuera = limites[1].toDouble();
        mata(p, 50, 1500);
        Archivo a(hoja);
        ASSERT_TRUE(a.abierto());
        ASSERT_EQ(a.integridad(), QStringLiteral("ok"));
        const std::vector<Fila> filas = a.filas();
        muestraIntacta(filas);
        for (std::size_t k = muestra.size(); k < filas.size(); ++k) {
            const Fila& f = filas[k];
            SCOPED_TRACE(f.n);
            ASSERT_TRUE(cerca(f.diam, dentro) || cerca(f.diam, fuera)) << "a row without its value";
            EXPECT_FALSE(f.fecha.isEmpty());
            EXPECT_TRUE(f.turno.has_value());
            EXPECT_EQ(f.operador, QStringLiteral("OPER1"));
            // Each computed cell is rounded to its column's decimals; the
            // two values lie 10 apart, so a stale cell cannot pass.
            EXPECT_TRUE(f.rugos && std::abs(*f.rugos - (*f.diam + 1)) < 0.01) << "RUGOS not computed from this value";
            EXPECT_TRUE(f.acabadoNum && f.rugos && std::abs(*f.acabadoNum - *f.rugos * 2) < 1)
                << "ACABADO not computed from this value: " << f.acabado.toStdString();
            EXPECT_EQ(f.flags.value_or(-1), cerca(f.diam, fuera) ? 2 : 0) << "flags not of this value";
        }
        filasNuevas = qint64(filas.size() - muestra.size());
    }
    EXPECT_GT(filasNuevas, 0) << "no value was stored in any run";
}

// An import is one transaction: each block of 200 rows is in the sheet
// whole or not at all.
TEST_F(Escrituras, AnImportKilledAtAnyMomentLeavesWholeBlocksOnly)
{
    const int veces = muertes(4);
    std::size_t filas = 0;
    for (int vez = 0; vez < veces; ++vez) {
        SCOPED_TRACE(vez);
        QProcess p;
        ASSERT_EQ(arranca(p, "importa").size(), 0) << "the child did not open the sheet";
        ASSERT_TRUE(listo);
        mata(p, 50, 2000);
        Archivo a(hoja);
        ASSERT_EQ(a.integridad(), QStringLiteral("ok"));
        const std::vector<Fila> todas = a.filas();
        muestraIntacta(todas);
        std::map<double, int> bloques;
        for (std::size_t k = muestra.size(); k < todas.size(); ++k) {
            const Fila& f = todas[k];
            SCOPED_TRACE(f.n);
            ASSERT_TRUE(f.diam && f.lon) << "a row of a block without its cells";
            EXPECT_TRUE(cerca(f.lon, *f.diam + 1000));
            EXPECT_EQ(f.operador, QStringLiteral("OPER1"));
            ++bloques[*f.diam];
        }
        for (const auto& [marca, n] : bloques)
            EXPECT_EQ(n % 200, 0) << "block " << marca << " has " << n << " rows";
        filas = todas.size() - muestra.size();
    }
    EXPECT_GT(filas, 0u) << "no block was imported in any run";
}

// A recalculation is one transaction: every row holds the results of one
// and the same pass (or the sheet's own, before the first).
TEST_F(Escrituras, ARecalculationKilledAtAnyMomentLeavesOnePassForEveryRow)
{
    const int veces = muertes(4);
    bool alguna = false;
    for (int vez = 0; vez < veces; ++vez) {
        SCOPED_TRACE(vez);
        QProcess p;
        arranca(p, "recalcula");
        ASSERT_TRUE(listo) << "the child did not open the sheet";
        mata(p, 50, 1500);
        Archivo a(hoja);
        ASSERT_EQ(a.integridad(), QStringLiteral("ok"));
        const std::vector<Fila> filas = a.filas();
        ASSERT_EQ(filas.size(), muestra.size());
        muestraIntacta(filas, true);
        if (std::equal(filas.begin(), filas.end(), muestra.begin(),
                       [](const Fila& a, const Fila& b) { return a.rugos == b.rugos; }))
            continue;   // killed before the first pass was committed
        std::optional<double> pasada;
        for (const Fila& f : filas) {
            if (!f.diam)
                continue;
            SCOPED_TRACE(f.n);
            ASSERT_TRUE(f.rugos.has_value());
            // RUGOS keeps two decimals.
            const double k = std::round(*f.rugos - *f.diam);
            if (!pasada)
                pasada = k;
            EXPECT_EQ(k, *pasada) << "rows of two passes";
            EXPECT_LT(std::abs(*f.rugos - (*f.diam + *pasada)), 0.006);
        }
        alguna = true;
    }
    EXPECT_TRUE(alguna) << "no pass was committed in any run";
}

// A backup killed at any moment leaves the previous backup or the new one,
// whole, and the next backup removes what the killed one left.
TEST_F(Escrituras, ABackupKilledAtAnyMomentLeavesTheOldOrTheNewCopyWhole)
{
    const int veces = muertes(6);
    QString destino;
    for (int vez = 0; vez < veces; ++vez) {
        SCOPED_TRACE(vez);
        QProcess p;
        const QList<QByteArray> dicho = arranca(p, "respalda");
        ASSERT_EQ(dicho.size(), 1) << "the child did not open the sheet";
        destino = QFile::decodeName(dicho[0]);
        mata(p, 50, 3000);
        if (QFileInfo::exists(destino)) {
            Archivo a(destino);
            ASSERT_TRUE(a.abierto());
            ASSERT_EQ(a.integridad(), QStringLiteral("ok"));
            EXPECT_EQ(a.filas().size(), muestra.size()) << "the copy holds every row";
            EXPECT_EQ(a.texto("SELECT count(*) FROM sqlite_master WHERE name IN ('Log', 'Audit')"), QStringList{"2"});
        }
        // At most the copy the killed backup was making stands beside it.
        QSet<QString> copias;
        for (const QString& f : QDir(QFileInfo(destino).absolutePath()).entryList(QDir::Files | QDir::Hidden))
            if (f.startsWith(u'.'))
                copias.insert(f.section(u'.', 0, 3));
        EXPECT_LE(copias.size(), 1) << QStringList(copias.values()).join(u' ').toStdString();
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VT_ESCRITOR_HIJO), {dir.path(), QStringLiteral("respalda1"), QStringLiteral("Turno1ok")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    const QStringList quedan = QDir(QFileInfo(destino).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(quedan, QStringList{QFileInfo(destino).fileName()}) << quedan.join(u' ').toStdString();
}
