#pragma once

#include "platform/ui/Ui.h"

#include <QPointer>
#include <QProgressDialog>

namespace vt::ui {

// The dialogs of a program on screen: Qt's message, input, file, font and
// colour dialogs, modal to the active window.
class QtDialogs : public Dialogs {
public:
    Answer message(const Message& box) override;
    std::optional<QString> input(const Input& box) override;
    std::optional<QString> chooseFile(const FileRequest& box) override;
    std::optional<Font> chooseFont(const FontRequest& box) override;
    std::optional<QColor> chooseColor(const ColorRequest& box) override;
    std::optional<PrinterChoice> choosePrinter(const PrinterRequest& box) override;
    bool progress(const Progress& box) override;
    void endProgress() override;

private:
    QPointer<QProgressDialog> progress_;
};

// The system's filter "Excel (*.xls)|*.xls;*.xlsx|All|*.*" in Qt's form
// "Excel (*.xls) (*.xls *.xlsx);;All (*.*)". A lone pattern list without a
// description is its own description.
QString qtFilter(const QString& systemFilter);

} // namespace vt::ui
