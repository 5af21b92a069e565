#include "core/selection/SeleccionDatos.h"

#include "core/kinds/CamposHoja.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/Periodos.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Vb.h"

namespace vt {

namespace {

using db::SearchDirection;
namespace bm = db::adbookmark;

qint32 nActual(const db::Recordset& rs)
{
    if (rs.Eof() || rs.Bof())
        return 0;
    return qint32(vb::Val(rs.value(QStringLiteral("N")).toString()));
}

double fechaActual(const db::Recordset& rs)
{
    if (rs.Eof() || rs.Bof())
        return 0;
    return ValorFecha(rs.value(QStringLiteral("FECHA")));
}

// The date as a search literal of the sheet's kind.
QString literalFind(double fecha)
{
    const double dia = vb::Int(fecha);
    return FechaFindSQL(Globales().TipoBD, dia, fecha - dia);
}

bool tieneValor(const db::Recordset& rs, int campo)
{
    return campo < rs.FieldCount() && !rs.field(campo).isNull();
}

// Puts the cursor on the row numbered n (rows are ordered by FECHA, N, so
// the number is looked up, not assumed ascending).
bool irAN(db::Recordset& rs, qint32 n)
{
    rs.Find(QStringLiteral("N = ") + vb::CStr(n), 0, SearchDirection::Forward, bm::First);
    return !rs.Eof();
}

struct Buscador {
    db::Recordset& rs;
    db::Recordset cursor;
    int campo;       // the characteristic's field
    int tamano;      // subgroup size

    // The cursor's row in the clone; false when the grid has none.
    bool alCursor()
    {
        const qint32 n = nActual(cursor);
        return n > 0 && irAN(rs, n);
    }

    qint32 encontrado() const { return rs.Eof() || rs.Bof() ? 0 : nActual(rs); }

    // Walks from the row numbered `desde` counting rows with a value until
    // `meta` of them are passed; the row where the count is reached, or the
    // end of the data. The clone is left on the row returned, whose date
    // the selection keeps.
    qint32 cuenta(qint32 desde, qint64 meta, bool adelante)
    {
        if (desde <= 0 || !irAN(rs, desde))
            return 0;
        qint64 vistos = 0;
        qint32 ultimo = nActual(rs);
        while (!rs.Eof() && !rs.Bof()) {
            ultimo = nActual(rs);
            if (tieneValor(rs, campo) && ++vistos >= meta)
                return ultimo;
            adelante ? rs.MoveNext() : rs.MovePrevious();
        }
        adelante ? rs.MoveLast() : rs.MoveFirst();
        return ultimo;
    }

