#include "mainwin/Auditoria.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vt;

namespace {

TEST(Auditoria, CaptionNamesWhereTheSheetLives)
{
    const struct { QString tipo; const char* lugar; } cases[] = {
        {tipobd::Jet, "/plant/hojas/F/M/P.mdb"}, {tipobd::SqlServer, "SRV/PLANTA"}, {tipobd::MsOleDbSql, "SRV/PLANTA"},
        {tipobd::Informix, "PLANTA@SRV"},        {tipobd::Sybase, "SRV.PLANTA"},
    };
    for (const auto& c : cases) {
        Globales().reset();
        EstadoGlobal& g = Globales();
        g.IdiomaActual = 1;
        g.TablaIdioma.resize(1, 1, 67);
        g.TablaIdioma.set(1, 0, 67, QStringLiteral("Rastreo"));
        g.TipoBD = c.tipo;
        g.CarpetaHojas = QStringLiteral("/plant/hojas/");
        g.BaseHoja = QStringLiteral("F/M/P.mdb");
        g.ServidorBD = QStringLiteral("SRV");
        g.CatalogoBD = QStringLiteral("PLANTA");
        EXPECT_EQ(CaptionAuditoria(), QStringLiteral("Rastreo  ") + QString::fromLatin1(c.lugar));
    }
    Globales().reset();
}

TEST(Auditoria, HeadingClicksSortTheLog)
{
    QString orden = OrdenLogInicial();
    orden = OrdenLogClic(orden, QStringLiteral("sFECHA"));
    EXPECT_EQ(orden, QStringLiteral(" order by FECHA ASC"));  // oldest first
    orden = OrdenLogClic(orden, QStringLiteral("FECHA"));
    EXPECT_EQ(orden, QStringLiteral(" order by FECHA DESC"));  // newest again
    EXPECT_EQ(OrdenLogClic(orden, QStringLiteral("USUARIO")), QStringLiteral(" order by USUARIO ASC"));
}

TEST(Auditoria, ExportText)
{
    EXPECT_EQ(TextoExportacion({QStringLiteral("N"), QStringLiteral("ACCION")},
                               {{QStringLiteral("12"), QStringLiteral("x")}, {QStringLiteral("13"), QString()}}),
              QStringLiteral(" N\t ACCION\r\n 12\t x\r\n 13\t \r\n"));
    Globales().reset();
    Globales().RutaApp = QStringLiteral("/app/");
    EXPECT_EQ(ArchivoExportacion(true, vb::DateSerial(2026, 3, 5) + vb::TimeSerial(14, 7, 9)),
              QStringLiteral("/app/RA_Audit_260305_140709.xls"));
    EXPECT_EQ(ArchivoExportacion(false, vb::DateSerial(2026, 3, 5)), QStringLiteral("/app/RA_Log_260305_000000.xls"));
    Globales().reset();
}

// A pruned JET sheet: log entries, and copies of rows 12 and 13 (one copied
// without a date by an old version).
class AuditViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Globales().reset();
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        g.UsuarioActual = QStringLiteral("AUDITOR");
        g.TablaDatos = QStringLiteral("Datos");
        g.TablaLog = QStringLiteral("Log");
        g.TablaAudit = QStringLiteral("Audit");
        ruta = dir.filePath(QStringLiteral("P.mdb"));
        ASSERT_TRUE(CreaMDBBasica(ruta, QString()).isEmpty());
        g.CadenaDatos = ConnStr(ruta);
        db::Conexion c;
        c.Open(g.CadenaDatos);
        c.Execute(QStringLiteral("DROP TABLE Audit"));
        c.Execute(QStringLiteral("CREATE TABLE Audit (N INTEGER, FECHA DATETIME, TURNO SMALLINT, OPERADOR TEXT(20), "
                                 "BITACORA MEMO, FLAGS SMALLINT)"));
        c.Execute(QStringLiteral("INSERT INTO Audit VALUES (12, ?, 1, 'OP', NULL, 0)"), {QDateTime(QDate(2026, 3, 2), QTime(8, 0))});
        c.Execute(QStringLiteral("INSERT INTO Audit VALUES (13, NULL, 1, 'OP', NULL, 0)"));
        const char* acciones[] = {"Alta de filas", "Borró 2 filas", "Actualizó DIAM"};
        for (int i = 0; i < 3; ++i)
            c.Execute(QStringLiteral("INSERT INTO Log (FECHA, USUARIO, ACCION, RAZON) VALUES (?, 'OPER1', ?, NULL)"),
                      {QDateTime(QDate(2026, 3, 1 + i), QTime(9, 0)), QString::fromUtf8(acciones[i])});
    }
    void TearDown() override
    {
        Globales().ConDatos.Close();
        Globales().reset();
    }
    QByteArray huella()
    {
        QFile f(ruta);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    db::Recordset abre(const QString& sql)
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        db::Recordset rs;
        rs.Open(sql, c, db::CursorType::Static, db::LockType::ReadOnly);
        return rs;
    }

    QTemporaryDir dir;
    QString ruta;
};

