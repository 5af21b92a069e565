#include "common/SmtpSink.h"
#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "reports/VTMail.h"
#include "tools/mksample/SampleInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

using namespace vt;
using test::SmtpSink;

namespace {

void Sql(const QString& ruta, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

QString Fecha(double serial) { return vb::FormatDate(serial, QStringLiteral("yyyy-mm-dd hh:nn:ss")); }

class ReporteAuto : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sample::WriteInstallation(dir.path(), test::buildPath(QStringLiteral("OMx")), QStringLiteral("~~")),
                  QString());
        hoja = dir.filePath(QStringLiteral("Tutorial/DIMEN/TORNO1/EJE-100.mdb"));
        ASSERT_TRUE(QFile::exists(hoja)) << hoja.toStdString();
        // The installation's shifts, which place the start of its day.
        qputenv("VELTRANO_HOME", dir.path().toUtf8());
        Globales().reset();
        Parametros().reset();
        InitProgramFolders();
        ASSERT_TRUE(InitIdioma().ok());
        ASSERT_TRUE(GPConfLee());
    }
    void TearDown() override
    {
        Globales().reset();
        Parametros().reset();
        qunsetenv("VELTRANO_HOME");
    }

    // The settings file pointed at the sink's port.
    void correoA(int port)
    {
        DatosVTMail d;
        d.Subject = {QStringLiteral("Reporte"), QStringLiteral("Usuario bloqueado"), QStringLiteral("Valor crítico")};
        d.Mensaje = {QStringLiteral("Se adjunta %Attach\r\n"), QStringLiteral("%User\r\n"), QStringLiteral("%Data\r\n")};
        d.From = QStringLiteral("veltrano@planta.example");
        d.Host = QStringLiteral("127.0.0.1");
        d.Port = QString::number(port);
        ASSERT_EQ(Guardar(dir.filePath(QStringLiteral("OMx/VTMail.xml")), d).number, 0);
    }

    struct Corrida {
        int estado = -1;
        qint64 ms = 0;
        QString err;
    };
    // The program run as a scheduler runs it: no display, no terminal.
    Corrida corre(const QString& linea)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANO_HOME"), dir.path());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(test::buildPath(QStringLiteral("bin/Veltrano")), {linea});
        Corrida c;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        c.ms = t.elapsed();
        c.estado = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        c.err = QString::fromLocal8Bit(p.readAllStandardError());
        return c;
    }

    QStringList reportes() const
    {
        QStringList out;
        QDirIterator it(dir.filePath(QStringLiteral("_Reports")), {QStringLiteral("*.htm")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }
    QStringList buzon() const
    {
        return QDir(dir.filePath(QStringLiteral("OMx/Correo"))).entryList({QStringLiteral("*.eml")}, QDir::Files);
    }

    QTemporaryDir dir;
    QString hoja;
};

} // namespace

TEST_F(ReporteAuto, TheDaysLogBookIsWrittenMailedAndTheProgramEnds)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    correoA(sink.port());
    // Rows of the day: one just after its start, one a minute ago, one
    // just before its start (not in the report); each carries a note.
    const double ahora = vb::Now();
    const double inicio = TextoAFecha(InicioPeriodo(ahora, QStringLiteral("D")));
    const struct {
        double fecha;
        const char* nota;
    } filas[] = {{inicio + 1.0 / 86400, "NOTA-INICIO"}, {ahora - 1.0 / 1440, "NOTA-RECIENTE"},
                 {inicio - 1.0 / 1440, "NOTA-AYER"}};
    for (const auto& f : filas)
        Sql(hoja, QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags) VALUES ('%1', 'T1', "
                                 "'OPER1', '%2', 0)")
                      .arg(Fecha(f.fecha), QString::fromLatin1(f.nota)));
    const Corrida c = corre(QStringLiteral("RBITACO,a@x.test,b@x.test,D"));
    EXPECT_EQ(c.estado, 0) << c.err.toStdString();
    EXPECT_LT(c.ms, 10000);
    ASSERT_TRUE(sink.waitFor(1));
    const QList<test::ReceivedMail> r = sink.received();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].rcpt, (QStringList{QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}));
    const test::ParsedMail m = test::ParseMail(r[0].data);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.cc, QStringLiteral("b@x.test"));
    const QStringList files = reportes();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(m.attachmentName, QFileInfo(files[0]).fileName());
    EXPECT_EQ(m.attachment, test::readAll(files[0]));
    const QString html = QString::fromUtf8(m.attachment);
    EXPECT_TRUE(html.contains(QStringLiteral("NOTA-INICIO")));
    EXPECT_TRUE(html.contains(QStringLiteral("NOTA-RECIENTE")));
    EXPECT_FALSE(html.contains(QStringLiteral("NOTA-AYER")));
    EXPECT_TRUE(buzon().isEmpty());
}

