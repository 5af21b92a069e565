#pragma once

#include <QDialog>
#include <QRectF>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace vt {

// The window's rectangle in twips: XPos/YPos when not 0, else centred on
// the screen; Altura when above 2100, else the design height.
QRectF GeometriaSuper(double xPos, double yPos, double altura, const QRectF& screen);

// The list and input boxes' window as the caller set it: its title, that
// rectangle on the screen and its background colour. Gives the rectangle.
QRectF PlaceSuperForm(QDialog* form, const QString& title, double xPos, double yPos, double altura,
                      qint32 colorFondo);
// Their OK and Cancel buttons: the buttons' font, OK the default of Enter.
void SetUpSuperButtons(QPushButton* ok, QPushButton* cancel);

// The items of a list text: the text before each line feed, in order (what
// follows the last line feed is dropped).
QStringList ItemsDeLista(const QString& lista);

// Chooses one line of a list; Resultado is its 1-based position as text,
// "0" for OK with no line chosen, "" after Cancel.
class SuperListBox : public QDialog {
    Q_OBJECT
public:
    explicit SuperListBox(QWidget* parent = nullptr);
    static SuperListBox& Instance();

    QString Title;
    QString Lista;
    bool OmitCancel = false;
    QString Default;
    double XPos = 0;
    double YPos = 0;
    double Altura = 0;
    qint32 ColorFondo = 0xFFFFFF;
    QString Resultado;

    QListWidget* List1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
};

} // namespace vt
