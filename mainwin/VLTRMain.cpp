/*
 * Runs the main window: the chain of lists from user to format, the menus and the windows they
 * open, and the layout of sheet, map and buttons. A visit to a list goes to Llena, which puts the
 * open sheet away, reads the rows and shows them; a pick goes to Elige, which records it and calls
 * Llena for the next level, until a format opens the sheet. Globales() holds the connections and
 * current keys, while filas_ holds the rows behind each list. Ocupado and suprimeFoco_ keep focus
 * changes and nested events from starting a second visit. Form_Load prepares captions, user menus
 * and the catalog connection before the first visit.
 */
#include "mainwin/VLTRMain.h"

#include "dialogs/RegistroVentanas.h"
#include "core/kinds/ConexionBD.h"
#include "core/security/Derechos.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/kinds/NuevosCampos.h"
#include "core/config/ParamGrafica.h"
#include "core/security/PoliticaSeguridad.h"
#include "core/security/SeguridadInstalacion.h"
#include "catalogs/NivelesVTC.h"
#include "catalogs/forms/VTC.h"
#include "catalogs/forms/VTCCxP.h"
#include "core/Utilidades.h"
#include "core/kinds/CamposHoja.h"
#include "core/selection/EstadoSeleccion.h"
#include "mainwin/ComboLista.h"
#include "mainwin/Contra.h"
#include "mainwin/FrmDirec.h"
#include "mainwin/SecurityPanel.h"
#include "dialogs/ColoText.h"
#include "dialogs/DialIdioma.h"
#include "dialogs/DialTurn.h"
#include "dialogs/Dialimpr.h"
#include "dialogs/FormSupport.h"
#include "dialogs/MensaBox.h"
#include "platform/db/DbTypes.h"
#include "platform/files/Files.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "reports/forms/Mail2XML.h"
#include "reports/forms/Certifi.h"
#include "reports/forms/RBitaco.h"
#include "reports/forms/RCumpli.h"
#include "reports/forms/RDefect.h"
#include "reports/forms/RHoja.h"
#include "reports/forms/RCarta.h"
#include "reports/forms/RPareto.h"
#include "reports/forms/RepoXSR.h"
#include "reports/forms/REstable.h"
#include "reports/forms/RHabilid.h"
#include "reports/forms/RCumplen.h"
#include "reports/forms/RIndices.h"
#include "reports/Tarimas.h"
#include "reports/forms/RTarimas.h"
#include "reports/forms/RTonelaje.h"
#include "sheet/HojaDatos.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QFrame>
#include <QLabel>
#include <QHeaderView>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QTableView>
#include <QTextEdit>
#include <QUrl>

