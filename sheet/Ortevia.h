#pragma once

#include "sheet/FilaEditada.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace vt {

// The customer ERP order link: hands a change of the row's key, decision
// or date to the ERP's exchange table, and sets `cancelar` to refuse a
// change the ERP has already processed. Called only for installations
// whose company name holds "ORTEVIA".
void Ortevia(int columna, const QVariant& anterior, bool& cancelar, int i, const QString& texto,
             const FilaEditada& fila);

// The document key of the row: ORDEN trimmed and cut to 12 characters when
// the format has it and it is not blank, else DCOMPRA cut to 10, else empty.
// `columnaLlave` receives the column the key came from.
QString OrtevLlaveDoc(const FilaEditada& fila, QString* columnaLlave = nullptr);

// The two items of VLTR_SAP_Direc.omx (the ERP's server and database):
// comma-separated, each possibly in double quotes, over one or more lines.
// Nothing when the text holds fewer than two.
struct DireccionERP {
    QString servidor;
    QString base;
};
std::optional<DireccionERP> LeeDireccionERP(const QString& contenido);

// The ERP connection string for the kind in TipoBD (SQL Server kinds) with
// the installation's database user and password.
QString CadenaERP(const DireccionERP& d);

// The exchange table's DDL, as the ERP's database expects it.
QString SentenciaCreaS4();
QString SentenciaIndiceS4();

} // namespace vt
