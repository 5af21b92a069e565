#pragma once

// A report file read back by an independent parser (python3's html.parser,
// through lee_html.py): what a browser would find in it, so that tests
// check reports cell by cell instead of by their markup.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vt::test {

struct CeldaLeida {
    QString texto;
    QMap<QString, QString> atributos;
};

struct FilaLeida {
    QString clase;          // of the <tr>; empty without one
    QList<CeldaLeida> celdas;
    // The cells' texts.
    QStringList textos() const;
};

struct BloqueLeido {
    QString tag;            // "p", "h1" or "h2"
    QString texto;
};

struct HtmlLeido {
    bool ok = false;        // false: the file could not be read or parsed as UTF-8
    QString error;
    QStringList tags;       // every start tag, in order
    QString charset;
    QString estilo;         // the text of the style block
    QList<BloqueLeido> bloques;
    QList<QList<FilaLeida>> tablas;
    bool crlf = false;      // every line ends in CR LF

    // The texts of the blocks, in order.
    QStringList textos() const;
};

HtmlLeido LeeHtml(const QString& ruta);

} // namespace vt::test
