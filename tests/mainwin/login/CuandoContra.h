#pragma once

// The login tests answer the password dialog, shown modally, once it is up.

#include "mainwin/Contra.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace vt::test {

// Runs `act` on the password dialog once it is the visible modal window;
// another modal window shown first is left to the test.
inline void CuandoContra(std::function<void(Contra*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<Contra*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

} // namespace vt::test
