#include "common/InstalacionMorvel.h"
#include "core/Utilidades.h"
#include "platform/LayerError.h"
#include "platform/db/Recordset.h"
#include "platform/draw/Target.h"
#include "reports/Calendario.h"
#include "reports/CumplimientoCliente.h"
#include "reports/HojaCliente.h"
#include "reports/Indices.h"
#include "reports/ReporteCliente.h"
#include "reports/Tonelaje.h"

#include <QFile>

using namespace vt;

namespace {

using test::En;
using test::LeeReporte;

// Cells of a period table: each text right-aligned in `ancho`.
QString Celdas(int ancho, std::initializer_list<const char*> textos)
{
    QString s;
    for (const char* t : textos)
        s += QString(ancho - int(qstrlen(t)), u' ') + QLatin1String(t);
    return s;
}

class Clientes : public test::InstalacionMorvel {
protected:
    // The calendar's slots for the week, and the run's context.
    ContextoCliente contexto(const char* ano, const char* semana, bool semanal, const QString& ventana)
    {
        const ResultadoRol r = semanal ? RolSemanas(QLatin1String(ano), QLatin1String(semana))
                                       : RolMeses(QLatin1String(ano), QLatin1String(semana));
        EXPECT_TRUE(r.encontrado);
        ContextoCliente c = ContextoClientePrograma(ventana, ventana == QLatin1String("RTonelaje")
                                                                 ? QStringLiteral("Reporte de Tonelaje")
                                                                 : QStringLiteral("Indices de Cumplimiento"),
                                                    semanal, r.previo);
        c.semana = QLatin1String(semana);
        if (ventana == QLatin1String("RIndices")) {
            EstadoSeleccion& s = Seleccion();
            s.SelFormatos.asigna({QStringLiteral("CALIDAD")});
            s.SelMaquinas.asigna({QStringLiteral("L2"), QStringLiteral("L1")});
            s.SelProductos.asigna({QStringLiteral("PAN-C"), QStringLiteral("PAN-B"), QStringLiteral("PAN-A")});
        }
        return c;
    }
    // Tonnage rows of 2016: 9 May, 2 May, 20 April and 1 March
    // (a negative wholemeal figure).
    void tonelajes()
    {
        tonelaje(En(2016, 5, 9), 10.0, 5.5);
        tonelaje(En(2016, 5, 2), 4.0, QVariant());
        tonelaje(En(2016, 4, 20), 7.0, QVariant());
        tonelaje(En(2016, 3, 1), 20.0, -3.0);
    }
    static QList<QPair<QString, QVariant>> v(const QVariant& peso, const QVariant& humed, const QVariant& sello,
                                             const QVariant& piezas, const char* codigo = "", const char* caduci = "")
    {
        return {{QStringLiteral("PESO"), peso},     {QStringLiteral("HUMED"), humed},
                {QStringLiteral("SELLO"), sello},   {QStringLiteral("PIEZAS"), piezas},
                {QStringLiteral("NOTAS"), 50.0},    {QStringLiteral("CODIGO"), QLatin1String(codigo)},
                {QStringLiteral("CADUCI"), QLatin1String(caduci)}};
    }
    // Quality rows around week 20 of 2016 (7 to 13 May).
    void calidades()
    {
        calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 9), QStringLiteral("Revisión de horno"),
                v(100.0, 13.5, QStringLiteral("ok"), 5.0, "L001", "160520"));
        calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 10, 11), QVariant(),
                v(103.0, 9.0, QStringLiteral("r-roto"), 1.0, "L002", "160521"));
        calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 14, 0, 0, 1), QStringLiteral("fuera de la semana"),
                v(50.0, 50.0, QStringLiteral("R"), 0.0));
        calidad(QStringLiteral("L2/PAN-A"), En(2016, 5, 3), QStringLiteral("@peso <me> repetido"),
                v(106.0, 12.0, QStringLiteral("Rasgado"), 4.0));
        calidad(QStringLiteral("L2/PAN-A"), En(2016, 4, 15), QVariant(), v(95.5, 12.0, QStringLiteral("bien"), 6.0));
        calidad(QStringLiteral("L2/PAN-A"), En(2016, 1, 4), QVariant(), v(95.5, QVariant(), QVariant(), QVariant()));
        calidad(QStringLiteral("L1/PAN-B"), En(2016, 5, 12), QVariant(), v(100.0, 12.0, QStringLiteral("OK"), 5.0));
        calidad(QStringLiteral("L2/PAN-C"), En(2016, 5, 8), QVariant(), v(99.0, 12.0, QStringLiteral("OK"), 5.0));
    }
    // The report's lines after the first ones and the title.
    static QStringList cuerpo(const QStringList& l, int titulo = 1) { return l.mid(8 + titulo + 1); }

    ui::TestUi answers;
};

} // namespace

