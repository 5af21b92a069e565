#include "Guion.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

namespace vt::test {

namespace {
void xdotool(const QStringList& args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
}
} // namespace

QPoint Centre(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

void Click(const QPoint& p)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

void Click(QWidget* w)
{
    Click(Centre(w));
}

void Type(const QString& text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), text});
}

bool ClickDefaultButton(QDialog* d)
{
    QPushButton* b = nullptr;
    for (QPushButton* p : d->findChildren<QPushButton*>())
        if (p->isVisible() && (p->isDefault() || !b))
            b = p;
    if (!b)
        return false;
    Click(b);
    return true;
}

void Key(const QString& keys)
{
    xdotool({QStringLiteral("key"), keys});
}

void Guion::Add(const QString& que, Paso paso, double segundos)
{
    pasos_ << Item{que, std::move(paso), segundos};
}

void Guion::Start()
{
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    desde_ = QDateTime::currentMSecsSinceEpoch();
    timer_.start();
}

void Guion::Tick()
{
    if (Done()) {
        timer_.stop();
        return;
    }
    // A step may open a modal dialog of the program: the timer keeps
    // ticking inside it, and this tick must not run twice meanwhile.
    timer_.stop();
    const Item& it = pasos_[indice_];
    const bool hecho = it.paso();
    if (hecho) {
        std::fprintf(stderr, "done: %s\n", it.que.toUtf8().constData());
        ++indice_;
        desde_ = QDateTime::currentMSecsSinceEpoch();
    } else if (QDateTime::currentMSecsSinceEpoch() - desde_ > qint64(it.segundos * 1000)) {
        fallo_ = it.que;
        // The program's dialogs still open would keep the test inside
        // their loops: close them all.
        QTimer::singleShot(0, [] {
            while (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->done(QDialog::Rejected);
        });
    }
    if (!Done())
        timer_.start();
}

} // namespace vt::test
