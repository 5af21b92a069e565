#pragma once
// The main window: menus, the selection chain (user, station, machine,
// product, format, characteristic), the plant map area and the places of
// the data sheet's grid and footer.
#include "core/DisenoPrincipal.h"
#include "core/Errores.h"
#include "core/selection/ListasSeleccion.h"
#include "core/security/Login.h"
#include "core/config/MenuUsuario.h"
#include "mainwin/AbrirHoja.h"
#include "platform/db/Transaccion.h"
#include "platform/grid/DataControl.h"
#include "sheet/Captura.h"
#include "sheet/TramasInstrumento.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QTableView;
class QTextEdit;
class QTimer;

namespace vt {

namespace grid {
class TDBGrid;
struct CellStyle;
}
class DialBusc;
class VTCCxP;
struct FormulaContext;
class DialBuscAll;
class PuertosInstrumento;
namespace keys {
class Teclado;
}

class VLTRMain : public QMainWindow {
    Q_OBJECT
public:
    explicit VLTRMain(QWidget* parent = nullptr);
    ~VLTRMain() override;

    // The password dialog of a log-on; tests put their own.
    std::function<PideContra(const db::Conexion&)> Contrasena;
    // Starts a user command; the default is a detached QProcess.
    std::function<bool(const ProgramaUsuario&)> Lanza;
    // How long a single entry waits before it is chosen by itself (seconds).
    double EsperaEntradaUnica = 1.0;
    // Seconds the contact box stays on the screen.
    double DuracionContacto = 10;

    // Menus and their items by the system's names ("MConfig", "MDirectorios", ...).
    QHash<QString, QMenu*> menus;
    QHash<QString, QAction*> items;
    QList<QAction*> MMainUsu, MGraphUsu, MRepUsu, MToolUsu;
    MenusUsuarioOMX ComandosUsuario;

    QLabel *lblOper, *lblEsta, *lblMaqi, *lblPart, *lblForm, *lblCara, *lblBita;
    QComboBox *ComboOper, *ComboEsta, *ComboMaqi, *ComboPart, *ComboForm, *ComboCara;
    grid::TDBGrid* Table2;
    QTextEdit* txtBitacora;
    QFrame* Frame2;
    QPushButton *cmdConf, *cmdVisual;
    QList<QPushButton*> BotonGraf;  // index 0 unused: kinds 1..30
    QLabel* Mapa;
    QList<QLabel*> lblMapa;  // element 0 only marks the level
    QLabel* Foto;            // the logged-on user's photo
    QLabel *lblDDEForm, *lblDDEMaqi, *lblDDEPart;

    // Runs the load; false when the program must end.
    bool Form_Load();
    void Form_Resize();
    void Form_Unload();

    // The selection chain.
    void Llena(Nivel n);
    void Elige(Nivel n, int fila);
    void CombosEnable(bool on);
    // Refills the product list sorted by PROCLAVE or PRODESC + language.
    void LlenaComboPart(const QString& orden);
    void CerrarHojaDatos();
    // Lets go of every handle the program holds on the sheet last shown (its
    // grid, cursors and data connection), so that the structure check can
    // rewrite that file in place; they are opened again with the sheet.
    void ReleaseSheetFile();
    void DescargaG();
    void Resalta(QLabel* l, bool on);
    // Fits the level's picture into the map area; the labels keep their
    // share of the picture.
    void AjustaMapa();
    // A click on map label `index`: the same choice as in the level's list.
    void lblMapa_Click(int index);

    // The plant map's edit mode, mosaic, drag and drop, level pictures and
    // the user's photo (VLTRMainMapa.cpp).
    QLineEdit *txtMosaicX, *txtMosaicY;
    QWidget *UpDownX, *UpDownY;
    QPushButton* cmdMosaicSave;
    void MMapa_Click();
    bool EdicionMapa() const;
    // Drag and drop of a label: `punto` relative to the control dropped on.
    void lblMapa_MouseDown(int index, Qt::MouseButton boton, const QPoint& punto);
    void lblMapa_DragDrop(int index, int fuente, const QPoint& punto);
    void Mapa_DragDrop(int fuente, const QPoint& punto);
    void Mapa_MouseDown(Qt::MouseButton boton);
    void txtMosaic_Change();
    void LabelOrganiza(double columnas, double filas);
    void cmdMosaicSave_Click();
    void Foto_MouseDown(Qt::MouseButton boton);
    // The status roll-up of the sheet being closed, shown on the map.
    void MonitorTotal();
    // The window has opened: the user list takes the focus, fills and
    // drops down.
    void EmpiezaEnUsuario();
    QComboBox* combo(Nivel n) const;
    QLabel* etiqueta(Nivel n) const;
    // The rows the list of a level holds.
    const QList<FilaLista>& filas(Nivel n) const { return filas_[int(n)]; }

