#pragma once

#include "platform/draw/Target.h"

#include <QString>

#include <memory>

// One print job spanning the charts of its pages: the charts printed one
// after another, each into its slot of the page, go to the same document
// until the job is ended. A job goes to a PDF file when one was chosen in
// place of a printer; for a named printer it is written to a temporary PDF
// and handed to the spooler (lp) when it ends.
namespace vt::draw {

class PrintJob {
public:
    PrintJob();
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The program's one job; ended when the program closes.
    static PrintJob& Current();

    // Starts a job for the printer (or file); an open job is ended first.
    void Begin(const QString& printerName, const QString& outputFile, bool landscape, int copies,
               const QString& title = QString());
    bool active() const { return paper_ != nullptr; }
    // An open job for that printer or file.
    bool goesTo(const QString& printerName, const QString& outputFile) const
    {
        return paper_ && printer_ == printerName && (temporary_ ? outputFile.isEmpty() : file_ == outputFile);
    }
    // The open job's page; null without one.
    PaperTarget* paper() const { return paper_.get(); }

    // Before a chart is drawn into `slot`: after EndPage, or for slot 1 on
    // a page that already holds charts, a new page starts, so no chart is
    // printed over another.
    void BeginChart(int slot);
    // After the chart was drawn.
    void EndChart() { pageCharts_++; }
    int pageCharts() const { return pageCharts_; }
    int pages() const { return pages_; }

    // Ends the page: the next chart starts a fresh one.
    void EndPage();
    // Ends the page and the document (sent to the printer); nothing when no
    // job is open. False when the spooler refused it or the file it wrote
    // is missing or empty.
    bool End();
    // Ends the open job without printing it: a job that holds nothing. Its
    // file is removed.
    void Discard();

    // Every page a job begins from now on records its primitives; the
    // record of the last job ended stays readable (the tests' view of what
    // went to paper).
    void setRecording(bool on) { recording_ = on; }
    const QList<Primitive>& lastRecord() const { return lastRecord_; }

    // Where a job for the file `outputFile` writes until it ends: a hidden
    // name beside it.
    static QString PartialPath(const QString& outputFile);

private:
    std::unique_ptr<PaperTarget> paper_;
    QString printer_;
    QString file_;
    QString writing_;
    int copies_ = 1;
    bool temporary_ = false;
    int pageCharts_ = 0;
    bool pageEnded_ = false;
    int pages_ = 0;
    bool recording_ = false;
    QList<Primitive> lastRecord_;
};

} // namespace vt::draw
