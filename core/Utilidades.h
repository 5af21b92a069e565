#pragma once

#include <QString>
#include <QVariant>

// Small routines used all over the program: fixed-width padding for the
// fixed-column files and reports, removal and expansion of single
// characters, first-occurrence replacement for filling "%1" in language
// texts, selecting the focused box's text, waits, the command line's
// arguments and the capitalisation of captions.
namespace vt {

// A field's value as the runtime converts it to text: Null empty, texts as
// they are, numbers in their plain general form, dates in the general date
// form, truth values in the locale's words. Reports, exports and the
// padding helpers below all write values this way.
QString TextoValor(const QVariant& valor);

// The value as text (numbers in their plain general form, a null value as
// the empty text) followed by blanks, cut to n characters.
QString AjustaIzquierda(const QVariant& valor, int n);
// n blanks followed by the value, keeping the last n characters.
QString AjustaDerecha(const QVariant& valor, int n);
// Centred in n characters; a null value gives n blanks.
QString AjustaCentro(const QVariant& valor, int n);

// The text without every character whose Windows-1252 code is `codigo`.
QString QuitaCaracter(const QString& texto, int codigo);
// Each character of code `codigo` becomes blanks up to the next multiple of
// 15 characters of the result (15 blanks when it already is one).
QString ExpandeSeparador(const QString& texto, int codigo);
// The first occurrence of `busca` replaced; the text unchanged when absent.
QString ReemplazaPrimero(const QString& texto, const QString& busca, const QString& reemplazo);

// The focused text control's selection covers its whole text.
void SeleccionaTexto();

// The program's version as major "." revision, as window captions show it.
QString VersionPrograma();

// Waits that let timers and device events run (EsperaSegundos) or every
// pending event, user input included (EsperaConEventos); nothing happens for
// a value not between 0 and 86400 (both excluded).
void EsperaSegundos(double segundos);
void EsperaConEventos(double segundos);

// The n-th comma-separated argument of a command line, trimmed of blanks;
// the empty text when the line has fewer than n arguments.
QString ArgumentoComando(const QString& lineaComando, int n);
// The same over this program's command line (its arguments joined by blanks).
QString ArgumentoComando(int n);

// A caption with initial capitals: "PRESION DEL pH DE LA LINEA" gives
// "Presion del pH de la Linea".
QString CapitalizaTitulo(const QString& texto);

} // namespace vt
