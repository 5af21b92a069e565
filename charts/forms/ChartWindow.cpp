#include "charts/forms/ChartWindow.h"

#include "charts/CartaVariables.h"
#include "charts/Dibujo.h"
#include "charts/AlarmaGrafica.h"
#include "charts/Encabezado.h"
#include "charts/Escalas.h"
#include "charts/HerramientasPunto.h"
#include "charts/forms/MensajeAlarma.h"
#include "core/config/RutaConf.h"
#include "charts/forms/DialGVar.h"
#include "charts/forms/EditHead.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/selection/SeleccionDatos.h"
#include "core/security/Seguridad.h"
#include "core/Utilidades.h"
#include "dialogs/DialConf.h"
#include "dialogs/EligeColor.h"
#include "dialogs/FormSupport.h"
#include "dialogs/SeleDato.h"
#include "platform/LayerError.h"
#include "platform/db/DbTypes.h"
#include "platform/draw/PrintJob.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace vt {

namespace {

// The button's own tool tip; the rights add why it is disabled to it.
const char* const kTipBase = "tipBase";

void PonTip(QToolButton* b, const QString& tip)
{
    b->setProperty(kTipBase, tip);
    b->setToolTip(tip);
}

} // namespace

bool MotivoLee(Motivo m)
{
    switch (m) {
    case Motivo::DobleClic:
    case Motivo::Seleccion:
    case Motivo::Opciones:
    case Motivo::Herramienta:
    case Motivo::Refresco:
        return true;
    default:
        return false;
    }
}

const QList<DatosVentana>& TablaVentanas()
{
    using D = DatosVentana::Derechos;
    static const QList<DatosVentana> tabla = [] {
        QList<DatosVentana> t;
        const auto control = [&](const char* nombre, int item, int seccion, int registro, int alto) -> DatosVentana& {
            DatosVentana d;
            d.nombre = QString::fromLatin1(nombre);
            d.item = item;
            d.seccion = seccion;
            d.registroColor = registro;
            d.altoRelayout = alto;
            t.append(d);
            return t.last();
        };
        DatosVentana* d = &control("GrVar", 0, 27, 2, 1945);
        d->filtrar = d->marcar = d->fijar = d->formato = d->incrustable = true;
        d = &control("GrVarCol", 34, 27, 2, 600);
        d->itemAlterno = 35;
        d->tipGraPrincipal = QStringLiteral("XRCOL");
        d->formato = true;
        d = &control("Gr3D", 36, 27, 2, 600);
        d->filtrar = d->marcar = d->fijar = true;
        control("EWMA", 0, 57, 2, 600);
        control("Group", 0, 60, 16, 600);
        control("MinMax", 0, 51, 13, 600).idiomaGrafica = true;
        control("ArcoIris", 0, 52, 14, 600).idiomaGrafica = true;
        d = &control("GrAtr", 0, 40, 3, 1945);
        d->filtrar = d->fijar = true;
        d = &control("Histo", 0, 28, 1, 1200);
        d->formato = d->incrustable = true;
        d = &control("HistoCol", 0, 29, 5, 600);
        d->itemAlterno = 3;
        d->tipGraPrincipal = QStringLiteral("HCOL");
        d->formato = d->incrustable = true;
        d = &control("WBoxCol", 0, 59, 15, 600);
        d->itemAlterno = 3;
        d->tipGraPrincipal = QStringLiteral("WBCOL");
        d->formato = true;
        d = &control("HabilCol", 0, 47, 12, 780);
        d->seleccion = false;
        d->derechos = D::SoloConfImpr;
        control("HistoCon", 45, 28, 10, 600);
        control("EstNorm", 53, 28, 11, 600).derechos = D::SoloSeleConf;
        control("Pareto", 0, 32, 4, 600);
        control("ParetoL", 0, 32, 9, 600);
        control("Regre", 0, 33, 7, 600).formato = true;
        d = &control("RegreCol", 0, 33, 7, 600);
        d->formato = d->incrustable = true;
        // The four sampling windows, which read the main window's format.
        control("Mues414", 0, 31, 8, 600);
        control("Mues105", 0, 30, 6, 600);
        control("Mues1916", 0, 55, 6, 600);
        control("MuesZ19", 36, 31, 8, 600);
        // The capture and summary windows on the product picture share
        // colour record 17 and a frame of their own measures.
        for (const auto& [nombre, seccion] : {std::pair{"Visual", 78}, std::pair{"Imagen", 70}}) {
            d = &control(nombre, 0, seccion, 17, 600);
            d->margen = 900;
            d->botones = 855;
            d->rgb = 825;
            d->minAncho = 6400;
            d->minAlto = 3600;
        }
        return t;
    }();
    return tabla;
}

