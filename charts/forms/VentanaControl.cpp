/*
 * Gives control charts their row reading, alarm messages, slots, heading and point notes. Rows are
 * read into filas_, which the heading, the notes and the messages share. A click or a queued alarm
 * reads them again and leaves them open while the message is shown, then closes them.
 */
#include "charts/forms/VentanaControl.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/NotasBitacora.h"
#include "charts/forms/MensajeAlarma.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace vt {

VentanaControl::VentanaControl(const QString& nombre, QWidget* parent) : VentanaCaracteristica(nombre, parent) {}

EntradaAlarma VentanaControl::EntradaMensaje(VentanaAlarma ventana, int punto) const
{
    return EntradaAlarmaVentana(ventana, filas_, CaracGrafica, punto);
}

void VentanaControl::SacaAlarma(int punto, bool clic)
{
    MuestraAlarmaVentana(ComponeMensaje(punto), CaracGrafica, clic);
}

bool VentanaControl::LeeFilas(bool abiertas)
{
    etiquetas_.clear();
    hayFilas_ = LeeFilasCarta(Contexto, Filtro, &Estrato, CaracGrafica.ClaveCar, ColumnaEscalaDe(Contexto.CaracVentana),
                              !abiertas, filas_);
    return hayFilas_;
}

// Messages wait for the event loop, so no modal window opens in the middle of a drawing. If points
// 4, 7 and 9 ask before it runs, one timer is started and only 9 is shown.
void VentanaControl::PideAlarma(qint32 punto)
{
    alarmasPedidas.append(punto);
    if (alarmaPendiente_)
        return;
    alarmaPendiente_ = true;
    QPointer<VentanaControl> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the message, so a request made while the modal window is open can start a
        // new timer.
        self->alarmaPendiente_ = false;
        if (self->alarmasPedidas.isEmpty())
            return;
        const qint32 ultimo = self->alarmasPedidas.last();
        if (self->LeeFilas(true))
            self->SacaAlarma(ultimo);
        // The window may have been destroyed while the message was open, hence the second test.
        if (self)
            self->CierraFilas();
    });
}

void VentanaControl::TituloMonitor(int seccion)
{
    setWindowTitle(Texto(Globales().IdiomaActual, 0, seccion) + QStringLiteral(" (") + CaracGrafica.ClaveCar
                   + QLatin1Char(')'));
}

RanurasGrafica VentanaControl::RanurasCeldas(qint32 holgura, qint32 ultimoPunto) const
{
    RanurasGrafica r;
    // Only the size of the setting counts here: -25 gives 25 points.
    r.puntosPorGrafica = std::abs(PxGrLocal);
    r.extra = holgura;
    r.izquierda = r.desde = 60;
    r.derecha = r.hasta = 502;
    r.ultimoPunto = ultimoPunto;
    return r;
}

std::function<QString(double)> VentanaControl::FormatoValor() const
{
    const QString mascara = FormatoValorDe(CaracGrafica.Decimales);
    return [mascara](double v) { return vb::Format(v, mascara); };
}

// The column is fixed now but the rows are read when the function runs. By then filas_ must hold
// at least one row, since front and back need one, and the window must still exist.
std::function<void()> VentanaControl::Encabezado()
{
    const int idx = ColAbs;
    return [this, idx] {
        DibujaEncabezadoVentana(*this, SufijoTitulo, CaracGrafica, idx, filas_.N.front(), filas_.N.back(),
                                filas_.FECHA.front(), filas_.FECHA.back());
    };
}

void VentanaControl::NotasPuntos(const PuntosEtapa& p, const std::vector<qint32>& renglones, qint32 puntos, int izq,
                                 int arr, int der, int aba, int extra, double max, double min, int n) const
{
    BitacorasPorFila bitacoras;
    QList<qint64> filas;
    // Each entry goes into filas even if its number is 0 or its row is not found, so positions
    // still match the points; such an entry just has no note.
    for (qint32 nf : renglones) {
        filas << nf;
        const qsizetype i = nf > 0 ? filas_.posicion(nf) : -1;
        if (i >= 0)
            bitacoras.insert(nf, filas_.BITACORA[size_t(i)]);
    }
    NotasBitacoraPuntos(p, 1, izq, arr, der, aba, puntos, extra, max, min, bitacoras, CaracGrafica.ClaveCar, filas,
                        n);
}

// Only the left button on a valid column counts. The rows are opened after the point is known, so
// a click outside the slots costs no query.
void VentanaControl::ClicPunto(Qt::MouseButton boton, double x, double)
{
    if (boton != Qt::LeftButton || ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return;
    const qint32 punto = PuntoEnRanuras(Ranuras(), x);
    if (punto < 1 || !LeeFilas(true))
        return;
    SacaAlarma(punto, true);
    CierraFilas();
}

} // namespace vt
