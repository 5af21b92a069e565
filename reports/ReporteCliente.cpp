#include "reports/ReporteCliente.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "platform/LayerError.h"
#include "platform/db/Recordset.h"
#include "platform/draw/Target.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "reports/ReporteHTML.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace vt {

ContextoCliente ContextoClientePrograma(const QString& ventana, const QString& caption, bool semanal, bool previo)
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    ContextoCliente c;
    c.ventana = ventana;
    c.caption = caption;
    c.idioma = std::clamp<int>(pg.NIdi, 1, 7);
    c.periodos = semanal ? 5 : 4;
    for (int p = 1; p <= 5; ++p) {
        c.desde[std::size_t(p)] = FechaIniSlot(pg, p);
        c.hasta[std::size_t(p)] = FechaFinSlot(pg, p);
    }
    c.previo = previo;
    return c;
}

bool ReporteCliente::Abre(const ContextoCliente& c)
{
    ruta_ = PreparaRutaReporte(c.caption);
    if (ruta_.isEmpty())
        return false;
    if (!salida_.abre(ruta_)) {
        ReportError(c.ventana + QStringLiteral(". Abre."),
                    ErrorInfo{vb::err::PathFileAccess, c.ventana, ruta_}, QString(), ui::Icon::Critical);
        return false;
    }
    const FuenteReporte& f = c.fuente;
    Linea(QStringLiteral("[FONTNAME=") + f.FuenteFont + u']');
    Linea(QStringLiteral("[FONTSIZE=") + vb::CStrSingle(f.FuentePtos) + u']');
    Linea(f.FuenteNegr ? QStringLiteral("[FONTBOLD=-1]") : QStringLiteral("[FONTBOLD=0]"));
    Linea(f.FuenteItal ? QStringLiteral("[FONTITAL=-1]") : QStringLiteral("[FONTITAL=0]"));
    Linea(QStringLiteral("!"));
    Linea(QStringLiteral("@"));
    Linea(QStringLiteral("@"));
    Linea(Globales().NombreEmpresa);
    return true;
}

bool ReporteCliente::Cierra() { return salida_.cierra(); }

QString LineaTituloCliente(const ContextoCliente& c, const QString& titulo)
{
    const TablaIdiomaT& t = Globales().TablaIdioma;
    return titulo + t.text(c.idioma, 1, 10) + u' ' + FecLang(vb::FromDate(c.desde[1])) + u' ' + t.text(c.idioma, 2, 10)
           + u' ' + FecLang(vb::FromDate(c.hasta[1])) + u'.';
}

QString FechaCabezaCliente(double fecha) { return vb::GeneralDate(fecha).left(10); }

QString PuntoCliente(const FormaTablaCliente& f) { return QString(f.cifra - 4, u' ') + QStringLiteral(".   "); }

namespace {

QString Repite(const QString& celda, int veces)
{
    QString s;
    for (int i = 0; i < veces; ++i)
        s += celda;
    return s;
}

QString Regla(const ContextoCliente& c, const FormaTablaCliente& f)
{
    return QString(f.ancho, u'-') + Repite(u' ' + QString(f.cifra - 1, u'-'), c.periodos);
}

} // namespace

QStringList CabezaTablaCliente(const ContextoCliente& c, const FormaTablaCliente& f)
{
    QString inicios(f.ancho, u' ');
    QString fines = AjustaIzquierda(QStringLiteral("Producto"), f.ancho);
    for (int p = 1; p <= c.periodos; ++p) {
        const bool usa = c.usa(p);
        inicios += usa ? AjustaDerecha(FechaCabezaCliente(c.desde[std::size_t(p)]), f.cifra) : PuntoCliente(f);
        fines += usa ? AjustaDerecha(FechaCabezaCliente(c.hasta[std::size_t(p)]), f.cifra) : PuntoCliente(f);
    }
    return QStringList{f.paradas + Repite(f.celda, c.periodos), c.periodos == 5 ? f.titulosSemanal : f.titulosMensual,
                       inicios, fines}
           + ReglaTablaCliente(c, f);
}

QStringList ReglaTablaCliente(const ContextoCliente& c, const FormaTablaCliente& f)
{
    return {QStringLiteral("!*"), Regla(c, f), f.paradas + Repite(f.celdaDecimal, c.periodos)};
}

