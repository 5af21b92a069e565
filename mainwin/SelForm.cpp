/*
 * Shows one catalog as a table of selectable rows and hands the keys picked back to the program's
 * multi-selection. Showing the dialog runs Form_Activate, which reads the rows, builds one filter
 * cell per column and marks the keys already selected; Tipo and Modo must therefore be set before
 * it is shown. After that orden_ is the record of what is picked and in which order:
 * Table1_SelChange keeps it in step with the table, and cmdAceptar_Click reads the keys from it.
 * Filtering only hides rows, and llenando_ mutes the selection handler while the table is being
 * loaded.
 */
#include "mainwin/SelForm.h"

#include "core/ConexionBD.h"
#include "core/EstadoSeleccion.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "mainwin/dialogs/FormSupport.h"
#include "platform/db/Criteria.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Vb.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

using forms::Caption;

SelForm::SelForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelForm"));
    setModal(true);
    auto* main = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    barra->setObjectName(QStringLiteral("FilterBar"));
    main->addLayout(barra);
    Table1 = new QTableWidget(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table1->setSelectionMode(QAbstractItemView::MultiSelection);
    Table1->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    // The connection is made once, to the selection model the table keeps for its whole life;
    // reloading the rows in Form_Activate does not replace that model.
    connect(Table1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Table1_SelChange(); });
}

