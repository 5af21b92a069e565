#include "common/InstalacionMorvel.h"
#include "common/Modal.h"
#include "reports/forms/Preview.h"
#include "reports/forms/PreviewCR9.h"
#include "reports/forms/RCumplen.h"
#include "reports/forms/RIndices.h"
#include "reports/forms/RTarimas.h"
#include "reports/forms/RTonelaje.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace vt;

namespace {

class ClientesForms : public test::InstalacionMorvel {
protected:
    // Types the period, clicks Preparar and gives back what the preview
    // was handed; the preview is closed.
    struct Vista {
        bool mostrada = false;
        QString archivo, titulo;
        int columnas = 0, renglones = 0;
    };
    Vista prepara(MarcoCliente& w, const char* ano, const char* semana)
    {
        w.txtAno->setText(QLatin1String(ano));
        w.txtSemana->setText(QLatin1String(semana));
        return prepara(w);
    }
    Vista prepara(MarcoCliente& w)
    {
        Vista v;
        test::OnModal([&v](QWidget* m) {
            auto* p = qobject_cast<Preview*>(m);
            ASSERT_NE(p, nullptr);
            v.mostrada = true;
            v.archivo = p->PrevGlp;
            v.titulo = p->PrevTit;
            v.columnas = p->PrevCxH;
            v.renglones = p->PrevRxH;
            p->reject();
        });
        QTest::mouseClick(w.Preparar, Qt::LeftButton);
        return v;
    }
    static QStringList lineas(const QString& ruta)
    {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return cp1252::decode(f.readAll()).split(QStringLiteral("\r\n"));
    }

    ui::TestUi answers;
};

} // namespace

// At load: the caption, the year and the customer's week of today (4 March
// 2025 is in week 10, weeks from Saturday), weekly, fabrication dates and
// control limits chosen; the pickers put the current key into an empty or
// single-key selection and keep one of three keys.
TEST_F(ClientesForms, TheIndicesWindowLoadsThePeriodAndTheScope)
{
    EstadoSeleccion& s = Seleccion();
    s.SelFormatos.asigna({QStringLiteral("DIMEN")});
    s.SelProductos.asigna({QStringLiteral("PAN-A"), QStringLiteral("PAN-B"), QStringLiteral("PAN-C")});
    RIndices w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Indices de Cumplimiento"));
    EXPECT_EQ(w.txtAno->text(), QStringLiteral("2025"));
    EXPECT_EQ(w.txtSemana->text(), QStringLiteral("10"));
    EXPECT_TRUE(w.TipoS->isChecked() && w.opFabricacion->isChecked() && w.opLimAmar->isChecked());
    EXPECT_EQ(w.Frame4->title(), QStringLiteral("Tipo"));
    EXPECT_EQ(s.SelFormatos.lista(), QStringList{QStringLiteral("CALIDAD")});
    EXPECT_EQ(s.SelMaquinas.lista(), QStringList{QStringLiteral("L1")});
    EXPECT_EQ(s.SelProductos.Cuenta, 3);
    EXPECT_EQ(w.bFormato->text(), LangText(8, 26) + QStringLiteral(" (1)"));
    EXPECT_EQ(w.bProceso->text(), LangText(10, 26) + QStringLiteral(" (3)"));
    RTonelaje t;
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Reporte de Tonelaje"));
    EXPECT_EQ(t.Frame3, nullptr);
    EXPECT_EQ(t.opCaducidad, nullptr);
}

