/*
 * Judges an attribute column by a single sampling plan and draws the page for it. Juzga is the
 * driver: it loads the tables, finds the plan, reads the values, counts them, takes the verdict
 * and only then calls dibuja. Plan, Conteo and Resultado carry the outcome from one step to the
 * next, and dibuja changes none of them. If there is no plan or the values cannot be read, Juzga
 * leaves before drawing and Dibujado is not set.
 */
#include "analysis/forms/Mues105.h"

#include "analysis/forms/DialMueA.h"
#include "analysis/forms/EstudioColumna.h"
#include "charts/Dibujo.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/RegistroVentanas.h"
#include "platform/LayerError.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

namespace vt {

Mues105::Mues105(QWidget* parent)
    : VentanaMuestreo(QStringLiteral("Mues105"), parent, {QStringLiteral("A"), QStringLiteral("D")}, 25)
{
}

void Mues105::Juzga(const QString& tipo)
{
    PlanAtributos& a = Parametros().ParamGrafica.MueAt;
    const Tablas105 tablas = LeeTablas105(Globales().RutaConf, a.Etapa);
    Plan = BuscaPlan105(a, tablas.letras, tablas.etapa);
    if (Plan.sinPlan) {
        Destino().Print(TextoPrograma(40, 30));
        return;
    }
    std::vector<QVariant> valores;
    if (!ValoresMuestreo(*this, Carac, valores))
        return;
    // The count starts afresh because agrega accumulates; without this each redraw would add to
    // the former one.
    Conteo = ConteoAtributos();
    for (const QVariant& v : valores)
        Conteo.agrega(v, tipo == QLatin1String("D"));
    Resultado = Juzga105(Plan, Conteo);
    dibuja(UsuarioMonitor() && !Graficas().Imprimiendo);
    Dibujado = true;
}

void Mues105::dibuja(bool compacto)
{
    const Plan105& p = Plan;
    const PaginaMuestreo g = compacto ? IniciaPagina(*this, Carac, 0, 30, true, 25, 420, {252}, 16)
                                      : IniciaPagina(*this, Carac, 0, 30, false, 84, 470, {231, 304}, 16);
    const bool pd = p.tipo == 0, dhu = p.tipo == 1;
    const QString unidad = QStringLiteral(" (") + p.unidad + QStringLiteral(")");
    // Picks the row for the layout: first argument compact, second full page.
    const auto y = [&](int c, int f) { return compacto ? c : f; };
    FilaPanel(y(60, 96), TextoGrafica(compacto ? 19 : 3, 30), vb::Format(double(p.lote), QStringLiteral("###,##0")));
    FilaPanel(y(90, 118), TextoGrafica(compacto ? 20 : 4, 30), p.nivel);
    FilaPanel(y(120, 140), TextoGrafica(7, 17), TextoGrafica(8 + p.etapa, 17));
    FilaPanel(y(150, 162), TextoGrafica(compacto ? 21 : 5, 30) + unidad, vb::Format(double(p.aql), p.formatoAQL));
    QString letra = TextoGrafica(6, 30) + QStringLiteral(" ( ") + p.letra;
    // The effective letter appears only when it differs, so J replaced by K reads "( J:K )" and an
    // unchanged J just "( J )".
    if (p.letraEfectiva != p.letra)
        letra += QLatin1Char(':') + p.letraEfectiva;
    letra += QStringLiteral(" ) ");
    if (p.completo())
        letra += QStringLiteral("100%");
    FilaPanel(y(180, 184), letra, vb::Format(double(p.n), QStringLiteral("#,##0")));
    // The figure shown is one below p.re: a 4 there prints 3. A type other than 0 or 1 leaves the
    // label blank.
    FilaPanel(y(210, 206), pd ? TextoGrafica(7, 30) : dhu ? TextoGrafica(29, 30) : QString(),
              vb::Format(double(p.re - 1), QStringLiteral("#0")));
    FilaPanel(y(282, 239), pd ? TextoGrafica(8, 30) : dhu ? TextoGrafica(30, 30) : QString(),
              vb::Format(Conteo.defectos, QStringLiteral("###0")));

    draw::Target& t = Destino();
    // Percent defective above an AQL of 10 has no curve: only the notice.
    if (pd && p.aql > 10) {
        t.ForeColor = ColorGrafica(10);
        ImprimeIzq(g.izq, g.arr, QStringLiteral("The OC\u00B4s for AQLs > 10% defectives are not available"));
        return;
    }
    // The axis ends at eight times the AQL, in line with the nine labels further down, 0 to 8
    // times the AQL.
    const double fin = 8.0 * p.aql;
    if (TieneCurva105(p))
        DibujaCurvaOC(g, CurvaOC105(p), fin);

    t.ForeColor = ColorGrafica(4);
    const int yVeredicto = y(336, 261);
    if (Resultado.veredicto == Veredicto::Rechazado) {
        ImprimeIzq(390, yVeredicto, TextoGrafica(17, 30));
    } else if (Resultado.veredicto == Veredicto::Aceptado) {
        ImprimeIzq(390, yVeredicto, TextoGrafica(18, 30));
        // segundaLinea is itself a text number, and 0 means that the acceptance has no second
        // line.
        if (Resultado.segundaLinea > 0)
            ImprimeIzq(390, yVeredicto + 22, TextoGrafica(Resultado.segundaLinea, 30));
    } else {
        ImprimeIzq(390, yVeredicto, LineaFaltan(30, Resultado.faltan, p.n));
    }

    EscalasProbabilidad(g, compacto ? 41 : 30);
    t.ForeColor = ColorGrafica(15);
    // On the full page odd labels drop 14 pixels to clear their neighbours; the compact page omits
    // them. An AQL of 2.5 gives 0, 2.5, 5 up to 20 on the first and 0, 5, 10, 15, 20 on the
    // second.
    for (int k = 0; k <= 8; ++k) {
        if (compacto && k % 2 == 1)
            continue;
        ImprimeCentro(g.izq + 35 * k + 3, g.aba + (k % 2 == 0 ? (compacto ? 14 : 12) : 26),
                      vb::Format(k * double(p.aql), p.formatoAQL));
    }
    MarcaAQL(g);
    t.ForeColor = ColorGrafica(10);
    ImprimeCentro((g.izq + g.der) / 2, g.aba + (compacto ? 37 : 43), TextoGrafica(9, 30) + unidad);
    if (compacto) {
        ImprimeCentro(g.izq, g.arr - 27, TextoGrafica(25, 30));
        ImprimeCentro(g.der, g.arr - 27, TextoGrafica(26, 30));
        return;
    }
    ImprimeCentro(g.izq + 16, g.arr - 26, TextoGrafica(10, 30));
    ImprimeCentro(g.der - 16, g.arr - 26, TextoGrafica(11, 30));
    // The table is made of points of the curve, so a plan without a curve ends here, before the
    // headings.
    if (!TieneCurva105(p))
        return;
    ImprimeIzq(403, 322, TextoGrafica(12, 30));
    ImprimeIzq(396, 338, TextoGrafica(13, 30) + unidad);
    ImprimeIzq(520, 322, TextoGrafica(14, 30));
    ImprimeDer(550, 338, TextoGrafica(16, 30));
    ImprimeDer(620, 338, TextoGrafica(15, 30));
    const std::array<PuntoOC, 5> tabla = TablaOC105(p);
    for (int k = 1; k <= 5; ++k) {
        const PuntoOC& q = tabla[std::size_t(k - 1)];
        // The five rows fall at 357, 376, 395, 414 and 433, under the headings at 338.
        const int fila = 338 + 19 * k;
        // For percent defective the quality is divided by 100 because the percent sign in the
        // format multiplies it back: 2.5 goes in as 0.025 and prints as 2.5 %. Other types print
        // the figure as it is.
        ImprimeDer(450, fila, pd ? vb::Format(q.calidad / 100, p.formatoAQL + QStringLiteral(" %"))
                                 : vb::Format(q.calidad, p.formatoAQL));
        ImprimeDer(550, fila, vb::Format(q.pa, QStringLiteral("##0.0 %")));
        ImprimeDer(620, fila, vb::Format(1 - q.pa, QStringLiteral("##0.0 %")));
    }
}

bool Mues105::Opciones()
{
    return OpcionesMuestreo<DialMueA>(this);
}

void RegistraMues105()
{
    RegistraVentana<Mues105>(CodigoMues105);
}

} // namespace vt
