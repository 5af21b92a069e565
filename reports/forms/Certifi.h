#pragma once

// The certificate window: a template of the certificate folder, its
// concept values in a grid written back to CERTIFI row by row, the data
// selection, and Prepare, which writes a text certificate and shows it in
// the viewer (without printing or export when one of its alarms held).

#include "platform/grid/DataControl.h"
#include "reports/FuenteReporte.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {

namespace grid {
class TDBGrid;
}

class Certifi : public QDialog, public FuenteReporte {
    Q_OBJECT
public:
    explicit Certifi(QWidget* parent = nullptr);
    ~Certifi() override;

    // The certificate's row filter, edited through the data selection.
    QString Filtro;
    // The characteristic of the grid's current column (column - 5), set by
    // the caller before showing the window.
    int ColActual = 0;

    QComboBox* ComboCCC;
    grid::TDBGrid* TG;
    grid::DataControl Data1;
    QPushButton* bSelDato;
    QPushButton* Preparar;
    QCheckBox* chkSaveAs;
    QLineEdit* txtSaveAs;
    QLabel* lblName;

    // The concepts of the template chosen last, and the certificate
    // file written last (empty when the last Prepare wrote none).
    QStringList Conceptos;
    QString ArchivoCertificado;

    void Form_Load();
    void ComboCCC_Click();
    void bSelDato_Click();
    void Preparar_Click();

    // Set when the last Prepare's alarm held (the viewer then neither
    // prints nor exports); the viewer's switches as it was shown.
    bool MarcaAlarma = false;
    bool VisorSinImpresion = false;

private:
    void Coloca();
    // The trimmed name when it is a template listed in the folder;
    // otherwise text 1/6 is shown and the result is empty.
    QString PlantillaElegida();
    QStringList listadas_;
};

} // namespace vt
