#include "platform/ui/UnattendedUi.h"

namespace vt::ui {

void UnattendedDialogs::write(const QString& title, const QString& text)
{
    QString s = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!s.endsWith(u'\n'))
        s += u'\n';
    const QByteArray b = s.toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), out_);
    std::fflush(out_);
}

Answer UnattendedDialogs::message(const Message& box)
{
    QString text = box.text;
    for (const QStringList& row : box.rows)
        text += u'\n' + row.join(QStringLiteral("\t"));
    const QList<Answer> answers = answersOf(box.buttons);
    const int i = std::clamp(box.defaultButton, 1, int(answers.size())) - 1;
    write(box.title, text + QStringLiteral(" [") + answerName(answers[i]) + u']');
    return answers[i];
}

std::optional<QString> UnattendedDialogs::input(const Input& box)
{
    write(box.title, box.prompt + QStringLiteral(" [") + box.defaultText + u']');
    return box.defaultText;
}

std::optional<QString> UnattendedDialogs::chooseFile(const FileRequest& box)
{
    write(box.title, QStringLiteral("[Cancel]"));
    return std::nullopt;
}

std::optional<Font> UnattendedDialogs::chooseFont(const FontRequest& box)
{
    write(box.title, QStringLiteral("[Cancel]"));
    return std::nullopt;
}

std::optional<QColor> UnattendedDialogs::chooseColor(const ColorRequest& box)
{
    write(box.title, QStringLiteral("[Cancel]"));
    return std::nullopt;
}

} // namespace vt::ui
