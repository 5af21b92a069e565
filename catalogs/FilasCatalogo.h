#pragma once

// The rows typed into the configuration window's left grid, without the
// window: what a new row starts with, what a row is completed with before
// it is stored, which users and characteristics may be deleted, and what
// the window does with a data error of the grid.

#include "catalogs/NivelesVTC.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace vt {

// Values by column name (as the query names them).
using ValoresFila = QList<QPair<QString, QVariant>>;

// What a new row of a level's catalog starts with: the map picture of
// stations, machines and products, an empty format type, ".." as unit of a
// characteristic; for a user the initial password's stored form, today's
// dates, status "0", the rights strings and column range of a new user and
// the logged-on user as creator.
ValoresFila ValoresNuevaFila(NivelVTC n);

// A rights string is longer than the column of an older catalog holds
// (USUPODER of 14 characters): the positions past its size cannot be
// stored and read as "0" anyway, so the text is cut to the column.
QVariant CabeEnCampo(const db::Field& campo, const QVariant& valor);

// The completions of a row about to be stored, from its values (`fila`,
// by column name in upper case) and the code as typed: each empty
// description takes the code, an empty map picture "BLANK.JPG", an empty
// unit ".."; a user's empty description the code, his creation date today
// and his creator the logged-on user. Only the changed columns come back.
ValoresFila CompletaFila(NivelVTC n, const QHash<QString, QVariant>& fila, const QString& tecleado);

// Whether user `clave` may be deleted from the catalog on `con`: not the
// logged-on user, not while the policy forbids deletions (silently), not a
// user others take as their profile, not the last active administrator;
// each refusal with its box. An empty code may go.
bool PuedeBorrarUsuario(const db::Conexion& con, const QString& clave);
// A characteristic goes only when the administrator says Yes (No is the
// default): its set-ups and sheets stay.
bool PuedeBorrarCaracteristica();

// What the window does with a data error of its left grid.
struct TratoErrorGrid {
    bool reconsulta = false;   // the data control queried again, layout kept
    bool reenlaza = false;     // the grid bound to its rows again and redrawn
    bool mensaje = true;       // the grid's own message shown
};
TratoErrorGrid TratoErrorDatos(qint64 error);

} // namespace vt
