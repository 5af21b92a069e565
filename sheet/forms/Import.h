#pragma once

// The clipboard import window, and the import run that it shares with the
// CSV import window.

#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace vt {

// Where the import windows write: the grid's recordset and its
// connection, the grid's current column and the N of the first line.
struct DestinoImportacion {
    db::Recordset rs;
    db::Conexion con;
    int columna = 0;
    qint32 nInicial = 0;
};

// The import of `texto` (TextoImportacion) as both windows run it: the
// messages of window `ventana` (its name and `seccion` of the language
// table for the refusal at column N), the log lines when the policy logs
// actions, and the sheet's change dates. `csv` with the date and time
// columns for ImportCSV. True when it ran to its end.
bool ImportaEnHoja(const QString& ventana, int seccion, const DestinoImportacion& destino, const QString& texto,
                   bool csv = false, int colFecha = 0, int colHora = 0);

class Import : public QDialog {
    Q_OBJECT
public:
    explicit Import(QWidget* parent = nullptr);

    QPlainTextEdit* Text1;
    QPushButton* Aceptar;
    // True when the import ran to its end.
    bool FinalOK = false;
    DestinoImportacion Destino;

    // `tituloColumna` is the current column's title (empty for columns 0,
    // 4 and 5); `texto` the clipboard's text.
    void Form_Load(const QString& tituloColumna, const QString& texto);
    void Aceptar_Click();

private:
    QString original_;
};

} // namespace vt