namespace vt {

namespace {

// One item of the menu tree: its name, caption item and section (a
// negative item keeps the fixed caption), and whether its window exists in
// this build. Items whose window comes later stay visible and disabled.
struct ItemMenu {
    const char* nombre;
    // 0 or more is a caption that Captions looks up in seccion; -1 makes a separator; -2 takes its
    // text from fijo.
    int item;
    int seccion;
    bool disponible;
    const char* fijo = nullptr;
};

struct Menu {
    const char* nombre;
    int item;
    QList<ItemMenu> items;
};

// Built at the first call and then shared, so that CreaMenus, which creates the actions, and
// Captions, which names them, walk the same tree.
const QList<Menu>& Arbol()
{
    static const QList<Menu> arbol = [] {
        QList<Menu> a;
        a << Menu{"MConfig", 0,
                  {{"MDataBase", 38, 1, true}, {"MDirectorios", 4, 1, true}, {"MImpre", 5, 1, true},
                   {"MSecurity", 32, 8, true}, {"MMapa", 32, 1, false}, {"MTurnos", 34, 1, true},
                   {"MColorCode", 0, 71, true}, {"MMailOut", 0, 84, true}, {"MIdioma", 39, 1, true}}};
        Menu g{"MGraficas", 1, {}};
        // The chart items carry no name of their own; NombreItem makes one from the number, which
        // is also the caption item in section 41 and the index of the chart's button in BotonGraf.
        for (int i = 0; i <= 30; ++i)
            g.items << ItemMenu{nullptr, i, 41, false};
        g.items << ItemMenu{"MSep0", -1, 0, true};
        a << g;
        a << Menu{"MReportes", 2,
                  {{"MRHoja", 31, 41, false}, {"MXSR", 32, 41, false}, {"MCert", 33, 41, false},
                   {"MRPareto", 34, 41, false}, {"MRAuditoria", 38, 41, true}, {"MBitacoras", 35, 41, false},
                   {"MDefectos", 36, 41, false}, {"MREstabilidad", 40, 41, false}, {"MRHabilidad", 37, 41, false},
                   {"MRCumplimiento", 39, 41, false}, {"MSep2", -1, 0, true},
                   {"MMorvelR0", -2, 0, false, "Tonelaje"}, {"MMorvelR1", -2, 0, false, "Disposición de Tarimas"},
                   {"MMorvelR2", -2, 0, false, "Disposición de Tarimas x Máquina"},
                   {"MMorvelR3", -2, 0, false, "Índices de Cumplimiento"}, {"MMorvelR4", -2, 0, false, "Carta de Calidad"},
                   {"MMorvelR5", -2, 0, false, "Habilidad Cumplimiento"}, {"MSep3", -1, 0, true}}};
        a << Menu{"MVarios", 3,
                  {{"MRS232", 7, 1, true}, {"MAuditoria", 9, 1, false}, {"MSerial", 10, 1, false},
                   {"MFixCar1", 8, 1, false}, {"MTempor", 11, 1, false}, {"MSep5", -1, 0, true}}};
        a << Menu{"MInfo", 12,
                  {{"MIInformacion0", 30, 1, false}, {"MIInformacion1", 27, 1, false}, {"MIInformacion2", 28, 1, false},
                   {"MIInformacion3", 29, 1, false}, {"MIUbica", 36, 1, true}}};
        a << Menu{"MDatos", 13,
                  {{"MExport", 16, 1, true}, {"MRespaldo", 17, 1, true}, {"MImpPorta", 14, 1, true},
                   {"MImpCSV", 0, 81, true}, {"MCopiar", 18, 1, false}, {"MImpArch", 15, 1, true},
                   {"MBuscar", 35, 1, false}, {"MBuscarAll", 45, 1, false}, {"MBuscarG", 37, 1, true}}};
        a << Menu{"MRenglon", 19,
                  {{"MRecalc", 33, 1, false}, {"MBorrar", 20, 1, false}, {"MInsertar", 21, 1, false},
                   {"MOrdenar", 22, 1, false}}};
        a << Menu{"MVentana", 24, {{"MVMosaico", 25, 1, false}, {"MVCascada", 26, 1, false}, {"MActualizar", 23, 1, false}}};
        a << Menu{"MAyuda", 31, {{"MHelpPDF", 42, 1, true}, {"MContacto", 41, 1, true}}};
        return a;
    }();
    return arbol;
}

// Gives the key under which an action is kept in items, such as "MGrafUsu7" for the unnamed item
// 7. CreaMenus stores by it and Captions finds by it, so both must go through here.
QString NombreItem(const ItemMenu& it)
{
    return it.nombre ? QString::fromLatin1(it.nombre) : QStringLiteral("MGrafUsu") + vb::CStr(it.item);
}

} // namespace

// Builds the widgets first, then the menus and connections, and last puts the window in its state
// without a sheet or user. The order matters: the steps at the end reach widgets, buttons and
// menus that must exist by then. The captions are still blank here; Form_Load fills them.
VLTRMain::VLTRMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("VLTRMain"));
    Contrasena = [this](const db::Conexion& c) { return PideContraDialogo(this, c); };
    // The program is started detached, so it lives on when this window closes, and the result
    // tells only whether it could be started.
    Lanza = [](const ProgramaUsuario& p) { return QProcess::startDetached(p.programa, p.argumentos); };

    auto* central = new QWidget(this);
    setCentralWidget(central);
    const auto label = [central](const char* name) {
        auto* l = new QLabel(central);
        l->setObjectName(QLatin1String(name));
        l->setAutoFillBackground(true);
        return l;
    };
    // Each list shows the key and the description in two columns; the box
    // itself shows the key, two blanks and the description (a third, hidden
    // column).
    const auto comboBox = [central, this](const char* name) {
        auto* c = new ComboLista(central);
        c->setObjectName(QLatin1String(name));
        // The filter lets eventFilter see the focus arrive, which is what fills a list.
        c->installEventFilter(this);
        auto* model = new QStandardItemModel(0, 3, c);
        c->setModel(model);
        c->setModelColumn(2);
        QTableView* view = c->tabla();
        view->setMinimumWidth(forms::Px(4000));
        view->setColumnHidden(2, true);
        return c;
    };
    lblOper = label("lblOper");
    lblEsta = label("lblEsta");
    lblMaqi = label("lblMaqi");
    lblPart = label("lblPart");
    lblForm = label("lblForm");
    lblCara = label("lblCara");
    lblBita = label("lblBita");
    ComboOper = comboBox("ComboOper");
    ComboEsta = comboBox("ComboEsta");
    ComboMaqi = comboBox("ComboMaqi");
    ComboPart = comboBox("ComboPart");
    ComboForm = comboBox("ComboForm");
    ComboCara = comboBox("ComboCara");
    // A label has no click signal; eventFilter turns a left press on one of the five level labels
    // into a visit of its list.
    for (QLabel* l : {lblOper, lblEsta, lblMaqi, lblPart, lblForm, lblCara})
        l->installEventFilter(this);
    Mapa = label("Mapa");
    Mapa->setAlignment(Qt::AlignCenter);
    Mapa->setFrameShape(QFrame::StyledPanel);
    lblMapa << label("lblMapa0");
    lblMapa[0]->hide();
    Foto = label("Foto");
    Foto->setScaledContents(true);
    Foto->setFrameShape(QFrame::Box);
    Foto->hide();
    Table2 = new grid::TDBGrid(central);
    Table2->setObjectName(QStringLiteral("Table2"));
    txtBitacora = new QTextEdit(central);
    Frame2 = new QFrame(central);
    Frame2->setFrameShape(QFrame::StyledPanel);
    cmdConf = new QPushButton(QStringLiteral("..."), central);
    cmdVisual = new QPushButton(QStringLiteral("..."), central);
    connect(cmdVisual, &QPushButton::clicked, this, &VLTRMain::cmdVisual_Click);
    connect(cmdConf, &QPushButton::clicked, this, &VLTRMain::cmdConf_Click);
    lblDDEForm = label("lblDDEForm");
    lblDDEMaqi = label("lblDDEMaqi");
    lblDDEPart = label("lblDDEPart");
    lblDDEForm->hide();
    lblDDEMaqi->hide();
    lblDDEPart->hide();
    // The empty first place makes BotonGraf[i] the button of chart i. Loops over the list must
    // start at 1, since index 0 holds a null pointer.
    BotonGraf << nullptr;
    for (int i = 1; i <= 30; ++i) {
        auto* b = new QPushButton(vb::CStr(i), central);
        b->setObjectName(QStringLiteral("BotonGraf") + vb::CStr(i));
        b->hide();
        BotonGraf << b;
    }
    // A click on a header column reads the products again in that column's order: the key, or the
    // description in the current language, such as PRODESC2.
    connect(static_cast<QTableView*>(ComboPart->view())->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (col == 0)
            LlenaComboPart(QStringLiteral("PROCLAVE"));
        else if (col == 1)
            LlenaComboPart(QStringLiteral("PRODESC") + vb::CStr(Globales().IdiomaActual));
    });
    // activated is sent for a choice by the user and not for setCurrentIndex, so Enlaza and Elige
    // can set the current row without starting another pick.
    for (int n = 0; n < 5; ++n)
        connect(combo(Nivel(n)), &QComboBox::activated, this, [this, n](int fila) { Elige(Nivel(n), fila); });
    CreaMenus();
    ConectaHoja();
    ConectaBitacora();
    CreaControlesMapa();
    ConectaTransfer();
    ConectaCaptura();
    ConectaHerramientas();
    ConectaBusqueda();
    ConectaDespacho();
    ConectaTemporizadores();
    setMinimumSize(forms::Px(AnchoMinimoPrincipal), forms::Px(AltoMinimoPrincipal));
    resize(forms::Px(AnchoMinimoPrincipal), forms::Px(AltoMinimoPrincipal + 600));
    // Must come after CreaMenus, because it finds the menus it disables by name.
    CerrarHojaDatos();
    // Nobody has logged on: only the user list may be used.
    CombosEnable(true);
    for (int k = 1; k < 5; ++k) {
        combo(Nivel(k))->setEnabled(false);
        etiqueta(Nivel(k))->setEnabled(false);
    }
    ComboCara->setEnabled(false);
    lblCara->setEnabled(false);
}

VLTRMain::~VLTRMain() = default;

// The five levels of the chain map to their lists; loops elsewhere turn the numbers 0 to 4 into a
// Nivel and use the result without a test. ComboCara is no level, so it is enabled and disabled by
// itself.
QComboBox* VLTRMain::combo(Nivel n) const
{
    switch (n) {
    case Nivel::Usuario: return ComboOper;
    case Nivel::Estacion: return ComboEsta;
    case Nivel::Maquina: return ComboMaqi;
    case Nivel::Producto: return ComboPart;
    case Nivel::Formato: return ComboForm;
    }
    return nullptr;
}

// Must stay parallel to combo(): Llena and Elige highlight the label of the same level whose list
// they work on.
QLabel* VLTRMain::etiqueta(Nivel n) const
{
    switch (n) {
    case Nivel::Usuario: return lblOper;
    case Nivel::Estacion: return lblEsta;
    case Nivel::Maquina: return lblMaqi;
    case Nivel::Producto: return lblPart;
    case Nivel::Formato: return lblForm;
    }
    return nullptr;
}

