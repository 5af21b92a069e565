#include "charts/Encabezado.h"

#include "charts/Dibujo.h"
#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/selection/ListasSeleccion.h"
#include "platform/draw/Target.h"
#include "platform/files/Cp1252.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>

namespace vt {

namespace {

bool esLetra(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool esDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hex(QChar c)
{
    if (esDigito(c))
        return c.unicode() - '0';
    const char16_t u = c.toLower().unicode();
    return u >= 'a' && u <= 'f' ? u - 'a' + 10 : -1;
}

// The number written after `desde` (optional "-" and digits); 0 when none.
long numeroEn(const QString& t, qsizetype desde, qsizetype* fin = nullptr)
{
    qsizetype i = desde;
    const bool negativo = i < t.size() && t.at(i) == QLatin1Char('-');
    if (negativo)
        ++i;
    long n = 0;
    while (i < t.size() && esDigito(t.at(i))) {
        if (n < 100000000)
            n = n * 10 + (t.at(i).unicode() - '0');
        ++i;
    }
    if (fin)
        *fin = i;
    return negativo ? -n : n;
}

// The end of the group opened at `abre` (its "}"), or the text's end.
qsizetype finGrupo(const QString& t, qsizetype abre)
{
    int nivel = 0;
    for (qsizetype i = abre; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('{')) {
            ++nivel;
        } else if (c == QLatin1Char('}') && --nivel == 0) {
            return i;
        }
    }
    return t.size();
}

QStringList leeFuentes(const QString& t, qsizetype inicio, qsizetype fin)
{
    QStringList fuentes;
    QString entrada;
    for (qsizetype i = inicio; i < fin; ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c == QLatin1Char(';')) {
            const qsizetype blanco = entrada.indexOf(QLatin1Char(' '));
            fuentes.append(blanco < 0 ? QString() : vb::Trim(entrada.mid(blanco + 1)));
            entrada.clear();
        } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            entrada.append(c);
        }
    }
    return fuentes;
}

QList<qint32> leeColores(const QString& t, qsizetype inicio, qsizetype fin)
{
    QList<qint32> colores{0};
    const QStringList entradas = t.mid(inicio, fin - inicio).split(QLatin1Char(';'));
    for (qsizetype k = 0; k + 1 < entradas.size(); ++k) {
        const QString e = vb::Trim(entradas.at(k));
        if (!e.startsWith(QLatin1Char('\\')))
            continue;
        const auto componente = [&](const char* nombre) {
            const qsizetype p = e.indexOf(QLatin1String(nombre));
            return p < 0 ? 0 : static_cast<int>(std::clamp<long>(numeroEn(e, p + qsizetype(qstrlen(nombre))), 0, 255));
        };
        colores.append(draw::Rgb(componente("red"), componente("green"), componente("blue")));
    }
    return colores;
}

