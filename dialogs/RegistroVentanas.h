#pragma once

#include <QWidget>

#include <functional>

// Which window each chart kind (1 to 30) opens. The chart, analysis and
// sampling windows register their own constructor; a kind with none keeps
// its menu item disabled and its button hidden.
namespace vt {

class VentanaGrafica;

using ConstructorVentana = std::function<VentanaGrafica*(QWidget* parent)>;

// Kinds outside 1 to 30 are refused (false). A second registration of a
// kind replaces the first; an empty constructor removes it.
bool RegistraVentana(int tipo, ConstructorVentana constructor);
// The kind opens a new `Ventana` made with its parent alone.
template <typename Ventana>
bool RegistraVentana(int tipo)
{
    return RegistraVentana(tipo, [](QWidget* parent) -> VentanaGrafica* { return new Ventana(parent); });
}
bool HayVentana(int tipo);
// A new window of the kind, loaded (see VentanaGrafica), or nullptr when
// the kind has none.
VentanaGrafica* CreaVentana(int tipo, QWidget* parent = nullptr);
// Forgets every registration.
void BorraRegistroVentanas();

} // namespace vt
