#pragma once

#include "core/config/ParamGrafica.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vt {

// The accept steps of the chart option dialogs, on the texts as typed.
// "PxGr": the numeric value, 0 (automatic) when not above 0.
qint32 PuntosPorGrafica(const QString& texto);
// "Tics": the numeric value, at least 1.
qint16 MarcaCada(const QString& texto);
// "DspGr": the first letter of the grouping entry, "D" when it is not one
// of "MWDTSHI".
QString LetraAgrupacion(const QString& texto);
// "NIdi": the language list's row + 1, or IdiomaActual outside 1 to 7.
qint16 IdiomaGrafica(int fila);
// "Limi" and the stage ("H" or "C"); pre-control charts always draw and
// test the tolerance against their historical limits.
struct LimitesElegidos {
    QString Limi;
    QString Etapa;
};
LimitesElegidos LimitesGrafica(const QString& tipGra, bool especificacion, bool nominales);
// "Lambda" from the weight of the previous EWMA value (0 to 0.99 typed):
// 1 - weight, kept within 0.01 to 1.
double PonderacionEWMA(const QString& texto);
// "CStrat" and "NGru" from the strata column and the "a-b" characters.
void EstratosGrafica(ParamGraficaT& p, const QString& columna, const QString& caracteres);
// The subgroup size typed, at least 1.
int TamanoSubgrupo(const QString& texto);
// What the chart settings dialogs share: the captions of the language
// frame, the check that saves the settings and the OK button, and the
// language list filled with the chart language `nIdi` chosen.
void RotulosIdiomaGuardar(QGroupBox* idioma, QListWidget* lista, QCheckBox* guardar, QPushButton* aceptar, int nIdi);

// The limits, scale, options and language of a control chart, written to
// Parametros().ParamGrafica on accept (and to GrafParm.OMX with "Guardar").
class DialGVar : public QDialog {
    Q_OBJECT
public:
    explicit DialGVar(QWidget* parent = nullptr);

    QString TipGra;
    int TamSG = 1;
    QString Etapa = QStringLiteral("H");
    QStringList CaracLista;

    QGroupBox* Frame3;
    QRadioButton* LimH;
    QRadioButton* LimN;
    QCheckBox* chkLimE;
    QCheckBox* chkAjuLimit;
    QLabel* Label9;
    QLineEdit* STam;
    QCheckBox* chkSbgHor;
    QGroupBox* Frame4;
    QRadioButton* EscF;
    QRadioButton* EscR;
    QRadioButton* EscA;
    QRadioButton* EscC;
    QLineEdit* EscFec;
    QLineEdit* EscCol;
    QLabel* Label4;
    QLineEdit* txtPxGr;
    QLabel* Label5;
    QLineEdit* EscMarca;
    QCheckBox* EscGri;
    QGroupBox* Frame5;
    QCheckBox* opcAla;
    QCheckBox* opcBit;
    QCheckBox* opcRange;
    QCheckBox* opcHisH;
    QPushButton* bWeco;
    QGroupBox* Frame1;
    QListWidget* lstIdioma;
    QGroupBox* fraAtr;
    QLabel* Label8;
    QComboBox* cboCarac;
    QLabel* Label1;
    QComboBox* cboDspGr;
    QGroupBox* fraStrat;
    QLabel* lblStra1;
    QComboBox* cboCarac2;
    QLabel* lblStra2;
    QLineEdit* txtNivAgr;
    QCheckBox* chkGuardar;
    QPushButton* bAceptar;

    void Form_Load();
    void Esc_Click();
    void chkLimE_Click();
    void STam_Change();
    void bWeco_Click();
    void bAceptar_Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override; // no control box: Esc does not close it
};

// The options of the EWMA chart; the subgroup size and stage mode are those
// of column ColAbs of Globales().Caracteristicas.
class DialEWMA : public QDialog {
    Q_OBJECT
public:
    explicit DialEWMA(QWidget* parent = nullptr);

    int ColAbs = 0;

    QGroupBox* Frame3;
    QRadioButton* LimH;
    QRadioButton* LimN;
    QLabel* Label9;
    QLineEdit* STam;
    QLabel* Label1;
    QComboBox* cboLambda;
    QGroupBox* Frame4;
    QRadioButton* EscF;
    QRadioButton* EscR;
    QRadioButton* EscA;
    QRadioButton* EscC;
    QLineEdit* EscFec;
    QLineEdit* EscCol;
    QLabel* Label4;
    QLineEdit* txtPxGr;
    QLabel* Label5;
    QLineEdit* EscMarca;
    QCheckBox* EscGri;
    QGroupBox* Frame5;
    QCheckBox* OpcAla;
    QCheckBox* OpcBit;
    QGroupBox* Frame1;
    QListWidget* lstIdioma;
    QCheckBox* Check1;
    QPushButton* BGVarConfOk;

    void Form_Load();
    void Esc_Click();
    void BGVarConfOk_Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;
};

} // namespace vt
