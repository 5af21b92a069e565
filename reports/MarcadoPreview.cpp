#include "reports/MarcadoPreview.h"

#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "platform/xlsx/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace vt {

namespace {

constexpr int kHorizontales = 26;

// A file of the markup, or the runtime's 53 (76 for a missing folder).
QStringList LeeLineas(const QString& ruta)
{
    const QString real = files::resolve(ruta);
    QFile f(real);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!QFileInfo(real).absoluteDir().exists())
            vb::Raise(vb::err::PathNotFound, vb::ErrorDescription(vb::err::PathNotFound) + QStringLiteral(": ") + ruta);
        vb::Raise(vb::err::FileNotFound, vb::ErrorDescription(vb::err::FileNotFound) + QStringLiteral(": ") + ruta);
    }
    return files::splitLines(cp1252::decode(f.readAll()));
}

// A line of the page as it acts: a heading acts as its text would, but a
// heading text that opens with "@" or "&" is neither drawn nor counted.
enum class Accion { Nada, Comando, Paradas, Centrada, Texto };

Accion AccionDe(const QString& linea, QString* texto)
{
    switch (TipoLinea(linea)) {
    case TipoLineaMarcado::Comando: *texto = linea; return Accion::Comando;
    case TipoLineaMarcado::Paradas: *texto = linea; return Accion::Paradas;
    case TipoLineaMarcado::Salto: return Accion::Nada;
    case TipoLineaMarcado::Centrada: *texto = linea; return Accion::Centrada;
    case TipoLineaMarcado::Texto: *texto = linea; return Accion::Texto;
    case TipoLineaMarcado::Encabezado: break;
    }
    const QString t = linea.mid(1);
    if (t.startsWith(u'@') || t.startsWith(u'&'))
        return Accion::Nada;
    switch (TipoLinea(t)) {
    case TipoLineaMarcado::Comando: *texto = t; return Accion::Comando;
    case TipoLineaMarcado::Paradas: *texto = t; return Accion::Paradas;
    case TipoLineaMarcado::Centrada: *texto = t; return Accion::Centrada;
    default: *texto = t; return Accion::Texto;
    }
}

bool Cuenta(const QString& linea)
{
    switch (TipoLinea(linea)) {
    case TipoLineaMarcado::Texto:
    case TipoLineaMarcado::Centrada: return true;
    case TipoLineaMarcado::Encabezado: return EncabezadoCuenta(linea.mid(1));
    default: return false;
    }
}

// The horizontal pages of `columnas` characters in which the text holds a
// non-blank character.
quint32 PaginasConTexto(const QString& texto, int columnas)
{
    quint32 bits = 0;
    const qsizetype n = std::min<qsizetype>(texto.size(), qsizetype(columnas) * kHorizontales);
    for (qsizetype i = 0; i < n; ++i) {
        if (texto[i] != u' ') {
            const int m = int(i / columnas);
            bits |= 1u << m;
            // The rest of this horizontal page tells nothing more.
            i = qsizetype(m + 1) * columnas - 1;
        }
    }
    return bits;
}

double Numero(const QString& t)
{
    return vb::Val(vb::Trim(t));
}

} // namespace

TipoLineaMarcado TipoLinea(const QString& linea)
{
    if (linea.isEmpty())
        return TipoLineaMarcado::Texto;
    switch (linea[0].unicode()) {
    case u'[': return TipoLineaMarcado::Comando;
    case u'!': return TipoLineaMarcado::Paradas;
    case u'@': return TipoLineaMarcado::Encabezado;
    case u'&': return TipoLineaMarcado::Salto;
    case u'~': return TipoLineaMarcado::Centrada;
    default: return TipoLineaMarcado::Texto;
    }
}

bool EncabezadoCuenta(const QString& texto)
{
    return !(texto.startsWith(u'@') || texto.startsWith(u'[') || texto.startsWith(u'!') || texto.startsWith(u'&'));
}