// Preparar on week 20 of 2016 with the specification limits: the report is
// written and handed to the preview with the printer's measures and the
// window's caption; a week the calendar lacks writes nothing and shows no
// preview.
TEST_F(ClientesForms, PrepararWritesTheReportAndShowsItInThePreview)
{
    calidad(QStringLiteral("L1/PAN-A"), QDateTime(QDate(2016, 5, 9), QTime(10, 0)), QVariant(),
            {{QStringLiteral("PESO"), 103.0}, {QStringLiteral("HUMED"), 9.0}});
    tonelaje(QDateTime(QDate(2016, 5, 9), QTime(10, 0)), 10.0, 0.0);
    RIndices w;
    w.show();
    w.opLimRojo->setChecked(true);
    w.Filt->setText(QStringLiteral("  N > 0 "));
    const Vista v = prepara(w, "2016", "20");
    ASSERT_TRUE(v.mostrada);
    EXPECT_EQ(v.archivo, w.RutaInforme);
    EXPECT_EQ(v.titulo, QStringLiteral("Indices de Cumplimiento"));
    EXPECT_GE(v.columnas, 100);
    EXPECT_EQ(v.columnas % 10, 0);
    EXPECT_GE(v.renglones, 60);
    EXPECT_EQ(w.Filtro, QStringLiteral("N > 0"));
    EXPECT_TRUE(w.Label4->text().isEmpty());
    const QStringList l = lineas(v.archivo);
    ASSERT_GE(l.size(), 24);
    EXPECT_EQ(l[15], QStringLiteral("N > 0"));
    // Both values inside the specification (96..104, moisture upper only).
    EXPECT_EQ(l[23].mid(57, 11), QStringLiteral("     100.00"));

    w.RutaInforme.clear();
    answers.answer(ui::Answer::Ok);
    answers.answer(ui::Answer::Ok);
    w.txtAno->setText(QStringLiteral("2030"));
    QTest::mouseClick(w.Preparar, Qt::LeftButton);
    EXPECT_TRUE(w.RutaInforme.isEmpty());
    EXPECT_EQ(answers.messages().size(), 2);
}

// The tonnage window's monthly run writes four period columns.
TEST_F(ClientesForms, TheTonnageWindowRunsMonthly)
{
    tonelaje(QDateTime(QDate(2016, 5, 9), QTime(10, 0)), 10.0, 5.5);
    RTonelaje w;
    w.show();
    w.TipoM->setChecked(true);
    const Vista v = prepara(w, "2016", "20");
    ASSERT_TRUE(v.mostrada);
    EXPECT_EQ(v.titulo, QStringLiteral("Reporte de Tonelaje"));
    const QStringList l = lineas(v.archivo);
    ASSERT_GE(l.size(), 16);
    EXPECT_EQ(l[15], QStringLiteral("                                                         Mensual   Mensual-1  Trimestral       Anual"));
}

