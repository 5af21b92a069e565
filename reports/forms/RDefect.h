#pragma once

// The defects report window: the scope frame without options of its own.

#include "reports/forms/MarcoReporte.h"

namespace vt {

class RDefect : public MarcoReporte {
    Q_OBJECT
public:
    explicit RDefect(QWidget* parent = nullptr);

protected:
    int ItemTitulo() const override { return 0; }
    int SeccionTitulo() const override { return 38; }
    ResultadoReporte Procedimiento(const ContextoReporte& c) override;
};

} // namespace vt
