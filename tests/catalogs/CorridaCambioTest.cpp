// The code rename run on a small installation (InstalacionCambio.h): what
// moves for each kind, what refuses a run before anything changes, a fault
// at every step taken back, and the journal a stopped run leaves.

#include "catalogs/CascadaCambioClave.h"

#include "InstalacionCambio.h"

#include "core/Globales.h"
#include "platform/LayerError.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <vector>

using namespace vt;
using vt::test::Foto;

namespace {

std::string Junta(const QStringList& l)
{
    return l.join(u'\n').toStdString();
}

class CorridaCambio : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        vb::SetClock([] { return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)); });
        r_ = dir_.path() + u'/';
        test::CreaInstalacionCambio(r_);
        con.Open(Globales().CadenaConfig);
        antes_ = Foto(r_);
    }
    void TearDown() override
    {
        con.Close();
        vb::SetClock({});
        Globales().reset();
    }
    ResultadoCambio Corre(ClaseCambio c, const char* viejo, const char* nuevo, bool fusion = false,
                          const AntesDePaso& antes = {})
    {
        PeticionCambio p;
        p.clase = c;
        p.viejo = QString::fromUtf8(viejo);
        p.nuevo = QString::fromUtf8(nuevo);
        p.fusion = fusion;
        con.Close();
        con.Open(Globales().CadenaConfig);
        return CascadaCambioClave(con, p, antes);
    }
    QByteArray Log() const
    {
        QFile f(RutaBitacoraCambio());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A fresh installation in a folder of its own, now in use.
    QString Otra()
    {
        otras_.push_back(std::make_unique<QTemporaryDir>());
        const QString r = otras_.back()->path() + u'/';
        test::CreaInstalacionCambio(r);
        return r;
    }
    bool Existe(const char* rel) const { return QFileInfo::exists(r_ + QLatin1String(rel)); }
    // The lines of the picture that hold `texto`.
    QStringList Con(const QString& texto) const
    {
        QStringList out;
        for (const QString& l : Foto(r_))
            if (l.contains(texto))
                out << l;
        return out;
    }

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QTemporaryDir>> otras_;
    QString r_;
    QStringList antes_;
    db::Conexion con;
};

TEST_F(CorridaCambio, AMachineMovesItsFoldersCatalogAndRouterRows)
{
    const ResultadoCambio r = Corre(ClaseCambio::Maquina, "M1", "M9");
    ASSERT_EQ(r.estado, EstadoCambio::Hecho) << r.mensaje.toStdString();
    EXPECT_TRUE(Existe("Hojas/F1/M9/P1.mdb") && Existe("Hojas/F1/M9/P2.mdb") && Existe("Hojas/F2/M9/P1.mdb"));
    EXPECT_FALSE(Existe("Hojas/F1/M1") || Existe("Hojas/F2/M1"));
    EXPECT_TRUE(Existe("Hojas/F1/M2/P1.mdb"));
    EXPECT_TRUE(Con(QStringLiteral("=M1|")).isEmpty() && Con(QStringLiteral("=M1")).isEmpty());
    EXPECT_EQ(Con(QStringLiteral("MXE:")), QStringList{QStringLiteral("MXE:MXEESTAC=E1|MXEMAQUI=M9|MXECOORX=|MXECOORY=|MXEDISPO=")});
    EXPECT_EQ(Con(QStringLiteral("CXFUMAQU=M9")).size(), 1);
    EXPECT_EQ(Con(QStringLiteral("COMCONFI:")).filter(QStringLiteral("MAQUI=M9")).size(), 2);
    EXPECT_FALSE(DiarioCambio(RutaDiarioCambio()).Pendiente());
    const QByteArray log = Log();
    EXPECT_TRUE(log.startsWith("04/03/2025 05:06:07\r\nM1 => M9\r\nRename tables. Starting ...\r\n")) << log.constData();
    EXPECT_TRUE(log.endsWith("04/03/2025 05:06:07\r\nM1 => M9\r\n... Done\r\n")) << log.constData();
    EXPECT_TRUE(log.contains("\r\nCOMCONFI.MAQUI, DDECONFI.MAQUI")) << log.constData();
}

