#include "dialogs/VentanaGrafica.h"

#include "core/selection/EstadoSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Convert.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace vt {

namespace {

// The windows' own collection, as the form runtime kept its loaded forms:
// a window is in it from its load to its unload.
QList<VentanaGrafica*>& Lista()
{
    static QList<VentanaGrafica*> lista;
    return lista;
}

} // namespace

VentanaGrafica::VentanaGrafica(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Tag = vb::CStr(int(Parametros().ParamGrafica.IndiceGrafica));
    Lista().append(this);
}

VentanaGrafica::~VentanaGrafica()
{
    quitaDeAbiertas();
}

int VentanaGrafica::Tipo() const
{
    if (!vb::IsNumeric(Tag))
        return 0;
    return int(vb::Val(Tag));
}

bool VentanaGrafica::Incrustada() const
{
    const QString p = DataProcType.toUpper();
    return p == ProcBusqueda || p == ProcCertificado;
}

bool VentanaGrafica::Busqueda() const
{
    return DataProcType.toUpper() == ProcBusqueda;
}

void VentanaGrafica::Muestra()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    Traida();
}

QImage VentanaGrafica::MuestraModal()
{
    QImage resultado;
    QPointer<VentanaGrafica> self(this);
    QEventLoop loop;
    connect(this, &VentanaGrafica::descargada, &loop, [&](const QImage& img) { resultado = img; });
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    Muestra();
    if (self)
        loop.exec();
    // Shown again later (a monitor refresh reuses the window), it must not
    // hold every other window without a loop of its own to end it.
    if (self)
        setWindowModality(Qt::NonModal);
    return resultado;
}

void VentanaGrafica::Unload()
{
    close();
}

QList<VentanaGrafica*> VentanaGrafica::Abiertas()
{
    return Lista();
}

void VentanaGrafica::Form_Activate()
{
    auto& sel = Seleccion();
    if (sel.SaltaRedibujo) {
        sel.SaltaRedibujo = false;
        return;
    }
    Redibuja();
}

void VentanaGrafica::Form_Unload()
{
    if (ClipatUnload)
        AlPortapapeles(Picture());
}

void VentanaGrafica::AlPortapapeles(const QImage& picture)
{
    QClipboard* clip = QGuiApplication::clipboard();
    clip->clear();
    if (!picture.isNull())
        clip->setImage(picture);
}

void VentanaGrafica::DibujoTerminado()
{
    if (!AutoUnload || descargaProgramada_)
        return;
    descargaProgramada_ = true;
    QTimer::singleShot(1000, this, &VentanaGrafica::Unload);
}

bool VentanaGrafica::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        const bool r = QWidget::event(e);
        Form_Activate();
        return r;
    }
    return QWidget::event(e);
}

void VentanaGrafica::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
    if (!e->isAccepted() || descargada_)
        return;
    descargada_ = true;
    Form_Unload();
    quitaDeAbiertas();
    emit descargada(Picture());
}

void VentanaGrafica::quitaDeAbiertas()
{
    Lista().removeAll(this);
}

} // namespace vt