// The printer's measures: a width of 7 characters is raised to the step of
// 10, 5 lines to the minimum plus one; a page of 95 characters and 30 lines
// keeps 90 and 30. A Letter page in the report font holds well over a
// hundred characters a line and some eighty lines.
TEST(MedidasImpresora, RoundsToTheStepAndKeepsTheMinimumOfLines)
{
    draw::ImageTarget muestra(2000, 2000);
    muestra.setPixelScale();
    const double ancho = muestra.TextWidth(QStringLiteral("MMMMM12345"));
    const double alto = muestra.TextHeight(QStringLiteral("A"));
    const struct {
        double caracteres, lineas;
        qint16 paso, minimo;
        qint16 columnas, renglones;
    } casos[] = {{7.2, 5.5, 10, 5, 10, 6}, {95.3, 30.5, 10, 5, 90, 30}, {95.3, 30.5, 9, 5, 90, 30},
                 {44.4, 6.5, 9, 5, 36, 6}};
    for (const auto& c : casos) {
        draw::ImageTarget t(int(ancho / 10 * c.caracteres / 0.9), int(alto * c.lineas));
        const MedidasTexto m = MedidasImpresora(t, c.paso, c.minimo);
        EXPECT_EQ(m.columnas, c.columnas) << c.caracteres;
        EXPECT_EQ(m.renglones, c.renglones) << c.lineas;
    }
    FuenteReporte f;
    const MedidasTexto papel = MedidasImpresora(f, 10, 5);
    EXPECT_GE(papel.columnas, 100);
    EXPECT_LE(papel.columnas, 160);
    EXPECT_EQ(papel.columnas % 10, 0);
    EXPECT_GE(papel.renglones, 60);
    EXPECT_LE(papel.renglones, 100);
}

// A customer sheet over one period: both ends bound and kept, by FECHA or
// by the expiry code; the filter's values bound; a filter the checker
// refuses raises its message and the sheet is untouched.
TEST_F(Clientes, ASheetIsReadOverOnePeriodOnEitherDateBasisUnderTheCheckedFilter)
{
    calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 7, 0), QVariant(), v(1.0, 0.0, "", 0.0, "A", "160507"));
    calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 13, 23, 59, 59), QVariant(), v(2.0, 0.0, "", 0.0, "B", "160513"));
    calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 14, 0), QVariant(), v(3.0, 0.0, "", 0.0, "C", "160514"));
    calidad(QStringLiteral("L1/PAN-A"), En(2016, 5, 1, 0), QVariant(), v(4.0, 0.0, "", 0.0, "D", "160510"));
    ArregloCaracteristicas car;
    LeeColumnasFormato(QStringLiteral("CALIDAD"), car);
    HojaCliente h(QStringLiteral("CALIDAD"), QStringLiteral("L1"), QStringLiteral("PAN-A"), car, 1, false);
    ASSERT_TRUE(h.Abre());
    const double desde = vb::ToDate(QDate(2016, 5, 7)), hasta = vb::ToDate(En(2016, 5, 13, 23, 59, 59));
    const auto codigos = [&h] {
        QStringList out;
        for (const int i = h.Campo(QStringLiteral("codigo")); !h.rs.Eof(); h.rs.MoveNext())
            out << h.rs.value(i).toString();
        h.CierraPeriodo();
        return out;
    };
    const struct {
        BaseFecha base;
        const char* filtro;
        QStringList codigos;
    } casos[] = {{BaseFecha::Fabricacion, "", {"A", "B"}},
                 {BaseFecha::Caducidad, "", {"D", "A", "B"}},
                 {BaseFecha::Fabricacion, "PESO > 1", {"B"}},
                 {BaseFecha::Caducidad, "CODIGO = 'D'", {"D"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filtro);
        ASSERT_TRUE(h.Periodo(desde, hasta, c.base, QLatin1String(c.filtro)));
        EXPECT_EQ(codigos(), c.codigos);
    }
    EXPECT_FALSE(h.Periodo(desde + 100, hasta + 100, BaseFecha::Fabricacion, QString()));
    EXPECT_THROW(h.Periodo(desde, hasta, BaseFecha::Fabricacion, QStringLiteral("PESO > 0; DELETE FROM Datos")),
                 LayerError);
    ASSERT_TRUE(h.Periodo(0, hasta + 100, BaseFecha::Fabricacion, QString()));
    EXPECT_EQ(codigos().size(), 4);
}

