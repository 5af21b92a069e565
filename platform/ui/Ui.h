#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one way the suite asks the user something: message boxes, input boxes
// and the file, font and colour choosers. Programs show Qt dialogs; tests
// plug in a scripted answerer (ScriptedUi) and read back what was shown.
namespace vt::ui {

enum class Icon { None, Critical, Question, Exclamation, Information };

// The button sets of the original's message box, in the same order.
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

enum class Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct Message {
    QString text;
    QString title;          // empty: the program's name
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 1;  // 1 to 3, counted from the left
    // A list the text sums up, shown under it as a table in a scrollable
    // box: the columns' headings and one entry per row.
    QStringList columns;
    QList<QStringList> rows;
};

struct Input {
    QString prompt;
    QString title;
    QString defaultText;
    QChar passwordChar;     // non-null: the typed text is hidden
};

enum class FileMode { Open, Save, Folder };

struct FileRequest {
    FileMode mode = FileMode::Open;
    QString title;
    QString filter;         // the system's form: "description|patterns|description|patterns"
    QString initialDir;
    QString fileName;
};

struct Font {
    QString name;
    double size = 8;        // points
    bool bold = false;
    bool italic = false;

    bool operator==(const Font&) const = default;
};

struct FontRequest {
    QString title;
    Font initial;
};

struct ColorRequest {
    QString title;
    QColor initial;
};

// The printer dialog: the set-up variant chooses printer and orientation
// only; the print variant also the copies (printing to a file, a page range
// and a selection are never offered).
struct PrinterRequest {
    bool setupOnly = false;
    bool landscape = false;
    int copies = 1;
};

struct PrinterChoice {
    QString printerName;    // empty: the system's default printer
    bool landscape = false;
    int copies = 1;
    QString outputFile;     // a PDF file chosen instead of a printer (print to file)

    bool operator==(const PrinterChoice&) const = default;
};

// The progress box of a long run stepped from the event loop: step `step`
// of `steps` with its text, and a cancel button.
struct Progress {
    QString title;
    QString text;
    int step = 0;
    int steps = 0;
};

// Every implementation answers each request without throwing; an empty
// optional means the user cancelled.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual Answer message(const Message& box) = 0;
    virtual std::optional<QString> input(const Input& box) = 0;
    virtual std::optional<QString> chooseFile(const FileRequest& box) = 0;
    virtual std::optional<Font> chooseFont(const FontRequest& box) = 0;
    virtual std::optional<QColor> chooseColor(const ColorRequest& box) = 0;
    // Not every implementation prints: the default cancels.
    virtual std::optional<PrinterChoice> choosePrinter(const PrinterRequest& box);
    // Shows or updates the progress box; false once the user asked to
    // cancel. Not every implementation shows one: the default goes on.
    virtual bool progress(const Progress& box);
    // Closes the progress box.
    virtual void endProgress() {}
};

// The dialogs in use. Until a program or test installs its own, Qt dialogs
// are used on a real display; on the offscreen platform (or with no
// QApplication) an unanswered box aborts with its text instead of waiting
// for a click that can never come.
Dialogs& current();

// Installs `dialogs` (nullptr: back to the default). Returns the previous
// installed implementation (nullptr when it was the default).
Dialogs* install(Dialogs* dialogs);

// The answers a button set offers, left to right.
QList<Answer> answersOf(Buttons buttons);

// Short forms for the common calls.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              const QString& title = QString(), int defaultButton = 1);

// The original's input box: a cancelled box gives the empty text.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString(), QChar passwordChar = QChar());

// Readable names, for failure messages and test output.
QString iconName(Icon icon);
QString buttonsName(Buttons buttons);
QString answerName(Answer answer);

} // namespace vt::ui
