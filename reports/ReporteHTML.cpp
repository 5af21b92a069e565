/*
 * Makes the HTML reports: the file paths under _Reports, the escaping of text, the cells and style
 * block, the buffered writer and the two report heads. A caller takes a path from
 * PreparaRutaReporte, opens an EscritorHTML on it with Abre, writes a head and its own lines, and
 * ends with Cierra, which puts the file in place. Lines gather in the writer's pending text and go
 * to the file in chunks. HeadRepo starts the document itself, while CabezaReporteAmbito needs
 * InicioDocumento called before it. Both leave the body element open for the caller's lines.
 */
#include "reports/ReporteHTML.h"

#include "core/formats/Caracteristicas.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/config/Etiquetas.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/selection/ListasSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "core/config/RutaConf.h"
#include "core/Utilidades.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <QDir>

#include <algorithm>
#include <string_view>

namespace vt {

namespace {

// Joins the lines of the style block with the same ending that Marcado gives its own lines.
const QString kCrLf = QStringLiteral("\r\n");

// Texts of the report language.
QString TextoIdioma(int idioma, int item, int seccion)
{
    // The language is held to 1 to 7 before the lookup: 0 reads as 1 and 9 as 7.
    return Globales().TablaIdioma.text(std::clamp(idioma, 1, 7), item, seccion);
}

// A size as CSS reads it: a decimal point whatever the locale and the
// seven digits a single holds ("8", "8.5").
QString PuntosCss(double puntos)
{
    return QString::number(puntos, 'g', 7);  // Qt form: CSS reads a decimal point in every locale
}

} // namespace

// The _Reports rule ---------------------------------------------------------

QString TituloArchivoReporte(const QString& titulo)
{
    // Works on a copy and takes out the space character alone: "Reporte de Lotes" gives
    // "ReportedeLotes".
    QString t = titulo;
    t.remove(QLatin1Char(' '));
    return t;
}

QString CarpetaReporte(const QString& titulo)
{
    // No separator is put after RutaApp, so it has to end in one itself.
    return Globales().RutaApp + QStringLiteral("_Reports/") + TituloArchivoReporte(titulo) + QLatin1Char('/');
}

QString RutaReporte(const QString& titulo, const QDateTime& momento)
{
    // The title without blanks serves twice, as folder and as start of the file name. In the
    // pattern MM is the month and mm the minutes, so the case matters; 14:07:09 ends the name in
    // "_140709".
    return CarpetaReporte(titulo) + TituloArchivoReporte(titulo) + momento.toString(QStringLiteral("_yyMMdd_HHmmss"))  // Qt form: digits only
           + QStringLiteral(".htm");
}

QString PreparaRutaReporte(const QString& titulo)
{
    // The folder has to be there before the writer opens a file in it. The empty path is the sign
    // of failure a caller must test before Abre.
    if (!CreaDir(CarpetaReporte(titulo)))
        return QString();
    // The clock is read once per call, so a caller keeps this path; a second call a second later
    // names another file.
    return RutaReporte(titulo, vb::ClockNow());
}

// Text helpers ----------------------------------------------------------------

void AgregaEscapado(QString& out, QStringView texto)
{
    // Measured first, then written in place: a report escapes every cell of
    // many rows, and one growth of the line costs less than an append per
    // piece.
    qsizetype mas = 0;
    // Counts the characters that escaping adds, each entity's length less the one character it
    // replaces: an ampersand becomes five characters and adds 4. These figures must agree with the
    // switch below, because the second loop writes without a bounds check; a new entity needs both
    // places changed.
    for (const QChar q : texto) {
        const char16_t c = q.unicode();
        mas += c == u'&' ? 4 : c == u'<' || c == u'>' ? 3 : c == u'"' ? 5 : 0;
    }
    if (mas == 0) {
        out += texto;
        return;
    }
    // The old length is kept as the place where writing starts. The resize can move the buffer, so
    // `texto` must not be a view into `out`. For "a<b" the line grows by 3 + 3 = 6 characters.
    const qsizetype desde = out.size();
    out.resize(desde + texto.size() + mas);
    // Taken after the resize, since growing could leave an earlier pointer dangling. Nothing else
    // may change `out` until the loop ends.
    char16_t* p = reinterpret_cast<char16_t*>(out.data()) + desde;
    const auto pon = [&p](std::u16string_view e) {
        std::copy(e.begin(), e.end(), p);
        p += e.size();
    };
    // One pass over the source, so the ampersand of an entity just written is not escaped again.
    // Text that already holds an entity has its ampersand escaped and so shows as typed.
    for (const QChar q : texto) {
        switch (const char16_t c = q.unicode()) {
        case u'&': pon(u"&amp;"); break;
        case u'<': pon(u"&lt;"); break;
        case u'>': pon(u"&gt;"); break;
        case u'"': pon(u"&quot;"); break;
        default: *p++ = c;
        }
    }
}

QString EscapaHTML(const QString& texto)
{
    QString out;
    // Eight spare characters cover two ampersands, or two angle brackets, without a second
    // allocation.
    out.reserve(texto.size() + 8);
    AgregaEscapado(out, texto);
    return out;
}

QString CeldaHTML(const QVariant& valor, const QString& atributos)
{
    QString out = QStringLiteral("<td");
    if (!atributos.isEmpty())
        out += QLatin1Char(' ') + atributos;
    out += QLatin1Char('>');
    AgregaEscapado(out, TextoValor(valor));
    return out + QStringLiteral("</td>");
}

QString CeldasVacias(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("<td></td>");
    return s;
}

bool NumeroDe(const QVariant& v, double* out)
{
    // The stored type decides. A Boolean, a date or an empty variant falls to the default and is
    // no number; `out` is written only when the result is true.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        *out = v.toDouble();  // Qt form: a stored number's own value, no text is read
        return true;
    // IsNumeric is asked first, so CDbl meets only text that reads as a number.
    case QMetaType::QString:
        if (!vb::IsNumeric(v.toString()))
            return false;
        *out = vb::CDbl(v.toString());
        return true;
    default:
        return false;
    }
}

