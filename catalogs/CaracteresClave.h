#pragma once

// The keys of connections, text blocks and value lists on the catalog's one
// character check (ClaveCatalogo): a set of allowed characters, or, in the
// double-byte languages, the set of refused ones. The callers differ only
// in the set and in what they do with a refusal: stop at the first (the
// connection and text-block keys) or drop each refused character with its
// message (the value lists' keys, as GoodClave does).

#include "catalogs/ClaveCatalogo.h"

#include <QString>

namespace vt {

struct ConjuntoClave {
    QString caracteres;
    // The characters are the refused ones.
    bool rechazados = false;
    bool permite(QChar c) const { return CaracterPermitido(c, caracteres, !rechazados); }
};

// "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
QString LetrasYDigitos();
// The keys of connections and text blocks: letters, digits, "_" and "-".
ConjuntoClave ConjuntoClaveGuion();

// The position of the first character of `clave`, from `desde`, that the
// set does not allow, each character taken in upper case when `mayusculas`;
// -1 when every one passes.
qsizetype PrimerRechazado(const QString& clave, const ConjuntoClave& conjunto, bool mayusculas = false,
                          qsizetype desde = 0);

// The message of a key refused at its first wrong character: "[ " + the
// character + " ] (" + its code + ") " + `texto` + " " + `clave`.
QString AvisoRechazo(QChar c, const QString& texto, const QString& clave);

} // namespace vt