ComandoMarcado LeeComandoMarcado(const QString& linea)
{
    ComandoMarcado c;
    QString t = vb::Trim(linea);
    if (t.endsWith(u']'))
        t.chop(1);
    const QString clave = t.left(10).toUpper();
    // The font commands' value starts at the 11th character, after "[" and
    // the nine characters of the keyword.
    if (clave == QLatin1String("[FONTNAME=")) {
        c.tipo = ComandoMarcado::Tipo::NombreFuente;
        c.valor = vb::Trim(t.mid(10));
    } else if (clave == QLatin1String("[FONTSIZE=")) {
        c.tipo = ComandoMarcado::Tipo::TamanoFuente;
        c.valor = t.mid(10);
    } else if (clave == QLatin1String("[FONTBOLD=")) {
        c.tipo = ComandoMarcado::Tipo::Negrita;
        c.valor = t.mid(10);
    } else if (clave == QLatin1String("[FONTITAL=")) {
        c.tipo = ComandoMarcado::Tipo::Cursiva;
        c.valor = t.mid(10);
    } else if (t.left(9).toUpper() == QLatin1String("[PICTURE ")) {
        const QStringList p = t.mid(9).split(u',');
        if (p.size() >= 5) {
            c.tipo = ComandoMarcado::Tipo::Imagen;
            c.valor = vb::Trim(p[0]);
            c.x = Numero(p[1]);
            c.y = Numero(p[2]);
            c.ancho = Numero(p[3]);
            c.alto = Numero(p[4]);
        }
    } else if (t.left(5).toUpper() == QLatin1String("[BOX ")) {
        const QStringList p = t.mid(5).split(u',');
        if (p.size() >= 7) {
            c.tipo = ComandoMarcado::Tipo::Caja;
            c.x = Numero(p[0]);
            c.y = Numero(p[1]);
            c.ancho = Numero(p[2]);
            c.alto = Numero(p[3]);
            c.columnas = Numero(p[4]);
            c.renglones = Numero(p[5]);
            c.grosor = Numero(p[6]);
        }
    }
    return c;
}

bool AplicaComandoFuente(const ComandoMarcado& c, FuenteMarcado& f)
{
    switch (c.tipo) {
    case ComandoMarcado::Tipo::NombreFuente:
        if (!c.valor.isEmpty())
            f.nombre = c.valor;
        return true;
    case ComandoMarcado::Tipo::TamanoFuente: {
        const double p = Numero(c.valor);
        // A size of 0 or less leaves the size, as the output does.
        if (p > 0 && std::isfinite(p))
            f.puntos = std::min(p, 1000.0);
        return true;
    }
    case ComandoMarcado::Tipo::Negrita: f.negrita = Numero(c.valor) != 0; return true;
    case ComandoMarcado::Tipo::Cursiva: f.cursiva = Numero(c.valor) != 0; return true;
    default: return false;
    }
}

void AplicaParadas(const QString& lineaParadas, ParadasMarcado& p)
{
    if (lineaParadas.startsWith(QLatin1String("!*"))) {
        p.uniforme = true;
        return;
    }
    p.uniforme = false;
    p.linea = lineaParadas;
}

PosicionesParadas CalculaParadas(const QString& lineaParadas, int columnas)
{
    PosicionesParadas r;
    if (lineaParadas.isEmpty()) {
        r.posicion.push_back(1);
        r.decimal.push_back(0);
        return r;
    }
    for (qsizetype i = 0; i < lineaParadas.size(); ++i) {
        const int p = int(i) + 1;
        const QChar ch = lineaParadas[i];
        if (ch == u'!' || (columnas > 0 && p % columnas == 1)) {
            r.posicion.push_back(p);
            r.decimal.push_back(0);
        } else if (ch == u'.' && !r.decimal.empty() && r.decimal.back() == 0) {
            r.decimal.back() = p;
        }
    }
    return r;
}

// Index -------------------------------------------------------------------

IndiceMarcado IndiceMarcado::Lee(const QString& ruta, int renglones, int columnas)
{
    return DeLineas(LeeLineas(ruta), renglones, columnas);
}

