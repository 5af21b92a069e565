#pragma once

// The CSV import window: a comma-separated file read by RFC 4180 into the
// text box, then imported as the clipboard import does, with an optional
// date column and time column joined into the row's date.

#include "sheet/forms/Import.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vt {

class ImportCSV : public QDialog {
    Q_OBJECT
public:
    explicit ImportCSV(QWidget* parent = nullptr);

    QLabel *Label1, *Label2;
    QLineEdit *txtOrigen, *txtColFec, *txtColTime;
    QPushButton *cmdRutaCSV, *cmdPegar;
    QPlainTextEdit* Text1;
    DestinoImportacion Destino;

    void Form_Load(const QString& tituloColumna);
    void cmdRutaCSV_Click();
    // Reads the file named in txtOrigen into Text1; a file that cannot be
    // read or breaks the CSV rules leaves Text1 empty and Pegar disabled.
    void TraeCSV();
    void cmdPegar_Click();

private:
    QString texto_;   // TextoImportacion of the file as read
};

} // namespace vt
