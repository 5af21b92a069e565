/*
 * Lets the user pick several keys of one catalog (formats, machines, products or characteristics)
 * in a filterable grid and stores them in the shared selection. Tipo and Modo must be set before
 * the dialog is shown, because the show event runs Form_Activate, which reads the catalog into
 * Data1 and takes up the stored keys. From then on orden_ is the real selection, in the order
 * chosen and identified by bookmark, while the grid shows only the part the filter lets through.
 * llenando_ tells changes made by the code from those of the user, and accepting writes the keys
 * of orden_ back.
 */
#include "dialogs/SelForm.h"

#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Periodos.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/db/DbTypes.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Vb.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

using forms::Caption;

SelForm::SelForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelForm"));
    setModal(true);
    auto* main = new QVBoxLayout(this);
    Table1 = new grid::TDBGrid(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->setAllowAddNew(false);
    Table1->setAllowUpdate(false);
    Table1->setAllowDelete(false);
    Table1->setMultiSelect(true);
    Table1->setFilterBar(true);
    Table1->split(0)->setRecordSelectors(true);
    Table1->FilterChange = [this] { Table1_FilterChange(); };
    main->addWidget(Table1);
    auto* pie = new QHBoxLayout;
    main->addLayout(pie);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    BMCount = new QLabel(this);
    BMCount->setObjectName(QStringLiteral("BMCount"));
    BTodo = new QPushButton(this);
    BTodo->setObjectName(QStringLiteral("BTodo"));
    cmdAceptar = new QPushButton(this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    pie->addWidget(Label1);
    pie->addWidget(BMCount);
    pie->addStretch();
    pie->addWidget(BTodo);
    pie->addWidget(cmdAceptar);
    connect(BTodo, &QPushButton::clicked, this, [this] { BTodo_Click(); });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
    // Tied to the selection model the grid has now; if the grid were given another model, later
    // selections would no longer reach orden_.
    connect(Table1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Table1_SelChange(); });
    resize(forms::Px(11000), forms::Px(6000));
}

// The language number completes the name of the description column: idioma 2 reads FRMDESC2. The
// left joins keep machines without a station, whose station columns are then null, and repeat a
// machine for each station it has. An unknown tipo gives the empty text.
QString SelForm::Consulta(const QString& tipo, int idioma)
{
    const QString d = vb::CStr(idioma);
    if (tipo == u"FORMA")
        return QStringLiteral("Select FRMCLAVE,FRMDESC") + d +
               QStringLiteral(" from FRM where FRMCLAVE <> '***' order by FRMCLAVE");
    if (tipo == u"MAQUI")
        return QStringLiteral("Select MAQ.MAQCLAVE, MAQ.MAQDESC") + d + QStringLiteral(", EST.ESTCLAVE, EST.ESTDESC") +
               d +
               QStringLiteral(" From MAQ Left Join (MXE Left Join EST on MXE.MXEESTAC = EST.ESTCLAVE) on MAQ.MAQCLAVE "
                              "= MXE.MXEMAQUI Where MAQCLAVE <> '***' Order by MAQCLAVE");
    if (tipo == u"PRODU")
        return QStringLiteral("Select PROCLAVE,PRODESC") + d +
               QStringLiteral(" from PRO where PROCLAVE <> '***' order by PROCLAVE");
    if (tipo == u"CARAC")
        return QStringLiteral("Select CARCLAVE,CARDESC") + d + QStringLiteral(" from CAR order by CARCLAVE");
    return {};
}

// Null for an unknown Tipo, so callers test the result before using it.
SeleccionMultiple* SelForm::seleccion()
{
    auto& s = Seleccion();
    if (Tipo == u"FORMA")
        return &s.SelFormatos;
    if (Tipo == u"MAQUI")
        return &s.SelMaquinas;
    if (Tipo == u"PRODU")
        return &s.SelProductos;
    if (Tipo == u"CARAC")
        return &s.SelCaract;
    return nullptr;
}

void SelForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void SelForm::Form_Activate()
{
    auto& g = Globales();
    vb::SetMousePointer(vb::pointer::Hourglass);
    Label1->setText(Caption(6, 26, QStringLiteral("Seleccionados")));
    cmdAceptar->setText(Caption(0, 2, QStringLiteral("Aceptar")));
    BTodo->setText(Caption(13, 2, QStringLiteral("Todo")));
    struct Vista {
        const char* tipo;
        int titulo;
        const char* diseno;
        QList<std::pair<int, double>> columnas;   // caption item of section 0 (-1 none) and width in twips
    };
    const Vista vistas[] = {
        {"FORMA", 0, "Formatos", {{20, g.AnchoClaveFrm * 105.0 + 270}, {-1, 5000}}},
        {"MAQUI", 2, "Máquinas",
         {{18, g.AnchoClaveMaq * 105.0 + 270}, {-1, 4800}, {17, g.AnchoClaveEst * 105.0 + 270}, {-1, 4800}}},
        {"PRODU", 4, "Productos", {{19, g.AnchoClavePro * 105.0 + 270}, {-1, 5000}}},
        {"CARAC", 11, "Características", {{21, g.AnchoClaveCar * 105.0 + 270}, {-1, 5000}}},
    };
    // Stays null for an unknown Tipo, and the grid is then left with an empty recordset.
    const Vista* vista = nullptr;
    for (const Vista& v : vistas)
        if (Tipo == QLatin1String(v.tipo))
            vista = &v;

    // Held until the stored keys are marked: replacing the rows may change the grid's selection,
    // and Table1_SelChange would take that for the user's choice.
    llenando_ = true;
    orden_.clear();
    quitaFiltros();
    Data1 = db::Recordset();
    Table1->setRecordset(Data1);
    if (vista) {
        setWindowTitle(Caption(vista->titulo, 26, QString::fromUtf8(vista->diseno)));
        try {
            db::Conexion con = g.ConConfig;
            // Uses the configuration connection when it is open and otherwise tries to open one.
            // After a failed attempt con is replaced by a closed connection, so the test below
            // skips the reading and the grid stays empty.
            if (!con.isOpen() && !OpenDBOK(g.CadenaConfig, con, true))
                con = db::Conexion();
            if (con.isOpen()) {
                Data1 = con.OpenRecordset(Consulta(Tipo, g.IdiomaActual), db::CursorType::Static,
                                          db::LockType::ReadOnly);
                Table1->setRecordset(Data1);
                for (int c = 0; c < Table1->columnCount(); ++c) {
                    // Columns without a caption item, or beyond the list, get an empty heading.
                    const int item = c < vista->columnas.size() ? vista->columnas[c].first : -1;
                    Table1->column(c).caption = item >= 0 ? Caption(item, 0, Data1.field(c).Name()) : QString();
                    if (c < vista->columnas.size())
                        Table1->column(c).widthTwips = int(vista->columnas[c].second);
                }
                Table1->columnsChanged();
            }
        } catch (const db::DbException& e) {
            ReportError(objectName() + QStringLiteral(". Form_Activate"), ToErrorInfo(e));
        }
    }
    // The keys of the current selection come up selected, matched as the
    // database matches them (case and trailing blanks aside), as the
    // recordset's Find does for the lookup of the same keys.
    // A key may come twice (a machine in two stations): the row is selected,
    // never toggled off again.
    if (SeleccionMultiple* sel = seleccion()) {
        const int n = int(Table1->model()->dataRows());
        // The outer loop runs over the stored keys, so orden_ takes their order and not that of
        // the grid. A key that the catalog no longer holds finds no row and is left out.
        for (const QString& clave : sel->lista()) {
            for (int r = 0; r < n; ++r) {
                const Elegida e = fila(r);
                if (db::compareJetText(e.clave, clave) == 0) {
                    bool ya = false;
                    for (const Elegida& o : orden_)
                        ya = ya || o.marca == e.marca;
                    if (!ya)
                        orden_ << e;
                    break;
                }
            }
        }
    }
    marcaElegidas();
    llenando_ = false;
    muestraCuenta();
    cmdAceptar->setFocus();
    vb::SetMousePointer(vb::pointer::Default);
    // The automatic choice waits until the dialog runs: accepted from the
    // show event, a modal dialog would never leave its loop.
    if (Modo == u"ALL" || Modo == u"AUTO")
        QTimer::singleShot(0, this, [this] {
            // The selection signals raised by BTodo_Click fill orden_ before it returns, so
            // accepting has to come second.
            BTodo_Click();
            cmdAceptar_Click();
        });
}

