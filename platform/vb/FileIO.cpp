/*
 * Turns the Basic-style file statements into Qt file calls and raises numbered errors when they
 * fail. Open resolves a path, checks it against a process-wide table of open files and registers
 * it there; Close takes it out again, and FileCopy, Name and Kill consult the same table before
 * touching a file. Input reads the whole file into memory and cuts items and lines from those
 * bytes, with the same helpers that serve InputBuffer. Text passes through Windows-1252 in both
 * directions, while binary and record access moves raw bytes. Dir keeps its remaining names
 * between calls, so Dir() follows an earlier Dir(pattern).
 */
#include "platform/vb/FileIO.h"

#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace vt::vb {
namespace {

// Files open in this process: path -> number of opens, and whether one of
// them writes text (Output/Append), which excludes any other open.
struct OpenEntry {
    // Stays above zero while the entry exists; Close erases the entry with its last open.
    int count = 0;
    bool writer = false;
};

// One table for all VbFile objects, so that an open through one object is seen by the others and
// by the file-system functions below.
QHash<QString, OpenEntry>& openFiles()
{
    static QHash<QString, OpenEntry> files;
    return files;
}

// The absolute path makes a relative and a full spelling of one file share an entry. Callers pass
// a path that files::resolve has already settled, and the file need not exist yet.
QString keyOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

bool isOpen(const QString& path) { return openFiles().contains(keyOf(path)); }

// Looks one level up only: for "a/b/c.txt" the folder "a/b" must exist. Callers use it to tell a
// missing folder (76) from other failures.
bool parentExists(const QString& path)
{
    const QFileInfo fi(path);
    return QFileInfo(fi.absolutePath()).isDir();
}

} // namespace

// ---- Write # items ----------------------------------------------------------

