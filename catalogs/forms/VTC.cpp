/*
 * Runs a dialog that walks a six-level tree, each level a catalog whose codes are related to a
 * code of the level above. Focus on a level's code or description box reaches EntraNivel through
 * eventFilter; it sets NivelActual, fills the left grid with the level's catalog and the right one
 * with the parent's related children. Row moves copy the current code into the level's box, and
 * the next level reads its parent from there. Conectar and Desconectar write relations over con_,
 * then RequeryDerecha reads the right grid again. Form_Load must run before a level is entered,
 * since captions, starting codes and sort orders come from it.
 */
#include "catalogs/forms/VTC.h"

#include "catalogs/ClaveCatalogo.h"
#include "catalogs/FilasCatalogo.h"
#include "catalogs/PasosCatalogo.h"
#include "catalogs/RelacionesCatalogo.h"
#include "catalogs/forms/GridCatalogo.h"
#include "catalogs/forms/ModiCXP.h"
#include "catalogs/forms/VTCCxP.h"
#include "catalogs/forms/VTCRep.h"
#include "catalogs/forms/VTCUsu.h"
#include "catalogs/forms/CambioClaveVTC.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "core/kinds/ConexionBD.h"
#include "core/security/Contrasenas.h"
#include "platform/db/DbTypes.h"
#include "platform/LayerError.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace vt {

namespace {

// The pointer shows the hourglass while a grid is laid out.
struct Reloj {
    Reloj() { vb::SetMousePointer(vb::pointer::Hourglass); }
    // Sets the default pointer on each way out of the scope, exceptions included. It does not
    // restore the earlier pointer, so where two guards nest, the end of the inner one already ends
    // the hourglass.
    ~Reloj() { vb::SetMousePointer(vb::pointer::Default); }
};

// Names the place for error reports: Donde("Conectar") gives "VTC. Conectar."
QString Donde(const char* procedimiento)
{
    return QStringLiteral("VTC. ") + QLatin1String(procedimiento) + u'.';
}

} // namespace

