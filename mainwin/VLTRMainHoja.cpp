// The main window's members that open the data sheet of the chosen format
// and lay out its capture grid.

#include "mainwin/VLTRMain.h"

#include "core/formats/Caracteristicas.h"
#include "core/config/Colores.h"
#include "core/formulas/CompilaFormula.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/kinds/EstructuraHoja.h"
#include "core/formats/Especificaciones.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "core/Utilidades.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "sheet/HojaDatos.h"
#include "sheet/InitTabla.h"
#include "sheet/VistaUnion.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

namespace vt {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// An opening step that failed: its name travels to the one error box.
struct FalloPaso {
    ErrorInfo error;
};

// Splits a VB colour, which keeps red in the lowest byte: 0x00FF8000 gives red 0, green 128 and
// blue 255.
QColor colorVb(qint32 c)
{
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// Describes the sheet's columns for the routines that check or create its storage. Entry 0 of the
// array is not a characteristic, so the loop starts at 1.
QList<ColumnaHoja> columnasHoja(const ArregloCaracteristicas& car)
{
    QList<ColumnaHoja> out;
    for (int i = 1; i < car.size(); ++i) {
        ColumnaHoja c;
        c.nombre = vb::Trim(car[i].ClaveCar).toUpper();
        c.tipo = car[i].TipoAnalisis;
        // Widths are rounded up to one of three sizes: 9 stays 9, 10 becomes 14, and anything
        // above 14 becomes 30.
        c.ancho = car[i].AnchoColumna <= 9 ? 9 : car[i].AnchoColumna <= 14 ? 14 : 30;
        out << c;
    }
    return out;
}

// Gathers what CompilaFormula needs to know of the characteristics, in array order and again
// without entry 0, plus the current station.
FormulaContext contextoFormulas(const ArregloCaracteristicas& car)
{
    FormulaContext ctx;
    for (int i = 1; i < car.size(); ++i) {
        FormulaCharacteristic fc;
        fc.Clave = car[i].ClaveCar;
        fc.TipoAnalisis = car[i].TipoAnalisis;
        fc.Formula = car[i].Formula;
        fc.EspNom = car[i].EspNom;
        fc.LadosLimite = car[i].LadosLimite;
        ctx.Caracteristicas.push_back(fc);
    }
    ctx.EstacionActual = Globales().EstacionActual;
    return ctx;
}

// The extra lines of the opening's error box, by error number.
QString colaError(qint64 numero, ui::Icon* icono, QString* titulo, const QString& ultimoSql)
{
    const EstadoGlobal& g = Globales();
    *icono = ui::Icon::Critical;
    // A number not listed here adds no text and keeps the critical icon set above.
    switch (numero) {
    case 76:
        *icono = ui::Icon::Exclamation;
        return u'\n' + g.CarpetaHojas + g.BaseHoja;
    case 3061:
    case 3265:
        *titulo = LangText(15, 0);
        // A server database is named by type, server and catalogue, while [JET4] is named by the
        // path of its .MDB file.
        if (g.TipoBD != QLatin1String("[JET4]"))
            return QStringLiteral("\n\n") + g.TipoBD + u'\n' + g.ServidorBD + u'\n' + g.CatalogoBD + u'\n'
                + LangText(20, 4);
        return QStringLiteral("\n\n") + g.CarpetaJet + g.NombreSistema + QStringLiteral(".MDB\n") + LangText(15, 4);
    case -2147217913:
        *icono = ui::Icon::Exclamation;
        return QStringLiteral("\nSQL Date Format yyyymmdd");
    case -2147217900:
        *icono = ui::Icon::Exclamation;
        // The statement is empty until AbrirHojaDatos has built the sheet's query, so an earlier
        // failure with this number shows only the date format.
        return QStringLiteral("\n\n") + ultimoSql + QStringLiteral("\n\nSQL Date Format ")
            + FormatoFechaSQL(g.TipoBD, QStringLiteral("SELECT"));
    case -2147217911:
        return QStringLiteral("\n\n") + LangText(18, 4) + QStringLiteral("\n\n") + g.RutaApp + u'\n' + g.RutaConf + u'\n'
            + g.RutaCCC + u'\n' + g.CarpetaJet + u'\n' + g.CarpetaHojas + u'\n' + g.RutaImagenes;
    default:
        return QString();
    }
}

} // namespace

// Prepares what the sheet needs before it is first opened: timers, customer profile, menu actions
// and the grid's callbacks. The timers are only created here; AbrirHojaDatos starts them.
void VLTRMain::ConectaHoja()
{
    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    // One minute, in milliseconds. Timer1 gets no interval here because the chart parameters
    // supply it when a sheet opens.
    Timer2->setInterval(60000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    ConectaInstrumentos();
    // InitTabla also takes PesoPromedio from this profile, so it must be read before a grid is
    // laid out.
    PerfilCliente = LeePerfilCliente(Globales().RutaConf);
    // The customer's reports are offered only to the customer's plant.
    const bool morvel = PerfilCliente.Cliente == ClientePerfil::Morvel;
    for (const char* m : {"MMorvelR0", "MMorvelR1", "MMorvelR2", "MMorvelR3", "MMorvelR4", "MMorvelR5", "MSep3"})
        if (QAction* a = items.value(QLatin1String(m)))
            a->setVisible(morvel);
    // The same list without MSep3, which is shown or hidden with the reports but not enabled.
    for (const char* m : {"MMorvelR0", "MMorvelR1", "MMorvelR2", "MMorvelR3", "MMorvelR4", "MMorvelR5"})
        if (QAction* a = items.value(QLatin1String(m)))
            a->setEnabled(morvel);
    // These actions hold state that is read back with isChecked, which means nothing for an action
    // that is not checkable.
    for (const char* m : {"MAuditoria", "MFixCar1", "MTempor", "MMapa"})
        if (QAction* a = items.value(QLatin1String(m)))
            a->setCheckable(true);
    // Qt flips the check mark before it emits triggered, so the handlers find the new state
    // already in place.
    if (QAction* a = items.value(QStringLiteral("MAuditoria")))
        connect(a, &QAction::triggered, this, [this] { MAuditoria_Click(); });
    if (QAction* a = items.value(QStringLiteral("MFixCar1")))
        connect(a, &QAction::triggered, this, [this] { MFixCar1_Click(); });
    if (QAction* a = items.value(QStringLiteral("MOrdenar")))
        connect(a, &QAction::triggered, this, [this] { MOrdenar_Click(); });
    Table2->RowColChange = [this](int row, int col) { Table2_RowColChange(row, col); };
    // Every write through the grid moves the sheet's change counter, so
    // that chart windows know their rows are old.
    Table2->AfterUpdate = [this] {
        ConfirmaUnidadValor();
        ++Seleccion().CambiosHoja;
    };
}

// Opens the sheet of the format picked in ComboForm, in a fixed order: read the format and its
// characteristics, make sure the storage exists, compile formulas, connect, record the session,
// then reset and lay out the window. The variable paso names the current stage for the error box.
// MAuditoria_Click, MFixCar1_Click and the Sybase branch of MOrdenar_Click run it again, and for
// them too ClicsCombo must be above 1.
void VLTRMain::AbrirHojaDatos()
{
    EstadoGlobal& g = Globales();
    const QString donde = objectName() + QStringLiteral("!ComboForm_Close.\nDoing ");
    QString paso = QStringLiteral("Inicio");
    QString ultimoSql;
    // Every way out of the opening gives the lists back to the operator, and
    // the characteristic list its caption back from the progress texts.
    auto termina = [this] {
        lblCara->setText(LangText(21, 0));
        CombosEnable(true);
        vb::SetMousePointer(vb::pointer::Default);
        Ocupado = false;
    };
    try {
        lblDDEForm->setText(ComboForm->currentText());
        Resalta(lblForm, false);
        // Without a chosen machine and product there is no sheet to open. This return and the next
        // come before the lists are disabled, so they have nothing to undo.
        if (g.MaquinaActual == QLatin1String("***") || g.ProductoActual == QLatin1String("***")) {
            ui::MsgBox(LangText(91, 0), ui::Buttons::Ok, ui::Icon::Information);
            return;
        }
        if (ClicsCombo <= 1)
            return;  // the list closed without a pick
        // From here on each exit must clear Ocupado, enable the lists and restore the pointer,
        // through termina or by hand as the branch without characteristics does.
        Ocupado = true;
        CombosEnable(false);
        const QList<FilaLista>& f = filas(Nivel::Formato);
        const int fila = ComboForm->currentIndex();
        // An index of -1, meaning no selection, leaves the format's code empty.
        if (fila < 0 || fila >= f.size()) {
            g.FormatoActual.clear();
        } else {
            g.FormatoActual = f[fila].clave;
        }
        vb::SetMousePointer(vb::pointer::Hourglass);
        std::array<QString, 8> desc;
        LeeFormato(g.FormatoActual, desc);
        // LeeFormato reports an unknown format through this marker text and not through an
        // exception.
        if (desc[1] == QLatin1String("*Not Found*")) {
            termina();
            return;
        }
        // Read apart first: a format without characteristics leaves the
        // open sheet as it was.
        ArregloCaracteristicas nuevas;
        LeeColumnasFormato(g.FormatoActual, nuevas);
        // Entry 0 always takes a place, so a size of 1 means no characteristics. Past this test
        // index 1 is valid, and code below relies on that.
        if (nuevas.size() <= 1) {
            MensajeTemporal(LangText(41, 0) + u' ' + g.FormatoActual + kCrLf + LangText(36, 0), ui::Icon::Critical, 5);
            CombosEnable(true);
            Resalta(lblForm, true);
            ComboForm->setFocus();
            vb::SetMousePointer(vb::pointer::Default);
            Ocupado = false;
            return;
        }
        g.Caracteristicas = nuevas;
        // Entry 0 is left out of the count: an array of 13 entries holds 12 characteristics.
        g.NumCaracteristicas = int(nuevas.size()) - 1;
        const bool esUnion = g.TipoFormato == QLatin1String("U");

        paso = QStringLiteral("Armar1");
        TextosUnion textos;
        // The union's texts are made here but used by VistaUnion only after the storage has been
        // checked and the formulas compiled.
        if (esUnion)
            textos = Armar1(g.FormatoActual);

        paso = QStringLiteral("Armar2");
        // The format's code is bound, never written into the statement.
        Adodc1.ConnectionString = g.CadenaConfig;
        Adodc1.CursorType = db::CursorType::Static;
        Adodc1.LockType = db::LockType::ReadOnly;
        // The description column depends on the language: IdiomaActual 2 reads CARDESC2. The order
        // by position makes the list follow the format's own order.
        Adodc1.RecordSource = QStringLiteral("Select CXFCARAC,CARDESC") + vb::CStr(double(g.IdiomaActual))
            + QStringLiteral(" from CXF, CAR where CXFFORMA=? and CXFCARAC=CARCLAVE order by CXFPOSIC");
        {
            db::Recordset rs;
            rs.Open(Adodc1.RecordSource, g.ConConfig, db::CursorType::Static, db::LockType::ReadOnly,
                    {vb::Trim(g.FormatoActual)});
            auto* model = static_cast<QStandardItemModel*>(ComboCara->model());
            // Emptying and filling the model moves the combo's current index. With signals
            // blocked, the handlers do not take that for a pick by the operator.
            ComboCara->blockSignals(true);
            model->removeRows(0, model->rowCount());
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString clave = rs.value(0).toString(), desc = rs.value(1).toString();
                // Each row has three columns: the key, the description and both joined.
                model->appendRow({new QStandardItem(clave), new QStandardItem(desc),
                                  new QStandardItem(clave + QStringLiteral("  ") + desc)});
            }
            // The key column's width is worked out in twips: with AnchoClaveCar 6 it is 6 * 105 +
            // 270 = 900, or 60 pixels at 15 twips to the pixel.
            if (auto* view = qobject_cast<QTableView*>(ComboCara->view()))
                view->setColumnWidth(0, vb::TwipsToPixels(g.AnchoClaveCar * 105 + 270));
            ComboCara->blockSignals(false);
        }

        // The specifications come first, because CargaCaracteristicas is given
        // HistEspecificaciones just below.
        LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, g.MaquinaActual, g.ProductoActual, true);
        LeeViewer();
        lblCara->setText(vb::Trim(g.Caracteristicas[1].ClaveCar));
        const QStringList sinConfig =
            CargaCaracteristicas(g.Caracteristicas, g.HistEspecificaciones, g.ProductoActual, g.MaquinaActual);
        lblCara->setText(LangText(21, 0));
        // Characteristics without configuration for this machine and product do not stop the
        // opening. Their keys are listed in a passing message and the work goes on.
        if (!sinConfig.isEmpty()) {
            QString claves;
            for (const QString& k : sinConfig)
                claves += k + QStringLiteral("  ");
            MensajeTemporal(LangText(18, 0) + QStringLiteral(" : ") + g.MaquinaActual + kCrLf + LangText(19, 0)
                                + QStringLiteral(" : ") + g.ProductoActual + kCrLf + kCrLf + LangText(42, 0) + kCrLf
                                + kCrLf + claves + kCrLf + kCrLf + LangText(36, 0),
                            ui::Icon::Exclamation, 7);
        }

        paso = QStringLiteral("InitNombre");
        const QList<ColumnaHoja> columnas = columnasHoja(g.Caracteristicas);
        // Tells whether the sheet's storage is ready; each branch below may turn it false. On
        // [JET4] an existing file has its structure verified and a missing one is created, while
        // every other database type goes through CreaHojaServidor.
        bool lista = InitNombre();
        if (lista && g.TipoBD == QLatin1String("[JET4]")) {
            const QString ruta = RutaHojaActual();
            if (QFileInfo::exists(ruta)) {
                // A hidden file is refused with a message, before its structure is looked at.
                if (QFileInfo(ruta).isHidden()) {
                    ui::MsgBox(objectName() + QStringLiteral(". ComboForm_Close.\n\n") + ruta + QStringLiteral("\n\n")
                                   + LangText(17, 4),
                               ui::Buttons::Ok, ui::Icon::Exclamation);
                    lista = false;
                } else {
                    ReleaseSheetFile();
                    lista = VerifyStructOK(ruta, true, true, columnas);
                }
            } else {
                lista = CreaHojaFaltanteJet(columnas);
            }
        } else if (lista) {
            lista = CreaHojaServidor(columnas);
        }
        if (!lista) {
            termina();
            return;
        }

        paso = QStringLiteral("PreCompilar");
        // Built once for the whole loop, since a formula is compiled against all the
        // characteristics of the format and not only its own.
        const FormulaContext ctx = contextoFormulas(g.Caracteristicas);
        for (int i = 1; i < g.Caracteristicas.size(); ++i) {
            RegCaracteristica& c = g.Caracteristicas[i];
            // Mode C is always compiled. Mode M is compiled only when it has a value list and its
            // formula begins with INC in upper or lower case; with an empty list it is left alone.
            if (c.ModoCaptura == QLatin1String("C")
                || (c.ModoCaptura == QLatin1String("M") && !vb::Trim(c.ListaValores).isEmpty()
                    && c.Formula.startsWith(QLatin1String("INC"), Qt::CaseInsensitive)))
                c.FormulaCompilada = CompilaFormula(ctx, c.Formula);
        }
        if (esUnion) {
            lblCara->setText(QStringLiteral("Union ..."));
            VistaUnion(textos, columnas);
        }

        lblCara->setText(QStringLiteral("Connecting ..."));
        const std::optional<QString> item = PrimerItemLastRows();
        const FuenteHoja fuente =
            FuenteHojaDatos(g.Caracteristicas[0].ColumnasSelect, g.TablaDatos, g.TipoBD, esUnion, item);
        // A null text means the item was understood. Otherwise the operator is told which text was
        // not, and the sheet still opens with the statement that was built.
        if (!fuente.itemNoEntendido.isNull() && item)
            ui::MsgBox(LangText(301, 0) + QStringLiteral("\n\n\"") + fuente.itemNoEntendido + u'"', ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        // Kept before the connection is tried, so that colaError can show the statement if Refresh
        // throws.
        ultimoSql = fuente.sql;
        Data2.ConnectionString = g.CadenaDatos;
        Data2.RecordSource = fuente.sql;
        Data2.CursorType = db::CursorType::Keyset;
        // A union is only for viewing, so its recordset is read-only. An ordinary sheet is
        // captured into and takes optimistic locking, which locks a row only while it is being
        // updated.
        Data2.LockType = esUnion ? db::LockType::ReadOnly : db::LockType::Optimistic;
        QElapsedTimer reloj;
        reloj.start();
        Data2.Refresh();
        // Works on Data2's own connection, so it has to follow the Refresh that opens it.
        if (esUnion && g.TipoBD == QLatin1String("[JET4]"))
            AbreVistasUnion(Data2.Connection());
        // Only a slow connection is reported: 4500 ms is shown as 4.5, until the caption is
        // restored further down.
        if (reloj.elapsed() > 3000)
            lblCara->setText(QStringLiteral("Conn in ") + vb::Format(double(reloj.elapsed()) / 1000.0, QStringLiteral("0.0 s")));
        // The shared recordset and the change counter move together, so that chart windows reading
        // the new rows also learn that theirs are old.
        Seleccion().HojaDatos = Data2.Recordset();
        ++Seleccion().CambiosHoja;

        // Saves the station of the user, the machine of the station, and the product and format of
        // the machine. It waits until the sheet's query has opened, so a choice whose connection
        // failed is not recorded.
        paso = QStringLiteral("Sesion");
        // The keys come from the program's own state, bound all the same.
        g.ConConfig.Execute(QStringLiteral("Update USU set UsuEstac=? where USUCLAVE=?"),
                            {g.EstacionActual, vb::Trim(g.UsuarioActual)});
        g.ConConfig.Execute(QStringLiteral("Update EST set EstMaqui=? where ESTCLAVE=?"),
                            {g.MaquinaActual, vb::Trim(g.EstacionActual)});
        // The values fill the question marks by position: product, format, then the machine's key.
        g.ConConfig.Execute(QStringLiteral("Update MAQ set MaqPRODU=?, MaqFORMA=? where MAQCLAVE=?"),
                            {g.ProductoActual, g.FormatoActual, vb::Trim(g.MaquinaActual)});

        const bool monitor = g.DerechosUsuario.tiene(Derecho::Monitor);
        // Raised before the grid is bound and lowered just before the charts are refreshed, so it
        // covers the binding, the rights and the cursor moves between them.
        if (monitor)
            RefrescoMonitorPendiente = true;
        // The recordset is bound before the layout, the same order RefrescaHoja and MOrdenar_Click
        // follow.
        Table2->setRecordset(Data2.Recordset());
        InitTabla();
        if (EsperaTrasTabla > 0)
            EsperaSegundos(EsperaTrasTabla);

        paso = QStringLiteral("Resetear");
        // setChecked does not emit triggered, so clearing the mark does not run the menu's click.
        // The map and its labels are therefore hidden here by hand.
        if (QAction* a = items.value(QStringLiteral("MMapa")))
            a->setChecked(false);
        Mapa->hide();
        Mapa->setProperty("Tag", QString());
        for (QLabel* l : lblMapa) {
            l->hide();
            l->setProperty("Tag", QString());
        }
        // The filter and the column choice belong to the sheet shown before, so they are emptied
        // before the selection is rebuilt from the new characteristics.
        Parametros().ParamGrafica.FiltroSel.clear();
        Parametros().ParamGrafica.ColumnasSel.clear();
        Seleccion().CaractSelec = CamposSeleccion(g.Caracteristicas, QString());
        lblBita->show();
        txtBitacora->show();
        // The log text follows the recordset, which cannot be written in a union.
        txtBitacora->setReadOnly(esUnion);
        Frame2->show();

        // Collects all that the decision depends on. DerechosHoja then answers with one yes or no
        // per control name, and the loop below only applies it.
        EntradaDerechosHoja e;
        e.derechos = g.DerechosUsuario;
        e.usuRepor = g.UsuRepor;
        e.usuGrafi = g.UsuGrafi;
        e.rDeReRe = g.PoliticaSeguridad.RDeReRe;
        e.tipoBD = g.TipoBD;
        e.esUnion = esUnion;
        e.noInsertRows = HayNoInsertRows();
        // Index 0 is not a usable button, so an array of 9 counts as 8.
        e.botonesGrafica = int(BotonGraf.size()) - 1;
        const QHash<QString, bool> derechos = DerechosHoja(e);
        // Buttons are shown or hidden, while menus and their actions are enabled or disabled. A
        // name that matches no control is ignored.
        for (auto it = derechos.cbegin(); it != derechos.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("BotonGraf"))) {
                // The prefix has nine letters, so the number starts at position 9: BotonGraf12
                // gives 12. Numbers outside the array are skipped.
                const int i = int(vb::Val(it.key().mid(9)));
                if (i >= 1 && i < BotonGraf.size())
                    BotonGraf[i]->setVisible(it.value());
            } else if (it.key() == QLatin1String("cmdConf")) {
                cmdConf->setVisible(it.value());
            } else if (it.key() == QLatin1String("cmdVisual")) {
                cmdVisual->setVisible(it.value());
            } else if (QMenu* m = menus.value(it.key())) {
                m->setEnabled(it.value());
            } else if (QAction* a = items.value(it.key())) {
                a->setEnabled(it.value());
            }
        }
        AplicaVentanasGraficas();

