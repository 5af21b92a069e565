#pragma once

// The frame of the scope reports: a scope of formats, machines and
// processes, the data selection, the report language and font, and the
// Preparar button that writes the report, opens it and mails it if asked.
// Each report window derives from it and gives its title, its option
// controls and its report procedure. With Modo "AUTO" the window runs by
// itself at its first activation (every format, machine and process, the
// period of the command line up to now), puts the report's mail in the
// outbox and closes 5 seconds later.

#include "reports/FuenteReporte.h"
#include "reports/ReporteAmbito.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace vt {

class MarcoReporte : public QDialog, public FuenteReporte {
    Q_OBJECT
public:
    // Set and read by name by the other windows; they keep their values.
    QString Modo;            // "AUTO": unattended; anything else interactive
    QString Filtro;          // the data selection's extra condition
    QString adjuntar;        // the report file of the last run

    // The unattended run's mail: To, CC and the period letter of the
    // command line (arguments 2, 3 and 4).
    QString Para, Copia, Periodo;

    QGroupBox* Frame3;
    QPushButton* bFormato;
    QPushButton* bMaquina;
    QPushButton* bProceso;
    QGroupBox* Frame2;
    QPushButton* bSelDato;
    QGroupBox* Frame1;
    QListWidget* lstIdioma;
    QPushButton* Letra;
    QCheckBox* chkEMail;
    QPushButton* bPreparar;
    QLabel* Label3;
    QTimer* Timer1;

    void Form_Load();
    void Form_Activate();
    void Timer1_Timer();
    void bFormato_Click();
    void bMaquina_Click();
    void bProceso_Click();
    void bSelDato_Click();
    void Letra_Click();
    void bPreparar_Click();

    // What the last unattended run came to (estado_reporte): the status the
    // program ends with once the window is gone.
    int EstadoAuto() const;

protected:
    MarcoReporte(const QString& nombre, QWidget* parent);

    // The report's title text (language text `item` of `seccion`), in the
    // current language for the caption, in the report language for the file.
    virtual int ItemTitulo() const = 0;
    virtual int SeccionTitulo() const = 0;
    // The window's own option controls, set at load from the program's
    // state (unattended: their defaults) and copied back by Preparar.
    virtual void CargaOpciones(bool automatico) { (void)automatico; }
    virtual void GuardaOpciones() {}
    // The report procedure: writes the file for the context.
    virtual ResultadoReporte Procedimiento(const ContextoReporte& c) = 0;
    // Where a report puts its option frame, between the scope and the language.
    QVBoxLayout* opciones_;
    // The minimum count of values the reports of statistics ask for a
    // characteristic's rows: a centred box of six characters holding "2",
    // after its caption `rotulo`, in the options.
    QLineEdit* CajaMinimo(QLabel*& rotulo);
    // A fixed window on white in the report windows' bold small face, with
    // no minimise or maximise button.
    void VentanaFijaBlanca();

    void showEvent(QShowEvent* e) override;

private:
    void Alcance(const QString& tipo);
    void Captions();
    void Progreso(const QString& texto);
    void EnviaAuto();

    bool activada_ = false;
    bool periodoMal_ = false;
    ResultadoReporte resultado_;
    QString idCorreo_;       // the unattended mail in the outbox
    bool intentado_ = false;
};

} // namespace vt