// Creates an action for each entry of the tree, keeps it in items under its name, and then
// connects the actions by that name. A name here that is not in Arbol would find no action to
// connect to. Captions come later, except the fixed ones, which are set at once.
void VLTRMain::CreaMenus()
{
    for (const Menu& m : Arbol()) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(QLatin1String(m.nombre));
        menus.insert(QLatin1String(m.nombre), menu);
        for (const ItemMenu& it : m.items) {
            QAction* a = it.item == -1 ? menu->addSeparator() : menu->addAction(QString());
            const QString nombre = NombreItem(it);
            a->setObjectName(nombre);
            if (it.fijo)
                a->setText(QString::fromUtf8(it.fijo));
            // The tree gives only the starting state; AplicaDerechos and Captions later set some
            // of these items again.
            a->setEnabled(it.disponible);
            items.insert(nombre, a);
        }
    }
    connect(items[QStringLiteral("MDataBase")], &QAction::triggered, this, &VLTRMain::MDataBase_Click);
    connect(items[QStringLiteral("MDirectorios")], &QAction::triggered, this, &VLTRMain::MDirectorios_Click);
    connect(items[QStringLiteral("MSecurity")], &QAction::triggered, this, &VLTRMain::MSecurity_Click);
    connect(items[QStringLiteral("MContacto")], &QAction::triggered, this, &VLTRMain::MContacto_Click);
    connect(items[QStringLiteral("MRS232")], &QAction::triggered, this, &VLTRMain::MRS232_Click);
    connect(items[QStringLiteral("MImpre")], &QAction::triggered, this, [this] {
        Dialimpr d(this);
        d.exec();
    });
    connect(items[QStringLiteral("MTurnos")], &QAction::triggered, this, [this] {
        DialTurn d(this);
        d.exec();
    });
    connect(items[QStringLiteral("MColorCode")], &QAction::triggered, this, [this] {
        ColoText d(this);
        d.exec();
    });
    connect(items[QStringLiteral("MBitacoras")], &QAction::triggered, this, [this] {
        // The report reads other sheets through the program's sheet names
        // and gives the open sheet's back when it is done.
        RBitaco w(this);
        w.Modo = QStringLiteral("MANUAL");
        w.exec();
    });
    connect(items[QStringLiteral("MDefectos")], &QAction::triggered, this, [this] {
        RDefect w(this);
        w.Modo = QStringLiteral("MANUAL");
        w.exec();
    });
    connect(items[QStringLiteral("MRCumplimiento")], &QAction::triggered, this, [this] {
        RCumpli w(this);
        w.exec();
    });
    connect(items[QStringLiteral("MCert")], &QAction::triggered, this, [this] {
        // The window locates the selection's rows in a clone of the grid's
        // rows, which lives as long as it is shown.
        Table2->commitPendingEdit();
        // Without an open sheet the window gets a closed recordset instead of a clone left from an
        // earlier report.
        Seleccion().ClonHojaDatos = Data2.Recordset().isOpen() ? Data2.Recordset().Clone() : db::Recordset();
        {
            Certifi w(this);
            w.ColActual = Table2->Col() - 5;
            w.exec();
        }
        // The block above has ended, so the window that used the clone is gone before the clone is
        // closed.
        if (Seleccion().ClonHojaDatos.isOpen())
            Seleccion().ClonHojaDatos.Close();
        Seleccion().ClonHojaDatos = db::Recordset();
    });
    // The quality letter reads other sheets through the program's records
    // and connections: the open sheet is opened again after it.
    connect(items[QStringLiteral("MMorvelR4")], &QAction::triggered, this, [this] {
        {
            RCarta w(this);
            w.exec();
        }
        // The block above destroys the report window first, so nothing of it is left when the
        // sheet is opened again.
        AbrirHojaDatos();
    });
    // The grid reports locate the selection's rows in a clone of the grid's
    // rows, so that the grid's own current row stays where it is.
    const auto rejilla = [this](MarcoRejilla& w) {
        // The text typed into a cell is stored before the report reads the sheet.
        Table2->commitPendingEdit();
        EstadoSeleccion& s = Seleccion();
        s.ClonHojaDatos = Data2.Recordset().isOpen() ? Data2.Recordset().Clone() : db::Recordset();
        // The filter last used in a window of this name comes back; the first time in a run it is
        // empty. It is stored again once the window closes.
        w.Filtro = FiltrosRejilla.value(w.objectName());
        // Handed over as a function, so the window gets the grid's column at the moment it asks
        // and not the one at opening.
        w.ColumnaGrid = [this] { return Table2->Col(); };
        w.exec();
        FiltrosRejilla.insert(w.objectName(), w.Filtro);
        s.ClonHojaDatos = db::Recordset();
    };
    connect(items[QStringLiteral("MRHoja")], &QAction::triggered, this, [this, rejilla] {
        RHoja w(this);
        rejilla(w);
    });
    connect(items[QStringLiteral("MXSR")], &QAction::triggered, this, [this, rejilla] {
        RepoXSR w(this);
        rejilla(w);
    });
    connect(items[QStringLiteral("MRPareto")], &QAction::triggered, this, [this, rejilla] {
        RPareto w(this);
        rejilla(w);
    });
    connect(items[QStringLiteral("MREstabilidad")], &QAction::triggered, this, [this] {
        REstable w(this);
        w.Modo = QStringLiteral("MANUAL");
        w.exec();
    });
    connect(items[QStringLiteral("MRHabilidad")], &QAction::triggered, this, [this] {
        RHabilid w(this);
        w.Modo = QStringLiteral("MANUAL");
        w.exec();
    });
    // The customer windows read other sheets through the program's records
    // and connections: the open sheet is opened again after each. Their
    // filter is kept for the run, as a grid report window's is.
    const auto cliente = [this](auto& w) {
        w.Filtro = FiltrosRejilla.value(w.objectName());
        w.exec();
        FiltrosRejilla.insert(w.objectName(), w.Filtro);
        AbrirHojaDatos();
    };
    connect(items[QStringLiteral("MMorvelR0")], &QAction::triggered, this, [this, cliente] {
        RTonelaje w(this);
        cliente(w);
    });
    // Two items open the same window in a different order. The order is copied into the lambda by
    // name because a structured binding cannot be captured directly before C++20, and because the
    // loop's own variable is gone when the item is clicked.
    for (const auto& [item, orden] : {std::pair{"MMorvelR1", kOrdenSSCC}, {"MMorvelR2", kOrdenMaquina}})
        connect(items[QLatin1String(item)], &QAction::triggered, this, [this, cliente, orden = orden] {
            RTarimas w(this);
            w.Ordenado = orden;
            cliente(w);
        });
    connect(items[QStringLiteral("MMorvelR3")], &QAction::triggered, this, [this, cliente] {
        RIndices w(this);
        cliente(w);
    });
    connect(items[QStringLiteral("MMorvelR5")], &QAction::triggered, this, [this, cliente] {
        RCumplen w(this);
        cliente(w);
    });
    connect(items[QStringLiteral("MMailOut")], &QAction::triggered, this, [this] {
        Mail2XML d(this);
        d.exec();
    });
    connect(items[QStringLiteral("MIdioma")], &QAction::triggered, this, [this] {
        DialIdioma d(this);
        d.exec();
    });
    // Opens a file with the program the system has registered for it. A refusal is shown with the
    // path, and donde names the menu item in the message's title.
    const auto abre = [this](const QString& path, const QString& donde) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            ui::MsgBox(path + QStringLiteral("\n\n") + LangText(6, 5), ui::Buttons::Ok, ui::Icon::Exclamation,
                       objectName() + donde);
    };
    connect(items[QStringLiteral("MIUbica")], &QAction::triggered, this, [abre] {
        abre(files::resolve(Globales().RutaConf + QStringLiteral("VTViewer.OMX")), QStringLiteral(". MIUbica_Click()"));
    });
    // The manual's name is looked up at each click, so the item follows a change of language.
    connect(items[QStringLiteral("MHelpPDF")], &QAction::triggered, this, [abre] {
        abre(files::resolve(Globales().RutaApp + LangText(43, 1)), QStringLiteral(". MHelpPDF_Click."));
    });
}