        // The sheet's own views answer on an open sheet.
        for (const char* m : {"MAuditoria", "MFixCar1"})
            if (QAction* a = items.value(QLatin1String(m)))
                a->setEnabled(true);

        Puertos->closeAll();
        // Enabled and shown before setFocus, since Qt gives no focus to a widget that is disabled
        // or hidden.
        Table2->setEnabled(true);
        Table2->show();
        // Passing through column 1 makes the step to 6 a real change of column, even if the cursor
        // was already there. Column 6 is the first that MCopiar_Click accepts as a characteristic.
        Table2->setCol(1);
        Table2->setCol(6);
        Table2->setFocus();
        Timer2->start();
        lblCara->setText(LangText(21, 0));
        // Puts the cursor at the end of the sheet. Rows count from 0, so with 20 records a union
        // goes to 19, its last record, and an ordinary sheet to 20, the line after it where a new
        // row is captured. An empty sheet is left alone.
        auto alUltimo = [&] {
            db::Recordset& rs = Data2.Recordset();
            if (rs.RecordCount() > 0) {
                rs.MoveLast();
                Table2->setRow(int(esUnion ? rs.RecordCount() - 1 : rs.RecordCount()));
            }
        };
        alUltimo();
        if (monitor) {
            RefrescoMonitorPendiente = false;
            // Stays up while the charts are refreshed and tiled, and comes down before the next
            // refresh is scheduled.
            Seleccion().RefrescandoMonitor = true;
            ActualizaG(QStringLiteral("Todas"));
            MosaicoVentanas();
            // Tiling moves the main window only when there are charts to tile;
            // the sheet's zones are laid out either way.
            Form_Resize();
            Seleccion().RefrescandoMonitor = false;
            ProgramaRefrescoMonitor(500);
            Seleccion().SaltaRedibujo = false;
        } else {
            Form_Resize();
        }
        // Repeated because refreshing the charts and laying out the window may have moved the
        // cursor since the first call.
        alUltimo();
        const ParamGraficaT& pg = Parametros().ParamGrafica;
        // The interval is in milliseconds, so 90000 is announced as 90 secs. The menu mark is set
        // to match the timer that is started here.
        if (pg.TimerActivo) {
            MensajeTemporal(LangText(61, 0) + kCrLf + kCrLf + LangText(63, 0) + u' '
                                + vb::CStr(double(pg.TimerIntervalo) / 1000.0) + QStringLiteral(" secs."),
                            ui::Icon::Information, 5);
            if (QAction* a = items.value(QStringLiteral("MTempor")))
                a->setChecked(true);
            Timer1->start(int(pg.TimerIntervalo));
        }
        // The lists are given back before PlanUpdate runs, so it finds the window no longer marked
        // as busy.
        termina();
        PlanUpdate();
    } catch (const db::DbException& ex) {
        // The window is restored before the error box opens, so the operator does not face it with
        // an hourglass and disabled lists.
        termina();
        ui::Icon icono;
        QString titulo;
        const QString cola = colaError(ex.number(), &icono, &titulo, ultimoSql);
        ReportError(donde + paso, ErrorInfo{ex.number(), ex.source(), ex.description()}, cola, icono);
        // The main window closes when permission is denied, but only after the error has been
        // shown.
        if (ex.number() == db::err::PermissionDenied)
            close();
    } catch (const vb::VbError& ex) {
        // The same handling for errors that are not from the database, except that the window
        // stays open whatever the number.
        termina();
        ui::Icon icono;
        QString titulo;
        const QString cola = colaError(ex.number(), &icono, &titulo, ultimoSql);
        ReportError(donde + paso, ErrorInfo{ex.number(), ex.source(), ex.description()}, cola, icono);
    }
}

