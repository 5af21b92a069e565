#pragma once

// Python's csv module as the independent reader and writer of the tests:
// rows travel as JSON between it and the test.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace vt::test {

// Runs `script` with `input` on its standard input; its standard output.
inline QByteArray Python(const char* script, const QByteArray& input)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

inline std::vector<QStringList> FilasJson(const QByteArray& json)
{
    std::vector<QStringList> out;
    for (const QJsonValue& fila : QJsonDocument::fromJson(json).array()) {
        QStringList l;
        for (const QJsonValue& c : fila.toArray())
            l << c.toString();
        out.push_back(l);
    }
    return out;
}

inline QByteArray JsonFilas(const std::vector<QStringList>& filas)
{
    QJsonArray a;
    for (const QStringList& f : filas)
        a.append(QJsonArray::fromStringList(f));
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// The CSV text (UTF-8) read by csv.reader, one list of cells per record.
inline std::vector<QStringList> LeeConPython(const QByteArray& csv, char separador = ',')
{
    const QByteArray script = QByteArray("import csv,io,json,sys\n"
                                         "t=sys.stdin.buffer.read().decode('utf-8')\n"
                                         "print(json.dumps(list(csv.reader(io.StringIO(t,newline=''),delimiter=")
        + (separador == '\t' ? QByteArray("'\\t'") : QByteArray("'") + separador + '\'') + "))))";
    return FilasJson(Python(script.constData(), csv));
}

// The records written by csv.writer with CR LF line ends (quoting as the
// writer decides, or every field when `todo`).
inline QByteArray EscribeConPython(const std::vector<QStringList>& filas, bool todo = false)
{
    return Python(todo ? "import csv,json,sys\n"
                         "w=csv.writer(sys.stdout,lineterminator='\\r\\n',quoting=csv.QUOTE_ALL)\n"
                         "w.writerows(json.loads(sys.stdin.read()))"
                       : "import csv,json,sys\n"
                         "w=csv.writer(sys.stdout,lineterminator='\\r\\n')\n"
                         "w.writerows(json.loads(sys.stdin.read()))",
                  JsonFilas(filas));
}

} // namespace vt::test