QString EstiloHTML(const QString& fuente, double puntos)
{
    // The font name sits inside a CSS string of a <style> element: escaped,
    // no name can end the string or the element.
    const QString f = EntreComillas(EscapaHTML(fuente));
    const QString p = PuntosCss(puntos);
    // The headings take whole points, cut down: at 8.5 points h1 gets Int(11.05) = 11 and h2
    // Int(9.775) = 9, while paragraphs and cells keep 8.5.
    const QStringList lineas{
        QStringLiteral("<style type=") + EntreComillas(QStringLiteral("text/css")) + QLatin1Char('>'),
        QStringLiteral(" h1 {font-family: ") + f + QStringLiteral("; font-size:") + vb::CStr(qint64(vb::Int(puntos * 1.3)))
            + QStringLiteral("pt}"),
        QStringLiteral(" h2 {font-family: ") + f + QStringLiteral("; font-size:")
            + vb::CStr(qint64(vb::Int(puntos * 1.15))) + QStringLiteral("pt}"),
        QStringLiteral(" p {font-family: ") + f + QStringLiteral("; font-size:") + p + QStringLiteral("pt}"),
        QStringLiteral(" table {border-collapse: collapse; border-color:#F0F0F0;}"),
        QStringLiteral(" tr.alt {background-color:#F7FFD0;}"),
        QStringLiteral(" td {font-family: ") + f + QStringLiteral("; font-size:") + p
            + QStringLiteral("pt; text-align: center;}"),
        QStringLiteral(" .left {text-align: left}"),
        QStringLiteral(" .right {text-align: right}"),
        QStringLiteral(" .rojo {color: #ff0000}"),
        QStringLiteral(" .amarillo {color: #bbbb00}"),
        QStringLiteral("</style>"),
    };
    // No line end after the last line, because InicioDocumento passes the block to Marcado, which
    // adds it.
    return lineas.join(kCrLf);
}