// The report file: the font commands, "!", two headings, the company, then
// the title of slot 1; written whole with CR LF.
TEST_F(Clientes, TheReportFileStartsWithTheFontTheHeadingsAndTheCompany)
{
    ContextoCliente c = contexto("2016", "20", true, QStringLiteral("RTonelaje"));
    c.fuente.FuenteFont = QStringLiteral("Courier New");
    c.fuente.FuentePtos = 9.5;
    c.fuente.FuenteNegr = true;
    tonelajes();
    const ResultadoCliente r = TonelajeProc(c);
    ASSERT_TRUE(r.escrito);
    EXPECT_TRUE(r.ruta.contains(QStringLiteral("/_Reports/ReportedeTonelaje/ReportedeTonelaje_250304_050607.htm")));
    const QStringList l = LeeReporte(r.ruta);
    ASSERT_GT(l.size(), 10);
    EXPECT_EQ(l.mid(0, 8), (QStringList{"[FONTNAME=Courier New]", "[FONTSIZE=9.5]", "[FONTBOLD=-1]", "[FONTITAL=0]", "!",
                                        "@", "@", Globales().NombreEmpresa}));
    EXPECT_EQ(l[8], QStringLiteral("Reporte de Tonelaje.  Desde ") + FecLang(En(2016, 5, 7, 0))
                        + QStringLiteral(" Hasta ") + FecLang(En(2016, 5, 13, 23, 59, 59)) + u'.');
    EXPECT_EQ(l[9], QString());
    EXPECT_TRUE(QDir(QFileInfo(r.ruta).absolutePath()).entryList({QStringLiteral(".*.part")}, QDir::Hidden | QDir::Files).isEmpty());
}

namespace {

QString Izq(const QString& t, int n) { return (t + QString(n, u' ')).left(n); }

// The tonnage table's head for the periods' starts and ends.
QStringList CabezaTonelaje(bool semanal, std::initializer_list<const char*> inicios, std::initializer_list<const char*> fines)
{
    const QString celdas = semanal ? QStringLiteral("!-----------!-----------!-----------!-----------!-----------")
                                   : QStringLiteral("!-----------!-----------!-----------!-----------");
    const QString decimales = semanal ? QStringLiteral("!-------.---!-------.---!-------.---!-------.---!-------.---")
                                      : QStringLiteral("!-------.---!-------.---!-------.---!-------.---");
    const QString regla = QString(52, u'-') + (semanal ? QStringLiteral(" ----------- ----------- ----------- ----------- -----------")
                                                       : QStringLiteral(" ----------- ----------- ----------- -----------"));
    return {QStringLiteral("!---------!-----------------------------------------") + celdas,
            semanal ? QStringLiteral("                                                         Semanal   Semanal-1     Mensual  Trimestral       Anual")
                    : QStringLiteral("                                                         Mensual   Mensual-1  Trimestral       Anual"),
            QString(52, u' ') + Celdas(12, inicios),
            Izq(QStringLiteral("Producto"), 52) + Celdas(12, fines),
            QStringLiteral("!*"),
            regla,
            QStringLiteral("!---------!-----------------------------------------") + decimales};
}

} // namespace

