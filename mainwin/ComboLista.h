#pragma once
// The drop-down of the selection chain: a combo whose list is a table with
// the key and description columns under a header.
#include <QComboBox>

class QTableView;

namespace vt {

class ComboLista : public QComboBox {
    Q_OBJECT
public:
    explicit ComboLista(QWidget* parent = nullptr);

    QTableView* tabla() const;

    // Opens the list below the box (above it when the screen has more room
    // there), tall enough for the header and every row up to the screen's
    // height, whatever the widget style would do with a plain list.
    void showPopup() override;

    // The list's rectangle for a box at `box` (global), with the header and
    // rows' height `alto`, on a screen's `pantalla`.
    static QRect Colocacion(const QRect& box, int ancho, int alto, const QRect& pantalla);
};

} // namespace vt