IndiceMarcado IndiceMarcado::DeLineas(QStringList lineas, int renglones, int columnas)
{
    IndiceMarcado ix;
    ix.lineas_ = std::move(lineas);
    ix.renglones_ = std::max(1, renglones);
    ix.columnas_ = std::max(1, columnas);
    const int n = int(ix.lineas_.size());
    const int R = ix.renglones_;
    const int C = ix.columnas_;
    FuenteMarcado fuente;
    ParadasMarcado paradas;
    int ultimaParada = -1;
    int contados = 0;   // counted headings so far
    int i = 0;
    do {
        PaginaMarcado pg;
        pg.primera = i;
        pg.encabezados = int(ix.encabezados_.size());
        pg.paradas = ultimaParada;
        pg.fuente = fuente;
        pg.enVigor = paradas;
        int enPagina = contados;
        bool tomada = false;
        pg.fin = i;
        // A page whose headings alone fill it still takes a line of the
        // file, so that every page moves on.
        while (i < n && (enPagina < R || !tomada)) {
            const QString& l = ix.lineas_[i++];
            tomada = true;
            const TipoLineaMarcado t = TipoLinea(l);
            if (t == TipoLineaMarcado::Salto)
                break;
            pg.fin = i;
            if (t == TipoLineaMarcado::Encabezado) {
                ix.encabezados_ << l.mid(1);
                if (EncabezadoCuenta(l.mid(1)))
                    ++contados;
            } else if (t == TipoLineaMarcado::Paradas) {
                ultimaParada = i - 1;
            }
            if (Cuenta(l))
                ++enPagina;
        }
        // What the page's walk leaves in force for the next one, and which
        // horizontal pages hold a character.
        const QStringList comp = ix.Compone(pg);
        for (const QString& l : comp) {
            QString texto;
            switch (AccionDe(l, &texto)) {
            case Accion::Comando: AplicaComandoFuente(LeeComandoMarcado(texto), fuente); break;
            case Accion::Paradas: AplicaParadas(texto, paradas); break;
            case Accion::Centrada:
            case Accion::Texto: pg.conTexto |= PaginasConTexto(texto, C); break;
            case Accion::Nada: break;
            }
        }
        for (int m = kHorizontales; m >= 1; --m)
            if (pg.conTexto & (1u << (m - 1))) {
                pg.ultima = m;
                break;
            }
        ix.paginas_.push_back(pg);
    } while (i < n);
    return ix;
}

QStringList IndiceMarcado::Composicion(int vertical) const
{
    if (vertical < 1 || vertical > paginas())
        return {};
    return Compone(pagina(vertical));
}

QStringList IndiceMarcado::Compone(const PaginaMarcado& pg) const
{
    QStringList out;
    out.reserve(pg.encabezados + 1 + (pg.fin - pg.primera));
    for (int k = 0; k < pg.encabezados; ++k)
        out << u'@' + encabezados_[k];
    if (pg.paradas >= 0)
        out << lineas_[pg.paradas];
    for (int k = pg.primera; k < pg.fin; ++k)
        out << lineas_[k];
    return out;
}

bool IndiceMarcado::Impresa(int vertical, int horizontal) const
{
    if (vertical < 1 || vertical > paginas() || horizontal < 1 || horizontal > kHorizontales)
        return false;
    const PaginaMarcado& pg = pagina(vertical);
    if (horizontal > pg.ultima)
        return false;
    // A page without any character is still page A.
    return (pg.conTexto & (1u << (horizontal - 1))) || pg.conTexto == 0;
}

// Drawing -----------------------------------------------------------------

QString RutaImagenMarcado(const QString& carpeta, const QString& nombre)
{
    if (nombre.isEmpty() || nombre.contains(u'/') || nombre.contains(u'\\') || nombre.contains(QLatin1String(".."))) {
        vb::Raise(vb::err::BadFileNameOrNumber,
                  vb::ErrorDescription(vb::err::BadFileNameOrNumber) + QStringLiteral(": ") + nombre);
    }
    const QString ruta = files::resolve(files::joinPath(carpeta, nombre));
    if (!QFileInfo(ruta).isFile())
        vb::Raise(vb::err::FileNotFound, vb::ErrorDescription(vb::err::FileNotFound) + QStringLiteral(": ") + ruta);
    return ruta;
}

