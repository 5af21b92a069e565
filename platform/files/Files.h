#pragma once

#include <QString>
#include <QStringList>

// File access shared by every program: paths inside an installation and the
// 8-bit (Windows-1252, CR LF) text files of the configuration folder.
namespace vt::files {

// "\" becomes "/": paths read from the original's files use backslashes.
QString normalizeSeparators(const QString& path);

// Joins with exactly one "/" between the parts; either part may use "\".
QString joinPath(const QString& base, const QString& name);

// The existing file or folder whose path equals `path` apart from letter
// case, component by component, as the original's file system found it.
// Returns `path` itself (separators normalized) when nothing matches, so that
// a writer creates the file under the name it asked for.
QString resolve(const QString& path);

// The lines of a text: CR LF or a lone LF ends a line; a last line without a
// line end counts, a final line end adds no empty line.
QStringList splitLines(const QString& text);

struct TextResult {
    bool ok = false;
    QString error;  // the file and what went wrong, for a message box
};

// Reads a Windows-1252 text file (found case-insensitively) into lines.
TextResult readLines1252(const QString& path, QStringList* lines);

// Writes the lines in Windows-1252, each ending in CR LF. The file is
// written to a temporary beside it and renamed over it, so a failure never
// leaves a half-written configuration file.
TextResult writeLines1252(const QString& path, const QStringList& lines);

// The text of a file that may come from another program: a byte-order
// mark names its encoding (UTF-8, UTF-16 LE or BE) and is dropped; without
// one, bytes that are valid UTF-8 and hold a non-ASCII character are read
// as UTF-8 (what spreadsheets and Linux programs write), any other bytes
// as Windows-1252, the suite's own files.
QString decodeText(const QByteArray& bytes);

// Copies a file over an existing one (the original's FileCopy overwrites).
TextResult copyFile(const QString& from, const QString& to);

} // namespace vt::files
