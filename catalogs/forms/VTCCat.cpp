/*
 * Shows the catalog's lists in a left grid and the elements of the current list in an editable
 * right grid. Form_Load fills the left grid; from then on a change of row there queries the right
 * grid again, with filaLista_ remembering the row already shown. A right-grid write is completed
 * from blank or partial cells just before it is stored. If that puts the element in another list,
 * ListaPendiente carries the list's code past the write, and both grids are then reloaded on it.
 */
#include "catalogs/forms/VTCCat.h"

#include "catalogs/ListasValores.h"
#include "catalogs/forms/GridCatalogo.h"
#include "catalogs/forms/VTCRep.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "dialogs/FormSupport.h"
#include "platform/LayerError.h"
#include "platform/db/DbError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vt {

namespace {

// The right grid's fields by position.
constexpr int ColTabla = 0, ColClave = 1, ColValor = 3;

// Appends the field's defined size, so a caption "Code" over a field of size 10 reads "Code (10)".
// The recordset must already be open.
QString ConTamano(const QString& caption, const db::Recordset& rs, int campo)
{
    return caption + QStringLiteral(" (") + vb::CStr(double(rs.field(campo).DefinedSize())) + u')';
}

// Null reads as an empty string, so the blank tests and comparisons below treat both alike.
QString Texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A duplicate key can arrive under different numbers; all of them lead to the same message in
// DBGrid2_Error.
bool ClaveDuplicada(qint64 n)
{
    return n == 2601 || n == 2627 || n == -1605 || n == db::err::DuplicateKey;
}

} // namespace