const DatosVentana* DatosDeVentana(const QString& nombre)
{
    for (const DatosVentana& d : TablaVentanas())
        if (d.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// The window's data context ----------------------------------------------------

void CargaContextoVentana(ContextoVentana& c, const QString& formato)
{
    EstadoGlobal& g = Globales();
    c.RsVentana = db::Recordset();
    c.ConVentana.Close();
    if (vb::Trim(formato).isEmpty()) {
        c.CaracVentana = g.Caracteristicas;
        c.SeleccionVentana = Seleccion().CaractSelec;
        c.CadenaVentana = g.CadenaDatos;
        c.TablaVentana = g.TablaDatos;
        // The program keeps no copy of the current format's descriptions:
        // they are read again where the catalog is open.
        c.TextosFormatoVentana = {};
        c.TextosFormatoVentana[0] = g.FormatoActual;
        if (g.ConConfig.isOpen() && !vb::Trim(g.FormatoActual).isEmpty())
            LeeFormato(g.FormatoActual, c.TextosFormatoVentana);
        c.EspecVentana = g.HistEspecificaciones;
        return;
    }
    LeeFormato(formato, c.TextosFormatoVentana);
    LeeColumnasFormato(formato, c.CaracVentana);
    LeeTablaSpecs(c.CaracVentana, c.EspecVentana, g.MaquinaActual, g.ProductoActual, false);
    for (qsizetype i = 1; i < c.CaracVentana.size(); ++i)
        CargaCaracteristica(c.CaracVentana[i], c.EspecVentana, g.ProductoActual, g.MaquinaActual);
    c.SeleccionVentana = CamposSeleccion(c.CaracVentana, QString());
    const QString f = vb::Trim(formato);
    const QString m = vb::Trim(g.MaquinaActual);
    const QString p = vb::Trim(g.ProductoActual);
    if (g.TipoBD == tipobd::Jet) {
        c.CadenaVentana = ConnStr(g.CarpetaHojas + f + QLatin1Char('/') + m + QLatin1Char('/') + p + QStringLiteral(".MDB"));
        c.TablaVentana = QStringLiteral("Datos");
    } else {
        c.CadenaVentana = ConnStr(SQLFileDat(g.CatalogoBD));
        c.TablaVentana = TablaSQL(QStringLiteral("Datos_") + f + QLatin1Char('_') + m + QLatin1Char('_') + p);
    }
}

namespace {

// The window's query over the select list `columnas`.
ConsultaVentanaT consultaVentana(const ContextoVentana& c, const QString& filtro, const FiltroPanelT* estrato,
                                 const QString& columnas)
{
    ConsultaVentanaT q;
    const ParamGraficaT& p = Parametros().ParamGrafica;
    q.sql = QStringLiteral("Select ") + columnas + QStringLiteral(" from ") + c.TablaVentana
            + QStringLiteral(" where (Fecha >= ?) and (Fecha <= ?)");
    q.params << vb::FromDate(p.FechaDesde) << vb::FromDate(p.FechaHasta);
    if (!vb::Trim(filtro).isEmpty()) {
        const FiltroSQL f = AnalizaFiltro(vb::Trim(filtro), ColumnasFiltro(c.CaracVentana), Globales().TipoBD);
        if (!f.valido) {
            q.error = f.error;
            return q;
        }
        q.sql += QStringLiteral(" and (") + f.sql + QLatin1Char(')');
        q.params << f.params;
    }
    if (estrato && estrato->hayEstrato()) {
        q.sql += QStringLiteral(" and (") + estrato->expresion + QStringLiteral(" = ?)");
        q.params << estrato->valor;
    }
    q.sql += QStringLiteral(" order by Fecha,N");
    return q;
}

// Runs `q` into `rs` over the window's connection (opened when needed).
// False, with both closed, when the filter was refused, the query failed
// (each with its message) or no row came.
bool abreConsulta(ContextoVentana& c, const ConsultaVentanaT& q, db::Recordset& rs, bool soloLectura)
{
    rs = db::Recordset();
    if (!q.error.isEmpty()) {
        ui::MsgBox(q.error, ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    if (!c.ConVentana.isOpen() || c.ConVentana.ConnectionString() != c.CadenaVentana)
        if (!OpenDBOK(c.CadenaVentana, c.ConVentana, true))
            return false;
    try {
        if (soloLectura)
            rs.Open(q.sql, c.ConVentana, db::CursorType::ForwardOnly, db::LockType::ReadOnly, q.params);
        else
            rs.Open(q.sql, c.ConVentana, db::CursorType::Keyset, db::LockType::Optimistic, q.params);
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("Module1. IniDataProcOK%."), ToErrorInfo(e), QStringLiteral("\n\n") + q.sql,
                    ui::Icon::Critical);
        c.ConVentana.Close();
        return false;
    }
    if (!rs.Eof())
        return true;
    rs.Close();
    c.ConVentana.Close();
    return false;
}

} // namespace

ConsultaVentanaT ConsultaVentana(const ContextoVentana& c, const QString& filtro, const FiltroPanelT* estrato)
{
    QString columnas = ColumnasReservadas;
    for (qsizetype i = 1; i < c.CaracVentana.size(); ++i)
        columnas += QLatin1Char(',') + CampoSQL(c.CaracVentana[i].ClaveCar);
    return consultaVentana(c, filtro, estrato, columnas);
}

ConsultaVentanaT ConsultaEstratosVentana(const ContextoVentana& c, const QString& filtro, const QString& expresion,
                                         const QString& columna, const QString& columnaEscala)
{
    QString columnas = ColumnasReservadas + QLatin1Char(',') + CampoSQL(columna);
    if (!columnaEscala.isEmpty() && columnaEscala.compare(columna, Qt::CaseInsensitive) != 0)
        columnas += QLatin1Char(',') + CampoSQL(columnaEscala);
    return consultaVentana(c, filtro, nullptr, columnas + QLatin1Char(',') + expresion + QStringLiteral(" as VLTR_ESTRATO"));
}

bool AbreRsVentana(ContextoVentana& c, const QString& filtro, const FiltroPanelT* estrato, bool soloLectura)
{
    return abreConsulta(c, ConsultaVentana(c, filtro, estrato), c.RsVentana, soloLectura);
}

double FechaDeCampo(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.canConvert<QDateTime>() && v.toDateTime().isValid())
        return vb::ToDate(v.toDateTime());
    return v.toDouble();  // Qt form: a date the sheet stored as a number, no text involved
}

namespace {

// The fields a chart's row reads from the window's query, found once per
// reading: a pass over many rows then reads them by position.
struct CamposFila {
    QString columna, escala;
    int n, fecha, bitacora, turno, operador, valor, valorEscala;
    CamposFila(const db::Recordset& rs, const QString& columna_, const QString& escala_)
        : columna(columna_), escala(escala_), n(indice(rs, QStringLiteral("N"))),
          fecha(indice(rs, QStringLiteral("FECHA"))), bitacora(indice(rs, QStringLiteral("BITACORA"))),
          turno(indice(rs, QStringLiteral("TURNO"))), operador(indice(rs, QStringLiteral("OPERADOR"))),
          valor(indice(rs, columna_)), valorEscala(escala_.isEmpty() ? -1 : indice(rs, escala_))
    {
    }
    static int indice(const db::Recordset& rs, const QString& nombre)
    {
        for (int k = 0; k < rs.FieldCount(); ++k)
            if (rs.field(k).Name().compare(nombre, Qt::CaseInsensitive) == 0)
                return k;
        return -1;
    }
};

// A field by its position, or by its name where the query has none of
// that name (which raises the layer's error, as a read by name does).
QVariant valorCampo(const db::Recordset& rs, int i, const QString& nombre)
{
    return i >= 0 ? rs.value(i) : rs.value(nombre);
}

QString textoCampo(const db::Recordset& rs, int i, const QString& nombre)
{
    if (i >= 0)
        if (const QString* t = rs.text(i))
            return *t;
    return valorCampo(rs, i, nombre).toString();
}

void agregaFila(const db::Recordset& rs, const CamposFila& c, FilasCarta& filas)
{
    std::optional<double> valor;
    double x = 0;
    if (c.valor >= 0 && rs.number(c.valor, &x)) {
        valor = x;
    } else {
        const QVariant v = valorCampo(rs, c.valor, c.columna);
        if (!v.isNull())
            valor = v.toDouble();  // Qt form: a number the sheet stored as a number, no text involved
    }
    qint32 n = 0;
    if (c.n >= 0 && rs.number(c.n, &x))
        n = qint32(x);
    else
        n = valorCampo(rs, c.n, QStringLiteral("N")).toInt();
    double fecha = 0;
    if (c.fecha < 0 || !rs.dateSerial(c.fecha, &fecha))
        fecha = FechaDeCampo(valorCampo(rs, c.fecha, QStringLiteral("FECHA")));
    filas.agrega(n, fecha, valor, textoCampo(rs, c.bitacora, QStringLiteral("BITACORA")),
                 valorCampo(rs, c.turno, QStringLiteral("TURNO")),
                 textoCampo(rs, c.operador, QStringLiteral("OPERADOR")),
                 c.escala.isEmpty() ? QVariant() : valorCampo(rs, c.valorEscala, c.escala));
}

} // namespace

void AgregaFilasCarta(db::Recordset& rs, const QString& columna, const QString& columnaEscala, FilasCarta& filas)
{
    const CamposFila campos(rs, columna, columnaEscala);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        agregaFila(rs, campos, filas);
}

bool LeeFilasCarta(ContextoVentana& c, const QString& filtro, const FiltroPanelT* estrato, const QString& columna,
                   const QString& columnaEscala, bool cerrar, FilasCarta& filas, bool soloLectura)
{
    filas.clear();
    if (!AbreRsVentana(c, filtro, estrato, soloLectura))
        return false;
    db::Recordset& rs = c.RsVentana;
    AgregaFilasCarta(rs, columna, columnaEscala, filas);
    if (cerrar) {
        rs.Close();
        c.ConVentana.Close();
    }
    return filas.size() > 0;
}

bool LeeFilasEstratos(ContextoVentana& c, const QString& filtro, const QString& expresion,
                      const QList<QVariant>& valores, const QString& columna, const QString& columnaEscala,
                      std::vector<FilasCarta>& filas)
{
    filas.assign(size_t(valores.size()), FilasCarta());
    if (valores.isEmpty())
        return false;
    if (Globales().TipoBD != tipobd::Jet) {
        // A server compares the stratum by its own collation, which the
        // program cannot know: each stratum is asked for by its own query.
        bool alguna = false;
        for (qsizetype k = 0; k < valores.size(); ++k) {
            const FiltroPanelT estrato{filtro, QString(), expresion, valores[k]};
            alguna = LeeFilasCarta(c, filtro, &estrato, columna, columnaEscala, false, filas[size_t(k)], true) || alguna;
        }
        if (c.RsVentana.isOpen())
            c.RsVentana.Close();
        return alguna;
    }
    db::Recordset& rs = c.RsVentana;
    if (!abreConsulta(c, ConsultaEstratosVentana(c, filtro, expresion, columna, columnaEscala), rs, true))
        return false;
    // The stratum expression is a text of the JET kind, and its "= ?" with
    // a stratum's value is the JET text comparison: each distinct text of
    // the sheet is matched once, and its rows go where that query would
    // have found them, in the same order.
    QList<QString> textos;
    for (const QVariant& v : valores)
        textos << v.toString();
    QHash<QString, qsizetype> estratoDe;
    const CamposFila campos(rs, columna, columnaEscala);
    const int campo = rs.FieldCount() - 1;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString* t = rs.text(campo);
        QString otro;
        if (!t) {
            const QVariant v = rs.value(campo);
            if (v.isNull())
                continue;  // a Null stratum equals no value
            otro = v.toString();
            t = &otro;
        }
        auto i = estratoDe.constFind(*t);
        if (i == estratoDe.constEnd()) {
            qsizetype k = 0;
            while (k < textos.size() && db::compareJetText(*t, textos[k]) != 0)
                ++k;
            i = estratoDe.insert(*t, k < textos.size() ? k : -1);
        }
        if (*i >= 0)
            agregaFila(rs, campos, filas[size_t(*i)]);
    }
    rs.Close();
    return true;
}

void DibujaEncabezadoVentana(ChartWindow& w, const QString& titulo, const RegCaracteristica& car, int indice,
                             qint32 primera, qint32 ultima, double inicio, double fin)
{
    DibujaEncabezadoVentana(w, ContextoEncabezadoVentana(w, titulo, car, indice, primera, ultima, inicio, fin));
}

ContextoEncabezado ContextoEncabezadoVentana(const ChartWindow& w, const QString& titulo, const RegCaracteristica& car,
                                             int indice, qint32 primera, qint32 ultima, double inicio, double fin)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const size_t idioma = size_t(std::clamp<int>(pg.NIdi, 1, 7));
    ContextoEncabezado c;
    c.titulo = titulo;
    CurrentSelectionHeading(c, int(idioma));
    c.claveFormato = w.Contexto.TextosFormatoVentana[0];
    c.formato = w.Contexto.TextosFormatoVentana[idioma];
    c.columna = car.ClaveCar;
    c.caracteristica = car.Descripciones[idioma];
    c.tipoAnalisis = car.TipoAnalisis;
    c.nominal = LMedEspEnFecha(w.Contexto.EspecVentana, indice, pg.FechaHasta);
    c.formatoNumero = FormatoValorDe(car.Decimales);
    c.unidad = car.Unidad;
    c.primeraFila = primera;
    c.ultimaFila = ultima;
    c.inicio = vb::FromDate(inicio);
    c.fin = vb::FromDate(fin);
    c.filtro = w.FiltroVisible();
    return c;
}