void DibujoMarcado::AplicaFuente(const SalidaMarcado& s, const FuenteMarcado& f)
{
    draw::Target& t = *s.destino;
    t.setFontName(f.nombre);
    double puntos = f.puntos;
    // On the screen the size follows the picture's height, so that the page
    // shows at scale.
    if (!s.impresora)
        puntos = puntos * t.heightTwips() / (s.horizontal ? 12150.0 : 16650.0);
    t.setFontSize(puntos);
    t.setFontBold(f.negrita);
    t.setFontItalic(f.cursiva);
    t.ForeColor = 0;
}

void DibujoMarcado::Imagen(const SalidaMarcado& s, const ComandoMarcado& c)
{
    const QString ruta = RutaImagenMarcado(s.carpetaImagenes, c.valor);
    auto it = imagenes_.find(ruta);
    if (it == imagenes_.end()) {
        QImage img(ruta);
        if (img.isNull())
            vb::Raise(481, QStringLiteral("Invalid picture: ") + ruta);
        it = imagenes_.insert(ruta, img);
    }
    draw::Target& t = *s.destino;
    const double W = t.scaleWidth();
    const double H = t.scaleHeight();
    const double x = std::trunc(W * c.x / 100);
    const double y = std::trunc(H * c.y / 100);
    const double w = std::trunc(W * c.ancho / 100);
    const double h = std::trunc(H * c.alto / 100);
    const double cx = t.CurrentX;
    const double cy = t.CurrentY;
    t.PaintPicture(*it, x, y, w, h);
    t.CurrentX = cx;
    t.CurrentY = cy;
}

void DibujoMarcado::Caja(const SalidaMarcado& s, const ComandoMarcado& c)
{
    draw::Target& t = *s.destino;
    const double W = t.scaleWidth();
    const double H = t.scaleHeight();
    const double x = std::trunc(W * c.x / 100);
    const double y = std::trunc(H * c.y / 100);
    const double w = std::trunc(W * c.ancho / 100);
    const double h = std::trunc(H * c.alto / 100);
    const double columnas = std::trunc(c.columnas);
    const double renglones = std::trunc(c.renglones);
    if (columnas == 0 || renglones == 0)
        vb::Raise(vb::err::DivisionByZero);
    const double cw = std::trunc(w / columnas);
    const double ch = std::trunc(h / renglones);
    // A cell narrower than a twip would never advance, and a grid of more
    // cells than a page can show would hold the program for minutes.
    if (!(cw >= 1) || !(ch >= 1) || std::abs(columnas) * std::abs(renglones) > 100000)
        vb::Raise(vb::err::InvalidCall,
                  QStringLiteral("The grid has no room for %1 x %2 cells").arg(vb::CStr(columnas), vb::CStr(renglones)));
    const double cx = t.CurrentX;
    const double cy = t.CurrentY;
    t.DrawWidth = std::clamp(int(c.grosor), 1, 100);
    for (double xi = x; xi <= x + w - 10; xi += cw)
        for (double yi = y; yi <= y + h - 10; yi += ch)
            t.Box(xi, yi, xi + cw, yi + ch, 0);
    t.DrawWidth = 1;
    t.CurrentX = cx;
    t.CurrentY = cy;
}