VTCCat::VTCCat(QWidget* parent) : VentanaCatalogo(parent)
{
    setObjectName(QStringLiteral("VTCCat"));
    setModal(true);
    DBGrid1 = RejillaCatalogo(this, QStringLiteral("DBGrid1"), false);
    DBGrid2 = RejillaCatalogo(this, QStringLiteral("DBGrid2"), true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmdRepo = new QPushButton(this);
    cmdRepo->setObjectName(QStringLiteral("cmdRepo"));
    // Positions are in twips with a margin of 120: the right grid ends at 2040 + 10440 = 12480 and
    // the button at 11130 + 1350 = 12480, giving the width 12600. Both grids end at 5580. Moving
    // one control means redoing these sums.
    forms::PlaceTwips(DBGrid1, 120, 120, 1800, 5460);
    forms::PlaceTwips(Label1, 2040, 120, 6000, 285);
    forms::PlaceTwips(DBGrid2, 2040, 420, 10440, 5160);
    forms::PlaceTwips(cmdRepo, 11130, 5700, 1350, 360);
    setFixedSize(forms::Px(12600), forms::Px(6180));

    DBGrid1->RowColChange = [this](int, int) { DBGrid1_RowColChange(); };
    DBGrid1->DblClick = [this] { DBGrid1_DblClick(); };
    DBGrid1->Error = [this](qint64 n, int& response, const QString&) { DBGrid1_Error(n, response); };
    DBGrid2->BeforeColEdit = [this](int col, bool&) { DBGrid2_BeforeColEdit(col); };
    DBGrid2->BeforeUpdate = [this](bool& cancel) { DBGrid2_BeforeUpdate(cancel); };
    DBGrid2->AfterUpdate = [this] { DBGrid2_AfterUpdate(); };
    DBGrid2->Error = [this](qint64 n, int& response, const QString&) { DBGrid2_Error(n, response); };
    connect(cmdRepo, &QPushButton::clicked, this, [this] { cmdRepo_Click(); });
}

VTCCat::~VTCCat() = default;

void VTCCat::Form_Load()
{
    setWindowTitle(LangText(0, 80));
    Label1->setText(LangText(55, 44));
    cmdRepo->setText(LangText(0, 46));
    // The right grid's font is Unicode: descriptions in every language show.
    FormateaGrid1();
    // With no lists FormateaGrid1 selects no cell, so this call lays out the right grid. If
    // selecting the first cell has already done it, filaLista_ matches and the call returns at
    // once.
    DBGrid1_RowColChange();
}

void VTCCat::FormateaGrid1()
{
    DBGrid1->ResetColumns();
    Data1.CursorType = db::CursorType::Static;
    Data1.LockType = db::LockType::ReadOnly;
    if (!AbreDatosGrid(Data1, DBGrid1, ConsultaListas(), {}, QStringLiteral("VTCCat. FormateaGrid1.")))
        return;
    if (DBGrid1->columnCount() > 0) {
        grid::GridColumn& c = DBGrid1->column(0);
        c.widthTwips = 1200;
        c.caption = ConTamano(LangText(5, 80), Data1.Recordset(), 0);
        c.dataWidth = int(Data1.Recordset().field(0).DefinedSize());
        DBGrid1->columnsChanged();
    }
    // No row is numbered -2, so the next row change refreshes the right grid even when the new
    // current row has the same number as before the reload.
    filaLista_ = -2;
    if (DBGrid1->model()->dataRows() > 0)
        DBGrid1->setCurrentCell(0, 0);
}

// No value means that no list row is current: nothing open, or a row outside the data. A list
// whose code is null still counts as a list, with an empty code.
std::optional<QString> VTCCat::ListaActual() const
{
    const int fila = DBGrid1->Row();
    if (!DBGrid1->model()->hasRecordset() || fila < 0 || fila >= DBGrid1->model()->dataRows())
        return std::nullopt;
    return Texto(DBGrid1->model()->value(fila, 0));
}

// Moving between columns of one row also arrives here; comparing the row avoids a new query for
// it.
void VTCCat::DBGrid1_RowColChange()
{
    const int fila = DBGrid1->Row();
    if (fila == filaLista_)
        return;
    filaLista_ = fila;
    if (const auto lista = ListaActual())
        Label1->setText(LangText(55, 44) + u' ' + *lista);
    FormateaGrid2();
}

void VTCCat::FormateaGrid2()
{
    const EstadoGlobal& g = Globales();
    DBGrid2->ResetColumns();
    const ConsultaVTC q = ConsultaElementos(g.OrdenIdiomas, ListaActual());
    if (!AbreDatosGrid(Data2, DBGrid2, q.sql, q.parametros, QStringLiteral("VTCCat. FormateaGrid2.\n")))
        return;
    const db::Recordset& rs = Data2.Recordset();
    for (int c = 0; c < DBGrid2->columnCount() && c < 10; ++c) {
        grid::GridColumn& col = DBGrid2->column(c);
        switch (c) {
        case ColTabla:
            col.widthTwips = 1200;
            col.caption = ConTamano(LangText(5, 80), rs, c);
            break;
        case ColClave:
            col.widthTwips = 1200;
            col.caption = ConTamano(LangText(1, 80), rs, c);
            break;
        case ColValor:
            col.widthTwips = 900;
            col.caption = LangText(3, 80);
            break;
        // The descriptions are column 2, in the current language, and columns 4 onward, which
        // follow OrdenIdiomas, the order also given to the query: column 4 takes entry 1, column 9
        // entry 6. The loop's limit of 10 columns bounds that index.
        default: {
            // Each description is captioned in its own language.
            const int idioma = c == 2 ? g.IdiomaActual : g.OrdenIdiomas[std::size_t(c - 3)];
            col.widthTwips = 3150;
            col.caption = ConTamano(g.TablaIdioma.text(idioma, 2, 80), rs, c);
        }
        }
        if (c != ColValor)
            col.dataWidth = int(rs.field(c).DefinedSize());
    }
    DBGrid2->columnsChanged();
}

// Fills in a blank key with ".." and a blank value with "1" as pending cells when editing starts.
// Cells already holding text are kept: a row with key "A" and no value gets only the "1".
void VTCCat::DBGrid2_BeforeColEdit(int)
{
    const int fila = DBGrid2->Row();
    if (fila < 0 || DBGrid2->columnCount() <= ColValor)
        return;
    grid::GridModel* m = DBGrid2->model();
    QList<QPair<int, QVariant>> previas;
    if (vb::Trim(Texto(m->value(fila, ColClave))).isEmpty())
        previas << qMakePair(ColClave, QVariant(QStringLiteral("..")));
    if (vb::Trim(Texto(m->value(fila, ColValor))).isEmpty())
        previas << qMakePair(ColValor, QVariant(QStringLiteral("1")));
    if (!previas.isEmpty())
        m->setPendingCells(fila, previas);
}

void VTCCat::DBGrid2_BeforeUpdate(bool&)
{
    const int fila = DBGrid2->PendingRow(), escrita = DBGrid2->PendingCol();
    grid::GridModel* m = DBGrid2->model();
    // The cell being written is read from the grid's pending value, the others from the model, so
    // the completion sees the row as it is about to be stored.
    auto celda = [&](int c) { return Texto(c == escrita ? DBGrid2->PendingValue() : m->value(fila, c)); };
    const QString lista = ListaActual().value_or(QString());
    const ElementoAXC e = CompletaElemento({celda(ColTabla), celda(ColClave), celda(ColValor)}, lista,
                                           Globales().IdiomaActual);
    const std::pair<int, QString> nuevos[] = {{ColTabla, e.tabla}, {ColClave, e.clave}, {ColValor, e.valor}};
    QList<QPair<int, QVariant>> otras;
    // The completed values go back the same two ways: the cell being written through
    // setPendingValue, the others as pending cells, and only where they changed.
    for (const auto& [c, v] : nuevos) {
        if (c == escrita)
            DBGrid2->setPendingValue(v);
        else if (v != celda(c))
            otras << qMakePair(c, QVariant(v));
    }
    if (!otras.isEmpty())
        m->setPendingCells(fila, otras);
    // With list A current and an element completed into list B, B is remembered here, before the
    // write's outcome is known.
    if (e.tabla != lista)
        ListaPendiente = e.tabla;
}

// The zero timer fires once control is back in the event loop. Having the window as its context,
// it is dropped if the window is destroyed first.
void VTCCat::DBGrid2_AfterUpdate()
{
    // The grid is still inside its write: the lists are shown anew after it.
    if (!ListaPendiente.isEmpty())
        QTimer::singleShot(0, this, [this] { MuestraListaPendiente(); });
}

void VTCCat::MuestraListaPendiente()
{
    const QString lista = ListaPendiente;
    if (lista.isEmpty())
        return;
    // Cleared before the reload, so a second timer queued by another write finds nothing and
    // returns.
    ListaPendiente.clear();
    {
        vb::HourglassPointer reloj;
        EsperaSegundos(EsperaLista);
    }
    FormateaGrid1();
    db::Recordset& rs = Data1.Recordset();
    if (!rs.isOpen() || DBGrid1->model()->dataRows() == 0)
        return;
    // Quotes are doubled for the search criterion: D'X is searched as 'D''X'.
    QString comillas = lista;
    comillas.replace(u'\'', QStringLiteral("''"));
    try {
        rs.Find(QStringLiteral("AXCTABLA='") + comillas + u'\'', 0, db::SearchDirection::Forward,
                db::adbookmark::First);
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("VTCCat. FormateaGrid1."), ToErrorInfo(e));
        return;
    }
    // AbsolutePosition counts from 1 and grid rows from 0, so the third record is row 2. A list
    // not found leaves the first row current, as FormateaGrid1 set it.
    if (!rs.Eof())
        DBGrid1->setCurrentCell(int(rs.AbsolutePosition() - 1), 0);
    DBGrid1_RowColChange();
}