    qint32 busca(int modo, bool inicio, qint32 desde5)
    {
        auto& p = Parametros().ParamGrafica;
        auto& s = Seleccion();
        switch (modo) {
        case ModoSeleccion::Muestra:
            if (inicio)
                rs.Find(QStringLiteral("N >= ") + vb::CStr(p.MuestraDesde), 0, SearchDirection::Forward, bm::First);
            else
                rs.Find(QStringLiteral("N <= ") + vb::CStr(p.MuestraHasta), 0, SearchDirection::Backward, bm::Last);
            return encontrado();
        case ModoSeleccion::Fecha:
            if (inicio)
                rs.Find(QStringLiteral("FECHA >= ") + literalFind(p.FechaDesde), 0, SearchDirection::Forward, bm::First);
            else
                rs.Find(QStringLiteral("FECHA <= ") + literalFind(p.FechaHasta), 0, SearchDirection::Backward, bm::Last);
            return encontrado();
        case ModoSeleccion::PrimerValor:
            inicio ? rs.MoveFirst() : rs.MoveLast();
            while (!rs.Eof() && !rs.Bof() && !tieneValor(rs, campo))
                inicio ? rs.MoveNext() : rs.MovePrevious();
            return encontrado();
        case ModoSeleccion::Cursor:
            return alCursor() ? nActual(rs) : 0;
        case ModoSeleccion::SubgrupoCursor: {
            if (!alCursor())
                return 0;
            const qint32 a = nActual(rs);
            const qint32 n = qMax(tamano, 1);
            const qint32 atras = (a - 1) % n;
            if (inicio) {
                rs.Move(-atras);
                return encontrado();
            }
            const qint32 resto = n - atras - 1;
            if (rs.RecordCount() >= qint64(a) + resto)
                rs.Move(resto);
            else
                rs.Move(-(atras + 1));
            return encontrado();
        }
        case ModoSeleccion::Subgrupos: {
            const qint64 meta = qint64(inicio ? p.SubgruposDesde : p.SubgruposHasta) * qMax(tamano, 1);
            return cuenta(desde5, qMax<qint64>(meta, 1), !inicio);
        }
        case ModoSeleccion::Periodo: {
            if (!alCursor())
                return 0;
            const double t = fechaActual(rs);
            if (inicio) {
                rs.Find(QStringLiteral("FECHA >= ") + literalFind(InicioUnidad(t, p.UnidadDesde, -p.CantidadDesde)),
                        0, SearchDirection::Forward, bm::First);
            } else {
                rs.Find(QStringLiteral("FECHA < ") + literalFind(InicioUnidad(t, p.UnidadHasta, p.CantidadHasta + 1)),
                        0, SearchDirection::Backward, bm::Last);
            }
            return encontrado();
        }
        case ModoSeleccion::MismoValor: {
            if (cursor.Eof() || cursor.Bof())
                return 0;
            const QString col = inicio ? p.ColumnaDesde : p.ColumnaHasta;
            const QVariant v = cursor.value(col);
            const QString valor = v.isNull() ? QString() : v.toString();
            (inicio ? s.ValorDesde : s.ValorHasta) = valor;
            return GrafRen7(rs, col, valor, inicio ? QStringLiteral("INI") : QStringLiteral("FIN"));
        }
        default:
            return 0;
        }
    }

public:
    // The start of the unit holding t moved by `cantidad` units.
    static double InicioUnidad(double t, int unidad, int cantidad)
    {
        const int y = vb::Year(t), m = vb::Month(t), d = vb::Day(t);
        switch (unidad) {
        case UnidadPeriodo::Minuto:
            return vb::DateSerial(y, m, d) + vb::TimeSerial(vb::Hour(t), vb::Minute(t) + cantidad, 0);
        case UnidadPeriodo::Hora:
            return vb::DateSerial(y, m, d) + vb::TimeSerial(vb::Hour(t) + cantidad, 0, 0);
        case UnidadPeriodo::Dia:
            return vb::DateSerial(y, m, d + cantidad);
        case UnidadPeriodo::Semana: {
            const int desdeLunes = (vb::Weekday(t) + 5) % 7;
            return vb::DateSerial(y, m, d - desdeLunes + 7 * cantidad);
        }
        case UnidadPeriodo::Mes:
            return vb::DateSerial(y, m + cantidad, 1);
        default:
            return vb::DateSerial(y + cantidad, 1, 1);
        }
    }
};

} // namespace

qint32 GrafRen7(db::Recordset& renglones, const QString& columna, const QString& valor, const QString& cual)
{
    try {
        const bool ini = vb::UCase(cual) != u"FIN";
        const db::Field f = renglones.field(columna);
        ini ? renglones.MoveFirst() : renglones.MoveLast();
        while (!renglones.Eof() && !renglones.Bof()) {
            const QVariant v = f.Value();
            if (!v.isNull() && v.toString() == valor)
                return nActual(renglones);
            ini ? renglones.MoveNext() : renglones.MovePrevious();
        }
        return 0;
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("Module1. GrafRen7."), ToErrorInfo(e), QStringLiteral("\n\n"), ui::Icon::Critical);
    }
    return 0;
}

