/*
 * Gathers the search's inputs into busqueda_, runs it, and shows what it found. The table, the
 * clipboard copy and the report all read that one object, so they share the result of the last
 * run. BusquedaModelo stores no cells of its own and must be told through renueva when a run has
 * ended. A stop travels from the button through stopTag_ to the detener callback that the running
 * search polls. The scope buttons edit the global selection, whose lists are handed over at the
 * start of each search.
 */
#include "sheet/forms/DialBuscG.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "core/selection/Periodos.h"
#include "core/Utilidades.h"
#include "dialogs/SelForm.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Timer.h"
#include "sheet/InformeBusqueda.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace vt {

namespace {
// The section of LangText that holds this window's own captions; the scope buttons take theirs
// from section 26.
constexpr int kSeccion = 68;
// Twips of the design, 15 to a pixel.
constexpr int AnchoColumna = 990 / 15;
} // namespace

// Only the pointer is kept, so the search object must exist for as long as a view asks this model
// for data.
BusquedaModelo::BusquedaModelo(const BusquedaGeneral* busqueda, QObject* parent)
    : QAbstractTableModel(parent), b_(busqueda)
{
}

// The first two table rows serve as column headers: a table of 30 rows gives 28 here. An empty
// table would give -2, which the max turns into 0. A valid parent has no rows, since cells have no
// children.
int BusquedaModelo::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, b_->filasTabla() - 2);
}

int BusquedaModelo::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, b_->columnasTabla() - 1);
}

QVariant BusquedaModelo::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The offsets undo those of the counts: model cell (0, 0) is table cell (2, 1).
    if (role == Qt::DisplayRole)
        return b_->textoTabla(index.row() + 2, index.column() + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant BusquedaModelo::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The header of model column 0 joins table cells (0, 1) and (1, 1) on two lines; the label of
    // model row 0 is table cell (2, 0).
    if (orientation == Qt::Horizontal)
        return b_->textoTabla(0, section + 1) + u'\n' + b_->textoTabla(1, section + 1);
    return b_->textoTabla(section + 2, 0);
}

// A reset makes the view ask for all counts, headers and cells again, and also drops its selection
// and current cell.
void BusquedaModelo::renueva()
{
    beginResetModel();
    endResetModel();
}