TEST_F(ReporteAuto, WithTheServerDownTheMailWaitsInTheOutbox)
{
    int port = 0;
    {
        SmtpSink sink;
        ASSERT_TRUE(sink.start());
        port = sink.port();
    }
    correoA(port);
    const Corrida c = corre(QStringLiteral("RBITACO,a@x.test,,D"));
    EXPECT_EQ(c.estado, 3) << c.err.toStdString();
    EXPECT_LT(c.ms, 30000);
    EXPECT_EQ(reportes().size(), 1);
    EXPECT_EQ(buzon().size(), 1);
}

TEST_F(ReporteAuto, RunsThatCannotBeMadeEndWithStatusOneAndSayWhy)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    correoA(sink.port());
    const struct {
        const char* linea;
        bool escrito;
    } casos[] = {
        {"RBITACO,,b@x.test,D", true},   // no To: written, nothing sent
        {"RBITACO,a@x.test,,Q", false},  // a period letter the program does not know
    };
    for (const auto& k : casos) {
        for (const QString& f : reportes())
            QFile::remove(f);
        const Corrida c = corre(QString::fromLatin1(k.linea));
        EXPECT_EQ(c.estado, 1) << k.linea << ' ' << c.err.toStdString();
        EXPECT_FALSE(c.err.trimmed().isEmpty()) << k.linea;
        EXPECT_EQ(reportes().size(), k.escrito ? 1 : 0) << k.linea;
    }
    EXPECT_TRUE(sink.received().isEmpty());
    EXPECT_TRUE(buzon().isEmpty());
}