void DibujoMarcado::Texto(const SalidaMarcado& s, const QString& linea, const ParadasMarcado& p, int horizontal,
                          double M, double celda)
{
    draw::Target& t = *s.destino;
    const int C = indice_.columnas();
    const int e = (horizontal - 1) * C;
    const double y = t.CurrentY;
    auto escribe = [&](double x, const QString& texto) {
        if (texto.isEmpty())
            return;
        t.CurrentX = x;
        t.CurrentY = y;
        t.Print(texto);
    };
    if (p.uniforme) {
        const qsizetype fin = std::min<qsizetype>(linea.size(), qsizetype(e) + C);
        for (qsizetype k = e; k < fin; ++k)
            if (linea[k] != u' ')
                escribe(M + double(k - e + 1) * celda, QString(linea[k]));
        return;
    }
    if (paradasCalculadas_ != p.linea || columnasCalculadas_ != C || posiciones_.posicion.empty()) {
        posiciones_ = CalculaParadas(p.linea, C);
        paradasCalculadas_ = p.linea;
        columnasCalculadas_ = C;
    }
    const std::vector<int>& pos = posiciones_.posicion;
    if (e >= pos.back()) {
        escribe(M, vb::RTrim(linea.mid(e, C)));
        return;
    }
    for (std::size_t h = 0; h < pos.size(); ++h) {
        const int sp = pos[h];
        if (sp <= e)
            continue;
        if (sp > e + C)
            break;
        // The field runs to the next stop, never past the page's range.
        const int siguiente = h + 1 < pos.size() ? pos[h + 1] : int(std::min<qsizetype>(linea.size(), INT_MAX - 1)) + 1;
        const int hasta = std::min(siguiente, e + C + 1);
        if (sp > linea.size() || hasta <= sp)
            continue;
        const QString campo = linea.mid(sp - 1, hasta - sp);
        const int d = posiciones_.decimal[h];
        if (d > 0) {
            const QString f = vb::Trim(campo);
            if (f.isEmpty())
                continue;
            const qsizetype punto = f.indexOf(u'.');
            // A field without a point is placed as if it ended with one.
            const QString hastaPunto = punto >= 0 ? f.left(punto + 1) : f + u'.';
            escribe(M + double(d - e) * celda - t.TextWidth(hastaPunto), f);
        } else {
            escribe(M + double(sp - e) * celda, vb::RTrim(campo));
        }
    }
}

void DibujoMarcado::Centrada(const SalidaMarcado& s, const QString& linea, int horizontal)
{
    draw::Target& t = *s.destino;
    const int C = indice_.columnas();
    const QString tramo = linea.mid(qsizetype(horizontal - 1) * C, C);
    // Measured with its marker, written without it.
    const double ancho = t.TextWidth(tramo);
    const QString texto = tramo.startsWith(u'~') && horizontal == 1 ? tramo.mid(1) : tramo;
    const double y = t.CurrentY;
    if (!vb::Trim(texto).isEmpty()) {
        t.CurrentX = std::max(0.0, (t.scaleWidth() - ancho) / 2);
        t.CurrentY = y;
        t.Print(vb::RTrim(texto));
    }
}

void DibujoMarcado::DibujaPagina(const SalidaMarcado& s, int vertical, int horizontal)
{
    if (vertical < 1 || vertical > indice_.paginas() || horizontal < 1 || horizontal > kHorizontales)
        return;
    draw::Target& t = *s.destino;
    const PaginaMarcado& pg = indice_.pagina(vertical);
    const double W = t.scaleWidth();
    const double M = W * s.margen / 100;
    const double celda = (W - M) / (indice_.columnas() + 3);
    FuenteMarcado fuente = pg.fuente;
    ParadasMarcado paradas = pg.enVigor;
    AplicaFuente(s, fuente);
    t.CurrentX = t.scaleLeft();
    t.CurrentY = t.scaleTop();
    const QStringList comp = indice_.Composicion(vertical);
    for (const QString& l : comp) {
        QString texto;
        switch (AccionDe(l, &texto)) {
        case Accion::Comando: {
            const ComandoMarcado c = LeeComandoMarcado(texto);
            if (c.tipo == ComandoMarcado::Tipo::Imagen)
                Imagen(s, c);
            else if (c.tipo == ComandoMarcado::Tipo::Caja)
                Caja(s, c);
            else
                AplicaComandoFuente(c, fuente);
            // Whatever the command, the font in force is applied again.
            AplicaFuente(s, fuente);
            break;
        }
        case Accion::Paradas: AplicaParadas(texto, paradas); break;
        case Accion::Centrada: {
            const double y = t.CurrentY;
            Centrada(s, texto, horizontal);
            t.CurrentX = t.scaleLeft();
            t.CurrentY = y + t.TextHeight();
            break;
        }
        case Accion::Texto: {
            const double y = t.CurrentY;
            Texto(s, texto, paradas, horizontal, M, celda);
            t.CurrentX = t.scaleLeft();
            t.CurrentY = y + t.TextHeight();
            break;
        }
        case Accion::Nada: break;
        }
    }
    // The page label, in the font's name, bold and italic but 8 points.
    const double cx = t.CurrentX;
    const double cy = t.CurrentY;
    FuenteMarcado etiqueta = fuente;
    etiqueta.puntos = 8;
    AplicaFuente(s, etiqueta);
    t.CurrentX = 0.9 * W;
    t.CurrentY = t.scaleTop();
    t.Print(QStringLiteral("P.") + vb::CStr(vertical) + QChar(char16_t(u'@' + horizontal)));
    AplicaFuente(s, fuente);
    t.CurrentX = cx;
    t.CurrentY = cy;
}