void DibujaEncabezadoVentana(ChartWindow& w, const ContextoEncabezado& c)
{
    EncabezadoGrafica(RutaConfLee(QStringLiteral("VLTRHEAD.RTF")), CamposEncabezado(c));
    // The template's fonts stay on the target: the chart's own comes back.
    if (Graficas().Imprimiendo)
        AplicaFuenteImpresora(w, Destino());
    else
        AplicaFuenteGrafica(w, Destino());
}

// The picture box --------------------------------------------------------------

QString TipoArrastreHerramienta()
{
    return QStringLiteral("application/x-veltrano-herramienta");
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setTarget(const draw::ImageTarget* target)
{
    target_ = target;
    update();
}

QPointF PictureBox::logical(const QPointF& pixel) const
{
    return {pixel.x() * 640.0 / std::max(1, width()), pixel.y() * 480.0 / std::max(1, height())};
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (target_)
        p.drawImage(0, 0, target_->image());
}

void PictureBox::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    emit gotFocus();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*)
{
    emit dblClick();
}

void PictureBox::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF l = logical(e->position());
    emit mouseMove(l.x(), l.y());
}

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    const QPointF l = logical(e->position());
    emit mouseDown(e->button(), l.x(), l.y());
}

void PictureBox::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasFormat(TipoArrastreHerramienta()))
        e->acceptProposedAction();
}

void PictureBox::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasFormat(TipoArrastreHerramienta()))
        e->acceptProposedAction();
}

void PictureBox::dropEvent(QDropEvent* e)
{
    const QByteArray cual = e->mimeData()->data(TipoArrastreHerramienta());
    if (cual != "F" && cual != "M")
        return;
    e->acceptProposedAction();
    const QPointF l = logical(e->position());
    emit toolDropped(cual == "F" ? Herramienta::Filtrar : Herramienta::Marcar, l.x(), l.y());
}

// The frame ---------------------------------------------------------------------

EstadoVentanas& Ventanas()
{
    static EstadoVentanas e;
    return e;
}

namespace {

constexpr int kBoton = 600;  // twips: size and pitch of the buttons

// The layout figures are of the window's outer size, borders and caption
// included, as the form's Width and Height gave them; Qt gives the inner
// size. A sizable window's frame at 15 twips a pixel: 4 pixels a side and
// a caption of 23.
constexpr int kMarcoAncho = 120;
constexpr int kMarcoAlto = 465;

int Twips(int px)
{
    return px * 15;
}

} // namespace