DialBuscG::DialBuscG(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialBuscG"));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    lblName = new QLabel(this);
    txtBuscar = new QLineEdit(this);
    cboCarac = new QComboBox(this);
    cboCarac->setEditable(true);
    // The list's items are columns padded to a width and parted by bars, which line up only in a
    // fixed-width font.
    cboCarac->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    cboCarac->setMinimumContentsLength(40);
    dtpFecI = new QDateTimeEdit(this);
    dtpFecF = new QDateTimeEdit(this);
    for (auto* d : {dtpFecI, dtpFecF}) {
        d->setDisplayFormat(QStringLiteral("d/MM/yyyy H:mm:ss"));
        d->setCalendarPopup(true);
    }
    Frame3 = new QGroupBox(this);
    bFormato = new QPushButton(Frame3);
    bMaquina = new QPushButton(Frame3);
    bProceso = new QPushButton(Frame3);
    auto* scope = new QVBoxLayout(Frame3);
    scope->addWidget(bFormato);
    scope->addWidget(bMaquina);
    scope->addWidget(bProceso);
    cmdBuscar = new QPushButton(this);
    cmdStop = new QPushButton(this);
    cmdClip = new QPushButton(this);
    cmdReport = new QPushButton(this);
    txtFilter = new QLineEdit(this);
    txtFilter->setMaxLength(250);
    txtVLTR = new QPlainTextEdit(this);
    txtVLTR->setReadOnly(true);
    txtVLTR->setMaximumHeight(90);
    modelo_ = new BusquedaModelo(&busqueda_, this);
    FlexMemGrid = new QTableView(this);
    FlexMemGrid->setModel(modelo_);
    FlexMemGrid->horizontalHeader()->setDefaultSectionSize(AnchoColumna);
    FlexMemGrid->verticalHeader()->setDefaultSectionSize(20);
    FlexMemGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(txtBuscar, 1, 0);
    top->addWidget(Label2, 0, 1);
    top->addWidget(cboCarac, 1, 1);
    top->addWidget(Label3, 0, 2, 1, 2);
    top->addWidget(dtpFecI, 1, 2);
    top->addWidget(dtpFecF, 1, 3);
    top->addWidget(Frame3, 0, 4, 3, 1);
    auto* filter = new QHBoxLayout;
    filter->addWidget(txtFilter, 1);
    filter->addWidget(cmdBuscar);
    filter->addWidget(cmdStop);
    filter->addWidget(cmdClip);
    filter->addWidget(cmdReport);
    top->addLayout(filter, 2, 0, 1, 4);
    auto* status = new QHBoxLayout;
    status->addWidget(Label4, 1);
    status->addWidget(lblName, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(txtVLTR);
    main->addLayout(status);
    main->addWidget(FlexMemGrid, 1);
    resize(1000, 680);

    connect(cmdBuscar, &QPushButton::clicked, this, &DialBuscG::cmdBuscar_Click);
    connect(cmdStop, &QPushButton::clicked, this, &DialBuscG::cmdStop_Click);
    connect(cmdClip, &QPushButton::clicked, this, &DialBuscG::cmdClip_Click);
    connect(cmdReport, &QPushButton::clicked, this, &DialBuscG::cmdReport_Click);
    connect(bFormato, &QPushButton::clicked, this, &DialBuscG::bFormato_Click);
    connect(bMaquina, &QPushButton::clicked, this, &DialBuscG::bMaquina_Click);
    connect(bProceso, &QPushButton::clicked, this, &DialBuscG::bProceso_Click);
    connect(txtBuscar, &QLineEdit::textEdited, this, &DialBuscG::txtBuscar_Change);
    connect(cboCarac, qOverload<int>(&QComboBox::activated), this, &DialBuscG::cboCarac_Click);
    // Picking an item and typing both rebuild the filter. This signal also follows changes made by
    // code, which is why Form_Load blocks the box's signals while it clears and fills the list.
    connect(cboCarac, &QComboBox::editTextChanged, this, &DialBuscG::cboCarac_Click);
    connect(txtFilter, &QLineEdit::textEdited, this, &DialBuscG::txtFilter_Change);
    Form_Load();
}

DialBuscG::~DialBuscG() = default;

void DialBuscG::Form_Load()
{
    EstadoGlobal& g = Globales();
    setWindowTitle(LangText(0, kSeccion));
    Label1->setText(LangText(1, kSeccion));
    Label2->setText(LangText(2, kSeccion));
    Label3->setText(LangText(3, kSeccion));
    Frame3->setTitle(LangText(4, kSeccion));
    cmdBuscar->setText(LangText(5, kSeccion));
    cmdStop->setText(LangText(6, kSeccion));
    cmdClip->setText(LangText(7, kSeccion));
    cmdReport->setText(LangText(8, kSeccion));
    txtFilter->setPlaceholderText(LangText(23, kSeccion));

    // The proposed period is the whole of today, from 0:00:00 to 23:59:59.
    const QDate today = vb::FromDate(vb::Today()).date();
    dtpFecI->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    dtpFecF->setDateTime(QDateTime(today, QTime(23, 59, 59)));

    {
        const QSignalBlocker quieto(cboCarac);
        cboCarac->clear();
    }
    // Declared outside the try, so after a database error the rows read so far are still listed
    // and the window remains usable.
    QStringList items;
    try {
        db::Conexion con;
        con.Open(g.CadenaConfig);
        // The number completes a column name: 3 reads CAR.CARDESC3. A language outside 1 to 7
        // falls back to CAR.CARDESC1, so the query never names a column beyond that range.
        const int idioma = g.IdiomaActual >= 1 && g.IdiomaActual <= 7 ? g.IdiomaActual : 1;
        db::Recordset rs = con.OpenRecordset(QStringLiteral("Select CXF.CXFFORMA, CXF.CXFCARAC, CAR.CARDESC") +
                                                 vb::CStr(idioma) +
                                                 QStringLiteral(" From CXF Inner Join CAR on CXF.CXFCARAC = CAR.CARCLAVE"
                                                                " Order by CXFFORMA,CXFCARAC;"),
                                             db::CursorType::ForwardOnly);
        // The characteristic's key, second in the query, comes first in the item and takes
        // AnchoClaveCar characters. claveElegida cuts it out again by that width, so the two must
        // change together.
        for (; !rs.Eof(); rs.MoveNext())
            items << AjustaIzquierda(rs.value(1), g.AnchoClaveCar) + QStringLiteral(" | ") +
                         vb::RTrim(CapitalizaTitulo(rs.value(2).toString())) + QStringLiteral(" | ") +
                         AjustaIzquierda(rs.value(0), g.AnchoClaveFrm);
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("DialBuscG. Form_Load."), ToErrorInfo(e));
    }
    // Replaces the query's order, which began with CXFFORMA, by the order of the item's text,
    // which begins with the characteristic's key.
    items.sort();
    // Filling the list is no choice of the user's: the filter box stays as it is.
    {
        const QSignalBlocker quieto(cboCarac);
        cboCarac->addItems(items);
        // Adding items to an empty combo box selects the first one; this leaves none chosen and
        // the text empty.
        cboCarac->setCurrentIndex(-1);
    }

    EstadoSeleccion& s = Seleccion();
    // A selection of two or more made earlier is kept; one of none or a single entry is started
    // again. The counts on the scope buttons are written only after this.
    if (s.SelFormatos.Cuenta <= 1)
        IniciaSelFormatos(1);
    if (s.SelMaquinas.Cuenta <= 1)
        IniciaSelMaquinas(1);
    if (s.SelProductos.Cuenta <= 1)
        IniciaSelProductos(1);
    leyendasAmbito();
}

