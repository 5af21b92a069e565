#pragma once

#include <QByteArray>
#include <QString>

namespace vt::test {

// Path of a file under tests/fixtures/ of the source tree.
QString fixturePath(const QString& name);

// Path of a file or folder under the build tree (generated files).
QString buildPath(const QString& name);

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// The page count pdfinfo reads from a PDF file; -1 when it cannot.
int PdfPages(const QString& path);

} // namespace vt::test
