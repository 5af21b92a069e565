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
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <optional>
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

    // The rows of the sample the kind never touches are as they were.
    void muestraIntacta(const std::vector<Fila>& filas, bool tocaRugos = false)
    {
        ASSERT_GE(filas.size(), muestra.size());
        for (std::size_t k = 0; k < muestra.size(); ++k) {
            Fila a = muestra[k], b = filas[k];
            if (tocaRugos)
                a.rugos = b.rugos = std::nullopt;
            EXPECT_TRUE(a == b) << "row N=" << a.n << " changed";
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