// Collects the grid's options from the menu marks, the customer profile and the colours, then
// hands them to the free function of the same name. The call is qualified with ::vt:: because
// inside the class the member's name hides that function.
void VLTRMain::InitTabla()
{
    const EstadoGlobal& g = Globales();
    OpcionesTabla op;
    op.esUnion = g.TipoFormato == QLatin1String("U");
    QAction* auditoria = items.value(QStringLiteral("MAuditoria"));
    QAction* fijar = items.value(QStringLiteral("MFixCar1"));
    // An action that is missing from the menu counts as unchecked.
    op.auditoria = auditoria && auditoria->isChecked();
    op.fijar = fijar && fijar->isChecked();
    // At least one characteristic is passed on, even if none has been chosen yet.
    op.fijas = std::max(1, CaracteristicasFijas);
    op.pesoPromedio = PerfilCliente.PesoPromedio;
    op.idioma = g.IdiomaActual;
    // The capture grid's own colour record, whatever chart window loaded
    // its colours last (a black chart page would paint the new-row line black).
    const auto colores = ColoresCodigo();
    op.fondo = colorVb(colores[1]);
    op.texto = colorVb(colores[11]);
    ::vt::InitTabla(*Table2, g.Caracteristicas, op, Globales().ConConfig, objectName());
    // The layout can turn the freezing off in the options. The menu mark is then cleared, so it
    // does not claim frozen columns that are not there.
    if (fijar && !op.fijar)
        fijar->setChecked(false);
}

