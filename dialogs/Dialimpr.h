#pragma once

#include "core/config/ParamImpresion.h"

#include <QDialog>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt {

// The page with the chart boxes of the print layout, drawn in inches.
class VistaPagina : public QWidget {
    Q_OBJECT
public:
    explicit VistaPagina(QWidget* parent = nullptr);

    struct Caja {
        QRectF box;          // inches from the page's top left corner
        bool current = false;
    };
    void setPage(bool horizontal, const QList<Caja>& boxes);
    bool horizontal() const { return horizontal_; }
    const QList<Caja>& boxes() const { return boxes_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool horizontal_ = false;
    QList<Caja> boxes_;
};

// The chart print layout dialog with its live preview.
class Dialimpr : public QDialog {
    Q_OBJECT
public:
    explicit Dialimpr(QWidget* parent = nullptr);

    // Writes ParamImpresion to `path` in the layout of VTImpre.OMX.
    static ErrorInfo Guardar(const QString& path);

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QLabel* lblTGra;
    QComboBox* TGra;
    QCheckBox* chkAvanza;
    QPushButton* bConfImpre;
    std::array<QRadioButton*, 5> opnP{};   // 1 to 4
    std::array<QLabel*, 5> lblValor{};     // the five value labels
    std::array<QLineEdit*, 5> Alto{};      // per chart 1 to 4
    std::array<QLineEdit*, 5> MargSup{};
    std::array<QLineEdit*, 5> Ancho{};
    std::array<QLineEdit*, 5> MargIzq{};
    std::array<QLineEdit*, 5> Lineas{};
    VistaPagina* Picture1;
    QRadioButton* ColorByN;
    QRadioButton* ColorFG;
    QRadioButton* ColorBG;
    QPushButton* cmdAceptar;

    int GraficaVisible() const { return shown_; }

    void Form_Load();
    void TGra_Click();
    void opnP_Click(int k);
    void Caja_Change(QLineEdit* box);
    void bConfImpre_Click();
    void cmdAceptar_Click();
    void Dibuja();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showChart(int k);
    void enableCharts(int n);
    bool filling_ = false;
    int shown_ = 1;
};

} // namespace vt
