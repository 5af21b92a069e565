// The table-report viewer over a definition of the capability-compliance
// table MR5 in the work database: formula fields in the titles, the sort
// fields, the flags of its buttons, what it refuses, its print and export.

#include "reports/forms/PreviewCR9.h"

#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"
#include "platform/files/Cp1252.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/xlsx/Workbook.h"
#include "reports/ReporteTabla.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace vt;

namespace {

class VisorTabla : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Globales().TipoBD = tipobd::Jet;
        Globales().RutaApp = dir.path() + u'/';
        Globales().NombreEmpresa = QStringLiteral("Aceros del Norte");
        trabajo = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
        ASSERT_EQ(CreaVltrWork(trabajo), QString());
        Globales().CadenaTrabajo = ConnStr(trabajo);
        db::Conexion con;
        con.Open(Globales().CadenaTrabajo);
        // Rows written out of the characteristics' order.
        for (const char* c : {"03 Rugosidad", "01 Diametro", "02 Longitud"})
            con.Execute(QStringLiteral("Insert into MR5 (Formato, Maquina, Caracteristica, Datos, Media, CPK) "
                                       "values ('EJE Eje', 'TORNO1 Torno', ?, 25, 12.5, 1.33)"),
                        {QString::fromLatin1(c)});
        con.Close();
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Cliente")));
        reporte = dir.filePath(QStringLiteral("Cliente/MR5.RPT"));
        QByteArray def;
        for (const char* l : {"[TITULOS]", "\"MR5\"", "\"Cumplimiento de habilidad\t{@periodo}\"",
                              "\"Caracteristica\tMaquina\tDatos\tMedia\tCpk\"", "\"\"", "\"\"", "[CONSULTA]", "\"MR5\"",
                              "[COLUMNAS]", "\"N\",\"N\",\"N\"", "5", "1,\"Caracteristica\"", "1,\"Maquina\"",
                              "1,\"Datos\"", "1,\"Media\"", "1,\"CPK\"", "[FIN]"})
            def += cp1252::encode(QString::fromUtf8(l)) + "\r\n";
        test::writeAll(reporte, def);
    }
    void TearDown() override { Globales().reset(); }

    std::unique_ptr<PreviewCR9> visor()
    {
        auto v = std::make_unique<PreviewCR9>();
        v->setWindowTitle(QStringLiteral("Habilidad Cumplimiento"));
        v->TipoCnx = tipobd::Jet;
        v->Reporte = reporte;
        v->DataSource = trabajo;
        v->FormulaNom[0] = QStringLiteral("{@PERIODO}");
        v->FormulaVal[0] = QStringLiteral("\"Del 01-dic-2026 al 27-dic-2026\"");
        v->SortCampo1 = QStringLiteral("MR5.Caracteristica");
        v->SortDir1 = QStringLiteral("+");
        v->HabilitarPrint = true;
        v->HabilitarExport = true;
        return v;
    }
    QList<QStringList> filas(const PreviewCR9& v) const
    {
        QFile f(v.Archivo());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return CeldasTablaHTML(QString::fromUtf8(f.readAll()));
    }
    QStringList caracteristicas(const PreviewCR9& v) const
    {
        QStringList out;
        for (const QStringList& f : filas(v))
            if (f.size() == 5 && f[0].startsWith(u'0'))
                out << f[0];
        return out;
    }

    QTemporaryDir dir;
    QString trabajo, reporte;
};

} // namespace

