#pragma once

// The independent xlsx tools the workbook tests check against: openpyxl
// (a Python writer and reader) and LibreOffice headless (a second reader
// that converts to csv and pdf). Shared by every suite that writes xlsx.

#include <QString>
#include <QStringList>

namespace vt::test {

// Runs a Python 3 script with the arguments; returns its standard output.
// A script that fails adds a GoogleTest failure with its error output and
// returns an empty text.
QString runPython(const QString& script, const QStringList& args = {});

// Converts every file to `format` ("csv", "pdf", "xlsx") into `outDir` in one
// start of LibreOffice, with a profile of its own under `profileDir` (a
// start is slow: give it several files at once). Returns false with a test
// failure when the program did not run or a converted file is missing.
bool libreOfficeConvert(const QStringList& files, const QString& format, const QString& outDir,
                        const QString& profileDir);

// The converted file's path for a source file (`format` as given to the conversion).
QString convertedPath(const QString& source, const QString& format, const QString& outDir);

} // namespace vt::test