    // A user command of a menu: the entry of table `seccion` ("MAIN",
    // "GRAPH", "REPORT" or "TOOL") at `indice`.
    void ComandoUsuario_Click(const QString& seccion, int indice);
    ContextoComando Contexto() const;

    // The open data sheet (VLTRMainHoja.cpp).
    void AbrirHojaDatos();
    void InitTabla();
    void MOrdenar_Click();
    void MAuditoria_Click();
    void MFixCar1_Click();

    // Export, imports and backup of the open sheet (VLTRMainTransfer.cpp).
    void MExport_Click();
    void MImpPorta_Click();
    void MImpCSV_Click();
    void MImpArch_Click();
    void MRespaldo_Click();
    // The general search across sheets (VLTRMainBusqueda.cpp).
    void MBuscarG_Click();
    // The title of the grid's current column as the import windows show it;
    // empty for N, the log book and the flags.
    QString TituloColumnaActual() const;
    // N of the first line of an import: the current row's, or the one after
    // the last row on the new-row line.
    qint32 NInicialImportacion() const;

    // The log-book box and its label, and the trail viewer (VLTRMainBitacora.cpp).
    void txtBitacora_GotFocus();
    void txtBitacora_LostFocus();
    void txtBitacora_KeyPress(int& keyAscii);
    void txtBitacora_KeyDown(int& keyCode, int shift);
    void txtBitacora_MouseDown(Qt::MouseButton button);
    void lblBita_Click();
    void MRAuditoria_Click();
    // The characteristic column of the grid's current cell; empty elsewhere.
    QString ColumnaBitacora() const;
    // Filled by the footer, timers and chart dispatch; empty until then.
    // The sheet tools of the Data and Row menus (VLTRMainHerramientas.cpp).
    void MBuscar_Click();
    void MBuscarAll_Click();
    void MCopiar_Click();
    void MInsertar_Click();
    void MBorrar_Click();
    // The grid bound again to the sheet's rows after a tool changed them,
    // its current column and row kept where they still exist.
    void RefrescaHoja();
    DialBusc* dialBusc = nullptr;
    DialBuscAll* dialBuscAll = nullptr;
    void ActualizaG(const QString& cuales);
    void MosaicoVentanas();
    void PlanUpdate();
    void Table2_RowColChange(int lastRow, int lastCol);
    void Timer1_Timer();
    void Timer2_Timer();
    grid::DataControl Data2;
    grid::DataControl Adodc1;
    QTimer *Timer1, *Timer2;
    std::unique_ptr<InstrumentPorts> Puertos;
    // The instruments (VLTRMainInstrumentos.cpp): the port of the current
    // column opened, each frame's actions carried out, values entered
    // through EnterValue as acquired values.
    void ConectaInstrumentos();
    PuertosInstrumento* PuertosReales() const;
    void ComAbre(int puerto);
    ContextoTrama ContextoDeTrama(int puerto);
    bool ComLeeTrama(int puerto, const QString& trama);
    void EjecutaAcciones(int puerto, const AccionesTrama& acciones);
    bool ComPoneMueve(const QString& fecha, const QString& operador, int i, const QString& valor);
    void AdquiBusca(const QString& dato, int puerto);
    void AdquiBuscaLiteral(const QString& dato, int puerto);
    void AdquiBuscaCon(const QString& dato, int puerto, bool (*mismoCanal)(const QString&, const QString&));
    void TablaCursorMover(int filas, int columnas);
    void MSerial_Click();
    // The series windows of the multiplexers, pressure indicators and the
    // tablet tester: shown modally on a port of their own, their results
    // written into the grid afterwards.
    void ComAbreVentana(int puerto, int i);
    // Shows the series window of grid column `col` from the event loop,
    // once no sheet is being opened.
    void VentanaSerieEnCola(int puerto, int col, int ms);
    void ComAbreIndicador(int puerto, int i);
    void ComAbrePreCaptura(int puerto, int i);
    // A series window is shown or its results are being written: entering
    // another such column meanwhile opens nothing.
    bool VentanaSerieActiva = false;
    // A series window waits for the event loop to be shown.
    bool VentanaSeriePendiente = false;
    // The pauses after each value a series window's results write
    // (seconds); tests shorten them.
    double EsperaIndicador = 0.3, EsperaPreCaptura = 0.2;
    // Title of the window brought to the front before a value is placed;
    // empty with NoSendKeyFocus.omx.
    QString VentanaCaptura;
    MemoriaTramas MemoriaTramasPuertos;
    PerfilClienteT PerfilCliente;
    int CaracteristicasFijas = 1;
    bool RefrescoMonitorPendiente = false;
    // The pause after the grid's layout, so that it is painted before the
    // ports and charts start; tests set it to 0.
    double EsperaTrasTabla = 0.9;

