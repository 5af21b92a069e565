#pragma once

#include "core/Errores.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/VbError.h"

#include <QString>
#include <QStringList>

namespace vt {

// The outcome of reading one configuration file. Damage that the reader
// recovers from (a letter where a number stands, a number out of range)
// leaves those fields as they were and names them in `damaged`.
struct LecturaConf {
    ErrorInfo error;         // number 0: read to the end
    QStringList damaged;     // keys (or positions) of the fields kept
    bool ok() const { return error.number == 0; }
};

} // namespace vt

// Item-by-item reading and writing of the configuration files kept as list
// items (texts in double quotes, numbers in plain decimal, separated by
// commas or line ends), shared by the chart-parameter and print-layout files.
namespace vt::conf {

class ItemReader {
public:
    // Raises the runtime's errors (53 for a missing file).
    explicit ItemReader(const QString& path);

    bool atEnd() const { return file_.Eof(); }
    // Raises 62 past the end.
    QString text();
    // Numbers: an item that is no number leaves the field as it was and
    // notes `name` as damaged, as does one outside the field's range.
    void int16(qint16& field, const QString& name);
    void int32(qint32& field, const QString& name);
    void real(double& field, const QString& name);
    void single(float& field, const QString& name);
    // Dates: the item as a date text, else the present moment.
    void date(double& field);

    const QStringList& damaged() const { return damaged_; }

private:
    bool number(const QString& name, double& value);

    vt::vb::VbFile file_;
    QStringList damaged_;
};

// True for a plain decimal number (sign, digits, one ".", exponent).
bool IsPlainNumber(const QString& item);

// The list form of one value.
QString Quoted(const QString& text);
QString Number(double value);
QString Number(qint32 value);
QString Single(float value);
// Items joined by commas.
QString Items(const QStringList& items);

// The error caught from the runtime layer, for the system's message.
ErrorInfo FromVbError(const vt::vb::VbError& e);

// Opens the file and hands it to `body`; a runtime error ends the reading
// with what was read so far kept.
template <typename F>
LecturaConf ReadFile(const QString& path, F&& body)
{
    LecturaConf r;
    try {
        ItemReader in(path);
        body(in);
        r.damaged = in.damaged();
    } catch (const vt::vb::VbError& e) {
        r.error = FromVbError(e);
    }
    return r;
}

} // namespace vt::conf