// Reads grid row r by moving Data1 there, which changes the current record. Grid rows count from 0
// and recordset positions from 1, so row 0 is position 1. The bookmark, unlike the position, still
// names the same record after the filter changes. A null key becomes the empty text.
SelForm::Elegida SelForm::fila(int r)
{
    Data1.setAbsolutePosition(qint64(r) + 1);
    const QVariant clave = Data1.value(0);
    return {Data1.Bookmark(), clave.isNull() ? QString() : clave.toString()};
}

// Rebuilds the grid's selection from orden_, never the other way round. Chosen rows that the
// filter hides find no match here and simply remain in orden_.
void SelForm::marcaElegidas()
{
    // The earlier value is put back at the end, because the callers are themselves still filling
    // when they call this.
    const bool antes = llenando_;
    llenando_ = true;
    QItemSelectionModel* sel = Table1->selectionModel();
    sel->clearSelection();
    const int n = int(Table1->model()->dataRows());
    for (int r = 0; r < n; ++r) {
        const QVariant marca = fila(r).marca;
        for (const Elegida& e : orden_)
            if (e.marca == marca) {
                // Whole rows are selected because Table1_SelChange asks isRowSelected, which needs
                // every column of the row.
                sel->select(Table1->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                break;
            }
    }
    llenando_ = antes;
}

void SelForm::muestraCuenta()
{
    BMCount->setText(vb::CStr(qint64(orden_.size())));
}

// Rows the filter hides stay selected; those shown are as the grid has them.
void SelForm::Table1_SelChange()
{
    if (llenando_ || !Data1.isOpen())
        return;
    QList<Elegida> vistas, elegidas;
    const int n = int(Table1->model()->dataRows());
    for (int r = 0; r < n; ++r) {
        const Elegida e = fila(r);
        vistas << e;
        if (Table1->selectionModel()->isRowSelected(r, {}))
            elegidas << e;
    }
    const auto contiene = [](const QList<Elegida>& l, const QVariant& marca) {
        for (const Elegida& e : l)
            if (e.marca == marca)
                return true;
        return false;
    };
    // Earlier choices keep their place and new ones go to the end. With A, B, C chosen, a filter
    // showing B, C, D and the grid selecting C and D, A stays as hidden, B is dropped, C stays and
    // D is added: A, C, D.
    QList<Elegida> orden;
    for (const Elegida& e : orden_)
        if (!contiene(vistas, e.marca) || contiene(elegidas, e.marca))
            orden << e;
    for (const Elegida& e : elegidas)
        if (!contiene(orden, e.marca))
            orden << e;
    orden_ = orden;
    muestraCuenta();
}

// Adds the rows now shown to the selection; with a filter on, the others are not touched. Each
// select raises Table1_SelChange, which brings orden_ up to date.
void SelForm::BTodo_Click()
{
    const int n = int(Table1->model()->dataRows());
    for (int r = 0; r < n; ++r)
        Table1->selectionModel()->select(Table1->model()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    muestraCuenta();
}

// Clears the boxes with their signals blocked, so that no filter is applied for each one. The
// filter of Data1 is not changed here; the caller has to reset or replace the recordset.
void SelForm::quitaFiltros()
{
    for (int c = 0; c < Table1->columnCount(); ++c)
        if (QLineEdit* f = Table1->filterBox(c)) {
            const QSignalBlocker b(f);
            f->clear();
        }
}

// The conditions of the grid's filter bar become the filter of the rows
// read: no typed text becomes part of a query. A quote typed stays a
// character of the text.
void SelForm::Table1_FilterChange()
{
    if (!Data1.isOpen())
        return;
    QStringList conds;
    for (int c = 0; c < Table1->columnCount(); ++c) {
        QString t = vb::Trim(Table1->filterText(c));
        // An empty box or a lone % sets no condition.
        if (t.isEmpty() || t == u"%")
            continue;
        // Date columns take no part in the filter, whatever is typed in them.
        const int tipo = Data1.field(c).Type();
        if (tipo == db::adtype::Date || tipo == db::adtype::DBTimeStamp)
            continue;
        const bool numero =
            tipo == db::adtype::SmallInt || tipo == db::adtype::Integer || tipo == db::adtype::Double;
        // The first character typed in a text column gets a % in front, written back to the box,
        // so the search finds it anywhere: M becomes %M and the condition LIKE '%M%'. Further
        // typing continues after it. A longer text entered at once without % matches only the
        // beginning. The blocker keeps setText from calling this method again.
        if (!numero && t.size() == 1) {
            t = u'%' + t;
            QLineEdit* f = Table1->filterBox(c);
            const QSignalBlocker b(f);
            f->setText(t);
        }
        const QString nombre = Data1.field(c).Name();
        // Numbers are compared for equality and texts by LIKE with a closing %. Typing O'N in
        // PRODESC1 gives PRODESC1 LIKE 'O''N%'.
        conds << (numero ? nombre + QStringLiteral(" = ") + t
                         : nombre + QStringLiteral(" LIKE '") + QString(t).replace(u'\'', QLatin1String("''"))
                               + QStringLiteral("%'"));
    }
    const QString filtro = conds.join(QStringLiteral(" AND "));
    const int actual = Table1->Col();
    try {
        Data1.setFilter(filtro);
    } catch (const db::DbException& e) {
        // A filter the recordset refuses is reported with its text; then the boxes and the filter
        // are both emptied, so what the boxes show agrees with the rows listed.
        ReportError(objectName() + QStringLiteral(". Table1_FilterChange"),
                    {e.number(), e.source() + u'\n' + filtro, e.description()}, QString(), ui::Icon::Exclamation);
        quitaFiltros();
        Data1.setFilter(QString());
    }
    // Without the flag, a selection lost while the rows are replaced would be taken for the user's
    // and remove those rows from orden_.
    llenando_ = true;
    Table1->Refresh();
    if (actual >= 0 && Table1->model()->dataRows() > 0)
        Table1->setCol(actual);
    marcaElegidas();
    llenando_ = false;
}

// With nothing chosen the stored selection is left as it was, and the dialog still closes as
// accepted. Keys are handed over in the order of orden_, one for each row, so a machine chosen in
// two stations is passed twice.
void SelForm::cmdAceptar_Click()
{
    if (SeleccionMultiple* sel = seleccion(); sel && !orden_.isEmpty()) {
        QStringList claves;
        for (const Elegida& e : orden_)
            claves << e.clave;
        sel->asigna(claves);
    }
    accept();
}

// The start call comes before the dialog runs, because Form_Activate reads the stored selection
// when shown. A tipo other than FORMA and MAQUI takes the product branch. The result of exec is
// not used: leaving without accepting keeps what the start call set.
void EligeAmbito(QWidget* parent, const QString& tipo, const QString& modo)
{
    if (tipo == QLatin1String("FORMA"))
        IniciaSelFormatos(0);
    else if (tipo == QLatin1String("MAQUI"))
        IniciaSelMaquinas(0);
    else
        IniciaSelProductos(0);
    SelForm d(parent);
    d.Modo = modo;
    d.Tipo = tipo;
    d.exec();
}

// The captions carry the counts of this moment, so this has to be called again after a selection
// changes.
void RotulosAmbito(QPushButton* formato, QPushButton* maquina, QPushButton* proceso)
{
    const EstadoSeleccion& s = Seleccion();
    formato->setText(RotuloAmbito(8, s.SelFormatos));
    maquina->setText(RotuloAmbito(9, s.SelMaquinas));
    proceso->setText(RotuloAmbito(10, s.SelProductos));
}

// Puts the count in brackets after the text of section 26: a Cuenta of 3 ends the caption with "
// (3)".
QString RotuloAmbito(int item, const SeleccionMultiple& sel)
{
    return LangText(item, 26) + QStringLiteral(" (") + vb::CStr(sel.Cuenta) + u')';
}

} // namespace vt
