#pragma once

// The X-S-R report window: the grid-report frame for the characteristic
// under the cursor, of kind V or A.

#include "reports/forms/MarcoRejilla.h"

namespace vt {

class RepoXSR : public MarcoRejilla {
    Q_OBJECT
public:
    explicit RepoXSR(QWidget* parent = nullptr);

protected:
    int SeccionTitulo() const override { return 35; }
    bool PreparaOpciones() override;
    ResultadoReporte Escribe() override;
};

} // namespace vt
