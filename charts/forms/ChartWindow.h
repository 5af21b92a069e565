#pragma once

#include "charts/Encabezado.h"
#include "charts/FiltroPanel.h"
#include "dialogs/VentanaGrafica.h"
#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/draw/Target.h"
#include "reports/FuenteReporte.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QToolButton;

// The frame every chart and analysis window sits in: the picture G1 on the
// left, sized to the window, and a column of square buttons on the right
// (data selection, options, colour picking, font, print, clipboard and the
// point tools), the colour swatch and its read-out. The frame decides when
// the window's main procedure draws and tells it why, so that a drawing
// that only shows the same rows again (a resize, a focus, a colour, a
// font, a print) reuses the rows last read.
namespace vt {

struct EntradaAlarma;
struct FilasCarta;
struct LimitesAFijar;
struct TablaEtapas;
struct MensajeAlarma;
enum class VentanaAlarma;

// Why the main procedure is asked to draw.
enum class Motivo {
    Redimension,  // the window was laid out anew
    Foco,         // G1 got the focus
    DobleClic,    // a double click on G1
    Color,        // colour-picking mode switched, a colour assigned
    Fuente,       // the font dialog
    Seleccion,    // the data-selection dialog
    Opciones,     // the options dialog
    Impresion,    // the print button
    Herramienta,  // the point tools
    Refresco,     // the automatic refresh of the main window
};
// True for the triggers after which the rows are read again: a double
// click, the selection and options dialogs, the point tools and the
// automatic refresh. The others show the rows last read.
bool MotivoLee(Motivo m);

// The drag tools of the control-chart windows: the filter (bFiltrar) and
// the stage marker (bML). Each acts on the point it is dropped on.
enum class Herramienta { Filtrar, Marcar };
// The drag's payload names the tool, so that only our own buttons drop.
QString TipoArrastreHerramienta();

// The values that tell the eighteen windows apart.
struct DatosVentana {
    QString nombre;            // "GrVar"
    int item = 0;              // caption: language text item/section
    int seccion = 0;
    int itemAlterno = -1;      // caption of the second subtype
    QString tipGraPrincipal;   // the subtype that takes `item` ("XRCOL", "HCOL", "WBCOL")
    bool idiomaGrafica = false;  // caption in the chart language
    int registroColor = 0;     // record of ColoresV.OMX
    int altoRelayout = 600;    // twips: a window not higher is not laid out in height
    bool seleccion = true;     // has bSele
    bool filtrar = false, marcar = false, fijar = false;  // point tools
    bool formato = false;      // has the Formato member and its own data context
    bool incrustable = false;  // DataProcType, AutoUnload, ClipatUnload
    enum class Derechos { Todos, SoloConfImpr, SoloSeleConf } derechos = Derechos::Todos;
    // The layout, in twips of the window's outer size: G1 is as wide as the
    // window less `margen`, the buttons stand `botones` and lblRGB `rgb`
    // from its right edge, and the window is kept no smaller than
    // minAncho x minAlto (0: no minimum).
    int margen = 885, botones = 870, rgb = 840;
    int minAncho = 0, minAlto = 0;
};
// The table of all the windows, the eighteen charts in the order of the
// documentation, the four sampling windows and then the two windows on the
// product picture.
const QList<DatosVentana>& TablaVentanas();
// The window of that name (any case); nullptr for another name.
const DatosVentana* DatosDeVentana(const QString& nombre);

// The own data context of a window with a Formato member.
struct ContextoVentana {
    ArregloCaracteristicas CaracVentana;
    std::array<QString, 8> TextosFormatoVentana;
    QString SeleccionVentana;  // "_name?" items, as CaractSelec
    QString CadenaVentana;
    QString TablaVentana;
    HistEspecificacionesT EspecVentana;
    db::Conexion ConVentana;
    db::Recordset RsVentana;
};
// Formato empty: a copy of the main window's current context, nothing
// opened. Set: that format's description, columns, limits and
// characteristics for the current machine and product, and its sheet.
void CargaContextoVentana(ContextoVentana& c, const QString& formato);
// The window's query: every column of the array between the data
// selection's first and last date, the filter (checked by the filter
// checker and bound) as one more condition, in date order. A refused filter
// shows the checker's message; the query is not run. False, with the
// connection closed, when nothing was opened or no row came. A stratum
// adds its condition with the stratum's value bound. `soloLectura`: for a
// reading that writes nothing, a forward-only read-only cursor (read in
// chunks, without a keyset).
bool AbreRsVentana(ContextoVentana& c, const QString& filtro, const FiltroPanelT* estrato = nullptr,
                   bool soloLectura = false);
// The query AbreRsVentana runs, for the tests: text and bound values;
// `error` holds the checker's message for a refused filter.
struct ConsultaVentanaT {
    QString sql;
    QVariantList params;
    QString error;
};
ConsultaVentanaT ConsultaVentana(const ContextoVentana& c, const QString& filtro,
                                 const FiltroPanelT* estrato = nullptr);

// Reads the window's query (AbreRsVentana) into the chart's column arrays
// for `columna`, with `columnaEscala` (may be empty) as the x-label column.
// With `cerrar` the recordset and connection are closed after reading;
// `soloLectura` as for AbreRsVentana. False when no row came.
bool LeeFilasCarta(ContextoVentana& c, const QString& filtro, const FiltroPanelT* estrato, const QString& columna,
                   const QString& columnaEscala, bool cerrar, FilasCarta& filas, bool soloLectura = false);
// The rows of several strata of the window's query in one reading of the
// sheet: filas[k] gets the rows LeeFilasCarta gives with `expresion` =
// valores[k] bound, in the same order (read-only). The connection stays
// open. False when no row came or the query was refused or failed (its
// message shown, as AbreRsVentana shows it).
bool LeeFilasEstratos(ContextoVentana& c, const QString& filtro, const QString& expresion,
                      const QList<QVariant>& valores, const QString& columna, const QString& columnaEscala,
                      std::vector<FilasCarta>& filas);
// The query LeeFilasEstratos runs on the JET kind: the window's query
// with the stratum expression as its last column.
ConsultaVentanaT ConsultaEstratosVentana(const ContextoVentana& c, const QString& filtro, const QString& expresion,
                                         const QString& columna, const QString& columnaEscala);
// A field's value as a date serial (a date, or a number the sheet stored).
double FechaDeCampo(const QVariant& v);
// The rows of the window's open query `rs` from its first, read as
// LeeFilasCarta reads them, appended to `filas`.
void AgregaFilasCarta(db::Recordset& rs, const QString& columna, const QString& columnaEscala, FilasCarta& filas);

// The x label of a chart's point from row i of `filas` (which outlives
// the function), by the chart settings' scale type.
std::function<QString(qsizetype, qint32)> EtiquetasDeFilas(const FilasCarta& filas);
// The x-label column of the chart settings' scale type "C" (ColX of
// `caracteristicas`, kept inside the array), or none for another type.
QString ColumnaEscalaDe(const ArregloCaracteristicas& caracteristicas);

// The specification limits a control chart of characteristic `indice`
// takes from the dated history `hist` (which outlives `especEn`): those in
// force at the selection's end, the widest over the selection's dates
// when the chart shows the zones (Limi ending in "E"), and those in force
// at each point's date.
struct EspecificacionesCarta {
    double lsl = 0, usl = 0;
    double especSupPeriodo = 0, especInfPeriodo = 0;
    std::function<std::array<double, 2>(double)> especEn;
};
EspecificacionesCarta EspecificacionesVentana(const HistEspecificacionesT& hist, int indice);
// Into a chart's parameters (the variables and three-way charts').
template <typename P>
void PonEspecificaciones(P& p, const HistEspecificacionesT& hist, int indice)
{
    EspecificacionesCarta e = EspecificacionesVentana(hist, indice);
    p.lsl = e.lsl;
    p.usl = e.usl;
    p.especSupPeriodo = e.especSupPeriodo;
    p.especInfPeriodo = e.especInfPeriodo;
    p.puntos.especEn = std::move(e.especEn);
}

// The dispatch's window kinds the collective and drill-down open.
constexpr int TipoGrVar = 1;
constexpr int TipoGrVarCol = 2;
constexpr int TipoGrVarEstratos = 3;
constexpr int TipoGr3D = 4;

// The drawing surface: shows the window's kept picture and reports mouse
// positions in the page's 640 x 480 units.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    // Shows what is drawn on `target` as it stands, without copying it;
    // the window keeps the target alive while it is shown (null: nothing).
    // A copy of a picture that a painter is drawing on would be a deep one.
    void setTarget(const draw::ImageTarget* target);
    QPointF logical(const QPointF& pixel) const;

signals:
    void gotFocus();
    void dblClick();
    void mouseMove(double x, double y);
    void mouseDown(Qt::MouseButton button, double x, double y);
    void toolDropped(vt::Herramienta tool, double x, double y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    const draw::ImageTarget* target_ = nullptr;
};

// The state all chart windows share.
struct EstadoVentanas {
    bool ModoColor = false;
    double SombraAparte = 0;  // the shading in force when colour picking started
    bool MosaicoEnCurso = false;
    void reset() { *this = EstadoVentanas(); }
};
EstadoVentanas& Ventanas();

// The characteristic list of the control-chart options dialog: for every
// characteristic of the array, in order, "|" & its analysis kind & "_" &
// its trimmed name & "?".
QStringList ListaCaracteristicasOpciones(const ArregloCaracteristicas& caracteristicas);

class ChartWindow;
// The chart heading of a control chart for characteristic `c` (index
// `indice` of the window's limits) over rows N `primera` to `ultima` and
// dates `inicio` to `fin`, with the window's filter; the chart font comes
// back on the target afterwards.
void DibujaEncabezadoVentana(ChartWindow& w, const QString& titulo, const RegCaracteristica& c, int indice,
                             qint32 primera, qint32 ultima, double inicio, double fin);
// What that heading is made of, for a window that changes some of it (the
// capability summary, over several sheets), and the heading drawn from it.
ContextoEncabezado ContextoEncabezadoVentana(const ChartWindow& w, const QString& titulo, const RegCaracteristica& c,
                                             int indice, qint32 primera, qint32 ultima, double inicio, double fin);
void DibujaEncabezadoVentana(ChartWindow& w, const ContextoEncabezado& c);

class ChartWindow : public VentanaGrafica, public FuenteReporte {
    Q_OBJECT
public:
    // `nombre` is one of TablaDatos's windows. Create with new: closing
    // deletes it. Form_Load runs when it is first shown.
    explicit ChartWindow(const QString& nombre, QWidget* parent = nullptr);
    ~ChartWindow() override;

