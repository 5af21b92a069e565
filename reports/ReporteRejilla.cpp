#include "reports/ReporteRejilla.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/LayerError.h"
#include "platform/vb/Dates.h"
#include "platform/vb/VbError.h"
#include "reports/ReporteHTML.h"

namespace vt {

namespace {

// The selection's rows and connection are the writer's to close, however
// it ends.
struct CierraSeleccion {
    ~CierraSeleccion()
    {
        EstadoSeleccion& s = Seleccion();
        if (s.RsAnalisis.isOpen())
            s.RsAnalisis.Close();
        if (s.ConAnalisis.isOpen())
            s.ConAnalisis.Close();
    }
};

} // namespace

ResultadoReporte EscribeReporteRejilla(const ContextoRejilla& c, const CuerpoRejilla& cuerpo, const PieRejilla& pie)
{
    ResultadoReporte r;
    EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    const QString donde = c.ventana + QStringLiteral(". ") + c.procedimiento + u'.';
    // CreaDir says why a folder cannot be made; the path is named anyway.
    r.ruta = PreparaRutaReporte(c.caption);
    const bool carpeta = !r.ruta.isEmpty();
    if (!carpeta)
        r.ruta = RutaReporte(c.caption, vb::ClockNow());
    g.ArchivoReporte = r.ruta;
    const auto falla = [&](const ErrorInfo& e) {
        r.error = e.description;
        ReportError(donde, e, u'\n' + r.ruta, ui::Icon::Critical);
        return r;
    };
    if (!carpeta)
        return falla(ErrorInfo{vb::err::PathNotFound, c.procedimiento, CarpetaReporte(c.caption)});
    EscritorHTML salida;
    if (!salida.Abre(r.ruta))
        return falla(ErrorInfo{vb::err::PathFileAccess, c.procedimiento, salida.error()});
    CierraSeleccion cierra;
    try {
        if (s.ClonHojaDatos.isOpen())
            UbicaRenglones(s.ClonHojaDatos, c.colActual, s.RenglonIni, s.RenglonFin);
        if (!HeadRepo(c.fuente, salida, c.titulo, c.filtro, c.conCaracteristica, c.colActual))
            return r;
        if (!IniDataProcOK(g.CadenaDatos, g.TablaDatos, c.filtro, s.RsAnalisis, g.Caracteristicas[0].ColumnasSelect,
                           c.que, 0, 0)) {
            salida.Parrafo(LangText(27, 27));
        } else {
            cuerpo(s.RsAnalisis, salida);
            salida.Marcado(QStringLiteral("</table>"));
            salida.Marcado(QStringLiteral("<p></p>"));
            if (pie)
                pie(salida);
            salida.Marcado(QStringLiteral("</body></html>"));
        }
    } catch (const LayerError& e) {
        salida.Descarta();
        return falla(ToErrorInfo(e));
    }
    if (!salida.Cierra())
        return falla(ErrorInfo{vb::err::PathFileAccess, c.procedimiento, salida.error()});
    r.escrito = true;
    return r;
}

} // namespace vt
