/*
 * Lays out a data grid for one sheet in a single pass: it resets the columns and strips extra
 * splits, sets six reserved columns, then the characteristic columns with their drop-down lists,
 * and last the splits, column visibility, colours and starting cell. The small functions ahead of
 * it hold the masking and sizing rules and touch no grid. A stage number advances with the work
 * and goes into the message when a database error stops it.
 */
#include "sheet/InitTabla.h"

#include "core/kinds/CamposHoja.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

// The stages an error message names.
enum Etapa { ReinicioRejilla = 4, SplitsQuitados = 6, ColumnasReservadasEtapa = 15, ColumnasCar = 23, SplitsColores = 37 };


} // namespace

// The first six places of a long mask are the reserved columns, the rest the characteristics. With
// 5 characteristics, 2 of them frozen and no audit view, the second mask is 000000110 and the
// third 00000000111, so the third characteristic opens the scrolling split.
QStringList MascarasSplits(int numCaracteristicas, bool fijar, int fijas, bool auditoria)
{
    const QString todas(numCaracteristicas, u'1');
    if (!fijar)
        return auditoria ? QStringList{QStringLiteral("1"), QStringLiteral("011100") + todas}
                         : QStringList{QStringLiteral("111100"), QStringLiteral("000000") + todas};
    const QString primera = (auditoria ? QStringLiteral("011100") : QStringLiteral("000000")) + QString(fijas, u'1')
        + u'0';
    // The closing 1 is the first characteristic that is not frozen, so at least one must exist.
    // With as many frozen as there are characteristics, the mask would run one place past the last
    // column; InitTabla drops the freezing before that.
    const QString resto = QStringLiteral("000000") + QString(fijas, u'0') + u'1';
    // The last split shows every column after the frozen ones.
    return {auditoria ? QStringLiteral("1") : QStringLiteral("111100"), primera,
            resto + QString(std::max(0, numCaracteristicas - fijas - 1), u'1')};
}

// Nine rows give 3000 twips and ten would give 3240, the height at which growth stops, so longer
// lists keep that size.
int AltoDropDown(int filas)
{
    return filas <= 9 ? filas * 240 + 840 : 3240;
}

int AnchoColumnaCaracteristica(int anchoColumna)
{
    return anchoColumna <= 9 ? 1380 : anchoColumna <= 14 ? 2070 : 3450;
}

// Languages 1 to 3 show the month by name; any other number falls back to the all-numeric form.
QString FormatoFechaRejilla(int idioma)
{
    return idioma >= 1 && idioma <= 3 ? QStringLiteral("d-mmm-yyyy  hh:mm:ss") : QStringLiteral("yyyy-mm-dd  hh:mm:ss");
}

// A list name made only of blanks counts as none, so InitTabla does not query AXC with an empty
// code.
bool ConListaDesplegable(const RegCaracteristica& c)
{
    return (c.TipoAnalisis == QLatin1String("D") || c.TipoAnalisis == QLatin1String("L"))
        && c.ModoCaptura == QLatin1String("M") && !vb::Trim(c.ListaValores).isEmpty();
}