// The writer -------------------------------------------------------------------

EscritorHTML::EscritorHTML() = default;

EscritorHTML::~EscritorHTML()
{
    // A report left by an early return or an exception ends here, so its unfinished file is
    // dropped without help from the caller.
    Descarta();
}

bool EscritorHTML::Abre(const QString& ruta)
{
    // An unfinished report of the same writer is dropped first, together with its pending text, so
    // none of its lines reach the new file. The path is kept even when opening fails, so ruta()
    // can still name it.
    Descarta();
    ruta_ = ruta;
    error_.clear();
    if (!archivo_.open(ruta)) {
        error_ = archivo_.error();
        return false;
    }
    return true;
}

bool EscritorHTML::abierto() const
{
    return archivo_.isOpen();
}

void EscritorHTML::vacia()
{
    if (!archivo_.isOpen() || pendiente_.isEmpty())
        return;
    // A failed write is kept by the file and told at Cierra.
    archivo_.write(pendiente_.toUtf8());
    // Cleared whatever the write came to, so no chunk goes out twice.
    pendiente_.clear();
}

void EscritorHTML::Marcado(const QString& marcado)
{
    // Lines for a writer that is not open are dropped, not kept for a later Abre.
    if (!archivo_.isOpen())
        return;
    // Lines gather as text and go to the file as UTF-8 in chunks.
    pendiente_ += marcado;
    pendiente_ += u"\r\n";
    // The limit counts UTF-16 units, not bytes. It is tested after a whole line, so a chunk ends
    // at a line end and the conversion to UTF-8 does not split a surrogate pair.
    if (pendiente_.size() >= 32 * 1024)
        vacia();
}

void EscritorHTML::Elemento(const char* tag, const QString& texto)
{
    // The tag is repeated as it stands in the closing tag, so it must be a bare name without
    // attributes.
    const QString t = QLatin1String(tag);
    Marcado(u'<' + t + u'>' + EscapaHTML(texto) + QStringLiteral("</") + t + u'>');
}

void EscritorHTML::InicioDocumento(const FuenteReporte& fuente)
{
    Marcado(QStringLiteral("<html>"));
    Marcado(QStringLiteral("<head>"));
    // Comes before the style block, whose font name may hold characters beyond ASCII.
    Marcado(QStringLiteral("<meta charset=\"utf-8\">"));
    Marcado(EstiloHTML(fuente.FuenteFont, fuente.FuentePtos));
    Marcado(QStringLiteral("</head>"));
    Marcado(QStringLiteral("<body>"));
}

bool EscritorHTML::Cierra()
{
    if (!archivo_.isOpen())
        return false;
    // The last chunk is usually below the limit and still pending; committing without this would
    // lose the report's end.
    vacia();
    const bool ok = archivo_.commit();
    if (!ok)
        error_ = archivo_.error();
    return ok;
}

void EscritorHTML::Descarta()
{
    // The path and the error text stay, so a caller can still report them afterwards.
    pendiente_.clear();
    archivo_.discard();
}

// The heads ----------------------------------------------------------------------

