#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QTableWidget;

namespace vt {

// The rows of the table: each line ended by a line feed is one row of seven
// cells; up to five tab-separated cells fill columns 1 to 5 and what is left
// of the line goes into column 6. Column 0 stays empty.
QList<QStringList> FilasAviso2(const QString& mensaje);

// A short table of values in a grid.
class Aviso2 : public QDialog {
    Q_OBJECT
public:
    explicit Aviso2(QWidget* parent = nullptr);
    static Aviso2& Instance();

    QString Titulo;
    QString Mensaje;

    QTableWidget* FlexGrid1;

    void Form_Load();

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace vt