int ImprimeMarcado(const IndiceMarcado& indice, draw::PaperTarget& papel, const SalidaMarcado& salida, bool todas,
                   int vertical, int horizontal)
{
    SalidaMarcado s = salida;
    s.destino = &papel;
    s.impresora = true;
    papel.setScale(0, 0, 1.02 * papel.widthTwips(), 1.02 * papel.heightTwips());
    DibujoMarcado dibujo(indice);
    if (!todas) {
        dibujo.DibujaPagina(s, vertical, horizontal);
        return 1;
    }
    int impresas = 0;
    for (int v = 1; v <= indice.paginas(); ++v) {
        for (int m = 1; m <= indice.pagina(v).ultima; ++m) {
            if (!indice.Impresa(v, m))
                continue;
            if (impresas > 0)
                papel.NewPage();
            dibujo.DibujaPagina(s, v, m);
            ++impresas;
        }
    }
    return impresas;
}

// Export ------------------------------------------------------------------

QStringList LineasExportacion(const QStringList& lineas)
{
    QStringList out;
    std::vector<int> tabs;
    for (QString l : lineas) {
        if (l.startsWith(u'@'))
            l.remove(0, 1);
        if (l.startsWith(u'&') || l.startsWith(u'['))
            continue;
        if (l.startsWith(u'!')) {
            if (!l.startsWith(QLatin1String("!*"))) {
                tabs.clear();
                for (qsizetype i = 1; i < l.size(); ++i)
                    if (l[i] == u'!')
                        tabs.push_back(int(i) + 1);
            }
            continue;
        }
        // The last position first, so that the earlier ones stay where they
        // were.
        for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
            const qsizetype p = *it;
            l = l.left(p - 1) + u'\t' + l.mid(p - 1);
        }
        out << l;
    }
    return out;
}

namespace {

// The name a killed export of `destino` leaves beside it, and what the
// workbook layer's own temporary of that name looks like.
QString Parcial(const QFileInfo& destino)
{
    return destino.absolutePath() + QStringLiteral("/.") + destino.fileName() + QStringLiteral(".part");
}

void QuitaRestos(const QFileInfo& destino)
{
    const QDir dir = destino.absoluteDir();
    const QString parcial = u'.' + destino.fileName() + QStringLiteral(".part");
    const QStringList restos =
        dir.entryList({parcial, parcial + QStringLiteral(".*"), u'.' + parcial + QStringLiteral(".*")},
                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& r : restos)
        QFile::remove(dir.filePath(r));
}

[[noreturn]] void NoSeEscribe(const QString& destino, const QString& por)
{
    vb::Raise(vb::err::PathFileAccess,
              vb::ErrorDescription(vb::err::PathFileAccess) + QStringLiteral(": ") + destino + QStringLiteral(" (") +
                  por + u')');
}

void Coloca(const QString& parcial, const QString& destino)
{
    // rename(2) puts the whole file in place in one step.
    if (std::rename(QFile::encodeName(parcial).constData(), QFile::encodeName(destino).constData()) != 0) {
        QFile::remove(parcial);
        NoSeEscribe(destino, QStringLiteral("rename"));
    }
}

bool EsNumeroSimple(const QString& t)
{
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,15})?$"));
    return re.match(t).hasMatch();
}

} // namespace

