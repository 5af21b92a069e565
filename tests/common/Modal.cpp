#include "common/Modal.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace vt::test {

void OnModal(std::function<void(QWidget*)> act)
{
    // The application owns the poll, so one still waiting when the program
    // ends is freed with it; a finished poll deletes itself.
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act), triesLeft = 400]() mutable {
        QWidget* w = QApplication::activeModalWidget();
        const bool shown = w && w->isVisible();
        if (!shown && --triesLeft > 0)
            return;
        poll->stop();
        poll->deleteLater();
        if (shown)
            act(w);
        else
            ADD_FAILURE() << "no modal window appeared";
    });
    poll->start();
}

} // namespace vt::test