WriteItem::WriteItem(const QString& text) : text_(QLatin1Char('"') + text + QLatin1Char('"')) {}
// Without this overload a string literal would become a bool, since C++ prefers that built-in
// conversion to the one through QString, and the item would read #TRUE#.
WriteItem::WriteItem(const char* text) : WriteItem(QString::fromUtf8(text)) {}
// Decided: the number as Str writes it without the sign blank, so 0.5 is
// ".5"; every reader goes through Val, which takes ".5" and "0.5" alike.
WriteItem::WriteItem(double number) : text_(Str(number))
{
    if (text_.startsWith(QLatin1Char(' ')))
        text_.remove(0, 1);
}
// An int would otherwise convert equally well to double and to bool, and the call would be
// ambiguous. A double holds every int exactly.
WriteItem::WriteItem(int number) : WriteItem(static_cast<double>(number)) {}
WriteItem::WriteItem(bool value) : text_(value ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#")) {}

WriteItem WriteItem::Date(double date)
{
    WriteItem w;
    // Cuts toward zero on both sides, so that the fraction left over is the time of day: -1.25
    // gives day -1, where a plain floor would give -2.
    const double whole = date < 0 ? -std::floor(-date) : std::floor(date);
    QString mask;
    // Parts that are zero are left out: 2.5 gives "#1900-01-01 12:00:00#", 2 gives "#1900-01-01#"
    // and 0.5 gives "#12:00:00#". Date 0 has neither part and is written as a date.
    if (whole != 0)
        mask = QStringLiteral("yyyy-mm-dd");
    if (date != whole)
        mask += (mask.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("hh:nn:ss");
    if (mask.isEmpty())
        mask = QStringLiteral("yyyy-mm-dd");
    // Write # keeps the invariant separators whatever the locale.
    QString text = FormatDate(date, mask);
    const Locale& loc = CurrentLocale();
    // FormatDate has written each ":" of the mask in the locale's form, so it is turned back here.
    // The hyphens were copied as they stand.
    text.replace(loc.timeSeparator, QLatin1Char(':'));
    w.text_ = QLatin1Char('#') + text + QLatin1Char('#');
    return w;
}

// Decided: a trailing blank follows every printed number, as on the
// original's screen and files; readers trim it.
QString PrintForm(double number)
{
    QString s = Str(number);
    const QChar dec = CurrentLocale().decimal;
    // Str writes a point whatever the locale. With a decimal comma, 2.5 becomes " 2,5 ", the first
    // blank standing for the sign.
    if (dec != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), dec);
    return s + QLatin1Char(' ');
}

// ---- VbFile --------------------------------------------------------------------

struct VbFile::Impl {
    // Resolved path, and also the open flag: it is empty exactly while the file is closed.
    QString path;
    OpenMode mode = OpenMode::Input;
    int recordLength = 128;
    QFile file;
    QByteArray data;  // Input: the whole file
    // Next unread byte of data; used in Input mode only.
    qint64 pos = 0;
    bool eof = false;  // Binary/Random: the last read passed the end
};

VbFile::VbFile() : d(std::make_unique<Impl>()) {}

// Destroying an open object must release its table entry, or later opens of the same path could go
// on raising 55.
VbFile::~VbFile() { Close(); }

void VbFile::Open(const QString& path, OpenMode mode, int recordLength)
{
    if (IsOpen())
        Raise(err::FileAlreadyOpen);
    if (path.isEmpty())
        Raise(err::BadFileNameOrNumber);
    if (mode == OpenMode::Random && (recordLength < 1 || recordLength > 32767))
        Raise(59);
    const QString p = files::resolve(path);
    const QString key = keyOf(p);
    const bool writer = mode == OpenMode::Output || mode == OpenMode::Append;
    const auto it = openFiles().constFind(key);
    // Input, Binary and Random opens may share a file with one another; an Output or Append open
    // must be the only one.
    if (it != openFiles().constEnd() && (it->writer || writer))
        Raise(err::FileAlreadyOpen);
    const QFileInfo fi(p);
    if (fi.isDir())
        Raise(err::PathFileAccess);
    if (!parentExists(p))
        Raise(err::PathNotFound);
    d->file.setFileName(p);
    switch (mode) {
    case OpenMode::Input:
        if (!fi.exists())
            Raise(err::FileNotFound);
        if (!d->file.open(QIODevice::ReadOnly))
            Raise(err::PathFileAccess);
        // Reads work on this snapshot, so later changes on disk are not seen. The handle is closed
        // at once, but the table entry stays until Close, and Kill still refuses the file.
        d->data = d->file.readAll();
        d->file.close();
        break;
    case OpenMode::Output:
        if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Raise(err::PathFileAccess);
        break;
    case OpenMode::Append:
        if (!d->file.open(QIODevice::WriteOnly | QIODevice::Append))
            Raise(err::PathFileAccess);
        break;
    case OpenMode::Binary:
    case OpenMode::Random:
        if (!d->file.open(QIODevice::ReadWrite))
            Raise(err::PathFileAccess);
        break;
    }
    // Recorded only after the open has succeeded: an error raised above leaves the object closed
    // and the table unchanged, so Open can be called again.
    d->path = p;
    d->mode = mode;
    d->recordLength = recordLength;
    d->pos = 0;
    d->eof = false;
    OpenEntry& e = openFiles()[key];
    ++e.count;
    e.writer = e.writer || writer;
}

void VbFile::Close()
{
    if (!IsOpen())
        return;
    if (d->file.isOpen())
        d->file.close();
    const QString key = keyOf(d->path);
    auto it = openFiles().find(key);
    // The count drops in this first test, whichever branch follows; the entry goes when no open is
    // left.
    if (it != openFiles().end() && --it->count <= 0)
        openFiles().erase(it);
    else if (it != openFiles().end() && (d->mode == OpenMode::Output || d->mode == OpenMode::Append))
        it->writer = false;
    // Clearing the path marks the object closed, which makes a second Close do nothing.
    d->path.clear();
    d->data.clear();
}

bool VbFile::IsOpen() const { return !d->path.isEmpty(); }
const QString& VbFile::Path() const { return d->path; }

// For Input this looks ahead: it is true as soon as no byte is left. For Binary and Random it
// looks back, and turns true only after a Get came up short; reading exactly up to the last byte
// leaves it false. Files open for writing text always answer true.
bool VbFile::Eof() const
{
    if (!IsOpen())
        Raise(err::BadFileNameOrNumber);
    switch (d->mode) {
    case OpenMode::Input:
        return d->pos >= d->data.size();
    case OpenMode::Binary:
    case OpenMode::Random:
        return d->eof;
    default:
        return true;
    }
}

void VbFile::requireMode(OpenMode a, OpenMode b) const
{
    // Tested first, so that a closed file gives 52 rather than a complaint about its mode.
    if (!IsOpen())
        Raise(err::BadFileNameOrNumber);
    if (d->mode != a && d->mode != b)
        Raise(err::BadFileMode);
}

qint64 VbFile::Lof() const
{
    if (!IsOpen())
        Raise(err::BadFileNameOrNumber);
    // In Input mode the handle is already closed, so the size is that of the bytes held in memory.
    if (d->mode == OpenMode::Input)
        return d->data.size();
    return d->file.size();
}

namespace {

// Input # and Line Input over bytes read whole, shared by files and memory
// buffers so that both cut items and lines the same way.
QString ReadItem(const QByteArray& b, qint64& i)
{
    // If only blanks are left, they are consumed and the read counts as past the end.
    while (i < b.size() && (b[i] == ' ' || b[i] == '\t'))
        ++i;
    if (i >= b.size())
        Raise(err::InputPastEnd);
    auto delimiter = [&](char c) { return c == ',' || c == '\r' || c == '\n'; };
    QByteArray item;
    // Commas and line ends inside quotes belong to the item. From "a,b" x,5 with the quotes around
    // a,b the item is a,b, the x is dropped, and the next read gives 5. Without a closing quote
    // the item runs to the end of the data.
    if (b[i] == '"') {
        const qint64 start = ++i;
        while (i < b.size() && b[i] != '"')
            ++i;
        item = b.mid(start, i - start);
        if (i < b.size())
            ++i;
        while (i < b.size() && !delimiter(b[i]))
            ++i;
    } else {
        const qint64 start = i;
        while (i < b.size() && !delimiter(b[i]))
            ++i;
        item = b.mid(start, i - start);
        while (item.endsWith(' ') || item.endsWith('\t'))
            item.chop(1);
    }
    // Exactly one delimiter is consumed, with CR LF counting as one; otherwise the LF left behind
    // would yield an empty item on the next read. Two commas in a row do give an empty item
    // between them.
    if (i < b.size()) {
        if (b[i] == ',') {
            ++i;
        } else if (b[i] == '\r') {
            ++i;
            if (i < b.size() && b[i] == '\n')
                ++i;
        } else {
            ++i;
        }
    }
    return cp1252::decode(item);
}

QString ReadLine(const QByteArray& b, qint64& i)
{
    if (i >= b.size())
        Raise(err::InputPastEnd);
    // Decided: only CR (or CR LF) ends a line; a lone LF stays in the text,
    // which the clipboard and CSV imports rely on.
    const qint64 start = i;
    // The last line may lack its CR. A CR LF at the very end is consumed with its line, so a loop
    // on Eof sees no extra empty line.
    while (i < b.size() && b[i] != '\r')
        ++i;
    const QByteArray line = b.mid(start, i - start);
    if (i < b.size()) {
        ++i;
        if (i < b.size() && b[i] == '\n')
            ++i;
    }
    return cp1252::decode(line);
}

} // namespace

QString VbFile::InputItem()
{
    requireMode(OpenMode::Input);
    return ReadItem(d->data, d->pos);
}

double VbFile::InputNumber() { return Val(InputItem()); }

QString VbFile::LineInput()
{
    requireMode(OpenMode::Input);
    return ReadLine(d->data, d->pos);
}

// ---- InputBuffer -----------------------------------------------------------------

InputBuffer::InputBuffer(const QString& text) : data_(cp1252::encode(text)) {}

// An empty text is at its end from the start, so the first read raises 62.
bool InputBuffer::Eof() const { return pos_ >= data_.size(); }

QString InputBuffer::InputItem() { return ReadItem(data_, pos_); }

QString InputBuffer::LineInput() { return ReadLine(data_, pos_); }

// Leaves the mode check, the encoding and the CR LF to Print. An empty list writes a blank line.
void VbFile::Write(const QList<WriteItem>& items)
{
    QString line;
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (k > 0)
            line += QLatin1Char(',');
        line += items.at(k).text();
    }
    Print(line);
}