    // The capture path (VLTRMainCaptura.cpp): edit permission, new rows,
    // the grid's keys, validation of a stored value and what follows it,
    // the row flags and the cell styles.
    bool AntesColEditOK(int col);
    void Table2_BeforeColEdit(int col, int keyAscii, bool& cancel);
    void Table2_KeyPress(int& keyAscii);
    void Table2_KeyDown(int& keyCode, int shift);
    void Table2_BeforeRowColChange(bool& cancel);
    void Table2_Error(qint64 dataError, int& response);
    void Table2_ColumnaActual(int col);
    void Table2_BeforeColUpdate(int col, const QVariant& oldValue, bool& cancel);
    void Table2_AfterColUpdate(int col);
    void ValidaAfterColUpdate(int i, double numero, const QString& texto);
    void Table2_FetchCellStyle(int row, int col, grid::CellStyle& style);
    void Table2_FetchRowStyle(int row, grid::CellStyle& style);
    void Table2_MouseDown(int button, int shift, int x, int y, int row, int col);
    void TimertxtGrevik_Timer();
    void Timer4_Timer();
    void MonitorRow();
    void MonitorRangos();
    // Enters `texto` into characteristic `caracteristica` of the current
    // row exactly as typing it and pressing Enter would (permission, the
    // new row, validation, store, what follows, the cursor move). A data
    // logger's date and operator, when given, become the row's. Without
    // `enter` the value is written as a program writes a cell: the cursor
    // stays on it. False when the value was not stored.
    bool EnterValue(int caracteristica, const QString& texto, std::optional<double> fecha = std::nullopt,
                    const QString& operador = QString(), bool enter = true);
    // Paints the footer labels of EtiquetaPie bits: the capture bounds and
    // specification limits red, the control limits yellow.
    void PintaPie(unsigned etiquetas);
    // Beeps, counted in Pitidos.
    void Pitido();
    // What the grid computes for calculated characteristic k on its
    // current row, as the cell would receive it; no change without a row
    // (the new-row line) or a formula.
    ResultadoCelda ValorCalculado(int k);
    // The FECHA of the grid's current row as a runtime date; none on the
    // new-row line or when it holds no date.
    std::optional<double> FechaFilaActual() const;
    // The visual capture window over the product picture (cmdVisual).
    void cmdVisual_Click();
    // The set-up of the grid's current characteristic column (VTCCxP); the
    // sheet opens again after it.
    void cmdConf_Click();
    // Shows the set-up window cmdConf prepared (tests answer it; by default
    // it is shown modally) and the wait before the sheet opens again.
    std::function<void(VTCCxP&)> AbreCxP;
    double EsperaTrasConfigurar = 4.5;
    QPointer<QWidget> VentanaVisual;
    // Rereads the grid colours of the capture (ColoresV.OMX).
    void CargaColoresCaptura();
    QLabel *PieLInL, *PieUInL, *PieLSpL, *PieUSpL, *PieLCoL, *PieUCoL;
    QLabel* lblRequired;
    // Why the last value was refused, in the status bar beside the sheet's
    // name; empty once the grid moves on or a value is stored.
    QLabel* lblMotivo;
    QLineEdit* txtGrevik;
    QTimer *Timer4, *TimertxtGrevik;
    bool TeclaEnter = false, TeclaVertical = false, ValorAdquirido = false, ValorGrabado = false;
    // The MSerial menu item's check (the ports are read).
    bool AdquisicionActiva() const;
    // How long a busy sheet is retried before MonitorRow says so (seconds).
    double LimiteReintento = 10;
    // The seconds a footer alarm stays before the mail (1 and 1.2); tests shorten them.
    double EsperaAlarma = 1.0, EsperaCorreo = 1.2;
    // Beeps given by the capture path (a test figure).
    int Pitidos = 0;
    // Starts the customer program of the average weight (PesoPromedio);
    // the default is a detached QProcess with one argument, no shell.
    std::function<bool(const QString& programa, const QString& argumento)> LanzaPesoPromedio;
    // The keyboard that replicates values into other windows; null, the
    // program's own display.
    keys::Teclado* TecladoReplica = nullptr;
    // Chart dispatch (Despacho.cpp): IndiceGrafica is set, then the kind's
    // window opens or comes to the front for the column.
    void MGrafUsu_Click(int i);
    void BotonGraf_Click(int i);
    void MuestraGraf(int columna);
    void CargaUnaVez(int columna);
    void CargaVariasVeces(int columna);
    // A kind without a window keeps its menu item disabled and its button hidden.
    void AplicaVentanasGraficas();
    // The one shared instance of each window name (kinds that open once).
    QHash<QString, QPointer<QWidget>> InstanciasUnicas;
    // Each grid report window's data-selection filter and each customer
    // window's filter, by window name, kept for the run.
    QHash<QString, QString> FiltrosRejilla;

