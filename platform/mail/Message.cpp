#include "platform/mail/Message.h"

#include "platform/files/Files.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <optional>

namespace vt::mail {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
// Recommended line length of RFC 5322, line ends excluded.
constexpr int kLineLength = 78;
// UTF-8 bytes per encoded word: 52 base64 characters, 64 with the word's
// frame, so that "Subject: " and one word stay within a line.
constexpr int kWordBytes = 39;

bool plainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char& b : raw)
        b = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

// Folds a plain ASCII header value at its blanks so that no line passes
// kLineLength; a word longer than a line stays whole (lines may reach 998).
QByteArray foldAtBlanks(const QByteArray& value, int firstLineRoom)
{
    QByteArray out;
    int room = firstLineRoom;
    qsizetype lineStart = 0;   // where the current output line starts in `value`
    qsizetype lastBlank = -1;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == ' ')
            lastBlank = i;
        if (i - lineStart >= room && lastBlank > lineStart) {
            out += value.mid(lineStart, lastBlank - lineStart) + kCrLf;
            lineStart = lastBlank;   // the blank starts the folded line
            room = kLineLength;
            lastBlank = -1;
        }
    }
    out += value.mid(lineStart);
    return out;
}

QByteArray encodedWords(const QString& text)
{
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    // Whole characters only: a word never splits a character's bytes.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        if (chunk.size() + bytes.size() > kWordBytes)
            flush();
        chunk += bytes;
        i += n;
    }
    flush();
    return out;
}

// A display name: as it is when it is a plain phrase, quoted when it holds
// the address syntax's specials, encoded words when it is not ASCII.
QByteArray displayName(const QString& name)
{
    if (!plainAscii(name) || name.contains(QLatin1String("=?")))
        return encodedWords(name);
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool quote = false;
    for (QChar c : name)
        quote = quote || specials.contains(c);
    if (!quote)
        return name.toLatin1();
    QByteArray q = "\"";
    for (QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            q += '\\';
        q += char(c.unicode());
    }
    return q + "\"";
}

QByteArray mailbox(const QString& piece)
{
    const QString address = addressOf(piece);
    const qsizetype open = piece.lastIndexOf(QLatin1Char('<'));
    const QString name = open < 0 ? QString() : piece.left(open).trimmed();  // Qt form: address syntax, any white space
    if (name.isEmpty())
        return address.toUtf8();
    return displayName(name) + " <" + address.toUtf8() + ">";
}

// "To: a, b, ..." folded between mailboxes.
QByteArray addressHeader(const char* field, const QStringList& pieces)
{
    QByteArray out = QByteArray(field) + ": ";
    qsizetype lineLength = out.size();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray m = mailbox(pieces[i]);
        if (i > 0) {
            if (lineLength + 2 + m.size() > kLineLength) {
                out += ",\r\n ";
                lineLength = 1;
            } else {
                out += ", ";
                lineLength += 2;
            }
        }
        out += m;
        const qsizetype lastEnd = out.lastIndexOf(kCrLf);
        lineLength = lastEnd < 0 ? out.size() : out.size() - lastEnd - 2;
    }
    return out + kCrLf;
}

QByteArray contentTypeOf(const QString& fileName)
{
    const QString ext = fileName.section(QLatin1Char('.'), -1).toLower();
    static const QList<std::pair<const char*, const char*>> types = {
        {"htm", "text/html; charset=windows-1252"}, {"html", "text/html; charset=windows-1252"},
        {"txt", "text/plain"}, {"csv", "text/csv"}, {"pdf", "application/pdf"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"zip", "application/zip"}};
    if (fileName.contains(QLatin1Char('.')))
        for (const auto& [e, t] : types)
            if (ext == QLatin1String(e))
                return t;
    return "application/octet-stream";
}