// Splits one paragraph into its stretches. A "\" starts a run of control
// words that ends at a blank (which it takes) or at the next character
// that is not another control word; the text runs to the next control
// word or the line's end. A "}" right after control words ends the
// paragraph; other braces only group and are not text.
QList<TramoRtf> leeTramos(const QString& p)
{
    QList<TramoRtf> tramos;
    TramoRtf actual;
    bool hayTramo = false;
    qsizetype i = 0;
    int saltaAlterno = 0;  // characters still to skip after a "\uN"
    const auto texto = [&](QChar c) {
        if (saltaAlterno > 0) {
            --saltaAlterno;
            return;
        }
        actual.texto.append(c);
    };
    while (i < p.size()) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++i;
            continue;
        }
        if (c != QLatin1Char('\\')) {
            if (c != QLatin1Char('{') && c != QLatin1Char('}'))
                texto(c);
            ++i;
            continue;
        }
        const QChar s = i + 1 < p.size() ? p.at(i + 1) : QChar();
        if (s == QLatin1Char('\'')) {
            const int a = i + 2 < p.size() ? hex(p.at(i + 2)) : -1;
            const int b = i + 3 < p.size() ? hex(p.at(i + 3)) : -1;
            if (a >= 0 && b >= 0) {
                texto(cp1252::toUnicode(static_cast<unsigned char>(a * 16 + b)));
                i += 4;
            } else {
                i += 2;
            }
            continue;
        }
        if (s == QLatin1Char('u') && i + 2 < p.size() && (esDigito(p.at(i + 2)) || p.at(i + 2) == QLatin1Char('-'))) {
            qsizetype fin = 0;
            long n = numeroEn(p, i + 2, &fin);
            if (n < 0)
                n += 65536;
            saltaAlterno = 0;
            texto(QChar(static_cast<char16_t>(std::clamp<long>(n, 0, 0xFFFF))));
            i = fin;
            if (i < p.size() && p.at(i) == QLatin1Char(' '))
                ++i;
            // The fallback for readers without Unicode: one character, which
            // may itself be an escape.
            if (i + 3 < p.size() && p.at(i) == QLatin1Char('\\') && p.at(i + 1) == QLatin1Char('\''))
                i += 4;
            else if (i < p.size() && p.at(i) != QLatin1Char('\\') && p.at(i) != QLatin1Char('}'))
                ++i;
            continue;
        }
        if (s == QLatin1Char('\\') || s == QLatin1Char('{') || s == QLatin1Char('}')) {
            texto(s);
            i += 2;
            continue;
        }
        // Control words.
        if (hayTramo || !actual.controles.isEmpty() || !actual.texto.isEmpty())
            tramos.append(actual);
        actual = TramoRtf();
        hayTramo = true;
        while (i < p.size() && p.at(i) == QLatin1Char('\\') && i + 1 < p.size() && esLetra(p.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < p.size() && esLetra(p.at(j)))
                ++j;
            numeroEn(p, j, &j);
            actual.controles += p.mid(i, j - i);
            i = j;
        }
        if (actual.controles.isEmpty()) {
            // A lone "\" or a control symbol we do not read.
            i += 2;
            continue;
        }
        if (i < p.size() && p.at(i) == QLatin1Char(' '))
            ++i;
        else if (i < p.size() && p.at(i) == QLatin1Char('}')) {
            tramos.append(actual);
            return tramos;
        }
    }
    if (hayTramo || !actual.texto.isEmpty())
        tramos.append(actual);
    return tramos;
}

// The end of the paragraph starting at `desde`: past the line end after
// the next "\par" (not "\pard"), or -1 when no paragraph follows.
qsizetype finParrafo(const QString& t, qsizetype desde)
{
    qsizetype p = desde;
    while ((p = t.indexOf(QLatin1String("\\par"), p)) >= 0) {
        const qsizetype q = p + 4;
        if (q + 1 < t.size() && t.at(q) == QLatin1Char('\r') && t.at(q + 1) == QLatin1Char('\n'))
            return q + 2;
        if (q < t.size() && t.at(q) == QLatin1Char('\n'))
            return q + 1;
        p = q;
    }
    return -1;
}

void salida(const QString& donde, const vb::VbError& e, const QString& cola)
{
    ReportError(donde, ErrorInfo{e.number(), e.source(), e.description()}, QStringLiteral("\n\n") + cola,
                ui::Icon::Exclamation);
}

// The template is laid out for a picture of 9195 x 6150 twips shown as
// 640 x 480 units; a font's size is scaled by the smaller of the two ratios
// of the device to that picture, so its glyphs fit on any device.
double escalaFuente(const draw::Target& t)
{
    const double fx = 640 * DivSegura(t.widthTwips() / 9195, t.scaleWidth());
    const double fy = 480 * DivSegura(t.heightTwips() / 6150, t.scaleHeight());
    return std::min(fx, fy);
}

