/*
 * Judges a variables column under either of two standards, with one class for both. norma_ decides
 * the settings, the table files, the page title and the version of the options dialog; the rest of
 * the path is shared. Juzga finds the plan, reads the limits and the values, stores the judgement
 * in Resultado and the points in Curva, and calls dibuja, which draws from those members. Without
 * a plan or readable values it returns early and Dibujado is not set.
 */
#include "analysis/forms/MuesVariables.h"

#include "analysis/TablasVariables.h"
#include "analysis/forms/DialMueV.h"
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

MuesVariables::MuesVariables(Norma norma, QWidget* parent)
    : VentanaMuestreo(norma == Norma::Z19 ? QStringLiteral("MuesZ19") : QStringLiteral("Mues414"), parent,
                      {QStringLiteral("V")}, 24),
      norma_(norma)
{
}

// Returns a reference into the global settings, one block per standard, so what is changed through
// it is changed for the whole program even though the method is const.
PlanVariables& MuesVariables::ajustes() const
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    return norma_ == Norma::Z19 ? p.MueZ1 : p.MueVa;
}

void MuesVariables::Juzga(const QString&)
{
    draw::Target& t = Destino();
    const DatosNorma& d = DatosDeNorma(norma_);
    const QString carpeta = Globales().RutaConf;
    const TablaArchivo planes = TablaArchivo::Lee(carpeta, d.archivoPlanes, d.largoPlanes);
    Plan = BuscaPlanVariables(ajustes(), norma_, planes);
    if (Plan.sinPlan) {
        t.Print(TextoPrograma(40, 30));
        return;
    }
    // The other two tables are read only once a plan exists, as the notice above needs neither.
    const TablaArchivo estimacion = TablaArchivo::Lee(carpeta, d.archivoEstimacion, d.largoEstimacion);
    const TablaArchivo normal = TablaArchivo::Lee(carpeta, ArchivoVTacnt, LargoVTacnt);
    const QString lados = vb::UCase(vb::Trim(Carac.LadosLimite));
    const double desde = Parametros().ParamGrafica.FechaDesde;
    // Both limits are read whatever the sides declared. lados tells the judgement which of them
    // count, and dibuja prints only those.
    LSL = LInfEspEnFecha(Contexto.EspecVentana, ColAbs, desde);
    USL = LSupEspEnFecha(Contexto.EspecVentana, ColAbs, desde);
    std::vector<QVariant> crudos;
    // The reading is capped at the plan's size. A negative size is raised to 0 first, because the
    // cast to size_t would turn it into a huge number.
    if (!ValoresMuestreo(*this, Carac, crudos, std::size_t(std::max(0, Plan.n))))
        return;
    std::vector<double> valores;
    // Null cells are skipped and not converted, so fewer values than the plan asks for may reach
    // the judgement.
    for (const QVariant& v : crudos)
        if (!v.isNull() && v.isValid())
            valores.push_back(TextoANumero(v.toString()));
    Resultado = JuzgaVariables(Plan, valores, lados, LSL, USL, estimacion);
    const bool compacto = UsuarioMonitor() && !Graficas().Imprimiendo;
    // The points are computed with numbers that depend on the layout, so dibuja has to receive the
    // same compacto that was used here.
    Curva = CurvaOCVariables(Plan, normal, compacto ? 32 : 106, compacto ? 412 : 413);
    dibuja(compacto);
    Dibujado = true;
}

