#pragma once

#include <QByteArray>
#include <QString>

// Writes a file that appears whole or not at all: the bytes go to a hidden
// part file beside the target, which takes the target's name by one
// rename(2) at commit. A writer that fails, is discarded or dies leaves the
// target as it was.
//
// A part is named "." + name + ".~" + six random characters + ".part", its
// own for each writer, so two writers of one target never share one, and
// it never matches the ".<name>.part" files other writers of the suite
// keep. While it is written the part is held under an open-file write
// lock; a part whose lock can be taken belongs to a writer that died (a
// kill, a power cut) and is removed by the next writer that opens in its
// folder. A part a live writer fills (another process or another writer
// of this one) is left alone.
namespace vt::files {

class WholeFileWriter {
public:
    WholeFileWriter() = default;
    // Discards what was not committed.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Starts a part for `path` (a link is followed, so the file it names is
    // replaced and the link stays). `sync` makes commit wait until the
    // bytes are on the disk. The new file takes the mode of the file it
    // replaces, or 0666 less the umask. False, with error(), when the
    // folder is missing or not writable, the existing file is read-only or
    // the name is a folder's.
    bool open(const QString& path, bool sync = true);
    bool isOpen() const { return fd_ >= 0; }
    // The target, as open was given it.
    const QString& path() const { return path_; }

    // Appends the bytes. A failure is kept and told again by commit.
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }

    // Puts the part in place under the target's name and closes it; false,
    // with error(), when a write failed or the rename could not be done
    // (the part is then removed and the target left as it was).
    bool commit();
    // Drops the part; the target stays as it was.
    void discard();

    // The target's path, ": " and what the system said.
    const QString& error() const { return error_; }
    // The errno of the first failure (0 while none): callers that tell a
    // full disk from other failures read it.
    int errorNumber() const { return errno_; }

private:
    bool fail(int err);
    bool createPart(const QByteArray& target, bool exists, unsigned mode);

    int fd_ = -1;
    bool sync_ = true;
    bool failed_ = false;
    int errno_ = 0;
    QString path_;
    QString error_;
    QByteArray target_;
    QByteArray part_;
};

} // namespace vt::files