FormatoCliente LeeFormatoCliente(const QString& clave, int idioma)
{
    FormatoCliente f;
    db::Recordset rs;
    rs.Open(QStringLiteral("Select * from FRM where FRMCLAVE = ?"), Globales().ConConfig, db::CursorType::ForwardOnly,
            db::LockType::ReadOnly, {vb::Trim(clave)});
    if (rs.Eof()) {
        rs.Close();
        return f;
    }
    f.existe = true;
    f.clave = rs.value(QStringLiteral("FRMCLAVE")).toString();
    f.descripcion = rs.value(QStringLiteral("FRMDESC") + vb::CStr(std::clamp(idioma, 1, 7))).toString();
    rs.Close();
    LeeColumnasFormato(vb::Trim(clave), f.caracteristicas);
    return f;
}

void CuerposFormatos(const QStringList& claves, int idioma, ReporteCliente& r, ResultadoCliente& res,
                     const std::function<void(const FormatoCliente&)>& cuerpo)
{
    for (const QString& clave : claves) {
        const FormatoCliente f = LeeFormatoCliente(clave, idioma);
        if (!f.existe)
            continue;
        if (!f.tieneColumnas()) {
            AvisoFormatoSinColumnas(clave);
            continue;
        }
        if (res.algunFormato)
            r.Linea(QStringLiteral("&"));
        res.algunFormato = true;
        cuerpo(f);
    }
}

void TerminaReporteCliente(ReporteCliente& r, ResultadoCliente& res)
{
    res.escrito = r.Cierra();
    res.ruta = r.ruta();
    if (!res.algunFormato)
        AvisoNadaReportado();
}

void AvisoFormatoSinColumnas(const QString& clave)
{
    ui::MsgBox(LangText(41, 0) + u' ' + clave + u'\n' + LangText(36, 0), ui::Buttons::Ok, ui::Icon::Exclamation);
}

void AvisoNadaReportado() { MensajeTemporal(LangText(1, 26), ui::Icon::Exclamation, 3); }

void ErrorProcedimientoCliente(const ContextoCliente& c, const char* procedimiento, const LayerError& e)
{
    ReportError(c.ventana + QStringLiteral(". ") + QLatin1String(procedimiento) + u'.', ToErrorInfo(e), QString(),
                ui::Icon::Critical);
}

MedidasTexto MedidasImpresora(const draw::Target& impresora, qint16 paso, qint16 minRenglones)
{
    MedidasTexto m;
    const double ancho = impresora.TextWidth(QStringLiteral("MMMMM12345"));
    const double alto = impresora.TextHeight(QStringLiteral("A"));
    if (!(ancho > 0) || !(alto > 0) || paso < 1)
        return m;
    // The sample is ten characters wide: nine tenths of the characters that
    // fit a line leave the margin, and every line of the page's height is
    // used. Measured against the whole sample or a fifteenth of the height,
    // a Letter page gave 10 characters and 6 lines, so a listing of 159
    // characters opened cut in the smallest preview page.
    // nearbyint rounds halves to even, as the runtime's CInt does.
    const double columnas = std::nearbyint(impresora.scaleWidth() / (ancho / 10) * 9 / 10);
    const double renglones = std::trunc(impresora.scaleHeight() / alto);
    if (!std::isfinite(columnas) || !std::isfinite(renglones) || columnas > 32767 || renglones > 32767)
        return m;
    m.columnas = qint16(std::max<double>(std::trunc(columnas / paso) * paso, paso));
    m.renglones = renglones > minRenglones ? qint16(renglones) : qint16(minRenglones + 1);
    return m;
}

MedidasTexto MedidasImpresora(const FuenteReporte& fuente, qint16 paso, qint16 minRenglones)
{
    // The page is measured on a paper target that is never printed.
    QTemporaryDir dir;
    if (!dir.isValid())
        return MedidasTexto();
    draw::PaperTarget papel(dir.filePath(QStringLiteral("medida.pdf")));
    papel.setFontName(fuente.FuenteFont);
    papel.setFontSize(fuente.FuentePtos > 0 ? fuente.FuentePtos : 8);
    papel.setFontBold(fuente.FuenteNegr);
    papel.setFontItalic(fuente.FuenteItal);
    const MedidasTexto m = MedidasImpresora(papel, paso, minRenglones);
    papel.EndDoc();
    return m;
}

} // namespace vt
