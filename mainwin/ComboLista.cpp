#include "mainwin/ComboLista.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace vt {

ComboLista::ComboLista(QWidget* parent)
    : QComboBox(parent)
{
    auto* view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setView(view);
    // Whatever the style prefers, the list scrolls instead of growing
    // arrows, so that every row it shows lies under the header.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(50);
}

QTableView* ComboLista::tabla() const
{
    return static_cast<QTableView*>(view());
}

QRect ComboLista::Colocacion(const QRect& box, int ancho, int alto, const QRect& pantalla)
{
    const int abajo = pantalla.bottom() - box.bottom();
    const int arriba = box.top() - pantalla.top();
    QRect r(box.left(), box.bottom() + 1, std::max(ancho, box.width()), alto);
    if (alto > abajo && arriba > abajo) {
        r.setHeight(std::min(alto, arriba));
        r.moveBottom(box.top() - 1);
    } else {
        r.setHeight(std::min(alto, abajo));
    }
    if (r.right() > pantalla.right())
        r.moveRight(pantalla.right());
    if (r.left() < pantalla.left())
        r.moveLeft(pantalla.left());
    return r;
}

void ComboLista::showPopup()
{
    if (count() == 0)
        return;
    QComboBox::showPopup();
    QTableView* v = tabla();
    QWidget* popup = v->window();
    if (popup == window())
        return;
    v->resizeRowsToContents();
    int filas = 0;
    for (int r = 0; r < model()->rowCount(); ++r)
        filas += v->rowHeight(r);
    const QHeaderView* h = v->horizontalHeader();
    const int cabecera = h->isHidden() ? 0 : std::max(h->height(), h->sizeHint().height());
    // What the popup adds around the table (its frame and margins).
    const int extraAlto = popup->height() - v->height();
    const int extraAncho = popup->width() - v->width();
    const int alto = cabecera + filas + 2 * v->frameWidth() + extraAlto;
    int columnas = 0;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!v->isColumnHidden(c))
            columnas += std::max(v->columnWidth(c), static_cast<QAbstractItemView*>(v)->sizeHintForColumn(c));
    const int ancho = std::max(v->minimumWidth(), columnas + 2 * v->frameWidth() + v->verticalScrollBar()->sizeHint().width())
                    + extraAncho;
    const QRect box(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* s = screen();
    const QRect pantalla = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    popup->setGeometry(Colocacion(box, ancho, alto, pantalla));
    if (currentIndex() >= 0)
        v->scrollTo(model()->index(currentIndex(), 0));
}

} // namespace vt
