#pragma once

#include <QString>

#include <exception>
#include <string>

namespace vt {

// The error every stand-in layer raises, as the original's error object
// held it: the number the system's handlers branch on, the source and the
// description. The runtime's VbError and the database layer's DbException
// both are one, so a procedure that calls into either catches once.
class LayerError : public std::exception {
public:
    LayerError(qint64 number, const QString& source, const QString& description)
        : number_(number), source_(source), description_(description),
          what_((QString::number(number) + QStringLiteral(".- ") + description).toStdString()) // Qt form: diagnostic text only
    {
    }

    qint64 number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    qint64 number_;
    QString source_;
    QString description_;
    std::string what_;
};

} // namespace vt