// Qt has already flipped the mark, so opening the sheet again is enough: InitTabla reads the new
// state on the way.
void VLTRMain::MAuditoria_Click()
{
    if (!Table2->isVisible())
        return;
    AbrirHojaDatos();
}

void VLTRMain::MFixCar1_Click()
{
    QAction* fijar = items.value(QStringLiteral("MFixCar1"));
    if (!Table2->isVisible())
        return;
    // The mark is already on when the operator has just asked for freezing. Turning it off skips
    // the question and goes straight to the reopening.
    if (fijar && fijar->isChecked()) {
        // How many characteristics stay in view; a cancelled box freezes none.
        const QString n = ui::InputBox(LangText(302, 0), fijar->text(), vb::CStr(double(CaracteristicasFijas)));
        // An empty answer, 0 or text that is not a number clears the mark and leaves the sheet as
        // it is, without reopening it.
        if (vb::Trim(n).isEmpty() || vb::Val(n) < 1) {
            fijar->setChecked(false);
            return;
        }
        // Capped at 255 and cut to a whole number: 300 gives 255 and 2.7 gives 2.
        CaracteristicasFijas = int(std::min(vb::Val(n), 255.0));
    }
    AbrirHojaDatos();
}

// Renumbers the sheet's rows and shows them again. Besides its own menu it is run by
// MInsertar_Click and MBorrar_Click when the dialog asked for renumbering.
void VLTRMain::MOrdenar_Click()
{
    const EstadoGlobal& g = Globales();
    const bool sybase = g.TipoBD == QLatin1String("[SYBASE9]");
    try {
        // Only Sybase asks first. A refusal returns before the hourglass is set, so there is no
        // pointer to restore.
        if (sybase
            && ui::MsgBox(QStringLiteral("[SYBASE9] No permite la renumeración si existen otras Conexiones a la hoja de "
                                         "datos\nVerifique en Sybase Central"),
                          ui::Buttons::OkCancel, ui::Icon::Exclamation, QString(), 2)
                != ui::Answer::Ok)
            return;
        vb::SetMousePointer(vb::pointer::Hourglass);
        Data2.Refresh();
        Table2->setRecordset(Data2.Recordset());
        if (sybase) {
            // No connection of this program may hold the sheet meanwhile.
            Data2.Close();
            // Data2 is reopened on another connection string, so it still has a recordset while
            // RenumeraIndexa works on CadenaDatos.
            Data2.ConnectionString = g.CadenaTrabajo;
            Data2.RecordSource = QStringLiteral("Select * from FORMULA");
            Data2.Refresh();
        }
        RenumeraIndexa(g.CadenaDatos, g.TablaDatos);
        // Data2 still points at the sheet here, so a requery is enough to show the new numbers.
        if (!sybase) {
            Data2.Refresh();
            Seleccion().HojaDatos = Data2.Recordset();
            ++Seleccion().CambiosHoja;
            Table2->setRecordset(Data2.Recordset());
            InitTabla();
            db::Recordset& rs = Data2.Recordset();
            if (rs.RecordCount() > 0) {
                rs.MoveLast();
                // Rows count from 0, so 20 records put the cursor on row 19, the last record, and
                // not on the line for a new row.
                Table2->setRow(int(rs.RecordCount()) - 1);
            }
        } else {
            ui::MsgBox(QStringLiteral("[SYBASE9] La hoja se reabrirá después de la renumeración"), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
            // Data2 was pointed away from the sheet above. The full opening gives it back its
            // connection string and its query.
            AbrirHojaDatos();
        }
        vb::SetMousePointer(vb::pointer::Default);
    } catch (const db::DbException& ex) {
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(objectName() + QStringLiteral(". MOrdenar_Click."), ErrorInfo{ex.number(), ex.source(), ex.description()},
                    QStringLiteral("\n"), ui::Icon::Exclamation);
    }
}


} // namespace vt