// The language number is glued to the description column's name: "PRODU" with 2 reads PROCLAVE and
// PRODESC2. An unknown kind gives an empty string. The key comes first in each query, and the rest
// of the dialog relies on that by taking keys from column 0.
QString SelForm::Consulta(const QString& tipo, int idioma)
{
    const QString d = vb::CStr(idioma);
    if (tipo == u"FORMA")
        return QStringLiteral("Select FRMCLAVE,FRMDESC") + d +
               QStringLiteral(" from FRM where FRMCLAVE <> '***' order by FRMCLAVE");
    // The left joins keep a machine that has no station, with null station fields, and give a
    // machine with two stations two rows under the same key.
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

// Points into the program's shared selection state, so the caller does not own the result. A Tipo
// outside the four kinds gives nullptr, which both callers test for.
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

// Runs at each showing, so a dialog hidden and shown again reads its catalog afresh.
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
    // Key columns are sized from the key's length at 105 twips a character plus 270: a key of 8
    // characters gives 8 x 105 + 270 = 1110 twips.
    const Vista vistas[] = {
        {"FORMA", 0, "Formatos", {{20, g.AnchoClaveFrm * 105.0 + 270}, {-1, 5000}}},
        {"MAQUI", 2, "Máquinas",
         {{18, g.AnchoClaveMaq * 105.0 + 270}, {-1, 4800}, {17, g.AnchoClaveEst * 105.0 + 270}, {-1, 4800}}},
        {"PRODU", 4, "Productos", {{19, g.AnchoClavePro * 105.0 + 270}, {-1, 5000}}},
        {"CARAC", 11, "Características", {{21, g.AnchoClaveCar * 105.0 + 270}, {-1, 5000}}},
    };
    const Vista* vista = nullptr;
    for (const Vista& v : vistas)
        if (Tipo == QLatin1String(v.tipo))
            vista = &v;

    // Set before the table is emptied: clearing and refilling can change the selection, and
    // Table1_SelChange would then rebuild orden_ from a half-loaded table.
    llenando_ = true;
    Table1->clear();
    Table1->setRowCount(0);
    orden_.clear();
    tipos_.clear();
    // Deleting the cells also takes them out of the filter bar's layout, so a second showing does
    // not add a second row of filters.
    qDeleteAll(filtros);
    filtros.clear();
    if (vista) {
        setWindowTitle(Caption(vista->titulo, 26, QString::fromUtf8(vista->diseno)));
        try {
            // The program's configuration connection is used when it is open, else one is opened
            // for this load. If that fails too, the table stays empty and the dialog still comes
            // up.
            db::Conexion con = g.ConConfig;
            if (!con.isOpen() && !OpenDBOK(g.CadenaConfig, con, true))
                con = db::Conexion();
            if (con.isOpen()) {
                Data1 = con.OpenRecordset(Consulta(Tipo, g.IdiomaActual), db::CursorType::Static,
                                          db::LockType::ReadOnly);
                const int nc = Data1.FieldCount();
                Table1->setColumnCount(nc);
                auto* barra = findChild<QHBoxLayout*>(QStringLiteral("FilterBar"));
                for (int c = 0; c < nc; ++c) {
                    // Kept at the same index as filtros, since Table1_FilterChange looks up a
                    // filter's field type by its column.
                    tipos_ << Data1.field(c).Type();
                    const int item = c < vista->columnas.size() ? vista->columnas[c].first : -1;
                    Table1->setHorizontalHeaderItem(
                        c, new QTableWidgetItem(item >= 0 ? Caption(item, 0, Data1.field(c).Name()) : QString()));
                    if (c < vista->columnas.size())
                        Table1->setColumnWidth(c, forms::Px(vista->columnas[c].second));
                    auto* f = new QLineEdit(this);
                    f->setObjectName(QStringLiteral("Filtro") + vb::CStr(c));
                    barra->addWidget(f);
                    filtros << f;
                    connect(f, &QLineEdit::textEdited, this, [this] { Table1_FilterChange(); });
                }
                for (; !Data1.Eof(); Data1.MoveNext()) {
                    const int r = Table1->rowCount();
                    Table1->insertRow(r);
                    for (int c = 0; c < nc; ++c) {
                        const QVariant v = Data1.value(c);
                        // A null field gets an empty item too. The other methods call item(r,
                        // c)->text() without a test, so no cell may be left without one.
                        Table1->setItem(r, c, new QTableWidgetItem(v.isNull() ? QString() : v.toString()));
                    }
                }
            }
        } catch (const db::DbException& e) {
            // After a failed read the rows loaded so far stay, and the steps below still run, so
            // llenando_ and the pointer are put back.
            ReportError(objectName() + QStringLiteral(". Form_Activate"), ToErrorInfo(e));
        }
    }
    // The keys of the current selection come up selected.
    // A key may come twice (a machine in two stations): the row is selected,
    // never toggled off again.
    if (SeleccionMultiple* sel = seleccion()) {
        // The selection handler is muted here, so orden_ is filled by hand, in the order of the
        // stored list. The search stops at the first row with the key; a key listed twice finds
        // the same row again and is not added twice.
        for (const QString& clave : sel->lista()) {
            for (int r = 0; r < Table1->rowCount(); ++r) {
                if (Table1->item(r, 0)->text() == clave) {
                    SeleccionaFila(r);
                    if (!orden_.contains(r))
                        orden_ << r;
                    break;
                }
            }
        }
    }
    llenando_ = false;
    muestraCuenta();
    cmdAceptar->setFocus();
    vb::SetMousePointer(vb::pointer::Default);
    // The automatic choice waits until the dialog runs: accepted from the
    // show event, a modal dialog would never leave its loop.
    if (Modo == u"ALL" || Modo == u"AUTO")
        QTimer::singleShot(0, this, [this] {
            // Each row selected reaches Table1_SelChange at once, so orden_ is complete before
            // cmdAceptar_Click reads it.
            BTodo_Click();
            cmdAceptar_Click();
        });
}