ChartWindow::ChartWindow(const QString& nombre, QWidget* parent) : VentanaGrafica(parent)
{
    const DatosVentana* d = DatosDeVentana(nombre);
    datos_ = d ? *d : DatosVentana{};
    if (!d)
        datos_.nombre = nombre;
    setObjectName(datos_.nombre);
    creaControles();
    resize(forms::Px(8205 + 885 - kMarcoAncho), forms::Px(5595 + 600 - kMarcoAlto));
    if (datos_.minAncho > 0)
        setMinimumSize(forms::Px(datos_.minAncho - kMarcoAncho), forms::Px(datos_.minAlto - kMarcoAlto));
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::creaControles()
{
    G1 = new PictureBox(this);
    G1->setObjectName(QStringLiteral("G1"));
    G1->setGeometry(0, 0, forms::Px(8205), forms::Px(5595));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    G1->setFont(tahoma);
    connect(G1, &PictureBox::gotFocus, this, &ChartWindow::focoDeG1);
    connect(G1, &PictureBox::dblClick, this, &ChartWindow::G1_DblClick);
    connect(G1, &PictureBox::mouseMove, this, &ChartWindow::G1_MouseMove);
    connect(G1, &PictureBox::mouseDown, this, &ChartWindow::G1_MouseDown);
    connect(G1, &PictureBox::toolDropped, this, &ChartWindow::G1_DragDrop);

    int y = 60;
    const auto boton = [&](const char* nombre, const char* dibujo, void (ChartWindow::*clic)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(QString::fromUtf8(dibujo));
        // A click takes the focus away from G1, so that giving it back
        // afterwards draws, as the buttons of the original did.
        b->setFocusPolicy(Qt::StrongFocus);
        b->setGeometry(forms::Px(8205 + 15), forms::Px(y), forms::Px(kBoton), forms::Px(kBoton));
        b->setEnabled(false);
        if (clic)
            connect(b, &QToolButton::clicked, this, clic);
        y += kBoton;
        return b;
    };
    if (datos_.seleccion)
        bSele = boton("bSele", "\u25A6", &ChartWindow::bSele_Click);
    bConf = boton("bConf", "\u2699", &ChartWindow::bConf_Click);
    BColor = boton("BColor", "\u25D0", &ChartWindow::BColor_Click);
    BFuen = boton("BFuen", "A", &ChartWindow::BFuen_Click);
    BImpr = boton("BImpr", "\u25A4", &ChartWindow::BImpr_Click);
    BClip = boton("BClip", "\u2750", &ChartWindow::BClip_Click);
    // The point tools are dragged onto the chart; their drop belongs to
    // the windows that have them.
    if (datos_.filtrar) {
        bFiltrar = boton("bFiltrar", "\u25BD", nullptr);
        connect(bFiltrar, &QToolButton::pressed, this, [this] { arrastra(bFiltrar, Herramienta::Filtrar); });
    }
    if (datos_.marcar) {
        bML = boton("bML", "*", nullptr);
        QFont f = bML->font();
        f.setBold(true);
        bML->setFont(f);
        connect(bML, &QToolButton::pressed, this, [this] { arrastra(bML, Herramienta::Marcar); });
    }
    if (datos_.fijar) {
        // GrAtr has no stage marker: its fixing button takes that place.
        bFijar = boton("bFijar", "\u2693", &ChartWindow::bFijar_Click);
    }
    const int arribaSwatch = datos_.filtrar || datos_.fijar ? y - kBoton + 720 : 3780;
    shpRGB = new QFrame(this);
    shpRGB->setObjectName(QStringLiteral("shpRGB"));
    shpRGB->setAutoFillBackground(true);
    shpRGB->setFrameShape(QFrame::Box);
    shpRGB->setGeometry(forms::Px(8205 + 15), forms::Px(arribaSwatch), forms::Px(600), forms::Px(330));
    shpRGB->hide();
    lblRGB = new QLabel(this);
    lblRGB->setObjectName(QStringLiteral("lblRGB"));
    QFont chica(QStringLiteral("Tahoma"));
    chica.setPointSizeF(6.75);
    chica.setBold(true);
    lblRGB->setFont(chica);
    lblRGB->setWordWrap(true);
    lblRGB->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblRGB->setGeometry(forms::Px(8205 + 45), forms::Px(arribaSwatch + 360), forms::Px(555), forms::Px(720));
    lblRGB->hide();
    // The picture has the focus when the window first shows.
    G1->setFocus();
}

void ChartWindow::showEvent(QShowEvent* e)
{
    const bool primera = !cargada_;
    if (primera) {
        cargada_ = true;
        Form_Load();
    }
    VentanaGrafica::showEvent(e);
    // The layout of the first display draws the chart, once: the resize
    // that came before the window was visible only laid it out.
    if (primera)
        Form_Resize();
}

void ChartWindow::Form_Load()
{
    EstadoGlobal& g = Globales();
    Graficas().Imprimiendo = false;
    // A window that stands where it was designed is centred on the screen.
    if (Twips(x()) == 540) {
        if (const QScreen* s = screen()) {
            const QRect r = s->availableGeometry();
            int nx = x(), ny = y();
            if (Twips(r.height() - height()) >= 30)
                ny = r.top() + (r.height() - height()) / 2;
            if (Twips(r.width() - width()) >= 30)
                nx = r.left() + (r.width() - width()) / 2;
            move(nx, ny);
        }
    }
    int item = datos_.item;
    if (datos_.itemAlterno >= 0 && !datos_.tipGraPrincipal.isEmpty()
        && vb::UCase(TipGra) != datos_.tipGraPrincipal)
        item = datos_.itemAlterno;
    const int idioma = datos_.idiomaGrafica ? Parametros().ParamGrafica.NIdi : g.IdiomaActual;
    setWindowTitle(g.TablaIdioma.text(idioma, item, datos_.seccion));
    QStringList nombres;
    for (QToolButton* b : findChildren<QToolButton*>())
        nombres << b->objectName();
    for (const auto& [nombre, texto] : TooltipsGrafica(nombres))
        if (QToolButton* b = findChild<QToolButton*>(nombre))
            PonTip(b, texto);
    try {
        static_cast<FuenteReporte&>(*this) = LeeFuenteInforme(windowTitle());
    } catch (const LayerError& e) {
        // The defaults serve a window whose font cannot be read; the
        // reason is shown once.
        ReportError(datos_.nombre + QStringLiteral(". Form_Load."), ToErrorInfo(e));
    }
    if (datos_.formato) {
        CargaContextoVentana(Contexto, Formato);
        // A certificate's chart draws the certificate's own rows.
        if (vb::UCase(DataProcType) == ProcCertificado && Seleccion().RsAnalisis.isOpen())
            Contexto.RsVentana = Seleccion().RsAnalisis.Clone();
    }
    AplicaDerechos();
}

void ChartWindow::AplicaDerechos()
{
    const DerechosUsuarioT& d = Globales().DerechosUsuario;
    const bool conf = d.tiene(Derecho::ConfigurarGrafica);
    const bool sele = d.tiene(Derecho::SeleccionGrafica);
    const bool impr = d.tiene(Derecho::Imprimir);
    const bool historico = vb::UCase(ModoEtapa()) == QStringLiteral("H");
    // A button the user's rights disable says which right is missing, so
    // that nobody takes it for a button that does nothing.
    const auto pon = [&d](QToolButton* b, bool on, Derecho derecho = Derecho::Seguridad) {
        if (!b)
            return;
        b->setEnabled(on);
        QString tip = b->property(kTipBase).toString();
        if (!on && derecho != Derecho::Seguridad && !d.tiene(derecho)) {
            const int item = derecho == Derecho::ConfigurarGrafica ? 41 : derecho == Derecho::Imprimir ? 42 : 43;
            tip = QLatin1Char(' ') + vb::Trim(tip) + QStringLiteral(": ") + LangText(item, 2) + QLatin1Char(' ');
        }
        b->setToolTip(tip);
    };
    const Derecho C = Derecho::ConfigurarGrafica, S = Derecho::SeleccionGrafica, I = Derecho::Imprimir;
    switch (datos_.derechos) {
    case DatosVentana::Derechos::SoloConfImpr:
        pon(bConf, conf, C);
        pon(BImpr, impr, I);
        break;
    case DatosVentana::Derechos::SoloSeleConf:
        pon(bSele, sele, S);
        pon(bConf, conf, C);
        break;
    case DatosVentana::Derechos::Todos:
        pon(bSele, sele, S);
        pon(bFiltrar, sele && FiltroPermitido(), S);
        pon(bConf, conf, C);
        pon(BImpr, impr, I);
        pon(bFijar, conf && historico, C);
        pon(bML, conf && historico && !d.tiene(Derecho::Monitor), C);
        break;
    }
    pon(BColor, true);
    pon(BFuen, true);
    pon(BClip, true);
}

void ChartWindow::resizeEvent(QResizeEvent* e)
{
    VentanaGrafica::resizeEvent(e);
    Form_Resize();
}

int ChartWindow::AnchoTwips() const
{
    return Twips(width()) + kMarcoAncho;
}

int ChartWindow::AltoTwips() const
{
    return Twips(height()) + kMarcoAlto;
}

bool ChartWindow::ColocaMarco()
{
    Parametros().RegistroColor = datos_.registroColor;
    const int ancho = AnchoTwips();
    const int alto = AltoTwips();
    if (ancho > datos_.margen) {
        G1->resize(forms::Px(ancho - datos_.margen), G1->height());
        for (QToolButton* b : findChildren<QToolButton*>())
            b->move(forms::Px(ancho - datos_.botones), b->y());
        shpRGB->move(forms::Px(ancho - datos_.botones), shpRGB->y());
        lblRGB->move(forms::Px(ancho - datos_.rgb), lblRGB->y());
    }
    if (alto <= datos_.altoRelayout)
        return false;
    G1->resize(G1->width(), forms::Px(alto - 600));
    return true;
}

void ChartWindow::Form_Resize()
{
    // A minimised window keeps its layout for when it is shown again.
    if (isMinimized())
        return;
    if (!ColocaMarco() || !isVisible())
        return;
    if (Ventanas().MosaicoEnCurso || Seleccion().RefrescandoMonitor) {
        // The picture no longer fits: it is drawn again once they are over.
        saltaFoco_ = false;
        Traida();
        return;
    }
    Dibuja(Motivo::Redimension);
    Seleccion().SaltaRedibujo = true;
    saltaFoco_ = true;
}

void ChartWindow::Traida()
{
    // Until the focus or another drawing comes the window owes the drawing
    // the focus brings; a window manager gives the focus to one window at
    // most (the main window ends in front after a refresh), so the others
    // would keep an old picture, or none.
    if (dibujoDebido_)
        return;
    dibujoDebido_ = true;
    QTimer::singleShot(0, this, [this] { pagaDibujo(); });
}

void ChartWindow::pagaDibujo()
{
    if (!dibujoDebido_)
        return;
    // The refresh and the tiling lay windows out without drawing them: the
    // drawing waits for the size they end with.
    if (Seleccion().RefrescandoMonitor || Ventanas().MosaicoEnCurso) {
        QTimer::singleShot(50, this, [this] { pagaDibujo(); });
        return;
    }
    dibujoDebido_ = false;
    if (!isVisible() || isMinimized())
        return;
    const int antes = dibujos_;
    QPointer<ChartWindow> self(this);
    G1_GotFocus();
    // A window that unloads itself once drawn is gone when its drawing returns.
    if (self)
        focoPagado_ = dibujos_ != antes;
}

void ChartWindow::focoDeG1()
{
    // The focus came: it draws, or spares, what was owed.
    dibujoDebido_ = false;
    const bool pagado = focoPagado_;
    focoPagado_ = false;
    // Arriving after the drawing that stood in for it, the focus would
    // draw the same again while the picture fits and its rows are current.
    if (pagado && imagen_ && imagen_->pixelWidth() == G1->width() && imagen_->pixelHeight() == G1->height() && leido_
        && !porLeer_ && Seleccion().CambiosHoja == cambiosLeidos_)
        return;
    G1_GotFocus();
}

void ChartWindow::Form_Activate()
{
    PonTip(BImpr, QLatin1Char(' ') + ActualbImpr() + QLatin1Char(' '));
    AplicaDerechos();
    Parametros().RegistroColor = datos_.registroColor;
    shpRGB->setVisible(Ventanas().ModoColor);
    lblRGB->setVisible(Ventanas().ModoColor);
}

void ChartWindow::G1_GotFocus()
{
    if (AutoUnload) {
        autoDescarga();
        return;
    }
    EstadoSeleccion& s = Seleccion();
    // The focus that follows this window's own resize drawing would draw
    // the same again. Another window's resize, a window that never showed
    // its rows, or rows stored since, spare nothing: a new window that a
    // window manager laid out before giving it the focus, or never gave it,
    // would otherwise stay as that drawing left it, and so would the next
    // window clicked.
    const bool propio = saltaFoco_;
    saltaFoco_ = false;
    if (s.SaltaRedibujo) {
        s.SaltaRedibujo = false;
        if (propio && leido_ && !porLeer_ && s.CambiosHoja == cambiosLeidos_)
            return;
    }
    Dibuja(Motivo::Foco);
}

void ChartWindow::autoDescarga()
{
    if (descargando_)
        return;
    descargando_ = true;
    QPointer<ChartWindow> self(this);
    // The picture stays in sight for a second while other events run.
    EsperaSegundos(1);
    if (!self)
        return;
    descargando_ = false;
    Unload();
}

void ChartWindow::G1_DblClick()
{
    Dibuja(Motivo::DobleClic);
}

void ChartWindow::G1_MouseMove(double x, double y)
{
    if (!Ventanas().ModoColor)
        return;
    const qint32 c = imagen_ ? imagen_->Point(x, y) : -1;
    if (c < 0)
        return;
    Parametros().ColorClic = c;
    lblRGB->setText(QStringLiteral("R:") + vb::CStr(c & 0xFF) + QStringLiteral(" G:") + vb::CStr((c >> 8) & 0xFF)
                    + QStringLiteral(" B:") + vb::CStr((c >> 16) & 0xFF));
    QPalette p = shpRGB->palette();
    p.setColor(QPalette::Window, draw::ToQColor(c));
    shpRGB->setPalette(p);
}

void ChartWindow::G1_MouseDown(Qt::MouseButton button, double x, double y)
{
    if (button == Qt::RightButton) {
        if (y < 77 && !Globales().DerechosUsuario.tiene(Derecho::Monitor))
            EditHead();
        else if (y >= 77 || Globales().DerechosUsuario.tiene(Derecho::Monitor))
            ClicPunto(button, x, y);
        return;
    }
    if (Ventanas().ModoColor) {
        EligeColor(lblRGB);
        Dibuja(Motivo::Color);
        return;
    }
    ClicPunto(button, x, y);
}

void ChartWindow::arrastra(QToolButton* boton, Herramienta herramienta)
{
    // The tools drag as soon as they are pressed; the drop on G1 acts.
    auto* datos = new QMimeData;
    datos->setData(TipoArrastreHerramienta(), herramienta == Herramienta::Filtrar ? "F" : "M");
    auto* drag = new QDrag(boton);
    drag->setMimeData(datos);
    drag->setPixmap(boton->grab());
    drag->setHotSpot(QPoint(boton->width() / 2, boton->height() / 2));
    QPointer<QToolButton> b(boton);
    drag->exec(Qt::CopyAction);
    if (b)
        b->setDown(false);
}

void ChartWindow::G1_DragDrop(Herramienta herramienta, double x, double y)
{
    QToolButton* b = herramienta == Herramienta::Filtrar ? bFiltrar : bML;
    if (!b || !b->isEnabled())
        return;
    SueltaHerramienta(herramienta, x, y);
}

void ChartWindow::bFijar_Click()
{
    if (!bFijar || !bFijar->isEnabled())
        return;
    FijaLimites();
}

std::function<QString(qsizetype, qint32)> EtiquetasDeFilas(const FilasCarta& filas)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    return [&filas, tEsc = pg.TEsc, pEsc = pg.PEsc](qsizetype i, qint32 j) {
        FilaEtiqueta fe;
        fe.Fecha = vb::FromDate(filas.FECHA[size_t(i)]);
        fe.Turno = filas.TURNO[size_t(i)];
        fe.N = filas.N[size_t(i)];
        fe.Columna = filas.escala[size_t(i)];
        return EtiquetaEjeX(tEsc, pEsc, fe, j);
    };
}