TEST_F(CorridaCambio, ProductAndFormatMoveTheirFilesAndFolderOnce)
{
    ASSERT_EQ(Corre(ClaseCambio::Producto, "P1", "P7").estado, EstadoCambio::Hecho);
    EXPECT_TRUE(Existe("Hojas/F1/M1/P7.mdb") && Existe("Hojas/F1/M2/P7.mdb") && Existe("Hojas/F2/M1/P7.mdb"));
    EXPECT_TRUE(Existe("Hojas/F1/M1/P2.mdb"));
    EXPECT_EQ(Con(QStringLiteral("MAQPRODU=P7")).size(), 1);
    // A format without relations still takes its folder along, once.
    QDir().mkpath(r_ + QStringLiteral("Hojas/FU/M1"));
    ASSERT_EQ(Corre(ClaseCambio::Formato, "FU", "FV").estado, EstadoCambio::Hecho);
    EXPECT_TRUE(Existe("Hojas/FV/M1") && !Existe("Hojas/FU"));
    EXPECT_EQ(Con(QStringLiteral("FRMCLAVE=FV")).size(), 1);
    ASSERT_EQ(Corre(ClaseCambio::Formato, "F1", "F8").estado, EstadoCambio::Hecho);
    EXPECT_TRUE(Existe("Hojas/F8/M1/P2.mdb"));
    EXPECT_EQ(Con(QStringLiteral("CXFUFORM=F8")).size(), 1);
}

TEST_F(CorridaCambio, ACharacteristicKeepsEveryValueUnderItsNewColumn)
{
    // A code of the characters a name must be quoted for, and back.
    const ResultadoCambio r = Corre(ClaseCambio::Caracteristica, "1A:#", "2$%&");
    ASSERT_EQ(r.estado, EstadoCambio::Hecho) << r.mensaje.toStdString();
    EXPECT_TRUE(Con(QStringLiteral("1A:#")).isEmpty());
    EXPECT_EQ(Con(QStringLiteral("F1/M1/P1.mdb Datos:")),
              (QStringList{QStringLiteral("F1/M1/P1.mdb Datos:N=1|DIAM=10|2$%&=20"),
                           QStringLiteral("F1/M1/P1.mdb Datos:N=2|DIAM=|2$%&=21")}));
    EXPECT_EQ(Con(QStringLiteral("2$%&=20")).size(), 3); // Datos and Audit of P1, Datos of M2
    EXPECT_EQ(Con(QStringLiteral("XLSCONFI:")).filter(QStringLiteral("CARAC=2$%&")).size(), 1);

    ASSERT_EQ(Corre(ClaseCambio::Caracteristica, "DIAM", "D9").estado, EstadoCambio::Hecho);
    // The sheet whose Audit lacks the column has its Datos changed alone;
    // the union column and the routers' additional characteristics follow.
    EXPECT_EQ(Con(QStringLiteral("F1/M1/P2.mdb Datos:N=1")), QStringList{QStringLiteral("F1/M1/P2.mdb Datos:N=1|D9=10")});
    EXPECT_EQ(Con(QStringLiteral("CXFUCARA=D9")).size(), 1);
    EXPECT_EQ(Con(QStringLiteral("COMCONFI:")),
              (QStringList{QStringLiteral("COMCONFI:PUERT=1|CANAL=1|SECUE=1|MAQUI=M1|PRODU=P1|FORMA=F1|CARAC=D9|EADIC1=LONG|"
                                          "EADIC2=D9|EADIC3="),
                           QStringLiteral("COMCONFI:PUERT=1|CANAL=1|SECUE=2|MAQUI=M1|PRODU=P1|FORMA=F1|CARAC=LONG|EADIC1=D9|"
                                          "EADIC2=|EADIC3=")}));
    const QByteArray log = Log();
    for (const char* hoja : {"F1/M1/P1.mdb.Datos", "F1/M1/P1.mdb.Audit", "F1/M1/P2.mdb.Datos", "F1/M2/P1.mdb.Audit"})
        EXPECT_TRUE(log.contains("04/03/2025 05:06:07 " + (r_ + QStringLiteral("Hojas/")).toUtf8() + hoja + "\r\n"))
            << hoja;
    EXPECT_FALSE(log.contains("P2.mdb.Audit"));
    EXPECT_TRUE(log.contains("\r\n\r\n04/03/2025 05:06:07\r\n" + (r_ + QStringLiteral("Router/QARConf.mdb")).toUtf8()
                             + "\r\nDIAM => D9\r\nCOMCONFI.CARAC"));
}

