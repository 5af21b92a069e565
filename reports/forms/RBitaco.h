#pragma once

// The log-book report window: the scope frame with the four include
// options (rows with a log-book text, with a flagged value, without one,
// with a missing value).

#include "reports/forms/MarcoReporte.h"

#include <array>

class QCheckBox;
class QGroupBox;

namespace vt {

class RBitaco : public MarcoReporte {
    Q_OBJECT
public:
    explicit RBitaco(QWidget* parent = nullptr);

    QGroupBox* Frame4;
    std::array<QCheckBox*, 5> chkIncluir{};   // 1 to 4

protected:
    int ItemTitulo() const override { return 0; }
    int SeccionTitulo() const override { return 36; }
    void CargaOpciones(bool automatico) override;
    void GuardaOpciones() override;
    ResultadoReporte Procedimiento(const ContextoReporte& c) override;
};

} // namespace vt