    // Timers and the window menu (VLTRMainTimers.cpp).
    void Timer3_Timer();
    void ActualizaT();
    void MTempor_Click();
    void MActualizar_Click();
    void MVCascada_Click();
    // The monitor refresh of Timer3 after `ms` (500 after an opening, 20
    // after a new row): due until it has run.
    void ProgramaRefrescoMonitor(int ms);
    // The grid re-queried, keeping its column and position (F5).
    void RefrescaTabla2();
    QTimer* Timer3 = nullptr;
    // Ticks of Timer2 since the last range check, and the moment of its
    // previous tick (its start before the first one).
    int TicksTimer2 = 0;
    QDateTime TickAnterior2;
    // Range checks run by Timer2 (a test figure).
    int RevisionesRango = 0;
    // The work area the windows are tiled over; the primary screen's by
    // default, in pixels.
    std::function<QRect()> AreaTrabajo;

    // The footer (VLTRMainPie.cpp), with the limit labels of the capture path.
    QLabel *PieNume, *PieNomb, *PiePlan, *PieTMue, *PieAnal, *PieEtap, *PieCrit, *PieCapt;
    QLineEdit* PieForm;
    std::array<QRadioButton*, 3> opEspec{};
    QLabel* lblDDEN;
    // The instrument request of the current column is done.
    bool SolicitudHecha = false;
    void VisiblePie(bool visible);
    void ColorLimites(int i, double fecha);
    // The name line and the limit labels of characteristic i at `fecha`.
    void LimitesPieColumna(int i, double fecha);
    void opEspec_Click(int index);
    void ValidaRowColChange(int i, double numero, const QString& texto);
    // Enables the row menu's items before it opens.
    void MRenglon_Click();
    // Recalculates computed columns over a range of rows (VLTRMainRecalc.cpp).
    void MRecalc_Click();
    // Shows the row-range dialog; tests answer it. Unset: shown modally.
    std::function<void(class DialRCal&)> PreguntaRecalculo;