    const DatosVentana& Datos() const { return datos_; }

    PictureBox* G1;
    QToolButton* bSele = nullptr;
    QToolButton* bConf;
    QToolButton* BColor;
    QToolButton* BFuen;
    QToolButton* BImpr;
    QToolButton* BClip;
    QToolButton* bFiltrar = nullptr;
    QToolButton* bML = nullptr;
    QToolButton* bFijar = nullptr;
    QFrame* shpRGB;
    QLabel* lblRGB;

    QString Filtro;
    QString Formato;
    ContextoVentana Contexto;
    // The stratum of a collective chart's panel this window was opened for:
    // its condition is added to Filtro's with the value bound.
    FiltroPanelT Estrato;
    // Filtro, and the stratum's condition when there is one, as the chart
    // heading shows them.
    QString FiltroVisible() const;

    // Handlers, as the frame's events call them. A window that draws at
    // other moments than the charts do overrides the load, the resize, the
    // focus, the double click and the font.
    virtual void Form_Load();
    virtual void Form_Resize();
    void Form_Activate() override;
    virtual void G1_GotFocus();
    virtual void G1_DblClick();
    void G1_MouseMove(double x, double y);
    void G1_MouseDown(Qt::MouseButton button, double x, double y);
    void Form_Unload() override;
    void BColor_Click();
    virtual void BFuen_Click();
    void BClip_Click();
    void BImpr_Click();
    void bSele_Click();
    void bConf_Click();
    // A point tool dropped on G1 at (x, y) in page units; a tool whose
    // button the user's rights leave disabled does nothing. Tests call it,
    // as a drag's own loop cannot run offscreen.
    void G1_DragDrop(Herramienta herramienta, double x, double y);
    void bFijar_Click();

