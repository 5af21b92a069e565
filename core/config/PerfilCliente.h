#pragma once

#include <QString>

namespace vt {

// The customer whose own behaviour this installation carries: the Morvel
// reports and router line, or the channel rules of one of the two Carvelle
// plants.
enum class ClientePerfil { Ninguno, Morvel, CarvellePlanta1, CarvellePlanta2 };

// The customer profile: switches of one plant's build, read at start-up
// from OMx/VTPerfil.OMX ("EcoValor=1", "Cliente=Morvel", ...); absent or
// unreadable, all off and no customer. The main program and the serial
// router read the same file.
struct PerfilClienteT {
    bool EcoValor = false;
    bool FondoTSTV = false;
    bool PesoPromedio = false;
    ClientePerfil Cliente = ClientePerfil::Ninguno;
};
PerfilClienteT LeePerfilCliente(const QString& rutaConf);

} // namespace vt