TEST_F(ReporteAuto, TheDaysDefectsReportIsWrittenAndMailedUnattended)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    correoA(sink.port());
    const double ahora = vb::Now();
    Sql(hoja, QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, DIAM) VALUES ('%1', 'T1', 'OPER1', 0, "
                             "30)")
                  .arg(Fecha(ahora - 1.0 / 1440)));
    const Corrida c = corre(QStringLiteral("RDEFECT,a@x.test,,D"));
    EXPECT_EQ(c.estado, 0) << c.err.toStdString();
    ASSERT_TRUE(sink.waitFor(1));
    const QStringList files = reportes();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].contains(QStringLiteral("ReportedeDefectos_"))) << files[0].toStdString();
    // every format of the scope, the day's row counted on its machine
    const QString html = QString::fromUtf8(test::readAll(files[0]));
    EXPECT_TRUE(html.contains(QStringLiteral("<td colspan=2>TORNO1</td>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=left>EJE-100 Eje de 100 mm</td><td></td><td>1</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("INSPEC")));
}

// Each period letter from its start up to now, over every format, machine
// and process with data (not only the current ones): the row just after
// the start and the one a minute ago are reported, the one a minute before
// the start is not. The stability and the capability (Cp's, at least 2
// values) reports run the same way; a one-day period reports its rows.
TEST_F(ReporteAuto, EachPeriodLetterCoversItsPeriodUpToNowOverEverySheetWithData)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    correoA(sink.port());
    const QStringList hojas{hoja, dir.filePath(QStringLiteral("Tutorial/DIMEN/TORNO2/BUJE-20.mdb")),
                            dir.filePath(QStringLiteral("Tutorial/INSPEC/PRENSA1/TAPA-A.mdb"))};
    const struct {
        const char* linea;
        const char* letra;
        const char* busca;  // what the report shows of a row of the period
    } casos[] = {{"RBITACO,a@x.test,,H", "H", "NOTA"},   {"RBITACO,a@x.test,,T", "T", "NOTA"},
                 {"RBITACO,a@x.test,,S", "S", "NOTA"},   {"RBITACO,a@x.test,,M", "M", "NOTA"},
                 {"RBITACO,a@x.test,,A", "A", "NOTA"},   {"RESTABLE,a@x.test,,D", "D", "DIAM"},
                 {"RHABILID,a@x.test,,D", "D", "DIAM"}};
    int correos = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.linea);
        // A period just begun has no room for rows before now: wait a few
        // seconds into it.
        while (vb::Now() - TextoAFecha(InicioPeriodo(vb::Now(), QLatin1String(k.letra))) < 5.0 / 86400)
            QThread::msleep(500);
        const double ahora = vb::Now();
        const double inicio = TextoAFecha(InicioPeriodo(ahora, QLatin1String(k.letra)));
        for (int i = 0; i < hojas.size(); ++i) {
            Sql(hojas[i], QStringLiteral("DELETE FROM Datos"));
            const struct {
                double fecha;
                const char* nota;
            } filas[] = {{inicio + 1.0 / 86400, "INICIO"},
                         // in the first minute of an hour (or day) a minute ago is
                         // the period before
                         {std::max(ahora - 1.0 / 1440, inicio + 2.0 / 86400), "RECIENTE"},
                         {inicio - 1.0 / 1440, "ANTES"}};
            for (const auto& f : filas) {
                // The sheets of the log book carry a note; DIMEN's rows a
                // diameter for the stability report.
                const bool dimen = hojas[i].contains(QStringLiteral("/DIMEN/"));
                Sql(hojas[i], QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags%1) VALUES "
                                             "('%2', 1, 'OPER1', 'NOTA-%3-%4', 0%5)")
                                  .arg(dimen ? QStringLiteral(", DIAM") : QString(), Fecha(f.fecha),
                                       QString::fromLatin1(f.nota), QString::number(i),
                                       dimen ? QStringLiteral(", 25.0") : QString()));
            }
        }
        for (const QString& f : reportes())
            QFile::remove(f);
        const Corrida c = corre(QString::fromLatin1(k.linea));
        EXPECT_EQ(c.estado, 0) << c.err.toStdString();
        ASSERT_TRUE(sink.waitFor(++correos));
        const test::ParsedMail m = test::ParseMail(sink.received().value(correos - 1).data);
        ASSERT_TRUE(m.ok);
        const QString html = QString::fromUtf8(m.attachment);
        if (QLatin1String(k.busca) == QLatin1String("NOTA")) {
            for (int i = 0; i < hojas.size(); ++i) {
                EXPECT_TRUE(html.contains(QStringLiteral("NOTA-INICIO-%1").arg(i))) << i;
                EXPECT_TRUE(html.contains(QStringLiteral("NOTA-RECIENTE-%1").arg(i))) << i;
                EXPECT_FALSE(html.contains(QStringLiteral("NOTA-ANTES-%1").arg(i))) << i;
            }
        } else {
            // the two rows of the day in each DIMEN sheet: 2 values counted
            EXPECT_TRUE(html.contains(QStringLiteral("TORNO1  Torno CNC 1")));
            EXPECT_TRUE(html.contains(QStringLiteral("TORNO2  Torno CNC 2")));
            EXPECT_TRUE(html.contains(QStringLiteral("<td>DIAM</td><td>Diámetro</td><td>2</td>")));
        }
    }
}
