/*
 * Judges a column by one of two methods and draws its page. Juzga loads the plan table and chooses
 * by kind: V goes to MuesVariables, the rest to MuesAtributos. Each of them finds its plan, reads
 * the values, stores its judgement and fills the panel at once, so reading and drawing are not
 * separate steps here. Both finish the chart through curva, which works from the Plan member and
 * therefore has to run after the search for it. With no plan or no readable values they return
 * early and Dibujado is not set.
 */
#include "analysis/forms/Mues1916.h"

#include "analysis/forms/DialMue1916.h"
#include "analysis/forms/EstudioColumna.h"
#include "charts/Dibujo.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/formats/Especificaciones.h"
#include "core/stats/Estadistica.h"
#include "dialogs/RegistroVentanas.h"
#include "platform/LayerError.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

// Offset of the stage within a run of three consecutive texts. Stage R gives 2, so base 29 leads
// to text 31 and base 32 to text 34; an unknown stage falls on the first of the run.
int IndiceEtapa(const QString& etapa)
{
    return etapa == QLatin1String("A") ? 1 : etapa == QLatin1String("R") ? 2 : 0;
}

// A blank format would give the limits and the mean no shape of their own, so three decimals stand
// in.
QString FormatoColumna(const RegCaracteristica& c)
{
    const QString f = vb::Trim(c.FormatoValor);
    return f.isEmpty() ? QStringLiteral("0.000") : f;
}

} // namespace

Mues1916::Mues1916(QWidget* parent)
    : VentanaMuestreo(QStringLiteral("Mues1916"), parent,
                      {QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("V")}, 2)
{
}

void Mues1916::Juzga(const QString& tipo)
{
    const TablaArchivo tabla = TablaArchivo::Lee(Globales().RutaConf, ArchivoTabla1916, LargoRegistro1916);
    if (tipo == QLatin1String("V"))
        MuesVariables(tabla);
    else
        MuesAtributos(tabla);
}

void Mues1916::MuesAtributos(const TablaArchivo& tabla)
{
    // The last argument tells the search which plan is wanted: false here, true in MuesVariables.
    Plan = BuscaPlan1916(Parametros().ParamGrafica.Mue19, tabla, false);
    if (Plan.sinPlan) {
        Destino().Print(TextoPrograma(44, 55));
        return;
    }
    std::vector<QVariant> valores;
    if (!ValoresMuestreo(*this, Carac, valores))
        return;
    // agrega accumulates, so the count has to restart on every drawing.
    Conteo = ConteoAtributos();
    for (const QVariant& v : valores)
        Conteo.agrega(v, TipoDe(Carac) == QLatin1String("D"));
    Resultado = Juzga1916Atributos(Plan, Conteo);

    const bool compacto = UsuarioMonitor() && !Graficas().Imprimiendo;
    const PaginaMuestreo g = compacto ? IniciaPagina(*this, Carac, 0, 55, true, 25, 420, {252}, 10)
                                      : IniciaPagina(*this, Carac, 0, 55, false, 84, 470, {233, 300}, 10);
    const auto y = [&](int c, int f) { return compacto ? c : f; };
    const int etapa = IndiceEtapa(Plan.etapa);
    FilaPanel(y(64, 99), TextoGrafica(3, 55), vb::Format(double(Plan.lote), QStringLiteral("#####0")));
    FilaPanel(y(101, 125), TextoGrafica(4, 55), vb::Format(double(Plan.nivel), QStringLiteral("0")));
    // The compact page has its own run of stage texts, from 32. MuesVariables uses the run from 29
    // on both layouts.
    FilaPanel(y(138, 151), TextoGrafica(5, 55), TextoGrafica((compacto ? 32 : 29) + etapa, 55));
    FilaPanel(y(175, 177), TextoGrafica(6, 55), vb::Format(double(Plan.nAtributos), QStringLiteral("###0")));
    // A constant and not a plan field: the attributes plan accepts only on zero nonconforming.
    FilaPanel(y(212, 203), TextoGrafica(7, 55), vb::Format(0.0, QStringLiteral("#0")));
    FilaPanel(y(282, 248), TextoGrafica(8, 55), vb::Format(Conteo.defectos, QStringLiteral("###0")));
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(4);
    const int yVeredicto = y(336, 274);
    if (Resultado.veredicto == Veredicto::Rechazado)
        ImprimeIzq(390, yVeredicto, TextoGrafica(17, 55));
    else if (Resultado.veredicto == Veredicto::Aceptado)
        ImprimeIzq(390, yVeredicto, TextoGrafica(18, 55));
    else
        ImprimeIzq(390, yVeredicto, LineaFaltan(55, Resultado.faltan, Plan.nAtributos));
    curva(g, compacto ? 41 : 30, 30, 10, 11, 25, 26);
    // Set before the compact page leaves, since that page is complete without the table below.
    Dibujado = true;
    if (compacto)
        return;
    t.ForeColor = ColorGrafica(10);
    ImprimeIzq(400, 322, TextoGrafica(12, 30));
    ImprimeIzq(396, 338, TextoGrafica(13, 30));
    ImprimeIzq(515, 322, TextoGrafica(14, 30));
    ImprimeIzq(500, 338, TextoGrafica(15, 30));
    ImprimeIzq(575, 338, TextoGrafica(16, 30));
    const std::array<PuntoOC, 5> tabla5 = TablaOC1916(Plan);
    for (int i = 1; i <= 5; ++i) {
        const PuntoOC& q = tabla5[std::size_t(i - 1)];
        const int fila = 338 + 19 * i;
        ImprimeDer(450, fila, vb::Format(q.calidad / 100, QStringLiteral("##0.000 %")));
        // Rejection comes before acceptance in this table, the reverse of the one in Mues105: a pa
        // of 0.95 prints 5.0 % and then 95.0 %. The headings, texts 15 and 16, follow the same
        // order.
        ImprimeDer(550, fila, vb::Format(1 - q.pa, QStringLiteral("##0.0 %")));
        ImprimeDer(620, fila, vb::Format(q.pa, QStringLiteral("##0.0 %")));
    }
}

