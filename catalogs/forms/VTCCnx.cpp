#include "catalogs/forms/VTCCnx.h"

#include "catalogs/ConexionesIns.h"
#include "catalogs/PasosCatalogo.h"
#include "catalogs/forms/GridCatalogo.h"
#include "catalogs/forms/VTCRep.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace vt {

VTCCnx::VTCCnx(QWidget* parent) : VentanaCatalogo(parent)
{
    setObjectName(QStringLiteral("VTCCnx"));
    setModal(true);
    DBGrid1 = RejillaCatalogo(this, QStringLiteral("DBGrid1"), true);
    // The captions are longer than their narrow columns: they wrap.
    DBGrid1->setHeadingLines(3);
    cmdRepo = new QPushButton(this);
    cmdRepo->setObjectName(QStringLiteral("cmdRepo"));
    DBGrid1->HeadClick = [this](int col) { DBGrid1_HeadClick(col); };
    DBGrid1->FilterChange = [this] { DBGrid1_FilterChange(); };
    DBGrid1->OnAddNew = [this] { DBGrid1_OnAddNew(); };
    DBGrid1->BeforeUpdate = [this](bool& cancel) { DBGrid1_BeforeUpdate(cancel); };
    DBGrid1->Error = [this](qint64 n, int& response, const QString&) { DBGrid1_Error(n, response); };
    DBGrid1->DblClick = [this] { DBGrid1_DblClick(); };
    connect(cmdRepo, &QPushButton::clicked, this, [this] { cmdRepo_Click(); });
    resize(forms::Px(12000), forms::Px(6000));
}

VTCCnx::~VTCCnx() = default;

void VTCCnx::Form_Load()
{
    setWindowTitle(LangText(0, 61));
    cmdRepo->setText(LangText(0, 46));
    Orden = OrdenInicialIns();
    Form_Resize();
}

void VTCCnx::Form_Activate()
{
    FormatoGrid(0);
}

void VTCCnx::FormatoGrid(int col)
{
    vb::HourglassPointer reloj;
    TratoPasos trato;
    trato.salta = {errcat::UsoNulo};
    trato.icono = ui::Icon::Critical;
    trato.otraVez = true;
    const bool hecho = EjecutaPasos(
        QStringLiteral("VTCCnx. FormatoGrid."),
        {[this] {
             DBGrid1->ResetColumns();
             VaciaFiltros(DBGrid1, filtrando_);
         },
         [this] {
             Data1.ConnectionString = Globales().CadenaConfig;
             Data1.RecordSource = ConsultaIns(Orden);
             Data1.Refresh();
             DBGrid1->setRecordset(Data1.Recordset());
         },
         [this] { ColumnasGrid(); }, [this] { DBGrid1->setFilterBar(true); },
         [this, col] {
             if (DBGrid1->columnCount() > 0)
                 DBGrid1->setCurrentCell(0, std::clamp(col, 0, DBGrid1->columnCount() - 1));
         }},
        trato);
    // Rows of an earlier query are not shown as if they were read now.
    if (!hecho && !Data1.Recordset().isOpen())
        DBGrid1->setRecordset(db::Recordset());
}

void VTCCnx::ColumnasGrid()
{
    const db::Recordset& rs = Data1.Recordset();
    if (!rs.isOpen())
        return;
    QStringList campos;
    for (int i = 0; i < rs.FieldCount(); ++i)
        campos << rs.field(i).Name();
    const int cinic = CampoRejilla(DBGrid1, QStringLiteral("INSCINIC"));
    const QList<ColumnaIns> cols = ColumnasIns(campos, cinic >= 0 ? int(rs.field(cinic).DefinedSize()) : 50);
    QList<ColumnaVTC> columnas;
    for (const ColumnaIns& c : cols)
        columnas << c.columna;
    AplicaColumnas(DBGrid1, columnas);
    // DTR and RTS are check boxes; a value list is chosen from its list.
    for (int c = 0; c < cols.size() && c < DBGrid1->columnCount(); ++c) {
        grid::GridColumn& g = DBGrid1->column(c);
        if (cols[c].casilla)
            g.presentation = grid::GridColumn::Presentation::CheckBox;
        else if (!cols[c].columna.valores.isEmpty())
            g.presentation = grid::GridColumn::Presentation::ComboBox;
    }
    DBGrid1->columnsChanged();
}

