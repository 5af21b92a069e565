#include "sheet/Brunelo.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "sheet/GrabaLog.h"
#include "sheet/HerramientasHoja.h"

namespace vt {

namespace {

const QString kTerdin = QStringLiteral("TERDIN");

bool esNumerica(const RegCaracteristica& c)
{
    return c.TipoAnalisis == QLatin1String("V") || c.TipoAnalisis == QLatin1String("A");
}

// Whether the accepted text is another value than the cell held: numbers
// compare as numbers, so that 12.5 and "12.50" are the same value.
bool cambia(const QVariant& anterior, const QString& texto)
{
    if (anterior.isNull() || !anterior.isValid())
        return !texto.isEmpty();
    const QString viejo = vb::Trim(TextoCeldaBusqueda(anterior));
    if (vb::IsNumeric(viejo) && vb::IsNumeric(texto))
        return vb::Val(viejo) != vb::Val(texto);
    return viejo != texto;
}

} // namespace

QStringList ValoresTerdin(const RegCaracteristica& car, const QString& texto, double fecha, const QString& operador)
{
    const bool numero = esNumerica(car);
    return {vb::CStr(double(car.Posicion)),
            QStringLiteral("1") + vb::FormatDate(fecha, QStringLiteral("yymmdd")),
            vb::FormatDate(fecha, QStringLiteral("hhnnss")),
            AjustaIzquierda(operador, 10),
            numero ? QString() : AjustaIzquierda(texto, 15),
            numero ? vb::Format(vb::Val(texto), vb::Trim(car.FormatoValor)) : QStringLiteral("0"),
            vb::Trim(vb::Left(car.Unidad, 2)),
            QString(15, u' ')};
}

void Brunelo(int columna, const QVariant& anterior, int i, const QString& texto, const FilaEditada& fila)
{
    EstadoGlobal& g = Globales();
    const ArregloCaracteristicas& car = g.Caracteristicas;
    Q_UNUSED(columna);
    if (car.size() < 2 || i < 1 || i >= car.size())
        return;
    if (vb::Trim(car[1].ClaveCar).toUpper() != QLatin1String("ENRQST") || i == 1)
        return;
    const QString enrqst = vb::Trim(TextoCeldaBusqueda(fila.valor(6)));
    if (enrqst.isEmpty() || !cambia(anterior, texto))
        return;
    const bool abierta = g.ConDatos.isOpen() && g.ConDatos.ConnectionString() == g.CadenaDatos;
    try {
        db::Conexion* con = AbreConDatos();
        if (!con)
            return;
        // The request number is numeric in the customer's table.
        const QVariantList llave{vb::Val(enrqst), vb::UCase(AjustaIzquierda(car[i].Descripciones[3], 10))};
        const QString donde = QStringLiteral(" where ENRQST = ? and ENTEST = ?");
        if (!texto.isEmpty()) {
            fila.escribe(3, g.UsuarioActual);
            db::Recordset rs = con->OpenRecordset(QStringLiteral("Select count(*) from ") + kTerdin + donde,
                                                  db::CursorType::Static, db::LockType::ReadOnly, llave);
            if (rs.value(0).toLongLong() == 0)
                con->Execute(QStringLiteral("Insert into ") + kTerdin + QStringLiteral(" (ENRQST, ENTEST) values (?, ?)"), llave);
            QVariantList valores;
            for (const QString& v : ValoresTerdin(car[i], texto, FechaDeCelda(fila.valor(1)), g.UsuarioActual))
                valores << v;
            con->Execute(QStringLiteral("Update ") + kTerdin
                             + QStringLiteral(" set ENSEQN = ?, ENDATE = ?, ENTIME = ?, ENPROF = ?, ENRDGA = ?, ENRDGN = ?, "
                                              "ENUNIT = ?, ENBLNK = ?")
                             + donde,
                         valores + llave);
        } else {
            con->Execute(QStringLiteral("Delete from ") + kTerdin + donde, llave);
        }
    } catch (const db::DbException& e) {
        const ErrorInfo info = ToErrorInfo(e);
        const QString heading = QStringLiteral("VLTRMain. Brunelo(") + vb::CStr(i) + QStringLiteral(", ") + texto + u')';
        if (info.number == 6156) {
            // The customer's own "nothing to do" answer: no box.
        } else if (info.number == 75 || info.number == 6147) {
            ReportError(heading, info, QStringLiteral("\n\n") + g.CarpetaJet + kTerdin, ui::Icon::Exclamation);
        } else {
            ReportError(heading, info, QString(), ui::Icon::Exclamation);
        }
    }
    if (!abierta)
        g.ConDatos.Close();
}

} // namespace vt