void DialBuscG::leyendasAmbito()
{
    const EstadoSeleccion& s = Seleccion();
    bFormato->setText(LangText(8, 26) + QStringLiteral(" (") + vb::CStr(s.SelFormatos.Cuenta) + u')');
    bMaquina->setText(LangText(9, 26) + QStringLiteral(" (") + vb::CStr(s.SelMaquinas.Cuenta) + u')');
    bProceso->setText(LangText(10, 26) + QStringLiteral(" (") + vb::CStr(s.SelProductos.Cuenta) + u')');
}

// The picker works on the global selection for the given type, so an empty one is initialised
// before it opens. The captions are renewed whatever way the picker was closed.
void DialBuscG::ambito(const QString& tipo)
{
    EstadoSeleccion& s = Seleccion();
    if (tipo == u"FORMA" && s.SelFormatos.Cuenta == 0)
        IniciaSelFormatos(0);
    if (tipo == u"MAQUI" && s.SelMaquinas.Cuenta == 0)
        IniciaSelMaquinas(0);
    if (tipo == u"PRODU" && s.SelProductos.Cuenta == 0)
        IniciaSelProductos(0);
    SelForm picker(this);
    picker.Tipo = tipo;
    picker.exec();
    leyendasAmbito();
}

void DialBuscG::bFormato_Click() { ambito(QStringLiteral("FORMA")); }
void DialBuscG::bMaquina_Click() { ambito(QStringLiteral("MAQUI")); }
void DialBuscG::bProceso_Click() { ambito(QStringLiteral("PRODU")); }

QString DialBuscG::claveElegida() const
{
    // With a width of 6, the item "TEMP   | Temperature" is cut to "TEMP  " and trimmed to "TEMP".
    // Typed text shorter than the width is taken whole, so a key can also be entered by hand.
    return vb::Trim(vb::Left(cboCarac->currentText(), Globales().AnchoClaveCar));
}

void DialBuscG::txtBuscar_Change()
{
    // Overwrites the filter box, including changes made there by hand. setText does not emit
    // textEdited, so the built filter does not pass through txtFilter_Change.
    txtFilter->setText(FiltroBuscar(claveElegida(), txtBuscar->text()));
}

void DialBuscG::cboCarac_Click() { txtBuscar_Change(); }

void DialBuscG::txtFilter_Change()
{
    // The flag is up while the code below rewrites the box, so a call arriving in that time
    // returns at once.
    if (cambiandoFiltro_)
        return;
    const AyudaFiltroT a = AyudaFiltroTexto(txtFilter->text(), Globales().Caracteristicas);
    if (!a.mensaje.isEmpty())
        ui::MsgBox(a.mensaje, ui::Buttons::Ok, ui::Icon::Exclamation);
    if (a.cambia) {
        cambiandoFiltro_ = true;
        // The text goes in before the selection, because setText clears any selection and moves
        // the caret to the end.
        txtFilter->setText(a.texto);
        txtFilter->setSelection(a.selInicio, a.selLargo);
        cambiandoFiltro_ = false;
    }
}

// Only leaves a mark; the search ends when it next calls detener, not at the moment of the click.
void DialBuscG::cmdStop_Click() { stopTag_ = QStringLiteral("STOP"); }