// Builds the widgets first, then the arrays that index them, then the handlers, and places
// everything last. No caption text or data is read here; that waits for Form_Load.
VTC::VTC(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VTC"));
    setModal(true);
    auto caja = [this](const char* nombre) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nombre));
        // Read-only, because the text comes from the grids' current rows or from the starting
        // command. Focus still lands in the box, and that is what chooses the level.
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, AmarilloVTC());
        e->setPalette(p);
        e->installEventFilter(this);
        return e;
    };
    auto etiqueta = [this](const QString& nombre) {
        auto* l = new QLabel(this);
        l->setObjectName(nombre);
        l->installEventFilter(this);
        return l;
    };
    auto boton = [this](const char* nombre) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(nombre));
        return b;
    };
    txtOpera = caja("txtOpera");
    txtOperaD = caja("txtOperaD");
    txtEstac = caja("txtEstac");
    txtEstacD = caja("txtEstacD");
    txtMaqui = caja("txtMaqui");
    txtMaquiD = caja("txtMaquiD");
    txtProdu = caja("txtProdu");
    txtProduD = caja("txtProduD");
    txtForma = caja("txtForma");
    txtFormaD = caja("txtFormaD");
    txtCarac = caja("txtCarac");
    txtCaracD = caja("txtCaracD");
    // codigo_, desc_ and caption_ share one index, the numeric value of NivelVTC: 0 is the user
    // level and 5 the characteristics level. eventFilter casts the index straight to NivelVTC, so
    // the three arrays and the enum must keep the same order.
    codigo_ = {txtOpera, txtEstac, txtMaqui, txtProdu, txtForma, txtCarac};
    desc_ = {txtOperaD, txtEstacD, txtMaquiD, txtProduD, txtFormaD, txtCaracD};
    cmdOpera = boton("cmdOpera");
    cmdCXP = boton("cmdCXP");
    for (int i = 0; i < 7; ++i)
        Label1[size_t(i)] = etiqueta(QStringLiteral("Label1(%1)").arg(i));
    // The first and last captions are buttons and the four between them labels, so the array holds
    // plain widgets and EntraNivel has to cast to read their text.
    caption_ = {cmdOpera, Label1[0], Label1[1], Label1[2], Label1[3], cmdCXP};
    lblD1 = etiqueta(QStringLiteral("lblD1"));
    lblD2 = etiqueta(QStringLiteral("lblD2"));
    txtBuscar1 = new QLineEdit(this);
    txtBuscar1->setObjectName(QStringLiteral("txtBuscar1"));
    txtBuscar2 = new QLineEdit(this);
    txtBuscar2->setObjectName(QStringLiteral("txtBuscar2"));
    txtBuscar1->installEventFilter(this);
    txtBuscar2->installEventFilter(this);
    cmdRepo1 = boton("cmdRepo1");
    cmdRepo2 = boton("cmdRepo2");
    cmdRepo3 = boton("cmdRepo3");
    cmdOptMaq = boton("cmdOptMaq");
    cmdOptPro = boton("cmdOptPro");
    cmdOptFrm = boton("cmdOptFrm");
    cmdOptCar = boton("cmdOptCar");
    PopMaq = new QMenu(this);
    PopPro = new QMenu(this);
    PopFrm = new QMenu(this);
    PopCar = new QMenu(this);
    PopMaqAllProducts = PopMaq->addAction(QString());
    PopMaqCopyAll = PopMaq->addAction(QString());
    PopMaqRename = PopMaq->addAction(QString());
    PopProAllMachines = PopPro->addAction(QString());
    PopProRename = PopPro->addAction(QString());
    PopFrmRename = PopFrm->addAction(QString());
    PopCarModify = PopCar->addAction(QStringLiteral("Modificar Características"));
    PopCarRename = PopCar->addAction(QString());
    // The rename entries are enabled with their driver at load
    // (PreparaRenombres).
    for (QAction* a : {PopMaqRename, PopProRename, PopFrmRename, PopCarRename})
        a->setEnabled(false);
    connect(PopMaqAllProducts, &QAction::triggered, this, [this] { PopMaqAllProducts_Click(); });
    connect(PopProAllMachines, &QAction::triggered, this, [this] { PopProAllMachines_Click(); });
    connect(PopMaqCopyAll, &QAction::triggered, this, [this] { PopMaqCopyAll_Click(); });
    connect(PopCarModify, &QAction::triggered, this, [this] { PopCarModify_Click(); });
    const std::pair<QPushButton*, QMenu*> menus[] = {
        {cmdOptMaq, PopMaq}, {cmdOptPro, PopPro}, {cmdOptFrm, PopFrm}, {cmdOptCar, PopCar}};
    for (const auto& [b, m] : menus) {
        b->setText(QStringLiteral("Op"));
        // A lambda cannot capture structured bindings before C++20, so plain pointers are copied
        // for it.
        QMenu* menu = m;
        QPushButton* btn = b;
        connect(b, &QPushButton::clicked, this, [menu, btn] { menu->popup(btn->mapToGlobal(QPoint(0, btn->height()))); });
    }
    DBGrid1 = new grid::TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid2 = new grid::TDBGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    for (grid::TDBGrid* g : {DBGrid1, DBGrid2}) {
        // Tab leaves the grid for the next stop of the tree.
        g->split(0)->setTabKeyNavigation(false);
        // Both grids start closed to editing. FormatoGrid2 opens the left one once its rows and
        // columns are in; the right one stays closed.
        g->setAllowAddNew(false);
        g->setAllowUpdate(false);
        g->setAllowDelete(false);
        g->setHeadingLines(2);
        // Rows are chosen whole by their selectors (to delete, to link).
        g->split(0)->setRecordSelectors(true);
    }
    DBGrid2->setFilterBar(true);
    DBGrid1->HeadClick = [this](int col) { DBGrid1_HeadClick(col); };
    DBGrid2->HeadClick = [this](int col) { DBGrid2_HeadClick(col); };
    DBGrid1->RowColChange = [this](int, int) { DBGrid1_RowColChange(); };
    DBGrid2->RowColChange = [this](int, int) { DBGrid2_RowColChange(); };
    DBGrid2->FilterChange = [this] { DBGrid2_FilterChange(); };
    DBGrid2->OnAddNew = [this] { DBGrid2_OnAddNew(); };
    DBGrid2->BeforeColEdit = [this](int col, bool& cancel) { DBGrid2_BeforeColEdit(col, cancel); };
    DBGrid2->BeforeUpdate = [this](bool& cancel) { DBGrid2_BeforeUpdate(cancel); };
    DBGrid2->BeforeDelete = [this](bool& cancel) { DBGrid2_BeforeDelete(cancel); };
    // A new row left without being stored (Escape, a click elsewhere)
    // leaves no starting values on the new-row line.
    DBGrid2->EditClosed = [this] {
        grid::GridModel* m = DBGrid2->model();
        // Stored rows run from 0 to dataRows - 1, so a pending row equal to dataRows is the
        // new-row line: with 12 rows that is row 12. Pending cells of a stored row are left alone.
        if (m->allowAddNew() && m->pendingRow() == int(m->dataRows()))
            m->clearPendingCells();
    };
    // A code check's boxes took the focus from the cell's editor: the
    // administrator goes on typing in the grid, not in a breadcrumb.
    DBGrid2->AfterUpdate = [this] {
        if (DBGrid2->isVisible())
            DBGrid2->setFocus(Qt::OtherFocusReason);
    };
    DBGrid2->Error = [this](qint64 e, int& response, const QString&) { DBGrid2_Error(e, response); };
    // Rows chosen by their record selectors: the grid takes the keys.
    DBGrid1->SelChange = [this] { DBGrid1->setFocus(Qt::MouseFocusReason); };
    DBGrid2->SelChange = [this] { DBGrid2->setFocus(Qt::MouseFocusReason); };
    // The double click opens the set-up at the characteristics level; at the other levels it does
    // nothing.
    DBGrid1->DblClick = [this] {
        if (Nivel() == NivelVTC::CXF)
            cmdCXP_Click();
    };
    DBGrid1->KeyDown = [this](int& key, int) {
        // Setting key to 0 marks it as used, so that the grid does not act on it as well. Here F5
        // goes to the grid's search box and Delete removes the relation of the current row.
        if (key == Qt::Key_F5) {
            key = 0;
            txtBuscar1->setFocus(Qt::OtherFocusReason);
        } else if (key == Qt::Key_Delete) {
            key = 0;
            Desconectar();
        }
    };
    DBGrid2->KeyDown = [this](int& key, int) {
        if (key == Qt::Key_F5) {
            key = 0;
            txtBuscar2->setFocus(Qt::OtherFocusReason);
        } else if (key == Qt::Key_F4) {
            key = 0;
            Enlazar();
        }
    };
    connect(txtBuscar1, &QLineEdit::textChanged, this, [this] { txtBuscar1_Change(); });
    connect(txtBuscar2, &QLineEdit::textChanged, this, [this] { txtBuscar2_Change(); });
    connect(cmdRepo1, &QPushButton::clicked, this, [this] { cmdRepo_Click(1); });
    connect(cmdRepo2, &QPushButton::clicked, this, [this] { cmdRepo_Click(2); });
    connect(cmdRepo3, &QPushButton::clicked, this, [this] { cmdRepo_Click(3); });
    connect(cmdCXP, &QPushButton::clicked, this, [this] { cmdCXP_Click(); });
    connect(cmdOpera, &QPushButton::clicked, this, [this] { cmdOpera_Click(); });
    DBGrid2->DblClick = [this] {
        // The double click opened the account or linked the row: the cell's
        // editor does not open after it.
        sinEditar_ = true;
        QTimer::singleShot(0, this, [this] { sinEditar_ = false; });
        if (Nivel() == NivelVTC::USU)
            cmdOpera_Click();
        else
            Enlazar();
    };

    // The design rectangles, in twips, of a 13560 x 7560 window.
    const int x0 = 120, paso = 2220, ancho = 2100;
    for (int i = 0; i < NumNivelesVTC; ++i) {
        // Columns stand 2220 twips apart and are 2100 wide, leaving 120 between them: level 3
        // starts at 120 + 3 * 2220 = 6780, and level 5 ends at 11220 + 2100 = 13320, inside the
        // 13560 of the design.
        const int x = x0 + i * paso;
        Coloca(caption_[size_t(i)], x, 90, ancho, 330);
        Coloca(codigo_[size_t(i)], x, 450, ancho, 300);
        // From level 2 on, the description gives up 360 twips to the "Op" button beside it. The
        // box is then 1740 wide and the button starts at 1770, which leaves a gap of 30.
        const bool op = i >= 2;
        Coloca(desc_[size_t(i)], x, 780, op ? ancho - 360 : ancho, 300);
    }
    Coloca(cmdOptMaq, x0 + 2 * paso + ancho - 330, 780, 330, 300);
    Coloca(cmdOptPro, x0 + 3 * paso + ancho - 330, 780, 330, 300);
    Coloca(cmdOptFrm, x0 + 4 * paso + ancho - 330, 780, 330, 300);
    Coloca(cmdOptCar, x0 + 5 * paso + ancho - 330, 780, 330, 300);
    Coloca(lblD2, 120, 1560, 5000, 285);
    Coloca(cmdRepo2, 6780, 1500, 1140, 330);
    Coloca(DBGrid2, 120, 1890, 7800, 4800);
    Coloca(Label1[4], 120, 6840, 900, 285);
    Coloca(txtBuscar2, 1050, 6810, 2400, 300);
    Coloca(Label1[6], 5900, 6840, 2020, 285);
    Coloca(cmdRepo3, 12300, 1140, 1140, 330);
    Coloca(lblD1, 8100, 1560, 4100, 285);
    Coloca(cmdRepo1, 12300, 1500, 1140, 330);
    Coloca(DBGrid1, 8100, 1890, 5340, 4800);
    Coloca(Label1[5], 8100, 6840, 900, 285);
    Coloca(txtBuscar1, 9030, 6810, 2400, 300);
    for (QLabel* l : {Label1[0], Label1[1], Label1[2], Label1[3]})
        l->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
    // At 15 twips a pixel, the ratio at 96 dpi, a design of 13560 by 7560 twips comes to 904 by
    // 504 pixels.
    setMinimumSize(vb::TwipsToPixels(AnchoDisenoVTC), vb::TwipsToPixels(AltoDisenoVTC));
    resize(minimumSize());
}

VTC::~VTC() = default;