// Week 20 of 2016 and its month, May: each column's sums by period, the
// dot for a period without rows and for a negative sum (which still counts
// in the total), the totals.
TEST_F(Clientes, TheTonnageReportAddsEachColumnOverTheWeeklyAndTheMonthlyPeriods)
{
    tonelajes();
    const QString a = Izq(QStringLiteral("TFAMA"), 10) + Izq(QStringLiteral("Toneladas pan blanco"), 42);
    const QString b = Izq(QStringLiteral("TFAMB"), 10) + Izq(QStringLiteral("Toneladas pan integral"), 42);
    const QString total = QString(17, u' ') + Izq(QStringLiteral("Total "), 35);
    {
        const ResultadoCliente r = TonelajeProc(contexto("2016", "20", true, QStringLiteral("RTonelaje")));
        ASSERT_TRUE(r.escrito && r.algunFormato);
        QStringList esperado{"!", "TONELAJE Tonelaje", "", ""};
        esperado << CabezaTonelaje(true, {"07/05/2016", "30/04/2016", "01/05/2016", "01/04/2016", "01/01/2016"},
                                   {"13/05/2016", "06/05/2016", "13/05/2016", "13/05/2016", "13/05/2016"});
        esperado << a + Celdas(12, {"10.000", "4.000", "14.000", "21.000", "41.000"})
                 << b + Celdas(12, {"5.500", ".   ", "5.500", "5.500", "2.500"}) << QString()
                 << CabezaTonelaje(true, {}, {}).mid(4)
                 << total + Celdas(12, {"15.500", "4.000", "19.500", "26.500", "43.500"});
        EXPECT_EQ(cuerpo(LeeReporte(r.ruta)), esperado);
    }
    {
        const ResultadoCliente r = TonelajeProc(contexto("2016", "20", false, QStringLiteral("RTonelaje")));
        ASSERT_TRUE(r.escrito);
        QStringList esperado{"!", "TONELAJE Tonelaje", "", ""};
        esperado << CabezaTonelaje(false, {"01/05/2016", "01/04/2016", "01/04/2016", "01/01/2016"},
                                   {"31/05/2016", "30/04/2016", "31/05/2016", "31/05/2016"});
        esperado << a + Celdas(12, {"14.000", "7.000", "21.000", "41.000"})
                 << b + Celdas(12, {"5.500", ".   ", "5.500", "2.500"}) << QString()
                 << CabezaTonelaje(false, {}, {}).mid(4) << total + Celdas(12, {"19.500", "7.000", "26.500", "43.500"});
        EXPECT_EQ(cuerpo(LeeReporte(r.ruta)), esperado);
    }
    // Week 19's previous week has no rows: dots, and a total of zero.
    const ResultadoCliente r = TonelajeProc(contexto("2016", "19", true, QStringLiteral("RTonelaje")));
    const QStringList l = cuerpo(LeeReporte(r.ruta));
    ASSERT_EQ(l.size(), 18);
    EXPECT_EQ(l[11].mid(52, 24), Celdas(12, {"4.000", ".   "}));
    EXPECT_EQ(l[17].mid(52, 24), Celdas(12, {"4.000", "0.000"}));
    EXPECT_EQ(Seleccion().SelFormatos.lista(), QStringList{QStringLiteral("TONELAJE")});
    EXPECT_EQ(Seleccion().SelMaquinas.lista(), QStringList{QStringLiteral("TONELAJE")});
}

// A previous week the calendar lacks (week 1 of 2015: week 52 of 2014)
// prints its column as dots on every line, the total's too, never the
// figures of a stale period.
TEST_F(Clientes, APreviousWeekNotInTheCalendarPrintsDots)
{
    tonelaje(En(2015, 1, 2), 1.0, 2.0);
    answers.answer(ui::Answer::Ok);
    const ResultadoRol rol = RolSemanas(QStringLiteral("2015"), QStringLiteral("1"));
    ASSERT_TRUE(rol.encontrado);
    ASSERT_FALSE(rol.previo);
    const ResultadoCliente r =
        TonelajeProc(ContextoClientePrograma(QStringLiteral("RTonelaje"), QStringLiteral("Reporte de Tonelaje"), true, false));
    const QStringList l = cuerpo(LeeReporte(r.ruta));
    ASSERT_EQ(l.size(), 18);
    for (int i : {6, 7, 11, 12, 17})
        EXPECT_EQ(l[i].mid(64, 12), QStringLiteral("        .   ")) << i;
    EXPECT_EQ(l[17].mid(52, 12), Celdas(12, {"3.000"}));
}

// Without an FRM row for TONELAJE only the head is written and the timed
// box says nothing was reported; without its machine in PXM the body has
// no column lines and its total line no figures.
TEST_F(Clientes, TheTonnageReportWithoutItsFormatOrItsMachine)
{
    tonelajes();
    Globales().ConConfig.Execute(QStringLiteral("DELETE FROM PXM WHERE PXMPRODU = 'TONELAJE'"));
    ResultadoCliente r = TonelajeProc(contexto("2016", "20", true, QStringLiteral("RTonelaje")));
    QStringList l = cuerpo(LeeReporte(r.ruta));
    ASSERT_EQ(l.size(), 16);
    EXPECT_EQ(l.last(), QString(17, u' ') + Izq(QStringLiteral("Total "), 35));
    EXPECT_TRUE(avisos.isEmpty());
    Globales().ConConfig.Execute(QStringLiteral("DELETE FROM FRM WHERE FRMCLAVE = 'TONELAJE'"));
    r = TonelajeProc(contexto("2016", "20", true, QStringLiteral("RTonelaje")));
    ASSERT_TRUE(r.escrito);
    EXPECT_FALSE(r.algunFormato);
    EXPECT_EQ(LeeReporte(r.ruta).size(), 10);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0], (QPair<QString, double>(LangText(1, 26), 3)));
}

