#pragma once

#include <QPoint>
#include <QWidget>

namespace vt {

// The arithmetic of the range slider: its bounds, thumb, selection and the
// pair of values picked by two presses. Whole numbers round halves to even.
class RangoSlider {
public:
    qint32 Min = 0;
    qint32 Max = 10;
    qint32 Value = 0;
    qint32 TickFrequency = 1;
    qint32 SelStart = 0;
    qint32 SelLength = 0;
    qint32 Primero = 0;   // pending first picked value, 0 = none
    qint32 Segundo = 0;

    void Carga(double desde, double hasta);
    // The value under the pointer at x (twips) on a slider `ancho` twips wide.
    qint32 ValorEn(double x, double ancho) const;
    // A press without Shift, Ctrl or Alt at value v.
    void Presiona(qint32 v);
    // The user moved the slider (its thumb now at Value).
    void Desplaza();
};

// A floating range slider that narrows the sample range of the data
// selection: it writes the chosen range into ParamGrafica on every move.
class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);
    static Slider& Instance();

    double Desde = 1;
    double Hasta = 100;

    RangoSlider sld1;

    void Form_Load();
    // Pointer positions in pixels of the slider control.
    void sld1_MouseDown(int x, Qt::KeyboardModifiers mods, const QPoint& global);
    void sld1_MouseUp(Qt::KeyboardModifiers mods, const QPoint& global);
    void sld1_Scroll();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPoint dragFrom_;
    bool dragging_ = false;
    bool draggingThumb_ = false;
    int thumbX() const;
};

} // namespace vt
