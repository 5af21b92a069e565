#include "catalogs/forms/VTCESP.h"

#include "catalogs/ConfiguracionCxP.h"
#include "catalogs/PasosCatalogo.h"
#include "catalogs/forms/GridCatalogo.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/LayerError.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QResizeEvent>

#include <algorithm>

namespace vt {

namespace {

const QString kGenerico = QStringLiteral("***");

} // namespace

VTCESP::VTCESP(QWidget* parent) : VentanaCatalogo(parent)
{
    setObjectName(QStringLiteral("VTCESP"));
    setModal(true);
    DBGrid1 = RejillaCatalogo(this, QStringLiteral("DBGrid1"), true);
    DBGrid1->setHeadingLines(2);
    DBGrid1->HeadClick = [this](int col) { FormatoGrid(col); };
    DBGrid1->BeforeColUpdate = [this](int col, const QVariant&, bool& cancel) { AntesDeEscribir(col, cancel); };
    DBGrid1->RowColChange = [this](int, int) { FilaNueva(); };
    DBGrid1->KeyDown = [this](int& key, int) {
        if (key == Qt::Key_Delete && !DBGrid1->Editing()) {
            key = 0;
            Borra();
        }
    };
    resize(vb::TwipsToPixels(13000), vb::TwipsToPixels(4200));
}

VTCESP::~VTCESP() = default;

void VTCESP::Form_Activate()
{
    FormatoGrid(0);
}

void VTCESP::Form_Load()
{
    setWindowTitle(LangText(0, 75));
    Orden = QStringLiteral("ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA ASC");
}

void VTCESP::FormatoGrid(int col)
{
    vb::HourglassPointer reloj;
    TratoPasos trato;
    trato.salta = {errcat::UsoNulo};
    trato.icono = ui::Icon::Critical;
    const bool hecho = EjecutaPasos(QStringLiteral("VTCESP. FormatoGrid."),
                                    {[this] {
                                         const EstadoGlobal& g = Globales();
                                         Data1.ConnectionString = g.CadenaConfig;
                                         Data1.RecordSource = QStringLiteral("Select * from ESP where ESPMAQUI=? and "
                                                                             "ESPPRODU=? and ESPCARAC=? order by ")
                                             + Orden;
                                         Data1.Parameters = {Maquina, Proceso, Caracteristica};
                                         Data1.CursorType = db::CursorType::Static;
                                         Data1.LockType = db::LockType::Optimistic;
                                         Data1.Refresh();
                                         DBGrid1->setRecordset(Data1.Recordset());
                                     },
                                     [this] { ColumnasGrid(); },
                                     [this, col] {
                                         // Record selectors on, so that a row can be chosen whole for Delete.
                                         DBGrid1->split(0)->setRecordSelectors(true);
                                         const int filas = int(DBGrid1->model()->dataRows());
                                         DBGrid1->setCurrentCell(
                                             filas > 0 ? 0 : filas,
                                             std::clamp(col, 0, std::max(0, DBGrid1->columnCount() - 1)));
                                         FilaNueva();
                                     }},
                                    trato);
    // Rows of an earlier query are not shown as if they were read now.
    if (!hecho && !Data1.Recordset().isOpen())
        DBGrid1->setRecordset(db::Recordset());
}

void VTCESP::ColumnasGrid()
{
    const EstadoGlobal& g = Globales();
    const auto clave = [](int texto, int ancho) {
        return LangText(texto, 0) + QStringLiteral(" (") + vb::CStr(ancho) + u')';
    };
    struct Col {
        const char* campo;
        int ancho;
        QString caption;
        int largo;
    };
    const QList<Col> cols = {
        {"ESPMAQUI", 1050, clave(18, g.AnchoClaveMaq), g.AnchoClaveMaq},
        {"ESPPRODU", 1800, clave(19, g.AnchoClavePro), g.AnchoClavePro},
        {"ESPCARAC", 1200, clave(21, g.AnchoClaveCar), g.AnchoClaveCar},
        {"ESPFECHA", 2040, LangText(1, 75) + QStringLiteral(" (25)"), 25},
        {"ESPLINFE", 1200, LangText(2, 75) + QStringLiteral(" A"), 9},
        {"ESPLMEDE", 1200, LangText(3, 75) + QStringLiteral(" A"), 9},
        {"ESPLSUPE", 1200, LangText(4, 75) + QStringLiteral(" A"), 9},
        {"ESPLINEB", 1200, LangText(2, 75) + QStringLiteral(" B"), 9},
        {"ESPLMEEB", 1200, LangText(3, 75) + QStringLiteral(" B"), 9},
        {"ESPLSUEB", 1200, LangText(4, 75) + QStringLiteral(" B"), 9},
        {"ESPLINEC", 1200, LangText(2, 75) + QStringLiteral(" C"), 9},
        {"ESPLMEEC", 1200, LangText(3, 75) + QStringLiteral(" C"), 9},
        {"ESPLSUEC", 1200, LangText(4, 75) + QStringLiteral(" C"), 9},
        {"ESPLINFN", 1200, LangText(5, 75), 9},
        {"ESPLMEDN", 1200, LangText(6, 75), 9},
        {"ESPLSUPN", 1200, LangText(7, 75), 9},
    };
    for (const Col& c : cols) {
        const int i = CampoRejilla(DBGrid1, QLatin1String(c.campo));
        if (i < 0 || i >= DBGrid1->columnCount())
            continue;
        grid::GridColumn& k = DBGrid1->column(i);
        k.widthTwips = c.ancho;
        k.caption = c.caption;
        k.dataWidth = c.largo;
    }
    DBGrid1->columnsChanged();
}

void VTCESP::FilaNueva()
{
    grid::GridModel* m = DBGrid1->model();
    if (!m->hasRecordset() || !DBGrid1->onNewRowLine() || m->pendingRow() == DBGrid1->Row())
        return;
    // The new row starts with the window's keys and the default limits; the
    // date is the user's.
    QList<QPair<int, QVariant>> celdas;
    for (const auto& [campo, valor] : FilaNuevaESP(Maquina, Proceso, Caracteristica)) {
        const int i = CampoRejilla(DBGrid1, campo);
        if (i >= 0)
            celdas << qMakePair(i, valor);
    }
    m->setPendingCells(DBGrid1->Row(), celdas);
    m->rowChanged(DBGrid1->Row());
}

void VTCESP::AntesDeEscribir(int col, bool& cancel)
{
    const db::Recordset& rs = DBGrid1->model()->recordset();
    if (!rs.isOpen() || col < 0 || col >= rs.FieldCount())
        return;
    const QString campo = rs.field(col).Name().toUpper();
    // The key columns keep only their valid characters ("***" stands for
    // every machine or product).
    if (campo == QLatin1String("ESPMAQUI") || campo == QLatin1String("ESPPRODU") || campo == QLatin1String("ESPCARAC")) {
        QString clave = DBGrid1->PendingValue().toString();
        const bool car = campo == QLatin1String("ESPCARAC");
        if (car || vb::Trim(clave) != kGenerico) {
            Validar(clave, CaracteresValidos(car));
            DBGrid1->setPendingValue(clave);
        }
    }
    const int fila = DBGrid1->PendingRow();
    const std::optional<QString> motivo = RevisaFilaESP([&](const QString& nombre) -> QVariant {
        const int i = CampoRejilla(DBGrid1, nombre);
        if (i == col)
            return DBGrid1->PendingValue();
        return i < 0 ? QVariant() : DBGrid1->model()->value(fila, i);
    });
    if (motivo) {
        ui::MsgBox(*motivo, ui::Buttons::Ok, ui::Icon::Exclamation);
        cancel = true;
    }
}

void VTCESP::Borra()
{
    const int fila = DBGrid1->Row();
    if (fila < 0 || fila >= DBGrid1->model()->dataRows())
        return;
    if (ui::MsgBox(LangText(8, 75), ui::Buttons::YesNo, ui::Icon::Question, QString(), 2) != ui::Answer::Yes)
        return;
    try {
        DBGrid1->model()->deleteRow(fila);
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("VTCESP. DBGrid1_KeyDown."), ToErrorInfo(e));
    }
}

void VTCESP::resizeEvent(QResizeEvent* e)
{
    VentanaCatalogo::resizeEvent(e);
    Form_Resize();
}

void VTCESP::Form_Resize()
{
    DBGrid1->setGeometry(0, 0, std::max(0, width() - vb::TwipsToPixels(225)), std::max(0, height() - vb::TwipsToPixels(600)));
}

} // namespace vt
