#include "platform/draw/PrintJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <cstdio>

namespace vt::draw {

PrintJob::PrintJob() = default;

PrintJob::~PrintJob()
{
    End();
}

PrintJob& PrintJob::Current()
{
    static PrintJob job;
    static const bool hooked = [] {
        // A job still open when the program closes is printed, not lost.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { job.End(); });
        return true;
    }();
    (void)hooked;
    return job;
}

void PrintJob::Begin(const QString& printerName, const QString& outputFile, bool landscape, int copies,
                     const QString& title)
{
    End();
    printer_ = printerName;
    copies_ = std::max(1, copies);
    temporary_ = outputFile.isEmpty();
    file_ = temporary_ ? QDir::temp().filePath(QStringLiteral("veltrano-%1.pdf")
                                                  .arg(QUuid::createUuid().toString(QUuid::Id128)))
                       : outputFile;
    // A file chosen in place of a printer is written beside its name and
    // takes it when the job ends, so that a program stopped half way leaves
    // the earlier file (or none), never half a document; what such a stop
    // left beside it goes first.
    writing_ = temporary_ ? file_ : PartialPath(file_);
    if (!temporary_)
        QFile::remove(writing_);
    paper_ = std::make_unique<PaperTarget>(writing_, landscape, 300, title);
    paper_->setRecording(recording_);
    pageCharts_ = 0;
    pageEnded_ = false;
    pages_ = 1;
}

void PrintJob::BeginChart(int slot)
{
    if (!paper_ || pageCharts_ == 0)
        return;
    if (pageEnded_ || slot <= 1) {
        paper_->NewPage();
        pageCharts_ = 0;
        pages_++;
    }
    pageEnded_ = false;
}

void PrintJob::EndPage()
{
    // The next page starts with the next chart, so that the job's end
    // leaves no blank page behind.
    if (paper_ && pageCharts_ > 0)
        pageEnded_ = true;
}

bool PrintJob::End()
{
    if (!paper_)
        return true;
    paper_->EndDoc();
    lastRecord_ = paper_->recorded();
    paper_.reset();
    pageCharts_ = 0;
    pageEnded_ = false;
    // A writer that could not write (a full disk, a folder gone) leaves no
    // file or an empty one, and a job without a page prints nothing.
    const QFileInfo escrito(writing_);
    bool ok = escrito.exists() && escrito.size() > 0;
    if (!temporary_) {
        // rename(2) replaces the target in one step.
        if (ok)
            ok = std::rename(QFile::encodeName(writing_).constData(), QFile::encodeName(file_).constData()) == 0;
        QFile::remove(writing_);
        return ok;
    }
    if (temporary_ && ok) {
        QStringList args;
        if (!printer_.isEmpty())
            args << QStringLiteral("-d") << printer_;
        args << QStringLiteral("-n") << QString::number(copies_) << file_;  // Qt form: a command-line count, not a value shown
        ok = QProcess::execute(QStringLiteral("lp"), args) == 0;
    }
    if (temporary_)
        QFile::remove(file_);
    return ok;
}

void PrintJob::Discard()
{
    if (!paper_)
        return;
    paper_->EndDoc();
    lastRecord_ = paper_->recorded();
    paper_.reset();
    pageCharts_ = 0;
    pageEnded_ = false;
    QFile::remove(writing_);
    // An empty file of that name is the probe a caller made to see that it
    // may write there: a job that holds nothing leaves no empty file. An
    // earlier document stays.
    if (!temporary_ && QFileInfo(file_).isFile() && QFileInfo(file_).size() == 0)
        QFile::remove(file_);
}

QString PrintJob::PartialPath(const QString& outputFile)
{
    const QFileInfo f(outputFile);
    return f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".part");
}

} // namespace vt::draw
