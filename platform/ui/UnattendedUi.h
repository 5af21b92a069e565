#pragma once

#include "platform/ui/Ui.h"

#include <cstdio>

// The dialogs of a run that nobody watches (a report started from the
// command line by a scheduler): each box's text goes to standard error and
// the box is answered with its default button at once; an input box gives
// its default text and every chooser is cancelled. Nothing ever waits.
namespace vt::ui {

class UnattendedDialogs : public Dialogs {
public:
    explicit UnattendedDialogs(std::FILE* out = stderr) : out_(out) {}
    Answer message(const Message& box) override;
    std::optional<QString> input(const Input& box) override;
    std::optional<QString> chooseFile(const FileRequest& box) override;
    std::optional<Font> chooseFont(const FontRequest& box) override;
    std::optional<QColor> chooseColor(const ColorRequest& box) override;

    // One text as the unattended run writes it: the title (when set) and
    // the text, line breaks kept, ended by a line feed.
    void write(const QString& title, const QString& text);

private:
    std::FILE* out_;
};

} // namespace vt::ui