// Reads each text anew from the language table, so it can be called again after the language
// changes. Items with a negative number are passed over and keep what CreaMenus gave them, and the
// user's own menu items keep the captions of the menu file.
void VLTRMain::Captions()
{
    const EstadoGlobal& g = Globales();
    setWindowTitle(LangText(15, 0) + u' ' + VersionPrograma() + QStringLiteral("  ") + g.NombreEmpresa);
    for (const Menu& m : Arbol()) {
        menus[QLatin1String(m.nombre)]->setTitle(LangText(m.item, 1));
        for (const ItemMenu& it : m.items)
            if (it.item >= 0)
                items[NombreItem(it)]->setText(LangText(it.item, it.seccion));
    }
    // Without the manual of the language the item has nothing to open.
    items[QStringLiteral("MHelpPDF")]->setEnabled(QFileInfo::exists(files::resolve(g.RutaApp + LangText(43, 1))));
    lblOper->setText(LangText(16, 0));
    lblEsta->setText(LangText(17, 0));
    lblMaqi->setText(LangText(18, 0));
    lblPart->setText(LangText(19, 0));
    lblForm->setText(LangText(20, 0));
    lblCara->setText(LangText(21, 0));
    lblBita->setText(LangText(26, 0));
    txtBitacora->setToolTip(u' ' + LangText(25, 45) + u' ');
    // The buttons beside the grid show only their number: the tip names
    // the chart kind, as the Charts menu does.
    for (int i = 1; i < BotonGraf.size(); ++i)
        BotonGraf[i]->setToolTip(u' ' + LangText(i, 41) + u' ');
    cmdVisual->setToolTip(u' ' + LangText(0, 78) + u' ');
}

// Appends the commands read from the menu file to the built-in menus, each named by section and
// position, such as "GRAPH0". It adds without removing, so a second call would show the commands
// twice.
void VLTRMain::CreaMenusUsuario()
{
    // A null menu stands for the menu bar itself, where the MAIN commands become items of their
    // own.
    const auto agrega = [this](const QList<ComandoUsuario>& tabla, QMenu* menu, QList<QAction*>& acciones, const QString& seccion) {
        for (int i = 0; i < tabla.size(); ++i) {
            QAction* a = menu ? menu->addAction(tabla[i].caption) : menuBar()->addAction(tabla[i].caption);
            a->setObjectName(seccion + vb::CStr(i));
            // The lambda keeps section and position, not the command; ComandoUsuario_Click finds
            // the command in its list at the time of the click.
            connect(a, &QAction::triggered, this, [this, seccion, i] { ComandoUsuario_Click(seccion, i); });
            acciones << a;
        }
    };
    agrega(ComandosUsuario.ComandosGraph, menus[QStringLiteral("MGraficas")], MGraphUsu, QStringLiteral("GRAPH"));
    agrega(ComandosUsuario.ComandosReport, menus[QStringLiteral("MReportes")], MRepUsu, QStringLiteral("REPORT"));
    agrega(ComandosUsuario.ComandosTool, menus[QStringLiteral("MVarios")], MToolUsu, QStringLiteral("TOOL"));
    agrega(ComandosUsuario.ComandosMain, nullptr, MMainUsu, QStringLiteral("MAIN"));
}

// Returns false only when the configuration database could not be opened. An error in the menu
// file or in the field steps is reported here and gives true, with the remaining steps left out;
// EmpiezaEnUsuario therefore tests the connection for itself.
bool VLTRMain::Form_Load()
{
    EstadoGlobal& g = Globales();
    Captions();
    try {
        ComandosUsuario = LeeMenuOMX(files::resolve(g.RutaConf + QStringLiteral("Menu.OMX")));
    } catch (const vb::VbError& e) {
        ReportError(objectName() + QStringLiteral(". Form_Load"), ErrorInfo{e.number(), e.source(), e.description()}, QString(),
                    ui::Icon::Critical);
        return true;
    }
    CreaMenusUsuario();
    if (!OpenDBOK(g.CadenaConfig, g.ConConfig, true))
        return false;
    try {
        NuevosCampos();
        AnchosCampos();
    } catch (const db::DbException& e) {
        ReportError(objectName() + QStringLiteral(". Form_Load"), ErrorInfo{e.number(), e.source(), e.description()}, QString(),
                    ui::Icon::Critical);
        return true;
    }
    // The policy is read from the catalog, so this step needs the connection opened above. The
    // menus then start in the state for nobody logged on.
    CargaPoliticaSeguridad(g.ConConfig, InitSeguridadInstalacion());
    AplicaDerechos(false);
    return true;
}

// Sets the menus that depend on the user's rights. With conUsuario false a default MenusUsuario
// decides, whatever rights the globals still hold from the last user; with true the rights must
// already be those of the new user, so Elige calls it after the log-on.
void VLTRMain::AplicaDerechos(bool conUsuario)
{
    const MenusUsuario m = conUsuario ? MenusDeDerechos(Globales().DerechosUsuario) : MenusUsuario{};
    menus[QStringLiteral("MConfig")]->setEnabled(m.MConfig);
    menus[QStringLiteral("MVarios")]->setEnabled(m.MVarios);
    items[QStringLiteral("MDirectorios")]->setEnabled(m.MDirectorios);
    items[QStringLiteral("MDataBase")]->setEnabled(m.MDataBase);
    items[QStringLiteral("MImpre")]->setEnabled(m.MImpre);
    items[QStringLiteral("MMapa")]->setEnabled(m.MMapa);
    items[QStringLiteral("MTurnos")]->setEnabled(m.MTurnos);
    items[QStringLiteral("MColorCode")]->setEnabled(m.MColorCode);
    items[QStringLiteral("MIdioma")]->setEnabled(m.MIdioma);
}

// The layout is reckoned in twips and turned into pixels here, so callers must not pass pixels.
void VLTRMain::Place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(forms::Px(left), forms::Px(top), forms::Px(width), forms::Px(height));
}

void VLTRMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

int VLTRMain::AltoCliente() const
{
    // The central widget's own size may still be the one before a resize
    // made from inside the layout; the window's size less its bars is not.
    const auto barra = [](const QWidget* b) { return b && b->isVisible() ? b->height() : 0; };
    // A bar that is missing or hidden takes no height.
    return height() - barra(menuWidget()) - barra(statusBar());
}