void VbFile::Print(const QString& text, bool keepLine)
{
    requireMode(OpenMode::Output, OpenMode::Append);
    QByteArray bytes = cp1252::encode(text);
    if (!keepLine)
        bytes += "\r\n";
    // A partial write counts as a failure too.
    if (d->file.write(bytes) != bytes.size())
        Raise(err::DeviceIO);
    // Hands the bytes on at once, so that FileLen and other readers of the path see them before
    // Close.
    d->file.flush();
}

QByteArray VbFile::Get(qint64 position, qint64 count)
{
    requireMode(OpenMode::Binary, OpenMode::Random);
    if (position < 1)
        Raise(63);
    if (!d->file.seek(position - 1))
        Raise(err::DeviceIO);
    QByteArray r = d->file.read(count);
    // Set afresh by each Get, so a later complete read clears it. The caller still receives count
    // bytes, with zeros in place of the missing ones.
    d->eof = r.size() < count;
    if (r.size() < count)
        r.append(QByteArray(count - r.size(), '\0'));
    return r;
}

void VbFile::Put(qint64 position, const QByteArray& bytes)
{
    requireMode(OpenMode::Binary, OpenMode::Random);
    if (position < 1)
        Raise(63);
    if (!d->file.seek(position - 1) || d->file.write(bytes) != bytes.size())
        Raise(err::DeviceIO);
    d->file.flush();
}