void VTCCnx::DBGrid1_HeadClick(int col)
{
    const db::Recordset& rs = Data1.Recordset();
    if (!rs.isOpen() || col < 0 || col >= rs.FieldCount())
        return;
    Orden = CambiaOrden(Orden, rs.field(col).Name());
    FormatoGrid(col);
}

void VTCCnx::DBGrid1_FilterChange()
{
    db::Recordset& rs = Data1.Recordset();
    if (filtrando_ || !rs.isOpen())
        return;
    AplicaFiltroColumnas(DBGrid1, rs, QStringLiteral("VTCCnx. DBGrid1_FilterChange"), filtrando_);
}

void VTCCnx::DBGrid1_OnAddNew()
{
    // A new row starts with the connection's usual settings, stored with
    // its first cell.
    QList<QPair<int, QVariant>> valores;
    for (const auto& [campo, valor] : ValoresNuevaIns())
        if (const int c = CampoRejilla(DBGrid1, campo); c >= 0)
            valores << qMakePair(c, valor);
    DBGrid1->SetNewRowValues(valores);
}

void VTCCnx::DBGrid1_BeforeUpdate(bool& cancel)
{
    const int fila = DBGrid1->PendingRow(), escrita = DBGrid1->PendingCol();
    grid::GridModel* m = DBGrid1->model();
    auto celda = [&](int c) {
        const QVariant v = c == escrita ? DBGrid1->PendingValue() : m->value(fila, c);
        return v.isNull() ? QString() : v.toString();
    };
    const QString tecleada = celda(0);
    QString aviso;
    const std::optional<QString> clave = ChequeaClaveIns(tecleada, &aviso);
    if (!clave) {
        ui::MsgBox(aviso, ui::Buttons::Ok, ui::Icon::Exclamation);
        cancel = true;
        return;
    }
    QList<QPair<int, QVariant>> otras;
    auto pon = [&](int c, const QString& v) {
        if (c == escrita)
            DBGrid1->setPendingValue(v);
        else if (celda(c) != v)
            otras << qMakePair(c, QVariant(v));
    };
    pon(0, *clave);
    const int desc = CampoRejilla(DBGrid1, QStringLiteral("INSDESCR"));
    if (desc >= 0 && vb::Trim(celda(desc)).isEmpty())
        pon(desc, tecleada);
    if (!otras.isEmpty())
        m->setPendingCells(fila, otras);
}

void VTCCnx::DBGrid1_Error(qint64 dataError, int& response)
{
    if (dataError == 32) {
        // The grid shows its own message; the rows are read anew.
        try {
            Data1.Recordset().Requery();
        } catch (const LayerError& e) {
            ReportError(QStringLiteral("VTCCnx. DBGrid1_Error"), ToErrorInfo(e));
        }
        DBGrid1->Refresh();
    } else if (dataError == -3702) {
        DBGrid1->Refresh();
        response = 0;
    }
}

void VTCCnx::DBGrid1_DblClick()
{
    const int fila = DBGrid1->Row();
    const int clave = CampoRejilla(DBGrid1, QStringLiteral("INSCLAVE"));
    if (fila < 0 || fila >= DBGrid1->model()->dataRows() || clave < 0)
        return;
    if (Destino.txtConex)
        Destino.txtConex->setText(DBGrid1->model()->value(fila, clave).toString());
    // Choosing the option runs its click handler, which enables the
    // instrument's controls.
    if (Destino.optCaptu1 && !Destino.optCaptu1->isChecked())
        Destino.optCaptu1->click();
}

void VTCCnx::cmdRepo_Click()
{
    if (!rep_)
        rep_ = new VTCRep(this);
    rep_->Reporte = QStringLiteral("VTIns");
    rep_->exec();
    Form_Activate();
}

void VTCCnx::resizeEvent(QResizeEvent* e)
{
    VentanaCatalogo::resizeEvent(e);
    Form_Resize();
}

void VTCCnx::Form_Resize()
{
    const int w = vb::PixelsToTwips(width()), h = vb::PixelsToTwips(height());
    forms::PlaceTwips(DBGrid1, 120, 120, std::max(0, w - 255), std::max(0, h - 1110));
    forms::PlaceTwips(cmdRepo, std::max(0, w - 1440), std::max(0, h - 900), 1230, 360);
}

} // namespace vt