// Places a widget and keeps its design rectangle in twips. Form_Resize scales from this stored
// rectangle and not from the present geometry, so rounding does not add up over many resizes. A
// widget that is not placed through here does not follow the window's size.
void VTC::Coloca(QWidget* w, int left, int top, int width, int height)
{
    diseno_.insert(w, QRectF(left, top, width, height));
    w->setGeometry(vb::TwipsToPixels(left), vb::TwipsToPixels(top), vb::TwipsToPixels(width),
                   vb::TwipsToPixels(height));
}

// Reads the level from the tag in NivelActual. An empty or unknown tag also gives the user level,
// so code that must tell "no level entered yet" from the user level tests NivelActual.isEmpty() as
// well.
NivelVTC VTC::Nivel() const
{
    return NivelDeTag(NivelActual).value_or(NivelVTC::USU);
}

void VTC::Form_Load()
{
    // Raised first, so that a show after this call does not load again. showEvent also skips
    // PreparaRenombres and the first focus when it finds the flag up.
    cargada_ = true;
    EstadoGlobal& g = Globales();
    setWindowTitle(TituloVTC(VersionPrograma()));
    cmdOpera->setText(LangText(1, 44));
    for (int i = 0; i < 4; ++i)
        Label1[size_t(i)]->setText(LangText(2 + i, 44));
    Label1[4]->setText(LangText(70, 44));
    Label1[5]->setText(LangText(70, 44));
    Label1[6]->setText(LangText(71, 44));
    cmdCXP->setText(LangText(6, 44));
    cmdCXP->setToolTip(u' ' + LangText(22, 44) + u' ');
    lblD2->setText(LangText(7, 44));
    for (QPushButton* b : {cmdRepo1, cmdRepo2, cmdRepo3})
        b->setText(LangText(0, 46));
    PopMaqAllProducts->setText(LangText(0, 82));
    PopMaqCopyAll->setText(LangText(2, 82));
    PopMaqRename->setText(LangText(11, 82));
    PopProAllMachines->setText(LangText(5, 82));
    PopProRename->setText(LangText(7, 82));
    PopFrmRename->setText(LangText(14, 82));
    PopCarRename->setText(LangText(17, 82));

    // LeeComando gives one optional code per level. A level with a code gets its box filled, and
    // its description from the matching variable; the user level has none, hence the null pointer.
    // EntraNivel later looks for these codes in the right grid.
    const auto codigos = LeeComando(Comando);
    const QString* descs[NumNivelesVTC] = {nullptr, &DescEstac, &DescMaqui, &DescProdu, &DescForma, &DescCarac};
    for (int i = 0; i < NumNivelesVTC; ++i) {
        if (!codigos[size_t(i)])
            continue;
        codigo_[size_t(i)]->setText(*codigos[size_t(i)]);
        if (descs[i])
            desc_[size_t(i)]->setText(*descs[i]);
    }
    // Both grids take their order clause from here, so the orders start afresh before the first
    // query is built. From then on they are kept for each grid and level.
    ordenes_ = OrdenesVTC();
    // A catalog that cannot be opened is told here; the grids tell their own.
    OpenDBOK(g.CadenaConfig, con_, true);
    resize(vb::TwipsToPixels(AnchoDisenoVTC), vb::TwipsToPixels(AltoDisenoVTC));
}

void VTC::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Loading belongs to the first show. A later show keeps the level, the boxes and the sort
    // orders as they were.
    if (cargada_)
        return;
    Form_Load();
    PreparaRenombres(*this);
    // The first stop of the tab order is the user box: showing the window
    // enters the user level.
    txtOpera->setFocus(Qt::OtherFocusReason);
    // If the focus event has already come, eventFilter has entered a level and the tag is set. A
    // window that is not active yet gets no such event, and then the user level is entered by
    // hand.
    if (NivelActual.isEmpty())
        OperaGotFocus();
}

// ---------------------------------------------------------------- levels

void VTC::OperaGotFocus() { EntraNivel(NivelVTC::USU); }
void VTC::EstacGotFocus() { EntraNivel(NivelVTC::EXU); }
void VTC::MaquiGotFocus() { EntraNivel(NivelVTC::MXE); }
void VTC::ProduGotFocus() { EntraNivel(NivelVTC::PXM); }
void VTC::FormaGotFocus() { EntraNivel(NivelVTC::FXP); }
void VTC::CaracGotFocus() { EntraNivel(NivelVTC::CXF); }

// Makes n the current level. The user level is the root and shows one grid; each other level shows
// its catalog on the left and the children of the parent's code on the right, then returns to the
// child its box named before. The tag must be set before Prender, FormatoGrid2 and FormatoGrid1
// run, because all three ask Nivel().
void VTC::EntraNivel(NivelVTC n)
{
    const DatosNivelVTC& d = DatosNivel(n);
    if (n == NivelVTC::USU) {
        NivelActual = QLatin1String(d.tag);
        Prender(false);
        // For a user who may not administer users, this call has already moved on to the next
        // level when it returns. Nothing that assumes the user level may follow it.
        FormatoGrid2(0);
        return;
    }
    // Taken before the grids are filled: placing the right grid on its first row fires
    // DBGrid1_RowColChange, which overwrites this box.
    recordado_ = vb::Trim(CodigoDeCaja(n, CajaCodigo(n)->text()));
    NivelActual = QLatin1String(d.tag);
    // The user level has returned above, and the levels left are taken to have a parent, so the
    // optional is read without a test.
    const NivelVTC padre = *NivelPadre(n);
    const QWidget* cap = caption_[size_t(int(padre))];
    const QString textoCaption = qobject_cast<const QLabel*>(cap) ? static_cast<const QLabel*>(cap)->text()
                                                                  : static_cast<const QPushButton*>(cap)->text();
    // The heading of the right grid is the parent's caption, two blanks and the parent's code.
    lblD1->setText(textoCaption + QStringLiteral("  ") + CajaCodigo(padre)->text());
    Prender(true);
    FormatoGrid2(0);
    FormatoGrid1(0);
    if (Data1.Recordset().isOpen() && DBGrid1->model()->dataRows() > 0) {
        DBGrid1->setCurrentCell(0, 0);
        // When the remembered code is no longer among the children, VaAlCodigo settles on the
        // first row and the level's boxes take that row's values.
        VaAlCodigo(DBGrid1, Data1, QLatin1String(d.hijo), recordado_);
    }
}

// Lists the tab stops of the current level in order. At PXM, index 3, they are txtMaqui,
// txtBuscar2, DBGrid2, txtBuscar1, DBGrid1 and txtForma. The last level has no next box, so it
// wraps round to txtOpera.
QList<QWidget*> VTC::ParadasTab() const
{
    const NivelVTC n = Nivel();
    const int i = int(n);
    if (n == NivelVTC::USU)
        return {txtOpera, txtBuscar2, DBGrid2, txtEstac};
    QWidget* siguiente = n == NivelVTC::CXF ? txtOpera : codigo_[size_t(i + 1)];
    return {codigo_[size_t(i - 1)], txtBuscar2, DBGrid2, txtBuscar1, DBGrid1, siguiente};
}