// The capability-compliance window fills MR5 for the period of its pickers
// and shows the run's rows in the viewer over the customer's listing,
// sorted by characteristic, with the period text, print and export on.
TEST_F(ClientesForms, TheCapabilityComplianceWindowShowsTheRunsRowsInTheViewer)
{
    escribe(QStringLiteral("Morvel/MR5.RPT"),
            {"[TITULOS]", "\"MR5\"", "\"Habilidad Cumplimiento\t{@PERIODO}\"", "\"Caracteristica\tDatos\tMedia\"", "\"\"",
             "\"\"", "[CONSULTA]", "\"MR5\"", "[COLUMNAS]", "\"N\",\"N\",\"N\"", "3", "1,\"Caracteristica\"",
             "1,\"Datos\"", "1,\"Media\"", "[FIN]"});
    for (int dia : {4, 5, 7})
        calidad(QStringLiteral("L1/PAN-A"), QDateTime(QDate(2016, 1, dia), QTime(10, 0)), QVariant(),
                {{QStringLiteral("PESO"), 100.0 + dia}, {QStringLiteral("PIEZAS"), 5.0}});
    RCumplen w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Habilidad Cumplimiento"));
    EXPECT_EQ(w.txtMinimo->text(), QStringLiteral("1"));
    w.dtpFecI->setDateTime(QDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    w.dtpFecF->setDateTime(QDateTime(QDate(2016, 1, 31), QTime(23, 59, 59)));
    w.chkTotalTipo->setChecked(false);
    QString archivo, periodo, titulo;
    bool imprime = false;
    test::OnModal([&](QWidget* m) {
        auto* v = qobject_cast<PreviewCR9*>(m);
        ASSERT_NE(v, nullptr);
        titulo = v->windowTitle();
        periodo = v->FormulaVal[0];
        imprime = v->HabilitarPrint && v->HabilitarExport;
        archivo = v->Archivo();
        QFile f(archivo);
        if (f.open(QIODevice::ReadOnly))
            archivo = QString::fromUtf8(f.readAll());
        v->reject();
    });
    QTest::mouseClick(w.Preparar, Qt::LeftButton);
    EXPECT_EQ(titulo, w.windowTitle());
    EXPECT_TRUE(imprime);
    EXPECT_EQ(periodo, QStringLiteral("\"Desde ") + FecLang(QDateTime(QDate(2016, 1, 1), QTime(0, 0)))
                           + QStringLiteral(" Hasta ") + FecLang(QDateTime(QDate(2016, 1, 31), QTime(23, 59, 59))) + u'"');
    // Two runs of the weight (its limits change on 6 January), the pieces.
    EXPECT_EQ(archivo.count(QStringLiteral("01 Peso")), 2);
    EXPECT_EQ(archivo.count(QStringLiteral("04 Piezas por bolsa")), 1);
    EXPECT_LT(archivo.indexOf(QStringLiteral("01 Peso")), archivo.indexOf(QStringLiteral("04 Piezas")));
}

// The pallet window: the pickers on yesterday, the default positions, the
// scope; Preparar stores the pickers and the positions in the selection,
// lists by the order the caller chose and hands the listing to the preview
// with the printer measured by steps of 9.
TEST_F(ClientesForms, ThePalletWindowListsThePickersPeriodInThePreview)
{
    calidad(QStringLiteral("L1/PAN-A"), QDateTime(QDate(2016, 5, 9), QTime(10, 0)), QVariant(),
            {{QStringLiteral("PESO"), 101.0}, {QStringLiteral("SELLO"), QStringLiteral("ok")}});
    RTarimas w;
    w.Ordenado = QStringLiteral("MAQUINA");
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Disposición de Tarimas"));
    EXPECT_EQ(w.Frame4, nullptr);
    EXPECT_EQ(w.txtAno, nullptr);
    EXPECT_EQ(w.Colu->text(), QStringLiteral("1-3,23"));
    const double ayer = std::floor(vb::Now()) - 1;
    EXPECT_EQ(w.dtpFecI->dateTime(), vb::FromDate(ayer));
    EXPECT_EQ(w.dtpFecF->dateTime(), vb::FromDate(ayer + vb::TimeSerial(23, 59, 59)));
    EXPECT_TRUE(w.opFabricacion->isChecked());
    EXPECT_EQ(w.Label1->text(), LangText(7, 36));
    EXPECT_EQ(w.bFormato->text(), LangText(8, 26) + QStringLiteral(" (1)"));
    w.dtpFecI->setDateTime(QDateTime(QDate(2016, 5, 1), QTime(0, 0)));
    w.dtpFecF->setDateTime(QDateTime(QDate(2016, 5, 31), QTime(23, 59, 59)));
    w.Colu->setText(QStringLiteral(" 3,1 "));
    const Vista v = prepara(w);
    ASSERT_TRUE(v.mostrada);
    EXPECT_EQ(v.archivo, w.RutaInforme);
    EXPECT_EQ(v.titulo, QStringLiteral("Disposición de Tarimas"));
    EXPECT_GE(v.columnas, 90);
    EXPECT_EQ(v.columnas % 9, 0);
    EXPECT_GE(v.renglones, 60);
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    EXPECT_EQ(pg.FechaDesde, vb::ToDate(QDateTime(QDate(2016, 5, 1), QTime(0, 0))));
    EXPECT_EQ(pg.ColumnasSel, QStringLiteral("3,1"));
    EXPECT_TRUE(v.archivo.contains(QStringLiteral("/_Reports/DisposicióndeTarimas/DisposicióndeTarimas_")));
    const QStringList l = lineas(v.archivo);
    EXPECT_TRUE(l.contains(QStringLiteral("Ordenadas por MAQUINA")));
    EXPECT_TRUE(l.contains(QStringLiteral("1 Registros")));
    EXPECT_TRUE(std::any_of(l.begin(), l.end(),
                            [](const QString& x) { return x.startsWith(QStringLiteral("L1       101            ok")); }));
}

// The preview keeps its page settings in INFORME under the window's
// caption without a font; the window opened again reads that row as no
// font chosen, without a box.
TEST_F(ClientesForms, AWindowOpensQuietlyOverItsPreviewsPageSettings)
{
    db::Conexion con;
    ASSERT_TRUE(OpenDBOK(Globales().CadenaTrabajo, con, true));
    const QString titulo = QStringLiteral("Disposición de Tarimas");
    con.Execute(QStringLiteral("DELETE FROM INFORME WHERE TITULO = ?"), {titulo});
    con.Execute(QStringLiteral("INSERT INTO INFORME (TITULO, Margen, Rens, Cols) VALUES (?, 3, 60, 170)"), {titulo});
    {
        RTarimas w;
        w.show();
        EXPECT_TRUE(answers.shown().isEmpty());
        EXPECT_EQ(w.Letra->text(), QStringLiteral("Arial-8"));
    }
    con.Execute(QStringLiteral("DELETE FROM INFORME WHERE TITULO = ?"), {titulo});
    con.Close();
}