void SelForm::SeleccionaFila(int r)
{
    Table1->selectionModel()->select(Table1->model()->index(r, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void SelForm::muestraCuenta()
{
    BMCount->setText(vb::CStr(qint64(orden_.size())));
}

// Rebuilds orden_ without losing the order of picking: rows still selected keep their place, new
// ones go to the end. With orden_ 4, 1 and rows 1, 2, 4, 7 now selected the result is 4, 1, 2, 7.
void SelForm::Table1_SelChange()
{
    if (llenando_)
        return;
    QList<int> ahora;
    for (const QModelIndex& i : Table1->selectionModel()->selectedRows())
        ahora << i.row();
    QList<int> orden;
    for (int r : orden_)
        if (ahora.contains(r))
            orden << r;
    // The model lists selected rows in no promised order; sorting makes rows added together follow
    // the table from top to bottom.
    std::sort(ahora.begin(), ahora.end());
    for (int r : ahora)
        if (!orden.contains(r))
            orden << r;
    orden_ = orden;
    muestraCuenta();
}

// Adds the rows the filter leaves visible to what is already picked; hidden rows are passed over.
void SelForm::BTodo_Click()
{
    for (int r = 0; r < Table1->rowCount(); ++r)
        if (!Table1->isRowHidden(r) && !orden_.contains(r))
            SeleccionaFila(r);
    muestraCuenta();
}

// The conditions are those of the grid's filter bar; they are checked on
// the rows read, so that no typed text becomes part of a query.
void SelForm::Table1_FilterChange()
{
    struct Condicion {
        int columna;
        bool numero;
        QString texto;
    };
    QList<Condicion> conds;
    QStringList descripcion;
    for (int c = 0; c < filtros.size(); ++c) {
        QString t = vb::Trim(filtros[c]->text());
        // A lone "%" would match any text, so it counts as no condition.
        if (t.isEmpty() || t == u"%")
            continue;
        const int tipo = tipos_.value(c);
        if (tipo == db::adtype::Date || tipo == db::adtype::DBTimeStamp)
            continue;
        const bool numero =
            tipo == db::adtype::SmallInt || tipo == db::adtype::Integer || tipo == db::adtype::Double;
        // A single character typed into a text filter gets "%" in front, so "A" is tested as "%A%"
        // and matches anywhere. Two characters pasted at once stay as they are and match from the
        // start, as "AB%".
        if (!numero && t.size() == 1) {
            t = u'%' + t;
            const QSignalBlocker b(filtros[c]);
            filtros[c]->setText(t);
        }
        const QString nombre = Data1.field(c).Name();
        descripcion << (numero ? nombre + QStringLiteral(" = ") + t : nombre + QStringLiteral(" LIKE '") + t + QStringLiteral("%'"));
        conds.append({c, numero, t});
    }
    for (const Condicion& k : conds) {
        // One entry that is no number drops the whole filter: the cells are emptied and all rows
        // shown again.
        if (k.numero && !vb::IsNumeric(k.texto)) {
            ReportError(objectName() + QStringLiteral(". Table1_FilterChange"),
                        {3001, QStringLiteral("ADODB.Recordset\n") + descripcion.join(QStringLiteral(" AND ")),
                         QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                                        "conflict with one another.")},
                        QString(), ui::Icon::Exclamation);
            for (QLineEdit* f : filtros) {
                const QSignalBlocker b(f);
                f->clear();
            }
            for (int r = 0; r < Table1->rowCount(); ++r)
                Table1->setRowHidden(r, false);
            return;
        }
    }
    const int actual = Table1->currentColumn();
    for (int r = 0; r < Table1->rowCount(); ++r) {
        bool pasa = true;
        for (const Condicion& k : conds) {
            const QString v = Table1->item(r, k.columna)->text();
            // The test for an empty cell comes first because Val of an empty text is 0, and a
            // filter of 0 would otherwise match it.
            pasa = pasa && (k.numero ? !v.isEmpty() && vb::Val(v) == vb::Val(k.texto)
                                     : db::likeMatch(v, k.texto + u'%'));
        }
        // A hidden row stays selected and stays in orden_, so picks made under one filter are
        // still there under the next.
        Table1->setRowHidden(r, !pasa);
    }
    // NoUpdate moves the current cell without touching the selection, which orden_ mirrors.
    if (actual >= 0)
        Table1->setCurrentCell(Table1->currentRow(), actual, QItemSelectionModel::NoUpdate);
    Table1->viewport()->update();
}

void SelForm::cmdAceptar_Click()
{
    // With nothing picked the earlier multi-selection is left as it was, and the dialog still
    // closes as accepted. Keys are stored in picking order, and two rows of one machine store its
    // key twice.
    if (SeleccionMultiple* sel = seleccion(); sel && !orden_.isEmpty()) {
        QStringList claves;
        for (int r : orden_)
            claves << Table1->item(r, 0)->text();
        sel->asigna(claves);
    }
    accept();
}

} // namespace vt