TEST_F(CorridaCambio, AMergeKeepsBothColumnsAndTheRowsThatWouldBeDuplicates)
{
    const ResultadoCambio r = Corre(ClaseCambio::Caracteristica, "DIAM", "LONG", true);
    ASSERT_EQ(r.estado, EstadoCambio::Hecho) << r.mensaje.toStdString();
    // F2/M1/P1 held both: each keeps its values.
    EXPECT_EQ(Con(QStringLiteral("F2/M1/P1.mdb Datos:N=2")),
              QStringList{QStringLiteral("F2/M1/P1.mdb Datos:N=2|DIAM=|LONG=21")});
    EXPECT_EQ(Con(QStringLiteral("F1/M1/P1.mdb Datos:N=1")),
              QStringList{QStringLiteral("F1/M1/P1.mdb Datos:N=1|LONG=10|1A:#=20")});
    // The old CAR row, F2's CXF row and M1/P1's CXP row stay on DIAM.
    EXPECT_EQ(Con(QStringLiteral("CAR:CARCLAVE=DIAM")).size(), 1);
    EXPECT_EQ(Con(QStringLiteral("CXF:CXFFORMA=F2|CXFCARAC=DIAM")).size(), 1);
    EXPECT_EQ(Con(QStringLiteral("CXF:CXFFORMA=F1|CXFCARAC=LONG")).size(), 1);
    EXPECT_EQ(Con(QStringLiteral("CXP:CXPMAQUI=M1|CXPPRODU=P1|CXPCARAC=DIAM")).size(), 1);
    EXPECT_EQ(Con(QStringLiteral("CXP:CXPMAQUI=M2|CXPPRODU=P1|CXPCARAC=LONG")).size(), 1);
    EXPECT_EQ(Log().count("Action: Resume Next\r\n\r\n"), 3);
}