QByteArray VbFile::GetRecord(qint64 record)
{
    if (record < 1)
        Raise(63);
    // Record 3 of length 128 starts at position (3 - 1) * 128 + 1 = 257, the first two records
    // filling positions 1 to 256.
    return Get((record - 1) * d->recordLength + 1, d->recordLength);
}

void VbFile::PutRecord(qint64 record, const QByteArray& bytes)
{
    if (record < 1)
        Raise(63);
    // Every record must fill its full length, or the positions computed from record numbers would
    // overlap stale bytes. With length 4, "abcdef" is stored as "abcd", and "ab" is followed by
    // two zeros.
    QByteArray r = bytes.left(d->recordLength);
    r.append(QByteArray(d->recordLength - r.size(), '\0'));
    Put((record - 1) * d->recordLength + 1, r);
}

qint64 VbFile::RecordCount() const
{
    const qint64 n = Lof();
    // Rounds up, so an incomplete last record counts: 300 bytes at length 128 give 427 / 128 = 3.
    // An empty file gives 0.
    return (n + d->recordLength - 1) / d->recordLength;
}

// ---- the file system --------------------------------------------------------

namespace {

// A file pattern knows only "*" and "?": the Like operator serves, once the
// characters it would read as a digit or a class stand for themselves.
bool wildMatch(const QString& name, const QString& pattern)
{
    QString like;
    like.reserve(pattern.size());
    for (const QChar c : pattern) {
        // A pattern such as "a#1.txt" becomes "a[#]1.txt", a class of one character that matches
        // only itself.
        if (c == QLatin1Char('#') || c == QLatin1Char('[')) {
            like += QLatin1Char('[');
            like += c;
            like += QLatin1Char(']');
        } else {
            like += c;
        }
    }
    return Like(name, like, false);
}

QString dirState;
// Names still to be returned by Dir(). There is one list for the process, so a Dir(pattern) inside
// a loop over Dir() discards the outer loop's remaining names.
QStringList dirPending;

} // namespace

bool MatchesFilePattern(const QString& name, const QString& pattern)
{
    const QString n = UCase(name);
    QString p = UCase(pattern);
    // Must come before the general match, which would demand a point in the name: "*.*" also finds
    // "README".
    if (p == QLatin1String("*.*") || p == QLatin1String("*"))
        return true;
    if (p.endsWith(QLatin1Char('.')) && !p.endsWith(QLatin1String(".."))) {
        // "name." asks for names without an extension.
        if (n.contains(QLatin1Char('.')))
            return false;
        p.chop(1);
        return wildMatch(n, p);
    }
    if (wildMatch(n, p))
        return true;
    const qsizetype pd = p.lastIndexOf(QLatin1Char('.'));
    const qsizetype nd = n.lastIndexOf(QLatin1Char('.'));
    if (pd < 0 || nd < 0)
        return false;
    // "*.XLS" against "BOOK.XLSX": the extensions are "XLS" and "XLSX", so the name is cut to
    // "BOOK.XLS" and matched again.
    const QString pext = p.mid(pd + 1);
    const QString next = n.mid(nd + 1);
    // Long extensions also answer to their first three letters, as the
    // short (8.3) names of the original's file system made them do.
    if (pext.size() == 3 && !pext.contains(QLatin1Char('*')) && next.size() > 3
        && p.left(pd).contains(QLatin1Char('*')))
        return wildMatch(n.left(nd + 4), p);
    return false;
}