// The file-name parameters: the plain form where it serves, else the
// RFC 2231 form (with an encoded-word name for older readers).
void fileNameParameters(const QString& name, QByteArray* typeParam, QByteArray* dispositionParam)
{
    if (plainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\'))) {
        *typeParam = "name=\"" + name.toLatin1() + "\"";
        *dispositionParam = "filename=\"" + name.toLatin1() + "\"";
        return;
    }
    QByteArray encoded = encodedWords(name);
    encoded.replace("\r\n ", " ");
    *typeParam = "name=\"" + encoded + "\"";
    *dispositionParam = "filename*=UTF-8''" + name.toUtf8().toPercentEncoding("", "");
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + kCrLf;
    return out;
}

QString messageIdDomain(const QString& from)
{
    const QString domain = addressOf(from).section(QLatin1Char('@'), -1);
    if (domain.isEmpty() || domain == addressOf(from))
        return QStringLiteral("veltrano.invalid");
    for (QChar c : domain)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return QStringLiteral("veltrano.invalid");
    return domain;
}

} // namespace

QString addressOf(const QString& piece)
{
    const qsizetype open = piece.lastIndexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = piece.indexOf(QLatin1Char('>'), open);
        if (close > open)
            return piece.mid(open + 1, close - open - 1).trimmed();  // Qt form: address syntax
    }
    return piece.trimmed();  // Qt form: address syntax
}

bool breaksLine(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

QByteArray encodeHeaderText(const QString& text, int firstLineRoom)
{
    if (plainAscii(text) && !text.contains(QLatin1String("=?")) && text.size() < 900)
        return foldAtBlanks(text.toLatin1(), firstLineRoom);
    return encodedWords(text);
}

QByteArray quotedPrintable(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QByteArray line = lines[l].toUtf8();
        int length = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const unsigned char b = static_cast<unsigned char>(line[i]);
            const bool blank = b == ' ' || b == '\t';
            const bool last = i + 1 == line.size();
            const bool literal = (b >= 33 && b <= 126 && b != '=') || (blank && !last);
            const int width = literal ? 1 : 3;
            // A soft break keeps every line within 76 characters, "=" included.
            if (length + width > 75) {
                out += "=\r\n";
                length = 0;
            }
            if (literal) {
                out += char(b);
            } else {
                out += '=';
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            length += width;
        }
        if (l + 1 < lines.size())
            out += kCrLf;
    }
    return out;
}

