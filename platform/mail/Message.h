#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One Internet message as the SMTP layer sends it (RFC 5322 with MIME): the
// headers in UTF-8 encoded words where they need them, the body as UTF-8
// quoted-printable text, an attachment in base64 under its file name.
namespace vt::mail {

struct Message {
    QString from;            // the sender's address (From and the envelope)
    QStringList to;          // each "address" or "Name <address>"
    QStringList cc;
    QString subject;
    QString body;            // lines end in CR LF, LF or CR
    QString attachment;      // path of the file to attach; empty: none
    QDateTime date;          // the Date header; invalid: now
};

// What compose() made of a message: the bytes to hand to the server and the
// envelope, or why nothing can be sent.
struct Composed {
    enum class Error { None, LineBreak, NoSender, NoRecipient, Attachment };
    Error error = Error::None;
    QString detail;          // the offending field or the attachment's reason
    QByteArray data;         // the whole message, CR LF line ends
    QString sender;          // envelope sender
    QStringList recipients;  // envelope recipients, To then Cc
    bool ok() const { return error == Error::None; }
};

// The address of a recipient piece: the text inside its last "<...>" when
// it has one, else the piece itself; trimmed of blanks either way.
QString addressOf(const QString& piece);

// True when the text holds a character that would end a header line (CR,
// LF) or a NUL: such a text could add header lines or envelope commands.
bool breaksLine(const QString& text);

// Builds the message. A CR or LF in the sender, a recipient, the subject or
// the attachment's name refuses it (LineBreak, nothing composed); so does
// an attachment that cannot be read, a missing sender or no recipient.
Composed compose(const Message& message);

// The message's envelope and bytes as one file: "MAIL FROM:<a>" and one
// "RCPT TO:<b>" line per recipient, an empty line, then the message.
QByteArray envelopeFile(const QString& sender, const QStringList& recipients, const QByteArray& data);

// The parts of envelopeFile()'s bytes; false for anything else (a damaged
// or foreign file).
bool readEnvelopeFile(const QByteArray& file, QString* sender, QStringList* recipients, QByteArray* data);

// Pieces of compose(), open for tests and for other writers of messages:
// a header value as RFC 2047 encoded words (unchanged when it is plain
// printable ASCII), and a text as UTF-8 quoted-printable with CR LF ends.
QByteArray encodeHeaderText(const QString& text, int firstLineRoom = 66);
QByteArray quotedPrintable(const QString& text);

} // namespace vt::mail
