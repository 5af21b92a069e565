#pragma once

// The export window: the current data selection of the open sheet as
// delimited text, to the clipboard or to a file that spreadsheets open.

#include "sheet/Exportacion.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt {

class Export : public QDialog {
    Q_OBJECT
public:
    explicit Export(QWidget* parent = nullptr);

    QGroupBox *Frame1, *Frame2, *Frame3;
    QCheckBox *chkTitulos, *chkCaraProps, *chkNumero, *chkIdenti;
    std::array<QRadioButton*, 4> Separar{};
    QRadioButton *optClipB, *optArchivo;
    QLineEdit* ExpFile;
    QPushButton *bSelDato, *Aceptar;

    // The selection's private filter, handed to the data-selection dialog.
    QString Filtro;
    // The grid column the selection locates its rows by, minus 5.
    int ColActual = 1;
    // The heading texts of the selection chain (station, machine, format,
    // product descriptions).
    std::array<QString, 4> Encabezado;
    // Where the clipboard text goes; the default is the system clipboard.
    std::function<void(const QString&)> Portapapeles;

    void Form_Load(int columnaGrid);
    void optClipB_Click();
    void bSelDato_Click();
    void Aceptar_Click();
    void CopyPortapapeles();
    void ExportArchivo();

    OpcionesExportacion Opciones(bool archivo) const;
    TextosExportacion Textos(bool archivo) const;

private:
    // Locates and opens the selection's rows; false (after its message) when
    // there are none.
    bool AbreSeleccion();
};

} // namespace vt