EspecificacionesCarta EspecificacionesVentana(const HistEspecificacionesT& hist, int indice)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const double fin = pg.FechaHasta;
    EspecificacionesCarta e;
    e.lsl = LInfEspEnFecha(hist, indice, fin);
    e.usl = LSupEspEnFecha(hist, indice, fin);
    if (pg.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive)) {
        e.especSupPeriodo = LSupEMax(hist, indice, pg.FechaDesde, fin);
        e.especInfPeriodo = LInfEMin(hist, indice, pg.FechaDesde, fin);
    }
    e.especEn = [&hist, indice](double fecha) {
        return std::array<double, 2>{LSupEspEnFecha(hist, indice, fecha), LInfEspEnFecha(hist, indice, fecha)};
    };
    return e;
}

void ChartWindow::PideAlarmaUltimoPunto(int punto)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    alarmasPedidas.append({punto, pg.AlarmaVistoBueno != 0, pg.AlarmaBitacora != 0});
    // No modal window in the middle of a drawing.
    if (alarmaPendiente_)
        return;
    alarmaPendiente_ = true;
    QPointer<ChartWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->alarmaPendiente_ = false;
        if (!self->alarmasPedidas.isEmpty())
            self->AbreAlarmaUltimoPunto(self->alarmasPedidas.last().punto);
    });
}

