#pragma once

#include "platform/LayerError.h"
#include "platform/ui/Ui.h"

#include <QString>

// The one way the system reports a trapped error: the procedure's heading
// ("Module1. OpenDBOK."), an empty line, the error's source, a line feed,
// its number, ".- " and its description, in one message box.
namespace vt {

struct ErrorInfo {
    qint64 number = 0;
    QString source;
    QString description;
};

// The record of an error the runtime or the database layer raised.
ErrorInfo ToErrorInfo(const LayerError& error);

// Where the value of a connection-string key that starts at `from` ends:
// a value in double or single quotes or in braces runs to its closing mark
// (a doubled mark is part of it), any other to the next ";" (or the end).
qsizetype FinValorCadena(const QString& text, qsizetype from);
// A value for a connection string, in double quotes (inner ones doubled)
// when it would otherwise end early or lose its blanks.
QString ValorCadena(const QString& valor);

// Every "Password=" up to the next ";" becomes "Password=***;", so that a
// connection string never shows its password (a value running to the end
// of the text is masked too). "PWD=" of ODBC strings likewise.
QString MaskPasswords(const QString& text);

// The message: where, "\n\n", source, "\n", number, ".- ", description,
// then `tail` as given; passwords masked.
QString ErrorText(const QString& where, const ErrorInfo& error, const QString& tail = QString());

// Shows ErrorText in a message box with an OK button.
void ReportError(const QString& where, const ErrorInfo& error, const QString& tail = QString(),
                 ui::Icon icon = ui::Icon::Exclamation);

// The timed message box of the program (Globales().MensaBox) when one is
// installed, else a plain message box.
void MensajeTemporal(const QString& texto, ui::Icon icono, double segundos);

// Numbers joined into messages: the plain decimal form.
QString NumberText(qint64 n);

} // namespace vt
