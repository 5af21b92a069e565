#include "mainwin/Auditoria.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/DbTypes.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Dates.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "sheet/GrabaLog.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace vt {

namespace {

bool esSqlServer(const QString& tipo)
{
    return tipo == tipobd::SqlServer || tipo == tipobd::MsOleDbSql;
}

// The outer frame of the window around its client area, in twips, so that
// the layout counts the window's own width and height.
constexpr double kMarcoAncho = 120;
constexpr double kMarcoAlto = 405;
constexpr double kAnchoInicial = 11520;
constexpr double kAltoInicial = 8520;
constexpr double kAltoBoton = 375;
constexpr double kAnchoBoton = 1215;
constexpr int kLargoRazon = 250;

QRect pixeles(const QRectF& twips)
{
    return QRect(vb::TwipsToPixels(int(twips.left())), vb::TwipsToPixels(int(twips.top())),
                 vb::TwipsToPixels(int(twips.width())), vb::TwipsToPixels(int(twips.height())));
}

int campo(const db::Recordset& rs, const QString& nombre)
{
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.field(i).Name().compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

CeldaFiltro::Tipo tipoFiltro(int tipo)
{
    switch (tipo) {
    case db::adtype::SmallInt:
    case db::adtype::Integer:
    case db::adtype::Double:
        return CeldaFiltro::Tipo::Numero;
    case db::adtype::Date:
    case db::adtype::DBTimeStamp:
        return CeldaFiltro::Tipo::Fecha;
    default:
        return CeldaFiltro::Tipo::Texto;
    }
}

} // namespace

QString CaptionAuditoria()
{
    const EstadoGlobal& g = Globales();
    QString lugar;
    if (g.TipoBD == tipobd::Jet)
        lugar = g.CarpetaHojas + g.BaseHoja;
    else if (esSqlServer(g.TipoBD))
        lugar = g.ServidorBD + u'/' + g.CatalogoBD;
    else if (g.TipoBD == tipobd::Informix)
        lugar = g.CatalogoBD + u'@' + g.ServidorBD;
    else if (g.TipoBD == tipobd::Sybase)
        lugar = g.ServidorBD + u'.' + g.CatalogoBD;
    return LangText(0, 67) + QStringLiteral("  ") + lugar;
}

QString OrdenLogInicial()
{
    return QStringLiteral(" order by FECHA DESC");
}

QString ConsultaLog(const QString& orden)
{
    const EstadoGlobal& g = Globales();
    if (g.TipoBD == tipobd::Jet)
        return QStringLiteral("Select CSTR(FECHA) as sFECHA, * from ") + g.TablaLog + orden;
    return QStringLiteral("Select CONVERT(VARCHAR, FECHA, 113) AS sFECHA, * from ") + g.TablaLog + orden;
}

QString ConsultaAudit()
{
    const EstadoGlobal& g = Globales();
    // Rows copied without a date are listed with an empty one: reading the
    // trail never writes a date into it.
    if (g.TipoBD == tipobd::Jet)
        return QStringLiteral("Select IIf(FECHA Is Null, '', CSTR(FECHA)) as sFecha, * from ") + g.TablaAudit
               + QStringLiteral(" order by N");
    return QStringLiteral("Select CONVERT(VARCHAR, FECHA, 113) AS sFecha, * from ") + g.TablaAudit
           + QStringLiteral(" order by N");
}

QString OrdenLogClic(const QString& orden, const QString& columna)
{
    QString c = vb::Trim(columna);
    if (vb::UCase(c) == QLatin1String("SFECHA"))
        c = QStringLiteral("FECHA");
    const QString clausula = QStringLiteral(" order by ") + c;
    if (vb::UCase(orden).startsWith(vb::UCase(clausula + u' ')))
        return clausula + (vb::UCase(orden).endsWith(QLatin1String("ASC")) ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return clausula + QStringLiteral(" ASC");
}

QString FiltroGrid(QList<CeldaFiltro>& celdas)
{
    QStringList condiciones;
    for (CeldaFiltro& c : celdas) {
        const QString t = c.texto;
        if (vb::Trim(t).isEmpty() || t == QLatin1String("%"))
            continue;
        switch (c.tipo) {
        case CeldaFiltro::Tipo::Numero:
            condiciones << c.columna + QStringLiteral(" = ") + t;
            break;
        case CeldaFiltro::Tipo::Fecha:
            break;
        case CeldaFiltro::Tipo::Texto:
            if (t.size() == 1)
                c.texto = t + u'%';
            condiciones << c.columna + QStringLiteral(" LIKE '") + t + QStringLiteral("%'");
            break;
        }
    }
    return condiciones.join(QStringLiteral(" AND "));
}

QString ArchivoExportacion(bool audit, double ahora)
{
    return Globales().RutaApp + (audit ? QStringLiteral("RA_Audit_") : QStringLiteral("RA_Log_"))
           + vb::FormatDate(ahora, QStringLiteral("yymmdd_hhnnss")) + QStringLiteral(".xls");
}

QString TextoExportacion(const QStringList& encabezados, const QList<QStringList>& filas)
{
    const auto linea = [](const QStringList& campos) {
        QStringList l;
        for (const QString& c : campos)
            l << u' ' + c;
        return l.join(u'\t') + QStringLiteral("\r\n");
    };
    QString out = linea(encabezados);
    for (const QStringList& f : filas)
        out += linea(f);
    return out;
}

QString AccionRazonDe(const QString& fecha, const QString& usuario, const QString& accion)
{
    return LangText(13, 67) + u' ' + vb::Trim(fecha) + u' ' + vb::Trim(usuario) + QStringLiteral(": ") + accion;
}

void GuardaRazonEntrada(const QString& fecha, const QString& usuario, const QString& accion, const QString& razon)
{
    if (vb::Trim(razon).isEmpty())
        return;
    GrabaLogConRazon(AccionRazonDe(fecha, usuario, accion), razon);
}

ColumnaAuditoria FormatoColumnaAuditoria(bool audit, const QString& campo)
{
    const QString c = vb::UCase(vb::Trim(campo));
    ColumnaAuditoria f;
    f.caption = campo;
    const auto fija = [&f](int ancho, int item, bool centro) {
        f.ancho = ancho;
        f.caption = LangText(item, 0);
        f.centro = centro;
    };
    if (c == QLatin1String("SFECHA"))
        fija(2100, 45, true);
    else if (c == QLatin1String("FECHA"))
        f.oculta = true;
    else if (c == QLatin1String("USUARIO") && !audit)
        fija(1110, 48, true);
    else if (c == QLatin1String("ACCION") && !audit)
        fija(3810, 28, false);
    else if (c == QLatin1String("RAZON") && !audit)
        fija(3600, 30, false);
    else if (!audit)
        ;  // a column the log does not know keeps the grid's defaults
    else if (c == QLatin1String("N"))
        fija(750, 44, true);
    else if (c == QLatin1String("TURNO"))
        fija(690, 74, true);
    else if (c == QLatin1String("OPERADOR"))
        fija(1110, 48, true);
    else if (c == QLatin1String("BITACORA"))
        fija(3600, 26, false);
    else {
        f.ancho = 1200;
        f.centro = true;
    }
    return f;
}

DisenoAuditoria CalculaDisenoAuditoria(double W, double H, double altoLog, double altoAudit)
{
    if (H > 4800) {
        altoLog = (H - 2460) * 0.58;
        altoAudit = (H - 2460) * 0.42;
    }
    const double ancho = std::max(600.0, W - 390);
    DisenoAuditoria d;
    d.lblLog = QRectF(120, 60, ancho, 240);
    d.log = QRectF(120, 300, ancho, altoLog);
    const double botones = d.log.bottom() + 90;
    d.cmdPrint = QRectF(120, botones, kAnchoBoton, kAltoBoton);
    d.cmdExport0 = QRectF(120 + kAnchoBoton + 120, botones, kAnchoBoton, kAltoBoton);
    d.audit = QRectF(120, d.log.bottom() + 930, ancho, altoAudit);
    d.lblAudit = QRectF(120, d.audit.top() - 300, ancho, 240);
    d.cmdExport1 = QRectF(120, d.audit.bottom() + 90, kAnchoBoton, kAltoBoton);
    return d;
}

const QString EncabezadoImpresionLog = QStringLiteral("Rastreo de Auditoria");
const QString PieImpresionLog = QStringLiteral("\tPage: \\p");

Auditoria::Auditoria(QWidget* parent)
    : QDialog(parent)
    , lblLog(new QLabel(this))
    , lblAudit(new QLabel(this))
    , DBGrid1(new grid::TDBGrid(this))
    , DBGrid2(new grid::TDBGrid(this))
    , cmdPrint(new QPushButton(this))
{
    setObjectName(QStringLiteral("Auditoria"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    for (int i = 0; i < 2; ++i) {
        cmdExport[std::size_t(i)] = new QPushButton(this);
        connect(cmdExport[std::size_t(i)], &QPushButton::clicked, this, [this, i] { cmdExport_Click(i); });
    }
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    // The trail is read, never written: only a RAZON cell takes a text,
    // and that text becomes a new Log row.
    for (grid::TDBGrid* g : {DBGrid1, DBGrid2}) {
        g->setAllowAddNew(false);
        g->setAllowDelete(false);
    }
    DBGrid1->setAllowUpdate(true);
    DBGrid2->setAllowUpdate(false);
    DBGrid1->BeforeColEdit = [this](int col, bool& cancel) {
        const db::Recordset& rs = DBGrid1->model()->recordset();
        cancel = !rs.isOpen() || col != campo(rs, QStringLiteral("RAZON"));
    };
    DBGrid1->BeforeColUpdate = [this](int col, const QVariant&, bool& cancel) { razonEscrita(col, cancel); };
    DBGrid1->HeadClick = [this](int col) { DBGrid1_HeadClick(col); };
    DBGrid1->FilterChange = [this] { DBGrid1_FilterChange(); };
    DBGrid2->FilterChange = [this] { DBGrid2_FilterChange(); };
    const double altoGrids = kAltoInicial - 2460;
    altoLog_ = altoGrids * 0.58;
    altoAudit_ = altoGrids * 0.42;
    setMinimumSize(vb::TwipsToPixels(6000), vb::TwipsToPixels(4800) - vb::TwipsToPixels(int(kMarcoAlto)));
    resize(vb::TwipsToPixels(int(kAnchoInicial - kMarcoAncho)), vb::TwipsToPixels(int(kAltoInicial - kMarcoAlto)));
}

Auditoria::~Auditoria()
{
    Data1.Close();
    Data2.Close();
}

void Auditoria::Form_Load()
{
    cargado_ = true;
    setWindowTitle(CaptionAuditoria());
    cmdPrint->setText(LangText(8, 2));
    for (QPushButton* b : cmdExport)
        b->setText(LangText(27, 2));
    orden_ = OrdenLogInicial();
}

void Auditoria::Form_Activate()
{
    FormatoGrid();
}

namespace {

// The log's actions are whole sentences: their column is as wide as the
// widest of them, so that none is cut short.
int anchoAcciones(grid::TDBGrid* grid, int c, int minimo)
{
    grid::GridModel* m = grid->model();
    const grid::GridSplit* s = grid->split(0);
    int px = 0;
    for (int r = 0; r < int(m->dataRows()); ++r)
        px = std::max(px, s->sizeHintForIndex(m->index(r, c)).width());
    // The cell's grid line beside the text.
    return std::max(minimo, vb::PixelsToTwips(px + 2));
}

} // namespace

void Auditoria::formatea(grid::TDBGrid* grid, bool audit)
{
    const db::Recordset& rs = grid->model()->recordset();
    for (int c = 0; c < grid->columnCount() && c < rs.FieldCount(); ++c) {
        const ColumnaAuditoria f = FormatoColumnaAuditoria(audit, rs.field(c).Name());
        grid::GridColumn& col = grid->column(c);
        col.widthTwips = f.ancho;
        if (!audit && rs.field(c).Name().compare(QLatin1String("ACCION"), Qt::CaseInsensitive) == 0)
            col.widthTwips = anchoAcciones(grid, c, f.ancho);
        col.caption = f.caption;
        col.visible = !f.oculta;
        col.alignment = f.centro ? Qt::AlignHCenter : Qt::Alignment();
        if (!audit && rs.field(c).Name().compare(QLatin1String("RAZON"), Qt::CaseInsensitive) == 0)
            col.dataWidth = kLargoRazon;
    }
    grid->columnsChanged();
    grid->setFilterBar(true);
}

void Auditoria::FormatoGrid()
{
    EstadoGlobal& g = Globales();
    enum class Fin { Sigue, Termina };
    // One step of the loading, with the answers its errors get: some end it
    // silently, some skip the step, a locked file may be tried again.
    const auto paso = [this](const std::function<void()>& cuerpo) {
        for (;;) {
            try {
                cuerpo();
                return Fin::Sigue;
            } catch (const LayerError& e) {
                const ErrorInfo info = ToErrorInfo(e);
                if (e.number() == vb::err::ObjectNotSet)
                    return Fin::Termina;
                if (e.number() == vb::err::InvalidUseOfNull || e.number() == db::err::NoSuchTable)
                    return Fin::Sigue;
                if (e.number() == db::err::Locked) {
                    if (ui::MsgBox(ErrorText(objectName() + QStringLiteral(". FormatoGrid."), info), ui::Buttons::RetryCancel,
                                   ui::Icon::Exclamation)
                        == ui::Answer::Retry)
                        continue;
                    return Fin::Termina;
                }
                ReportError(objectName() + QStringLiteral(". FormatoGrid."), info);
                return Fin::Termina;
            }
        }
    };
    vb::SetMousePointer(vb::pointer::Hourglass);
    const int colLog = DBGrid1->Col(), colAudit = DBGrid2->Col();
    bool sigue = paso([&] {
        // The heading says what the grid holds; the table's own name is
        // its tool tip (on a server it names the sheet).
        lblLog->setText(LangText(40, 67));
        lblLog->setToolTip(g.TablaLog);
        if (!AbreConDatos())
            throw LayerError(vb::err::ObjectNotSet, objectName(), QString());
        CreaTablaLog(g.TablaLog);
    }) == Fin::Sigue;
    sigue = sigue && paso([&] {
        DBGrid1->setRecordset(db::Recordset());
        Data1.ConnectionString = g.CadenaDatos;
        Data1.RecordSource = ConsultaLog(orden_);
        Data1.CursorType = db::CursorType::Static;
        Data1.LockType = db::LockType::ReadOnly;
        Data1.Refresh();
        DBGrid1->setRecordset(Data1.Recordset());
        formatea(DBGrid1, false);
    }) == Fin::Sigue;
    sigue = sigue && paso([&] {
        lblAudit->setText(LangText(41, 67));
        lblAudit->setToolTip(g.TablaAudit);
        DBGrid2->setRecordset(db::Recordset());
        Data2.ConnectionString = g.CadenaDatos;
        Data2.RecordSource = ConsultaAudit();
        Data2.CursorType = db::CursorType::Static;
        Data2.LockType = db::LockType::ReadOnly;
        Data2.Refresh();
        DBGrid2->setRecordset(Data2.Recordset());
        formatea(DBGrid2, true);
    }) == Fin::Sigue;
    // Filters typed before a reload still stand for the new rows.
    if (sigue) {
        if (!DBGrid1->filterCriteria().isEmpty())
            filtra(DBGrid1, Data1, QStringLiteral(". DBGrid1_FilterChange"));
        if (!DBGrid2->filterCriteria().isEmpty())
            filtra(DBGrid2, Data2, QStringLiteral(". DBGrid2_FilterChange"));
        if (colLog >= 0)
            DBGrid1->setCurrentCell(0, colLog);
        if (colAudit >= 0)
            DBGrid2->setCurrentCell(0, colAudit);
    }
    vb::SetMousePointer(vb::pointer::Default);
}

void Auditoria::DBGrid1_HeadClick(int col)
{
    const db::Recordset& rs = DBGrid1->model()->recordset();
    if (!rs.isOpen() || col < 0 || col >= rs.FieldCount())
        return;
    orden_ = OrdenLogClic(orden_, rs.field(col).Name());
    FormatoGrid();
}

void Auditoria::filtra(grid::TDBGrid* grid, grid::DataControl& data, const QString& donde)
{
    db::Recordset& rs = data.Recordset();
    if (!rs.isOpen())
        return;
    QList<CeldaFiltro> celdas;
    for (int c = 0; c < rs.FieldCount() && c < grid->columnCount(); ++c)
        celdas.append({rs.field(c).Name(), tipoFiltro(rs.field(c).Type()), grid->filterText(c)});
    const QString filtro = FiltroGrid(celdas);
    for (int c = 0; c < celdas.size(); ++c)
        if (celdas[c].texto != grid->filterText(c))
            grid->setFilterText(c, celdas[c].texto);
    const int col = grid->Col();
    try {
        rs.setFilter(filtro);
    } catch (const LayerError& e) {
        ErrorInfo info = ToErrorInfo(e);
        info.source += u'\n' + filtro;
        ReportError(objectName() + donde, info);
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setFilterText(c, QString());
        try {
            rs.setFilter(QString());
        } catch (const LayerError& e2) {
            ReportError(objectName() + donde, ToErrorInfo(e2));
        }
    }
    grid->model()->refresh();
    if (col >= 0)
        grid->setCurrentCell(0, col);
}

void Auditoria::DBGrid1_FilterChange()
{
    filtra(DBGrid1, Data1, QStringLiteral(". DBGrid1_FilterChange"));
}

void Auditoria::DBGrid2_FilterChange()
{
    filtra(DBGrid2, Data2, QStringLiteral(". DBGrid2_FilterChange"));
}

void Auditoria::razonEscrita(int col, bool& cancel)
{
    // The entry keeps its own reason: what is typed explains it in a new row.
    cancel = true;
    grid::GridModel* m = DBGrid1->model();
    const db::Recordset& rs = m->recordset();
    const int row = DBGrid1->PendingRow();
    if (!rs.isOpen() || col != campo(rs, QStringLiteral("RAZON")) || row < 0)
        return;
    const QString razon = DBGrid1->PendingValue().isNull() ? QString() : DBGrid1->PendingValue().toString();
    if (vb::Trim(razon).isEmpty() || razon == m->text(row, col))
        return;
    GuardaRazonEntrada(m->text(row, campo(rs, QStringLiteral("sFECHA"))), m->text(row, campo(rs, QStringLiteral("USUARIO"))),
                       m->text(row, campo(rs, QStringLiteral("ACCION"))), razon);
    // After the editor has gone: the new row shows with the log reloaded.
    QTimer::singleShot(0, this, [this] { FormatoGrid(); });
}

void Auditoria::ImprimeLog(QPagedPaintDevice* device)
{
    QFont f = DBGrid1->font();
    f.setPointSizeF(10);
    f.setBold(true);
    DBGrid1->PageHeaderFont = f;
    DBGrid1->PrintTo(device, EncabezadoImpresionLog, PieImpresionLog);
}

void Auditoria::cmdPrint_Click()
{
    QFont f = DBGrid1->font();
    f.setPointSizeF(10);
    f.setBold(true);
    DBGrid1->PageHeaderFont = f;
    try {
        DBGrid1->PrintData(EncabezadoImpresionLog, PieImpresionLog);
    } catch (const LayerError& e) {
        ReportError(objectName() + QStringLiteral(". cmdPrint_Click."), ToErrorInfo(e));
    }
}

void Auditoria::cmdExport_Click(int i)
{
    const QString archivo = ui::InputBox(QStringLiteral("Al archivo:"), QStringLiteral("Exportar"),
                                         ArchivoExportacion(i == 1, vb::Now()));
    if (vb::Trim(archivo).isEmpty())
        return;
    grid::TDBGrid* grid = i == 0 ? DBGrid1 : DBGrid2;
    grid::GridModel* m = grid->model();
    QList<int> columnas;
    QStringList encabezados;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c).visible) {
            columnas << c;
            encabezados << grid->column(c).caption;
        }
    QList<QStringList> filas;
    for (int r = 0; r < int(m->dataRows()); ++r) {
        QStringList f;
        for (int c : columnas)
            f << m->text(r, c);
        filas << f;
    }
    try {
        vb::VbFile out;
        out.Open(vb::Trim(archivo), vb::OpenMode::Output);
        out.Print(TextoExportacion(encabezados, filas), true);
        out.Close();
    } catch (const LayerError& e) {
        ReportError(objectName() + QStringLiteral(". cmdExport_Click."), ToErrorInfo(e), u'\n' + archivo);
    }
}

void Auditoria::Form_Resize()
{
    const double W = vb::PixelsToTwips(width()) + kMarcoAncho, H = vb::PixelsToTwips(height()) + kMarcoAlto;
    const DisenoAuditoria d = CalculaDisenoAuditoria(W, H, altoLog_, altoAudit_);
    altoLog_ = d.log.height();
    altoAudit_ = d.audit.height();
    lblLog->setGeometry(pixeles(d.lblLog));
    DBGrid1->setGeometry(pixeles(d.log));
    cmdPrint->setGeometry(pixeles(d.cmdPrint));
    cmdExport[0]->setGeometry(pixeles(d.cmdExport0));
    lblAudit->setGeometry(pixeles(d.lblAudit));
    DBGrid2->setGeometry(pixeles(d.audit));
    cmdExport[1]->setGeometry(pixeles(d.cmdExport1));
}

void Auditoria::showEvent(QShowEvent* e)
{
    if (!cargado_) {
        Form_Load();
        Form_Resize();
    }
    QDialog::showEvent(e);
}

void Auditoria::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void Auditoria::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // A box of this window's own (a message, the export name, the
        // printer) does not make its return a new activation: a box shown
        // by the loading itself would otherwise bring the loading back.
        trasCajaPropia_ = false;
        for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
            if (w == this)
                trasCajaPropia_ = true;
        return;
    }
    if (!trasCajaPropia_)
        Form_Activate();
    trasCajaPropia_ = false;
}

} // namespace vt
