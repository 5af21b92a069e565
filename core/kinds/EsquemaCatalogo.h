#pragma once

// The structure of the catalog database and of the work database: every
// table with its columns, kinds, widths and primary key, the CREATE TABLE
// text each database kind gets, and the values a new CXP or PXM row takes.
// New installations start from a catalog made here; the upgrade at start-up
// (NuevosCampos.h) brings older catalogs to the same structure.

#include "platform/db/Conexion.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vt {

enum class TipoColumna {
    Texto,   // fixed width text
    Memo,    // long text
    Doble,   // double
    Entero,  // 16-bit integer
    Largo,   // 32-bit integer
    Fecha,   // date and time
    Contador // 32-bit integer numbered by the engine (the sheets' N)
};

struct ColumnaBD {
    QString nombre;
    TipoColumna tipo = TipoColumna::Texto;
    int ancho = 0;           // texts only
    bool requerida = false;  // NOT NULL
};

struct TablaBD {
    QString nombre;
    QList<ColumnaBD> columnas;
    QString nombrePK;        // empty: no primary key
    QStringList clavePK;     // key columns in key order
    // Further indexes: name and column list ("FECHA, N").
    QList<QPair<QString, QString>> indices;
    bool indiceUnicoN = false; // a unique index on N (the sheets)

    const ColumnaBD* columna(const QString& name) const;
};

// The catalog's tables in creation order: USU, EST, MAQ, PRO, FRM, CAR, INS,
// TEX, EXU, MXE, PXM, FXP, CXF, CXP, ESP, AXC. SEC is not among them: the
// security panel creates it the first time the policy is saved.
const QList<TablaBD>& TablasCatalogo();
// The table SEC as the security panel creates it (for reference and checks).
const TablaBD& TablaSEC();
// The work database VLTRWORK.MDB: INFORME, CERTIFI, MR5, C, FORMULA.
const QList<TablaBD>& TablasTrabajo();
// The data sheet model MDBBASICA.MDB: Datos, Log, Audit with the reserved
// columns.
const QList<TablaBD>& TablasHojaBasica();

// One table by name (case-insensitive) among the three sets; null if none.
const TablaBD* BuscaTabla(const QString& name);

// The column type text for a database kind tag ("[JET4]", "[SQLSERVER]",
// "[MSOLEDBSQL]", "[SYBASE9]", "[INFORMIX10]"); empty for another kind.
QString TipoColumnaSQL(const QString& tipoBD, const ColumnaBD& c);

// "CREATE TABLE ..." of the table for the kind, followed by its indexes;
// empty for a kind outside the five.
QStringList CreaTablaSQL(const QString& tipoBD, const TablaBD& t);
QStringList SentenciasEsquema(const QString& tipoBD, const QList<TablaBD>& tablas);

// Runs SentenciasEsquema on an open connection, all tables in one transaction: a
// failure leaves the database without any of them. Raises the layer's error.
void CreaTablas(db::Conexion& con, const QString& tipoBD, const QList<TablaBD>& tablas);

// The values a new CXP row receives, in the catalog's column order (key
// columns excluded).
const QList<QPair<QString, QVariant>>& ValoresNuevoCXP();
// The values a new PXM row receives besides its key: monitoring from
// 1 January 2011 every 7 days, no position, status or supervisors.
QList<QPair<QString, QVariant>> ValoresNuevoPXM();

} // namespace vt