Composed compose(const Message& m)
{
    Composed c;
    const auto refuse = [&c](Composed::Error e, const QString& detail) {
        c.error = e;
        c.detail = detail;
        return c;
    };
    QStringList fields = {m.from, m.subject, m.attachment};
    fields << m.to << m.cc;
    for (const QString& f : fields)
        if (breaksLine(f))
            return refuse(Composed::Error::LineBreak, f);
    c.sender = addressOf(m.from);
    if (c.sender.isEmpty())
        return refuse(Composed::Error::NoSender, QString());
    for (const QStringList* list : {&m.to, &m.cc})
        for (const QString& piece : *list)
            if (!addressOf(piece).isEmpty())
                c.recipients << addressOf(piece);
    if (c.recipients.isEmpty())
        return refuse(Composed::Error::NoRecipient, QString());

    QByteArray attachment;
    QString attachmentName;
    if (!m.attachment.isEmpty()) {
        QFile f(files::resolve(m.attachment));
        if (!f.open(QIODevice::ReadOnly))
            return refuse(Composed::Error::Attachment, m.attachment + QStringLiteral(": ") + f.errorString());
        attachment = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return refuse(Composed::Error::Attachment, m.attachment + QStringLiteral(": ") + f.errorString());
        attachmentName = files::normalizeSeparators(m.attachment).section(QLatin1Char('/'), -1);
    }

    const QDateTime date = m.date.isValid() ? m.date : QDateTime::currentDateTime();
    QByteArray& d = c.data;
    d += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + kCrLf;  // Qt form: the Internet date, not one shown
    d += addressHeader("From", {m.from});
    QStringList to, cc;
    for (const QString& p : m.to)
        if (!addressOf(p).isEmpty())
            to << p;
    for (const QString& p : m.cc)
        if (!addressOf(p).isEmpty())
            cc << p;
    if (!to.isEmpty())
        d += addressHeader("To", to);
    if (!cc.isEmpty())
        d += addressHeader("Cc", cc);
    d += "Subject: " + encodeHeaderText(m.subject, kLineLength - 9) + kCrLf;
    d += "Message-ID: <" + randomHex(16) + "." + QByteArray::number(date.toMSecsSinceEpoch()) + "@"
       + messageIdDomain(m.from).toLatin1() + ">" + kCrLf;
    d += "MIME-Version: 1.0" + kCrLf;
    const QByteArray textHeaders =
        "Content-Type: text/plain; charset=UTF-8" + kCrLf + "Content-Transfer-Encoding: quoted-printable" + kCrLf;
    // The body's own last line end serves as the message's.
    QByteArray text = quotedPrintable(m.body);
    if (!text.endsWith(kCrLf))
        text += kCrLf;
    if (m.attachment.isEmpty()) {
        d += textHeaders + kCrLf + text;
        return c;
    }
    const QByteArray boundary = "=_vt_" + randomHex(12);
    d += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrLf + kCrLf;
    // The line end before a boundary belongs to the boundary.
    d += "--" + boundary + kCrLf + textHeaders + kCrLf + text + kCrLf;
    QByteArray typeParam, dispositionParam;
    fileNameParameters(attachmentName, &typeParam, &dispositionParam);
    d += "--" + boundary + kCrLf;
    // Each parameter on a line of its own keeps long names within a line.
    d += "Content-Type: " + contentTypeOf(attachmentName) + ";\r\n " + typeParam + kCrLf;
    d += "Content-Transfer-Encoding: base64" + kCrLf;
    d += "Content-Disposition: attachment;\r\n " + dispositionParam + kCrLf + kCrLf;
    d += base64Lines(attachment);
    d += "--" + boundary + "--" + kCrLf;
    return c;
}

QByteArray envelopeFile(const QString& sender, const QStringList& recipients, const QByteArray& data)
{
    QByteArray out = "MAIL FROM:<" + sender.toUtf8() + ">" + kCrLf;
    for (const QString& r : recipients)
        out += "RCPT TO:<" + r.toUtf8() + ">" + kCrLf;
    return out + kCrLf + data;
}

bool readEnvelopeFile(const QByteArray& file, QString* sender, QStringList* recipients, QByteArray* data)
{
    const qsizetype end = file.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = file.left(end).split('\n');
    QString from;
    QStringList to;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        // Every line but the last ends in CR here; the last one's CR LF
        // is the start of the empty line that ends the envelope.
        const bool last = i + 1 == lines.size();
        if (line.endsWith('\r') == last)
            return false;
        if (!last)
            line.chop(1);
        if (line.contains('\r') || line.contains('\0'))
            return false;
        const auto value = [&line](const char* head) -> std::optional<QString> {
            const QByteArray h(head);
            if (!line.startsWith(h) || !line.endsWith('>'))
                return std::nullopt;
            // UTF-8 only, a cut sequence included: what is read writes back the same.
            const QByteArray bytes = line.mid(h.size(), line.size() - h.size() - 1);
            const QString v = QString::fromUtf8(bytes);
            if (v.toUtf8() != bytes)
                return std::nullopt;
            return v;
        };
        if (i == 0) {
            const auto v = value("MAIL FROM:<");
            if (!v)
                return false;
            from = *v;
        } else {
            const auto v = value("RCPT TO:<");
            if (!v || v->isEmpty())
                return false;
            to << *v;
        }
    }
    if (to.isEmpty())
        return false;
    *sender = from;
    *recipients = to;
    *data = file.mid(end + 4);
    return true;
}

} // namespace vt::mail