void DialBuscG::cmdBuscar_Click()
{
    EstadoGlobal& g = Globales();
    const EstadoSeleccion& s = Seleccion();
    // A stop pressed while no search was running would otherwise end this one at its first check.
    stopTag_.clear();
    cmdStop->setFocus();
    vb::SetMousePointer(vb::pointer::Hourglass);
    txtVLTR->clear();
    busqueda_.clave = claveElegida();
    busqueda_.filtro = txtFilter->text();
    busqueda_.desde = vb::ToDate(dtpFecI->dateTime());
    busqueda_.hasta = vb::ToDate(dtpFecF->dateTime());
    busqueda_.formatos = s.SelFormatos.lista();
    busqueda_.maquinas = s.SelMaquinas.lista();
    busqueda_.productos = s.SelProductos.lista();
    busqueda_.etiqueta = [this](const QString& t) { Label4->setText(t); };
    // Called by the search while it runs. Handling the waiting events here is what lets the window
    // repaint and the stop click arrive during a run that holds the main thread.
    busqueda_.detener = [this] {
        // The stop button is pressed while the search runs: its click is
        // one of the events let through here.
        vb::DoEvents();
        if (stopTag_ != u"STOP")
            return false;
        // The mark is used up when it is read, so one click stops one search.
        stopTag_.clear();
        return true;
    };
    QString error;
    bool ok = false;
    try {
        db::Conexion config;
        config.Open(g.CadenaConfig);
        // A LayerError becomes text in error while ok stays false, and the code goes on, so the
        // log and the table are renewed after a failure too.
        ok = busqueda_.busca(config, &error);
    } catch (const LayerError& e) {
        error = ErrorText(QStringLiteral("DialBuscG. cmdBuscar_Click."), ToErrorInfo(e));
    }
    Label4->setText(LangText(42, 68) + QStringLiteral(" ..."));
    txtVLTR->setPlainText(busqueda_.log.join(QStringLiteral("\r\n")));
    // Must come before the column counts and indexes below are used, since the view learns the new
    // size of the table from it.
    modelo_->renueva();
    // The date column holds date and time.
    if (modelo_->columnCount() >= 5)
        FlexMemGrid->resizeColumnToContents(4);
    // The reset left the view without a current cell; the first one is made current unless the
    // table is empty.
    if (modelo_->rowCount() > 0 && modelo_->columnCount() > 0)
        FlexMemGrid->setCurrentIndex(modelo_->index(0, 0));
    Label4->clear();
    vb::SetMousePointer(vb::pointer::Default);
    // Shown last, with the pointer already restored and the results in place. A run that returns
    // false without an error text ends with no message.
    if (!ok && !error.isEmpty())
        ui::MsgBox(error, ui::Buttons::Ok, ui::Icon::Exclamation);
}

void DialBuscG::cmdClip_Click()
{
    // Grid coordinates: the model's cell (r, c) is the grid's (r + 2, c + 1).
    const QModelIndex current = FlexMemGrid->currentIndex();
    const QItemSelection sel = FlexMemGrid->selectionModel()->selection();
    // Starts from the current cell, or from the first movable cell when there is none.
    int f1 = current.isValid() ? current.row() + 2 : 2, c1 = current.isValid() ? current.column() + 1 : 1;
    int f2 = f1, c2 = c1;
    // Grows the rectangle until it encloses every selected range. Model rows 3 to 5 and columns 2
    // to 4, with the current cell among them, give f1 = 5, c1 = 3, f2 = 7 and c2 = 5. Separate
    // ranges become one block, with the cells between them included.
    for (const QItemSelectionRange& r : sel) {
        f1 = std::min(f1, r.top() + 2);
        c1 = std::min(c1, r.left() + 1);
        f2 = std::max(f2, r.bottom() + 2);
        c2 = std::max(c2, r.right() + 1);
    }
    // A selection from the first movable cell, as a select-all gives,
    // takes the header rows and the row labels with it.
    if (f1 == 2 && c1 == 1) {
        // The first movable cell alone also meets this test: it is copied as rows 0 to 2 and
        // columns 0 to 1, with its headers and label.
        f1 = 0;
        c1 = 0;
    }
    QClipboard* clip = QApplication::clipboard();
    clip->clear();
    clip->setText(busqueda_.textoPortapapeles(f1, c1, f2, c2));
}

// The report reads the results held in busqueda_ and does not search again. Its progress appears
// in lblName, and when an empty name comes back the last progress text is left there.
void DialBuscG::cmdReport_Click()
{
    InformeBusqueda informe(busqueda_);
    informe.progreso = [this](const QString& t) { lblName->setText(t); };
    const QString hecho = informe.cmdReport_Click();
    // The filled workbook's name stays in view: the desktop may have no
    // program for it.
    if (!hecho.isEmpty())
        lblName->setText(LangText(25, kSeccion) + u' ' + hecho);
}

} // namespace vt
