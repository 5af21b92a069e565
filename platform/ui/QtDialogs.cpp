#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QPageSetupDialog>
#include <QTableWidget>

namespace vt::ui {

namespace {

QWidget* parentWindow()
{
    return QApplication::activeWindow();
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QMessageBox::StandardButton standardOf(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Answer QtDialogs::message(const Message& box)
{
    QMessageBox mb(qtIcon(box.icon), titleOr(box.title), box.text, QMessageBox::NoButton, parentWindow());
    if (!box.rows.isEmpty()) {
        // The list goes under the text, across the box; the table scrolls
        // when it is longer than the box.
        auto* tabla = new QTableWidget(int(box.rows.size()), int(box.columns.size()), &mb);
        tabla->setObjectName(QStringLiteral("tablaMensaje"));
        tabla->setHorizontalHeaderLabels(box.columns);
        tabla->verticalHeader()->hide();
        tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
        for (int r = 0; r < box.rows.size(); ++r)
            for (int c = 0; c < box.columns.size() && c < box.rows[r].size(); ++c)
                tabla->setItem(r, c, new QTableWidgetItem(box.rows[r][c]));
        tabla->resizeColumnsToContents();
        tabla->horizontalHeader()->setStretchLastSection(true);
        tabla->setMinimumSize(560, 220);
        if (auto* grid = qobject_cast<QGridLayout*>(mb.layout()))
            grid->addWidget(tabla, grid->rowCount(), 0, 1, grid->columnCount());
    }
    const QList<Answer> answers = answersOf(box.buttons);
    for (Answer a : answers)
        mb.addButton(standardOf(a));
    const int def = box.defaultButton >= 1 && box.defaultButton <= answers.size() ? box.defaultButton - 1 : 0;
    mb.setDefaultButton(standardOf(answers[def]));
    // Escape closes a box only when it has a way out, as on the original.
    if (answers.contains(Answer::Cancel))
        mb.setEscapeButton(standardOf(Answer::Cancel));
    else if (answers.size() == 1)
        mb.setEscapeButton(standardOf(answers[0]));
    mb.exec();
    const auto clicked = mb.standardButton(mb.clickedButton());
    for (Answer a : answers) {
        if (standardOf(a) == clicked)
            return a;
    }
    return answers.contains(Answer::Cancel) ? Answer::Cancel : answers[0];
}

std::optional<QString> QtDialogs::input(const Input& box)
{
    QInputDialog dlg(parentWindow());
    dlg.setWindowTitle(titleOr(box.title));
    dlg.setLabelText(box.prompt);
    dlg.setTextValue(box.defaultText);
    dlg.setTextEchoMode(box.passwordChar.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString qtFilter(const QString& systemFilter)
{
    if (systemFilter.isEmpty())
        return QString();
    const QStringList parts = systemFilter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString desc = parts[i];
        QString patterns = i + 1 < parts.size() ? parts[i + 1] : desc;
        if (desc.isEmpty() && patterns.isEmpty())
            continue;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out.append((desc.isEmpty() ? patterns : desc) + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<QString> QtDialogs::chooseFile(const FileRequest& box)
{
    QString start = box.initialDir;
    if (!box.fileName.isEmpty())
        start = start.isEmpty() ? box.fileName : start + QLatin1Char('/') + box.fileName;
    QString chosen;
    switch (box.mode) {
    case FileMode::Open:
        chosen = QFileDialog::getOpenFileName(parentWindow(), box.title, start, qtFilter(box.filter));
        break;
    case FileMode::Save:
        chosen = QFileDialog::getSaveFileName(parentWindow(), box.title, start, qtFilter(box.filter));
        break;
    case FileMode::Folder:
        chosen = QFileDialog::getExistingDirectory(parentWindow(), box.title, box.initialDir);
        break;
    }
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<Font> QtDialogs::chooseFont(const FontRequest& box)
{
    QFont initial(box.initial.name);
    if (box.initial.size > 0)
        initial.setPointSizeF(box.initial.size);
    initial.setBold(box.initial.bold);
    initial.setItalic(box.initial.italic);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parentWindow(), box.title, QFontDialog::ScalableFonts);
    if (!ok)
        return std::nullopt;
    Font chosen;
    chosen.name = f.family();
    chosen.size = f.pointSizeF();
    chosen.bold = f.bold();
    chosen.italic = f.italic();
    return chosen;
}

std::optional<QColor> QtDialogs::chooseColor(const ColorRequest& box)
{
    const QColor c = QColorDialog::getColor(box.initial, parentWindow(), box.title);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<PrinterChoice> QtDialogs::choosePrinter(const PrinterRequest& box)
{
    QPrinter printer;
    printer.setPageOrientation(box.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(box.copies);
    if (box.setupOnly) {
        QPageSetupDialog dialog(&printer, parentWindow());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
    } else {
        QPrintDialog dialog(&printer, parentWindow());
        // The PDF file entry stays: on a machine without a printer it is the
        // only way to print a chart at all.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
    }
    PrinterChoice c;
    c.printerName = printer.printerName();
    if (printer.outputFormat() == QPrinter::PdfFormat)
        c.outputFile = printer.outputFileName();
    c.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    c.copies = printer.copyCount();
    return c;
}

bool QtDialogs::progress(const Progress& box)
{
    if (!progress_) {
        progress_ = new QProgressDialog(parentWindow());
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setMinimumDuration(0);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    progress_->setWindowTitle(titleOr(box.title));
    progress_->setLabelText(box.text);
    progress_->setMaximum(std::max(1, box.steps));
    progress_->setValue(std::clamp(box.step, 0, std::max(1, box.steps)));
    QCoreApplication::processEvents();
    // The events may have closed the window the box belongs to, and the box
    // with it: that is no Cancel, and the next step shows a new box.
    return !progress_ || !progress_->wasCanceled();
}

void QtDialogs::endProgress()
{
    // The box goes from the screen now: a deferred delete waits for the
    // event loop that asked for it, which may be a modal window's outer one.
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
    }
    progress_ = nullptr;
}

} // namespace vt::ui
