#pragma once

// What every report window does the same way, whatever it reports on: the
// report language from its language list, the report font kept under its
// caption and shown on its font button, and the mail window offering the
// report file just written.

#include "reports/FuenteReporte.h"

#include <QString>

class QAbstractButton;
class QCheckBox;
class QDateTimeEdit;
class QDialog;
class QGroupBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vt {

namespace grid {
class DataControl;
class TDBGrid;
} // namespace grid

// The controls every report window lays out alike: Frame2 with the data
// selection's button, the report's own frames below it, Frame1 with the
// language list beside them, and the font button, the mail box and the
// report's button in the bottom row.
struct ControlesReporte {
    QGroupBox* Frame2;
    QPushButton* bSelDato;
    QGroupBox* Frame1;
    QListWidget* lstIdioma;
    QPushButton* Letra;
    QCheckBox* chkEMail;
    QPushButton* preparar;     // the default button, named `nombrePreparar`
    QVBoxLayout* raiz;         // the window's layout: rows may follow
    QVBoxLayout* izquierda;    // the left column: frames may go above Frame2
    QVBoxLayout* opciones;     // where a report puts its frames, below Frame2
};
ControlesReporte CreaControlesReporte(QDialog* ventana, const QString& nombrePreparar);

// A push button that Enter leaves alone: the window's default button
// takes it.
QPushButton* CreaBoton(const char* nombre, QWidget* padre);

// A period picker of the customer windows, shown as "d/MM/yyyy H:mm:ss".
QDateTimeEdit* CreaSelectorFecha(const char* nombre, QWidget* padre);
// The pickers on yesterday, from 00:00:00 to 23:59:59.
void SelectoresAyer(QDateTimeEdit& desde, QDateTimeEdit& hasta);

// Frame3 with the three scope buttons bFormato, bMaquina and bProceso, one
// under the other.
struct MarcoAmbito {
    QGroupBox* Frame3;
    QPushButton* bFormato;
    QPushButton* bMaquina;
    QPushButton* bProceso;
};
MarcoAmbito CreaMarcoAmbito(QWidget* ventana);

// When no period was ever chosen (a new installation's selection holds the
// zero date at both ends), ParamGrafica's period becomes the current day up
// to now, as the unattended "D" run takes it, instead of a report of no
// moment.
void PeriodoInicialReporte();

// ParamGrafica.NIdi from the list's current row (row 0 is language 1);
// the program language when no row within 1 to 7 is chosen.
void FijaIdiomaReporte(const QListWidget& lista);

// The window's font from table INFORME under its caption, shown on the
// button. A failing read shows its box naming `donde` and keeps the font.
void CargaLetraReporte(const QString& caption, const QString& donde, FuenteReporte& fuente, QAbstractButton& boton);

// The font dialog; a chosen font is stored under the caption and shown on
// the button. Cancelled: nothing changes.
void CambiaLetraReporte(const QString& caption, FuenteReporte& fuente, QAbstractButton& boton);

// The data-selection dialog over the window's row filter, which it edits;
// the filter as the dialog leaves it. `segundaFecha` offers the optional
// second period.
QString SeleccionaDatos(QWidget* parent, const QString& filtro, bool segundaFecha = false);

// The concepts of the template or letter `arch` in the window's grid over
// its CERTIFI rows: a row made for each concept without one (Text = the
// concept's name), Arch hidden, Conc locked and captioned `caption`, Text
// `anchoTwips` wide. Raises the database layer's errors.
void MuestraConceptos(grid::DataControl& data, grid::TDBGrid& tg, const QString& arch, const QStringList& conceptos,
                      const QString& caption, int anchoTwips);

// The mail window, interactive, with the report-attachment template and
// the file attached; the user completes and sends it or closes it.
void OfreceCorreoReporte(QWidget* parent, const QString& archivo);

} // namespace vt