// Shows and enables what the current level uses: one grid with its report button for the user
// level, two grids for the rest. It reads the level from NivelActual, which the caller must have
// set.
void VTC::Prender(bool dosGrids)
{
    const NivelVTC n = Nivel();
    const DatosNivelVTC& d = DatosNivel(n);
    cmdOpera->setEnabled(n == NivelVTC::USU);
    cmdCXP->setEnabled(n == NivelVTC::CXF);
    const bool abajo = n != NivelVTC::USU;
    Label1[5]->setVisible(abajo);
    Label1[6]->setVisible(abajo);
    txtBuscar1->setVisible(abajo);
    if (!dosGrids) {
        lblD1->hide();
        DBGrid1->hide();
        lblD2->show();
        DBGrid2->show();
        cmdRepo1->hide();
        cmdRepo3->hide();
        cmdRepo2->show();
    } else {
        lblD1->show();
        DBGrid1->show();
        lblD2->show();
        DBGrid2->show();
        cmdRepo1->show();
        cmdRepo2->show();
        cmdRepo3->setVisible(n == NivelVTC::CXF);
    }
    const int tips[3] = {d.tip1, d.tip2, d.tip3};
    QPushButton* botones[3] = {cmdRepo1, cmdRepo2, cmdRepo3};
    // A tip number of 0 means no tooltip. Text 0 of group 46 is the buttons' own caption, so the
    // number is free for this use.
    for (int k = 0; k < 3; ++k)
        botones[k]->setToolTip(tips[k] ? LangText(tips[k], 46) : QString());
    // The tab chain follows the tree: the parent's box, the grids and
    // their search boxes, the next level's box (focusNextPrevChild).
    const QList<QWidget*> paradas = ParadasTab();
    for (qsizetype k = 1; k < paradas.size(); ++k)
        setTabOrder(paradas[k - 1], paradas[k]);
}

// Finds the tab stop that holds w. Focus may sit in a child of a stop, such as a cell editor
// inside a grid, so the search climbs the parents until one is in the list. Null means that the
// focus is outside the stops.
QWidget* VTC::Parada(QWidget* w) const
{
    const QList<QWidget*> paradas = ParadasTab();
    for (; w; w = w->parentWidget())
        if (paradas.contains(w))
            return w;
    return nullptr;
}