void Mues1916::MuesVariables(const TablaArchivo& tabla)
{
    Plan = BuscaPlan1916(Parametros().ParamGrafica.Mue19, tabla, true);
    if (Plan.sinPlan) {
        Destino().Print(TextoPrograma(44, 55));
        return;
    }
    const QString lados = vb::UCase(vb::Trim(Carac.LadosLimite));
    const double desde = Parametros().ParamGrafica.FechaDesde;
    // Each limit is looked up for the date FechaDesde and only if LadosLimite declares that side.
    // The 0 on the other side is a filler and not a limit, which is why lados travels with both
    // values to the judgement and the panel tests it again before printing.
    LSL = lados == QLatin1String("I") || lados == QLatin1String("B") ? LInfEspEnFecha(Contexto.EspecVentana, ColAbs, desde) : 0;
    USL = lados == QLatin1String("S") || lados == QLatin1String("B") ? LSupEspEnFecha(Contexto.EspecVentana, ColAbs, desde) : 0;
    std::vector<QVariant> crudos;
    // The plan's size caps the reading. The max with 0 matters because a negative size cast to
    // size_t would become a huge cap.
    if (!ValoresMuestreo(*this, Carac, crudos, std::size_t(std::max(0, Plan.nVariables))))
        return;
    std::vector<double> valores;
    // Null cells are dropped instead of being turned into numbers, so valores can end up shorter
    // than crudos.
    for (const QVariant& v : crudos)
        if (!v.isNull() && v.isValid())
            valores.push_back(TextoANumero(v.toString()));
    Variables = Juzga1916Variables(Plan, valores, lados, LSL, USL);

    const bool compacto = UsuarioMonitor() && !Graficas().Imprimiendo;
    const PaginaMuestreo g = compacto ? IniciaPagina(*this, Carac, 0, 55, true, 12, 470, {257}, 10)
                                      : IniciaPagina(*this, Carac, 0, 55, false, 84, 470, {300, 430}, 10);
    const auto y = [&](int c, int f) { return compacto ? c : f; };
    const QString fc = FormatoColumna(Carac);
    const int etapa = IndiceEtapa(Plan.etapa);
    const bool conLados = Variables.lados;
    const JuicioVariables1916& j = Variables;
    FilaPanel(y(30, 101), TextoGrafica(3, 55), vb::Format(double(Plan.lote), QStringLiteral("#####0")));
    FilaPanel(y(58, 125), TextoGrafica(4, 55), vb::Format(double(Plan.nivel), QStringLiteral("0")));
    FilaPanel(y(86, 149), TextoGrafica(5, 55), TextoGrafica(29 + etapa, 55));
    FilaPanel(y(114, 173), TextoGrafica(6, 55), vb::Format(double(Plan.nVariables), QStringLiteral("###0")));
    FilaPanel(y(142, 197), TextoGrafica(35, 55), vb::Format(Plan.k, QStringLiteral("#0.000")));
    FilaPanel(y(170, 221), TextoGrafica(36, 55), vb::Format(Plan.f, QStringLiteral("#0.000")));
    FilaPanel(y(198, 252), TextoGrafica(37, 55),
              lados == QLatin1String("I") || lados == QLatin1String("B") ? vb::Format(LSL, fc) : QString());
    FilaPanel(y(226, 276), TextoGrafica(38, 55),
              lados == QLatin1String("S") || lados == QLatin1String("B") ? vb::Format(USL, fc) : QString());
    FilaPanel(y(281, 309), TextoGrafica(39, 55), vb::Format(j.media, fc));
    FilaPanel(y(309, 333), TextoGrafica(40, 55), vb::Format(j.s, fc));
    // Text 16 marks a criterion that is met and 15 one that is not. Here that means no value
    // outside; the next two rows go by cumpleK and cumpleF.
    FilaPanel(y(337, 357), TextoGrafica(41, 55),
              vb::CStr(j.fuera) + QStringLiteral("  ") + TextoGrafica(j.fuera == 0 ? 16 : 15, 55));
    // The result appears only when the judgement had a side to work with; otherwise the cell is
    // empty.
    FilaPanel(y(365, 381), TextoGrafica(42, 55),
              conLados ? vb::Format(j.indiceK, QStringLiteral("#0.000  ")) + TextoGrafica(j.cumpleK ? 16 : 15, 55)
                       : QString());
    // This criterion is shown for two-sided columns alone, so "I" and "S" leave the cell blank.
    FilaPanel(y(393, 405), TextoGrafica(43, 55),
              lados == QLatin1String("B")
                  ? vb::Format(j.cocienteF, QStringLiteral("#0.000  ")) + TextoGrafica(j.cumpleF ? 16 : 15, 55)
                  : QString());
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(4);
    const int yVeredicto = y(437, 442);
    // A short sample is announced before any verdict: with 20 values required and 17 counted, the
    // line reports 3 missing.
    if (j.faltan)
        ImprimeIzq(390, yVeredicto, LineaFaltan(55, Plan.nVariables - j.cuenta, Plan.nVariables));
    else
        ImprimeIzq(390, yVeredicto, TextoGrafica(j.aceptado ? 18 : 17, 55));
    // The curve is the attributes plan's of the same letter and stage.
    curva(g, compacto ? 28 : 30, 31, 18, 19, 34, 35);
    Dibujado = true;
}