    // Enables the buttons by the user's rights; every drawing calls it.
    void AplicaDerechos();
    // Runs the main procedure for the reason given.
    void Dibuja(Motivo motivo);
    // On the main window's data, finds the selection's first and last row
    // on the grid's rows (and with them the period the window's query
    // covers); every reading drawing calls it first.
    void UbicaSeleccion();

    QImage Picture() const override;
    // The screen target of the last drawing (G1's size).
    draw::ImageTarget* Imagen() const { return imagen_.get(); }
    // How many drawings ran, and how many of them read the rows.
    int Dibujos() const { return dibujos_; }
    int Lecturas() const { return lecturas_; }
    // The characteristic's stage mode for the point tools' rights ("H"
    // historical); the windows with point tools override it.
    virtual QString ModoEtapa() const { return QString(); }
    // Whether the window's chart takes the filter tool at all (the user's
    // right decides besides); the attribute chart takes it only for counts
    // charted one row a point.
    virtual bool FiltroPermitido() const { return true; }

    // The last-point alarm messages the drawings asked for (the point),
    // each shown once the drawing is on screen, once for a burst.
    struct PeticionAlarma {
        int punto = 0;
        bool NeedsPass = false;
        bool NeedsLog = false;
    };
    QList<PeticionAlarma> alarmasPedidas;

protected:
    // The window's main procedure: draws the whole chart on Destino()
    // (already pointed at G1's picture or the printer slot, with the
    // window's colours and font). `leer` says whether the rows must be
    // read again; without it the rows last read serve.
    virtual void ProcPrincipal(bool leer) = 0;
    // bConf's dialog; true when it was accepted.
    virtual bool Opciones() { return false; }
    // The control charts' options dialog (DialGVar) for `reg`: its subgroup
    // size and stage mode go in and, when accepted, come back into the
    // record (`todas`: the stage mode into every characteristic of
    // `lista`, as the collective chart keeps one for all). True when
    // accepted.
    bool OpcionesControl(const QString& tipGra, RegCaracteristica& reg, ArregloCaracteristicas* lista = nullptr,
                         bool todas = false);
    // A click on the chart that is not colour picking.
    virtual void ClicPunto(Qt::MouseButton, double, double) {}
    // The point tools of the windows that have them (their buttons come
    // from the window table): a drop of an enabled tool, and bFijar.
    virtual void SueltaHerramienta(Herramienta, double, double) {}
    virtual void FijaLimites() {}