// Lays out the window from its size, the user's rights and whether a sheet is showing. It runs on
// each resize, and Elige calls it after a log-on because the Monitor right and UsuGrafi take part
// in the layout.
void VLTRMain::Form_Resize()
{
    if (isMinimized())
        return;
    const EstadoGlobal& g = Globales();
    const double W = forms::Twips(width()), H = forms::Twips(height());
    const bool monitor = g.DerechosUsuario.tiene(Derecho::Monitor);
    const DisenoPrincipal d = CalculaDiseno(W, H, monitor, g.UsuGrafi);
    // When the window is too small for the layout it is enlarged and this pass ends; the new size
    // brings a resize event, which comes back here and places the widgets.
    if (d.agrandar) {
        resize(forms::Px(d.ancho), forms::Px(d.alto));
        return;
    }
    // The client area starts below the menu bar; the rule counts the outer window.
    const double alto = 300;
    const QList<QPair<QLabel*, QComboBox*>> col1{{lblOper, ComboOper}, {lblEsta, ComboEsta}, {lblMaqi, ComboMaqi}};
    const QList<QPair<QLabel*, QComboBox*>> col2{{lblPart, ComboPart}, {lblForm, ComboForm}, {lblCara, ComboCara}};
    // The rows are 360 twips apart and 300 high, which leaves a gap of 60: the tops are 60, 420
    // and 780.
    for (int r = 0; r < 3; ++r) {
        Place(col1[r].first, 60, 60 + r * 360, 1260, alto);
        Place(col1[r].second, 1380, 60 + r * 360, d.anchoCombo, alto);
        Place(col2[r].first, d.izquierdaEtiqueta2 - 60, 60 + r * 360, 1310, alto);
        Place(col2[r].second, d.izquierdaCombo2, 60 + r * 360, d.anchoCombo, alto);
    }
    const double clientAlto = forms::Twips(AltoCliente());
    const ZonasPrincipal z = CalculaZonas(d, clientAlto);
    const auto place = [this](QWidget* w, const QRectF& r) { Place(w, r.left(), r.top(), r.width(), r.height()); };
    place(Table2, z.rejilla);
    // Without a sheet the plant map stands below the lists.
    const bool hoja = Table2->isVisible();
    AjustaMapa();
    // The photo stands beside the log-book box while a sheet is open, else
    // in the map's top right corner.
    if (hoja) {
        place(Foto, z.foto);
        // The zone was only just set by the line above, so the size is worked out after it;
        // raising the photo keeps it in front of the widgets it may overlap.
        TamanoFoto();
        Foto->raise();
    } else {
        FotoEnEsquinaMapa();
    }
    place(lblBita, z.etiquetaBitacora);
    // The box grows over the footer while it is being written.
    place(txtBitacora, QRectF(z.bitacora.topLeft(), QSizeF(z.bitacora.width(), bitacoraCrecida_ ? 900 : 315)));
    place(Frame2, z.pie);
    place(cmdConf, z.conf);
    place(cmdVisual, z.visual);
    // All thirty are hidden first, so a button that the new layout or another user's set-up no
    // longer includes does not stay behind. Only charts that have a window are shown again, and
    // only beside an open sheet.
    for (int i = 1; i <= 30; ++i)
        BotonGraf[i]->hide();
    if (Table2->isVisible())
        for (const auto& b : d.botones) {
            if (!HayVentana(b.first))
                continue;
            Place(BotonGraf[b.first], b.second.x(), b.second.y(), 555, 500);
            BotonGraf[b.first]->show();
        }
}

// Marks the label of the level being worked on, centred and in the highlight colours, or puts it
// back. The background shows because the constructor made these labels fill it themselves.
void VLTRMain::Resalta(QLabel* l, bool on)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, on ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base));
    p.setColor(QPalette::WindowText, on ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
    l->setPalette(p);
    l->setAlignment(on ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
}

// Covers the five levels and the characteristic list together. Callers that want part of the chain
// closed enable all first and then disable the rest, as Llena does.
void VLTRMain::CombosEnable(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ComboOper, ComboEsta, ComboMaqi, ComboPart, ComboForm, ComboCara, lblOper,
                                                      lblEsta, lblMaqi, lblPart, lblForm, lblCara})
        w->setEnabled(on);
}

// Hides what belongs to an open sheet and brings the map back. It makes no call to
// ReleaseSheetFile, which is what lets go of the records and their connection. The constructor,
// Llena and Form_Unload use it, so it must also work when no sheet was open.
void VLTRMain::CerrarHojaDatos()
{
    // The data sheet itself opens with the next part of the chain; what
    // belongs to an open sheet is put away here.
    Table2->hide();
    statusBar()->clearMessage();
    rejillaBajoFoto_ = false;
    lblBita->hide();
    txtBitacora->hide();
    Frame2->hide();
    cmdConf->hide();
    cmdVisual->hide();
    for (int i = 1; i < BotonGraf.size(); ++i)
        BotonGraf[i]->hide();
    // These menus act on an open sheet, so they stay disabled until there is one.
    for (const char* m : {"MReportes", "MGraficas", "MRenglon", "MInfo", "MDatos"})
        menus[QLatin1String(m)]->setEnabled(false);
    // The range monitor of the capture path runs first, then the roll-up,
    // so that the map shows the state of the sheet just closed.
    MonitorRangos();
    MonitorTotal();
    Mapa->show();
    // The photo left beside the log-book box would stand below the map.
    FotoEnEsquinaMapa();
}

// Lets go of the sheet from its users down to its source: first the grid and the shared selection
// drop their recordsets, then Data2 closes, and last the connection they were read through.
void VLTRMain::ReleaseSheetFile()
{
    Table2->setRecordset(db::Recordset());
    Seleccion().HojaDatos = db::Recordset();
    Seleccion().ClonHojaDatos = db::Recordset();
    Data2.Close();
    Globales().ConDatos.Close();
}

// Leaves this window alone on the screen: other visible windows and dialogs are closed, then this
// one is maximized. The active modal dialog is spared, since closing it would end a dialog that is
// still being run.
void VLTRMain::DescargaG()
{
    // Drop-downs, menus and tips are parts of this window, not windows of
    // their own.
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w != this && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)
            && w != QApplication::activeModalWidget())
            w->close();
    if (!isMaximized())
        showMaximized();
}

// Opens a list a little later, from the event loop, and tries again while the mouse button is down
// or the window is not active. Each retry passes one less in intentos, and at 0 it gives up.
void VLTRMain::DespliegaLista(QComboBox* c, int intentos)
{
    // With 20 tries left the check runs as soon as events are handled; each later one waits 50 ms,
    // so the waiting ends after about 20 x 50 = 1000 ms. The list is the timer's context, so
    // nothing runs once it is destroyed.
    QTimer::singleShot(intentos == 20 ? 0 : 50, c, [this, c, intentos] {
        // Things may have moved on since the call: the list may be disabled, empty or already
        // open, the focus may be on the next list, or a pick may be in progress. In each case it
        // is not opened.
        if (!c->isEnabled() || c->count() == 0 || c->view()->isVisible() || c->window()->focusWidget() != c || Ocupado)
            return;
        // A click on the list's caption fills it while the button is still
        // down: a list opened then would close on the button's release.
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            if (intentos > 0)
                DespliegaLista(c, intentos - 1);
            return;
        }
        // At start-up the window may not be active yet; a list opened on
        // an inactive window would close at once.
        if (!isActiveWindow() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
            // Activation is a request that the system answers later, so the state is looked at
            // again in the next try.
            activateWindow();
            if (intentos > 0)
                DespliegaLista(c, intentos - 1);
            return;
        }
        c->showPopup();
    });
}

void VLTRMain::EmpiezaEnUsuario()
{
    // On an active window setFocus sends a focus event at once, which eventFilter would take as a
    // visit; on an inactive one it sends none yet. With the flag set the list is filled once in
    // both cases, by the call below.
    suprimeFoco_ = true;
    ComboOper->setFocus();
    suprimeFoco_ = false;
    // A load that stopped early has no catalog to list the users from.
    if (Globales().ConConfig.isOpen())
        Llena(Nivel::Usuario);
}

