// The recalculation of computed columns over a range of rows (MRecalc).

#include "mainwin/VLTRMain.h"

#include "core/Errores.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "mainwin/DialRCal.h"
#include "platform/db/Transaccion.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "sheet/Recalculo.h"

#include <QAction>

namespace vt {

namespace {

// The dialog borrows the columns of the data selection; every way out of
// the command gives them back, so later charts keep the user's own.
class ColumnasPrestadas {
public:
    ColumnasPrestadas() : guardadas_(Parametros().ParamGrafica.ColumnasSel) {}
    ~ColumnasPrestadas()
    {
        Parametros().ParamGrafica.ColumnasSel = guardadas_;
        Seleccion().CaractSelec = CamposSeleccion(Globales().Caracteristicas, guardadas_);
    }
    ColumnasPrestadas(const ColumnasPrestadas&) = delete;
    ColumnasPrestadas& operator=(const ColumnasPrestadas&) = delete;

private:
    QString guardadas_;
};

} // namespace

void VLTRMain::MRecalc_Click()
{
    EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    ColumnasPrestadas prestadas;
    const QString n = Table2->onNewRowLine() || Table2->Row() < 0
        ? QString()
        : Table2->model()->value(Table2->Row(), 0).toString(); // Qt form: N as stored
    {
        DialRCal d(n, Table2->Col() - 5, this);
        if (PreguntaRecalculo)
            PreguntaRecalculo(d);
        else
            d.exec();
    }
    if (s.RenglonIni == 0 || s.RenglonFin == 0)
        return;
    vb::SetMousePointer(vb::pointer::Hourglass);
    s.CaractSelec = CamposSeleccion(g.Caracteristicas, Parametros().ParamGrafica.ColumnasSel);
    QString ultimoSql;
    try {
        db::Conexion& con = Data2.Connection();
        FormulaContext ctx;
        FillFormulaContext(ctx, g.Caracteristicas.mid(1), &g.HistEspecificaciones);
        ctx.Config = g.ConConfig;
        ctx.FondoTSTV = PerfilCliente.FondoTSTV;
        ctx.EstacionActual = g.EstacionActual;
        // One transaction: a failure part-way leaves the sheet as it was.
        db::Transaccion t(con);
        for (int i = 1; i < g.Caracteristicas.size(); ++i) {
            const RegCaracteristica& c = g.Caracteristicas[i];
            if (!EsCalculada(c) || !s.CaractSelec.contains(u'_' + vb::Trim(c.ClaveCar) + u'?'))
                continue;
            Table2->setCol(i + 5);
            switch (ClaseDe(c.FormulaCompilada)) {
            case ClaseRecalculo::Ninguna:
                break;
            case ClaseRecalculo::Rejilla: {
                // Functions over previous rows read the rows the grid holds.
                db::Recordset& rs = Data2.Recordset();
                ctx.Datos = rs;
                RecalculaFilas(ctx, rs, c, i, s.RenglonIni, s.RenglonFin);
                if (rs.RecordCount() > 0)
                    rs.MoveLast();
                break;
            }
            case ClaseRecalculo::Simple: {
                // A formula of its own row: every row of the range in the
                // sheet, loaded in the grid or not.
                RecalculaRango(ctx, con, g.TablaDatos, c, i, s.RenglonIni, s.RenglonFin, &ultimoSql);
                break;
            }
            }
        }
        t.commit();
        ++s.CambiosHoja;
        RefrescaTabla2();
    } catch (const LayerError& e) {
        vb::SetMousePointer(vb::pointer::Default);
        try {
            RefrescaTabla2();
        } catch (const LayerError&) {
            // The error below is the one to show.
        }
        ReportError(objectName() + QStringLiteral(". MRecalc_Click."), ToErrorInfo(e), u'\n' + ultimoSql,
                    ui::Icon::Critical);
        return;
    }
    vb::SetMousePointer(vb::pointer::Default);
}

} // namespace vt
