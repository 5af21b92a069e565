/*
 * Holds the steps shared by windows that chart one characteristic: loading it from the context,
 * checking its kind and naming its stage mode. CargaCaracteristica has to come first, because the
 * kind check and the notice read CaracGrafica.
 */
#include "charts/forms/VentanaCaracteristica.h"

#include "charts/Dibujo.h"
#include "core/Globales.h"
#include "platform/vb/Strings.h"

namespace vt {

VentanaCaracteristica::VentanaCaracteristica(const QString& nombre, QWidget* parent) : ChartWindow(nombre, parent) {}

QString VentanaCaracteristica::Texto(int idioma, int item, int seccion)
{
    return Globales().TablaIdioma.text(idioma, item, seccion);
}

bool VentanaCaracteristica::EsNominal(const RegCaracteristica& c)
{
    return vb::UCase(vb::Trim(c.Etapa)) == QLatin1String("C");
}

// Looks in the context rather than in CaracGrafica, so it also works before loading; a ColAbs
// outside 1 to size - 1 gives an empty text.
QString VentanaCaracteristica::ModoEtapa() const
{
    const ArregloCaracteristicas& c = Contexto.CaracVentana;
    if (ColAbs < 1 || ColAbs >= c.size())
        return QString();
    return EsNominal(c[ColAbs]) ? QStringLiteral("C") : QStringLiteral("H");
}

bool VentanaCaracteristica::CargaCaracteristica(bool leer)
{
    return CaracteristicaDeContexto(leer || !hayFilas_, CaracGrafica);
}

void VentanaCaracteristica::AvisoCaracteristica(int item, int seccion) const
{
    Destino().Print(CaracGrafica.ClaveCar + QStringLiteral(": ") + Texto(Globales().IdiomaActual, item, seccion));
}

// The kind is compared in upper case, so the entries of clases must be upper case too.
bool VentanaCaracteristica::ClaseAdmitida(const QStringList& clases, int item) const
{
    if (clases.contains(vb::UCase(vb::Trim(CaracGrafica.TipoAnalisis))))
        return true;
    AvisoCaracteristica(item, 12);
    return false;
}

void VentanaCaracteristica::CierraFilas()
{
    CierraRsVentana();
}

} // namespace vt
