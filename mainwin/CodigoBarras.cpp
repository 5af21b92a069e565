#include "mainwin/CodigoBarras.h"

#include "charts/Encabezado.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace vt::mainwin {

namespace {

// Element widths in ISO/IEC 16388 order: 'w' wide, 'n' narrow, bars and
// spaces alternating from a bar.
struct Entrada {
    char caracter;
    const char* elementos;
};

constexpr Entrada kTabla[] = {
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"},
    {'4', "nnnwwnnnw"}, {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"},
    {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"}, {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"},
    {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"}, {'F', "nnwnwwnnn"},
    {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"},
    {'O', "wnnnwnnwn"}, {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"},
    {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"}, {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"},
    {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"}, {'Z', "nwwnwnnnn"},
    {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'$', "nwnwnwnnn"},
    {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"}, {'*', "nwnnwnwnn"},
};

// The characters of the symbol that have a pattern, start and stop included.
QList<std::array<bool, 9>> Simbolo(const QString& texto)
{
    QList<std::array<bool, 9>> r;
    r.append(*PatronCode39(u'*'));
    for (QChar c : texto) {
        if (c == u'*')
            continue;
        if (auto p = PatronCode39(c))
            r.append(*p);
    }
    r.append(*PatronCode39(u'*'));
    return r;
}

} // namespace

const QString& CaracteresCode39()
{
    static const QString s = [] {
        QString t;
        for (const Entrada& e : kTabla)
            if (e.caracter != '*')
                t += QLatin1Char(e.caracter);
        return t;
    }();
    return s;
}

std::optional<std::array<bool, 9>> PatronCode39(QChar c)
{
    for (const Entrada& e : kTabla) {
        if (QLatin1Char(e.caracter) != c)
            continue;
        std::array<bool, 9> p{};
        for (int i = 0; i < 9; ++i)
            p[i] = e.elementos[i] == 'w';
        return p;
    }
    return std::nullopt;
}

QList<bool> ModulosCode39(const QString& texto)
{
    QList<bool> m;
    for (const auto& patron : Simbolo(texto)) {
        m.append(false);
        for (int i = 0; i < 9; ++i) {
            const bool barra = i % 2 == 0;
            m.append(barra);
            if (patron[i])
                m.append(barra);
        }
    }
    m.append(false);
    return m;
}

int ModuloBarras(int altoPixeles)
{
    // nearbyint follows the default rounding mode: halves to even.
    const int m = static_cast<int>(std::nearbyint(altoPixeles / 40.0));
    return m < 1 ? 1 : m;
}

CajaBarras::CajaBarras(QWidget* parent) : QWidget(parent) {}

CajaBarras::~CajaBarras() = default;

draw::ImageTarget& CajaBarras::nuevoDestino(int anchoPixeles)
{
    destino_ = std::make_unique<draw::ImageTarget>(qMax(1, anchoPixeles), qMax(1, height()));
    destino_->setRecording(grabando_);
    destino_->setFontName(font().family());
    destino_->setFontSize(font().pointSizeF());
    destino_->setFontBold(font().bold());
    destino_->setFontItalic(font().italic());
    destino_->setPixelScale();
    destino_->Cls();
    return *destino_;
}

void CajaBarras::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (destino_)
        p.drawImage(0, 0, destino_->image());
}

void DibujaCodigoBarras(const QString& texto, CajaBarras& caja)
{
    if (texto.isEmpty()) {
        caja.nuevoDestino(caja.width());
        caja.update();
        return;
    }
    const QString t = texto.toUpper();
    const int m = ModuloBarras(caja.height());
    const QString simbolo = QStringLiteral("*") + t + QStringLiteral("*");

    // Widened first so that no bar falls off the picture; the width is set
    // to the symbol's own once it is drawn.
    const int ancho = static_cast<int>(1.1 * simbolo.size() * 15 * m);
    caja.resize(ancho, caja.height());
    draw::Target& d = caja.nuevoDestino(ancho);
    const double h = d.TextHeight(QStringLiteral("X"));
    const double fondo = caja.height() - 1.5 * h;

    const QList<bool> modulos = ModulosCode39(t);
    int x = 0;
    for (qsizetype i = 0; i < modulos.size();) {
        qsizetype j = i;
        while (j < modulos.size() && modulos[j] == modulos[i])
            ++j;
        const int w = static_cast<int>(j - i) * m;
        if (modulos[i])
            d.FilledBox(x, 0, x + w - 1, fondo, draw::Rgb(0, 0, 0));
        x += w;
        i = j;
    }
    caja.resize(x, caja.height());

    const QString rotulo = EspaciaTexto(t);
    d.ForeColor = draw::Rgb(0, 0, 0);
    d.CurrentX = (x - d.TextWidth(rotulo)) / 2.0;
    d.CurrentY = fondo + 0.25 * h;
    d.Print(rotulo);
    caja.update();
}

} // namespace vt::mainwin