void UbicaRenglones(db::Recordset& renglones, int caracteristica, qint32& ini, qint32& fin)
{
    ini = 0;
    fin = 0;
    auto& p = Parametros().ParamGrafica;
    auto& s = Seleccion();
    try {
        if (!renglones.isOpen() || renglones.RecordCount() <= 0)
            return;
        const auto& car = Globales().Caracteristicas;
        const int tam = caracteristica >= 0 && caracteristica < car.size() ? car[caracteristica].TamSubgrupo : 1;
        db::Recordset cursor = s.HojaDatos.isOpen() ? s.HojaDatos : renglones;
        Buscador b{renglones, cursor, CampoCaracteristica(caracteristica), tam};
        // Every search gives 0 on an error of its own.
        auto busca = [&](int modo, bool inicio, qint32 desde5) -> qint32 {
            try {
                const qint32 r = b.busca(modo, inicio, desde5);
                if (r > 0 && modo != ModoSeleccion::Fecha && modo != ModoSeleccion::MismoValor) {
                    const double f = fechaActual(renglones);
                    (inicio ? p.FechaDesde : p.FechaHasta) = f;
                }
                return r;
            } catch (const LayerError&) {
                return 0;
            }
        };
        if (p.ModoDesde != ModoSeleccion::Subgrupos) {
            ini = busca(p.ModoDesde, true, 0);
            fin = busca(p.ModoHasta, false, ini);
        } else {
            fin = busca(p.ModoHasta, false, p.ModoHasta == ModoSeleccion::Subgrupos ? nActual(cursor) : 0);
            ini = busca(ModoSeleccion::Subgrupos, true, fin);
        }
        if (renglones.Filter().size())
            renglones.setFilter(QString());
    } catch (const LayerError&) {
        // The positioning gives 0 on any error and shows no message of its
        // own: the chart then finds no rows and says so. Rows found before
        // a failure on the way out (clearing the clone's filter) are not
        // trusted either.
        ini = 0;
        fin = 0;
    }
}

namespace {

QString literalSQL(double fecha)
{
    const double dia = vb::Int(fecha);
    return FechaSQL(Globales().TipoBD, dia, fecha - dia);
}

} // namespace

ConsultaAnalisisT ConsultaAnalisis(const QString& tabla, const QString& filtro, const QString& columnas,
                                   const QString& que, int primera, int cuenta)
{
    const auto& p = Parametros().ParamGrafica;
    const auto& s = Seleccion();
    const auto& car = Globales().Caracteristicas;
    ConsultaAnalisisT c;
    if (cuenta > 0) {
        QStringList partes;
        for (int i = 1; i <= cuenta; ++i) {
            const int k = primera + i - 1;
            if (k < 1 || k >= car.size())
                continue;
            partes << QStringLiteral("Select N,") + vb::CStr(i) + QStringLiteral(" AS X,FECHA,TURNO,OPERADOR,BITACORA,") +
                          CampoSQL(car[k].ClaveCar) + QStringLiteral(" from ") + tabla + QStringLiteral(" where (Fecha >= ") +
                          literalSQL(p.FechaDesde) + QStringLiteral(") and (Fecha <= ") + literalSQL(p.FechaHasta) +
                          u')';
        }
        c.sql = partes.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" order by N,X");
        return c;
    }
    const FiltroSQL f = AnalizaFiltro(filtro, ColumnasFiltro(car), Globales().TipoBD);
    if (!f.valido) {
        c.valida = false;
        c.error = f.error;
        return c;
    }
    QString sql = que == u"*" ? QStringLiteral("Select ") + columnas
                              : QStringLiteral("Select N,FECHA,TURNO,OPERADOR,BITACORA,") + que;
    sql += QStringLiteral(" from ") + tabla;
    QString rango = p.ModoDesde != ModoSeleccion::Muestra && p.ModoDesde != ModoSeleccion::MismoValor ? QStringLiteral("((Fecha >= ") + literalSQL(p.FechaDesde)
                                                         : QStringLiteral("((N >= ") + vb::CStr(s.RenglonIni);
    rango += p.ModoHasta != ModoSeleccion::Muestra && p.ModoHasta != ModoSeleccion::MismoValor ? QStringLiteral(") and (Fecha <= ") + literalSQL(p.FechaHasta)
                                                  : QStringLiteral(") and (N <= ") + vb::CStr(s.RenglonFin);
    rango += QStringLiteral("))");
    if (s.SegundoPeriodo)
        rango = u'(' + rango + QStringLiteral(" or ((Fecha >= ") + literalSQL(p.FechaDesde2) +
                QStringLiteral(") and (Fecha <= ") + literalSQL(p.FechaHasta2) + QStringLiteral(")))");
    sql += QStringLiteral(" where ") + rango;
    if (!f.sql.isEmpty())
        sql += QStringLiteral(" and (") + f.sql + u')';
    if (!(Globales().TipoFormato == u"U" && Globales().TipoBD == tipobd::Jet && !f.sql.isEmpty()))
        sql += QStringLiteral(" order by Fecha,N");
    c.sql = sql;
    c.params = f.params;
    return c;
}

