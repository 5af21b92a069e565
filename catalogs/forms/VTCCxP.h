#pragma once

// The set-up of one characteristic (a column of a capture format) for one
// machine and one product: kind, sides, decimals, the three specification
// sets, control and validity limits, stage, subgroup size, interval, capture
// mode and instrument, key moves, criticality, cost, texts, the column's
// position and width, a union column's source and the supervisors. A key
// "***" is the generic set-up serving every machine or product without one
// of its own.
//
// The caller sets the public members and shows the window modally:
//
//   VTCCxP w;
//   w.lblMaq = maquina; w.lblMaqD = ...; ... w.DirectoVeltrano = false;
//   w.exec();
//
// Nothing is written until accept: a set-up the machine and product lack is
// shown with its creation values and stored by accept only.

#include "catalogs/ConfiguracionCxP.h"
#include "platform/db/Conexion.h"

#include <QDialog>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt {

class VTCCxP : public QDialog {
    Q_OBJECT
public:
    explicit VTCCxP(QWidget* parent = nullptr);
    ~VTCCxP() override;

    // Set by the caller before showing.
    QString lblMaq, lblMaqD;
    QString lblPro, lblProD;
    QString lblFrm, lblFrmD;
    QString lblCar, lblCarD;
    QString VTCPosic;   // CXFPOSIC of the column
    QString VTCAncho;   // CXFANCHO: "1", "2" or "3"
    bool DirectoVeltrano = false;   // opened by the main window

    // The limits as loaded (or as the history window left them), in the
    // order of LimitesCxP: accept adds a history row when they changed.
    LimitesT LimitesCargados{};

    // The key labels and the descriptions beside them.
    QLabel* lblMaqui;
    QLabel* lblProdu;
    QLabel* lblForma;
    QLabel* lblCarac;
    std::array<QLabel*, 4> lblDesc{};
    std::array<QLabel*, 4> Label0{};
    // Label1(i) as the window's design numbers them (1 nominal row, 2
    // subgroup, 3 stage, 4 to 6 the limit headings, 7 Cp minimum, 8
    // decimals, 10 cost, 11 port, 12 channel, 13 to 16 texts, 17 key after
    // capture, 18 position, 19 width, 21 interval).
    std::array<QLabel*, 22> Label1{};
    std::array<QGroupBox*, 7> Frame{};
    std::array<QRadioButton*, 4> optAnali{};
    std::array<QRadioButton*, 3> opEspec{};
    std::array<QRadioButton*, 2> optEtapa{};
    std::array<QRadioButton*, 3> optCaptu{};
    std::array<QRadioButton*, 3> optCriti{};
    QCheckBox* chkLSup;
    QCheckBox* chkLInf;
    QCheckBox* chkReque;
    QCheckBox* chkBusca;
    QLineEdit *txtLSupE, *txtLMedE, *txtLInfE;
    QLineEdit *txtLSuEB, *txtLMeEB, *txtLInEB;
    QLineEdit *txtLSuEC, *txtLMeEC, *txtLInEC;
    QLineEdit *txtLSupN, *txtMedia, *txtLInfN;
    QLineEdit *txtLSupC, *txtLInfC;
    QLineEdit *txtTSubG, *txtCpMin, *txtMuest, *txtPosic, *txtCosto;
    QLineEdit *txtCatal, *txtConex, *txtCanal, *txtFormu;
    QLineEdit *txtUMaqu, *txtUProd, *txtUForm, *txtUCara;
    std::array<QLineEdit*, 4> txtInfo{};
    std::array<QLineEdit*, 5> txtSuperv{};   // 1 to 4
    QComboBox *cboDecim, *cboAncho, *cboPuert, *cboMover, *cboRetyp;
    QPushButton *cmdCat, *cmdCnx, *cmdTextos;
    QPushButton *bCopiar, *bPegar, *cmdEliminar, *cmdCancel, *cmdAceptar;

    // Loading: captions, keys, the generic rule, the row shown, the newest
    // limits, the supervisors, the paste button's state.
    void Form_Load();
    void cmdAceptar_Click();
    void cmdEliminar_Click();
    void cmdCancel_Click();
    // Copy remembers the set-up on screen; paste confirms and copies it onto
    // this one (VTCCopia), then closes without saving what was shown.
    void bCopiar_Click();
    void bPegar_Click();
    // The paste window (set by tests to answer it; by default VTCCopia is
    // shown modally).
    std::function<void()> AbreCopia;
    // The controls of the capture mode chosen are enabled, the others not.
    void PrendeApagaCaptura();
    // The twelve limit boxes from the newest history row (when there is
    // one), then LimitesCargados from the boxes. The connection must be open.
    void LimitesRecientes(const ClavesCxP& k);
    void optAnali_Click(int i);
    void opEspec_Click(int i);
    // A click on a limit heading (4 specification, 5 control) opens the
    // history; other indexes do nothing.
    void Label1_Click(int i);
    void txtFormu_Validate();

    // The controls' state / the controls set from a state.
    RegistroCxP Registro() const;
    void Muestra(const RegistroCxP& r);
    // The keys of the key labels, cut to their widths and trimmed.
    ClavesCxP Claves() const;

    // The history window opened by a heading (set by tests to answer it;
    // by default VTCESP is shown modally).
    std::function<void(const ClavesCxP&)> AbreHistoria;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Coloca(QWidget* w, int left, int top, int width, int height);
    QLineEdit* Caja(const QString& nombre, QWidget* parent = nullptr);
    QRadioButton* Opcion(const QString& nombre, QButtonGroup* grupo, int id);

    db::Conexion con_;
    bool cargada_ = false;
    QString tipoFormato_;
};

} // namespace vt
