#pragma once

#include "charts/CartaGrupo.h"
#include "charts/forms/VentanaControl.h"

#include <QHash>
#include <QString>

#include <vector>

// The group chart window: per subgroup of parallel streams the mean, the
// highest and lowest member and the largest and smallest change, each
// extreme with its member number. Subgroups are taken down the column or,
// with the Horizontal option, across the consecutive columns of one row.
// The computation and layout live in CartaGrupo.
namespace vt {

constexpr int TipoGroup = 7;

class Group : public VentanaControl {
    Q_OBJECT
public:
    explicit Group(QWidget* parent = nullptr);

    CartaGrupo Carta;
    Tabla<qint32> AlarmasGrafica;  // the begun subgroups, left at 0

    MensajeAlarma ComponeMensaje(int punto) const override;
    RanurasGrafica Ranuras() const override;

    // The main procedure.
    void GroupProc(bool leer);

protected:
    void ProcPrincipal(bool leer) override { GroupProc(leer); }
    bool Opciones() override;
    bool LeeFilas(bool abiertas) override;

private:
    // Horizontal subgroups: the union of the n columns from the charted one.
    bool leeHorizontal(bool abiertas);
    bool horizontal_ = false;  // how the rows kept were read
    std::vector<LecturaGrupo> lecturas_;
};

// Registers Group for chart kind 7.
void RegistraGroup();

} // namespace vt