EntradaAlarma ChartWindow::EntradaAlarmaVentana(VentanaAlarma ventana, const FilasCarta& filas,
                                                const RegCaracteristica& c, int punto) const
{
    EstadoGlobal& g = Globales();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    EntradaAlarma e;
    e.ventana = ventana;
    e.filas = &filas;
    e.punto = punto;
    e.n = std::max<int>(1, c.TamSubgrupo);
    e.columna = c.ClaveCar;
    e.descripcion = c.Descripciones[size_t(std::clamp<int>(g.IdiomaActual, 1, 7))];
    e.nominal = vb::UCase(vb::Trim(c.Etapa)) == QLatin1String("C");
    e.cpMinimo = c.CpMinimo;
    e.usl = LSupEspEnFecha(Contexto.EspecVentana, ColAbs, pg.FechaHasta);
    e.lsl = LInfEspEnFecha(Contexto.EspecVentana, ColAbs, pg.FechaHasta);
    e.reglasN = pg.ReglasN;
    e.reglasM = pg.ReglasM;
    e.texto = [&g](int item, int seccion) { return g.TablaIdioma.text(g.IdiomaActual, item, seccion); };
    return e;
}

void ChartWindow::MuestraAlarmaVentana(const MensajeAlarma& m, const RegCaracteristica& c, bool clic)
{
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    PeticionMensaje p;
    p.ventana = datos_.nombre;
    p.mensaje = m;
    p.ColAbs = qint16(ColAbs);
    p.datos = Contexto.RsVentana;
    p.caracteristica = c;
    if (clic) {
        p.FirmaAlEscribir = m.Alarma.size() > 0 && pg.AlarmaVistoBueno != 0;
    } else {
        p.NeedsPass = pg.AlarmaVistoBueno != 0;
        p.NeedsLog = pg.AlarmaBitacora != 0;
    }
    MuestraAlarma(this, p);
}

void ChartWindow::MensajeSobreFilas(const std::function<bool()>& abre, const std::function<void()>& saca,
                                    const std::function<void()>& cierra)
{
    QPointer<ChartWindow> self(this);
    if (abre())
        saca();
    if (self)
        cierra();
}

bool ChartWindow::CaracteristicaDeContexto(bool recargar, RegCaracteristica& c)
{
    if (recargar)
        CargaContextoVentana(Contexto, QString());
    const ArregloCaracteristicas& cv = Contexto.CaracVentana;
    if (ColAbs < 1 || ColAbs >= cv.size())
        return false;
    c = cv[ColAbs];
    return true;
}

void ChartWindow::CierraRsVentana()
{
    if (Contexto.RsVentana.isOpen())
        Contexto.RsVentana.Close();
    Contexto.ConVentana.Close();
}

QString ColumnaEscalaDe(const ArregloCaracteristicas& caracteristicas)
{
    const ParamGraficaT& p = Parametros().ParamGrafica;
    if (vb::UCase(vb::Trim(p.TEsc)) != QLatin1String("C"))
        return QString();
    const int i = std::clamp<int>(p.ColX, 1, std::max<int>(1, int(caracteristicas.size()) - 1));
    return i < caracteristicas.size() ? caracteristicas[i].ClaveCar : QString();
}

bool ChartWindow::MarcaEnFormatoUnion(Herramienta herramienta) const
{
    EstadoGlobal& g = Globales();
    if (herramienta != Herramienta::Marcar || g.TipoFormato != QLatin1String("U"))
        return false;
    ui::MsgBox(g.TablaIdioma.text(g.IdiomaActual, 42, 27), ui::Buttons::Ok, ui::Icon::Information,
               QStringLiteral("G1_DragDrop"));
    return true;
}

void ChartWindow::ClicEnEtapas(Qt::MouseButton boton, double x, const PuntosEnEtapas& e,
                               const std::function<void(int punto)>& saca)
{
    if (boton != Qt::LeftButton || ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return;
    const qint32 punto = PuntoEnEtapas(*e.etapas, x);
    if (punto < 1 || !e.abre())
        return;
    QPointer<ChartWindow> self(this);
    saca(punto);
    if (self)
        e.cierra();
}

void ChartWindow::SueltaEnEtapas(Herramienta herramienta, double x, const PuntosEnEtapas& e)
{
    if (ColAbs < 1 || ColAbs >= Contexto.CaracVentana.size())
        return;
    if (MarcaEnFormatoUnion(herramienta))
        return;
    const qint32 punto = PuntoEnEtapas(*e.etapas, x);
    if (punto < 1)
        return;
    try {
        if (herramienta == Herramienta::Filtrar) {
            if (!e.mostradas)
                return;
            const QList<qint32> filas = NumerosDelPunto(*e.filas, e.n, punto);
            if (filas.isEmpty())
                return;
            Filtro = FiltroSinFilas(Filtro, filas);
        } else {
            if (!e.abre())
                return;
            // GrVar starts a stage at a mark on a stage's third point or
            // later, the three-way chart at any subgroup but the first.
            const qint32 destino = FilaDeMarca(*e.filas, e.n, punto);
            if (destino > 0)
                BitaGrabaML(Contexto.RsVentana, destino, e.columna);
            e.cierra();
            if (destino <= 0)
                return;
        }
    } catch (const LayerError& err) {
        e.cierra();
        ReportError(datos_.nombre + QStringLiteral(". G1_DragDrop."), ToErrorInfo(err), QString(),
                    ui::Icon::Critical);
        return;
    }
    Dibuja(Motivo::Herramienta);
}

void ChartWindow::RegistraLimites(const LimitesAFijar& l, const std::function<const FilasCarta*()>& lee, bool propia)
{
    EstadoGlobal& g = Globales();
    try {
        const FilasCarta* filas = lee();
        if (!filas)
            return;
        const qsizetype pos = filas->posicion(l.primeraFila);
        if (pos < 0)
            return;
        const double fecha = filas->FECHA[size_t(pos)];
        // The limits are recorded for the window's own characteristics, which
        // the program-wide writer finds where it looks.
        const bool cambia = propia && !Formato.isEmpty();
        if (cambia)
            std::swap(g.Caracteristicas, Contexto.CaracVentana);
        struct Devuelve {
            bool activo;
            EstadoGlobal& g;
            ArregloCaracteristicas& c;
            ~Devuelve()
            {
                if (activo)
                    std::swap(g.Caracteristicas, c);
            }
        } devuelve{cambia, g, Contexto.CaracVentana};
        if (!FijarLimites(ColAbs, fecha, l.limites[0], l.limites[1], l.limites[2]))
            return;
        if (!cambia && ColAbs < g.Caracteristicas.size() && ColAbs < Contexto.CaracVentana.size())
            Contexto.CaracVentana[ColAbs] = g.Caracteristicas[ColAbs];
    } catch (const LayerError& e) {
        ReportError(datos_.nombre + QStringLiteral(". bFijar_Click."), ToErrorInfo(e), QString(),
                    ui::Icon::Critical);
        return;
    }
    // The next drawing uses the new limits.
    const QString maquina = vb::Trim(g.MaquinaActual), producto = vb::Trim(g.ProductoActual);
    if (propia) {
        LeeTablaSpecs(Contexto.CaracVentana, Contexto.EspecVentana, maquina, producto, false);
    } else {
        LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, maquina, producto, false);
        Contexto.EspecVentana = g.HistEspecificaciones;
    }
    AplicaDerechos();
}

