#include "charts/forms/Colectivos.h"

#include "charts/forms/DialHCol.h"
#include "core/ConexionBD.h"
#include "core/EstadoSeleccion.h"
#include "core/Estadistica.h"
#include "core/Globales.h"
#include "core/ParamGrafica.h"
#include "core/Periodos.h"
#include "core/SeleccionDatos.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

namespace vt {

QList<EstratoVentana> LeeEstratosVentana(ContextoVentana& c, int colAbs, const QString& filtro,
                                         const QString& columnaExtremos, int& sentencias)
{
    QList<EstratoVentana> out;
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    if (!c.ConVentana.isOpen() || c.ConVentana.ConnectionString() != c.CadenaVentana)
        if (!OpenDBOK(c.CadenaVentana, c.ConVentana, true))
            return out;
    qint32 ini = 0, fin = 0;
    if (Seleccion().ClonHojaDatos.isOpen())
        UbicaRenglones(Seleccion().ClonHojaDatos, colAbs, ini, fin);
    if (ini <= 0 || fin <= 0) {
        db::Recordset r;
        r.Open(QStringLiteral("Select Min(N) as INI, Max(N) as FIN from ") + c.TablaVentana
                   + QStringLiteral(" where (Fecha >= ?) and (Fecha <= ?)"),
               c.ConVentana, db::CursorType::ForwardOnly, db::LockType::ReadOnly,
               {vb::FromDate(pg.FechaDesde), vb::FromDate(pg.FechaHasta)});
        ++sentencias;
        if (!r.Eof()) {
            ini = r.value(QStringLiteral("INI")).toInt();
            fin = r.value(QStringLiteral("FIN")).toInt();
        }
        r.Close();
    }
    const ConsultaEstratosT q = ConsultaEstratos(c.TablaVentana, ini, fin, filtro, columnaExtremos);
    if (!q.error.isEmpty()) {
        ui::MsgBox(q.error, ui::Buttons::Ok, ui::Icon::Exclamation);
        return out;
    }
    if (q.sql.isEmpty())
        return out;
    db::Recordset r;
    r.Open(q.sql, c.ConVentana, db::CursorType::ForwardOnly, db::LockType::ReadOnly, q.params);
    ++sentencias;
    for (; !r.Eof(); r.MoveNext()) {
        EstratoVentana e;
        e.valor = QVariant(r.value(QStringLiteral("ESTRATO")).toString());
        e.cuenta = r.value(QStringLiteral("CUENTA")).toLongLong();
        if (!columnaExtremos.isEmpty()) {
            e.maxi = r.value(QStringLiteral("MAXI"));
            e.mini = r.value(QStringLiteral("MINI"));
        }
        out << e;
    }
    r.Close();
    return out;
}

std::vector<double> ValoresColumna(db::Recordset& rs, const QString& campo, int posicion)
{
    std::vector<double> v;
    if (!rs.isOpen())
        return v;
    int i = posicion;
    for (int k = 0; i < 0 && k < rs.FieldCount(); ++k)
        if (rs.field(k).Name().compare(vb::Trim(campo), Qt::CaseInsensitive) == 0)
            i = k;
    if (i < 0)
        return v;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        double x = 0;
        if (rs.number(i, &x)) {
            v.push_back(x);
            continue;
        }
        const QVariant q = rs.value(i);
        if (!q.isNull())
            v.push_back(NuloACero(q));
    }
    return v;
}

QString SubformatoUnion(const QString& columna)
{
    EstadoGlobal& g = Globales();
    if (!g.ConConfig.isOpen())
        return QString();
    db::Recordset r;
    r.Open(QStringLiteral("Select CXF.*, FRMTIPO from CXF inner join FRM on CXF.CXFFORMA = FRM.FRMCLAVE"
                          " where FRMTIPO='U' and CXFPOSIC=1 and CXFCARAC=?"),
           g.ConConfig, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {columna});
    const QString f = r.Eof() ? QString() : vb::Trim(r.value(QStringLiteral("CXFFORMA")).toString());
    r.Close();
    return f;
}

bool OpcionesColectivas(QWidget* parent, const QString& tipGra, ArregloCaracteristicas& c, int idx,
                        const QList<int>& graficadas)
{
    if (idx < 1)
        idx = graficadas.isEmpty() ? 0 : graficadas.first();
    if (idx < 1 || idx >= c.size())
        return false;
    DialHCol d(parent);
    d.TipGra = tipGra;
    d.TamSG = std::max<int>(1, c[idx].TamSubgrupo);
    d.CaracLista = ListaCaracteristicasOpciones(c).join(QString());
    d.exec();
    c[idx].TamSubgrupo = static_cast<qint16>(std::clamp(d.TamSG, 1, 32767));
    return true;
}

} // namespace vt
