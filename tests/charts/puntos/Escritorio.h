#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace vt::test {

// What the desktop was asked to open (the handler of the file scheme).
class Escritorio : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abiertos;
public slots:
    void abre(const QUrl& url) { abiertos.append(url); }
};

} // namespace vt::test