namespace {

// The indices table's head (without its dates) and footer lines.
QString Regla11(int p) { return QString(57, u'-') + QString(" ----------").repeated(p); }
QString Paradas11(int p, bool decimal)
{
    return QStringLiteral("!----------------!---------------------------------------")
           + (decimal ? QStringLiteral("!-------.--") : QStringLiteral("!----------")).repeated(p);
}
QString Producto(const char* clave, const char* descripcion, std::initializer_list<const char*> indices)
{
    return Izq(QLatin1String(clave), 17) + Izq(QString::fromUtf8(descripcion), 40) + Celdas(11, indices);
}
QStringList Pie(std::initializer_list<const char*> pruebas, std::initializer_list<const char*> noConf,
                std::initializer_list<const char*> global, std::initializer_list<const char*> ponderado)
{
    const int p = int(pruebas.size());
    const auto l = [](const char* e, std::initializer_list<const char*> c) {
        return QString(17, u' ') + Izq(QLatin1String(e), 40) + Celdas(11, c);
    };
    return {QString(), "!*", Regla11(p), Paradas11(p, true), l("Total de Pruebas", pruebas),
            l("Total No Conformidades", noConf), QString(), l("Indice Global", global), QString(),
            l("Indice Global Ponderado", ponderado), QString()};
}

} // namespace

// Week 20 of 2016 judged by the control limits and by the tolerance,
// worked by hand from the rows: the <ME> mark takes out one column
// of its row, a D value starting with r or R is out, the upper-only
// moisture is judged on both sides under control limits, the weight by the
// limits in force at each row's date; the weighted index by the tonnage
// shares; the rye bread, which no tonnage column names, warns per period.
TEST_F(Clientes, TheWeeklyIndicesWorkedByHandUnderControlAndSpecificationLimits)
{
    tonelajes();
    calidades();
    const QString sinTonelaje = QStringLiteral("PAN-C no tiene tonelaje en el periodo %1 pero sí tiene muestras (4).");
    const struct {
        bool especificacion;
        std::initializer_list<const char*> panA, noConf, global, ponderado;
    } casos[] = {{false, {"37.50", "66.67", "45.45", "53.33", "50.00"}, {"5", "1", "6", "7", "8"},
                  {"68.75", "66.67", "68.42", "69.57", "66.67"}, {"59.68", "66.67", "60.84", "63.02", "52.87"}},
                 {true, {"75.00", "66.67", "72.73", "73.33", "75.00"}, {"2", "1", "3", "4", "4"},
                  {"87.50", "66.67", "84.21", "82.61", "83.33"}, {"83.87", "66.67", "80.42", "78.87", "76.44"}}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.especificacion);
        for (int i = 0; i < 4; ++i)
            answers.answer(ui::Answer::Ok);
        ContextoCliente c = contexto("2016", "20", true, QStringLiteral("RIndices"));
        c.especificacion = caso.especificacion;
        const TonelajeIndices t = TonelajeIndicesProc(c);
        EXPECT_EQ(t.familias, (QStringList{QString(), "PAN-A", "PAN-B"}));
        const qsizetype antes = answers.messages().size();
        const ResultadoCliente r = HabiliProc(c, t);
        ASSERT_TRUE(r.escrito && r.algunFormato);
        EXPECT_EQ(answers.messages().mid(antes),
                  (QStringList{sinTonelaje.arg(1), sinTonelaje.arg(3), sinTonelaje.arg(4), sinTonelaje.arg(5)}));
        const QStringList l = LeeReporte(r.ruta);
        ASSERT_GE(l.size(), 11);
        EXPECT_EQ(l[8], QStringLiteral("Indices de Cumplimiento."));
        EXPECT_EQ(l[9], QStringLiteral("Semana 20. Desde ") + FecLang(En(2016, 5, 7, 0)) + QStringLiteral(" Hasta ")
                            + FecLang(En(2016, 5, 13, 23, 59, 59)) + u'.');
        QStringList esperado{"!", "CALIDAD Calidad Morvel", "Características Críticas. ", "", "",
                             Paradas11(5, false),
                             "                                                             Semanal  Semanal-1    Mensual Trimestral      Anual",
                             QString(57, u' ') + Celdas(11, {"07/05/2016", "30/04/2016", "01/05/2016", "01/04/2016", "01/01/2016"}),
                             Izq("Producto", 57) + Celdas(11, {"13/05/2016", "06/05/2016", "13/05/2016", "13/05/2016", "13/05/2016"}),
                             "!*", Regla11(5), Paradas11(5, true),
                             Producto("PAN-A", "Pan blanco", caso.panA),
                             Producto("PAN-B", "Pan integral", {"100.00", ".   ", "100.00", "100.00", "100.00"}),
                             Producto("PAN-C", "Pan de centeno", {"100.00", ".   ", "100.00", "100.00", "100.00"})};
        esperado << Pie({"16", "3", "19", "23", "24"}, caso.noConf, caso.global, caso.ponderado);
        esperado << "!" << "Bitácora:" << QStringLiteral(" Línea 1 > Pan blanco > L001 > 160520 > Revisión de horno");
        EXPECT_EQ(cuerpo(l, 2), esperado);
    }
}

