/*
 * Asks for a range of rows and a destination column, and has the grid's current column copied
 * there. The constructor builds the controls and then calls Form_Load, which sets the captions and
 * proposes the current sheet, column and row. Aceptar_Click gathers the texts into a PeticionCopia
 * and hands it to CopiaColumna, which does the work; the dialog itself changes no data.
 */
#include "sheet/forms/CopiaCol.h"

#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "sheet/HerramientasHoja.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt {

using forms::PlaceTwips;

CopiaCol::CopiaCol(grid::TDBGrid* tabla, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , tabla_(tabla)
{
    setObjectName(QStringLiteral("CopiaCol"));
    setModal(true);
    // Sizes are in twips. The height comes to 2675, just below the button's lower edge at 2220 +
    // 405 = 2625.
    setFixedSize(forms::Px(4740), forms::Px(3075 - 400));
    const auto etiqueta = [this](const char* nombre, double x, double y, double w) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nombre));
        PlaceTwips(l, x, y, w, 300);
        return l;
    };
    // Takes its parent as an argument because positions count from it: the dialog for the row
    // boxes, Frame1 for the destination. `largo` caps what can be typed, so a row number has at
    // most six characters.
    const auto caja = [](QWidget* padre, const char* nombre, int largo, double x, double y, double w) {
        auto* t = new QLineEdit(padre);
        t->setObjectName(QLatin1String(nombre));
        t->setMaxLength(largo);
        PlaceTwips(t, x, y, w, 315);
        return t;
    };
    Label1 = etiqueta("Label1", 120, 150, 1100);
    RenIni = caja(this, "RenIni", 6, 1260, 120, 900);
    Label2 = etiqueta("Label2", 2300, 150, 500);
    RenFin = caja(this, "RenFin", 6, 2850, 120, 900);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    PlaceTwips(Frame1, 120, 540, 4500, 1600);
    const auto enMarco = [this](const char* nombre, double y) {
        auto* l = new QLabel(Frame1);
        l->setObjectName(QLatin1String(nombre));
        // Labels sit 30 twips below the y given, so that their text lines up with the box beside
        // them: 270 puts the label at 300.
        PlaceTwips(l, 120, y + 30, 1500, 300);
        return l;
    };
    Label3 = enMarco("Label3", 270);
    Formato = caja(Frame1, "Formato", 8, 1680, 270, 1300);
    Label4 = enMarco("Label4", 600);
    Maquina = caja(Frame1, "Maquina", 8, 1680, 600, 1300);
    Label5 = enMarco("Label5", 930);
    Producto = caja(Frame1, "Producto", 16, 1680, 930, 2600);
    Label6 = enMarco("Label6", 1260);
    Caracteristica = caja(Frame1, "Caracteristica", 8, 1680, 1200, 1300);
    // This position replaces the one given just above; the box then ends at 1230 + 315 = 1545,
    // inside the frame's 1600.
    PlaceTwips(Caracteristica, 1680, 1230, 1300, 315);
    Aceptar = new QPushButton(this);
    Aceptar->setObjectName(QStringLiteral("Aceptar"));
    Aceptar->setDefault(true);
    PlaceTwips(Aceptar, 3360, 2220, 1260, 405);
    connect(Aceptar, &QPushButton::clicked, this, &CopiaCol::Aceptar_Click);
    // Comes last because it writes into the controls made above.
    Form_Load();
}

void CopiaCol::Form_Load()
{
    const EstadoGlobal& g = Globales();
    // Characteristic i sits in grid column 5 + i, so column 7 gives 2. Columns before the first
    // characteristic give zero or less, and the check below then leaves the key blank.
    colActual_ = tabla_ ? tabla_->Col() - 5 : 0;
    const QString car = colActual_ >= 1 && colActual_ < g.Caracteristicas.size()
        ? vb::Trim(g.Caracteristicas[colActual_].ClaveCar) : QString();
    setWindowTitle(forms::Caption(0, 9, QStringLiteral("Copiar la columna")) + u' ' + car);
    Label1->setText(forms::Caption(1, 9, QStringLiteral("Del Renglón")));
    Label2->setText(forms::Caption(2, 9, QStringLiteral("al")));
    Frame1->setTitle(forms::Caption(3, 9, QStringLiteral("Columna Destino")));
    Label3->setText(forms::Caption(20, 0, QStringLiteral("Formato")) + u':');
    Label4->setText(forms::Caption(18, 0, QStringLiteral("Máquina")) + u':');
    Label5->setText(forms::Caption(19, 0, QStringLiteral("Producto")) + u':');
    Label6->setText(forms::Caption(21, 0, QStringLiteral("Característica")) + u':');
    Aceptar->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    RenIni->setText(QStringLiteral("1"));
    QString fin;
    // The last row proposed is the number in column 0 of the current row, not its place in the
    // grid. Without a current row, on the new-row line or with a null number the box stays blank.
    if (tabla_ && tabla_->Row() >= 0 && !tabla_->onNewRowLine()) {
        const QVariant n = tabla_->model()->value(tabla_->Row(), 0);
        fin = n.isNull() ? QString() : vb::CStr(n.toLongLong());
    }
    RenFin->setText(fin);
    Formato->setText(vb::Trim(g.FormatoActual));
    Maquina->setText(vb::Trim(g.MaquinaActual));
    Producto->setText(g.ProductoActual);
    Caracteristica->setText(car);
    forms::PlaceOverParent(this, 3600, 600);
}

void CopiaCol::Aceptar_Click()
{
    // The texts go on as typed, with no check here. colActual_ is the column read when the dialog
    // was loaded.
    PeticionCopia p;
    p.renIni = RenIni->text();
    p.renFin = RenFin->text();
    p.formato = Formato->text();
    p.maquina = Maquina->text();
    p.producto = Producto->text();
    p.caracteristica = Caracteristica->text();
    p.colActual = colActual_;
    // Any other result leaves the dialog open with its entries, so they can be corrected and tried
    // again.
    if (CopiaColumna(p) == ResultadoCopia::Hecha)
        accept();
}

} // namespace vt
