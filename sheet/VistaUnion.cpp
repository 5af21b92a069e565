/*
 * Turns the current sheet into a union of its own rows with those of other sheets, and can take
 * such a union apart again. Armar1 reads the mapping rows and makes SQL text of them; VistaUnion
 * takes that text, looks whether the data name is a table or a view, asks the user and calls
 * CreaUnion, preceded by DropUnion when a view stands there. Building moves the data table's rows
 * to the own-rows table and puts a view under the freed name. Kind and names come from Globales(),
 * so the current sheet must be set first. Database errors travel as DbException to the function
 * that reports them.
 */
#include "sheet/VistaUnion.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/DbFiles.h"
#include "platform/db/JetSql.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "sheet/HojaDatos.h"

#include <QDir>
#include <QFileInfo>

namespace vt {

namespace {

const QString kCampos = QStringLiteral("SELECT N, Fecha, Turno, Operador, Bitacora, Flags, ");

bool esServidorSql(const QString& t)
{
    return t == tipobd::SqlServer || t == tipobd::MsOleDbSql;
}

// The kinds that get a union SELECT and views. For any other kind TextosDeUnion leaves `select`
// empty and CreaUnion does nothing.
bool construye(const QString& t)
{
    return t == tipobd::Jet || esServidorSql(t);
}

QString texto(const QVariant& v)
{
    return vb::Trim(NuloAVacio(v).toString());
}

// The JET view calls hand back an error value; raising it here is what sends CreaUnion into its
// rollback.
void lanza(const db::DbError& e)
{
    if (e)
        throw db::DbException(e);
}

// In this mask nn stands for minutes, since mm is the month: at 14:07:09 the stamp ends in
// _140709.
QString sello()
{
    return vb::FormatDate(vb::Now(), QStringLiteral("yymmdd_hhnnss"));
}

struct Fuente {
    // Taken from uform, umaqu and uprod of the mapping row; together they name the source's file
    // or table.
    QString f, m, p;
    // Starts with a null for each column, and the mapping rows then put source columns in place of
    // the nulls.
    QString lista;
};

} // namespace

// The sort keeps the rows of one source sheet together, which TextosDeUnion needs to open a single
// SELECT per source. The join leaves out rows whose characteristic is not in CAR.
QList<FilaUnion> LeeFilasUnion(db::Conexion& con, const QString& formato)
{
    // The format code is bound, not joined into the text.
    db::Recordset rs = con.OpenRecordset(
        QStringLiteral("Select CXFCARAC,CXFPOSIC,CXFANCHO,CXFUFORM,CXFUMAQU,CXFUPROD,CXFUCARA from CXF, CAR")
            + QStringLiteral(" where CXFFORMA=?") + QStringLiteral(" and CXFCARAC=CARCLAVE")
            + QStringLiteral(" order by CXFUFORM,CXFUMAQU,CXFUPROD,CXFCARAC"),
        db::CursorType::Static, db::LockType::ReadOnly, {vb::Trim(formato)});
    QList<FilaUnion> out;
    // Fields 1 and 2 of the select list, CXFPOSIC and CXFANCHO, are passed over.
    for (; !rs.Eof(); rs.MoveNext())
        out << FilaUnion{texto(rs.value(0)), texto(rs.value(3)), texto(rs.value(4)), texto(rs.value(5)), texto(rs.value(6))};
    rs.Close();
    return out;
}

NombresUnion NombresDeUnion()
{
    const EstadoGlobal& g = Globales();
    if (g.TipoBD == tipobd::Jet)
        return {QStringLiteral("DatosOrig"), QStringLiteral("Datos_Union"), QStringLiteral("Datos")};
    // Drops the five letters of "Datos" from the bare name and keeps the rest: Datos_F_M_P leaves
    // _F_M_P, which gives DatosOrig_F_M_P and Datos_Union_F_M_P.
    const QString resto = TablaSQLReverse(g.TablaDatos).mid(5);
    return {TablaSQL(QStringLiteral("DatosOrig") + resto), TablaSQL(QStringLiteral("Datos_Union") + resto), g.TablaDatos};
}

// Each SELECT of a UNION must give the same columns in the same order, so a source starts from a
// list of nulls as long as the sheet's own and has them replaced where they stand. With columns A
// and B and a source that feeds A from X, the source's list becomes X, null AS B.
TextosUnion TextosDeUnion(const QList<FilaUnion>& filas)
{
    const EstadoGlobal& g = Globales();
    TextosUnion t;
    QString nulos;
    for (const FilaUnion& r : filas) {
        t.columnas += QStringLiteral(", ") + CampoSQL(r.carac);
        nulos += QStringLiteral(", null AS ") + CampoSQL(r.carac);
    }
    // Takes off the ", " that the loop put before the first column; the nulls get the same cut.
    t.columnas = t.columnas.mid(2);
    nulos = nulos.mid(2);

    QList<Fuente> fuentes;
    // Three blank codes joined give "__". Rows with that key have no source and are skipped, so
    // the first row with a source differs from this start value and opens a Fuente; fuentes.last()
    // below therefore has an element to return.
    QString previa = QStringLiteral("__");
    for (const FilaUnion& r : filas) {
        const QString clave = r.uform + u'_' + r.umaqu + u'_' + r.uprod;
        if (clave == QLatin1String("__"))
            continue;
        if (clave != previa) {
            fuentes << Fuente{r.uform, r.umaqu, r.uprod, nulos};
            previa = clave;
        }
        QString& lista = fuentes.last().lista;
        const QString nulo = QStringLiteral("null AS ") + CampoSQL(r.carac);
        const qsizetype i = lista.indexOf(nulo);
        // The source column needs no alias: a UNION takes its column names from the first SELECT,
        // which is that of the own rows.
        if (i >= 0)
            lista.replace(i, nulo.size(), CampoSQL(r.ucara));
    }
    if (!construye(g.TipoBD))
        return t;
    const NombresUnion n = NombresDeUnion();
    // The own rows come first because they name the columns of the whole view.
    t.select = kCampos + t.columnas + QStringLiteral(" FROM ") + n.propias + u' ';
    for (const Fuente& s : fuentes) {
        // A source whose codes cannot name a sheet is left out rather than
        // joined into the statement.
        if (!CodigoValidoHoja(s.f) || !CodigoValidoHoja(s.m) || !CodigoValidoHoja(s.p))
            continue;
        QString tabla;
        // On JET a source is a file, folder/F/M/P.mdb, written as a bracketed connect text
        // followed by .Datos. CreaUnion searches for that ending to insert the password, so the
        // two must change together.
        if (g.TipoBD == tipobd::Jet)
            tabla = NombreSQL(tipobd::Jet, QStringLiteral(";database=")
                                                + db::jet::connectText(files::joinPath(g.CarpetaHojas, s.f + u'/' + s.m + u'/' + s.p)
                                                                       + QStringLiteral(".mdb")))
                + QStringLiteral(".Datos");
        else
            tabla = TablaSQL(QStringLiteral("Datos_") + s.f + u'_' + s.m + u'_' + s.p);
        t.select += QStringLiteral("UNION ALL ") + kCampos + s.lista + QStringLiteral(" FROM ") + tabla + u' ';
    }
    return t;
}

// A database error while reading or composing is reported here, and the caller gets empty texts.
TextosUnion Armar1(const QString& formato)
{
    try {
        return TextosDeUnion(LeeFilasUnion(Globales().ConConfig, formato));
    } catch (const db::DbException& e) {
        ReportError(QStringLiteral("Armar1."), ToErrorInfo(e));
        return {};
    }
}

// CreaUnion picks these statements by position, so their order is fixed. The rename needs the
// own-rows name free, the union view reads the renamed table, and the last view takes the name the
// rename gave up.
QStringList SentenciasCreaUnionSQLServer(const QString& select)
{
    const NombresUnion n = NombresDeUnion();
    // sp_rename takes the new name bare: a bracketed one would become part
    // of the name.
    return {QStringLiteral("DROP TABLE ") + n.propias,
            QStringLiteral("sp_rename ") + TextoSQL(TablaSQLReverse(n.datos)) + QStringLiteral(", ")
                + TextoSQL(TablaSQLReverse(n.propias)),
            QStringLiteral("CREATE VIEW ") + n.union_ + QStringLiteral(" AS ") + select,
            // No TOP: it kept the oldest rows and hid the newest; readers
            // order by FECHA, N themselves.
            QStringLiteral("CREATE VIEW ") + n.datos + QStringLiteral(" AS SELECT * FROM ") + n.union_};
}

void CreaUnion(db::Conexion& con, const QString& select)
{
    const EstadoGlobal& g = Globales();
    if (g.TipoBD == tipobd::Jet) {
        // Copy, drop and both views stand or fall together: an error halfway rolls back to the
        // plain Datos table.
        con.BeginTrans();
        try {
            con.Execute(QStringLiteral("Select * into DatosOrig from Datos"));
            con.Execute(QStringLiteral("Drop Table Datos"));
            // The password reaches the sources for this build only: the
            // layer keeps the view's text without it and attaches the
            // sources with the installation's password at each opening.
            QString conClave = select;
            if (!g.ClaveBD.isEmpty()) {
                // The password goes inside a bracketed name, where a closing bracket must be
                // doubled or it would end the name early.
                const QString clave = QString(QStringLiteral(";PWD=") + db::jet::connectText(g.ClaveBD)).replace(u']', QLatin1String("]]"));
                // Puts the password between the file name and the closing bracket in all sources
                // at once; the next line does the same for paths that end in a brace.
                conClave.replace(QStringLiteral(".mdb].Datos"), QStringLiteral(".mdb") + clave + QStringLiteral("].Datos"));
                conClave.replace(QStringLiteral(".mdb}].Datos"), QStringLiteral(".mdb}") + clave + QStringLiteral("].Datos"));
            }
            lanza(db::jet::createView(con.sqliteHandle(), QStringLiteral("Datos_Union"), conClave));
            // Made second because it reads Datos_Union.
            lanza(db::jet::createView(con.sqliteHandle(), QStringLiteral("Datos"),
                                      QStringLiteral("SELECT * FROM Datos_Union ORDER BY [Fecha]")));
            con.CommitTrans();
        } catch (...) {
            // The transaction may already have ended when the error arrives, so it is asked for
            // before rolling back.
            if (con.inTransaction())
                con.RollbackTrans();
            throw;
        }
        AbreVistasUnion(con);
        return;
    }
    if (!esServidorSql(g.TipoBD))
        return;
    const NombresUnion n = NombresDeUnion();
    const QStringList s = SentenciasCreaUnionSQLServer(select);
    if (TablaExisteSQL(con, n.propias) == QLatin1String("YESTABLE"))
        con.Execute(s[0]);
    con.Execute(s[1]);
    // Asked after the rename, since until then the data table itself holds the name of the last
    // view.
    if (TablaExisteSQL(con, n.union_) == QLatin1String("NO"))
        con.Execute(s[2]);
    if (TablaExisteSQL(con, n.datos) == QLatin1String("NO"))
        con.Execute(s[3]);
}

bool DropUnion(db::Conexion& con, const QList<ColumnaHoja>& columnas)
{
    EstadoGlobal& g = Globales();
    if (g.TipoBD == tipobd::Jet) {
        const QString ruta = RutaHojaActual();
        // The file must be closed before it is copied and deleted.
        con.Close();
        const QFileInfo fi(ruta);
        const QString copia = files::joinPath(fi.absolutePath(), fi.completeBaseName() + QStringLiteral("_BackUp_") + sello()
                                                                     + u'.' + fi.suffix());
        try {
            // The sheet's own rows, Log and Audit survive in the copy.
            db::CopyDatabaseFile(ruta, copia);
            db::DeleteDatabaseFile(ruta);
        } catch (const db::DbException& e) {
            // Reached when either the copy or the delete fails. The connection is opened again and
            // false keeps VistaUnion from building.
            ReportError(QStringLiteral("DropUnion."), ToErrorInfo(e));
            OpenDBOK(g.CadenaDatos, con, true);
            return false;
        }
        if (!CreaHojaJet(ruta, columnas))
            return false;
        return OpenDBOK(g.CadenaDatos, con, true);
    }
    if (!esServidorSql(g.TipoBD))
        return true;
    const NombresUnion n = NombresDeUnion();
    // The data view goes first, as it reads the union view.
    con.Execute(QStringLiteral("DROP VIEW ") + g.TablaDatos);
    if (TablaExisteSQL(con, n.union_) == QLatin1String("YESVIEW"))
        con.Execute(QStringLiteral("DROP VIEW ") + n.union_);
    // Taken once, so the copies of one run share the same suffix.
    const QString s = sello();
    for (const QString& t : {n.propias, g.TablaLog, g.TablaAudit}) {
        if (TablaExisteSQL(con, t) != QLatin1String("YESTABLE"))
            continue;
        // A copy first: these tables hold the only copy of their rows.
        con.Execute(QStringLiteral("SELECT * INTO ") + TablaSQL(TablaSQLReverse(t) + QStringLiteral("_BackUp_") + s)
                    + QStringLiteral(" FROM ") + t);
        con.Execute(QStringLiteral("DROP TABLE ") + t);
    }
    // Runs once the loop has freed the names of the own rows, Log and Audit.
    CreaTablasBasicasSQLServer(con);
    con.Close();
    if (!VerifyStructOK(g.BaseHoja + u'/' + g.TablaDatos, false, true, columnas))
        return false;
    return OpenDBOK(g.CadenaDatos, con, true);
}

void VistaUnion(const TextosUnion& textos, const QList<ColumnaHoja>& columnas)
{
    const EstadoGlobal& g = Globales();
    const QString titulo = QStringLiteral("Union View");
    db::Conexion con;
    if (!OpenDBOK(g.CadenaDatos, con, true))
        return;
    // Names the step under way for the error report; opening the kept views below counts as
    // CreaUnion.
    QString paso = QStringLiteral("CreaUnion");
    try {
        if (g.TipoBD == tipobd::Jet)
            AbreVistasUnion(con);
        const QString existe = TablaExisteSQL(con, g.TablaDatos);
        if (existe == QLatin1String("YESTABLE")) {
            if (ui::MsgBox(g.TablaDatos + u'\n' + LangText(94, 0), ui::Buttons::YesNo, ui::Icon::Question, titulo, 2)
                    == ui::Answer::Yes
                && construye(g.TipoBD))
                CreaUnion(con, textos.select);
        } else if (existe == QLatin1String("YESVIEW")) {
            if (ui::MsgBox(LangText(95, 0), ui::Buttons::YesNo, ui::Icon::Question, titulo, 2) == ui::Answer::Yes
                && construye(g.TipoBD)) {
                paso = QStringLiteral("DropUnion");
                // CreaUnion needs a plain data table again, so it runs only when the sheet was
                // remade and reopened.
                if (DropUnion(con, columnas)) {
                    paso = QStringLiteral("CreaUnion");
                    CreaUnion(con, textos.select);
                }
            }
        } else {
            ui::MsgBox(QStringLiteral("ComboForm_Close. Formato Union. Datos No Existe\?\?\?!!"), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        }
    } catch (const db::DbException& e) {
        ReportError(paso + u'.', ToErrorInfo(e));
    }
    con.Close();
}

// Raises DbException when a view cannot be opened; on other kinds, or without a handle, it does
// nothing.
void AbreVistasUnion(db::Conexion& con)
{
    if (!con.isJet() || !con.sqliteHandle())
        return;
    lanza(db::jet::openViews(con.sqliteHandle(), Globales().ClaveBD));
}

} // namespace vt
