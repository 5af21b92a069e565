#pragma once

#include "platform/draw/PrintJob.h"
#include "reports/ReporteTabla.h"

#include <QDialog>
#include <QString>

#include <array>

class QPushButton;
class QTextBrowser;

namespace vt {

// The viewer of a table report: the listing definition `Reporte` read over
// the data source the members name, its title lines showing the formula
// fields' values and its rows sorted by up to two fields, written as an HTML
// report under _Reports and shown maximised, with a print button (a printer
// or a PDF file) and a spreadsheet export as the caller enables them.
class PreviewCR9 : public QDialog {
    Q_OBJECT
public:
    explicit PreviewCR9(QWidget* parent = nullptr);

    // Set by the caller; they keep their values between showings.
    QString Reporte;
    QString TipoCnx;
    QString DataSource;
    QString UserName;
    QString Password;
    QString ICatalog;
    std::array<QString, 9> FormulaNom;   // FormulaNom1 to FormulaNom9
    std::array<QString, 9> FormulaVal;   // FormulaVal1 to FormulaVal9
    QString FormulaSelReg;
    QString SortCampo1, SortDir1, SortCampo2, SortDir2;
    bool HabilitarPrint = false;
    bool HabilitarExport = false;

    QTextBrowser* CRViewer91;
    QPushButton* bImprime;
    QPushButton* bExport;

    void Form_Load();
    void Form_Resize();
    void bImprime_Click();
    void bExport_Click();

    // The report file shown; empty when nothing is.
    const QString& Archivo() const { return archivo_; }
    draw::PrintJob& Trabajo() { return trabajo_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString archivo_;
    draw::PrintJob trabajo_;
};

} // namespace vt