QStringList DirList(const QString& pattern, int attributes)
{
    const QString norm = files::normalizeSeparators(pattern);
    const qsizetype slash = norm.lastIndexOf(QLatin1Char('/'));
    // "data/x*" looks in "data", "/x*" in the root and "x*" in the current folder. A pattern
    // ending in a slash leaves an empty mask, which then stands for every name.
    const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : norm.left(slash));
    QString mask = norm.mid(slash + 1);
    if (mask.isEmpty())
        mask = QStringLiteral("*");
    const QString dirPath = files::resolve(folder);
    QDir dir(dirPath);
    if (!dir.exists())
        return {};
    QStringList r;
    // Asks for hidden and system entries as well, so that the tests in the loop decide what is
    // left out.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        const QString name = fi.fileName();
        if (fi.isDir() && !(attributes & attr::Directory))
            continue;
        if (name.startsWith(QLatin1Char('.')) && !(attributes & attr::Hidden))
            continue;
        if (MatchesFilePattern(name, mask))
            r << name;
    }
    std::sort(r.begin(), r.end(), [](const QString& a, const QString& b) {
        const int c = UCase(a).compare(UCase(b));
        // Names that differ only in case compare equal at first; the exact text then settles them,
        // so the order does not depend on how the disk lists them.
        return c != 0 ? c < 0 : a < b;
    });
    return r;
}

QString Dir(const QString& pattern, int attributes)
{
    // The whole list is taken now, so files created, renamed or removed between calls do not
    // change the names that Dir() goes on to return.
    dirPending = DirList(pattern, attributes);
    dirState = pattern;
    return dirPending.isEmpty() ? QString() : dirPending.takeFirst();
}

QString Dir()
{
    // Stays set after the last name, so further calls at the end give an empty string rather than
    // an error.
    if (dirState.isNull())
        Raise(err::InvalidCall);
    return dirPending.isEmpty() ? QString() : dirPending.takeFirst();
}

void FileCopy(const QString& from, const QString& to)
{
    const QString src = files::resolve(from);
    const QString dst = files::resolve(to);
    if (!QFileInfo(src).isFile())
        Raise(err::FileNotFound);
    if (!parentExists(dst))
        Raise(err::PathNotFound);
    // Source and target are both checked, since replacing a file that is open here would be as
    // wrong as copying one still being written.
    if (isOpen(src) || isOpen(dst))
        Raise(err::PermissionDenied);
    if (QFileInfo(dst).isDir())
        Raise(err::PathFileAccess);
    if (!files::copyFile(src, dst).ok)
        Raise(err::PathFileAccess);
}

void Name(const QString& from, const QString& to)
{
    const QString src = files::resolve(from);
    const QString dst = files::resolve(to);
    // Tests for existence, not for a plain file, so folders can be renamed too.
    if (!QFileInfo::exists(src))
        Raise(err::FileNotFound);
    if (QFileInfo::exists(dst))
        Raise(err::FileAlreadyExists);
    if (!parentExists(dst))
        Raise(err::PathNotFound);
    if (isOpen(src))
        Raise(err::PathFileAccess);
    if (!QDir().rename(src, dst))
        Raise(err::PathFileAccess);
}

void MkDir(const QString& path)
{
    const QString p = files::resolve(path);
    if (QFileInfo::exists(p))
        Raise(err::PathFileAccess);
    if (!parentExists(p))
        Raise(err::PathNotFound);
    if (!QDir().mkdir(p))
        Raise(err::PathFileAccess);
}

void Kill(const QString& path)
{
    const QString p = files::resolve(path);
    // A folder is not a plain file and so raises 53 as well.
    if (!QFileInfo(p).isFile())
        Raise(err::FileNotFound);
    if (isOpen(p))
        Raise(err::PermissionDenied);
    if (!QFile::remove(p))
        Raise(err::PathFileAccess);
}

double FileDateTime(const QString& path)
{
    const QFileInfo fi(files::resolve(path));
    if (!fi.exists())
        Raise(err::FileNotFound);
    // ToDate drops the milliseconds, so the result compares with other whole-second dates.
    return ToDate(fi.lastModified());
}

qint64 FileLen(const QString& path)
{
    const QFileInfo fi(files::resolve(path));
    if (!fi.exists())
        Raise(err::FileNotFound);
    return fi.size();
}

} // namespace vt::vb
