#pragma once

// The grammar of a row's log book (its BITACORA text): free text first,
// then per characteristic a note "@COL note", e-signatures
// "$COL user date  time" and stage markers "*COL". Parts are separated by
// blanks or line breaks. Column names compare without regard to case and
// only as whole names ("@DIAM" is not the note of DIAMETRO).

#include <QString>
#include <QVariant>

namespace vt {

// The one matcher of a column's tag ("@" + name), stage mark ("*" + name)
// or signature ("$" + name) in a log book, a tool or an alarm text: the
// first `marca` + the trimmed name, in any case, at or after `desde`,
// whose next character is not a letter, digit or "_" (so DIA is not found
// in "@DIAM"); -1 when none or when the name is blank.
qsizetype BuscaEtiquetaColumna(QStringView texto, QChar marca, const QString& columna, qsizetype desde = 0);

// True when the text holds the stage mark "*" + name of the column.
bool TieneMarcaEtapa(const QString& texto, const QString& columna);

// True when the serial router marked the column's value of the row as a
// re-analysis ("@" + name + " <RA>"): the scope reports leave that value out.
bool ValorReanalizado(const QString& texto, const QString& columna);

// The text with every signature and stage-marker segment removed: from
// its "$" or "*" up to, not including, the next "@".
QString SinFirmasNiMarcas(const QString& texto);

// The note of `columna` as shown and edited: signatures and markers
// removed, then the text after "@" + name and its separator up to the next
// "@", trimmed. A column without a note gets the general text (everything
// before the first "@"). A part that would start past the first 1000
// characters with no later "@" reads as empty.
QString TextoBitacoraColumna(const QString& texto, const QString& columna);

// True when the text holds a note "@" + name for the column.
bool TieneNotaColumna(const QString& texto, const QString& columna);

// The user code after the first "$" + name + one blank; empty when the
// column is unsigned.
QString FirmadoPor(const QString& texto, const QString& columna);

// The text with the note of `columna` replaced by `nota` (or appended
// after a blank when the column has none); the other columns' notes,
// signatures and markers stay. When the note changes, the column's own
// signatures are dropped: a signature vouches for the note it was given
// on. Signature starts typed into `nota` are disarmed, since only a
// checked signer may write one.
QString ReemplazaNotaColumna(const QString& texto, const QString& columna, const QString& nota);

// The signature "$" + name + " " + user + " " + fecha appended after a
// blank. `fecha` is the moment already written in the language's form.
QString AgregaFirma(const QString& texto, const QString& columna, const QString& usuario, const QString& fecha);

// The stage marker "*" + name appended after a blank.
QString AgregaMarcaEtapa(const QString& texto, const QString& columna);

// The main box's ready tag: when "@" + name is not yet in the text
// (compared in upper case), a new line "@COL ()" and a line break are
// added, with a line break first when the text does not end with one.
QString AgregaEtiquetaNota(const QString& texto, const QString& columna);

// What the main box may store of `editado` over the row's `guardado`: a
// signature segment stays only when the same segment is in the stored text
// and its column's note is unchanged; any other is removed (a signature is
// given only by a checked signer).
QString TextoBitacoraEditado(const QString& guardado, const QString& editado);

// The word around position `pos` of a note: the characters on both sides
// that are, in upper case, digits, letters (Ñ too) or one of "()+-_."; a
// word with a "." names a linked document.
QString PalabraDocumento(const QString& texto, qsizetype pos);

// The value stored for a log book: the trimmed text, or null when empty.
QVariant ValorBitacora(const QString& texto);

// The stored value as text (null reads as empty).
QString TextoDeBitacora(const QVariant& valor);

} // namespace vt
