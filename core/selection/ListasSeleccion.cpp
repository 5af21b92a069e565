/*
 * Drives the selection that goes from user to station, machine, product and format. For a level it
 * supplies the list query with its bound values, the key to preselect, the message for an empty
 * list, and the picture with its labels and colours. EligeNivel stores a chosen station, machine
 * or product in Globales and Principal, and the queries and pictures of the next level read it
 * from there, so the levels must be chosen from the top down. A choice can also bring stored keys
 * for lower levels, which ClavePreseleccion then offers.
 */
#include "core/selection/ListasSeleccion.h"

#include "core/config/Colores.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/Utilidades.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>

namespace vt {

// One instance serves the whole process and is built on the first call. It is returned by
// reference, so what EligeNivel writes is what ImagenMapa later reads.
EstadoPrincipal& Principal()
{
    static EstadoPrincipal e;
    return e;
}

QString FilaLista::texto() const
{
    return clave + QStringLiteral("  ") + descripcion;
}

namespace {

// Null becomes an empty text, so callers can trim and compare without a null test.
QString Texto(const db::Recordset& rs, const QString& col)
{
    const QVariant v = rs.value(col);
    return v.isNull() ? QString() : v.toString();  // Qt form: catalog text columns
}

} // namespace

// The language number completes the description column's name: language 2 reads ESTDESC2. The key
// must stay the first column and the description the second, because LeeLista reads them by
// position. Except for users, each query has one ? that ValoresLista fills for the same level, so
// the two switches must change together.
QString ConsultaLista(Nivel n, int idioma, const QString& orden)
{
    const QString l = vb::CStr(idioma);
    switch (n) {
    case Nivel::Usuario:
        return QStringLiteral("Select USUCLAVE, USUDESCR from USU where USUSSTAT < '2' order by USUCLAVE");
    case Nivel::Estacion:
        return QStringLiteral("Select ESTCLAVE,ESTDESC") + l
             + QStringLiteral(" from EXU,EST where EXUUSUAR=? and EXUESTAC=ESTCLAVE order by EXUESTAC");
    case Nivel::Maquina:
        // '***' is the key that marks generic rows, not a machine to choose, so it is left out;
        // products do the same.
        return QStringLiteral("Select MAQCLAVE,MAQDESC") + l
             + QStringLiteral(" from MXE,MAQ where MXEESTAC=? and MXEMAQUI=MAQCLAVE and MAQCLAVE <> '***' order by MAQCLAVE");
    case Nivel::Producto:
        // Only the two sort columns of the list headers are accepted.
        return QStringLiteral("Select ProClave,ProDesc") + l
             + QStringLiteral(" from PXM,PRO where PXMMAQUI=? and PXMPRODU=PROCLAVE and PROCLAVE <> '***' order by ")
             + (orden.startsWith(QLatin1String("PRODESC"), Qt::CaseInsensitive) ? QStringLiteral("PRODESC") + l
                                                                               : QStringLiteral("PROCLAVE"));
    case Nivel::Formato:
        return QStringLiteral("Select FXPFORMA,FRMDESC") + l
             + QStringLiteral(" from FXP,FRM where FXPPRODU = ? and FXPFORMA = FRMCLAVE order by FXPFORMA");
    }
    return QString();
}

// The value bound is the choice made one level up: stations are sought by user, machines by
// station, and so on. Users have no level above and bind nothing.
QVariantList ValoresLista(Nivel n)
{
    const EstadoGlobal& g = Globales();
    switch (n) {
    case Nivel::Usuario: return {};
    case Nivel::Estacion: return {vb::Trim(g.UsuarioActual)};
    case Nivel::Maquina: return {vb::Trim(g.EstacionActual)};
    case Nivel::Producto: return {vb::Trim(g.MaquinaActual)};
    case Nivel::Formato: return {g.ProductoActual};
    }
    return {};
}

// Reads the whole result in the query's order. The globals of the level above must be set before
// the call; a level without rows gives an empty list, not an error.
QList<FilaLista> LeeLista(db::Conexion& con, Nivel n, const QString& orden)
{
    QList<FilaLista> out;
    db::Recordset rs = con.OpenRecordset(ConsultaLista(n, Globales().IdiomaActual, orden), db::CursorType::Static,
                                         db::LockType::ReadOnly, ValoresLista(n));
    while (!rs.Eof()) {
        FilaLista f;
        f.clave = rs.value(0).isNull() ? QString() : rs.value(0).toString();        // Qt form: catalog text
        f.descripcion = rs.value(1).isNull() ? QString() : rs.value(1).toString();  // Qt form: catalog text
        out << f;
        rs.MoveNext();
    }
    rs.Close();
    return out;
}

// Names the choice one level up, the one that turned out to have nothing below it: for machines it
// shows EstacionActual. Text 36 closes the message at every level.
QString MensajeListaVacia(Nivel n)
{
    const EstadoGlobal& g = Globales();
    switch (n) {
    case Nivel::Usuario: return LangText(35, 0) + QStringLiteral("\n\n") + LangText(36, 0);
    case Nivel::Estacion:
        return LangText(37, 0) + u' ' + g.UsuarioActual + QStringLiteral("\r\n") + LangText(36, 0);
    case Nivel::Maquina: return LangText(38, 0) + u' ' + g.EstacionActual + u'\n' + LangText(36, 0);
    case Nivel::Producto: return LangText(39, 0) + u' ' + g.MaquinaActual + u'\n' + LangText(36, 0);
    case Nivel::Formato: return LangText(43, 0) + u' ' + g.ProductoActual + u'\n' + LangText(36, 0);
    }
    return QString();
}

// Unlike ValoresLista, this gives the key of the level itself. After a station is chosen it
// returns for Maquina the key found in ESTMAQUI, and after a machine it returns the product and
// format found in MAQPRODU and MAQFORMA.
QString ClavePreseleccion(Nivel n)
{
    const EstadoGlobal& g = Globales();
    switch (n) {
    case Nivel::Usuario: return vb::Trim(g.UsuarioActual);
    case Nivel::Estacion: return vb::Trim(g.EstacionActual);
    case Nivel::Maquina: return vb::Trim(g.MaquinaActual);
    case Nivel::Producto: return vb::Trim(g.ProductoActual);
    case Nivel::Formato: return vb::Trim(g.FormatoActual);
    }
    return QString();
}

// Stores the key first and then looks up its row, so the global holds the new key even when the
// result is SinFila. Hecha means the row was found and its data copied; SinRelacion arises only
// for a product that has no PXM row with the current machine. Usuario and Formato are not handled
// here: they return SinFila and change nothing.
Eleccion EligeNivel(db::Conexion& con, Nivel n, const QString& clave, QString* mensaje)
{
    EstadoGlobal& g = Globales();
    EstadoPrincipal& p = Principal();
    const auto open = [&con](const QString& sql, const QVariantList& v) {
        return con.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, v);
    };
    // A blank picture name is replaced, so a level whose row has no map still gets a file name.
    const auto mapa = [](const QString& m) { return vb::Trim(m).isEmpty() ? QStringLiteral("Blank.jpg") : m; };
    switch (n) {
    case Nivel::Usuario:
    case Nivel::Formato:
        return Eleccion::SinFila;
    case Nivel::Estacion: {
        g.EstacionActual = clave;
        db::Recordset rs = open(QStringLiteral("Select * from EST where ESTCLAVE=?"), {vb::Trim(clave)});
        if (rs.Eof())
            return Eleccion::SinFila;
        // The descriptions of all seven languages are loaded at once, with the column suffix as
        // index; element 0 is not used.
        for (int i = 1; i <= 7; ++i)
            p.DescEstacion[std::size_t(i)] = Texto(rs, QStringLiteral("ESTDESC") + vb::CStr(i));
        p.MapaEstacion = mapa(Texto(rs, QStringLiteral("ESTMAPA")));
        // Replaces the previous machine, so the machine list opens on the one stored with this
        // station.
        g.MaquinaActual = Texto(rs, QStringLiteral("ESTMAQUI"));
        return Eleccion::Hecha;
    }
    case Nivel::Maquina: {
        g.MaquinaActual = clave;
        db::Recordset rs = open(QStringLiteral("Select * from MAQ where MAQCLAVE=?"), {vb::Trim(clave)});
        if (rs.Eof())
            return Eleccion::SinFila;
        for (int i = 1; i <= 7; ++i)
            p.DescMaquina[std::size_t(i)] = Texto(rs, QStringLiteral("MAQDESC") + vb::CStr(i));
        // Both keys are replaced together, because the earlier product and format belonged to
        // another choice of machine.
        g.ProductoActual = vb::Trim(Texto(rs, QStringLiteral("MAQPRODU")));
        g.FormatoActual = vb::Trim(Texto(rs, QStringLiteral("MAQFORMA")));
        p.MapaMaquina = mapa(Texto(rs, QStringLiteral("MAQMAPA")));
        return Eleccion::Hecha;
    }
    case Nivel::Producto: {
        g.ProductoActual = clave;
        db::Recordset rs = open(QStringLiteral("Select * from PRO where PROCLAVE=?"), {clave});
        if (rs.Eof())
            return Eleccion::SinFila;
        for (int i = 1; i <= 7; ++i)
            p.DescProducto[std::size_t(i)] = Texto(rs, QStringLiteral("PRODESC") + vb::CStr(i));
        p.MapaProducto = mapa(vb::Trim(Texto(rs, QStringLiteral("PROMAPA"))));
        // Needs MaquinaActual from the previous level. The supervisors belong to the pair of
        // machine and product, so they come from PXM and not from the product's row.
        db::Recordset px = open(QStringLiteral("Select * from PXM where PXMMAQUI=? and PXMPRODU=?"),
                                {vb::Trim(g.MaquinaActual), g.ProductoActual});
        if (px.Eof()) {
            // The query is written here with its values in place for reading only; it is never
            // run. The caller may pass null when it does not want the text.
            if (mensaje)
                *mensaje = QStringLiteral("Select * from PXM where PXMMAQUI='") + vb::Trim(g.MaquinaActual)
                         + QStringLiteral("' and PXMPRODU='") + g.ProductoActual + QStringLiteral("' not found");
            return Eleccion::SinRelacion;
        }
        // No row of the sheet has changed yet.
        p.FechaCambioRangos = p.FechaCambioEstado = vb::DateSerial(2999, 12, 31);
        // Zero means that the current user supervises none of the four slots; the loop below
        // relies on it to tell whether a slot has already matched.
        p.BitRevisor = 0;
        const QString yo = vb::Trim(g.UsuarioActual);
        for (int k = 1; k <= 4; ++k) {
            // Cleared before the lookup so that an empty slot, or a supervisor who is not found,
            // does not keep the address of the product chosen before.
            p.CorreoSupervisores[std::size_t(k)].clear();
            const QString sup = vb::Trim(Texto(px, QStringLiteral("PXMSUPV") + vb::CStr(k)));
            // The first slot that matches wins, and 8 << k gives 16, 32, 64 or 128 for slots 1 to
            // 4. The test for an empty slot keeps a blank user from matching it.
            if (p.BitRevisor == 0 && !sup.isEmpty() && sup == yo)
                p.BitRevisor = 8 << k;
            if (sup.isEmpty())
                continue;
            db::Recordset u = open(QStringLiteral("Select * from USU where USUCLAVE=? and USUSSTAT<>'2'"), {sup});
            // A supervisor whose USUSSTAT is '2' is not returned by the query, so that slot stays
            // without an address.
            if (!u.Eof())
                p.CorreoSupervisores[std::size_t(k)] = Texto(u, QStringLiteral("USUEMAIL"));
        }
        return Eleccion::Hecha;
    }
    }
    return Eleccion::SinFila;
}