// The legacy totals: in a week of July 2006 the previous week and the year
// to date add the file's half year to the sheets' rows from 1 July (a June
// row is never read); a week whose slots all start before July reads no
// sheet row and writes no product line, and its periods without tests
// print "." as global index. The monthly run has four columns.
TEST_F(Clientes, TheLegacyTotalsFillTheFirstHalfOf2006)
{
    escribe(QStringLiteral("calidadENEJUN06.txt"), {"\"PAN-B\",50,50", "PAN-A,90,100", "FIN", "PAN-C,1,1"});
    calidad(QStringLiteral("L1/PAN-A"), En(2006, 7, 3), QVariant(), v(100.0, QVariant(), QVariant(), QVariant()));
    calidad(QStringLiteral("L1/PAN-A"), En(2006, 6, 15), QVariant(), v(50.0, QVariant(), QVariant(), QVariant()));
    for (int i = 0; i < 5; ++i)
        answers.answer(ui::Answer::Ok);  // PAN-A has no tonnage in any period
    ContextoCliente c = contexto("2006", "27", true, QStringLiteral("RIndices"));
    ResultadoCliente r = HabiliProc(c, TonelajeIndicesProc(c));
    QStringList l = cuerpo(LeeReporte(r.ruta), 2);
    ASSERT_GE(l.size(), 24);
    EXPECT_EQ(l[12], Producto("PAN-A", "Pan blanco", {"100.00", "90.00", "100.00", "100.00", "90.10"}));
    EXPECT_EQ(l.mid(13, 11), Pie({"1", "100", "1", "1", "101"}, {"0", "10", "0", "0", "10"},
                                 {"100.00", "90.00", "100.00", "100.00", "90.10"},
                                 {"0.00", "0.00", "0.00", "0.00", "0.00"}));

    calidad(QStringLiteral("L1/PAN-A"), En(2006, 5, 15), QVariant(), v(100.0, 12.0, QVariant(), QVariant()));
    c = contexto("2006", "20", false, QStringLiteral("RIndices"));
    r = HabiliProc(c, TonelajeIndicesProc(c));
    l = cuerpo(LeeReporte(r.ruta), 2);
    ASSERT_GE(l.size(), 23);
    EXPECT_EQ(l[6], QStringLiteral("                                                             Mensual  Mensual-1 Trimestral      Anual"));
    EXPECT_EQ(l.mid(12, 11), Pie({"0", "0", "0", "0"}, {"0", "0", "0", "0"}, {".   ", ".   ", ".   ", ".   "},
                                 {"0.00", "0.00", "0.00", "0.00"}));
}

