#pragma once

// The frame of the reports on the open data sheet (data sheet, X-S-R,
// free Pareto, certificates): the data selection, the report language and
// font, the mail box and the Preparar button that writes the report, opens
// it and mails it if asked. Each report window derives from it and gives
// its title, its option controls, its checks and its writer.

#include "reports/FuenteReporte.h"
#include "reports/ReporteAmbito.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace vt {

class MarcoRejilla : public QDialog, public FuenteReporte {
    Q_OBJECT
public:
    // The data selection's extra condition; the main window keeps it for
    // the run and gives it to the window before it shows.
    QString Filtro;
    // The capture grid's current column (N is 0); the characteristic under
    // the cursor is that column less the reserved ones. The main window
    // sets it; without it the cursor stands on no characteristic.
    std::function<int()> ColumnaGrid;
    // The characteristic under the cursor (below 1: a reserved column).
    int ColActual = 0;
    // The report file of the last run that wrote one.
    QString adjuntar;

    QGroupBox* Frame2;
    QPushButton* bSelDato;
    QGroupBox* Frame1;
    QListWidget* lstIdioma;
    QPushButton* Letra;
    QCheckBox* chkEMail;
    QPushButton* Preparar;

    void Form_Load();
    void bSelDato_Click();
    void Letra_Click();
    void Preparar_Click();

    // ColActual from the grid's current column.
    void FijaColActual();

protected:
    MarcoRejilla(const QString& nombre, QWidget* parent);

    // The window's caption and the report's title: item 0 of this section.
    virtual int SeccionTitulo() const = 0;
    // The window's own captions and option settings at load.
    virtual void CargaOpciones() {}
    // The report's own settings and checks once the language is set; false
    // when nothing is to be written (no file, no view, no mail).
    virtual bool PreparaOpciones() { return true; }
    // Writes the report file; `escrito` false when it failed (the box has
    // been shown) and there is nothing to open or mail.
    virtual ResultadoReporte Escribe() = 0;
    // The data-sheet report lets the document's application start before
    // the mail window takes the screen.
    virtual bool EsperaAntesDelCorreo() const { return false; }
    // Where a report puts its option frames, between the data selection
    // and the language list.
    QVBoxLayout* opciones_;

    void showEvent(QShowEvent* e) override;

private:
    bool cargada_ = false;
};

} // namespace vt