// The picture is the one of the level above, on which the items of level `n` are placed: machines
// are shown on the map of their station. The first two levels have fixed pictures, as no earlier
// choice supplies one.
QString ImagenMapa(Nivel n)
{
    const EstadoPrincipal& p = Principal();
    switch (n) {
    case Nivel::Usuario: return QStringLiteral("Recepcion.JPG");
    case Nivel::Estacion: return QStringLiteral("Planta.JPG");
    case Nivel::Maquina: return p.MapaEstacion;
    case Nivel::Producto: return p.MapaMaquina;
    case Nivel::Formato: return p.MapaProducto;
    }
    return QString();
}

namespace {

// Null counts as 0, so a label without coordinates lands at 0,0 and one without a status is
// treated as not positive.
double Numero(const QVariant& v)
{
    return v.isNull() ? 0 : vb::Val(v.toString());  // Qt form: the runtime's Val reads the column's text
}

// True for a PXM row where the user holds a supervisor slot whose own PXMREVI is still 0. The
// user's key does not enter the text: there are four markers, and the caller must bind the key
// four times in a row.
QString SupervisorTerms(const QString& u)
{
    Q_UNUSED(u);
    return QStringLiteral("((PXM.PXMSUPV1=? and PXM.PXMREVI1=0) or (PXM.PXMSUPV2=? and PXM.PXMREVI2=0) or "
                          "(PXM.PXMSUPV3=? and PXM.PXMREVI3=0) or (PXM.PXMSUPV4=? and PXM.PXMREVI4=0))");
}

// The empty case is answered first because MoveLast needs a row. Going to the last row before
// asking for the count makes it cover the whole result, even with a cursor that counts rows as it
// reaches them.
qint64 Cuenta(db::Conexion& con, const QString& sql, const QVariantList& v)
{
    db::Recordset rs = con.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, v);
    if (rs.Eof())
        return 0;
    rs.MoveLast();
    return rs.RecordCount();
}

} // namespace

