#pragma once

// The catalog listing window: the caller sets Reporte to one of the
// fourteen listings (NombresListados) and shows it modally. The user picks
// the sort order, a range on the first sort field, up to two selection
// conditions, two title lines and the report font; bPreparar writes the
// listing under _Reports/ and opens it with its application.
//
// Each showing loads the listing's field list and choosers anew; while the
// window is open the controls keep their settings, so several listings can
// be written in one visit. The report font is kept per listing, under the
// window's caption (which names the listing).
//
//   VTCRep w;
//   w.Reporte = QStringLiteral("VTIns");
//   w.exec();

#include "catalogs/CamposListado.h"
#include "reports/InfGenera.h"
#include "reports/FuenteReporte.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt {

class VTCRep : public QDialog, public FuenteReporte {
    Q_OBJECT
public:
    explicit VTCRep(QWidget* parent = nullptr);

    // The listing to write, set before the window is shown.
    QString Reporte;

    // The controls, named as the window names them.
    QGroupBox* Frame3;
    QLineEdit* Titulo1;
    QLineEdit* Titulo2;
    QGroupBox* Frame1[2];
    QComboBox* Combo1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* ClaIni;
    QLineEdit* ClaFin;
    QComboBox* Combo2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QGroupBox* Frame2;
    QComboBox* Combo3;
    QComboBox* cboSelComp1;
    QLineEdit* SelCondi1;
    QComboBox* Combo4;
    QComboBox* cboSelComp2;
    QLineEdit* SelCondi2;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QPushButton* bLetra;
    QPushButton* bPreparar;
    QLabel* lblDoing;

    // The listing's fields, in the order of the four choosers.
    const QList<CampoListado>& Campos() const { return campos_; }

    // Captions, field list, choosers and font for Reporte; run at every
    // showing.
    void Form_Load();
    // The first sort field chosen: a text field gives the range "" to
    // "ZZZZ", a number field "0" to "999999" (the boxes' defaults, which
    // leave the range open), a date field empty boxes.
    void Combo1_Click();
    // The font dialog; the choice (or the unchanged font, when cancelled)
    // is stored for the listing and shown on the button.
    void bLetra_Click();
    // Writes the listing into a new file of the _Reports rule and opens it;
    // a failure opens nothing.
    void bPreparar_Click();
    // Writes the listing of Reporte, as the controls stand, into `ruta`.
    bool InfGenera(const QString& ruta);

    // What the controls ask for, as the engine takes it.
    PeticionListado Peticion() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Progreso(const QString& texto);

    QList<CampoListado> campos_;
};

} // namespace vt
