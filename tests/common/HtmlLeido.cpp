#include "common/HtmlLeido.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace vt::test {

QStringList FilaLeida::textos() const
{
    QStringList out;
    for (const CeldaLeida& c : celdas)
        out << c.texto;
    return out;
}

QStringList HtmlLeido::textos() const
{
    QStringList out;
    for (const BloqueLeido& b : bloques)
        out << b.texto;
    return out;
}

HtmlLeido LeeHtml(const QString& ruta)
{
    HtmlLeido h;
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(VT_SOURCE_DIR "/tests/common/lee_html.py"), ruta});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        h.error = QString::fromUtf8(p.readAllStandardError());
        return h;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const QJsonValue& t : o.value(QStringLiteral("tags")).toArray())
        h.tags << t.toString();
    h.charset = o.value(QStringLiteral("charset")).toString();
    h.estilo = o.value(QStringLiteral("style")).toString();
    h.crlf = o.value(QStringLiteral("crlf")).toBool();
    for (const QJsonValue& b : o.value(QStringLiteral("blocks")).toArray())
        h.bloques << BloqueLeido{b[QStringLiteral("tag")].toString(), b[QStringLiteral("text")].toString()};
    for (const QJsonValue& t : o.value(QStringLiteral("tables")).toArray()) {
        QList<FilaLeida> filas;
        for (const QJsonValue& r : t.toArray()) {
            FilaLeida f;
            f.clase = r[QStringLiteral("class")].toString();
            for (const QJsonValue& c : r[QStringLiteral("cells")].toArray()) {
                CeldaLeida celda;
                celda.texto = c[QStringLiteral("text")].toString();
                const QJsonObject a = c[QStringLiteral("attrs")].toObject();
                for (auto i = a.begin(); i != a.end(); ++i)
                    celda.atributos.insert(i.key(), i.value().toString());
                f.celdas << celda;
            }
            filas << f;
        }
        h.tablas << filas;
    }
    h.ok = true;
    return h;
}

} // namespace vt::test
