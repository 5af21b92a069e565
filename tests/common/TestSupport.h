#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace vt::test {

// Path of a file under tests/fixtures/ of the source tree.
QString fixturePath(const QString& name);

// Path of a file or folder under the build tree (generated files).
QString buildPath(const QString& name);

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// The page count pdfinfo reads from a PDF file; -1 when it cannot.
int PdfPages(const QString& path);

// Runs `work` in a child process and kills it (SIGKILL) after `afterUs`
// microseconds, as a power cut or a killed program stops it. Returns the
// time the work took when it ended on its own first, or -1 when the kill
// stopped it.
qint64 RunKilledAfter(const std::function<void()>& work, qint64 afterUs);

} // namespace vt::test