// The height of the target's current font on that design picture, in
// logical units. Lines are stacked by it rather than by the device's own
// measure: a printer slot's units are not square, so measured there the
// same lines were packed tighter than on the screen.
double altoDiseno(const draw::Target& t)
{
    QFont f(t.fontName());
    f.setBold(t.fontBold());
    f.setItalic(t.fontItalic());
    f.setPixelSize(1000);
    const double proporcion = QFontMetricsF(f).height() / 1000;
    const double puntos = DivSegura(t.fontSize(), escalaFuente(t));
    return proporcion * puntos * 20 * 480 / 6150;
}

} // namespace

PlantillaRtf LeePlantillaRtf(const QString& rtf)
{
    PlantillaRtf plantilla;
    plantilla.colores = {0};
    qsizetype cuerpo = 0;
    const qsizetype tf = rtf.indexOf(QLatin1String("{\\fonttbl"));
    if (tf >= 0) {
        const qsizetype fin = finGrupo(rtf, tf);
        plantilla.fuentes = leeFuentes(rtf, tf + 9, fin);
        cuerpo = std::min(fin + 1, rtf.size());
    }
    const qsizetype tc = rtf.indexOf(QLatin1String("{\\colortbl"), cuerpo);
    if (tc >= 0) {
        qsizetype fin = rtf.indexOf(QLatin1Char('}'), tc);
        if (fin < 0)
            fin = rtf.size();
        plantilla.colores = leeColores(rtf, tc + 10, fin);
        cuerpo = std::min(fin + 1, rtf.size());
        if (rtf.mid(cuerpo, 2) == QLatin1String("\r\n"))
            cuerpo += 2;
        else if (rtf.mid(cuerpo, 1) == QLatin1String("\n"))
            cuerpo += 1;
    }
    qsizetype fin = 0;
    while ((fin = finParrafo(rtf, cuerpo)) >= 0) {
        ParrafoRtf parrafo;
        parrafo.fuente = rtf.mid(cuerpo, fin - cuerpo);
        QString texto = parrafo.fuente;
        if (texto.startsWith(QLatin1String("{\\*"))) {
            const qsizetype cierra = texto.indexOf(QLatin1Char('}'));
            texto = texto.mid(cierra + 1);
        }
        parrafo.tramos = leeTramos(texto);
        plantilla.parrafos.append(parrafo);
        cuerpo = fin;
    }
    return plantilla;
}

const PlantillaRtf& PlantillaEncabezado(const QString& ruta)
{
    struct Version {
        qint64 tamano = -1;
        QDateTime cambio;
        PlantillaRtf plantilla;
    };
    static QHash<QString, Version> leidas;
    const QFileInfo info(ruta);
    if (!info.isFile())
        vb::Raise(53, QString(), ruta);
    Version& v = leidas[info.absoluteFilePath()];
    if (v.tamano != info.size() || v.cambio != info.lastModified()) {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            vb::Raise(75, QString(), ruta);
        v.plantilla = LeePlantillaRtf(cp1252::decode(f.readAll()));
        v.tamano = info.size();
        v.cambio = info.lastModified();
    }
    return v.plantilla;
}

void ReemplazaCampos(PlantillaRtf& plantilla, const QList<QPair<QString, QString>>& campos)
{
    for (const auto& [campo, valor] : campos) {
        bool hecho = false;
        for (ParrafoRtf& p : plantilla.parrafos) {
            for (TramoRtf& t : p.tramos) {
                const qsizetype at = t.texto.indexOf(campo, 0, Qt::CaseInsensitive);
                if (at >= 0) {
                    t.texto.replace(at, campo.size(), valor);
                    hecho = true;
                    break;
                }
            }
            if (hecho)
                break;
        }
    }
}

