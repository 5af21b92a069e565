#include "common/RespondeContra.h"

#include "mainwin/Contra.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vt::test {

void RespondeContra(const QString& contra, const QString& nueva, bool cancelar)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, contra, nueva, cancelar] {
        auto* d = qobject_cast<Contra*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QTest::keyClicks(d->txtContra, contra);
        QTest::mouseClick(d->bAceptar, Qt::LeftButton);
        if (d->isVisible() && !nueva.isEmpty() && d->chkCambiar->isChecked()) {
            QTest::keyClicks(d->txtNew, nueva);
            QTest::keyClicks(d->txtRepeat, nueva);
            QTest::mouseClick(d->bAceptar, Qt::LeftButton);
        }
        if (d->isVisible() && cancelar)
            QTest::mouseClick(d->bCancelar, Qt::LeftButton);
    });
    timer->start();
}

} // namespace vt::test
