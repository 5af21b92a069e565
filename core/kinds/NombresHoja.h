#pragma once

// The names of the data sheet of a format, machine and product for each
// database kind: the base (the JET file below CarpetaHojas, or the data
// database), its three tables and its connection string. The capture
// sheet and the scope reports name every sheet through them.

#include <QString>

namespace vt {

struct NombresHoja {
    QString base;    // BaseHoja
    QString datos;   // TablaDatos
    QString log;     // TablaLog
    QString audit;   // TablaAudit
    QString cadena;  // CadenaDatos
};

// The names for the kind in TipoBD. On JET the base is "F/M/P.mdb" below
// CarpetaHojas (the product untrimmed); on a server the data database with
// tables "Datos_F_M_P", "Log_F_M_P", "Audit_F_M_P" in the kind's form.
NombresHoja NombresHojaDe(const QString& formato, const QString& maquina, const QString& producto);

// True when a code can become part of a file or table name: not empty
// once trimmed, without path separators, quotes, brackets or control
// characters, and not "." or "..".
bool CodigoValidoHoja(const QString& codigo);

} // namespace vt
