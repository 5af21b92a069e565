#include "charts/forms/VentanaPeriodos.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/HerramientasPunto.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>

namespace vt {

VentanaPeriodos::VentanaPeriodos(const QString& nombre, QWidget* parent) : VentanaCaracteristica(nombre, parent) {}

QString VentanaPeriodos::ColumnaEscala() const
{
    return ColumnaEscalaDe(Contexto.CaracVentana);
}

bool VentanaPeriodos::LeeYCalcula(bool leer, bool& nueva)
{
    nueva = false;
    if (leer || !hayFilas_) {
        calculada_ = false;
        if (!LeeFilas(false))
            return false;
    }
    if (!calculada_) {
        Calcula();
        calculada_ = nueva = true;
    }
    return true;
}

void VentanaPeriodos::ClicPunto(Qt::MouseButton boton, double x, double)
{
    if (boton != Qt::LeftButton || ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return;
    const qint32 punto = PuntoEnRanuras(Geometria.ranuras(), x);
    if (punto < 1 || !LeeFilas(true))
        return;
    SacaAlarma(punto, true);
    CierraFilas();
}

bool VentanaPeriodos::OpcionesDe(const QString& clave)
{
    ArregloCaracteristicas& c = Globales().Caracteristicas;
    if (ColAbs < 1 || ColAbs >= c.size())
        return false;
    return OpcionesControl(clave, c[ColAbs], &c);
}

DibujoPeriodos VentanaPeriodos::Disposicion(int seccion, const QString& mascara, const FilasCarta& f,
                                           const GruposPeriodoT& grupos)
{
    EstadoGlobal& g = Globales();
    ParamGraficaT& pg = Parametros().ParamGrafica;
    AjustaPxGr(grupos.size());
    const bool imprimiendo = Graficas().Imprimiendo;
    const int itemPeriodo = ItemNombrePeriodo(pg.DspGr);
    const bool conPeriodo = itemPeriodo > 0 && vb::UCase(vb::Left(pg.DspGr, 1)) != QLatin1String("S");
    const int idx = ColAbs;
    const QString tEsc = pg.TEsc, pEsc = pg.PEsc;
    return DibujoPeriodos{
        .param = pg,
        .tics = &pg.Tics,
        .mini = !imprimiendo && g.DerechosUsuario.tiene(Derecho::Monitor),
        .imprimiendo = imprimiendo,
        .decimales = CaracGrafica.Decimales,
        .lados = CaracGrafica.LadosLimite,
        .pxGr = pg.PxGr,
        .titulo = QString(),
        .nombrePeriodo = conPeriodo ? Texto(pg.NIdi, itemPeriodo, 12) : QString(),
        .texto = [&pg, seccion](int item) { return Texto(pg.NIdi, item, seccion); },
        .formato = [mascara](double v) { return vb::Format(v, mascara); },
        .formatoRazon = nullptr,
        .encabezado =
            [this, idx, &f] {
                DibujaEncabezadoVentana(*this, SufijoTitulo, CaracGrafica, idx, f.N.front(), f.N.back(),
                                        f.FECHA.front(), f.FECHA.back());
            },
        .etiqueta =
            [&f, &grupos, tEsc, pEsc](qint32 k) {
                if (k < 1 || k > grupos.size())
                    return QString();
                const size_t i = size_t(grupos.primera(k));
                FilaEtiqueta fe;
                fe.Fecha = vb::FromDate(f.FECHA[i]);
                fe.Turno = f.TURNO[i];
                fe.N = f.N[i];
                fe.Columna = f.escala[i];
                return EtiquetaEjeX(tEsc, pEsc, fe, k);
            },
    };
}

EntradaAlarma VentanaPeriodos::EntradaMensaje(VentanaAlarma ventana, const FilasCarta& f,
                                              const GruposPeriodoT& grupos, int punto) const
{
    EntradaAlarma e = EntradaAlarmaVentana(ventana, f, CaracGrafica, punto);
    // The groups as the chart formed them: the same keys, as texts.
    e.periodos = TextosClavePeriodo(f, grupos.periodo());
    return e;
}

PeticionMensaje VentanaPeriodos::Peticion(const QString& ventana, const MensajeAlarma& m) const
{
    PeticionMensaje p;
    p.ventana = ventana;
    p.mensaje = m;
    p.ColAbs = qint16(ColAbs);
    p.datos = Contexto.RsVentana;
    p.caracteristica = CaracGrafica;
    return p;
}

} // namespace vt