// Builds the labels placed on the picture of level `n`. The first switch picks the query, its
// values and the column names; the loop is then shared and its inner switch adds what differs by
// level. The choices above `n` must already be in the globals. Usuario has no labels and returns
// before any query.
QList<EtiquetaMapa> LeeMapa(db::Conexion& con, Nivel n)
{
    const EstadoGlobal& g = Globales();
    const QString l = vb::CStr(g.IdiomaActual);
    const QString yo = vb::Trim(g.UsuarioActual);
    QList<EtiquetaMapa> out;
    QString sql, clave, desc, cx, cy, estado, prefijo;
    QVariantList v;
    switch (n) {
    case Nivel::Usuario:
        return out;
    case Nivel::Estacion:
        sql = QStringLiteral("Select * from EXU,EST where EXUUSUAR=? and EXUESTAC=ESTCLAVE order by EXUESTAC");
        v = {yo};
        clave = QStringLiteral("EXUESTAC"), desc = QStringLiteral("ESTDESC") + l, prefijo = QStringLiteral("EXU");
        break;
    case Nivel::Maquina:
        sql = QStringLiteral("Select * from MXE,MAQ where MXEESTAC=? and MXEMAQUI=MAQCLAVE and MAQCLAVE <> '***' order by MAQCLAVE");
        v = {vb::Trim(g.EstacionActual)};
        clave = QStringLiteral("MXEMAQUI"), desc = QStringLiteral("MAQDESC") + l, prefijo = QStringLiteral("MXE");
        break;
    case Nivel::Producto:
        sql = QStringLiteral("Select * from PXM,PRO where PXMMAQUI=? and PXMPRODU=PROCLAVE and PROCLAVE <> '***' order by PROCLAVE");
        v = {vb::Trim(g.MaquinaActual)};
        clave = QStringLiteral("PXMPRODU"), desc = QStringLiteral("PRODESC") + l, prefijo = QStringLiteral("PXM");
        break;
    case Nivel::Formato:
        // Takes the rows for the current product and machine together with the generic '***' ones.
        // The descending order puts '***' after real keys, since an asterisk sorts before letters
        // and digits, and the skipping in the loop depends on that.
        sql = QStringLiteral("SELECT FXP.FXPFORMA, CXP.*, FRM.FRMDESC") + l
            + QStringLiteral(" FROM ((FXP INNER JOIN CXF ON FXP.FXPFORMA = CXF.CXFFORMA) INNER JOIN CXP ON CXF.CXFCARAC = "
                             "CXP.CXPCARAC) INNER JOIN FRM ON CXF.CXFFORMA = FRM.FRMCLAVE WHERE (FXP.FXPPRODU = CXP.CXPPRODU) "
                             "AND (CXPPRODU='***' OR CXPPRODU=?) AND (CXPMAQUI='***' OR CXPMAQUI=?) ORDER BY CXPCARAC, "
                             "CXPMAQUI DESC, CXPPRODU DESC");
        v = {g.ProductoActual, g.MaquinaActual};
        clave = QStringLiteral("CXPCARAC"), desc = QStringLiteral("FRMDESC") + l, prefijo = QStringLiteral("CXP");
        break;
    }
    // The position and status columns are named alike in the link tables, so the prefix is enough:
    // EXU gives EXUCOORX, EXUCOORY and EXUDISPO.
    cx = prefijo + QStringLiteral("COORX"), cy = prefijo + QStringLiteral("COORY"), estado = prefijo + QStringLiteral("DISPO");
    db::Recordset rs = con.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, v);
    // Key of the last characteristic that got a label; used at the Formato level only.
    QString ultimo;
    while (!rs.Eof()) {
        const QString code = Texto(rs, clave);
        EtiquetaMapa e;
        e.x = Numero(rs.value(cx));
        e.y = Numero(rs.value(cy));
        e.estado = rs.value(estado);
        e.caption = u' ' + vb::Trim(code) + u' ';
        const double s = Numero(e.estado);
        switch (n) {
        case Nivel::Estacion:
            // The tag holds the table's prefix, the row's own key and then the key of the level
            // above, each adjusted to the width kept for that kind of key.
            e.tag = QStringLiteral("EXU ") + AjustaIzquierda(code, g.AnchoClaveEst) + u' ' + AjustaIzquierda(yo, g.AnchoClaveUsu);
            if (s > 0) {
                // Counts the sheets under this station that wait for the user's review, over
                // machines and products whose status is positive. The values follow the markers:
                // user, station, then the user four times for SupervisorTerms. Three pending
                // sheets add " (3)" to the caption. Stations whose own status is not positive are
                // spared the query.
                const qint64 k = Cuenta(con,
                                        QStringLiteral("SELECT * FROM (EXU INNER JOIN MXE ON EXU.EXUESTAC = MXE.MXEESTAC) INNER JOIN PXM ON "
                                                       "MXE.MXEMAQUI = PXM.PXMMAQUI WHERE (EXU.EXUUSUAR=?) AND (EXU.EXUESTAC=?) AND "
                                                       "(MXE.MxEDispo > 0) AND (PXM.PxMDispo > 0) AND ")
                                            + SupervisorTerms(yo),
                                        {yo, code, yo, yo, yo, yo});
                if (k > 0)
                    e.caption += QStringLiteral(" (") + vb::CStr(k) + u')';
            }
            break;
        case Nivel::Maquina:
            e.tag = QStringLiteral("MXE ") + AjustaIzquierda(code, g.AnchoClaveMaq) + u' '
                  + AjustaIzquierda(vb::Trim(g.EstacionActual), g.AnchoClaveEst);
            if (s > 0) {
                // The same count narrowed to one machine, so the station and machine are bound
                // first and the four user keys after them.
                const qint64 k = Cuenta(con,
                                        QStringLiteral("SELECT * FROM MXE INNER JOIN PXM ON MXE.MXEMAQUI = PXM.PXMMAQUI WHERE "
                                                       "(MXE.MXEESTAC=?) AND (MXE.MXEMAQUI=?) AND (PXM.PxMDispo > 0) AND ")
                                            + SupervisorTerms(yo),
                                        {vb::Trim(g.EstacionActual), code, yo, yo, yo, yo});
                if (k > 0)
                    e.caption += QStringLiteral(" (") + vb::CStr(k) + u')';
            }
            break;
        case Nivel::Producto: {
            e.tag = QStringLiteral("PXM ") + AjustaIzquierda(code, g.AnchoClavePro) + u' '
                  + AjustaIzquierda(vb::Trim(g.MaquinaActual), g.AnchoClaveMaq);
            // No further query is needed, as the current row already carries the four supervisor
            // slots. A label stands for a single machine and product, so the number shown is 1
            // even when the user fills several slots.
            bool pendiente = false;
            for (int k = 1; k <= 4; ++k)
                if (vb::Trim(Texto(rs, QStringLiteral("PXMSUPV") + vb::CStr(k))) == yo
                    && Numero(rs.value(QStringLiteral("PXMREVI") + vb::CStr(k))) == 0)
                    pendiente = true;
            if (s > 0 && pendiente)
                e.caption += QStringLiteral(" (1)");
            break;
        }
        case Nivel::Formato: {
            const QString maq = Texto(rs, QStringLiteral("CXPMAQUI")), pro = Texto(rs, QStringLiteral("CXPPRODU"));
            // The most specific row of a characteristic comes first; its
            // generic rows add no label.
            if (vb::Trim(code) == ultimo && (vb::Trim(maq) == QLatin1String("***") || vb::Trim(pro) == QLatin1String("***"))) {
                // The loop's own MoveNext is bypassed by continue, so without this one the same
                // row would be read forever. For a characteristic with rows for machine M1 and
                // product P1, then M1 and '***', the first gives the label and the second is
                // skipped. A row with both keys specific is never skipped.
                rs.MoveNext();
                continue;
            }
            const QString forma = Texto(rs, QStringLiteral("FXPFORMA"));
            // Four keys are needed here, because a characteristic can have separate rows by
            // product and machine; the row's own values are used, so '***' may appear in the tag.
            e.tag = QStringLiteral("CXP ") + AjustaIzquierda(forma, g.AnchoClaveFrm) + u' ' + AjustaIzquierda(code, g.AnchoClaveCar)
                  + u' ' + AjustaIzquierda(pro, g.AnchoClavePro) + u' ' + AjustaIzquierda(maq, g.AnchoClaveMaq);
            e.etapa = Texto(rs, QStringLiteral("CXPETAPA"));
            // Names the format instead of the characteristic. It is set here so that the default
            // tooltip below, which would use the characteristic's key, leaves it alone.
            e.tooltip = u' ' + vb::Trim(forma) + QStringLiteral(" | ") + vb::Trim(Texto(rs, desc)) + u' ';
            // Set only after a row has given a label, so generic rows are compared with the last
            // characteristic actually shown.
            ultimo = vb::Trim(code);
            break;
        }
        case Nivel::Usuario:
            break;
        }
        // Default for the levels that set no tooltip of their own: the key and its description in
        // the current language.
        if (e.tooltip.isEmpty())
            e.tooltip = u' ' + vb::Trim(code) + QStringLiteral(" | ") + vb::Trim(Texto(rs, desc)) + u' ';
        out << e;
        rs.MoveNext();
    }
    return out;
}

