// What the opening of a sheet decides from files and rights.

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "mainwin/AbrirHoja.h"
#include "platform/vb/Dates.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class Archivos : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Globales().RutaConf = dir.path() + u'/';
        Globales().TipoBD = QStringLiteral("[JET4]");
    }
    void TearDown() override { Globales().reset(); }
    void write(const QString& name, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        test::writeAll(dir.filePath(name), text);
    }
    QTemporaryDir dir;
};

} // namespace

TEST(FuenteHojaDatos, TheLastRowsItemLimitsTheRows)
{
    const QString cols = QStringLiteral("N,Fecha,Turno,Operador,Bitacora,Flags,[DIAM]");
    const QString jan15 = FechaSQL(QStringLiteral("[JET4]"), vb::DateSerial(2024, 1, 15), 0.0);
    const QString y2020 = FechaSQL(QStringLiteral("[JET4]"), vb::DateSerial(2020, 1, 1), 0.0);
    const QString all = QStringLiteral("Select ") + cols + QStringLiteral(" from Datos order by Fecha,N");
    struct Case {
        std::optional<QString> item;
        bool esUnion;
        QString sql;
        QString noEntendido;
    } cases[] = {
        {std::nullopt, false, all, {}},
        {QStringLiteral("2024-01-15"), false,
         QStringLiteral("Select ") + cols + QStringLiteral(" from Datos where Fecha >= ") + jan15
             + QStringLiteral(" order by Fecha,N"),
         {}},
        {QStringLiteral("500"), false,
         QStringLiteral("Select ") + cols
             + QStringLiteral(" from Datos where N in (Select top 500 N from Datos order by fecha desc) order by Fecha,N"),
         {}},
        {QStringLiteral("500"), true,
         QStringLiteral("Select ") + cols + QStringLiteral(" from Datos where Fecha >= ") + y2020
             + QStringLiteral(" order by Fecha,N"),
         {}},
        {QStringLiteral("ultimos"), false, all, QStringLiteral("ultimos")},
        {QStringLiteral("0"), false, all, QStringLiteral("0")},
        {QStringLiteral("-5"), false, all, QStringLiteral("-5")},
        {QString(), false, all, QString()},
    };
    for (const Case& c : cases) {
        const FuenteHoja f = FuenteHojaDatos(cols, QStringLiteral("Datos"), QStringLiteral("[JET4]"), c.esUnion, c.item);
        EXPECT_EQ(f.sql, c.sql) << c.item.value_or(QStringLiteral("(absent)")).toStdString();
        EXPECT_EQ(f.itemNoEntendido, c.noEntendido) << c.item.value_or(QStringLiteral("(absent)")).toStdString();
    }
}

TEST_F(Archivos, LastRowsIsSharedOnlyAndNoInsertRowsPerUserOrShared)
{
    Globales().UsuarioActual = QStringLiteral("ANA");
    EXPECT_FALSE(PrimerItemLastRows().has_value());
    write(QStringLiteral("ANA/LastRows.omx"), "100\r\n");
    EXPECT_FALSE(PrimerItemLastRows().has_value()) << "a user's copy is never read";
    write(QStringLiteral("LastRows.omx"), "2024-01-15,otra cosa\r\n");
    EXPECT_EQ(PrimerItemLastRows().value_or(QString()), QStringLiteral("2024-01-15"));

    EXPECT_FALSE(HayNoInsertRows());
    write(QStringLiteral("ANA/NoInsertRows.omx"), "");
    EXPECT_TRUE(HayNoInsertRows());
    Globales().UsuarioActual = QStringLiteral("LUIS");
    EXPECT_FALSE(HayNoInsertRows()) << "another user's copy";
    write(QStringLiteral("NoInsertRows.omx"), "");
    EXPECT_TRUE(HayNoInsertRows()) << "the shared file holds for everyone";
}

TEST_F(Archivos, TheCustomerProfileIsOffUnlessItsFileSaysSo)
{
    PerfilClienteT p = LeePerfilCliente(Globales().RutaConf);
    EXPECT_FALSE(p.EcoValor || p.FondoTSTV || p.PesoPromedio);
    write(QStringLiteral("VTPerfil.OMX"), "PesoPromedio=1\r\necovalor = 1\r\nFondoTSTV=0\r\n");
    p = LeePerfilCliente(Globales().RutaConf);
    EXPECT_TRUE(p.PesoPromedio);
    EXPECT_TRUE(p.EcoValor);
    EXPECT_FALSE(p.FondoTSTV);
}

TEST(DerechosHoja, MenusFollowRightsAndAUnionSheetRefusesChanges)
{
    EntradaDerechosHoja e;
    e.derechos = DerechosUsuarioT::DesdeTexto(QStringLiteral("11111111011111"), 0);
    e.usuRepor = QStringLiteral("1010000001");
    e.usuGrafi = QStringLiteral("1") + QString(29, u'0');
    e.tipoBD = QStringLiteral("[JET4]");
    QHash<QString, bool> h = DerechosHoja(e);
    for (const char* on : {"cmdConf", "cmdVisual", "MBorrar", "MInsertar", "MOrdenar", "MDatos", "MImpArch", "MRHoja",
                           "MCert", "MREstabilidad", "MGrafUsu1", "BotonGraf1", "MReportes", "MInfo"})
        EXPECT_TRUE(h.value(QLatin1String(on))) << on;
    for (const char* off : {"MXSR", "MRPareto", "MGrafUsu2", "BotonGraf30"})
        EXPECT_FALSE(h.value(QLatin1String(off))) << off;

    e.noInsertRows = true;
    e.rDeReRe = 1;
    e.tipoBD = QStringLiteral("[SQLSERVER]");
    h = DerechosHoja(e);
    EXPECT_FALSE(h.value(QStringLiteral("MInsertar")));
    EXPECT_FALSE(h.value(QStringLiteral("MOrdenar")));
    EXPECT_FALSE(h.value(QStringLiteral("MImpArch")));
    EXPECT_TRUE(h.value(QStringLiteral("MImpCSV")));

    e = EntradaDerechosHoja();
    e.derechos = DerechosUsuarioT::DesdeTexto(QStringLiteral("11111111111111"), 0);
    e.esUnion = true;
    h = DerechosHoja(e);
    for (const char* off : {"cmdVisual", "MBorrar", "MInsertar", "MOrdenar", "MImpPorta", "MCopiar", "MImpCSV", "MImpArch",
                            "BotonGraf1"})
        EXPECT_FALSE(h.value(QLatin1String(off))) << off;
    EXPECT_TRUE(h.value(QStringLiteral("MDatos")));
}