void MuesVariables::dibuja(bool compacto)
{
    const int titulo = norma_ == Norma::Z19 ? 36 : 0;
    const PaginaMuestreo g = compacto ? IniciaPagina(*this, Carac, titulo, 31, true, 12, 470, {240, 409}, 16)
                                      : IniciaPagina(*this, Carac, titulo, 31, false, 86, 469, {280, 410}, 16);
    const PlanVariable& p = Plan;
    const JuicioVariables& j = Resultado;
    const auto y = [&](int c, int f) { return compacto ? c : f; };
    const auto texto = [&](int c, int f) { return TextoGrafica(compacto ? c : f, 31); };
    const QString lados = vb::UCase(vb::Trim(Carac.LadosLimite));
    const bool inferior = lados == QLatin1String("B") || lados == QLatin1String("I");
    const bool superior = lados == QLatin1String("B") || lados == QLatin1String("S");
    const QString fc = vb::Trim(Carac.FormatoValor).isEmpty() ? QStringLiteral("0.000") : vb::Trim(Carac.FormatoValor);
    FilaPanel(y(23, 101), texto(20, 3), vb::Format(double(p.lote), QStringLiteral("###,##0")));
    FilaPanel(y(50, 123), texto(21, 4), p.nivel);
    FilaPanel(y(77, 145), compacto ? TextoGrafica(37, 31) : TextoGrafica(7, 17), TextoGrafica(8 + p.etapa, 17));
    FilaPanel(y(104, 167), texto(22, 5), vb::Format(double(p.aql), QStringLiteral("###0.000")));
    QString letra = TextoGrafica(6, 31) + QStringLiteral(" ( ") + p.letra0;
    // The comparison is between p.l and p.l0, while the text shows the letters: a J that became K
    // reads "( J:K )".
    if (p.l != p.l0)
        letra += QLatin1Char(':') + p.letra;
    letra += QStringLiteral(" )");
    FilaPanel(y(131, 189), letra, vb::Format(double(p.n), QStringLiteral("#,##0")));
    FilaPanel(y(158, 211), texto(24, 7), vb::Format(p.m, QStringLiteral("##0.000")));
    // Rows of a side without a limit are left out, label included, and the remaining rows keep
    // their places.
    if (inferior)
        FilaPanel(y(185, 233), texto(25, 8), vb::Format(LSL, fc));
    if (superior)
        FilaPanel(y(212, 255), texto(26, 9), vb::Format(USL, fc));
    FilaPanel(y(254, 290), texto(27, 10), vb::Format(j.media, fc));
    FilaPanel(y(285, 313), texto(28, 11), vb::Format(j.s, fc));
    if (inferior)
        FilaPanel(y(316, 336), texto(30, 13), vb::Format(j.pl, QStringLiteral("###0.000")));
    if (superior)
        FilaPanel(y(347, 359), texto(29, 12), vb::Format(j.pu, QStringLiteral("###0.000")));
    FilaPanel(y(378, 382), texto(31, 14), vb::Format(j.p, QStringLiteral("###0.000")));
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(4);
    // While values are missing the line says how many, in place of a verdict: 15 required and 11
    // counted gives 4.
    if (j.faltan)
        ImprimeIzq(390, y(432, 430), LineaFaltan(31, p.n - j.cuenta, p.n));
    else
        ImprimeIzq(390, y(432, 430), j.aceptado ? texto(33, 16) : texto(32, 15));

    // The curve: the first point set alone, the others joined to it.
    const qint32 color = ColorGrafica(10);
    t.ForeColor = color;
    const double ancho = g.der - g.izq, alto = g.aba - g.arr, fin = 8.0 * p.aql;
    bool primero = true;
    double x0 = 0, y0 = 0;
    for (const PuntoOC& q : Curva) {
        // Quality runs to the right, with eight times the AQL at the far edge, so a quality equal
        // to the AQL falls an eighth of the way across. Pixels grow downwards, hence the
        // subtraction: a pa of 1 touches g.arr and 0 lies on g.aba.
        const double x = g.izq + ancho * q.calidad / fin, yy = g.aba - alto * q.pa;
        if (primero)
            t.PSet(x, yy, color);
        else
            t.Line(x0, y0, x, yy, color);
        primero = false;
        x0 = x;
        y0 = yy;
    }
    EscalasProbabilidad(g, compacto ? 28 : 30);
    t.ForeColor = ColorGrafica(15);
    // Labels every 35 pixels at multiples of the AQL, the same 0 to 8 range that fin gives the
    // curve. With an AQL of 1.5 the compact page shows 0.00, 3.00, 6.00, 9.00 and 12.00; the full
    // page adds the odd multiples on a lower row.
    for (int l = 0; l <= 8; ++l) {
        if (compacto && l % 2 == 1)
            continue;
        ImprimeCentro(g.izq + 35 * l + 3, g.aba + (l % 2 == 0 ? (compacto ? 14 : 12) : 26),
                      vb::Format(l * double(p.aql), QStringLiteral("##0.00")));
    }
    MarcaAQL(g);
    ImprimeCentro((g.izq + g.der) / 2, g.aba + (compacto ? 37 : 43), TextoGrafica(17, 31));
    if (compacto) {
        ImprimeCentro(g.izq, g.arr - 27, TextoGrafica(34, 31));
        ImprimeCentro(g.der, g.arr - 27, TextoGrafica(35, 31));
    } else {
        ImprimeCentro(g.izq + 16, g.arr - 26, TextoGrafica(18, 31));
        ImprimeCentro(g.der - 16, g.arr - 26, TextoGrafica(19, 31));
    }
}

// One dialog serves both standards, so the callable has to tell it through Version which of them
// this window follows.
bool MuesVariables::Opciones()
{
    return OpcionesMuestreo<DialMueV>(
        this, [this](DialMueV& d) { d.Version = norma_ == Norma::Z19 ? QStringLiteral("Z19") : QStringLiteral("414"); });
}

// The class needs a Norma to be built, so two window types are registered in its place, one for
// each standard, each under its own kind number.
void RegistraMuesVariables()
{
    RegistraVentana<Mues414>(CodigoMues414);
    RegistraVentana<MuesZ19>(CodigoMuesZ19);
}

} // namespace vt