// Moves the focus along ParadasTab instead of Qt's own chain, which serves as the fallback when
// the focus is on no stop or when no usable stop is left in that direction. Landing on a code box
// raises a focus event, so a Tab out of the grids also changes the level.
bool VTC::focusNextPrevChild(bool next)
{
    const QList<QWidget*> paradas = ParadasTab();
    QWidget* actual = Parada(focusWidget());
    qsizetype i = actual ? paradas.indexOf(actual) : -1;
    // The level's own boxes stand where its parent's box stands: Tab goes
    // on to the grids.
    const NivelVTC n = Nivel();
    if (i < 0 && !NivelActual.isEmpty() && (focusWidget() == CajaCodigo(n) || focusWidget() == CajaDesc(n)))
        i = 0;
    if (i < 0)
        return QDialog::focusNextPrevChild(next);
    const qsizetype paso = next ? 1 : -1;
    for (qsizetype k = i + paso; k >= 0 && k < paradas.size(); k += paso) {
        QWidget* w = paradas[k];
        // Hidden and disabled stops are passed over, among them the user box once FormatoGrid2 has
        // disabled it.
        if (w->isVisible() && w->isEnabled()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QDialog::focusNextPrevChild(next);
}

// Turns focus on a breadcrumb box into a change of level, and a click on a label into focus on the
// box it stands for. Focus events are passed on so that the box still handles them; clicks that
// were acted on are swallowed.
bool VTC::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back to the window or from a menu is no move in the tree.
        const bool mueve = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        for (int i = 0; i < NumNivelesVTC && mueve; ++i)
            if (watched == codigo_[size_t(i)] || watched == desc_[size_t(i)]) {
                EntraNivel(NivelVTC(i));
                break;
            }
        // Put off to the event loop so that the selection is made after the box has handled the
        // focus event itself.
        if (watched == txtBuscar1 || watched == txtBuscar2)
            QTimer::singleShot(0, static_cast<QWidget*>(watched), [] { SeleccionaTexto(); });
    } else if (event->type() == QEvent::MouseButtonPress) {
        QWidget* destino = nullptr;
        // Labels 0 to 3 head levels 1 to 4, hence the + 1. Setting the focus with the mouse reason
        // then enters that level through the branch above.
        for (int i = 0; i < 4; ++i)
            if (watched == Label1[size_t(i)])
                destino = codigo_[size_t(i + 1)];
        if (watched == Label1[4])
            destino = txtBuscar2;
        if (watched == Label1[5])
            destino = txtBuscar1;
        // This label works as a button: a click links the row, as F4 does in the left grid.
        if (watched == Label1[6]) {
            Enlazar();
            return true;
        }
        if (destino) {
            destino->setFocus(Qt::MouseFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- grids

bool VTC::AbreDatos(grid::DataControl& data, grid::TDBGrid* grid, const ConsultaVTC& q, const QString& donde)
{
    // Refresh opens the recordset with the properties as they stand, so connection, SQL,
    // parameters, cursor and lock type are all set before it.
    data.ConnectionString = Globales().CadenaConfig;
    data.RecordSource = q.sql;
    data.Parameters = q.parametros;
    // A catalog's grid reads its codes at open and the rows of a screen as
    // it paints them (the relation rows of a join are read whole).
    data.CursorType = db::CursorType::Keyset;
    // The catalog is edited in the left grid; relations change only by linking.
    data.LockType = &data == &Data2 ? db::LockType::Optimistic : db::LockType::ReadOnly;
    try {
        data.Refresh();
    } catch (const LayerError& e) {
        ReportError(donde, ToErrorInfo(e));
        // The grid stays without rows; the window goes on.
        grid->setRecordset(db::Recordset());
        // False makes FormatoGrid2 and FormatoGrid1 return before they lay out columns or choose a
        // cell.
        return false;
    }
    grid->setRecordset(data.Recordset());
    return true;
}

// Fills the left grid with the catalog of the current level in its stored order. col is the column
// to stay on: the one whose heading was clicked, or 0 when a level is entered.
void VTC::FormatoGrid2(int col)
{
    const NivelVTC n = Nivel();
    Reloj reloj;
    // The filter cells belong to the columns of the rows shown until now, so they are emptied
    // before the new catalog is opened.
    CeldasFiltroVacias();
    if (!AbreDatos(Data2, DBGrid2, ConsultaIzquierda(n, ordenes_.clausula(GridVTC::Izquierda, n)), Donde("FormatoGrid2")))
        return;
    // The columns are worked out from the fields the query really returned, so the names are
    // collected first.
    QStringList campos;
    for (int i = 0; i < Data2.Recordset().FieldCount(); ++i)
        campos << Data2.Recordset().field(i).Name();
    if (n == NivelVTC::USU) {
        // Users are administered when Comando is empty or the user holds the Seguridad right.
        // Conectar and Desconectar use the result too, to allow or refuse relations at the EXU
        // level.
        AdministraUsuarios = Comando.isEmpty() || Globales().DerechosUsuario.tiene(Derecho::Seguridad);
        if (!AdministraUsuarios) {
            cmdOpera->setEnabled(false);
            // With the user box disabled, neither Tab nor a click leads back to this level.
            txtOpera->setEnabled(false);
            txtEstac->setFocus(Qt::OtherFocusReason);
            // Setting the focus enters EXU through eventFilter when the window is active. If no
            // focus event came, the tag is still the old one and the level is entered here. The
            // test keeps the grids from being read twice.
            if (NivelActual != QLatin1String("EXU"))
                EstacGotFocus();
            return;
        }
    }
    AplicaColumnas(DBGrid2, ColumnasIzquierda(n, campos));
    // The rules for what may be typed, stored or deleted are kept by DBGrid2_BeforeColEdit,
    // DBGrid2_BeforeUpdate and DBGrid2_BeforeDelete.
    DBGrid2->setAllowAddNew(true);
    DBGrid2->setAllowUpdate(true);
    DBGrid2->setAllowDelete(true);
    // The column asked for is held within the grid: with 4 columns, a request for column 9 lands
    // on 3.
    if (DBGrid2->model()->dataRows() > 0)
        DBGrid2->setCurrentCell(0, std::clamp(col, 0, DBGrid2->columnCount() - 1));
    if (n == NivelVTC::USU && DBGrid2->model()->dataRows() > 0)
        VaAlCodigo(DBGrid2, Data2, QStringLiteral("USUCLAVE"), vb::Trim(CodigoDeCaja(n, txtOpera->text())));
}

// Fills the right grid with the children related to the parent's code. The user level has no
// parent and so no right grid.
void VTC::FormatoGrid1(int col)
{
    const NivelVTC n = Nivel();
    if (n == NivelVTC::USU)
        return;
    Reloj reloj;
    // The parent's code is read back from its box, where the row moves at that level, or the
    // starting command, put it.
    const QString padre = CodigoDeCaja(*NivelPadre(n), CajaCodigo(*NivelPadre(n))->text());
    if (!AbreDatos(Data1, DBGrid1, ConsultaDerecha(n, padre, ordenes_.clausula(GridVTC::Derecha, n)), Donde("FormatoGrid1")))
        return;
    AplicaColumnas(DBGrid1, ColumnasDerecha(n));
    if (DBGrid1->model()->dataRows() > 0)
        DBGrid1->setCurrentCell(0, std::clamp(col, 0, DBGrid1->columnCount() - 1));
}

// Makes the row whose field campo equals codigo the current one, or the first row when none does.
// Only the stored value is stripped of trailing blanks, so the caller passes codigo already
// trimmed. Callers also check that the grid has rows, since the fallback goes to row 0 without a
// test.
void VTC::VaAlCodigo(grid::TDBGrid* grid, grid::DataControl& data, const QString& campo, const QString& codigo)
{
    db::Recordset& rs = data.Recordset();
    if (!rs.isOpen())
        return;
    int f = -1;
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.field(i).Name().compare(campo, Qt::CaseInsensitive) == 0)
            f = i;
    if (f < 0)
        return;
    // Codes compare without their trailing blanks: a relation may hold its
    // code padded to the key width.
    const qint64 filas = grid->model()->dataRows();
    // Grid rows count from 0 and recordset positions from 1: grid row 4 is read with valueAt(5,
    // f).
    for (qint64 r = 0; r < filas; ++r)
        if (db::trimBlanks(rs.valueAt(r + 1, f).toString()) == codigo) {
            // Keeps the column the user was in; with no current cell, column 0 is taken.
            grid->setCurrentCell(int(r), std::max(0, grid->Col()));
            return;
        }
    grid->setCurrentCell(0, std::max(0, grid->Col()));
}

// Gives a field of the grid's current row as text. The result is empty for a closed recordset, no
// current row, the new-row line (its index equals dataRows) or an unknown field, and the callers
// that link take an empty code as nothing to do.
QString VTC::Valor(grid::TDBGrid* grid, const QString& campo) const
{
    const db::Recordset& rs = grid->model()->recordset();
    const int fila = grid->Row();
    if (!rs.isOpen() || fila < 0 || fila >= grid->model()->dataRows())
        return QString();
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.field(i).Name().compare(campo, Qt::CaseInsensitive) == 0)
            return grid->model()->value(fila, i).toString();
    return QString();
}

// At the root the left grid itself drives the breadcrumb, so the user boxes follow its row. At the
// other levels the left grid is a catalog to link from, and moving in it leaves the boxes alone.
void VTC::DBGrid2_RowColChange()
{
    if (Nivel() != NivelVTC::USU || NivelActual.isEmpty() || DBGrid2->Row() < 0)
        return;
    EjecutaPasos(Donde("DBGrid2_RowColChange"),
                 {[this] { txtOpera->setText(CodigoCaja(NivelVTC::USU, Valor(DBGrid2, QStringLiteral("USUCLAVE")))); },
                  [this] { txtOperaD->setText(Valor(DBGrid2, QStringLiteral("USUDESCR"))); }});
}

// Copies the current child into the level's own boxes, its description being the last column of
// ColumnasDerecha. The next level reads its parent from the code box, so this is how a choice
// travels down the tree.
void VTC::DBGrid1_RowColChange()
{
    const NivelVTC n = Nivel();
    if (n == NivelVTC::USU || DBGrid1->Row() < 0)
        return;
    const DatosNivelVTC& d = DatosNivel(n);
    EjecutaPasos(Donde("DBGrid1_RowColChange"),
                 {[this, n, &d] { CajaCodigo(n)->setText(CodigoCaja(n, Valor(DBGrid1, QLatin1String(d.hijo)))); },
                  [this, n] { CajaDesc(n)->setText(Valor(DBGrid1, ColumnasDerecha(n).back().campo)); }});
}

void VTC::DBGrid1_HeadClick(int col)
{
    const NivelVTC n = Nivel();
    const db::Recordset& rs = Data1.Recordset();
    if (n == NivelVTC::USU || !rs.isOpen() || col < 0 || col >= rs.FieldCount())
        return;
    // The grid column is used as the field index, so the columns must stand in the order of the
    // query's fields. The order is noted first and FormatoGrid1 then queries again with it,
    // staying on the clicked column.
    ordenes_.ordena(GridVTC::Derecha, n, rs.field(col).Name());
    FormatoGrid1(col);
}

// The same as for the right grid, but open to the user level too, since this grid is shown at each
// level.
void VTC::DBGrid2_HeadClick(int col)
{
    const NivelVTC n = Nivel();
    const db::Recordset& rs = Data2.Recordset();
    if (!rs.isOpen() || col < 0 || col >= rs.FieldCount())
        return;
    ordenes_.ordena(GridVTC::Izquierda, n, rs.field(col).Name());
    FormatoGrid2(col);
}

// Moves the grid to the first row that matches the text of its search box; it runs at each change
// of that text. With no rows there is nothing to search and the grid is left as it is.
void VTC::Busca(GridVTC g, const QString& texto)
{
    const NivelVTC n = Nivel();
    grid::TDBGrid* grid = g == GridVTC::Izquierda ? DBGrid2 : DBGrid1;
    db::Recordset& rs = (g == GridVTC::Izquierda ? Data2 : Data1).Recordset();
    if (!rs.isOpen() || grid->model()->dataRows() == 0)
        return;
    const int col = std::max(0, grid->Col());
    const QString criterio = CriterioBusqueda(g, n, texto);
    // No criterion, as when there is nothing to look for, returns to the top of the grid.
    if (criterio.isEmpty()) {
        grid->setCurrentCell(0, col);
        return;
    }
    try {
        // Each search starts from the first row and not from the current one, so a longer text can
        // also lead back up the grid.
        rs.Find(criterio, 0, db::SearchDirection::Forward, db::adbookmark::First);
    } catch (const LayerError& e) {
        ReportError(Donde(g == GridVTC::Izquierda ? "txtBuscar2_Change" : "txtBuscar1_Change"), ToErrorInfo(e));
        return;
    }
    if (rs.Eof()) {
        // No row matches: the grid keeps no current row.
        grid->selectionModel()->clearCurrentIndex();
        grid->selectionModel()->clearSelection();
        return;
    }
    // AbsolutePosition counts from 1 and grid rows from 0: position 5 is row 4.
    grid->setCurrentCell(int(rs.AbsolutePosition() - 1), col);
}

void VTC::txtBuscar2_Change() { Busca(GridVTC::Izquierda, txtBuscar2->text()); }

void VTC::txtBuscar1_Change()
{
    // The user level has no right grid, and Data1 may still hold the rows of the level left
    // before.
    if (Nivel() == NivelVTC::USU)
        return;
    Busca(GridVTC::Derecha, txtBuscar1->text());
}

void VTC::CeldasFiltroVacias()
{
    VaciaFiltros(DBGrid2, filtrando_);
}

void VTC::DBGrid2_FilterChange()
{
    db::Recordset& rs = Data2.Recordset();
    // filtrando_ guards against re-entry: a filter change that arrives while it is up is ignored.
    // The same flag is handed to the helpers that empty and apply the filters.
    if (filtrando_ || !rs.isOpen())
        return;
    AplicaFiltroColumnas(DBGrid2, rs, QStringLiteral("VTC. DBGrid2_FilterChange"), filtrando_);
}

// ---------------------------------------------------------------- editing

int VTC::ColumnaIzquierda(const QString& campo) const
{
    // Gives the index of a field, matched without regard to case, which the callers use as the
    // grid column. The result is -1 when the recordset is closed or lacks the field.
    const db::Recordset& rs = DBGrid2->model()->recordset();
    if (rs.isOpen())
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.field(i).Name().compare(campo, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

// Gives a new row its starting values, fitted to their fields; those whose field the query did not
// return are left out. They are pending cells, stored when the row is committed and dropped by
// EditClosed when it is not.
void VTC::DBGrid2_OnAddNew()
{
    QList<QPair<int, QVariant>> celdas;
    for (const auto& [campo, valor] : ValoresNuevaFila(Nivel()))
        if (const int c = ColumnaIzquierda(campo); c >= 0)
            celdas.append({c, CabeEnCampo(Data2.Recordset().field(c), valor)});
    DBGrid2->SetNewRowValues(celdas);
}

// Refuses the editor in two cases: in the code column of a stored row, and in any column while
// sinEditar_ is up after a double click.
void VTC::DBGrid2_BeforeColEdit(int col, bool& cancel)
{
    // Codes are folder, file and column names: a stored one changes only
    // through the rename, which follows it everywhere.
    if ((col == 0 && !DBGrid2->onNewRowLine()) || sinEditar_)
        cancel = true;
}

// Last step before a row is stored. A new row must pass the checks on password and code; then, for
// new and changed rows alike, CompletaFila supplies further fields from the row's values. Setting
// cancel leaves the row unstored.
void VTC::DBGrid2_BeforeUpdate(bool& cancel)
{
    const NivelVTC n = Nivel();
    grid::GridModel* m = DBGrid2->model();
    const int fila = DBGrid2->PendingRow(), editada = DBGrid2->PendingCol();
    // The cell being edited still has its value in the editor, not in the model, so it is read and
    // written through the grid's pending value. The other cells go through the model. Reading
    // column 0 straight from the model would miss a code that has just been typed.
    auto valor = [&](int c) { return c == editada ? DBGrid2->PendingValue() : m->value(fila, c); };
    auto fija = [&](int c, const QVariant& v) {
        if (c == editada)
            DBGrid2->setPendingValue(v);
        else
            m->setPendingCells(fila, {{c, v}});
    };
    // The code as typed is kept, because GoodClave may put another in its place and CompletaFila
    // is given both.
    const QString tecleado = valor(0).toString();
    if (m->isNewRowLine(fila)) {
        // Without an initial password the new user would log on with none.
        if (n == NivelVTC::USU && ContraInicialGuardada().isEmpty()) {
            ui::MsgBox(LangText(99, 44), ui::Buttons::Ok, ui::Icon::Exclamation);
            cancel = true;
            return;
        }
        // The password the row started with may predate the setting.
        if (n == NivelVTC::USU && ColumnaIzquierda(QStringLiteral("USUCONTR")) >= 0)
            fija(ColumnaIzquierda(QStringLiteral("USUCONTR")), ContraInicialGuardada());
        // GoodClave gives back the code to store, which may differ from the one typed, or
        // CancelaClave to give up the row. Only new rows come here, since a stored code cannot be
        // edited in the grid.
        const QString codigo = GoodClave(tecleado, NivelActual);
        if (codigo == CancelaClave) {
            cancel = true;
            return;
        }
        if (codigo != tecleado)
            fija(0, codigo);
    }
    // Collected after the code check, so that CompletaFila sees the final code. The keys are
    // upper-case field names, whatever case the database returns.
    QHash<QString, QVariant> campos;
    for (int c = 0; c < DBGrid2->columnCount(); ++c)
        campos.insert(vb::UCase(Data2.Recordset().field(c).Name()), valor(c));
    for (const auto& [campo, v] : CompletaFila(n, campos, tecleado))
        fija(ColumnaIzquierda(campo), v);
}

// Decides whether a row may be deleted. Characteristics and users have a check of their own; the
// rows of the other levels go without one here.
void VTC::DBGrid2_BeforeDelete(bool& cancel)
{
    const NivelVTC n = Nivel();
    if (n == NivelVTC::CXF) {
        cancel = !PuedeBorrarCaracteristica();
        return;
    }
    if (n != NivelVTC::USU)
        return;
    const QString clave = Valor(DBGrid2, QStringLiteral("USUCLAVE"));
    try {
        // con_ is opened again on demand. Without a connection the check cannot be made, and the
        // row is kept.
        if (!con_.isOpen() && !OpenDBOK(Globales().CadenaConfig, con_, true)) {
            cancel = true;
            return;
        }
        cancel = !PuedeBorrarUsuario(con_, clave);
    } catch (const LayerError& e) {
        ReportError(Donde("DBGrid2_BeforeDelete"), ToErrorInfo(e));
        // A check that failed counts as a refusal.
        cancel = true;
    }
}

// TratoErrorDatos decides by error number whether the rows are queried again, only bound again or
// left alone, and whether the message is wanted, which response then reports as 1 or 0.
void VTC::DBGrid2_Error(qint64 dataError, int& response)
{
    const TratoErrorGrid t = TratoErrorDatos(dataError);
    if (t.reconsulta || t.reenlaza) {
        try {
            ReenlazaIzquierda(t.reconsulta);
        } catch (const LayerError& e) {
            ReportError(Donde("DBGrid2_Error"), ToErrorInfo(e));
        }
    }
    response = t.mensaje ? 1 : 0;
    // Tells Conectar, which cleared the flag before its commit, that the row was not stored.
    errorAlGrabar_ = true;
}

void VTC::ReenlazaIzquierda(bool consulta)
{
    Reenlaza(DBGrid2, Data2, consulta);
}

// Binds the grid to its data again, after a new query if consulta is true. Refresh can throw
// LayerError, which is left to the callers to catch.
void VTC::Reenlaza(grid::TDBGrid* grid, grid::DataControl& data, bool consulta)
{
    // The layout the window gave the columns stays over the new rows.
    const QList<grid::GridColumn> columnas = grid->model()->columns();
    if (consulta)
        data.Refresh();
    grid->setRecordset(data.Recordset());
    // The saved layout is put back only when the number of columns is unchanged; otherwise its
    // entries would fall on the wrong columns.
    if (grid->columnCount() == columnas.size()) {
        grid->model()->columns() = columnas;
        grid->columnsChanged();
    }
}

void VTC::cmdOpera_Click()
{
    // The account window does not open over a cell still being edited. It is created at the first
    // use and kept for later ones.
    if (DBGrid2->Editing())
        return;
    if (!usu_)
        usu_ = new VTCUsu(this);
    usu_->exec();
}

// Reads the user list again and goes back to the user clave. At another level the left grid holds
// a different catalog, so nothing is done.
void VTC::ReleeUsuarios(const QString& clave)
{
    if (Nivel() != NivelVTC::USU)
        return;
    try {
        ReenlazaIzquierda(true);
    } catch (const LayerError& e) {
        ReportError(Donde("ReleeUsuarios"), ToErrorInfo(e));
        return;
    }
    if (DBGrid2->model()->dataRows() > 0) {
        DBGrid2->setCurrentCell(0, 0);
        VaAlCodigo(DBGrid2, Data2, QStringLiteral("USUCLAVE"), vb::Trim(clave));
    }
}

// ---------------------------------------------------------------- buttons

QString VTC::ListadoBoton(int boton) const
{
    // The listings come from the level's data, so the same button prints something else at each
    // level. An empty name means the button has no listing there, and cmdRepo_Click then does
    // nothing.
    const DatosNivelVTC& d = DatosNivel(Nivel());
    const char* l = boton == 1 ? d.listado1 : boton == 2 ? d.listado2 : d.listado3;
    return QLatin1String(l);
}

void VTC::cmdRepo_Click(int boton)
{
    const QString listado = ListadoBoton(boton);
    if (listado.isEmpty())
        return;
    if (!rep_)
        rep_ = new VTCRep(this);
    // The report window is kept between uses, so its listing is set anew before each run.
    rep_->Reporte = listado;
    rep_->exec();
}

void VTC::cmdCXP_Click()
{
    if (DBGrid1->columnCount() > 0 && DBGrid1->Row() >= 0)
        DBGrid1->setCurrentCell(DBGrid1->Row(), 0);
    // The set-up needs a stored relation row, because its position and width are read from it
    // below.
    if (DBGrid1->Row() < 0 || DBGrid1->model()->dataRows() == 0 || DBGrid1->Row() >= DBGrid1->model()->dataRows())
        return;
    // A fresh window for each opening. It lives until the end of the method because its
    // characteristic is read back after it closes.
    VTCCxP w(this);
    w.lblMaq = txtMaqui->text();
    w.lblMaqD = txtMaquiD->text();
    w.lblPro = txtProdu->text();
    w.lblProD = txtProduD->text();
    w.lblFrm = txtForma->text();
    w.lblFrmD = txtFormaD->text();
    w.lblCar = txtCarac->text();
    w.lblCarD = txtCaracD->text();
    w.VTCPosic = Valor(DBGrid1, QStringLiteral("CXFPOSIC"));
    w.VTCAncho = Valor(DBGrid1, QStringLiteral("CXFANCHO"));
    w.DirectoVeltrano = false;
    if (AbreCxP)
        AbreCxP(w);
    else
        w.exec();
    // The format's columns as the set-up left them, on the characteristic
    // just edited.
    FormatoGrid1(0);
    // The characteristic is taken from the window and not from txtCarac, which the refill above
    // has just set to the first row. It is cut to the key width so that it can match the code in
    // the relation.
    if (Data1.Recordset().isOpen() && DBGrid1->model()->dataRows() > 0)
        VaAlCodigo(DBGrid1, Data1, QStringLiteral("CXFCARAC"), ClaveCortada(w.lblCar, Globales().AnchoClaveCar));
}

// ---------------------------------------------------------------- relations

void VTC::Enlazar()
{
    // The empty new-row line holds nothing to link.
    if (DBGrid2->onNewRowLine() && !DBGrid2->Editing())
        return;
    // A new row still being typed does pass: Conectar stores it before linking.
    Conectar();
}

// Links the left grid's current code to the parent's code. A row being typed is stored first; then
// the relation is written and the right grid read again with the new child current. At the user
// level there is no parent, so this does no more than store the typed row.
void VTC::Conectar()
{
    const NivelVTC n = Nivel();
    if (n == NivelVTC::EXU && !AdministraUsuarios) {
        ui::MsgBox(LangText(25, 42), ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    // The row typed is stored first (through the code check). A store
    // refused or cancelled ends the link: a relation may only name a code
    // the catalog holds.
    if (DBGrid2->Editing()) {
        // DBGrid2_Error raises the flag during the commit, so it has to be down beforehand. The
        // commit counts as failed if it was cancelled, if an error was raised, or if the grid
        // still stands on the new-row line.
        errorAlGrabar_ = false;
        DBGrid2->commitPendingEdit();
        if (DBGrid2->LastCommitCancelled() || errorAlGrabar_ || DBGrid2->onNewRowLine())
            return;
    }
    if (n == NivelVTC::USU)
        return;
    const DatosNivelVTC& d = DatosNivel(n);
    // Read after the commit, so that a row just stored gives its final code.
    const QString hijo = Valor(DBGrid2, QLatin1String(d.clave));
    if (hijo.isEmpty())
        return;
    const NivelVTC arriba = *NivelPadre(n);
    const QString padre = CodigoDeCaja(arriba, CajaCodigo(arriba)->text());
    // Goes round again only when the user answers Retry to error 3186. A success breaks out, and
    // the other outcomes return.
    for (;;) {
        try {
            if (!con_.isOpen() && !OpenDBOK(Globales().CadenaConfig, con_, true))
                return;
            // The map place of a new element: a number drawn afresh from the clock.
            QRandomGenerator azar{quint32(QDateTime::currentMSecsSinceEpoch())};
            // False means that the relation is already there: the user is told and nothing is read
            // again.
            if (!Conecta(con_, n, padre, hijo, azar.generateDouble())) {
                ui::MsgBox(MensajeRelacionExiste(n, padre, hijo), ui::Buttons::Ok, ui::Icon::Exclamation);
                return;
            }
            break;
        } catch (const LayerError& e) {
            const ErrorInfo info = ToErrorInfo(e);
            // These two errors end the link without a message.
            if (info.number == 91 || info.number == 94)
                return;
            if (info.number == 3186) {
                if (ui::MsgBox(ErrorText(Donde("Conectar"), info), ui::Buttons::RetryCancel, ui::Icon::Information)
                    == ui::Answer::Retry)
                    continue;
                return;
            }
            ReportError(Donde("Conectar"), info);
            return;
        }
    }
    {
        // The inner scope ends the hourglass when the wait is over, before the right grid is read
        // again.
        Reloj reloj;
        EsperaConEventos(0.7);
    }
    RequeryDerecha(hijo);
}

// Queries the right grid again with its column layout kept, then makes hijo the current row. An
// empty hijo, as after a removal, leaves the first row current, and the level's boxes follow it.
void VTC::RequeryDerecha(const QString& hijo)
{
    try {
        Reenlaza(DBGrid1, Data1, true);
    } catch (const LayerError& e) {
        ReportError(Donde("FormatoGrid1"), ToErrorInfo(e));
        return;
    }
    if (Data1.Recordset().isOpen() && DBGrid1->model()->dataRows() > 0) {
        DBGrid1->setCurrentCell(0, 0);
        if (!hijo.isEmpty())
            VaAlCodigo(DBGrid1, Data1, QLatin1String(DatosNivel(Nivel()).hijo), vb::Trim(hijo));
    }
}

// Removes the relation between the parent and the right grid's current child; the catalog row
// itself is not touched here. At EXU this needs the right to administer users, as linking does,
// but the refusal is silent.
void VTC::Desconectar()
{
    const NivelVTC n = Nivel();
    if (n == NivelVTC::USU || (n == NivelVTC::EXU && !AdministraUsuarios))
        return;
    if (DBGrid1->Row() < 0 || DBGrid1->Row() >= DBGrid1->model()->dataRows())
        return;
    // Only the characteristics level asks first; the other relations are removed at once.
    if (n == NivelVTC::CXF
        && ui::MsgBox(LangText(56, 44) + QStringLiteral("\n\n") + LangText(54, 44), ui::Buttons::YesNo,
                      ui::Icon::Question, QString(), 2)
            != ui::Answer::Yes)
        return;
    const DatosNivelVTC& d = DatosNivel(n);
    const QString hijo = Valor(DBGrid1, QLatin1String(d.hijo));
    const NivelVTC arriba = *NivelPadre(n);
    const QString padre = CodigoDeCaja(arriba, CajaCodigo(arriba)->text());
    try {
        if (!con_.isOpen() && !OpenDBOK(Globales().CadenaConfig, con_, true))
            return;
        // False means there was no such relation to remove. The grid is read again all the same,
        // so it shows what the database holds now.
        if (!Desconecta(con_, n, padre, hijo))
            ui::MsgBox(MensajeSinRelacion(n, padre, hijo), ui::Buttons::Ok, ui::Icon::Exclamation);
    } catch (const LayerError& e) {
        ReportError(Donde("DBGrid1_KeyDown"), ToErrorInfo(e));
        return;
    }
    {
        Reloj reloj;
        EsperaConEventos(0.5);
    }
    RequeryDerecha(QString());
}

// An answer other than Yes counts as no.
bool VTC::Pregunta(const QString& texto)
{
    return ui::MsgBox(texto, ui::Buttons::YesNo, ui::Icon::Question, QString(), 2) == ui::Answer::Yes;
}

// Runs the statements in the order given and stops at the first that fails, whose SQL is added to
// the error report. The closing message appears only when all of them have run.
void VTC::EjecutaRelacion(const char* procedimiento, const QList<SentenciaRelacion>& sentencias)
{
    Reloj reloj;
    for (const SentenciaRelacion& s : sentencias) {
        try {
            if (!con_.isOpen() && !OpenDBOK(Globales().CadenaConfig, con_, true))
                return;
            con_.Execute(s.sql, s.valores);
        } catch (const LayerError& e) {
            // The statements before the failing one stay done.
            vb::SetMousePointer(vb::pointer::Default);
            ReportError(Donde(procedimiento), ToErrorInfo(e), QStringLiteral("\n\n") + s.sql);
            return;
        }
    }
    // The Reloj guard lasts until the method returns, so the pointer is reset by hand before the
    // message box waits for the user.
    vb::SetMousePointer(vb::pointer::Default);
    ui::MsgBox(QStringLiteral("Done"), ui::Buttons::Ok, ui::Icon::Information);
}

void VTC::PopMaqAllProducts_Click()
{
    // The machine is the one in the breadcrumb box, trimmed and in upper case. An empty box or an
    // answer other than Yes leaves the relations as they are.
    const QString m = vb::UCase(vb::Trim(CodigoDeCaja(NivelVTC::MXE, txtMaqui->text())));
    if (m.isEmpty() || !Pregunta(LangText(1, 82) + u' ' + m + u'?'))
        return;
    EjecutaRelacion("PopMaqAllProducts_Click", {RelacionaMaquinaConProductos(m)});
}

void VTC::PopProAllMachines_Click()
{
    const QString p = vb::UCase(vb::Trim(CodigoDeCaja(NivelVTC::PXM, txtProdu->text())));
    // Here the product's code goes into the text at %1, while the machine's question has its code
    // added at the end.
    if (p.isEmpty() || !Pregunta(ReemplazaPrimero(LangText(6, 82), QStringLiteral("%1"), p)))
        return;
    EjecutaRelacion("PopProAllMachines_Click", {RelacionaProductoConMaquinas(p)});
}

// Copies from a machine the user types, s, to the one in the breadcrumb box, t. Both are trimmed
// and put in upper case, and an empty entry ends the copy.
void VTC::PopMaqCopyAll_Click()
{
    const QString t = vb::UCase(vb::Trim(CodigoDeCaja(NivelVTC::MXE, txtMaqui->text())));
    if (t.isEmpty())
        return;
    const QString s = vb::UCase(vb::Trim(ui::InputBox(LangText(3, 82) + u' ' + t + u'?')));
    if (s.isEmpty())
        return;
    // In the question %1 is the source and %2 the target, the same order in which CopiaMaquina
    // takes them.
    const QString pregunta =
        ReemplazaPrimero(ReemplazaPrimero(LangText(4, 82), QStringLiteral("%1"), s), QStringLiteral("%2"), t);
    if (!Pregunta(pregunta))
        return;
    EjecutaRelacion("PopMaqCopyAll_Click", CopiaMaquina(s, t));
}

void VTC::PopCarModify_Click()
{
    // No code is passed to this window and none is read back: it works on the program's
    // selections, not on the row current here, and the grids are not read again afterwards.
    ModiCXP w(this);
    if (AbreModiCXP)
        AbreModiCXP(w);
    else
        w.exec();
}

// ---------------------------------------------------------------- resize

void VTC::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

// Lays the widgets out for the present size, scaling each stored design rectangle to the window in
// twips.
void VTC::Form_Resize()
{
    if (isMinimized())
        return;
    const QSize tw(vb::PixelsToTwips(width()), vb::PixelsToTwips(height()));
    const QSize min = TamanoMinimoVTC(tw);
    // A window below the minimum is enlarged and the layout left to the resize event this brings,
    // which comes back here. TamanoMinimoVTC must therefore return an acceptable size unchanged,
    // or the two would call each other without end.
    if (min != tw) {
        resize(vb::TwipsToPixels(min.width()), vb::TwipsToPixels(min.height()));
        return;
    }
    for (auto it = diseno_.cbegin(); it != diseno_.cend(); ++it) {
        const QRectF r = EscalaDiseno(it.value(), QSizeF(tw));
        it.key()->setGeometry(vb::TwipsToPixels(int(r.left())), vb::TwipsToPixels(int(r.top())),
                              vb::TwipsToPixels(int(r.width())), vb::TwipsToPixels(int(r.height())));
    }
    // At the user level the focus goes back to the user box after a resize. That focus event
    // enters the level again and reads the grid anew, so the step is skipped when the box already
    // has the focus.
    if (Nivel() == NivelVTC::USU && !NivelActual.isEmpty() && txtOpera->isVisible() && txtOpera->isEnabled()
        && focusWidget() != txtOpera)
        txtOpera->setFocus(Qt::OtherFocusReason);
}

} // namespace vt