void RichTextInterpreta(const QString& controles, const QStringList& fuentes, const QList<qint32>& colores,
                        int& tab, QList<double>& tabuladores)
{
    draw::Target& t = Destino();
    const double escala = escalaFuente(t);
    const QStringList palabras = controles.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString palabra;
    try {
        for (const QString& w : palabras) {
            palabra = QLatin1Char('\\') + w;
            if (w.startsWith(QLatin1String("pard"))) {
                tabuladores.clear();
                for (const QString& x : palabras)
                    if (x.startsWith(QLatin1String("tx")) && x.size() > 2 && esDigito(x.at(2)))
                        tabuladores.append(numeroEn(x, 2) / 9195.0 * 640);
            } else if (w.startsWith(QLatin1String("tab"))) {
                ++tab;
                if (tab >= 0 && tab < tabuladores.size())
                    t.CurrentX = tabuladores.at(tab);
            } else if (w.startsWith(QLatin1String("fs"))) {
                t.setFontSize(numeroEn(w, 2) / 2.0 * escala);
            } else if (w.startsWith(QLatin1String("fonttbl"))) {
            } else if (w.startsWith(QLatin1Char('f')) && (w.size() == 1 || esDigito(w.at(1)))) {
                const long n = numeroEn(w, 1);
                if (n < 0 || n >= fuentes.size())
                    vb::Raise(9);
                t.setFontName(fuentes.at(n));
            } else if (w.startsWith(QLatin1String("plain"))) {
                t.setFontBold(false);
                t.setFontItalic(false);
                t.setFontUnderline(false);
            } else if (w == QLatin1String("b") || w == QLatin1String("b0")) {
                t.setFontBold(w == QLatin1String("b"));
            } else if (w == QLatin1String("i") || w == QLatin1String("i0")) {
                t.setFontItalic(w == QLatin1String("i"));
            } else if (w.startsWith(QLatin1String("ulnone"))) {
                t.setFontUnderline(false);
            } else if (w == QLatin1String("ul")) {
                t.setFontUnderline(true);
            } else if (w.startsWith(QLatin1String("cf"))) {
                const long n = numeroEn(w, 2);
                t.ForeColor = n >= 0 && n < colores.size() ? colores.at(n) : 0;
            }
        }
    } catch (const vb::VbError& e) {
        salida(QStringLiteral("Salida. RichTextInterpreta(%1)\n").arg(controles), e, palabra);
        throw;
    }
}

void RichTextaPicture(const PlantillaRtf& plantilla, int x, int y)
{
    draw::Target& t = Destino();
    const ParrafoRtf* actual = nullptr;
    try {
        t.CurrentY = y;
        for (const ParrafoRtf& p : plantilla.parrafos) {
            actual = &p;
            double alto = 0;
            int tab = -1;
            QList<double> tabuladores;
            const double arriba = t.CurrentY;
            for (const TramoRtf& r : p.tramos) {
                RichTextInterpreta(r.controles, plantilla.fuentes, plantilla.colores, tab, tabuladores);
                if (!r.texto.isEmpty())
                    alto = std::max(alto, altoDiseno(t));
            }
            t.CurrentX = x;
            tab = -1;
            for (const TramoRtf& r : p.tramos) {
                RichTextInterpreta(r.controles, plantilla.fuentes, plantilla.colores, tab, tabuladores);
                if (r.texto.isEmpty())
                    continue;
                t.CurrentY = arriba + alto - altoDiseno(t);
                t.Print(r.texto);
            }
            t.CurrentY = arriba + alto;
        }
    } catch (const vb::VbError& e) {
        ReportError(QStringLiteral("Salida. RichTextaPicture.\n"), ErrorInfo{e.number(), e.source(), e.description()},
                    QStringLiteral("\n\n") + (actual ? actual->fuente : QString()), ui::Icon::Exclamation);
    }
}

void RichTextaPicture(const QString& rtf, int x, int y)
{
    RichTextaPicture(LeePlantillaRtf(rtf), x, y);
}

void EncabezadoGrafica(const QString& ruta, const QList<QPair<QString, QString>>& campos)
{
    DibujaCaja(2, 2, 640, 75, ColorGrafica(1), true);
    Destino().ForeColor = ColorGrafica(9);
    ImprimeDer(630, 5, Globales().NombreEmpresa);
    PlantillaRtf plantilla = PlantillaEncabezado(ruta);
    ReemplazaCampos(plantilla, campos);
    RichTextaPicture(plantilla, 4, 4);
}

