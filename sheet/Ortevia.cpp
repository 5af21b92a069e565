/*
 * Guards edits of the date, ORDEN, DCOMPRA and DECISION cells and mirrors them in the S4_Veltrano
 * table of a second database. Ortevia first discards edits that do not concern it, then reads the
 * server and base from a file, builds the connection string and checks the row's status before
 * writing. Entering a DECISION inserts the table row; later key edits rename or delete it, as long
 * as its status is still '0'. A refusal is thrown as Rechazo and ends with the cancel flag set.
 */
#include "sheet/Ortevia.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/Recordset.h"
#include "platform/files/Cp1252.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "sheet/HerramientasHoja.h"

#include <QFile>

namespace vt {

namespace {

// Spliced into the statements as an identifier, which cannot be a bound parameter; the cell values
// are bound.
const QString kS4 = QStringLiteral("S4_Veltrano");
const QString kNoPermitido = QStringLiteral("\n\nCambio no permitido.");

// Trimmed and in upper case, so comparisons must use upper-case names. Index 0 and anything past
// the end give an empty text instead of a bad access.
QString claveDe(int i)
{
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    return i >= 1 && i < car.size() ? vb::Trim(car[i].ClaveCar).toUpper() : QString();
}

// The grid column of the first characteristic named `nombre`; 0 for none.
int columnaDe(const QString& nombre)
{
    // Characteristics start at grid column 6, after the six reserved ones, so characteristic 3 is
    // column 8. When a name is repeated, the first one wins.
    const ArregloCaracteristicas& car = Globales().Caracteristicas;
    for (int i = 1; i < car.size(); ++i)
        if (claveDe(i) == nombre)
            return 5 + i;
    return 0;
}

QString texto(const QVariant& v)
{
    return vb::Trim(TextoCeldaBusqueda(v));
}

// A refusal or error that ends the link.
struct Rechazo {};

// Lives for one call of Ortevia. The statement text is stored before it runs, so that the error
// box can show the one that failed.
struct Erp {
    db::Conexion con;
    QString ultimo;   // the last statement, for the error box
    qint64 cuenta(const QString& sql, const QVariantList& p)
    {
        ultimo = sql;
        return con.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, p).value(0).toLongLong();
    }
};

// Does not return: the throw leaves the enclosing try, so the code after a call runs only when the
// check has passed.
void rechaza(const QString& t, ui::Icon icono)
{
    ui::MsgBox(t + kNoPermitido, ui::Buttons::Ok, icono);
    throw Rechazo();
}

} // namespace

// ORDEN is tried before DCOMPRA, and a blank ORDEN cell falls through to DCOMPRA. The lengths 12
// and 10 equal the widths of those columns in SentenciaCreaS4, so a longer value is cut to what
// the table holds. The output name is left untouched when no key is found.
QString OrtevLlaveDoc(const FilaEditada& fila, QString* columnaLlave)
{
    for (const auto& [nombre, largo] : {std::pair{QStringLiteral("ORDEN"), 12}, std::pair{QStringLiteral("DCOMPRA"), 10}}) {
        const int c = columnaDe(nombre);
        if (c == 0)
            continue;
        const QString v = vb::Left(texto(fila.valor(c)), largo);
        if (!v.isEmpty()) {
            if (columnaLlave)
                *columnaLlave = nombre;
            return v;
        }
    }
    return QString();
}

// Takes the first two items, parted by commas or line ends, as server and base; whatever follows
// is ignored. For example, "SRV 1", Base gives SRV 1 and Base. Quoted text keeps its blanks and
// may contain commas, while unquoted text is trimmed.
std::optional<DireccionERP> LeeDireccionERP(const QString& contenido)
{
    QStringList items;
    QString actual;
    bool comillas = false, citado = false;
    const auto cierra = [&] {
        items << (citado ? actual : vb::Trim(actual));
        actual.clear();
        citado = false;
    };
    for (qsizetype k = 0; k < contenido.size() && items.size() < 2; ++k) {
        const QChar ch = contenido[k];
        if (comillas) {
            if (ch == u'"')
                comillas = false;
            else
                actual += ch;
        } else if (ch == u'"' && vb::Trim(actual).isEmpty()) {
            // Drops the blanks read before the opening quote, which would otherwise become part of
            // the item.
            actual.clear();
            comillas = citado = true;
        } else if (ch == u',' || ch == u'\n' || ch == u'\r') {
            // A line end with nothing before it closes no item, so CR LF pairs and blank lines are
            // skipped. A comma does close one, so an empty item between commas counts.
            if (ch != u',' && vb::Trim(actual).isEmpty() && !citado)
                continue;  // line ends between items
            cierra();
        } else if (!citado) {
            // Text between a closing quote and the next separator is dropped.
            actual += ch;
        }
    }
    // The last item may end with the file instead of a separator.
    if (items.size() < 2 && (!vb::Trim(actual).isEmpty() || citado))
        cierra();
    if (items.size() < 2)
        return std::nullopt;
    return DireccionERP{items[0], items[1]};
}

