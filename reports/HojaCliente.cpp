/*
 * Walks a recordset through one sheet's periods. Abre must succeed first, because abierta_ gates
 * each query, and its connection then serves them all. Each Periodo call closes the previous rows,
 * builds the statement, binds its parameters and opens a forward-only cursor, leaving it on the
 * first row for the caller to read through rs.
 */
#include "reports/HojaCliente.h"

#include "core/Globales.h"
#include "platform/LayerError.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

namespace vt {

HojaCliente::HojaCliente(const QString& formato, const QString& maquina, const QString& producto,
                         const ArregloCaracteristicas& caracteristicas, int idioma, bool avisaHistoria)
    : hoja(PreparaHoja(formato, maquina, producto, caracteristicas, idioma, avisaHistoria))
{
}

HojaCliente::~HojaCliente()
{
    // The rows are closed before the connection they were read through.
    CierraPeriodo();
    if (con_.isOpen())
        con_.Close();
}

bool HojaCliente::Abre()
{
    abierta_ = AbreHojaAmbito(hoja, con_);
    return abierta_;
}

bool HojaCliente::Periodo(double desde, double hasta, BaseFecha base, const QString& filtro, bool todas)
{
    return Periodo(desde, hasta, base, filtro,
                   todas || hoja.caracteristicas.isEmpty() ? QStringLiteral("*")
                                                           : hoja.caracteristicas[0].ColumnasSelect);
}

bool HojaCliente::Periodo(double desde, double hasta, BaseFecha base, const QString& filtro, const QString& columnas)
{
    CierraPeriodo();
    if (!abierta_)
        return false;
    // The column list is replaced in a copy, so hoja keeps the format's own list for later
    // periods.
    ArregloCaracteristicas consulta = hoja.caracteristicas;
    if (!consulta.isEmpty())
        consulta[0].ColumnasSelect = columnas;
    const ConsultaHojaT q = ConsultaHojaAmbito(consulta, hoja.tabla, desde, hasta, filtro, Globales().TipoBD, base);
    // Raised before rs is opened, so a refused filter leaves no rows behind.
    if (!q.ok())
        throw LayerError(vb::err::InvalidCall, QStringLiteral("Filtro"), q.error);
    rs.Open(q.sql, con_, db::CursorType::ForwardOnly, db::LockType::ReadOnly, q.params);
    if (rs.Eof()) {
        rs.Close();
        return false;
    }
    return true;
}

void HojaCliente::CierraPeriodo()
{
    if (rs.isOpen())
        rs.Close();
}

int HojaCliente::Campo(const QString& nombre) const
{
    const QString n = vb::UCase(vb::Trim(nombre));
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (vb::UCase(rs.field(i).Name()) == n)
            return i;
    return -1;
}

} // namespace vt