QString ChartWindow::FiltroVisible() const
{
    if (!Estrato.hayEstrato())
        return Filtro;
    FiltroPanelT f = Estrato;
    f.filtro = Filtro;
    return f.texto();
}

void ChartWindow::Form_Unload()
{
    if (Ventanas().ModoColor) {
        Ventanas().ModoColor = false;
        saleModoColor();
    }
    VentanaGrafica::Form_Unload();
}

void ChartWindow::BColor_Click()
{
    EstadoVentanas& v = Ventanas();
    v.ModoColor = !v.ModoColor;
    shpRGB->setVisible(v.ModoColor);
    lblRGB->setVisible(v.ModoColor);
    if (!v.ModoColor) {
        saleModoColor();
        return;
    }
    int opcion = DialConf::Pregunta();
    // Everyone's colours are the chart configuration's: without its right
    // they are kept for this user alone.
    if ((opcion == 2 || opcion == 3) && !Globales().DerechosUsuario.tiene(Derecho::ConfigurarGrafica))
        opcion = 1;
    DialConf::Instance().Opcion = static_cast<qint16>(opcion);
    v.SombraAparte = Parametros().SombraColor;
    Parametros().SombraColor = 0;
    ColorGuarda(Parametros().RegistroColor, opcion);
    Dibuja(Motivo::Color);
}

void ChartWindow::saleModoColor()
{
    EstadoParametros& p = Parametros();
    const QString respuesta =
        ui::InputBox(LangText(1, 7), LangText(0, 7) + QLatin1Char(' ') + vb::CStr(p.RegistroColor),
                     vb::CStr(Ventanas().SombraAparte));
    p.SombraColor = respuesta.isEmpty() ? 0 : static_cast<qint32>(vb::Val(respuesta));
    ColorGuarda(p.RegistroColor, DialConf::Instance().Opcion);
    Dibuja(Motivo::Color);
}

void ChartWindow::BFuen_Click()
{
    if (EligeFuenteGrafica(*this)) {
        // The font of a caption is shared by every user: storing it is the
        // chart configuration's; without that right it lasts while the
        // window is open.
        if (Globales().DerechosUsuario.tiene(Derecho::ConfigurarGrafica))
            GuardaFuenteInforme(windowTitle(), *this);
    }
    Seleccion().SaltaRedibujo = false;
    enfocaG1();
}

void ChartWindow::BClip_Click()
{
    AlPortapapeles(Picture());
}

void ChartWindow::BImpr_Click()
{
    EstadoParametros& s = Parametros();
    ParamImpresionT& p = s.ParamImpresion;
    EstadoGraficas& gr = Graficas();
    try {
        const bool pide = p.Posicion == 0 || p.Posicion == p.NGraficas;
        const qint16 posicionAnterior = p.Posicion;
        if (!InitImpre())
            return;
        draw::PrintJob& job = draw::PrintJob::Current();
        // A new choice of printer starts a new job; the same printer again
        // goes on with the open one, on a new page.
        if ((pide && !job.goesTo(s.Printer.Nombre, s.Printer.Archivo)) || !job.active()) {
            if (!s.Printer.Archivo.isEmpty()) {
                QFile prueba(s.Printer.Archivo);
                if (!prueba.open(QIODevice::WriteOnly))
                    vb::Raise(75, QStringLiteral("Printer"), prueba.errorString());
            }
            job.Begin(s.Printer.Nombre, s.Printer.Archivo, s.Printer.Horizontal, s.Printer.Copias, windowTitle());
        }
        draw::PaperTarget& paper = *job.paper();
        job.BeginChart(p.Posicion);
        ApplyPrinterScale(paper);
        AplicaFuenteImpresora(*this, paper);
        gr.DestinoGrafico = &paper;
        // Without the boxes' fills the page is bare white: the pale texts
        // and lines the screen draws on dark boxes are darkened for it.
        if (!p.ColorBG && !p.ColorByN)
            paper.setInkMap(TintaPapel);
        const quint64 antes = paper.drawn();
        gr.Imprimiendo = true;
        try {
            Dibuja(Motivo::Impresion);
        } catch (...) {
            paper.setInkMap({});
            throw;
        }
        paper.setInkMap({});
        gr.Imprimiendo = false;
        if (paper.drawn() == antes) {
            // A chart with nothing to draw (no rows in the selection) leaves
            // its slot to the next one, and a job left with no chart at
            // all is not sent: the user is told instead of getting a blank
            // page or an empty file.
            p.Posicion = posicionAnterior;
            if (job.pageCharts() == 0 && job.pages() <= 1)
                job.Discard();
            PonTip(BImpr, QLatin1Char(' ') + ActualbImpr() + QLatin1Char(' '));
            AplicaDerechos();
            ui::MsgBox(LangText(44, 2), ui::Buttons::Ok, ui::Icon::Exclamation, datos_.nombre);
            return;
        }
        job.EndChart();
        // The chart that fills the page ends the document, with the page
        // advance flag or without it: a document left open prints nothing
        // and leaves an empty file until the program ends. A spooler that
        // refuses it, or a file that was not written, is said.
        if (p.Posicion == p.NGraficas && !job.End())
            throw vb::VbError(vb::err::PrinterError, QString(), QStringLiteral("Printer"));
        PonTip(BImpr, QLatin1Char(' ') + ActualbImpr() + QLatin1Char(' '));
        AplicaDerechos();
    } catch (const LayerError& e) {
        gr.Imprimiendo = false;
        vb::SetMousePointer(vb::pointer::Default);
        ReportError(datos_.nombre + QStringLiteral(". BImpr_Click."), ToErrorInfo(e),
                    QStringLiteral("\n") + (s.Printer.Archivo.isEmpty() ? s.Printer.Nombre : s.Printer.Archivo),
                    ui::Icon::Exclamation);
    }
}

