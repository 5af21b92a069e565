#include "platform/ui/ScriptedUi.h"

namespace vt::ui {

QString kindName(Shown::Kind kind)
{
    switch (kind) {
    case Shown::Kind::Message: return QStringLiteral("message box");
    case Shown::Kind::Input: return QStringLiteral("input box");
    case Shown::Kind::File: return QStringLiteral("file chooser");
    case Shown::Kind::Font: return QStringLiteral("font chooser");
    case Shown::Kind::Color: return QStringLiteral("colour chooser");
    case Shown::Kind::Printer: return QStringLiteral("printer dialog");
    }
    return QString();
}

ScriptedUi::ScriptedUi(FailureHandler onFailure, bool install)
    : onFailure_(std::move(onFailure))
{
    if (install) {
        previous_ = vt::ui::install(this);
        installed_ = true;
    }
}

ScriptedUi::~ScriptedUi()
{
    if (!queue_.isEmpty()) {
        QStringList left;
        for (const Queued& q : queue_)
            left.append(kindName(q.kind));
        fail(QStringLiteral("answers never used: ") + left.join(QStringLiteral(", ")));
    }
    if (installed_)
        vt::ui::install(previous_);
}

void ScriptedUi::answer(Answer a) { queue_.append({Shown::Kind::Message, a}); }
void ScriptedUi::answerInput(const QString& text) { queue_.append({Shown::Kind::Input, std::optional<QString>(text)}); }
void ScriptedUi::cancelInput() { queue_.append({Shown::Kind::Input, std::optional<QString>()}); }
void ScriptedUi::answerFile(const QString& path) { queue_.append({Shown::Kind::File, std::optional<QString>(path)}); }
void ScriptedUi::cancelFile() { queue_.append({Shown::Kind::File, std::optional<QString>()}); }
void ScriptedUi::answerFont(const Font& font) { queue_.append({Shown::Kind::Font, std::optional<Font>(font)}); }
void ScriptedUi::cancelFont() { queue_.append({Shown::Kind::Font, std::optional<Font>()}); }
void ScriptedUi::answerColor(const QColor& color) { queue_.append({Shown::Kind::Color, std::optional<QColor>(color)}); }
void ScriptedUi::cancelColor() { queue_.append({Shown::Kind::Color, std::optional<QColor>()}); }
void ScriptedUi::answerPrinter(const PrinterChoice& choice)
{
    queue_.append({Shown::Kind::Printer, std::optional<PrinterChoice>(choice)});
}
void ScriptedUi::cancelPrinter() { queue_.append({Shown::Kind::Printer, std::optional<PrinterChoice>()}); }

QStringList ScriptedUi::messages() const
{
    QStringList texts;
    for (const Shown& s : shown_) {
        if (s.kind == Shown::Kind::Message)
            texts.append(s.text);
    }
    return texts;
}

const Shown& ScriptedUi::last() const
{
    static const Shown none;
    return shown_.isEmpty() ? none : shown_.last();
}

void ScriptedUi::fail(const QString& what)
{
    failures_.append(what);
    if (onFailure_)
        onFailure_(what);
}

std::optional<ScriptedUi::Queued> ScriptedUi::take(Shown::Kind kind, const QString& text)
{
    if (queue_.isEmpty()) {
        fail(QStringLiteral("unanswered ") + kindName(kind) + QStringLiteral(": ") + text);
        return std::nullopt;
    }
    if (queue_.first().kind != kind) {
        fail(QStringLiteral("a ") + kindName(kind) + QStringLiteral(" was shown where a ")
             + kindName(queue_.first().kind) + QStringLiteral(" answer was queued: ") + text);
        return std::nullopt;
    }
    return queue_.takeFirst();
}

template <typename T>
std::optional<T> ScriptedUi::showAndTake(const Shown& s, const QString& text)
{
    shown_.append(s);
    const auto q = take(s.kind, text);
    if (!q)
        return std::nullopt;
    return std::get<std::optional<T>>(q->value);
}

Answer ScriptedUi::message(const Message& box)
{
    Shown s;
    s.kind = Shown::Kind::Message;
    s.text = box.text;
    s.title = box.title;
    s.icon = box.icon;
    s.buttons = box.buttons;
    s.defaultButton = box.defaultButton;
    s.columns = box.columns;
    s.rows = box.rows;
    shown_.append(s);

    const QList<Answer> offered = answersOf(box.buttons);
    // A user who cannot answer closes the box: Cancel where there is one.
    const Answer closing = offered.contains(Answer::Cancel) ? Answer::Cancel
                         : offered.contains(Answer::No)     ? Answer::No
                                                            : offered.first();
    const auto q = take(Shown::Kind::Message, box.text);
    if (!q)
        return closing;
    const Answer a = std::get<Answer>(q->value);
    if (!offered.contains(a)) {
        fail(QStringLiteral("answer ") + answerName(a) + QStringLiteral(" is not a button of ")
             + buttonsName(box.buttons) + QStringLiteral(": ") + box.text);
        return closing;
    }
    return a;
}

std::optional<QString> ScriptedUi::input(const Input& box)
{
    Shown s;
    s.kind = Shown::Kind::Input;
    s.text = box.prompt;
    s.title = box.title;
    s.defaultText = box.defaultText;
    s.passwordChar = box.passwordChar;
    return showAndTake<QString>(s, box.prompt);
}

std::optional<QString> ScriptedUi::chooseFile(const FileRequest& box)
{
    Shown s;
    s.kind = Shown::Kind::File;
    s.text = box.title;
    s.title = box.title;
    s.file = box;
    return showAndTake<QString>(s, box.title + QStringLiteral(" ") + box.filter);
}

std::optional<Font> ScriptedUi::chooseFont(const FontRequest& box)
{
    Shown s;
    s.kind = Shown::Kind::Font;
    s.text = box.title;
    s.title = box.title;
    s.font = box.initial;
    return showAndTake<Font>(s, box.title + QStringLiteral(" ") + box.initial.name);
}

std::optional<QColor> ScriptedUi::chooseColor(const ColorRequest& box)
{
    Shown s;
    s.kind = Shown::Kind::Color;
    s.text = box.title;
    s.title = box.title;
    s.color = box.initial;
    return showAndTake<QColor>(s, box.title + QStringLiteral(" ") + box.initial.name());
}

std::optional<PrinterChoice> ScriptedUi::choosePrinter(const PrinterRequest& box)
{
    Shown s;
    s.kind = Shown::Kind::Printer;
    s.text = box.setupOnly ? QStringLiteral("printer set-up") : QStringLiteral("print");
    s.printer = box;
    return showAndTake<PrinterChoice>(s, s.text);
}

bool ScriptedUi::progress(const Progress& box)
{
    progress_ << box;
    return cancelProgressAt_ <= 0 || box.step < cancelProgressAt_;
}

} // namespace vt::ui
