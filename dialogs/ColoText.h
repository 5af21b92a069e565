#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace vt {

// Edits the colours of the capture grid, kept in record 18 of ColoresV.OMX.
class ColoText : public QDialog {
    Q_OBJECT
public:
    explicit ColoText(QWidget* parent = nullptr);

    QGroupBox* fraBack;
    QGroupBox* fraFore;
    std::array<QLabel*, 6> lblBack{};   // 1 to 5
    std::array<QLabel*, 6> lblFore{};   // 1 to 5
    std::array<QLabel*, 11> lblTexto{}; // 1 to 10: what each colour is for
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdReset;

    qint32 Fondo(int i) const { return back_[i - 1]; }
    qint32 Texto(int i) const { return fore_[i - 1]; }

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdReset_Click();
    void lblBack_DblClick(int i);
    void lblFore_DblClick(int i);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void paintLabels();
    std::array<qint32, 5> back_{};
    std::array<qint32, 5> fore_{};
};

} // namespace vt
