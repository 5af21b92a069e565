/*
 * Shows a message with an icon and closes by itself when a countdown runs out, unless a press on a
 * drawn strip pauses it or closes the box at once. Mensaje, Icono and Duracion have to be set
 * before the box is shown, because the show event runs Form_Load, which measures the text, sizes
 * the window and starts Timer1. Ticks and strip presses then work on that one timer and on
 * restantes_. The four areas drawn in the strip and the quarters told apart by AccionDeTira must
 * keep the same order.
 */
#include "dialogs/MensaBox.h"

#include "dialogs/FormSupport.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace vt {

using forms::PlaceTwips;
using forms::Px;

namespace {

constexpr double kStripWidth = 1575;
constexpr double kStripHeight = 420;

// Four equal areas: a blank one, play, pause and stop.
QPixmap stripPicture()
{
    QPixmap pm(Px(kStripWidth), Px(kStripHeight));
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = pm.width() / 4.0;
    const double h = pm.height();
    // The symbols take 45 percent of the smaller side of an area, so they stay inside it whatever
    // size Px gives. An area of 26.25 by 28 pixels gives symbols of about 11.8.
    const double s = std::min(w, h) * 0.45;
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(90, 90, 90));
    auto centre = [&](int area) { return QPointF(w * area + w / 2, h / 2); };
    QPointF c = centre(1);
    QPainterPath play;
    play.moveTo(c + QPointF(-s / 2, -s / 2));
    play.lineTo(c + QPointF(s / 2, 0));
    play.lineTo(c + QPointF(-s / 2, s / 2));
    play.closeSubpath();
    p.drawPath(play);
    c = centre(2);
    // Each bar is a third of the symbol wide, which leaves a gap of one third between the two.
    p.drawRect(QRectF(c.x() - s / 2, c.y() - s / 2, s / 3, s));
    p.drawRect(QRectF(c.x() + s / 6, c.y() - s / 2, s / 3, s));
    c = centre(3);
    p.drawRect(QRectF(c.x() - s / 2, c.y() - s / 2, s, s));
    return pm;
}

} // namespace

// Read each time Timer1 starts, so a new value does not touch a countdown already running.
int MensaBox::IntervaloTick = 1000;

// Starts from the struct's defaults and widens only when the widest line passes 4230 twips. A line
// of 6000 gives text 6870, window 7965, strip at 6150 and countdown at 6135. The height is held
// between 1710 and 10500: three lines give 1875, one or two stay at 1710, and from 42 lines on it
// is 10500 and Text1 scrolls.
MedidasMensaBox MideMensaBox(double anchoMaximo, int lineas)
{
    MedidasMensaBox m;
    m.IzquierdaTira = m.AnchoVentana - kStripWidth - 240;
    const double wanted = std::min(anchoMaximo + 870, 9300.0);
    if (m.AnchoTexto < wanted) {
        m.AnchoTexto = wanted;
        m.AnchoVentana = m.AnchoTexto + 1095;
        m.IzquierdaTira = m.AnchoVentana - kStripWidth - 240;
        m.IzquierdaCuenta = m.IzquierdaTira - 15;
    }
    m.AltoVentana = std::clamp(lineas * 225.0 + 1200, 1710.0, 10500.0);
    m.AltoTexto = m.AltoVentana - 660;
    return m;
}

// A boundary belongs to the area on its right: a press at pixel 60 of 105 is 0.571 and pauses,
// while exactly 0.75 closes.
AccionTira AccionDeTira(double f)
{
    if (f < 0.25)
        return AccionTira::Nada;
    if (f < 0.5)
        return AccionTira::Seguir;
    if (f < 0.75)
        return AccionTira::Pausa;
    return AccionTira::Cerrar;
}

