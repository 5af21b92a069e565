#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The original's file statements over Windows-1252 files: list input and
// output (Input #, Write #), printed text (Print #), Line Input, binary and
// fixed-record access, and the file-system statements (Dir, FileCopy, Name,
// MkDir), with the runtime's error numbers.
namespace vt::vb {

enum class OpenMode { Input, Output, Append, Binary, Random };

// One item of a Write # statement.
class WriteItem {
public:
    WriteItem(const QString& text);  // NOLINT: items are written as a list
    WriteItem(const char* text);     // NOLINT
    WriteItem(double number);        // NOLINT
    WriteItem(int number);           // NOLINT
    WriteItem(bool value);           // NOLINT
    static WriteItem Date(double date);
    // As the item appears in the file: texts quoted without escaping, numbers
    // with "." and no leading blank or zero (0.5 is ".5"), #TRUE#/#FALSE#,
    // dates as #yyyy-mm-dd hh:mm:ss#.
    const QString& text() const { return text_; }

private:
    WriteItem() = default;
    QString text_;
};

class VbFile {
public:
    VbFile();
    ~VbFile();
    VbFile(const VbFile&) = delete;
    VbFile& operator=(const VbFile&) = delete;

    // Input raises 53 on a missing file (76 when its folder is missing);
    // Output creates or truncates; Append and Binary/Random create when
    // missing. A file already open for Output or Append in this process, or
    // opened so while open, raises 55. Paths may use "\" and are found
    // without regard to case. recordLength is for Random.
    void Open(const QString& path, OpenMode mode, int recordLength = 128);
    void Close();
    bool IsOpen() const;
    const QString& Path() const;

    bool Eof() const;
    qint64 Lof() const;

    // Input #: an item ends at a comma or a line end; leading blanks are
    // skipped and an unquoted item loses its trailing blanks; a quoted item
    // runs to the next quote and whatever follows it up to the delimiter is
    // dropped. Reading past the end raises 62.
    QString InputItem();
    // Input # into a number: the item read with "." (Val).
    double InputNumber();
    // Line Input: a line ends at CR or CR LF; a lone LF stays in the line.
    // Raises 62 at the end.
    QString LineInput();

    // Write #: the items joined by "," and ended with CR LF.
    void Write(const QList<WriteItem>& items);
    // Print #: the text, then CR LF unless keepLine (the trailing ";").
    void Print(const QString& text = QString(), bool keepLine = false);

    // Binary: bytes at a 1-based position; reading past the end gives zeros
    // for the missing bytes and sets Eof.
    QByteArray Get(qint64 position, qint64 count);
    void Put(qint64 position, const QByteArray& bytes);
    // Random: records numbered from 1, cut or padded with zeros to the
    // record length. A record number below 1 raises 63.
    QByteArray GetRecord(qint64 record);
    void PutRecord(qint64 record, const QByteArray& bytes);
    qint64 RecordCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    // Raises 52 when the file is not open, 54 when it is open in another
    // mode than `a` or `b`.
    void requireMode(OpenMode a, OpenMode b) const;
    void requireMode(OpenMode a) const { requireMode(a, a); }
};

// Input # and Line Input over a text held in memory, read exactly as the
// same text written to a Windows-1252 file would be: for texts that the
// system once passed through a scratch file only to read them back.
class InputBuffer {
public:
    explicit InputBuffer(const QString& text);
    bool Eof() const;
    // As VbFile::InputItem and VbFile::LineInput; 62 past the end.
    QString InputItem();
    QString LineInput();

private:
    QByteArray data_;
    qint64 pos_ = 0;
};

// A number as Print # writes it: a blank for the sign of a non-negative
// number, the locale's decimal separator, and a trailing blank.
QString PrintForm(double number);

namespace attr {
constexpr int Normal = 0;
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
} // namespace attr

// True when a file name matches a pattern the way the original's file
// system matched it: letter case ignored, "?" one character, "*" any run,
// "*." names without an extension, and a three-letter extension also
// matching longer ones ("*.xls" finds ".xlsx", through the short names).
bool MatchesFilePattern(const QString& name, const QString& pattern);

// The names (without folder) of the entries matching "folder/pattern",
// sorted without regard to case. Files only, unless attributes holds
// attr::Directory, which adds folders ("." and ".." are never returned);
// names starting with "." count as hidden. A missing folder gives none.
QStringList DirList(const QString& pattern, int attributes = attr::Normal);
// Dir(pattern) gives the first name or ""; Dir() the next one of the last
// pattern, "" at the end.
QString Dir(const QString& pattern, int attributes = attr::Normal);
QString Dir();

// Overwrites the target. 53 for a missing source, 76 for a missing target
// folder, 70 when either file is open here, 75 otherwise.
void FileCopy(const QString& from, const QString& to);
// Renames or moves: 53 for a missing source, 58 when the target exists.
void Name(const QString& from, const QString& to);
// Creates the last level only: 76 when its parent is missing, 75 when it exists.
void MkDir(const QString& path);
// Removes a file: 53 when missing, 70 when open here.
void Kill(const QString& path);
double FileDateTime(const QString& path);
qint64 FileLen(const QString& path);

} // namespace vt::vb
