/*
 * Keeps one table of window constructors indexed by chart kind; a kind has to be registered before
 * CreaVentana can open its window.
 */
#include "dialogs/RegistroVentanas.h"

#include "dialogs/VentanaGrafica.h"

#include <array>

namespace vt {

namespace {

// The table has one slot more than this, so a kind is its own index and slot 0 stays empty.
constexpr int UltimoTipo = 30;

std::array<ConstructorVentana, UltimoTipo + 1>& Tabla()
{
    // Built on first use, so registrations made during static initialization find it ready.
    static std::array<ConstructorVentana, UltimoTipo + 1> tabla;
    return tabla;
}

bool TipoValido(int tipo)
{
    return tipo >= 1 && tipo <= UltimoTipo;
}

} // namespace

bool RegistraVentana(int tipo, ConstructorVentana constructor)
{
    if (!TipoValido(tipo))
        return false;
    Tabla()[std::size_t(tipo)] = std::move(constructor);
    return true;
}

bool HayVentana(int tipo)
{
    return TipoValido(tipo) && bool(Tabla()[std::size_t(tipo)]);
}

VentanaGrafica* CreaVentana(int tipo, QWidget* parent)
{
    if (!HayVentana(tipo))
        return nullptr;
    return Tabla()[std::size_t(tipo)](parent);
}

void BorraRegistroVentanas()
{
    Tabla().fill(ConstructorVentana());
}

} // namespace vt