void CabezaReporteAmbito(EscritorHTML& salida, const CabezaAmbito& c)
{
    salida.Marcado(QStringLiteral("<p></p>"));
    salida.Parrafo(Globales().NombreEmpresa);
    salida.Elemento("h1", c.titulo);
    salida.Elemento("h2", TextoIdioma(c.idioma, 1, 10) + QLatin1Char(' ') + FecLang(c.inicio) + QLatin1Char(' ')
                              + TextoIdioma(c.idioma, 2, 10) + QLatin1Char(' ') + FecLang(c.fin));
    if (c.parrafoVacio)
        salida.Marcado(QStringLiteral("<p></p>"));
    // With a single format the levels line is left out. With the critical and minor levels on, it
    // reads text 45, ": ", text 46, ", ", text 48.
    if (c.formatos > 1) {
        QStringList niveles;
        if (c.critica)
            niveles << TextoIdioma(c.idioma, 46, 44);
        if (c.mayor)
            niveles << TextoIdioma(c.idioma, 47, 44);
        if (c.menor)
            niveles << TextoIdioma(c.idioma, 48, 44);
        salida.Parrafo(TextoIdioma(c.idioma, 45, 44) + QStringLiteral(": ") + niveles.join(QStringLiteral(", ")));
    }
}

ContextoHeadRepo ContextoSeleccionActual(const QString& filtro, int columna)
{
    const EstadoGlobal& g = Globales();
    const EstadoPrincipal& pr = Principal();
    EstadoSeleccion& s = Seleccion();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    // The clamp protects the description arrays indexed below: `d` has 8 elements, so 7 is the
    // last valid index.
    const int idioma = std::clamp<int>(pg.NIdi, 1, 7);
    const size_t i = size_t(idioma);
    ContextoHeadRepo c;
    c.estacion = vb::Trim(g.EstacionActual);
    c.formato = vb::Trim(g.FormatoActual);
    c.maquina = vb::Trim(g.MaquinaActual);
    c.producto = vb::Trim(g.ProductoActual);
    c.descEstacion = pr.DescEstacion[i];
    c.descMaquina = pr.DescMaquina[i];
    c.descProceso = pr.DescProducto[i];
    // The program keeps no copy of the format's descriptions: they are read
    // where the catalog is open.
    if (g.ConConfig.isOpen() && !c.formato.isEmpty()) {
        std::array<QString, 8> d;
        LeeFormato(g.FormatoActual, d);
        c.descFormato = d[i];
    }
    // Element 0 is not taken as a characteristic. A column outside 1 to size - 1 leaves the name,
    // description and unit empty instead of reading past the list.
    if (columna >= 1 && columna < g.Caracteristicas.size()) {
        const RegCaracteristica& car = g.Caracteristicas[columna];
        c.columna = vb::Trim(car.ClaveCar);
        c.descCaracteristica = car.Descripciones[i];
        c.unidad = vb::Trim(car.Unidad);
    }
    c.desde = TextoIdioma(idioma, 1, 10);
    c.hasta = TextoIdioma(idioma, 2, 10);
    // In the two row modes row 12 gives "12 (date)", in the others the date alone. Start and end
    // are decided by their own modes, so one head can mix both forms.
    const auto extremo = [](qint16 modo, qint32 fila, double fecha) {
        const QString f = FecLang(vb::FromDate(fecha));
        if (modo == ModoSeleccion::Muestra || modo == ModoSeleccion::MismoValor)
            return vb::CStr(qint64(fila)) + QStringLiteral(" (") + f + QLatin1Char(')');
        return f;
    };
    c.inicio = extremo(pg.ModoDesde, s.RenglonIni, pg.FechaDesde);
    c.fin = extremo(pg.ModoHasta, s.RenglonFin, pg.FechaHasta);
    QString linea = filtro;
    if (pg.ModoDesde == ModoSeleccion::MismoValor) {
        // The value of the mode's column at the cursor, as the selection
        // found it.
        QString valor = s.ValorDesde;
        // A value can be read only on a current row; with the sheet closed or at either end,
        // ValorDesde stands.
        if (s.HojaDatos.isOpen() && !s.HojaDatos.Eof() && !s.HojaDatos.Bof()) {
            try {
                valor = TextoValor(s.HojaDatos.value(pg.ColumnaDesde));
            } catch (const LayerError&) {
                // A column the sheet lacks: the value the selection kept.
            }
        }
        // The joining word is needed only after an existing filter: "A = 1" with column B at 2
        // gives "A = 1 and B = 2", and without a filter just "B = 2".
        if (!linea.isEmpty())
            linea += QStringLiteral(" and ");
        linea += pg.ColumnaDesde + QStringLiteral(" = ") + valor;
    }
    c.filtro = vb::Trim(linea);
    return c;
}