// The ERP is reached with the same provider type and login as the global database settings; only
// server and base come from the file. A blank user name switches to Windows authentication.
QString CadenaERP(const DireccionERP& d)
{
    const EstadoGlobal& g = Globales();
    QString s = g.TipoBD == tipobd::MsOleDbSql ? QStringLiteral("Provider=MSOLEDBSQL;") : QStringLiteral("Provider=SQLOLEDB.1;");
    s += QStringLiteral("Persist Security Info=False;Data Source=") + ValorCadena(d.servidor) + u';';
    if (vb::Trim(g.UsuarioBD).isEmpty())
        s += QStringLiteral("Integrated Security=SSPI;");
    else
        s += QStringLiteral("User ID=") + ValorCadena(g.UsuarioBD) + QStringLiteral(";Password=") + ValorCadena(g.ClaveBD) + u';';
    return s + QStringLiteral("Initial Catalog=") + ValorCadena(d.base) + u';';
}

// The columns accept NULL, so a row can be inserted with just one of the two keys and no
// MODIFICADO. FECHA and HORA are texts sized for yyyy.mm.dd and hh:nn:ss, the forms Ortevia writes
// and searches.
QString SentenciaCreaS4()
{
    return QStringLiteral("CREATE TABLE [") + kS4 + QStringLiteral("](") + QStringLiteral("[FECHA] [nvarchar](10) NULL,")
        + QStringLiteral("[HORA] [nvarchar](8) NULL,") + QStringLiteral("[PLANTA] [nvarchar](30) NULL,")
        + QStringLiteral("[ORDEN] [nvarchar](12) NULL,") + QStringLiteral("[DCOMPRA] [nvarchar](10) NULL,")
        + QStringLiteral("[DECISION] [nvarchar](1) NULL,") + QStringLiteral("[ESTATUS] [nvarchar](1) NULL,")
        + QStringLiteral("[CREADO] [datetime] NULL,") + QStringLiteral("[MODIFICADO] [datetime] NULL)");
}

// SQL Server treats NULLs as equal in a unique index, so the same ORDEN at the same date and time
// is rejected even though DCOMPRA is NULL. With IGNORE_DUP_KEY off, a duplicate raises an error.
QString SentenciaIndiceS4()
{
    return QStringLiteral("CREATE UNIQUE CLUSTERED INDEX [Index_") + kS4 + QStringLiteral("] ON [") + kS4
        + QStringLiteral("] ([FECHA] ASC, [HORA] ASC, [ORDEN] ASC, [DCOMPRA] ASC) WITH (SORT_IN_TEMPDB = OFF, "
                         "IGNORE_DUP_KEY = OFF, DROP_EXISTING = OFF, ONLINE = OFF) ON [PRIMARY]");
}