bool IniDataProcOK(const QString& cadena, const QString& tabla, const QString& filtro, db::Recordset& resultado,
                   const QString& columnas, const QString& que, int primera, int cuenta, bool unaPasada)
{
    auto& g = Globales();
    auto& s = Seleccion();
    if (cuenta > 0 && primera + cuenta - 1 >= g.Caracteristicas.size() && !g.DerechosUsuario.tiene(Derecho::Monitor)) {
        const QString texto = LangText(39, 27) + QStringLiteral(" (") + vb::CStr(cuenta) + u')';
        if (g.MensaBox)
            g.MensaBox(texto, ui::Icon::Information, 2.5);
        else
            ui::MsgBox(texto, ui::Buttons::Ok, ui::Icon::Information);
        s.SaltaRedibujo = true;
        return false;
    }
    const ConsultaAnalisisT c = ConsultaAnalisis(tabla, filtro, columnas, que, primera, cuenta);
    if (!c.valida) {
        ui::MsgBox(c.error, ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    try {
        resultado = db::Recordset();
        if (!s.ConAnalisis.isOpen() || s.ConAnalisis.ConnectionString() != cadena)
            if (!OpenDBOK(cadena, s.ConAnalisis, true))
                return false;
        if (unaPasada)
            resultado.Open(c.sql, s.ConAnalisis, db::CursorType::ForwardOnly, db::LockType::ReadOnly, c.params);
        else
            resultado.Open(c.sql, s.ConAnalisis, db::CursorType::Keyset, db::LockType::Optimistic, c.params);
        if (!resultado.Eof())
            return true;
        resultado.Close();
        s.ConAnalisis.Close();
        vb::SetMousePointer(vb::pointer::Default);
        return false;
    } catch (const LayerError& e) {
        // The provider's syntax errors add a line and take the exclamation
        // icon; any other error, the runtime's too, is critical.
        const bool sintaxis = e.number() == db::err::Syntax || e.number() == db::err::CannotConvert;
        ReportError(QStringLiteral("Module1. IniDataProcOK%."), ToErrorInfo(e),
                    QStringLiteral("\n\n") + c.sql + (sintaxis ? QStringLiteral("\n") : QString()),
                    sintaxis ? ui::Icon::Exclamation : ui::Icon::Critical);
    }
    vb::SetMousePointer(vb::pointer::Default);
    return false;
}

QString CamposSeleccion(const ArregloCaracteristicas& caracteristicas, const QString& texto)
{
    const qsizetype ultimo = caracteristicas.size() - 1;
    QString out;
    auto agrega = [&](qsizetype i) {
        if (i >= 1 && i <= ultimo)
            out += u'_' + caracteristicas[i].ClaveCar + u'?';
    };
    if (vb::Trim(texto).isEmpty()) {
        for (qsizetype i = 1; i <= ultimo; ++i)
            agrega(i);
        return out;
    }
    for (const QString& parte : vb::Split(texto, QStringLiteral(","))) {
        const qsizetype guion = parte.indexOf(u'-');
        if (guion < 0) {
            agrega(qsizetype(vb::Val(parte)));
            continue;
        }
        const qsizetype a = qsizetype(vb::Val(parte.left(guion)));
        const qsizetype b = qsizetype(vb::Val(parte.mid(guion + 1)));
        for (qsizetype i = a; i <= b && i <= ultimo; ++i)
            agrega(i);
    }
    return out;
}

QString TextoSeleccion(const QList<bool>& marcadas)
{
    QStringList partes;
    const qsizetype n = marcadas.size();
    for (qsizetype i = 0; i < n;) {
        if (!marcadas[i]) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j + 1 < n && marcadas[j + 1])
            ++j;
        partes << (j > i ? vb::CStr(qint64(i + 1)) + u'-' + vb::CStr(qint64(j + 1)) : vb::CStr(qint64(i + 1)));
        i = j + 1;
    }
    return partes.join(u',');
}

std::vector<int> CaracteristicasSeleccionadas(const ArregloCaracteristicas& car, const QString& caractSelec)
{
    std::vector<int> out;
    for (int i = 1; i < car.size(); ++i)
        if (caractSelec.contains(u'_' + car[i].ClaveCar + u'?'))
            out.push_back(i);
    return out;
}

} // namespace vt
