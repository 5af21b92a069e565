#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace vt {

// Writes the digit of language `idioma` (1 to 7) over the current-language
// character of the language file, in place: bytes 3 and 4 of the file.
bool EscribeIdiomaActual(const QString& path, int idioma);

// Chooses the language of the program for every user of the installation,
// from the next start on.
class DialIdioma : public QDialog {
    Q_OBJECT
public:
    explicit DialIdioma(QWidget* parent = nullptr);

    QListWidget* List1;
    QPushButton* cmdOK;

    void Form_Load();
    void cmdOK_Click();

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace vt
