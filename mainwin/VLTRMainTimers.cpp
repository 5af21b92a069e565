// The main window's timers and its window menu: the auto refresh, the
// sample-due timer with the shift ends and the range monitor, the monitor
// refresh, and tiling and cascading the chart windows.

#include "mainwin/VLTRMain.h"

#include "dialogs/VentanaGrafica.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "mainwin/Temporizadores.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace vt {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Places a window's outer frame at a rectangle in twips.
void ColocaMarco(QWidget* w, const QRectF& twips, bool conAlto)
{
    if (w->isMinimized() || w->isMaximized()) {
        w->showNormal();
        // The window manager restores the window's earlier normal geometry
        // when it handles the change of state, after the placement below:
        // the placement is made once more when that is done.
        QTimer::singleShot(250, w, [w, twips, conAlto] { ColocaMarco(w, twips, conAlto); });
    }
    const QRect marco = w->frameGeometry(), cliente = w->geometry();
    const int extraAncho = marco.width() - cliente.width(), extraAlto = marco.height() - cliente.height();
    w->move(forms::Px(twips.left()), forms::Px(twips.top()));
    const int ancho = std::max(1, forms::Px(twips.width()) - extraAncho);
    const int alto = conAlto ? std::max(1, forms::Px(twips.height()) - extraAlto) : w->height();
    w->resize(ancho, alto);
}

} // namespace

void VLTRMain::ConectaTemporizadores()
{
    ConectaPie();
    Timer3 = new QTimer(this);
    Timer3->setSingleShot(true);
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });
    AreaTrabajo = [] {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    };
    if (QAction* a = items.value(QStringLiteral("MTempor"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] { MTempor_Click(); });
    }
    if (QAction* a = items.value(QStringLiteral("MRecalc")))
        connect(a, &QAction::triggered, this, [this] { MRecalc_Click(); });
    const QList<QPair<const char*, void (VLTRMain::*)()>> ventana{{"MVMosaico", &VLTRMain::MosaicoVentanas},
                                                                  {"MVCascada", &VLTRMain::MVCascada_Click},
                                                                  {"MActualizar", &VLTRMain::MActualizar_Click}};
    for (const auto& [nombre, accion] : ventana)
        if (QAction* a = items.value(QLatin1String(nombre))) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, [this, accion = accion] { (this->*accion)(); });
        }
}

void VLTRMain::ProgramaRefrescoMonitor(int ms)
{
    RefrescoMonitorPendiente = true;
    Timer3->start(ms);
}

void VLTRMain::RefrescaTabla2()
{
    vb::SetMousePointer(vb::pointer::Hourglass);
    const int col = Table2->Col();
    db::Recordset& rs = Data2.Recordset();
    // The grid's row is the record it stands on: the recordset's own
    // position follows whoever read it last.
    const qint64 posicion = rs.isOpen() && !Table2->onNewRowLine() && Table2->Row() >= 0 ? Table2->Row() + 1 : -1;
    try {
        if (rs.isOpen()) {
            // The columns keep their layout: only the rows are read again.
            rs.Requery();
            Table2->Refresh();
            ++Seleccion().CambiosHoja;
            if (posicion >= 1 && posicion <= rs.RecordCount()) {
                rs.setAbsolutePosition(posicion);
                Table2->setRow(int(posicion - 1));
            }
            Table2->setCol(col);
        }
    } catch (const LayerError&) {
        vb::SetMousePointer(vb::pointer::Default);
        throw;
    }
    vb::SetMousePointer(vb::pointer::Default);
}

void VLTRMain::ActualizaT()
{
    try {
        RefrescaTabla2();
    } catch (const LayerError&) {
        // The refresh is tried again at the next tick; nothing is shown.
    }
    // Each chart redraws as it is activated; the main window ends in front.
    for (VentanaGrafica* v : VentanaGrafica::Abiertas())
        v->Muestra();
    show();
    raise();
    activateWindow();
}

void VLTRMain::Timer1_Timer()
{
    if (RefrescoMonitorPendiente) {
        RefrescoMonitorPendiente = false;
        return;
    }
    if (Table2->isVisible() && Table2->Col() > 5)
        ActualizaT();
}

