#pragma once
// A list of steps a person takes, run from a timer so that it goes on
// inside the program's modal dialogs; input goes through the X server.
#include <QList>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>

class QDialog;
class QWidget;

namespace vt::test {

// The pointer moves to the screen position and clicks, as the mouse would.
void Click(const QPoint& global);
void Click(QWidget* w);
void Type(const QString& text);
// Clicks the dialog's default button (else its first); false without one.
bool ClickDefaultButton(QDialog* d);
void Key(const QString& keys);
// The centre of a widget on the screen.
QPoint Centre(QWidget* w);

class Guion : public QObject {
public:
    // A step returns false while what it waits for has not happened yet;
    // it is asked again a little later, until `segundos` pass.
    using Paso = std::function<bool()>;
    void Add(const QString& que, Paso paso, double segundos = 20);
    void Start();
    bool Done() const { return indice_ >= pasos_.size() || !fallo_.isEmpty(); }
    // Empty when every step was done; else the step that never came true.
    QString Fallo() const { return fallo_; }

private:
    struct Item {
        QString que;
        Paso paso;
        double segundos;
    };
    void Tick();
    QList<Item> pasos_;
    int indice_ = 0;
    qint64 desde_ = 0;
    QString fallo_;
    QTimer timer_;
};

} // namespace vt::test
