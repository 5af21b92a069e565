#pragma once

#include "platform/ui/Ui.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <variant>

namespace vt::ui {

// One box as it was shown.
struct Shown {
    enum class Kind { Message, Input, File, Font, Color, Printer };
    Kind kind = Kind::Message;
    QString text;          // message text or input prompt
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 1;
    QStringList columns;   // message boxes: the table under the text
    QList<QStringList> rows;
    QString defaultText;   // input boxes
    QChar passwordChar;    // input boxes
    FileRequest file;      // file choosers
    Font font;             // the font a font chooser started from
    QColor color;          // the colour a colour chooser started from
    PrinterRequest printer; // printer dialogs
};

QString kindName(Shown::Kind kind);

// Answers boxes from a queue that a test fills beforehand, in the order the
// boxes will appear, and keeps every box shown. A box without a queued
// answer, an answer of the wrong kind and an answer the box does not offer
// are reported to the failure handler with the box's text; the box is then
// closed the way a cancelling user would close it, so nothing ever waits.
// Answers still queued when the object is destroyed are reported too.
//
// While it lives it is the installed implementation (unless `install` is
// false); destruction puts back the one before it.
class ScriptedUi : public Dialogs {
public:
    using FailureHandler = std::function<void(const QString&)>;

    // No handler: failures are only collected in failures().
    explicit ScriptedUi(FailureHandler onFailure = FailureHandler(), bool install = true);
    ~ScriptedUi() override;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    void answer(Answer a);
    void answerInput(const QString& text);
    void cancelInput();
    void answerFile(const QString& path);
    void cancelFile();
    void answerFont(const Font& font);
    void cancelFont();
    void answerColor(const QColor& color);
    void cancelColor();
    void answerPrinter(const PrinterChoice& choice);
    void cancelPrinter();

    // The progress boxes' steps as shown; from step `step` on the user
    // cancels (0: never).
    void cancelProgressAt(int step) { cancelProgressAt_ = step; }
    const QList<Progress>& progressShown() const { return progress_; }
    bool progress(const Progress& box) override;
    const QList<Shown>& shown() const { return shown_; }
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    const Shown& last() const;
    qsizetype pending() const { return queue_.size(); }
    const QStringList& failures() const { return failures_; }
    // Forgets the boxes shown (the queue stays).
    void clearShown() { shown_.clear(); }

    Answer message(const Message& box) override;
    std::optional<QString> input(const Input& box) override;
    std::optional<QString> chooseFile(const FileRequest& box) override;
    std::optional<Font> chooseFont(const FontRequest& box) override;
    std::optional<QColor> chooseColor(const ColorRequest& box) override;
    std::optional<PrinterChoice> choosePrinter(const PrinterRequest& box) override;

private:
    struct Queued {
        Shown::Kind kind;
        std::variant<Answer, std::optional<QString>, std::optional<Font>, std::optional<QColor>, std::optional<PrinterChoice>> value;
    };

    void fail(const QString& what);
    // The next answer when it is of `kind`; reports and returns nothing otherwise.
    std::optional<Queued> take(Shown::Kind kind, const QString& text);
    // Records a chooser or input box as shown and gives the answer queued
    // for it: nothing when it was cancelled or left unanswered.
    template <typename T>
    std::optional<T> showAndTake(const Shown& s, const QString& text);

    FailureHandler onFailure_;
    bool installed_ = false;
    Dialogs* previous_ = nullptr;
    QList<Queued> queue_;
    QList<Shown> shown_;
    QList<Progress> progress_;
    int cancelProgressAt_ = 0;
    QStringList failures_;
};

} // namespace vt::ui