TEST_F(CorridaCambio, WhatBlocksARunIsNamedBeforeAnythingChanges)
{
    // What the refusal names is given from the installation's folder on.
    struct Caso {
        const char* nombre;
        std::function<void()> prepara;
        ClaseCambio clase;
        const char* viejo;
        const char* nuevo;
        QString nombra; // what the refusal names
    } casos[] = {
        {"target folder", [&] { QDir().mkpath(r_ + QStringLiteral("Hojas/F2/M9")); }, ClaseCambio::Maquina, "M1", "M9",
         QStringLiteral("/Hojas/F2/M9 exists")},
        {"target file", [&] { QFile(r_ + QStringLiteral("Hojas/F1/M2/P9.mdb")).open(QIODevice::WriteOnly); },
         ClaseCambio::Producto, "P1", "P9", QStringLiteral("/Hojas/F1/M2/P9.mdb exists")},
        {"sheet column", [] {}, ClaseCambio::Caracteristica, "DIAM", "LONG",
         QStringLiteral("/Hojas/F2/M1/P1.mdb.Datos.LONG exists")},
        {"sheet of another password",
         [&] {
             for (const char* lado : {"", "-wal", "-shm"})
                 QFile::remove(r_ + QStringLiteral("Hojas/F1/M2/P1.mdb") + QLatin1String(lado));
             test::CreaHojaCambio(r_ + QStringLiteral("Hojas/F1/M2/P1.mdb"), {"DIAM"}, {"DIAM"}, QStringLiteral("x"));
         },
         ClaseCambio::Caracteristica, "DIAM", "D9", QStringLiteral("/Hojas/F1/M2/P1.mdb cannot be opened")},
        {"router password", [] { Globales().ClaveBD = QStringLiteral("other"); }, ClaseCambio::Maquina, "M1", "M9",
         QStringLiteral("/Router/QARConf.mdb cannot be opened")},
        {"log", [&] { QDir().mkpath(RutaBitacoraCambio()); }, ClaseCambio::Formato, "F2", "F9",
         QStringLiteral("/RenameReport.txt cannot be written")},
        {"journal", [&] { QFile(RutaDiarioCambio()).open(QIODevice::WriteOnly); }, ClaseCambio::Formato, "F2", "F9",
         QStringLiteral("/RenameJournal.txt is pending")},
        {"Sybase", [] { Globales().TipoBD = tipobd::Sybase; }, ClaseCambio::Formato, "F2", "F9", QString()},
        {"Informix", [] { Globales().TipoBD = tipobd::Informix; }, ClaseCambio::Formato, "F2", "F9", QString()},
        {"no code", [] {}, ClaseCambio::Formato, "", "F9", QString()},
        {"a path for a code", [] {}, ClaseCambio::Formato, "F2", "../F9", QStringLiteral("../F9 cannot name a sheet")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        r_ = Otra();
        c.prepara();
        const QByteArray log = Log();
        const QStringList antes = Foto(r_);
        // A failed open tells itself in a box and asks for the password: the
        // user gives none.
        ui::ScriptedUi ui;
        const ResultadoCambio r = Corre(c.clase, c.viejo, c.nuevo);
        EXPECT_EQ(r.estado, EstadoCambio::Rechazado);
        EXPECT_TRUE(r.mensaje.contains(c.nombra)) << r.mensaje.toStdString();
        Globales().TipoBD = tipobd::Jet;
        Globales().ClaveBD = test::ClaveInstalacion;
        EXPECT_EQ(Junta(Foto(r_)), Junta(antes));
        EXPECT_EQ(Log(), log);
        con.Close();
    }
}

TEST_F(CorridaCambio, RoutersNotConfiguredOrOlderAreSkippedWithALogLine)
{
    // Without EAdic3 and XLSCONFI, as an older configuration.
    {
        db::Conexion q;
        q.Open(CadenaModelo(r_ + QStringLiteral("Router/QARConf.mdb"), test::ClaveInstalacion));
        q.Execute(QStringLiteral("DROP TABLE XLSCONFI"));
        q.Execute(QStringLiteral("ALTER TABLE COMCONFI DROP COLUMN EAdic3"));
    }
    ASSERT_EQ(Corre(ClaseCambio::Caracteristica, "DIAM", "D9").estado, EstadoCambio::Hecho);
    EXPECT_TRUE(Log().contains("Router/QARConf.mdb.XLSCONFI missing: skipped\r\n"));
    EXPECT_TRUE(Log().contains("Router/QARConf.mdb.COMCONFI.EAdic3 missing: skipped\r\n"));
    EXPECT_EQ(Con(QStringLiteral("EADIC2=D9")).size(), 1);
    // The locator names a file that is not there, as the start-up reset
    // leaves an installation that never set up a router.
    {
        QFile f(Globales().RutaConf + QStringLiteral("QARDirec.OMX"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((r_ + QStringLiteral("QARConf.mdb,other\r\n")).toLocal8Bit());
    }
    ASSERT_EQ(Corre(ClaseCambio::Maquina, "M2", "M8").estado, EstadoCambio::Hecho);
    EXPECT_TRUE(Log().contains((r_ + QStringLiteral("QARConf.mdb missing: router tables skipped\r\n")).toUtf8()));
    EXPECT_FALSE(Log().contains("COMCONFI.MAQUI, DDECONFI"));
    QFile::remove(Globales().RutaConf + QStringLiteral("QARDirec.OMX"));
    ASSERT_EQ(Corre(ClaseCambio::Maquina, "M8", "M7").estado, EstadoCambio::Hecho);
    EXPECT_TRUE(Log().contains("QARDirec.OMX names no router configuration: router tables skipped\r\n"));
    EXPECT_TRUE(Existe("Hojas/F1/M7/P1.mdb"));
    // A machine without products still moves in the catalog.
    ASSERT_EQ(Corre(ClaseCambio::Maquina, "M3", "M4").estado, EstadoCambio::Hecho);
    EXPECT_EQ(Con(QStringLiteral("MAQ:MAQCLAVE=M4")).size(), 1);
}

TEST_F(CorridaCambio, AFaultAtAnyStepLeavesTheInstallationAsItWas)
{
    struct Caso {
        ClaseCambio clase;
        const char* viejo;
        const char* nuevo;
        bool fusion;
    } casos[] = {{ClaseCambio::Maquina, "M1", "M9", false},
                 {ClaseCambio::Producto, "P1", "P9", false},
                 {ClaseCambio::Caracteristica, "DIAM", "LONG", true},
                 {ClaseCambio::Caracteristica, "1A:#", "D9", false}};
    for (const Caso& c : casos) {
        int pasos = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(QStringLiteral("%1 step %2").arg(QLatin1String(c.viejo)).arg(k).toStdString());
            const ResultadoCambio r = Corre(c.clase, c.viejo, c.nuevo, c.fusion, [k](int paso) {
                if (paso == k)
                    throw LayerError(75, QStringLiteral("test"), QStringLiteral("injected fault"));
            });
            if (r.estado == EstadoCambio::Hecho) {
                pasos = k - 1;
                break;
            }
            ASSERT_EQ(r.estado, EstadoCambio::Deshecho) << r.mensaje.toStdString();
            EXPECT_TRUE(r.mensaje.contains(QStringLiteral("injected fault")));
            EXPECT_EQ(Junta(Foto(r_)), Junta(antes_));
            EXPECT_FALSE(DiarioCambio(RutaDiarioCambio()).Pendiente());
            EXPECT_TRUE(Log().endsWith("Action: Undo\r\n\r\n"));
        }
        // Moves, sheets, log entries, columns and the commits: many steps.
        EXPECT_GT(pasos, 10) << c.viejo;
        // The next kind starts from a fresh installation.
        r_ = Otra();
        antes_ = Foto(r_);
    }
}

TEST_F(CorridaCambio, ALockedSheetOffersRetryAndCancelTakesTheRunBack)
{
    // Another user writes to a sheet while the rename reaches it.
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(r_ + QStringLiteral("Hojas/F1/M2/P1.mdb")).constData(), &otro,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ui::ScriptedUi ui([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    ui.answer(ui::Answer::Cancel);
    const ResultadoCambio r = Corre(ClaseCambio::Caracteristica, "DIAM", "D9");
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    EXPECT_EQ(r.estado, EstadoCambio::Deshecho);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.shown()[0].buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("VTC. PopCarRename."))) << ui.shown()[0].text.toStdString();
    EXPECT_EQ(Junta(Foto(r_)), Junta(antes_));
    EXPECT_FALSE(DiarioCambio(RutaDiarioCambio()).Pendiente());
}

TEST_F(CorridaCambio, AJournalLeftBeforeTheCommitsIsTakenBackAfterThemCompleted)
{
    DiarioCambio diario(RutaDiarioCambio());
    QString error;
    // Stopped after a move and a sheet's column, before a second sheet's:
    // taken back.
    const QString hoja = r_ + QStringLiteral("Hojas/F2/M1/P1.mdb");
    ASSERT_TRUE(diario.Anuncia({}, {{hoja, QStringLiteral("Datos"), QStringLiteral("DIAM"), QStringLiteral("D9")},
                                    {r_ + QStringLiteral("Hojas/F1/M2/P1.mdb"), QStringLiteral("Datos"),
                                     QStringLiteral("DIAM"), QStringLiteral("D9")}}));
    ASSERT_TRUE(diario.Mueve(r_ + QStringLiteral("Hojas/F1/M1"), r_ + QStringLiteral("Hojas/F1/M9"), &error));
    {
        db::Conexion h;
        h.Open(ConnStr(hoja));
        h.Execute(RenombraColumnaJet(QStringLiteral("Datos"), QStringLiteral("DIAM"), QStringLiteral("D9")));
    }
    ResultadoCambio r = RecuperaCambio(con);
    EXPECT_EQ(r.estado, EstadoCambio::Deshecho) << r.mensaje.toStdString();
    EXPECT_EQ(Junta(Foto(r_)), Junta(antes_));
    EXPECT_FALSE(diario.Pendiente());
    EXPECT_TRUE(Log().contains("Undo: Name " + (r_ + QStringLiteral("Hojas/F1/M9 as ")).toUtf8()));

    // Stopped once the commits had begun: the catalog and routers follow
    // the sheets that moved.
    ASSERT_TRUE(diario.Mueve(r_ + QStringLiteral("Hojas/F1/M2"), r_ + QStringLiteral("Hojas/F1/M7"), &error));
    PeticionCambio p;
    p.viejo = QStringLiteral("M2");
    p.nuevo = QStringLiteral("M7");
    ASSERT_TRUE(diario.Confirma(p));
    r = RecuperaCambio(con);
    EXPECT_EQ(r.estado, EstadoCambio::Hecho) << r.mensaje.toStdString();
    EXPECT_FALSE(diario.Pendiente());
    EXPECT_TRUE(Con(QStringLiteral("M2")).isEmpty());
    EXPECT_EQ(Con(QStringLiteral("XLSCONFI:MAQUI=M7")).size(), 1);
    EXPECT_TRUE(Existe("Hojas/F1/M7/P1.mdb"));
}

} // namespace