TEST_F(VisorTabla, TheTitlesShowTheFormulaFieldsAndTheRowsComeSortedByTheSortField)
{
    ui::ScriptedUi ui([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    auto v = visor();
    v->show();
    ASSERT_FALSE(v->Archivo().isEmpty());
    EXPECT_TRUE(v->Archivo().startsWith(dir.filePath(QStringLiteral("_Reports/HabilidadCumplimiento/"))));
    EXPECT_TRUE(v->isMaximized() || v->windowState().testFlag(Qt::WindowMaximized));
    const QList<QStringList> f = filas(*v);
    ASSERT_GE(f.size(), 2);
    EXPECT_EQ(f[0], (QStringList{QStringLiteral("Cumplimiento de habilidad"), QStringLiteral("Del 01-dic-2026 al 27-dic-2026")}));
    EXPECT_EQ(caracteristicas(*v), (QStringList{"01 Diametro", "02 Longitud", "03 Rugosidad"}));
    EXPECT_TRUE(v->CRViewer91->toPlainText().contains(QStringLiteral("02 Longitud")));
    EXPECT_TRUE(v->bImprime->isEnabled());
    EXPECT_TRUE(v->bExport->isEnabled());
    EXPECT_TRUE(ui.shown().isEmpty());
    v->close();

    // Descending, and the two sort fields together.
    v->SortDir1 = QStringLiteral("-");
    v->SortCampo2 = QStringLiteral("Maquina");
    v->show();
    EXPECT_EQ(caracteristicas(*v), (QStringList{"03 Rugosidad", "02 Longitud", "01 Diametro"}));
    v->close();
}

TEST_F(VisorTabla, ASortFieldNoColumnHoldsGivesItsBoxAndTheRowsUnsortedByIt)
{
    ui::ScriptedUi ui([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    ui.answer(ui::Answer::Ok);
    auto v = visor();
    v->SortCampo1 = QStringLiteral("MR5.NoHay");
    v->show();
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().text, QStringLiteral("MR5.NoHay\nPreviewCR9SortCampo1. No encontré "));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
    EXPECT_EQ(caracteristicas(*v), (QStringList{"03 Rugosidad", "01 Diametro", "02 Longitud"}));
    v->close();
}

TEST_F(VisorTabla, PrintAndExportFollowTheirFlags)
{
    for (const auto& [imprime, exporta] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        auto v = visor();
        v->HabilitarPrint = imprime;
        v->HabilitarExport = exporta;
        v->show();
        EXPECT_EQ(v->bImprime->isEnabled(), imprime);
        EXPECT_EQ(v->bExport->isEnabled(), exporta);
        v->close();
    }
}

TEST_F(VisorTabla, AMissingReportAServerKindThatCannotBeReadOrASelectionFormulaShowNothing)
{
    ui::ScriptedUi ui([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    struct Caso {
        const char* que;
        std::function<void(PreviewCR9&)> cambia;
        const char* dice;
    };
    const Caso casos[] = {
        {"missing report", [](PreviewCR9& v) { v.Reporte += QStringLiteral(".no"); }, "MR5.RPT.no"},
        {"informix", [](PreviewCR9& v) { v.TipoCnx = tipobd::Informix; }, "[INFORMIX10]"},
        {"unknown tag", [](PreviewCR9& v) { v.TipoCnx = QStringLiteral("[ORACLE]"); }, "[ORACLE]"},
        {"selection", [](PreviewCR9& v) { v.FormulaSelReg = QStringLiteral("{MR5.Datos} > 10"); }, "{MR5.Datos} > 10"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ui.clearShown();
        ui.answer(ui::Answer::Ok);
        auto v = visor();
        c.cambia(*v);
        v->show();
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_TRUE(ui.last().text.contains(QString::fromUtf8(c.dice))) << ui.last().text.toStdString();
        EXPECT_TRUE(v->Archivo().isEmpty());
        EXPECT_FALSE(v->bImprime->isEnabled());
        EXPECT_FALSE(v->bExport->isEnabled());
        v->close();
    }
}

TEST_F(VisorTabla, ThePrintGoesToAPdfAndTheExportToAWorkbookOfTheTablesCells)
{
    ui::ScriptedUi ui([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    auto v = visor();
    v->show();
    const QString pdf = dir.filePath(QStringLiteral("mr5.pdf"));
    ui.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
    v->bImprime->click();
    ASSERT_GE(test::PdfPages(pdf), 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("01 Diametro"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Aceros del Norte")));

    const QString libro = dir.filePath(QStringLiteral("mr5"));
    ui.answerFile(libro);
    v->bExport->click();
    const xlsx::Workbook wb = xlsx::Workbook::open(libro + QStringLiteral(".xlsx"));
    EXPECT_EQ(wb.cell(0, 1, 2).text, QStringLiteral("Del 01-dic-2026 al 27-dic-2026"));
    EXPECT_EQ(wb.cell(0, 3, 1).text, QStringLiteral("01 Diametro"));
    v->close();
}