// Visits one list of the chain: highlights its label, closes other windows and the sheet, disables
// the levels below, reads the rows and shows them. Visiting the user list also logs the current
// user off. The call does nothing while Ocupado is set, so a focus change during a pick cannot
// start a visit.
void VLTRMain::Llena(Nivel n)
{
    if (Ocupado)
        return;
    EstadoGlobal& g = Globales();
    QComboBox* c = combo(n);
    Resalta(etiqueta(n), true);
    // The count starts at 1 for the user list or when a label or the program led here, and at 0
    // when the list itself was entered; Elige raises it to at least 2. The flag serves one visit
    // and is cleared at once.
    ClicsCombo = FocoPorEtiqueta || n == Nivel::Usuario ? 1 : 0;
    FocoPorEtiqueta = false;
    DescargaG();
    CerrarHojaDatos();
    if (n == Nivel::Usuario) {
        try {
            // A failed log-off is reported but does not stop the visit; the rights are withdrawn
            // from the menus all the same.
            UsuLogOut(g.ConConfig);
        } catch (const db::DbException& e) {
            ReportError(objectName() + QStringLiteral(". ComboOper_GotFocus."), ErrorInfo{e.number(), e.source(), e.description()},
                        QString(), ui::Icon::Critical);
        }
        AplicaDerechos(false);
    }
    CombosEnable(true);
    // Levels up to n stay enabled so that the user can go back, and those after it are closed
    // until a pick. A visit to the machine list (2) leaves user, station and machine open and
    // disables product and format.
    for (int k = int(n) + 1; k < 5; ++k) {
        combo(Nivel(k))->setEnabled(false);
        Resalta(etiqueta(Nivel(k)), false);
    }
    ComboCara->setEnabled(false);
    Resalta(lblCara, false);
    static const char* const tags[] = {"USU", "EXU", "MXE", "PXM", "CXP"};
    Mapa->setProperty("Tag", QLatin1String(tags[int(n)]));
    vb::SetMousePointer(vb::pointer::Hourglass);
    // When the map cannot be filled the visit ends here, and the list keeps its earlier rows.
    if (!LlenaMapa(n)) {
        vb::SetMousePointer(vb::pointer::Default);
        return;
    }
    // A reference, so the rows read are the very ones Enlaza and Elige use later. If LeeLista
    // throws, nothing is assigned, and the old rows still match those shown in the list.
    QList<FilaLista>& f = filas_[int(n)];
    try {
        f = LeeLista(g.ConConfig, n);
    } catch (const db::DbException& e) {
        vb::SetMousePointer(vb::pointer::Default);
        static const char* const donde[] = {". ComboOper_GotFocus.", ". ComboEsta_GotFocus.", ". ComboMaqi_GotFocus.",
                                            ". ComboPart_GotFocus.", ". ComboForm_GotFocus."};
        const QString tail = ExplicaErrorLista(n, e.number());
        if (n == Nivel::Formato && (e.number() == db::err::ObjectClosed || e.number() == db::err::Unspecified))
            return;  // the catalog went away under the list: nothing to explain
        ReportError(objectName() + QLatin1String(donde[int(n)]), ErrorInfo{e.number(), e.source(), e.description()}, tail,
                    ui::Icon::Critical);
        return;
    }
    Enlaza(n);
    vb::SetMousePointer(vb::pointer::Default);
    // Only schedules the opening, which happens while events are handled; the message or the
    // automatic pick below may come first, and an empty list is then not opened at all.
    DespliegaLista(c);
    if (f.isEmpty()) {
        ui::MsgBox(MensajeListaVacia(n), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // A list with one entry is picked for the user after a short wait, and the next list may do
    // the same, down to the sheet. Users are never picked this way, and holders of the Mapa or
    // Supervisar right choose for themselves. setCurrentIndex does not count as a pick, hence the
    // call to Elige.
    if (f.size() == 1) {
        c->setCurrentIndex(0);
        if (n != Nivel::Usuario && !g.DerechosUsuario.tiene(Derecho::Mapa) && !g.DerechosUsuario.tiene(Derecho::Supervisar)) {
            EsperaSegundos(EsperaEntradaUnica);
            Elige(n, 0);
        }
    }
}

// Copies filas_ of the level into the list's model, row for row. The order must stay equal,
// because Elige receives a row number and takes the key from filas_. Signals are blocked, as
// emptying and refilling the model changes the current row.
void VLTRMain::Enlaza(Nivel n)
{
    QComboBox* c = combo(n);
    const QList<FilaLista>& f = filas_[int(n)];
    // The cast relies on the constructor, which gives each of these lists a QStandardItemModel.
    auto* model = static_cast<QStandardItemModel*>(c->model());
    c->blockSignals(true);
    model->removeRows(0, model->rowCount());
    for (const FilaLista& r : f)
        model->appendRow({new QStandardItem(r.clave), new QStandardItem(r.descripcion), new QStandardItem(r.texto())});
    // Only the product list names its two columns, because a click on them sorts it; the others
    // show the level's caption over the key.
    if (n == Nivel::Producto)
        model->setHorizontalHeaderLabels({LangText(8, 44), LangText(4, 44), QString()});
    else
        model->setHorizontalHeaderLabels({etiqueta(n)->text(), QString(), QString()});
    auto* view = static_cast<QTableView*>(c->view());
    view->setColumnHidden(2, true);
    // 105 twips a character plus 270, so a key of 10 characters gets 10 x 105 + 270 = 1320 twips.
    view->setColumnWidth(0, forms::Px(AnchoClave(n) * 105 + 270));
    int actual = -1;
    const QString pre = ClavePreseleccion(n);
    // The key is compared without its blanks. Without a match the list shows no choice, and when
    // several rows match the last one stands.
    for (int i = 0; i < f.size(); ++i)
        if (vb::Trim(f[i].clave) == pre)
            actual = i;
    c->setCurrentIndex(actual);
    c->blockSignals(false);
}

int VLTRMain::AnchoClave(Nivel n) const
{
    const EstadoGlobal& g = Globales();
    switch (n) {
    case Nivel::Usuario: return g.AnchoClaveUsu;
    case Nivel::Estacion: return g.AnchoClaveEst;
    case Nivel::Maquina: return g.AnchoClaveMaq;
    case Nivel::Producto: return g.AnchoClavePro;
    case Nivel::Formato: return g.AnchoClaveFrm;
    }
    return 8;
}

// Reads the products again in another order without a new visit: the map, the sheet and the other
// lists stay as they are. After an error the rows and the order shown before are kept.
void VLTRMain::LlenaComboPart(const QString& orden)
{
    try {
        filas_[int(Nivel::Producto)] = LeeLista(Globales().ConConfig, Nivel::Producto, orden);
    } catch (const db::DbException& e) {
        ReportError(objectName() + QStringLiteral(". LlenaComboPart."), ErrorInfo{e.number(), e.source(), e.description()});
        return;
    }
    Enlaza(Nivel::Producto);
}

// Carries out the choice of row fila in level n. A user goes through the password and has the
// rights applied; a format opens the sheet and ends the chain; the levels between are checked by
// EligeNivel. Only a successful choice moves on to the next list. A row outside the list, such as
// -1, changes no current key.
void VLTRMain::Elige(Nivel n, int fila)
{
    EstadoGlobal& g = Globales();
    QComboBox* c = combo(n);
    // A choice made for the user (a single entry, a map label) closes the
    // list he would have picked from.
    if (c->view()->isVisible())
        c->hidePopup();
    if (n == Nivel::Maquina)
        lblDDEMaqi->setText(c->currentText());
    if (n == Nivel::Producto)
        lblDDEPart->setText(c->currentText());
    Resalta(etiqueta(n), false);
    const QList<FilaLista>& f = filas_[int(n)];
    if (fila < 0 || fila >= f.size())
        return;
    // Holds off Llena and DespliegaLista while dialogs and queries run. Each path below must clear
    // it again, and before the next list is visited, or Llena would return at once.
    Ocupado = true;
    // A pick, by mouse or by Enter, is the action the list's choice needs.
    ClicsCombo = std::max<qint16>(ClicsCombo, 2);
    // A copy, because f is a reference into filas_ and would follow any refill of the list.
    const FilaLista r = f[fila];
    c->setCurrentIndex(fila);
    if (n == Nivel::Usuario) {
        // The password is asked for before EligeUsuario begins, since it is one of its arguments.
        // A refused log-on leaves the user on this list with the next one still closed.
        const ResultadoLogin res = EligeUsuario(g.ConConfig, r.clave, r.descripcion, Contrasena(g.ConConfig));
        Ocupado = false;
        if (!res.ok)
            return;
        // The log-on may return a new text for the user's line; it goes into the hidden third
        // column, the one the closed box shows.
        if (!res.textoLista.isEmpty())
            static_cast<QStandardItemModel*>(c->model())->item(fila, 2)->setText(res.textoLista);
        AplicaDerechos(true);
        MuestraFoto();
        GPConfLee();
        // The new user's rights can change the layout even though the window's size has not
        // changed.
        Form_Resize();
    } else if (n == Nivel::Formato) {
        g.FormatoActual = r.clave;
        Ocupado = false;
        const NombresHoja h = NombresHojaDe(g.FormatoActual, g.MaquinaActual, g.ProductoActual);
        // The status line shows the format and the sheet's base name, or its data name when there
        // is no base.
        statusBar()->showMessage(LangText(20, 0) + QStringLiteral(": ") + r.texto() + QStringLiteral("   ")
                                 + (h.base.isEmpty() ? h.datos : h.base));
        AbrirHojaDatos();
        return;
    } else {
        QString mensaje;
        Eleccion e = Eleccion::SinFila;
        try {
            e = EligeNivel(g.ConConfig, n, r.clave, &mensaje);
        } catch (const db::DbException& ex) {
            Ocupado = false;
            ReportError(objectName() + (n == Nivel::Estacion ? QStringLiteral(". ComboEsta_Close.")
                                        : n == Nivel::Maquina ? QStringLiteral(". ComboMaqi_Close.")
                                                               : QStringLiteral(". ComboPart_Close.")),
                        ErrorInfo{ex.number(), ex.source(), ex.description()}, QString(), ui::Icon::Critical);
            return;
        }
        Ocupado = false;
        // Missing relations are explained by the message EligeNivel filled in; any other result
        // short of Hecha leaves the user on the same list without a word.
        if (e == Eleccion::SinRelacion)
            ui::MsgBox(mensaje);
        if (e != Eleccion::Hecha)
            return;
        if (n == Nivel::Estacion)
            vb::SetMousePointer(vb::pointer::Default);
    }
    // The format level has returned above, so adding one still gives a valid level.
    const Nivel siguiente = Nivel(int(n) + 1);
    combo(siguiente)->setEnabled(true);
    // Makes Llena count this visit as one made through the label. The focus event is suppressed
    // around setFocus, so the list is filled once, by the call that follows.
    FocoPorEtiqueta = true;
    suprimeFoco_ = true;
    combo(siguiente)->setFocus();
    suprimeFoco_ = false;
    Llena(siguiente);
}

// Turns focus and label clicks into visits of the lists. The log-book and map filters see each
// event first and can take it for themselves.
bool VLTRMain::eventFilter(QObject* o, QEvent* e)
{
    if (FiltroBitacora(o, e) || FiltroMapa(o, e))
        return true;
    // Only a visit of the list by the user (mouse, Tab, shortcut) or by the
    // program fills it; focus coming back from a menu, a drop-down or
    // another window changes nothing.
    if (e->type() == QEvent::FocusIn && !suprimeFoco_) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // A plain setFocus() from the program carries OtherFocusReason, which is why callers that
        // fill the list themselves set suprimeFoco_. The event is not swallowed, so the list still
        // handles its own focus.
        if (r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason
            || r == Qt::OtherFocusReason)
            for (int n = 0; n < 5; ++n)
                if (o == combo(Nivel(n))) {
                    Llena(Nivel(n));
                    break;
                }
    }
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (int n = 0; n < 5; ++n)
            if (o == etiqueta(Nivel(n)) && (n == 0 || combo(Nivel(n))->isEnabled())) {
                FocoPorEtiqueta = true;
                QComboBox* c = combo(Nivel(n));
                // A list that already has the focus gets no new focus event, so it is filled
                // directly; otherwise the focus change does it. The user's label works even while
                // its list is disabled.
                if (c->hasFocus())
                    Llena(Nivel(n));
                else
                    c->setFocus(Qt::OtherFocusReason);
                return true;
            }
    }
    return QMainWindow::eventFilter(o, e);
}

