#include "platform/ui/Ui.h"

#include "platform/ui/QtDialogs.h"
#include "platform/ui/ScriptedUi.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace vt::ui {

namespace {

Dialogs* installed = nullptr;

// Without a display nobody can click: report the box on stderr and stop,
// so that a forgotten answer shows up as a failure with the box's text.
void abortUnanswered(const QString& what)
{
    std::fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

bool hasDisplay()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
}

} // namespace

bool Dialogs::progress(const Progress&)
{
    return true;
}

std::optional<PrinterChoice> Dialogs::choosePrinter(const PrinterRequest&)
{
    return std::nullopt;
}

Dialogs& current()
{
    if (installed)
        return *installed;
    if (hasDisplay()) {
        static QtDialogs gui;
        return gui;
    }
    static ScriptedUi headless(abortUnanswered, false);
    return headless;
}

Dialogs* install(Dialogs* dialogs)
{
    Dialogs* previous = installed;
    installed = dialogs;
    return previous;
}

QList<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return {Answer::Ok};
    case Buttons::OkCancel: return {Answer::Ok, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::Ok};
}

Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton)
{
    Message box;
    box.text = text;
    box.title = title;
    box.icon = icon;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    return current().message(box);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, QChar passwordChar)
{
    Input box;
    box.prompt = prompt;
    box.title = title;
    box.defaultText = defaultText;
    box.passwordChar = passwordChar;
    return current().input(box).value_or(QString());
}

QString iconName(Icon icon)
{
    switch (icon) {
    case Icon::None: return QStringLiteral("none");
    case Icon::Critical: return QStringLiteral("critical");
    case Icon::Question: return QStringLiteral("question");
    case Icon::Exclamation: return QStringLiteral("exclamation");
    case Icon::Information: return QStringLiteral("information");
    }
    return QString();
}

QString buttonsName(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QStringLiteral("Ok");
    case Buttons::OkCancel: return QStringLiteral("OkCancel");
    case Buttons::AbortRetryIgnore: return QStringLiteral("AbortRetryIgnore");
    case Buttons::YesNoCancel: return QStringLiteral("YesNoCancel");
    case Buttons::YesNo: return QStringLiteral("YesNo");
    case Buttons::RetryCancel: return QStringLiteral("RetryCancel");
    }
    return QString();
}

QString answerName(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QStringLiteral("Ok");
    case Answer::Cancel: return QStringLiteral("Cancel");
    case Answer::Abort: return QStringLiteral("Abort");
    case Answer::Retry: return QStringLiteral("Retry");
    case Answer::Ignore: return QStringLiteral("Ignore");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    }
    return QString();
}

} // namespace vt::ui
