#pragma once

#include "core/config/ParamGrafica.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace vt {

namespace draw {
class ImageTarget;
}

// A rule size as typed: a whole number 1 to 99, else nothing.
std::optional<int> TamanoReglaTecleado(const QString& texto);

// Stores N (or M, with `esM`) of rule `regla` (3 to 12) of group `grupo`
// when the typed text is a whole number 1 to 99 that keeps N <= M; false
// (and nothing stored) otherwise.
bool GuardaTamanoRegla(ParamGraficaT& p, int grupo, int regla, bool esM, const QString& texto);

// The run rules of the four groups and the four alarm options, edited in
// Parametros().ParamGrafica at once (there is no cancel).
class Weco : public QDialog {
    Q_OBJECT
public:
    explicit Weco(QWidget* parent = nullptr);
    ~Weco() override;

    QTabBar* SSTab1;
    std::array<QCheckBox*, 13> chkRule{};    // 1 to 12
    std::array<QLineEdit*, 13> txtRuleN1{};  // 1 to 12
    std::array<QLineEdit*, 13> txtRuleM1{};  // 1 to 12
    std::array<QLabel*, 13> Label2{};        // 1 to 12, "de"
    QLabel* Picture1;
    QCheckBox* chkRC;
    QCheckBox* chkUP;
    QCheckBox* chkVB;
    QCheckBox* chkBI;
    QPushButton* bAceptar;

    void Form_Activate();
    void SSTab1_Click(int tab);
    void chkRule_Click(int i);
    // The box's text is taken when editing ends; a refused entry shows a
    // message naming the rule and the box goes back to the stored value.
    void txtRuleN1_Change(int i);
    void txtRuleM1_Change(int i);
    void chkRC_Click();
    void chkUP_Click();
    void chkVB_Click();
    void chkBI_Click();
    void bAceptar_Click();

    // The pictogram picture (24 x 200 units) as drawn.
    const draw::ImageTarget& picture() const { return *picture_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    int grupo() const;
    void cargaGrupo();
    void cambiaTamano(int i, bool esM);
    void dibujaPictogramas();

    std::unique_ptr<draw::ImageTarget> picture_;
    bool cargando_ = false;
};

} // namespace vt