// The cancel flag is only ever set to true here, so the caller must pass it in as false. Column 1
// is the date; for other columns the characteristic index i decides what was edited.
void Ortevia(int columna, const QVariant& anterior, bool& cancelar, int i, const QString& nuevo, const FilaEditada& fila)
{
    EstadoGlobal& g = Globales();
    const QString editada = columna == 1 ? QStringLiteral("FECHA") : claveDe(i);
    const bool llave = editada == QLatin1String("ORDEN") || editada == QLatin1String("DCOMPRA");
    const bool decision = editada == QLatin1String("DECISION");
    if (!llave && !decision && columna != 1)
        return;
    // Both sides are compared trimmed, so adding blanks alone causes no check and no database
    // access.
    const QString viejo = texto(anterior);
    if (viejo == vb::Trim(nuevo))
        return;
    int llaves = 0;
    for (int k = 1; k < g.Caracteristicas.size(); ++k)
        if (claveDe(k) == QLatin1String("ORDEN") || claveDe(k) == QLatin1String("DCOMPRA"))
            ++llaves;
    // Only a warning: processing goes on, and OrtevLlaveDoc then prefers ORDEN.
    if (llaves > 1)
        ui::MsgBox(QStringLiteral("No deben coexistir ORDEN y DCOMPRA en el mismo formato."), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
    // The link applies only to sheets that have a key and a DECISION, on SQL Server databases;
    // otherwise the edit passes unchecked.
    if (llaves == 0 || columnaDe(QStringLiteral("DECISION")) == 0
        || (g.TipoBD != tipobd::SqlServer && g.TipoBD != tipobd::MsOleDbSql))
        return;

    // The row's date and time as the exchange table and the messages write
    // them; a changed FECHA is judged by the date the row had.
    const double fecha = FechaDeCelda(columna == 1 ? anterior : fila.valor(1));
    const QString dia = vb::FormatDate(fecha, QStringLiteral("yyyy.mm.dd"));
    const QString hora = vb::FormatDate(fecha, QStringLiteral("hh:nn:ss"));
    const QString ruta = g.RutaConf + QStringLiteral("VLTR_SAP_Direc.omx");
    const QString heading = QStringLiteral("VLTRMain. Ortevia(") + vb::CStr(i) + QStringLiteral(", ") + nuevo + u')';
    Erp erp;
    try {
        // The table row is found by key, date and time, so changing the date under a filled key
        // would lose the match. The key has to be cleared first. No ERP connection is needed for
        // this.
        if (columna == 1) {
            QString col;
            const QString k = OrtevLlaveDoc(fila, &col);
            if (!k.isEmpty())
                rechaza(QStringLiteral("Elimine ") + col + QStringLiteral(" = ") + k + u' ' + dia + u' ' + hora
                            + QStringLiteral(" antes de modificar la FECHA."),
                        ui::Icon::Critical);
            return;
        }
        // Rows enter the table through the DECISION branch, so a key edited before one of these
        // three decisions is present has nothing to keep in step.
        if (llave) {
            const QString d = texto(fila.valor(columnaDe(QStringLiteral("DECISION"))));
            if (d != QLatin1String("A") && d != QLatin1String("B") && d != QLatin1String("R"))
                return;
        }
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly)) {
            ReportError(heading, ErrorInfo{53, QStringLiteral("Veltrano"), QStringLiteral("File not found")},
                        u'\n' + ruta, ui::Icon::Critical);
            cancelar = true;
            return;
        }
        const std::optional<DireccionERP> dir = LeeDireccionERP(cp1252::decode(f.readAll()));
        if (!dir) {
            ReportError(heading, ErrorInfo{62, QStringLiteral("Veltrano"), QStringLiteral("Input past end of file")},
                        u'\n' + ruta, ui::Icon::Critical);
            cancelar = true;
            return;
        }
        // A failed connection also blocks the edit, because the status could not be checked.
        if (!OpenDBOK(CadenaERP(*dir), erp.con, true)) {
            cancelar = true;
            return;
        }
        // Held as a list so that it can be joined into the parameter lists at the place of its
        // question mark.
        const QVariantList momento{vb::FromDate(vb::Now())};
        if (llave) {
            const QString col = NombreSQL(g.TipoBD, editada);
            // The three parameters must be given in this order: key, date, time.
            const QString donde = QStringLiteral(" where ") + col + QStringLiteral(" = ? and FECHA = ? and HORA = ?");
            if (TablaExisteSQL(erp.con, kS4) != QLatin1String("YESTABLE"))
                rechaza(QStringLiteral("No se encuentra ") + kS4 + QStringLiteral(" para validar el estatus de ") + viejo,
                        ui::Icon::Critical);
            // An emptied key skips the duplicate check. A new one is refused if the table already
            // holds it for the same date and time.
            const QString k = vb::Trim(nuevo);
            if (!k.isEmpty() && erp.cuenta(QStringLiteral("Select count(*) from ") + kS4 + donde, {k, dia, hora}) > 0)
                rechaza(editada + QStringLiteral(" = ") + k + u' ' + dia + u' ' + hora + QStringLiteral(" ya existe en ") + kS4,
                        ui::Icon::Exclamation);
            // Without an old key there is no table row to rename or delete.
            if (!viejo.isEmpty()) {
                erp.ultimo = QStringLiteral("Select ESTATUS from ") + kS4 + donde;
                db::Recordset rs = erp.con.OpenRecordset(erp.ultimo, db::CursorType::Static, db::LockType::ReadOnly,
                                                         {viejo, dia, hora});
                const QString cual = editada + QStringLiteral(" = ") + viejo + u' ' + dia + u' ' + hora + QStringLiteral(" en ") + kS4;
                if (rs.Eof())
                    rechaza(QStringLiteral("No se encuentra ") + cual + QStringLiteral(" para validar su estatus."),
                            ui::Icon::Critical);
                // Rows are inserted with status '0', and any other value blocks the change.
                if (vb::Trim(rs.value(0).toString()) != QLatin1String("0"))
                    rechaza(cual + QStringLiteral(" ya fue procesada."), ui::Icon::Critical);
                if (!k.isEmpty()) {
                    erp.ultimo = QStringLiteral("Update ") + kS4 + QStringLiteral(" set ") + col + QStringLiteral(" = ?, MODIFICADO = ?") + donde;
                    // The parameters follow the statement: the new key and the time of change for
                    // the SET part, then the old key, date and time to find the row.
                    erp.con.Execute(erp.ultimo, QVariantList{k} + momento + QVariantList{viejo, dia, hora});
                } else {
                    erp.ultimo = QStringLiteral("Delete from ") + kS4 + donde;
                    erp.con.Execute(erp.ultimo, {viejo, dia, hora});
                    // Runs only after the delete has succeeded. Clearing the key removes the table
                    // row, so the sheet's DECISION is emptied with it.
                    fila.escribe(columnaDe(QStringLiteral("DECISION")), QVariant());
                }
            }
        } else {
            QString nombre;
            const QString k = OrtevLlaveDoc(fila, &nombre);
            if (k.isEmpty())
                rechaza(QStringLiteral("No se puede poner la DECISION sin tener ORDEN o DCOMPRA."), ui::Icon::Critical);
            // The table and its index are created when the first decision is entered. The key
            // branch refuses instead, since there it expects an existing row.
            if (TablaExisteSQL(erp.con, kS4) != QLatin1String("YESTABLE")) {
                erp.ultimo = SentenciaCreaS4();
                erp.con.Execute(erp.ultimo);
                erp.ultimo = SentenciaIndiceS4();
                erp.con.Execute(erp.ultimo);
            }
            const QString col = NombreSQL(g.TipoBD, nombre);
            const QString donde = QStringLiteral(" where ") + col + QStringLiteral(" = ? and FECHA = ? and HORA = ?");
            erp.ultimo = QStringLiteral("Select ESTATUS from ") + kS4 + donde;
            db::Recordset rs = erp.con.OpenRecordset(erp.ultimo, db::CursorType::Static, db::LockType::ReadOnly, {k, dia, hora});
            const QString d = vb::Trim(nuevo);
            // No row yet means a first decision, inserted with status '0'. A row still at '0' has
            // its decision replaced, and any other status refuses the edit.
            if (rs.Eof()) {
                erp.ultimo = QStringLiteral("Insert into ") + kS4 + QStringLiteral(" (") + col
                    + QStringLiteral(", FECHA, HORA, PLANTA, DECISION, ESTATUS, CREADO) values (?, ?, ?, ?, ?, '0', ?)");
                // PLANTA takes the catalogue name, cut to the 30 characters of its column.
                erp.con.Execute(erp.ultimo, QVariantList{k, dia, hora, vb::Left(vb::Trim(g.CatalogoBD), 30), d} + momento);
            } else if (vb::Trim(rs.value(0).toString()) == QLatin1String("0")) {
                erp.ultimo = QStringLiteral("Update ") + kS4 + QStringLiteral(" set DECISION = ?, MODIFICADO = ?") + donde;
                erp.con.Execute(erp.ultimo, QVariantList{d} + momento + QVariantList{k, dia, hora});
            } else {
                rechaza(nombre + QStringLiteral(" = ") + k + u' ' + dia + u' ' + hora + QStringLiteral(" ya existe en ") + kS4
                            + QStringLiteral(" con estatus '") + vb::Trim(rs.value(0).toString()) + u'\'',
                        ui::Icon::Exclamation);
            }
        }
        erp.con.Close();
    } catch (const Rechazo&) {
        // The message was already shown by rechaza, so only the edit is cancelled.
        cancelar = true;
    } catch (const db::DbException& e) {
        cancelar = true;
        const ErrorInfo info = ToErrorInfo(e);
        // Error 6156 cancels the edit without a box. The statement is left out when the failure
        // came before any was stored.
        if (info.number != 6156)
            ReportError(heading, info, erp.ultimo.isEmpty() ? QString() : QStringLiteral("\n\n") + erp.ultimo,
                        ui::Icon::Exclamation);
    }
}

} // namespace vt