void VLTRMain::Timer2_Timer()
{
    const EstadoGlobal& g = Globales();
    try {
        PlanUpdate();
    } catch (const LayerError&) {
        // PlanUpdate reports its own errors; the tick goes on.
    }
    const QDateTime ahora = vb::ClockNow();
    // The first tick looks back to the timer's start.
    const QDateTime anterior = TickAnterior2.isValid() ? TickAnterior2 : ahora.addMSecs(-Timer2->interval());
    TickAnterior2 = ahora;
    if (g.PoliticaSeguridad.ICiAuTu == 1) {
        const EventosTurno e = EventosEntre(anterior, ahora, Parametros().FinTurno);
        if (e.aviso)
            MensajeTemporal(LangText(4, 54) + kCrLf + LangText(5, 54), ui::Icon::Information, 10);
        if (e.cierre) {
            // The user list's focus closes the sheet and everything below
            // the user; a modal dialog in the way keeps the focus from it.
            ComboOper->setFocus();
            if (QApplication::activeModalWidget())
                ui::MsgBox(LangText(5, 54), ui::Buttons::Ok, ui::Icon::Exclamation, LangText(1, 54));
        }
    }
    const int cada = PerfilCliente.PesoPromedio ? 5 : 20;
    if (++TicksTimer2 >= cada) {
        TicksTimer2 = 0;
        if (!Data2.ConnectionString.isEmpty() && Data2.Recordset().isOpen()) {
            forms::Beep();
            ++RevisionesRango;
            MonitorRangos();
            forms::Beep();
        }
    }
}

void VLTRMain::Timer3_Timer()
{
    RefrescoMonitorPendiente = false;
    Timer3->stop();
    const EstadoGlobal& g = Globales();
    const int i = Table2->Col() - 5;
    if (i < 1 || i >= g.Caracteristicas.size() || vb::Trim(g.Caracteristicas[i].ModoCaptura) != QLatin1String("A"))
        return;
    Seleccion().RefrescandoMonitor = true;
    ActualizaG(QStringLiteral("Todas"));
    MosaicoVentanas();
    Seleccion().RefrescandoMonitor = false;
    show();
    raise();
    activateWindow();
}

void VLTRMain::MTempor_Click()
{
    QAction* a = items.value(QStringLiteral("MTempor"));
    if (!a)
        return;
    ParamGraficaT& p = Parametros().ParamGrafica;
    try {
        if (a->isChecked()) {
            const QString respuesta =
                ui::InputBox(LangText(79, 0), QString(), vb::CStr(qint64(vb::Int(double(p.TimerIntervalo) / 1000.0))));
            if (respuesta.isEmpty()) {
                a->setChecked(false);
                return;
            }
            const int segundos = SegundosTemporizador(respuesta);
            p.TimerActivo = 1;
            p.TimerIntervalo = float(segundos * 1000);
            GPConfGuarda(DialConf::Pregunta());
            MensajeTemporal(LangText(61, 0) + kCrLf + kCrLf + LangText(63, 0) + u' ' + vb::CStr(segundos)
                                + QStringLiteral(" secs."),
                            ui::Icon::Information, 5);
            Timer1->start(segundos * 1000);
        } else {
            Timer1->stop();
            p.TimerActivo = 0;
            GPConfGuarda(DialConf::Pregunta());
            MensajeTemporal(LangText(62, 0), ui::Icon::Information, 3);
        }
    } catch (const LayerError& e) {
        ReportError(objectName() + QStringLiteral(". MTempor_Click."), ToErrorInfo(e));
    }
}

void VLTRMain::MActualizar_Click()
{
    if (Table2->isVisible() && Table2->Col() > 5)
        ActualizaT();
}

void VLTRMain::MosaicoVentanas()
{
    const QList<VentanaGrafica*> otras = VentanaGrafica::Abiertas();
    const int n = int(otras.size()) + 1;
    const QRect area = AreaTrabajo ? AreaTrabajo() : QRect(0, 0, 1024, 768);
    const double L = forms::Twips(area.left()), T = forms::Twips(area.top());
    const double R = forms::Twips(area.left() + area.width()), B = forms::Twips(area.top() + area.height());
    const Mosaico m = CalculaMosaico(n, L, T, R, B, forms::Twips(frameGeometry().height()));
    if (!m.aplica)
        return;
    ColocaMarco(this, m.principal, m.cambiaAlto);
    for (qsizetype k = 0; k < m.otras.size() && k < otras.size(); ++k)
        ColocaMarco(otras[k], m.otras[k], true);
    raise();
    activateWindow();
}

void VLTRMain::MVCascada_Click()
{
    lower();
    const QList<VentanaGrafica*> otras = VentanaGrafica::Abiertas();
    for (qsizetype k = 0; k < otras.size(); ++k) {
        VentanaGrafica* v = otras[k];
        if (v->isMinimized() || v->isMaximized())
            v->showNormal();
        const QRectF p = PosicionCascada(int(k + 1));
        v->move(forms::Px(p.left()), forms::Px(p.top()));
        v->raise();
    }
}

} // namespace vt