    bool Ocupado = false;
    bool FocoPorEtiqueta = false;
    // Actions on the list that has the focus since it was filled: a list's
    // choice acts only above 1, so that closing it without a pick does nothing.
    qint16 ClicsCombo = 0;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void CreaMenus();
    void ConectaHoja();
    void ConectaBitacora();
    void ConectaTransfer();
    void ConectaBusqueda();
    // Opens the sheet's rows again after rows were written, on row `nFinal`
    // (0: the last row).
    void RefrescaTrasTransfer(qint32 nFinal);
    void ConectaCaptura();
    // Sets aside the date, shift, operator and flags of the row typing on
    // the new-row line starts; the row is stored with its first value.
    bool CreaFilaNueva(std::optional<double> fecha = std::nullopt, const QString& operador = QString());
    // A row's date more than a day ahead of the clock is refused wherever
    // capture writes FECHA (typed, an instrument's, a logger's): the status
    // bar says why and the grid beeps. True when `fecha` was refused.
    bool RechazaFechaAdelantada(std::optional<double> fecha);
    // Drops the cells set aside for a row when the edit they were made for
    // ended with nothing stored (Escape, a refused value left).
    void DescartaFilaSinValor();
    // The write of one value with all it brings (the row of the new-row
    // line, computed cells, row flags) is one transaction on the grid's
    // connection: opened once the value has passed its checks, committed
    // after the flags, so that a reading never stands without them.
    void AbreUnidadValor();
    // Commits the open unit; on a failure inside it (or of the commit) it
    // is undone, the grid reads the rows again and the error is shown.
    bool ConfirmaUnidadValor();
    void DeshaceUnidadValor();
    // Shows an error of the capture path, or keeps the first one met
    // inside an open unit until the unit is undone.
    void ReportaCaptura(const QString& donde, const ErrorInfo& info, const QString& cola);
    // The log book a stored alarm asks for, once its value is committed.
    void AbreBitacoraPendiente(int row);
    void Recalcula(int i);
    void LlenaContextoFormulas(FormulaContext& ctx);
    void Replica(int i, const QString& texto);
    void ConectaHerramientas();
    void ConectaDespacho();
    void ConectaTemporizadores();
    void ConectaPie();
    void PasosRowColChange(int lastRow, int lastCol);
    void RecalculaAlEntrar(int i);
    void CambioColumna(int i, double fecha);
    void PideDato(int col);
    void MonitorAlMoverse(int i, bool cambioFila, bool cambioColumna);
    bool FiltroBitacora(QObject* o, QEvent* e);
    // False when a missing picture ends the list's handler.
    bool LlenaMapa(Nivel n);
    void Enlaza(Nivel n);
    int AnchoClave(Nivel n) const;
    void ColocaEtiquetasMapa();
    void Captions();
    void CreaMenusUsuario();
    void AplicaDerechos(bool conUsuario);
    void MContacto_Click();
    // The catalog window on the current selection.
    void MDataBase_Click();
    void MDirectorios_Click();
    void MSecurity_Click();
    void MRS232_Click();
    void Place(QWidget* w, double left, double top, double width, double height);
    // Opens the list once the filling is over, while it still has the focus.
    void DespliegaLista(QComboBox* c, int intentos = 20);
    void MuestraFoto();
    void CreaControlesMapa();
    bool FiltroMapa(QObject* o, QEvent* e);
    // A press on an open list's drop-down that falls on a map label outside
    // it: closes the list and clicks the label.
    bool EtiquetaBajoLista(QObject* o, QMouseEvent* m);
    void ColocaControlesMapa();
    // The photo in the map's top right corner, where it stands without a sheet.
    void FotoEnEsquinaMapa();
    void TamanoFoto();
    int AltoCliente() const;  // the height under the menu bar and above the status bar

    QList<FilaLista> filas_[5];
    bool cerrado_ = false;
    bool suprimeFoco_ = false;
    QPixmap mapaImagen_;  // the level's picture at its own size
    QRect mapaArea_;      // where the picture may stand
    int arrastrada_ = 0;  // the map label being dragged (0: none)
    QPoint desfase_;      // the pointer's offset inside it
    QPoint origen_;       // where it stood before the drag
    bool fotoGrande_ = false;  // the photo is shown at its own size
    bool rejillaBajoFoto_ = false;  // ... over the open sheet's grid, which it hid
    std::unique_ptr<db::Transaccion> unidadValor_;
    // While F6 writes its date and time: the stamp is no reading, so the
    // capture bounds (which would judge its leading day number) do not apply.
    bool selloF6_ = false;
    bool valorDeshecho_ = false;  // the last value's unit was undone
    struct ErrorCaptura {
        QString donde;
        ErrorInfo info;
        QString cola;
    };
    std::optional<ErrorCaptura> errorUnidad_;
    struct BitacoraPendiente {
        bool soloBitacora = true;
        int i = 0;
    };
    std::optional<BitacoraPendiente> bitacoraPendiente_;
    qint32 nRegBitacora_ = 0;     // N of the row the log-book box writes
    bool bitacoraCrecida_ = false;
    bool bitacoraConectada_ = false;
    QString bitacoraAlEntrar_;    // the box's text when it got the focus
    std::array<QColor, 16> coloresCaptura_;  // 1..15 of ColoresCaptura
    bool reabriendoResumen_ = false;  // the sheet reopens after the capability summary
};

} // namespace vt