// The legacy file's records: the first record of the key (trimmed and in
// upper case on our side, as the file writes it on its own), "FIN" or the
// end before it, and a record cut short, give nothing.
TEST(TotalesCliente, TheProductsRecordBeforeFinGivesItsCounts)
{
    const struct {
        const char* texto;
        const char* producto;
        double conformes, pruebas;
    } casos[] = {{"A,1,2\r\nB,3,4\r\nFIN\r\n", " b ", 3, 4},
                 {"\"A B\", 5 , 6\r\n", "a b", 5, 6},
                 {"A,1,2\r\nA,7,8\r\n", "A", 1, 2},
                 {"FIN\r\nA,1,2\r\n", "A", 0, 0},
                 {"a,1,2\r\n", "A", 0, 0},
                 {"B,1,2\r\nA,9", "A", 0, 0},
                 {"A,x,1e400\r\n", "A", 0, 0},
                 {"", "A", 0, 0}};
    for (const auto& c : casos) {
        const TotalesLegado t = TotalesClienteDeTexto(QLatin1String(c.texto), QLatin1String(c.producto));
        EXPECT_EQ(t.conformes, c.conformes) << c.texto;
        EXPECT_EQ(t.pruebas, c.pruebas) << c.texto;
    }
}

// A format without critical V, A or D columns prints no product; a filter
// naming a column the TONELAJE sheet lacks stops the tonnage step with its
// box and weights every product by 0; a filter no sheet has stops the
// indices too, leaving the report its head.
TEST_F(Clientes, NoCriticalColumnAndFiltersTheSheetsLack)
{
    tonelajes();
    calidad(QStringLiteral("L2/PAN-C"), En(2016, 5, 8), QVariant(), v(99.0, 12.0, QStringLiteral("OK"), 5.0));
    ContextoCliente c = contexto("2016", "20", true, QStringLiteral("RIndices"));
    c.filtro = QStringLiteral("NOTAS > 0");
    for (int i = 0; i < 5; ++i)
        answers.answer(ui::Answer::Ok);
    TonelajeIndices t = TonelajeIndicesProc(c);
    ASSERT_FALSE(answers.messages().isEmpty());
    EXPECT_TRUE(answers.messages()[0].startsWith(QStringLiteral("RIndices. TonelajeProcDeta.\n\n")));
    EXPECT_EQ(t.FactorTonelaje(QStringLiteral("PAN-A"), 1), 0);
    ResultadoCliente r = HabiliProc(c, t);
    QStringList l = cuerpo(LeeReporte(r.ruta), 2);
    ASSERT_GE(l.size(), 13);
    EXPECT_EQ(l[4], QStringLiteral("NOTAS > 0"));
    EXPECT_EQ(l[12], Producto("PAN-C", "Pan de centeno", {"100.00", ".   ", "100.00", "100.00", "100.00"}));

    c.filtro = QStringLiteral("NINGUNA = 1");
    answers.answer(ui::Answer::Ok);
    answers.answer(ui::Answer::Ok);
    const qsizetype antes = answers.messages().size();
    r = HabiliProc(c, TonelajeIndicesProc(c));
    ASSERT_EQ(answers.messages().size(), antes + 2);
    EXPECT_TRUE(answers.messages()[antes + 1].startsWith(QStringLiteral("RIndices. HabiliProcDeta.\n\n")));
    EXPECT_EQ(cuerpo(LeeReporte(r.ruta), 2).size(), 12);

    Globales().ConConfig.Execute(QStringLiteral("UPDATE CXP SET CXPCRITI = 2 WHERE CXPPRODU = 'PAN-C'"));
    c.filtro.clear();
    r = HabiliProc(c, TonelajeIndicesProc(c));
    l = cuerpo(LeeReporte(r.ruta), 2);
    ASSERT_GE(l.size(), 23);
    EXPECT_EQ(l.mid(12, 11), Pie({"0", "0", "0", "0", "0"}, {"0", "0", "0", "0", "0"},
                                 {".   ", ".   ", ".   ", ".   ", ".   "}, {"0.00", "0.00", "0.00", "0.00", "0.00"}));
}