void InitTabla(grid::TDBGrid& grid, const ArregloCaracteristicas& car, OpcionesTabla& op, db::Conexion& config,
               const QString& formulario)
{
    int etapa = ReinicioRejilla;
    try {
        grid.ResetColumns();
        grid.setAllowAddNew(!op.esUnion);
        grid.setAllowUpdate(!op.esUnion);
        grid.setAllowDelete(!op.esUnion);
        etapa = SplitsQuitados;
        // Split 0 stays and is reused when the masks are applied further down.
        while (grid.splitCount() > 1)
            grid.removeSplit(grid.splitCount() - 1);

        etapa = ColumnasReservadasEtapa;
        const int columnas = grid.columnCount();
        struct Reservada {
            int item;       // language item of the caption, 0 unchanged, -1 "Flags"
            int ancho;
            int largo;
        };
        // Entries follow grid columns 0 to 5. A width of 0 leaves the column's width alone, but
        // the entry length is set regardless.
        const Reservada reservadas[6] = {{44, 840, 7}, {45, 2205, 21}, {47, 315, 1}, {48, 1260, 8}, {0, 0, 0},
                                         {-1, 945, 5}};
        for (int c = 0; c < 6 && c < columnas; ++c) {
            grid::GridColumn& col = grid.column(c);
            const Reservada& r = reservadas[c];
            if (r.item > 0)
                col.caption = LangText(r.item, 0);
            else if (r.item < 0)
                col.caption = QStringLiteral("Flags");
            if (r.ancho > 0)
                col.widthTwips = r.ancho;
            col.dataWidth = r.largo;
        }
        if (columnas > 1)
            grid.column(1).numberFormat = FormatoFechaRejilla(op.idioma);

        etapa = ColumnasCar;
        int enUso = 0;
        // Element 0 is unused, so a size of 6 means 5 characteristics.
        const int num = int(car.size()) - 1;
        for (int i = 1; i <= num && CampoCaracteristica(i) < columnas; ++i) {
            const RegCaracteristica& c = car[i];
            grid::GridColumn& col = grid.column(CampoCaracteristica(i));
            col.caption = c.Descripciones[std::size_t(std::clamp(op.idioma, 1, 7))];
            col.widthTwips = AnchoColumnaCaracteristica(c.AnchoColumna);
            // Cleared first, so a column whose list turns out empty, or comes after the limit, is
            // not left tied to a drop-down.
            col.dropDown = 0;
            if (c.TipoAnalisis == QLatin1String("V") || c.TipoAnalisis == QLatin1String("A")) {
                col.dataWidth = c.AnchoColumna;
                col.numberFormat = vb::Trim(c.FormatoValor);
            } else if (c.TipoAnalisis == QLatin1String("D") || c.TipoAnalisis == QLatin1String("L")) {
                col.dataWidth = c.AnchoColumna;
            }
            if (!ConListaDesplegable(c))
                continue;
            if (enUso >= grid::TDBGrid::MaxDropDowns) {
                ui::MsgBox(c.ClaveCar + QStringLiteral(". Only 16 DataDrops allowed."), ui::Buttons::Ok,
                           ui::Icon::Information);
                continue;
            }
            // The list's code is bound, never written into the statement.
            db::Recordset lista;
            lista.Open(QStringLiteral("Select AXCClave, AXCDesc") + vb::CStr(double(op.idioma))
                           + QStringLiteral(", AXCValor from AXC where AXCTabla=? order by AXCClave"),
                       config, db::CursorType::Static, db::LockType::ReadOnly, {vb::Trim(c.ListaValores)});
            if (lista.RecordCount() <= 0)
                continue; // the pair stays free for the next column
            // The number is taken only once the list is known to have rows. Drop-downs count from
            // 1, which leaves 0 to mean none.
            grid::TDBDropDown* d = grid.dropDown(++enUso);
            d->setRecordset(lista);
            // These three columns follow the order of the Select: code, description, value.
            QList<grid::GridColumn>& dc = d->model()->columns();
            dc[0].caption = LangText(8, 44);
            dc[0].widthTwips = 1020;
            dc[1].caption = LangText(14, 50);
            dc[1].widthTwips = 3000;
            dc[2].caption = QStringLiteral("Value");
            dc[2].widthTwips = 600;
            d->model()->columnsChanged();
            d->setSizeTwips(4935, AltoDropDown(int(lista.RecordCount())));
            col.dropDown = enUso;
        }

        etapa = SplitsColores;
        // Freezing every characteristic would leave nothing for the last split. The change is made
        // in the caller's options, so the caller sees that freezing was dropped.
        if (op.fijas >= num)
            op.fijar = false;
        const QStringList mascaras = MascarasSplits(num, op.fijar, op.fijas, op.auditoria);
        for (int s = 0; s < mascaras.size(); ++s) {
            grid::GridSplit* split = s < grid.splitCount() ? grid.split(s) : grid.addSplit();
            split->setMask(mascaras[s]);
            split->setRecordSelectors(s == 0);
            // Split 0 is locked in every layout, and a union sheet locks all of them.
            split->setLocked(s == 0 || (s == 1 && op.auditoria) || op.esUnion);
        }
        // PesoPromedio hides the columns whose set E is the "not measured"
        // pair (1, -1) or (0, 0), except the order and operator data.
        for (int i = 1; i <= num && CampoCaracteristica(i) < columnas; ++i) {
            const RegCaracteristica& c = car[i];
            const QString clave = c.ClaveCar.toUpper();
            const bool reservada = clave == QLatin1String("PEDIDO") || clave == QLatin1String("HORAAC")
                || clave == QLatin1String("OPERAD") || clave == QLatin1String("MAQCORT");
            const bool sinMedida = (c.EspSup == 1 && c.EspInf == -1) || (c.EspSup == 0 && c.EspInf == 0);
            // Written for both outcomes, so a column hidden by an earlier layout shows again when
            // the condition no longer holds.
            grid.column(CampoCaracteristica(i)).visible = !(op.pesoPromedio && !reservada && sinMedida);
        }
        grid.columnsChanged();
        // Each split starts at the first column its mask shows: 1 in the audit view, otherwise 6,
        // the first characteristic. With 2 frozen, the third split starts at column 8.
        if (grid.splitCount() > 1)
            grid.split(1)->setLeftCol(op.auditoria ? 1 : 6);
        if (grid.splitCount() > 2)
            grid.split(2)->setLeftCol(op.fijas + 6);
        grid.setColors(op.fondo, op.texto);
        if (grid.model()->rowCount() > 0 && columnas > 6)
            grid.setCol(6);
        grid.show();
    } catch (const db::DbException& e) {
        // The grid keeps whatever was set before the failure; the later steps, grid.show() among
        // them, are not reached.
        ReportError(formulario + QStringLiteral(". InitTabla."), ToErrorInfo(e),
                    QStringLiteral("\n\nLínea ") + vb::CStr(double(etapa)), ui::Icon::Critical);
    }
}

} // namespace vt