TEST_F(AuditViewer, ReadingTheTrailChangesNoStoredRow)
{
    const QByteArray antes = huella();
    {
        db::Recordset log = abre(ConsultaLog(OrdenLogInicial()));
        ASSERT_EQ(log.RecordCount(), 3);
        EXPECT_EQ(log.value(QStringLiteral("ACCION")).toString(), QStringLiteral("Actualizó DIAM"));
        EXPECT_FALSE(log.value(QStringLiteral("sFECHA")).toString().isEmpty());
        db::Recordset audit = abre(ConsultaAudit());
        ASSERT_EQ(audit.RecordCount(), 2);
        audit.MoveLast();
        EXPECT_EQ(audit.value(QStringLiteral("N")).toInt(), 13);
        EXPECT_EQ(audit.value(QStringLiteral("sFecha")).toString(), QString());
        EXPECT_TRUE(audit.value(QStringLiteral("FECHA")).isNull());
    }
    EXPECT_EQ(huella(), antes);
}

TEST_F(AuditViewer, FilterBarsFilterTheLoadedRows)
{
    db::Recordset log = abre(ConsultaLog(OrdenLogInicial()));
    QList<CeldaFiltro> celdas = {{QStringLiteral("sFECHA"), CeldaFiltro::Tipo::Texto, QString()},
                                 {QStringLiteral("FECHA"), CeldaFiltro::Tipo::Fecha, QStringLiteral("2026")},
                                 {QStringLiteral("USUARIO"), CeldaFiltro::Tipo::Texto, QStringLiteral("%")},
                                 {QStringLiteral("ACCION"), CeldaFiltro::Tipo::Texto, QStringLiteral("A")}};
    const QString f = FiltroGrid(celdas);
    EXPECT_EQ(f, QStringLiteral("ACCION LIKE 'A%'"));
    EXPECT_EQ(celdas[3].texto, QStringLiteral("A%"));
    log.setFilter(f);
    EXPECT_EQ(log.RecordCount(), 2);

    db::Recordset audit = abre(ConsultaAudit());
    QList<CeldaFiltro> n = {{QStringLiteral("N"), CeldaFiltro::Tipo::Numero, QStringLiteral("12")}};
    audit.setFilter(FiltroGrid(n));
    ASSERT_EQ(audit.RecordCount(), 1);
    EXPECT_EQ(audit.value(QStringLiteral("N")).toInt(), 12);

    // An apostrophe makes a filter the recordset cannot read.
    QList<CeldaFiltro> malo = {{QStringLiteral("ACCION"), CeldaFiltro::Tipo::Texto, QStringLiteral("O'B")}};
    EXPECT_THROW(log.setFilter(FiltroGrid(malo)), db::DbException);
}

TEST_F(AuditViewer, AReasonForAnEntryIsANewLogRow)
{
    EstadoGlobal& g = Globales();
    g.IdiomaActual = 1;
    g.TablaIdioma.resize(1, 13, 67);
    g.TablaIdioma.set(1, 13, 67, QStringLiteral("Reason for"));
    ui::TestUi ui;
    GuardaRazonEntrada(QStringLiteral("02/03/2026 09:00:00"), QStringLiteral("OPER1"), QStringLiteral("Borró 2 filas"),
                       QStringLiteral("lot 7 was scrapped"));
    db::Recordset log = abre(QStringLiteral("SELECT USUARIO, ACCION, RAZON FROM Log"));
    ASSERT_EQ(log.RecordCount(), 4);
    log.MoveFirst();
    log.Move(1);
    EXPECT_TRUE(log.value(QStringLiteral("RAZON")).isNull());  // the entry itself is untouched
    log.MoveLast();
    EXPECT_EQ(log.value(QStringLiteral("USUARIO")).toString(), QStringLiteral("AUDITOR"));
    EXPECT_EQ(log.value(QStringLiteral("ACCION")).toString(),
              QStringLiteral("Reason for 02/03/2026 09:00:00 OPER1: Borró 2 filas"));
    EXPECT_EQ(log.value(QStringLiteral("RAZON")).toString(), QStringLiteral("lot 7 was scrapped"));
}

} // namespace