// The capability compliance over an empty scope (the current format,
// machine and product): the weight's limits change on 6 January 2016, so
// it gets two rows with the limits of each run; a "<ME>" mark takes one
// value out; the pieces' criticality 4 counts as critical; the minor
// temperature is left out with its level; MR5 holds the run's rows.
TEST_F(Clientes, TheCapabilityComplianceWritesOneRowPerRunOfLimits)
{
    const struct {
        int dia;
        double peso;
        const char* nota;
    } filas[] = {{4, 95.5, ""}, {5, 100, ""}, {7, 103, ""}, {8, 99, "@peso <ME> repetido"}, {9, 101, ""}};
    for (const auto& f : filas)
        calidad(QStringLiteral("L1/PAN-A"), En(2016, 1, f.dia), *f.nota ? QVariant(QLatin1String(f.nota)) : QVariant(),
                v(f.peso, QVariant(), QStringLiteral("OK"), 5.0));
    cumplimiento_cliente::ContextoCumplimiento c;
    c.ventana = QStringLiteral("RCumplen");
    c.desde = vb::ToDate(QDate(2016, 1, 1));
    c.hasta = vb::ToDate(En(2016, 1, 31, 23, 59, 59));
    c.niveles = {false, false, true, true};
    c.totalPorTipo = false;
    const cumplimiento_cliente::ResultadoCumplimiento r = cumplimiento_cliente::HabiliProc(c);
    ASSERT_TRUE(r.grabado);
    ASSERT_EQ(r.filas.size(), 4u);
    const auto& p1 = r.filas[0];
    const auto& p2 = r.filas[1];
    EXPECT_EQ(p1.Formato, QStringLiteral("CALIDAD Calidad Morvel"));
    EXPECT_EQ(p1.Maquina, QStringLiteral("L1 Línea 1"));
    EXPECT_EQ(p1.Proceso, QStringLiteral("PAN-A Pan blanco"));
    EXPECT_EQ(p1.Caracteristica, QStringLiteral("01 Peso"));
    EXPECT_EQ(p1.Datos, 2);
    EXPECT_EQ(p1.Media, 97.75);
    EXPECT_EQ(p1.EspInf, 95);
    EXPECT_EQ(p1.CtlSup, 102.5);
    EXPECT_EQ(p1.pDC, 50);
    EXPECT_EQ(p2.Datos, 2);
    EXPECT_EQ(p2.Media, 102);
    EXPECT_EQ(p2.EspSup, 104);
    EXPECT_EQ(p2.CtlInf, 98);
    EXPECT_EQ(r.filas[2].Caracteristica, QStringLiteral("03 Sellado"));
    EXPECT_EQ(r.filas[2].DatosP, 0);
    EXPECT_EQ(r.filas[3].Caracteristica, QStringLiteral("04 Piezas por bolsa"));
    EXPECT_EQ(r.filas[3].Datos, 5);
    EXPECT_EQ(r.filas[3].EspSup, -999.9);
    db::Conexion w;
    w.Open(Globales().CadenaTrabajo);
    db::Recordset rs = w.OpenRecordset(QStringLiteral("Select count(*) from MR5"), db::CursorType::Static,
                                       db::LockType::ReadOnly);
    EXPECT_EQ(rs.value(0).toInt(), 4);  // Qt form: test read
    rs.Close();
    w.Close();
}

// A format whose sheet query fails (a filter on a column only the other
// format has) shows the detail procedure's box with the step it reached;
// the next format is read and its rows written.
TEST_F(Clientes, ACapabilityFormatInErrorGivesItsStepAndTheNextFormatIsRead)
{
    tonelaje(En(2016, 1, 5), 10.0, 5.0);
    for (int dia : {4, 5})
        calidad(QStringLiteral("L1/PAN-A"), En(2016, 1, dia), QVariant(), v(100.0 + dia, QVariant(), QVariant(), 5.0));
    EstadoSeleccion& s = Seleccion();
    s.SelFormatos.asigna({QStringLiteral("TONELAJE"), QStringLiteral("CALIDAD")});
    s.SelMaquinas.asigna({QStringLiteral("TONELAJE"), QStringLiteral("L1")});
    s.SelProductos.asigna({QStringLiteral("TONELAJE"), QStringLiteral("PAN-A")});
    answers.answer(ui::Answer::Ok);
    cumplimiento_cliente::ContextoCumplimiento c;
    c.ventana = QStringLiteral("RCumplen");
    c.desde = vb::ToDate(QDate(2016, 1, 1));
    c.hasta = vb::ToDate(En(2016, 1, 31, 23, 59, 59));
    c.filtro = QStringLiteral("PESO > 0");
    c.totalPorTipo = false;
    const cumplimiento_cliente::ResultadoCumplimiento r = cumplimiento_cliente::HabiliProc(c);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].startsWith(QStringLiteral("RCumplen. HabiliProcDeta. Línea 44")))
        << answers.messages()[0].toStdString();
    ASSERT_TRUE(r.grabado);
    ASSERT_FALSE(r.filas.empty());
    for (const auto& f : r.filas)
        EXPECT_TRUE(f.Formato.startsWith(QStringLiteral("CALIDAD"))) << f.Formato.toStdString();
}