// Turns a status into palette entry numbers: the text entry from 11 up and the background entry
// from 1 up, which ColoresEntradasMapa turns into colours. Status 5 gives 12 and 5; status 2 with
// `controlado` gives 13 and 2; a blank status gives 11 and 1, or 11 and 2 when controlled.
QPair<int, int> EntradasColorMapa(const QVariant& estado, bool controlado)
{
    // Blank has to be told apart from 0 here, because Numero turns null into 0 and 0 is a status
    // with its own text colour.
    const bool numero = !estado.isNull() && !vb::Trim(estado.toString()).isEmpty();  // Qt form: emptiness only
    const double v = numero ? Numero(estado) : -1;
    // The range is tested before the cast, so a huge value is never converted to int. Fractions
    // such as 2.5 and values outside 0 to 7 become -1 and get the colours of a blank status.
    const int s = (v >= 0 && v <= 7 && v == double(int(v))) ? int(v) : -1;
    int texto = 11;
    if (s == 0 || s == 1 || s == 4 || s == 5)
        texto = 12;
    else if (s == 2 || s == 3 || s == 6 || s == 7)
        texto = 13;
    // `controlado` decides the background only for statuses 0 and 2 and for no status; the others
    // replace it below.
    int fondo = controlado ? 2 : 1;
    if (s == 1 || s == 3)
        fondo = 3;
    else if (s == 4 || s == 6)
        fondo = 4;
    else if (s == 5 || s == 7)
        fondo = 5;
    return {texto, fondo};
}

