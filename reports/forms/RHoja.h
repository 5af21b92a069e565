#pragma once

// The data-sheet report window: the grid-report frame with the report's
// options (data rows, log book, summary, sums, formulas) and its
// capability blocks.

#include "reports/ReporteHoja.h"
#include "reports/forms/MarcoRejilla.h"

class QCheckBox;
class QGroupBox;

namespace vt {

class RHoja : public MarcoRejilla {
    Q_OBJECT
public:
    explicit RHoja(QWidget* parent = nullptr);

    QGroupBox* Frame3;
    QCheckBox* chkDatos;
    QCheckBox* chkBitas;
    QCheckBox* chkResum;
    QCheckBox* chkSumas;
    QCheckBox* chkFormu;
    QGroupBox* Frame4;
    QCheckBox* chkCapCp;
    QCheckBox* chkCapPp;
    QCheckBox* chkCapCm;
    QCheckBox* chkCapCpm;

    // The options as the boxes stand.
    OpcionesHoja Opciones() const;

protected:
    int SeccionTitulo() const override { return 34; }
    void CargaOpciones() override;
    ResultadoReporte Escribe() override;
    bool EsperaAntesDelCorreo() const override { return true; }
};

} // namespace vt