void VTCCat::DBGrid1_Error(qint64 dataError, int& response)
{
    const QString m = QStringLiteral("VTCCat. DBGrid1_Error\nDataError = ") + NumberText(dataError) + u'\n';
    if (dataError == 1009)
        ui::MsgBox(m + QStringLiteral("Please Refresh"), ui::Buttons::Ok, ui::Icon::Exclamation);
    else
        ui::MsgBox(m);
    response = 0;
}

void VTCCat::DBGrid2_Error(qint64 dataError, int& response)
{
    const QString m = QStringLiteral("VTCCat. DBGrid2_Error\nDataError = ") + NumberText(dataError) + u'\n';
    if (ClaveDuplicada(dataError))
        ui::MsgBox(m + LangText(4, 80), ui::Buttons::Ok, ui::Icon::Exclamation);
    else if (dataError == 6156)
        ui::MsgBox(m + QStringLiteral("Value required"), ui::Buttons::Ok, ui::Icon::Exclamation);
    else
        ui::MsgBox(m);
    response = 0;
    // A refused write moves no item: no list is pending.
    ListaPendiente.clear();
}

// Copies the current list's code into the caller's box; without a box or a current list nothing
// happens. The window stays open.
void VTCCat::DBGrid1_DblClick()
{
    if (const auto lista = ListaActual(); lista && Destino.txtCatal)
        Destino.txtCatal->setText(*lista);
}

void VTCCat::cmdRepo_Click()
{
    // The listing window is made at the first click and reused; as a child of this window it is
    // deleted with it.
    if (!rep_)
        rep_ = new VTCRep(this);
    rep_->Reporte = QStringLiteral("VTAxC");
    rep_->exec();
}

} // namespace vt