// Gives the text to add to an error raised while a list was read, or an empty one when there is
// nothing to add. Only the user and format levels have such additions, and the same number can
// explain more at one level than at the other.
QString ExplicaErrorLista(Nivel n, qint64 numero)
{
    const EstadoGlobal& g = Globales();
    // The passwords are masked before the connection string becomes part of a message.
    const QString cadena = QStringLiteral("\n\n") + MaskPasswords(g.CadenaConfig);
    if (n == Nivel::Usuario) {
        if (numero == 430)
            return QStringLiteral("\n\n") + LangText(86, 0);
        if (numero == 3709)
            return cadena + QStringLiteral("\n\n") + LangText(7, 5) + QLatin1Char(' ') + g.RutaConf + QStringLiteral("VTDIREC.OMX.");
        if (numero == db::err::NoSuchColumn)
            return cadena + QStringLiteral("\n\n") + LangText(15, 4);
    }
    if (n == Nivel::Formato && numero == 3709)
        return cadena;
    return QString();
}

// Turns the entry numbers of EntradasColorMapa into colours, text first and background second.
// Entries 12 and 5 become indexes 1 and 4. Numbers outside the five entries are clamped to the
// nearest one, so the arrays are never read out of bounds.
QPair<qint32, qint32> ColoresEntradasMapa(const QPair<int, int>& entradas)
{
    const EstadoParametros& p = Parametros();
    // Two arrays full of zeros are taken as colours not loaded yet, and the initial ones are used.
    // A single non-zero value in either array is enough to use both as they are, so a 0 among them
    // is then a real colour.
    const bool leidos = std::any_of(p.ColoresFondoCaptura.begin(), p.ColoresFondoCaptura.end(), [](qint32 c) { return c != 0; })
                     || std::any_of(p.ColoresTextoCaptura.begin(), p.ColoresTextoCaptura.end(), [](qint32 c) { return c != 0; });
    const std::array<qint32, 5> fondos = leidos ? p.ColoresFondoCaptura : FondosCapturaIniciales();
    const std::array<qint32, 5> textos = leidos ? p.ColoresTextoCaptura : TextosCapturaIniciales();
    const int t = std::clamp(entradas.first - 11, 0, 4);
    const int f = std::clamp(entradas.second - 1, 0, 4);
    return {textos[std::size_t(t)], fondos[std::size_t(f)]};
}

// Writes the current time as the user's last exit. A blank user or one without a USU row is left
// without any message.
void UsuLogOut(db::Conexion& con)
{
    const QString yo = vb::Trim(Globales().UsuarioActual);
    if (yo.isEmpty())
        return;
    // This is the one query here that changes its row, so it asks for an updatable cursor instead
    // of the static, read-only one used for lists and maps.
    db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * from USU where USUCLAVE=?"), db::CursorType::Keyset,
                                         db::LockType::Optimistic, {yo});
    if (rs.Eof())
        return;
    // The time is stored as text; in this format mm is the month and nn the minutes. The value
    // reaches the table with the Update that follows.
    rs.setValue(QStringLiteral("UsuLstOf"), vb::FormatDate(vb::Now(), QStringLiteral("yy/mm/dd hh:nn:ss")));
    rs.Update();
}

} // namespace vt
