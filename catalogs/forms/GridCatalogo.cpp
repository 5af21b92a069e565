#include "catalogs/forms/GridCatalogo.h"

#include "catalogs/NivelesVTC.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/LayerError.h"

#include <QLineEdit>

namespace vt {

grid::TDBGrid* RejillaCatalogo(QWidget* ventana, const QString& nombre, bool editable)
{
    auto* g = new grid::TDBGrid(ventana);
    g->setObjectName(nombre);
    g->setAllowAddNew(editable);
    g->setAllowUpdate(editable);
    g->setAllowDelete(editable);
    return g;
}

int CampoRejilla(const grid::TDBGrid* grid, const QString& nombre)
{
    const db::Recordset& rs = grid->model()->recordset();
    for (int i = 0; rs.isOpen() && i < rs.FieldCount(); ++i)
        if (rs.field(i).Name().compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool AbreDatosGrid(grid::DataControl& data, grid::TDBGrid* grid, const QString& sql, const QVariantList& params,
                   const QString& donde)
{
    data.ConnectionString = Globales().CadenaConfig;
    data.RecordSource = sql;
    data.Parameters = params;
    for (int intento = 0; intento < 2; ++intento) {
        try {
            data.Refresh();
            grid->setRecordset(data.Recordset());
            return true;
        } catch (const LayerError& e) {
            ReportError(donde, ToErrorInfo(e));
        }
    }
    grid->setRecordset(db::Recordset());
    return false;
}

void AplicaColumnas(grid::TDBGrid* grid, const QList<ColumnaVTC>& columnas)
{
    for (int c = 0; c < columnas.size() && c < grid->columnCount(); ++c) {
        const ColumnaVTC& k = columnas[c];
        if (k.campo.isEmpty())
            continue;
        grid::GridColumn& col = grid->column(c);
        col.caption = k.caption;
        if (k.anchoTwips > 0)
            col.widthTwips = k.anchoTwips;
        col.dataWidth = k.largo;
        col.visible = k.visible;
        col.locked = k.soloLectura;
        col.backColor = k.fondo;
        if (k.centrada)
            col.alignment = Qt::AlignHCenter;
        col.valueItems.clear();
        for (const auto& [guardado, mostrado] : k.valores)
            col.valueItems << qMakePair(QVariant(guardado), mostrado);
    }
    grid->columnsChanged();
}

void VaciaFiltros(grid::TDBGrid* grid, bool& filtrando)
{
    filtrando = true;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->filterText(c).isEmpty())
            grid->setFilterText(c, QString());
    filtrando = false;
}

QString FiltroColumnas(grid::TDBGrid* grid, const db::Recordset& rs, bool& filtrando)
{
    QList<CeldaFiltro> celdas;
    for (int c = 0; c < grid->columnCount() && c < rs.FieldCount(); ++c)
        celdas << CeldaFiltro{rs.field(c).Name(), rs.field(c).Type(), grid->filterText(c)};
    const QString filtro = TextoFiltro(celdas);
    filtrando = true;
    for (int c = 0; c < celdas.size(); ++c)
        if (celdas[c].texto != grid->filterText(c)) {
            // The box keeps its cursor before the "%" added for the operator.
            QLineEdit* box = grid->filterBox(c);
            const int cursor = box ? box->cursorPosition() : 0;
            grid->setFilterText(c, celdas[c].texto);
            if (box)
                box->setCursorPosition(cursor);
        }
    filtrando = false;
    return filtro;
}

void AplicaFiltroColumnas(grid::TDBGrid* grid, db::Recordset& rs, const QString& donde, bool& filtrando)
{
    const int col = grid->Col();
    const QString filtro = FiltroColumnas(grid, rs, filtrando);
    try {
        rs.setFilter(filtro);
        Globales().FiltroActivo = filtro;
    } catch (const LayerError& e) {
        const ErrorInfo info = ToErrorInfo(e);
        ReportError(donde, ErrorInfo{info.number, info.source + u'\n' + filtro, info.description});
        VaciaFiltros(grid, filtrando);
        try {
            rs.setFilter(QString());
        } catch (const LayerError&) {
            // Removing a filter parses nothing: it cannot fail.
        }
    }
    grid->model()->refresh();
    if (grid->model()->dataRows() > 0 && col >= 0)
        grid->setCurrentCell(0, col);
}

} // namespace vt