bool VLTRMain::event(QEvent* e)
{
    // A menu item without a tip would wipe the sheet's line off the status bar.
    if (e->type() == QEvent::StatusTip && static_cast<QStatusTipEvent*>(e)->tip().isEmpty())
        return true;
    return QMainWindow::event(e);
}

// Takes a copy of the current keys at the time of the call, so a command is prepared with the
// selection in force when it is clicked.
ContextoComando VLTRMain::Contexto() const
{
    const EstadoGlobal& g = Globales();
    ContextoComando c;
    c.usuario = g.UsuarioActual;
    c.estacion = g.EstacionActual;
    c.maquina = g.MaquinaActual;
    c.producto = g.ProductoActual;
    c.formato = g.FormatoActual;
    c.rejillaVisible = Table2->isVisible();
    return c;
}

// Finds the command by section and position, fills in the current selection and starts the
// program. A section other than MAIN, GRAPH or REPORT is taken as TOOL, and a position outside the
// list is ignored.
void VLTRMain::ComandoUsuario_Click(const QString& seccion, int indice)
{
    const QList<ComandoUsuario>& t = seccion == QLatin1String("MAIN")    ? ComandosUsuario.ComandosMain
                                   : seccion == QLatin1String("GRAPH")   ? ComandosUsuario.ComandosGraph
                                   : seccion == QLatin1String("REPORT")  ? ComandosUsuario.ComandosReport
                                                                         : ComandosUsuario.ComandosTool;
    if (indice < 0 || indice >= t.size())
        return;
    // An open menu is closed first, so that it does not stay on the screen over the program being
    // started.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    const ProgramaUsuario p = PreparaComando(t[indice], Contexto());
    if (Lanza(p))
        return;
    // The full command line goes into the message, so the user can see which program and arguments
    // failed.
    const QString linea = (QStringList{p.programa} + p.argumentos).join(u' ');
    const ErrorInfo err{53, QStringLiteral("Veltrano"), QStringLiteral("File not found")};
    if (seccion == QLatin1String("REPORT") || seccion == QLatin1String("TOOL"))
        ReportError(objectName() + (seccion == QLatin1String("REPORT") ? QStringLiteral(". MRepUsu_Click.") : QStringLiteral(". MToolUsu_Click.")),
                    err, u'\n' + linea + u'\n', ui::Icon::Exclamation);
    else
        ReportError(objectName() + QStringLiteral(". ComandoUsuario."), err, QStringLiteral("\n") + linea, ui::Icon::Critical);
}

void VLTRMain::MContacto_Click()
{
    const EstadoGlobal& g = Globales();
    MensaBox& m = MensaBox::Instance();
    // The box is one shared instance, so its fields are set anew before each showing.
    m.Mensaje = LangText(15, 0) + u' ' + VersionPrograma() + u'\n' + g.NombreEmpresa;
    m.Icono = 64;
    // Modeless and without buttons: it counts down and closes by itself.
    m.Duracion = DuracionContacto;
    m.show();
}