// The window hints leave a title bar without a close button.
MensaBox::MensaBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("MensaBox"));
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 9));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Text1 = new QTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setFont(forms::FontOf(QStringLiteral("Calibri"), 9));
    Text1->setLineWrapMode(QTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Text1->setStyleSheet(QStringLiteral("background: white;"));
    Text2 = new QTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Text2->setFrameShape(QFrame::NoFrame);
    Text2->hide();

    // The order must match the codes 16, 32, 48 and 64 in Form_Load, which pairs them by index.
    // All four labels share one place, so no more than one may be visible.
    const QStyle::StandardPixmap kinds[4] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
                                             QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation};
    for (int i = 0; i < 4; ++i) {
        Iconos[i] = new QLabel(this);
        Iconos[i]->setPixmap(style()->standardIcon(kinds[i]).pixmap(Px(480), Px(480)));
        PlaceTwips(Iconos[i], 225, 495, 480, 480);
        Iconos[i]->hide();
    }

    PlayPauseStop = new QLabel(this);
    PlayPauseStop->setObjectName(QStringLiteral("PlayPauseStop"));
    PlayPauseStop->setPixmap(stripPicture());
    PlayPauseStop->installEventFilter(this);

    lblCountDown = new QLabel(QStringLiteral("10"), this);
    lblCountDown->setObjectName(QStringLiteral("lblCountDown"));
    lblCountDown->setAlignment(Qt::AlignCenter);
    lblCountDown->setFont(forms::FontOf(QStringLiteral("Calibri"), 12));
    lblCountDown->setToolTip(QStringLiteral("seconds left"));
    lblCountDown->setAttribute(Qt::WA_TranslucentBackground);

    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &MensaBox::Timer1_Timer);
}

// One box without a parent, built at the first call, which needs the application object to exist,
// and kept until the process ends.
MensaBox& MensaBox::Instance()
{
    static MensaBox* form = new MensaBox();
    return *form;
}

void MensaBox::Form_Load()
{
    Timer1->stop();
    const QStringList lines = Mensaje.split(QLatin1Char('\n'));
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    // A final line break adds an empty last piece to the split that must not count as a line:
    // "a\nb\n" splits into three pieces and counts as two.
    const int count = static_cast<int>(lines.size()) - (Mensaje.endsWith(QLatin1Char('\n')) ? 1 : 0);
    medidas_ = MideMensaBox(forms::Twips(widest), std::max(count, 1));

    setFixedSize(Px(medidas_.AnchoVentana), Px(medidas_.AltoVentana));
    PlaceTwips(Text1, 870, 525, medidas_.AnchoTexto, medidas_.AltoTexto);
    PlaceTwips(PlayPauseStop, medidas_.IzquierdaTira, 60, kStripWidth, kStripHeight);
    // The countdown stands over the strip's first area, the one that does nothing.
    PlaceTwips(lblCountDown, medidas_.IzquierdaCuenta, 60, kStripWidth / 4 + 30, kStripHeight);

    Text1->setPlainText(Mensaje);
    const int icons[4] = {16, 32, 48, 64};
    // An Icono other than the four codes leaves every icon hidden.
    for (int i = 0; i < 4; ++i)
        Iconos[i]->setVisible(Icono == icons[i]);
    forms::Beep();
    if (Duracion > 0) {
        restantes_ = Duracion;
        lblCountDown->setText(vt::vb::CStr(restantes_));
        Timer1->start(IntervaloTick);
    } else {
        // No countdown: nothing to show over the strip, not a stale "0".
        restantes_ = 0;
        lblCountDown->clear();
    }
    Text2->move(Text1->x(), Text1->y() + 1);
    vt::vb::SetMousePointer(vt::vb::pointer::Default);
}

// Loading comes before the base handler, so the shared instance takes on the new message and a
// fresh countdown at each showing.
void MensaBox::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

void MensaBox::Timer1_Timer()
{
    restantes_ -= 1;
    lblCountDown->setText(vt::vb::CStr(restantes_));
    // Compared with "at most zero" because Duracion may hold a fraction: 2.5 counts 1.5, 0.5, -0.5
    // and closes at the third tick.
    if (restantes_ <= 0) {
        Timer1->stop();
        done(QDialog::Accepted);
    }
}

void MensaBox::PlayPauseStop_MouseDown(int x)
{
    switch (AccionDeTira(static_cast<double>(x) / PlayPauseStop->width())) {
    case AccionTira::Nada:
        break;
    case AccionTira::Seguir:
        // restantes_ is kept through a pause, so the count goes on where it stopped. Pressed while
        // running, it begins the current tick anew.
        Timer1->start(IntervaloTick);
        break;
    case AccionTira::Pausa:
        Timer1->stop();
        break;
    case AccionTira::Cerrar:
        Timer1->stop();
        done(QDialog::Accepted);
        break;
    }
}

bool MensaBox::eventFilter(QObject* o, QEvent* e)
{
    if (o == PlayPauseStop && e->type() == QEvent::MouseButtonPress) {
        PlayPauseStop_MouseDown(static_cast<QMouseEvent*>(e)->position().toPoint().x());
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Escape reaches a dialog through reject, so the empty body keeps the box open and the countdown
// running.
void MensaBox::reject()
{
    // No control box and no buttons: only the countdown and the strip close it.
}

} // namespace vt
