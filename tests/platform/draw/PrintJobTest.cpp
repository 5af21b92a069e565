// One print job over the charts of its pages, checked in the PDF it writes.

#include "platform/draw/PrintJob.h"

#include <QTemporaryDir>

#include "common/TestSupport.h"

#include <gtest/gtest.h>

using namespace vt::draw;
using vt::test::PdfPages;

namespace {

void Grafica(PrintJob& job, int slot)
{
    job.BeginChart(slot);
    job.paper()->setScale(0, 0, 640, 480);
    job.paper()->FilledBox(10, 10, 100, 100, Rgb(0, 0, 0));
    job.EndChart();
}

} // namespace

TEST(PrintJob, ChartsShareAPageUntilItIsEndedOrSlotOneComesAgain)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    PrintJob job;
    EXPECT_FALSE(job.active());
    EXPECT_TRUE(job.End());  // nothing open: nothing to do
    job.Begin(QString(), pdf, false, 1);
    ASSERT_TRUE(job.active());
    Grafica(job, 1);
    Grafica(job, 2);
    EXPECT_EQ(job.pageCharts(), 2);
    // Slot 1 again on a page that holds charts: a new page, not a chart
    // over the first.
    Grafica(job, 1);
    EXPECT_EQ(job.pages(), 2);
    // An ended page leaves no blank page behind at the job's end.
    job.EndPage();
    EXPECT_TRUE(job.End());
    EXPECT_FALSE(job.active());
    EXPECT_EQ(PdfPages(pdf), 2);

    // A second job ends the first one on its own.
    const QString uno = dir.filePath(QStringLiteral("uno.pdf"));
    const QString dos = dir.filePath(QStringLiteral("dos.pdf"));
    job.Begin(QString(), uno, true, 1);
    Grafica(job, 1);
    job.EndPage();
    job.Begin(QString(), dos, false, 1);
    EXPECT_EQ(PdfPages(uno), 1);
    Grafica(job, 1);
    job.EndPage();
    Grafica(job, 2);
    job.End();
    EXPECT_EQ(PdfPages(dos), 2);
}