// Draws the curve, its scales and its captions for both methods. seccion is the group of texts to
// read from and also picks the axis title, text 9 for group 30 and 17 for any other. izq and der
// caption the full page, izqC and derC the compact one.
void Mues1916::curva(const PaginaMuestreo& g, int derecha, int seccion, int izq, int der, int izqC, int derC)
{
    // The right end of the axis depends on the verification level, and curve and labels both use
    // it, so they stay in step.
    const double maximo = MaximoOC1916(Plan.nivel);
    DibujaCurvaOC(g, CurvaOC1916(Plan), maximo);
    EscalasProbabilidad(g, derecha);
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(15);
    // Eleven labels, 28 pixels apart, each a tenth of the maximum. With a maximum of 2 the full
    // page shows 0.00, 0.20, 0.40 on two staggered rows and the compact page every second one.
    for (int i = 0; i <= 10; ++i) {
        if (g.compacto && i % 2 == 1)
            continue;
        ImprimeCentro(g.izq + 28 * i + 3, g.aba + (i % 2 == 0 ? (g.compacto ? 14 : 12) : 26),
                      vb::Format(i / 10.0 * maximo, QStringLiteral("##0.00")));
    }
    t.ForeColor = ColorGrafica(10);
    ImprimeCentro((g.izq + g.der) / 2, g.aba + (g.compacto ? 37 : 44), TextoGrafica(seccion == 30 ? 9 : 17, seccion));
    if (g.compacto) {
        ImprimeCentro(g.izq, g.arr - 27, TextoGrafica(izqC, seccion));
        ImprimeCentro(g.der, g.arr - 27, TextoGrafica(derC, seccion));
    } else {
        ImprimeCentro(g.izq + 16, g.arr - 26, TextoGrafica(izq, seccion));
        ImprimeCentro(g.der - 16, g.arr - 26, TextoGrafica(der, seccion));
    }
}

bool Mues1916::Opciones()
{
    return OpcionesMuestreo<DialMue1916>(this);
}

void RegistraMues1916()
{
    RegistraVentana<Mues1916>(CodigoMues1916);
}

} // namespace vt