void ExportaTexto(const QString& marcado, const QString& destino)
{
    const QStringList lineas = LineasExportacion(LeeLineas(marcado));
    const QFileInfo fi(destino);
    QuitaRestos(fi);
    const QString parcial = Parcial(fi);
    QFile f(parcial);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        NoSeEscribe(destino, f.errorString());
    for (const QString& l : lineas) {
        const QByteArray b = cp1252::encode(l) + "\r\n";
        if (f.write(b) != b.size()) {
            const QString por = f.errorString();
            f.close();
            QFile::remove(parcial);
            NoSeEscribe(destino, por);
        }
    }
    if (!f.flush()) {
        const QString por = f.errorString();
        f.close();
        QFile::remove(parcial);
        NoSeEscribe(destino, por);
    }
    f.close();
    Coloca(parcial, destino);
}

void ExportaLibro(const QString& marcado, const QString& destino)
{
    QList<QStringList> filas;
    for (const QString& l : LineasExportacion(LeeLineas(marcado)))
        filas << l.split(u'\t');
    ExportaTablaLibro(filas, destino);
}

void ExportaTablaLibro(const QList<QStringList>& filas, const QString& destino)
{
    const QFileInfo fi(destino);
    QString hoja = fi.completeBaseName();
    static const QRegularExpression prohibidos(QStringLiteral("[\\[\\]:*?/\\\\']"));
    hoja.remove(prohibidos);
    hoja = vb::Trim(hoja.left(31));
    if (hoja.isEmpty())
        hoja = QStringLiteral("Hoja1");
    xlsx::Workbook wb = xlsx::Workbook::create({hoja});
    for (qsizetype r = 0; r < filas.size(); ++r) {
        for (qsizetype c = 0; c < filas[r].size(); ++c) {
            const QString t = vb::Trim(filas[r][c]);
            if (t.isEmpty())
                continue;
            if (EsNumeroSimple(t))
                wb.setNumber(0, int(r) + 1, int(c) + 1, vb::Val(t));
            else
                wb.setText(0, int(r) + 1, int(c) + 1, t);
        }
    }
    QuitaRestos(fi);
    const QString parcial = Parcial(fi);
    wb.save(parcial);
    Coloca(parcial, destino);
}

// Page settings -------------------------------------------------------------

namespace {

const QString kConsultaConf = QStringLiteral("Select * from INFORME where TITULO=?");

int EnRango(const QVariant& v, int omision, int minimo, int maximo)
{
    if (v.isNull())
        return omision;
    bool ok = false;
    const double d = v.toDouble(&ok);  // Qt form: a number column of the database, not a text
    if (!ok || !std::isfinite(d))
        return omision;
    return int(std::clamp(std::round(d), double(minimo), double(maximo)));
}

} // namespace

ConfPagina LeeConfPagina(const QString& titulo, int renglonesOmision, int columnasOmision)
{
    ConfPagina c;
    c.renglones = std::clamp(renglonesOmision, 25, 250);
    c.columnas = std::clamp(columnasOmision, 50, 500);
    db::Conexion con;
    if (!OpenDBOK(Globales().CadenaTrabajo, con, true))
        return c;
    db::Recordset rs = con.OpenRecordset(kConsultaConf, db::CursorType::Static, db::LockType::ReadOnly,
                                         {titulo.left(50)});
    if (!rs.Eof()) {
        c.margen = EnRango(rs.value(QStringLiteral("Margen")), c.margen, 0, 99);
        c.renglones = EnRango(rs.value(QStringLiteral("Rens")), c.renglones, 25, 250);
        c.columnas = EnRango(rs.value(QStringLiteral("Cols")), c.columnas, 50, 500);
    }
    rs.Close();
    con.Close();
    return c;
}

bool GuardaConfPagina(const QString& titulo, const ConfPagina& c)
{
    db::Conexion con;
    if (!OpenDBOK(Globales().CadenaTrabajo, con, true))
        return false;
    db::Recordset rs = con.OpenRecordset(kConsultaConf, db::CursorType::Dynamic, db::LockType::Optimistic,
                                         {titulo.left(50)});
    if (rs.Eof()) {
        rs.AddNew();
        rs.setValue(QStringLiteral("TITULO"), titulo.left(50));
    }
    rs.setValue(QStringLiteral("Margen"), c.margen);
    rs.setValue(QStringLiteral("Rens"), c.renglones);
    rs.setValue(QStringLiteral("Cols"), c.columnas);
    rs.Update();
    rs.Close();
    con.Close();
    return true;
}

} // namespace vt
