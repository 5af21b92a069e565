/*
 * Lets the user narrow a sample range on a floating track, either by pressing at its two ends or
 * by dragging the thumb with the selected band around it. The widget turns mouse positions into
 * values and paints; RangoSlider holds the numbers. A press stores a pick through Presiona, and
 * the release runs Desplaza, which settles the selection and writes it into the chart parameters.
 * Showing the widget reloads it from Desde and Hasta, which the caller sets before.
 */
#include "dialogs/Slider.h"

#include "core/config/ParamGrafica.h"
#include "dialogs/FormSupport.h"
#include "platform/vb/Convert.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vt {

namespace {

qint32 round(double v)
{
    return vt::vb::CLng(v);
}

constexpr double kTrackInset = 120;  // twips from either end of the control

} // namespace

void RangoSlider::Carga(double desde, double hasta)
{
    if (desde >= Max)
        Max = round(desde) + 1;
    Min = round(desde);
    Max = round(hasta);
    // About ten ticks over the range: 1 to 100 gives 99 / 10 = 9.9, so a tick every 10.
    if ((static_cast<double>(Max) - Min) / 10 >= 1)
        TickFrequency = round((static_cast<double>(Max) - Min) / 10);
    // The thumb starts in the middle of the full selection; for 1 to 100 that is 50.5, rounded to
    // 50.
    Value = round((static_cast<double>(Min) + Max) / 2);
    SelStart = Min;
    SelLength = Max - Min;
}

qint32 RangoSlider::ValorEn(double x, double ancho) const
{
    // The track is the width less both insets: at 5970 twips, x = 2985 lies halfway and gives 50
    // in a range of 1 to 100. The width must exceed 240 twips, and positions beyond the track give
    // values outside the range.
    return round(Min + (x - kTrackInset) / (ancho - 2 * kTrackInset) * (static_cast<double>(Max) - Min));
}

void RangoSlider::Presiona(qint32 v)
{
    // The first press collapses the band to v; the release then stores v as both ends until a
    // second press completes the pair.
    if (Primero == 0) {
        if (v == Value)
            return;
        Primero = v;
        Value = v;
        SelLength = 0;
        return;
    }
    Segundo = v;
    if (Segundo < Primero)
        std::swap(Primero, Segundo);
    // Two presses at the minimum would give an empty range, so the second end moves up one: 1 and
    // 1 become 1 and 2.
    if (Primero == Segundo && Primero == Min) {
        Segundo = Min + 1;
        if (Segundo == Max)
            Primero = Max - 1;
    }
}

void RangoSlider::Desplaza()
{
    // Both picks are present: presses at 40 and 20 arrive here as 20 and 40, giving start 20,
    // length 20 and thumb 30. Clearing them makes the next press a first one.
    if (Primero >= 1 && Segundo >= 1) {
        SelStart = Primero;
        SelLength = Segundo - Primero;
        Value = round(SelStart + SelLength / 2.0);
        Primero = 0;
        Segundo = 0;
    } else {
        // Otherwise the band keeps its length and centres on the thumb, stopping at the ends. With
        // range 1 to 100 and length 20, a thumb at 5 gives start 1 and thumb 11; at 97 it gives
        // start 80 and thumb 90.
        const double half = SelLength / 2.0;
        if (Value - half >= Min && Value + half <= Max) {
            SelStart = round(Value - half);
        } else if (Value - half < Min) {
            SelStart = Min;
            Value = round(SelStart + half);
        } else {
            SelStart = Max - SelLength;
            Value = round(SelStart + half);
        }
    }
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.MuestraDesde = SelStart;
    p.MuestraHasta = SelStart + SelLength;
}

Slider::Slider(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Slider"));
    setWindowTitle(QStringLiteral("SliderRange"));
    // Callers set the width to suit the chart; the height stays.
    setFixedHeight(forms::Px(300));
    resize(forms::Px(5970), forms::Px(300));
    setAutoFillBackground(true);
}

Slider& Slider::Instance()
{
    static Slider* form = new Slider();
    return *form;
}

void Slider::Form_Load()
{
    sld1.Carga(Desde, Hasta);
    update();
}

void Slider::showEvent(QShowEvent* e)
{
    Form_Load();
    QWidget::showEvent(e);
}

int Slider::thumbX() const
{
    const double inset = forms::Px(kTrackInset);
    // A span of at least 1 avoids dividing by zero when both bounds are equal.
    const double span = std::max(1, sld1.Max - sld1.Min);
    return static_cast<int>(inset + (sld1.Value - sld1.Min) / span * (width() - 2 * inset));
}

void Slider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double inset = forms::Px(kTrackInset);
    const double span = std::max(1, sld1.Max - sld1.Min);
    auto xOf = [&](double v) { return inset + (v - sld1.Min) / span * (width() - 2 * inset); };
    const int mid = height() / 2;
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(QRectF(inset, mid - 2, width() - 2 * inset, 4));
    // The selection band.
    p.setBrush(palette().color(QPalette::Highlight));
    p.drawRect(QRectF(xOf(sld1.SelStart), mid - 3, xOf(sld1.SelStart + sld1.SelLength) - xOf(sld1.SelStart), 6));
    p.setPen(palette().color(QPalette::Dark));
    if (sld1.TickFrequency > 0) {
        for (double v = sld1.Min; v <= sld1.Max; v += sld1.TickFrequency)
            p.drawLine(QPointF(xOf(v), height() - 4), QPointF(xOf(v), height() - 1));
    }
    p.setBrush(palette().color(QPalette::Button));
    const int tx = thumbX();
    p.drawRect(QRect(tx - 4, 1, 8, height() - 6));
}

void Slider::sld1_MouseDown(int x, Qt::KeyboardModifiers mods, const QPoint& global)
{
    const Qt::KeyboardModifiers held = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The window has no title bar, so Shift and drag moves it. The move happens on release, and
    // only if Shift is still held.
    if (held == Qt::ShiftModifier) {
        dragFrom_ = global;
        dragging_ = true;
        return;
    }
    if (held)
        return;
    // The thumb cannot be grabbed while a first pick is pending, because that pick has just put it
    // under the pointer and a second press nearby must still count.
    if (std::abs(x - thumbX()) <= 4 && sld1.Primero == 0) {
        draggingThumb_ = true;
        return;
    }
    sld1.Presiona(sld1.ValorEn(forms::Twips(x), forms::Twips(width())));
    update();
}

void Slider::sld1_MouseUp(Qt::KeyboardModifiers mods, const QPoint& global)
{
    const Qt::KeyboardModifiers held = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (dragging_ && held == Qt::ShiftModifier) {
        move(pos() + (global - dragFrom_));
        dragging_ = false;
        return;
    }
    dragging_ = false;
    draggingThumb_ = false;
    sld1_Scroll();
}

void Slider::sld1_Scroll()
{
    sld1.Desplaza();
    update();
}

void Slider::mousePressEvent(QMouseEvent* e)
{
    sld1_MouseDown(e->position().toPoint().x(), e->modifiers(), e->globalPosition().toPoint());
}

void Slider::mouseMoveEvent(QMouseEvent* e)
{
    if (!draggingThumb_)
        return;
    // The pointer can leave the track during a drag, so the value is held within the bounds before
    // the band follows it.
    sld1.Value = std::clamp(sld1.ValorEn(forms::Twips(e->position().toPoint().x()), forms::Twips(width())),
                            sld1.Min, sld1.Max);
    sld1_Scroll();
}

void Slider::mouseReleaseEvent(QMouseEvent* e)
{
    sld1_MouseUp(e->modifiers(), e->globalPosition().toPoint());
}

} // namespace vt