QList<QPair<QString, QString>> CamposEncabezado(const ContextoEncabezado& c)
{
    const auto varios = [](int n, const QString& una, int item) {
        return n > 1 ? LangText(item, 26) + QStringLiteral(" (") + vb::CStr(n) + QLatin1Char(')') : vb::Trim(una);
    };
    const auto clave = [](int n, const QString& k) { return n > 1 ? QStringLiteral("*") : k; };
    QString carac = vb::Trim(c.caracteristica);
    if (!carac.isEmpty() && c.tipoAnalisis != QLatin1String("L") && !c.sinNominal)
        carac += QStringLiteral(" (") + vb::Format(c.nominal, c.formatoNumero) + QLatin1Char(' ') + c.unidad
                 + QLatin1Char(')');
    const QString ruta = vb::LCase(c.claveEstacion + QLatin1Char('/') + clave(c.formatos, c.claveFormato)
                                   + QLatin1Char('/') + clave(c.maquinas, c.claveMaquina) + QLatin1Char('/')
                                   + clave(c.productos, c.claveProducto) + QLatin1Char('/') + c.columna);
    const auto extremo = [&](int item, int modo, qint64 fila, const QDateTime& fecha) {
        if (c.sinFechas)
            return QString();
        if (modo == 0 || modo == 7)
            return LangText(item, 10) + QLatin1Char(' ') + vb::CStr(fila) + QStringLiteral(" (") + FecLang(fecha)
                   + QLatin1Char(')');
        return LangText(item, 10) + QStringLiteral("  ") + FecLang(fecha);
    };
    QString filtro = vb::LCase(c.filtro);
    if (c.modoInicio == 7) {
        const QString condicion = c.columnaValor + QStringLiteral(" = ") + c.valor;
        filtro = filtro.isEmpty() ? condicion : filtro + QStringLiteral(" and ") + condicion;
    }
    return {{QStringLiteral("@TITUL"), c.titulo},
            {QStringLiteral("@ESTAC"), vb::Trim(c.estacion)},
            {QStringLiteral("@MAQUI"), varios(c.maquinas, c.maquina, 9)},
            {QStringLiteral("@PRODU"), varios(c.productos, c.producto, 10)},
            {QStringLiteral("@FORMA"), varios(c.formatos, c.formato, 8)},
            {QStringLiteral("@CARAC"), carac},
            {QStringLiteral("@RUTA"), ruta},
            {QStringLiteral("@FEINI"), extremo(1, c.modoInicio, c.primeraFila, c.inicio)},
            {QStringLiteral("@FEFIN"), extremo(2, c.modoFin, c.ultimaFila, c.fin)},
            {QStringLiteral("@FILTR"), filtro}};
}

void CurrentSelectionHeading(ContextoEncabezado& c, int idioma)
{
    const EstadoGlobal& g = Globales();
    const EstadoPrincipal& p = Principal();
    const size_t i = size_t(std::clamp(idioma, 1, 7));
    c.claveEstacion = g.EstacionActual;
    c.estacion = p.DescEstacion[i];
    c.claveMaquina = g.MaquinaActual;
    c.maquina = p.DescMaquina[i];
    c.claveProducto = g.ProductoActual;
    c.producto = p.DescProducto[i];
}

QString EspaciaTexto(const QString& texto)
{
    QString out;
    out.reserve(texto.size() * 2);
    for (QChar c : texto)
        out.append(c).append(QLatin1Char(' '));
    return out;
}

QString ReemplazaTodo(const QString& texto, const QString& busca, const QString& reemplazo)
{
    if (busca.isEmpty())
        return texto;
    QString out = texto;
    qsizetype p = 0;
    while ((p = out.indexOf(busca, p)) >= 0) {
        for (qsizetype k = 0; k < busca.size() && p + k < out.size(); ++k)
            out[p + k] = k < reemplazo.size() ? reemplazo.at(k) : QLatin1Char(' ');
        ++p;
    }
    return out;
}

} // namespace vt