void ChartWindow::bSele_Click()
{
    SeleDato d(this);
    d.Filtro = Filtro;
    const bool colectiva = datos_.nombre == QLatin1String("GrVarCol") || datos_.nombre == QLatin1String("HistoCol")
                           || datos_.nombre == QLatin1String("WBoxCol") || datos_.nombre == QLatin1String("RegreCol");
    if (colectiva)
        d.Formato = Formato;
    d.exec();
    Filtro = d.Filtro;
    if (colectiva)
        Contexto.SeleccionVentana = Seleccion().CaractSelec;
    porLeer_ = true;
    Seleccion().SaltaRedibujo = false;
    enfocaG1();
}

void ChartWindow::bConf_Click()
{
    if (Opciones())
        porLeer_ = true;
    Seleccion().SaltaRedibujo = false;
    enfocaG1();
}

QStringList ListaCaracteristicasOpciones(const ArregloCaracteristicas& caracteristicas)
{
    QStringList out;
    for (qsizetype i = 1; i < caracteristicas.size(); ++i)
        out << QLatin1Char('|') + caracteristicas[i].TipoAnalisis.left(1) + QLatin1Char('_')
                   + vb::Trim(caracteristicas[i].ClaveCar) + QLatin1Char('?');
    return out;
}

bool ChartWindow::OpcionesControl(const QString& tipGra, RegCaracteristica& reg, ArregloCaracteristicas* lista,
                                  bool todas)
{
    DialGVar d(this);
    d.TipGra = tipGra;
    d.TamSG = std::max<int>(1, reg.TamSubgrupo);
    d.Etapa = vb::Trim(reg.Etapa).isEmpty() ? QStringLiteral("H") : vb::Trim(reg.Etapa).left(1);
    if (lista)
        d.CaracLista = ListaCaracteristicasOpciones(*lista);
    if (d.exec() != QDialog::Accepted)
        return false;
    reg.TamSubgrupo = static_cast<qint16>(d.TamSG);
    reg.Etapa = d.Etapa;
    if (lista && todas)
        for (qsizetype i = 1; i < lista->size(); ++i)
            (*lista)[i].Etapa = d.Etapa;
    return true;
}

void ChartWindow::enfocaG1()
{
    // The dialogs end with the focus back on their button: giving it to G1
    // draws through the focus handler. Called without a click, G1 may still
    // have it, and the handler is called as the focus would have.
    if (G1->hasFocus()) {
        G1_GotFocus();
        return;
    }
    // Back from a modal dialog the window may not be active yet: the
    // focus arrives with its activation.
    if (!isActiveWindow())
        activateWindow();
    G1->setFocus(Qt::OtherFocusReason);
}

namespace {

// The chart window whose drawing runs, and the windows that asked for one
// meanwhile.
ChartWindow* dibujoEnCurso = nullptr;
QList<QPointer<ChartWindow>> dibujosEnEspera;

} // namespace

void ChartWindow::Dibuja(Motivo motivo)
{
    // A drawing that waits on its own events (the capability summary's
    // reading loop) can be asked again from inside them, by the focus its
    // progress box hands back: the second one would end the progress box
    // under the first and leave Qt a deleted window to activate. Another
    // window's drawing would take the one drawing target, and the rest of
    // the first picture would land in that window. Either is drawn once
    // the first is over, for its own reason (one that reads the rows again
    // wins over one that does not).
    if (dibujando_ || (dibujoEnCurso && dibujoEnCurso != this)) {
        if (!otroDibujo_ || MotivoLee(motivo))
            otroMotivo_ = motivo;
        otroDibujo_ = true;
        if (!dibujando_ && !dibujosEnEspera.contains(this))
            dibujosEnEspera << this;
        return;
    }
    dibujando_ = true;
    dibujoEnCurso = this;
    const auto fin = qScopeGuard([this] {
        dibujando_ = false;
        dibujoEnCurso = nullptr;
        if (otroDibujo_) {
            otroDibujo_ = false;
            QTimer::singleShot(0, this, [this] { Dibuja(otroMotivo_); });
        }
        for (const QPointer<ChartWindow>& w : std::exchange(dibujosEnEspera, {}))
            if (w && w->otroDibujo_) {
                w->otroDibujo_ = false;
                ChartWindow* const v = w.data();
                QTimer::singleShot(0, v, [v] { v->Dibuja(v->otroMotivo_); });
            }
    });
    EstadoGraficas& gr = Graficas();
    motivo_ = motivo;
    saltaFoco_ = false;
    focoPagado_ = false;
    dibujoDebido_ = false;
    if (MotivoLee(motivo))
        porLeer_ = true;
    const quint64 cambios = Seleccion().CambiosHoja;
    const bool leer = porLeer_ || !leido_ || cambios != cambiosLeidos_;
    if (!gr.Imprimiendo) {
        const QSize tam = G1->size().expandedTo(QSize(1, 1));
        if (!imagen_ || imagen_->pixelWidth() != tam.width() || imagen_->pixelHeight() != tam.height()) {
            imagen_ = std::make_unique<draw::ImageTarget>(tam.width(), tam.height());
            // G1 shows the new target from now on, the old one is gone.
            G1->setTarget(imagen_.get());
        }
        gr.DestinoGrafico = imagen_.get();
        PreparePicture(*imagen_);
    }
    // The window's own record: the shared one is the window's in front,
    // and a drawing that waited runs behind it (monitor mode).
    ColorLee(datos_.registroColor);
    // Black-and-white printing: every colour black.
    if (gr.Imprimiendo && Parametros().ParamImpresion.ColorByN)
        ColorLee(0);
    if (!gr.Imprimiendo)
        AplicaFuenteGrafica(*this, *imagen_);
    AplicaDerechos();
    ++dibujos_;
    if (leer) {
        ++lecturas_;
        UbicaSeleccion();
    }
    // A fixed slot count is raised to the points of this drawing only: the
    // settings record is shared by every chart window (monitor mode opens
    // many), and a raise kept there would squeeze the next window's points
    // into part of its width and end up in the saved settings.
    qint32& pxGr = Parametros().ParamGrafica.PxGr;
    const qint32 pxGrFijo = pxGr;
    const auto restauraPxGr = [&pxGr, pxGrFijo] {
        if (pxGrFijo > 0)
            pxGr = pxGrFijo;
    };
    try {
        ProcPrincipal(leer);
    } catch (...) {
        gr.Imprimiendo = false;
        restauraPxGr();
        throw;
    }
    restauraPxGr();
    gr.Imprimiendo = false;
    if (leer) {
        porLeer_ = false;
        leido_ = true;
        cambiosLeidos_ = cambios;
    }
    AplicaDerechos();
    if (imagen_)
        G1->update();
}

void ChartWindow::UbicaSeleccion()
{
    // A window on another format, an embedded chart or one without the
    // grid's rows reads the period it was given.
    if (!vb::Trim(Formato).isEmpty() || !vb::Trim(DataProcType).isEmpty())
        return;
    EstadoSeleccion& s = Seleccion();
    if (!s.ClonHojaDatos.isOpen())
        return;
    // Modes by sample, last n or cursor leave their rows' dates as the
    // period, so that no window reads a period nobody set.
    UbicaRenglones(s.ClonHojaDatos, ColAbs, s.RenglonIni, s.RenglonFin);
}

QImage ChartWindow::Picture() const
{
    return imagen_ ? imagen_->image() : QImage();
}

} // namespace vt