bool HeadRepo(const FuenteReporte& fuente, EscritorHTML& salida, const QString& titulo, const ContextoHeadRepo& c,
              bool conCaracteristica)
{
    // The test looks at the program's ArchivoReporte, not at the writer's path, so that must be
    // set before the call. ".htm" passes, ".html" does not.
    const QString& archivo = Globales().ArchivoReporte;
    if (!archivo.endsWith(QLatin1String("HTM"), Qt::CaseInsensitive)) {
        ui::Message m;
        m.text = QStringLiteral("Salida.HeadRepo") + QLatin1Char('\n') + titulo + QLatin1Char('\n') + archivo
                 + QStringLiteral(" debe ser tipo HTM");
        ui::current().message(m);
        return false;
    }
    // The writer must be open by now, since Marcado drops lines otherwise, and the caller must not
    // start the document itself.
    salida.InicioDocumento(fuente);
    salida.Marcado(QStringLiteral("<p></p>"));
    salida.Parrafo(Globales().NombreEmpresa);
    salida.Elemento("h1", titulo);
    // An empty key keeps its slash, so the position in the path still tells which key is which.
    QString ruta = c.estacion + QLatin1Char('/') + c.formato + QLatin1Char('/') + c.maquina + QLatin1Char('/') + c.producto;
    if (conCaracteristica)
        ruta += QLatin1Char('/') + c.columna;
    salida.Parrafo(ruta);
    salida.Marcado(QStringLiteral("<table border=1 cellpadding=5>"));
    // Fills the second and third columns and also closes the row, so the rows that use it add no
    // closing tag.
    const QString vacias = QStringLiteral("<td></td><td></td></tr>");
    salida.Marcado(QStringLiteral("<tr>") + CeldaHTML(c.descEstacion, QStringLiteral("class=left width=600"))
                   + QStringLiteral("<td></td>") + QStringLiteral("<td></td>") + QStringLiteral("</tr>"));
    salida.Marcado(QStringLiteral("<tr>") + CeldaHTML(c.descFormato, QStringLiteral("class=left"))
                   + CeldaHTML(c.desde, QStringLiteral("width=30")) + CeldaHTML(c.inicio, QStringLiteral("width=250"))
                   + QStringLiteral("</tr>"));
    salida.Marcado(QStringLiteral("<tr>") + CeldaHTML(c.descMaquina, QStringLiteral("class=left")) + CeldaHTML(c.hasta)
                   + CeldaHTML(c.fin) + QStringLiteral("</tr>"));
    salida.Marcado(QStringLiteral("<tr>") + CeldaHTML(c.descProceso, QStringLiteral("class=left")) + vacias);
    if (conCaracteristica)
        salida.Marcado(QStringLiteral("<tr>")
                       + CeldaHTML(c.descCaracteristica + QStringLiteral(" (") + c.unidad + QLatin1Char(')'),
                                   QStringLiteral("class=left"))
                       + vacias);
    salida.Marcado(QStringLiteral("</table>"));
    salida.Parrafo(c.filtro);
    salida.Marcado(QStringLiteral("<p></p>"));
    return true;
}

bool HeadRepo(const FuenteReporte& fuente, EscritorHTML& salida, const QString& titulo, const QString& filtro,
              bool conCaracteristica, int columna)
{
    // The context is an argument, so the selection, and the catalog when open, are read before the
    // file name is tested, even if the head is then refused.
    return HeadRepo(fuente, salida, titulo, ContextoSeleccionActual(filtro, columna), conCaracteristica);
}

} // namespace vt