void VLTRMain::MDataBase_Click()
{
    EstadoGlobal& g = Globales();
    // The catalog window opens on the current selection: the user, the
    // station to the format when chosen, the grid's current column while
    // the grid shows.
    std::array<std::optional<QString>, NumNivelesVTC> codigos;
    codigos[0] = g.UsuarioActual;
    const QString actuales[] = {g.EstacionActual, g.MaquinaActual, g.ProductoActual, g.FormatoActual};
    // Places 1 to 4 take station, machine, product and format. A key not chosen yet leaves its
    // place without a value, which is not the same as an empty text.
    for (int i = 0; i < 4; ++i)
        if (!actuales[i].isEmpty())
            codigos[size_t(i + 1)] = actuales[i];
    // Counts characteristics from 1, starting after the column of CampoCaracteristica(0): two
    // columns to its right gives 2. Columns before the characteristics give 0 or less and are left
    // out below.
    const int c = Table2->Col() - CampoCaracteristica(0);
    if (Table2->isVisible() && c >= 1 && c <= g.NumCaracteristicas)
        codigos[5] = g.Caracteristicas[size_t(c)].ClaveCar;
    VTC w(this);
    w.Comando = ArmaComando(codigos);
    w.DescEstac = DescripcionDeLinea(ComboEsta->currentText());
    w.DescMaqui = DescripcionDeLinea(ComboMaqi->currentText());
    w.DescProdu = DescripcionDeLinea(ComboPart->currentText());
    w.DescForma = DescripcionDeLinea(ComboForm->currentText());
    w.DescCarac = DescripcionDeLinea(ComboCara->currentText());
    w.exec();
}

// Opens the set-up of the characteristic in the grid's current column, for the current machine,
// product and format, and then reads the sheet again. Without all three keys, or on a column that
// is no characteristic, it does nothing.
void VLTRMain::cmdConf_Click()
{
    EstadoGlobal& g = Globales();
    const int col = Table2->Col();
    const int c = col - CampoCaracteristica(0);
    if (c < 1 || c > g.NumCaracteristicas || g.MaquinaActual.isEmpty() || g.ProductoActual.isEmpty()
        || g.FormatoActual.isEmpty())
        return;
    const RegCaracteristica& car = g.Caracteristicas[size_t(c)];
    // Kept between 1 and 7 because it indexes the descriptions: a language number of 0 reads the
    // first, one of 9 the seventh.
    const int idioma = std::clamp(g.IdiomaActual, 1, 7);
    QString maq = g.MaquinaActual, maqD = Principal().DescMaquina[size_t(idioma)];
    QString pro = g.ProductoActual, proD = Principal().DescProducto[size_t(idioma)];
    // A column set up by a generic row: No edits the generic row itself.
    const QString alcance = vb::Trim(car.Alcance);
    if (alcance.contains(u'*')
        && ui::MsgBox(LangText(90, 44) + QStringLiteral(" (") + alcance + QStringLiteral(")\n") + LangText(91, 44),
                      ui::Buttons::YesNo, ui::Icon::Question, QString(), 2)
               != ui::Answer::Yes) {
        // A star at the start of the scope makes the machine generic, one at the end the product,
        // and both can hold at once. After Yes neither is changed and the window opens on the
        // current machine and product.
        if (alcance.startsWith(u'*')) {
            maq = QStringLiteral("***");
            maqD = QStringLiteral("Generic");
        }
        if (alcance.endsWith(u'*')) {
            pro = QStringLiteral("***");
            proD = QStringLiteral("Generic");
        }
    }
    {
        VTCCxP w(this);
        w.lblMaq = maq;
        w.lblMaqD = maqD;
        w.lblPro = pro;
        w.lblProD = proD;
        w.lblFrm = g.FormatoActual;
        w.lblFrmD = DescripcionDeLinea(ComboForm->currentText());
        w.lblCar = car.ClaveCar;
        w.lblCarD = car.Descripciones[size_t(idioma)];
        w.VTCPosic = vb::CStr(int(car.Posicion));
        w.VTCAncho = vb::CStr(int(car.TipoAncho));
        w.DirectoVeltrano = true;
        // When AbreCxP is set it handles the prepared window in place of the modal run.
        if (AbreCxP)
            AbreCxP(w);
        else
            w.exec();
    }
    // The sheet is opened again under the set-up just stored, on the same column.
    EsperaSegundos(EsperaTrasConfigurar);
    AbrirHojaDatos();
    // The column is restored only if the sheet opened again still reaches that far, since the new
    // set-up may have fewer columns.
    if (Table2->columnCount() > col)
        Table2->setCol(col);
}

void VLTRMain::MDirectorios_Click()
{
    EstadoGlobal& g = Globales();
    {
        FrmDirec d(this);
        d.exec();
    }
    // The connection is closed and opened again even if nothing was changed in the dialog, with
    // the connection text as it stands afterwards.
    g.ConConfig.Close();
    if (OpenDBOK(g.CadenaConfig, g.ConConfig, true)) {
        try {
            AnchosCampos();
        } catch (const db::DbException& e) {
            ReportError(objectName() + QStringLiteral(". MDirectorios_Click."), ErrorInfo{e.number(), e.source(), e.description()});
        }
    }
    // The user logs on again against the database now in use. The window is
    // not active yet when the dialog closes, so the focus alone would not
    // visit the list: the visit closes the open sheet and logs the user off.
    filas_[0].clear();
    Enlaza(Nivel::Usuario);
    suprimeFoco_ = true;
    ComboOper->setFocus();
    suprimeFoco_ = false;
    Llena(Nivel::Usuario);
}

void VLTRMain::MSecurity_Click()
{
    SecurityPanel p(this);
    // The panel opens in either case; RW tells it whether the user holds the Seguridad right.
    p.RW = Globales().DerechosUsuario.tiene(Derecho::Seguridad);
    p.Conexion = Globales().ConConfig;
    p.exec();
}

void VLTRMain::MRS232_Click()
{
    const QString prog = files::resolve(Globales().RutaApp + QStringLiteral("COMUTIL.EXE"));
    if (!Lanza(ProgramaUsuario{prog, {}}))
        ReportError(objectName() + QStringLiteral(". MRS232_Click."), ErrorInfo{53, QStringLiteral("Veltrano"), QStringLiteral("File not found")},
                    QStringLiteral("\n") + prog, ui::Icon::Critical);
}

// The log-off and the closing of the connection come before the base class handles the event;
// nothing here refuses the close.
void VLTRMain::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QMainWindow::closeEvent(e);
}

// Shuts the session down once; a second close event finds cerrado_ set and returns. The lists are
// disabled first, so that focus coming back from the windows closed here cannot start a visit.
void VLTRMain::Form_Unload()
{
    if (cerrado_)
        return;
    cerrado_ = true;
    EstadoGlobal& g = Globales();
    CombosEnable(false);
    DescargaG();
    CerrarHojaDatos();
    try {
        // The log-off goes through the catalog, so it comes before the connection closes and is
        // left out when none is open. If it fails, the error is reported and the connection is
        // closed all the same.
        if (g.ConConfig.isOpen())
            UsuLogOut(g.ConConfig);
    } catch (const db::DbException& ex) {
        ReportError(objectName() + QStringLiteral(". Form_Unload"), ErrorInfo{ex.number(), ex.source(), ex.description()});
    }
    g.ConConfig.Close();
}

} // namespace vt