    // The parts of the point tools and alarm messages the control-chart
    // windows share. A drawing asks for the last point's message: it is
    // queued, and AbreAlarmaUltimoPunto opens the last point asked for
    // once the drawing is on screen.
    void PideAlarmaUltimoPunto(int punto);
    virtual void AbreAlarmaUltimoPunto(int) {}
    // A message over the rows `abre` reads again and keeps open (nothing
    // when none came), shown by `saca`; `cierra` closes the rows unless
    // the message took the window with it.
    void MensajeSobreFilas(const std::function<bool()>& abre, const std::function<void()>& saca,
                           const std::function<void()>& cierra);
    // What every window's message takes of characteristic `c` (ColAbs of
    // the window's context), its limits at the selection's end and the
    // rules; the window adds its alarm words and its own fields.
    EntradaAlarma EntradaAlarmaVentana(VentanaAlarma ventana, const FilasCarta& filas, const RegCaracteristica& c,
                                       int punto) const;
    // Opens a composed message over the window's open rows: a click only
    // looks up (but a note for an alarm the plant wants signed is signed);
    // the last-point alarm asks what the plant's alarm settings ask.
    void MuestraAlarmaVentana(const MensajeAlarma& m, const RegCaracteristica& c, bool clic);
    // The main window's context read again when `recargar`, and its
    // characteristic ColAbs into `c`; false when it has none.
    bool CaracteristicaDeContexto(bool recargar, RegCaracteristica& c);
    // Closes the window's recordset and its connection.
    void CierraRsVentana();
    // On a union format the stage marker only shows its information box:
    // true when it did.
    bool MarcaEnFormatoUnion(Herramienta herramienta) const;
    // The point tools of a chart laid out in stages (the variables and
    // three-way charts), on the window's last drawing: its stages, its
    // rows (`mostradas`: they are the drawing's), its subgroup size and
    // column. `abre` reads the rows again into `filas` and keeps them open
    // (false: none came), `cierra` closes them.
    struct PuntosEnEtapas {
        const TablaEtapas* etapas = nullptr;
        const FilasCarta* filas = nullptr;
        bool mostradas = false;
        int n = 1;
        QString columna;
        std::function<bool()> abre;
        std::function<void()> cierra;
    };
    // A left click opens the message of the point under x (`saca`) over
    // the rows read again.
    void ClicEnEtapas(Qt::MouseButton boton, double x, const PuntosEnEtapas& e,
                      const std::function<void(int punto)>& saca);
    // A drop: the filter drops the rows the chart shows for the point (the
    // drawing with the new filter reads them again); the marker toggles in
    // the row the point's mark goes on, in the rows read again. The chart
    // is drawn again when either changed something.
    void SueltaEnEtapas(Herramienta herramienta, double x, const PuntosEnEtapas& e);
    // bFijar after the window found its values: `lee` reads the rows again
    // (null when none came); the limits are dated by the last stage's first
    // row and, when confirmed, recorded for ColAbs; the tolerance
    // history is read again into the window's own context (`propia`) or
    // the program's, which the context then copies. Nothing when the row
    // is gone.
    void RegistraLimites(const LimitesAFijar& l, const std::function<const FilasCarta*()>& lee, bool propia);
    // The resize's layout: G1, the buttons and the swatch placed for the
    // window's size. True when the window is high enough for G1 to follow
    // its height (the charts draw then).
    bool ColocaMarco();
    // Why the drawing that runs (or ran last) was asked for.
    Motivo MotivoDibujo() const { return motivo_; }
    // The window's outer size in twips, as the layout reads it.
    int AnchoTwips() const;
    int AltoTwips() const;

    void Redibuja() override { Dibuja(Motivo::Refresco); }
    void Traida() override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void creaControles();
    void enfocaG1();
    void saleModoColor();
    void autoDescarga();
    void arrastra(QToolButton* boton, Herramienta herramienta);
    void focoDeG1();
    void pagaDibujo();

    DatosVentana datos_;
    std::unique_ptr<draw::ImageTarget> imagen_;
    bool cargada_ = false;
    bool leido_ = false;
    bool porLeer_ = true;
    quint64 cambiosLeidos_ = 0;
    int dibujos_ = 0;
    int lecturas_ = 0;
    bool descargando_ = false;
    bool fuenteGuardable_ = true;
    Motivo motivo_ = Motivo::Redimension;
    bool alarmaPendiente_ = false;
    // The last drawing was this window's resize drawing (see G1_GotFocus).
    bool saltaFoco_ = false;
    // Muestra asked for the activation's drawing and no focus came yet;
    // and the drawing that paid it, which the focus arriving late spares.
    bool dibujoDebido_ = false;
    bool dibujando_ = false;
    bool otroDibujo_ = false;
    Motivo otroMotivo_ = Motivo::Refresco;
    bool focoPagado_ = false;
};

} // namespace vt
