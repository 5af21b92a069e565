#include "platform/files/WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::files {

namespace {

// "." + name + ".~" + six characters + ".part": the suffix is 13 bytes.
constexpr char kMark[] = ".~";
constexpr char kSuffix[] = ".part";
constexpr int kRandom = 6;
constexpr int kTail = 2 + kRandom + 5;

bool isPartName(const char* n)
{
    const size_t len = std::strlen(n);
    if (len < 2 + kTail || n[0] != '.' || std::strcmp(n + len - 5, kSuffix) != 0)
        return false;
    return n[len - kTail] == kMark[0] && n[len - kTail + 1] == kMark[1];
}

// A lock on the whole file that belongs to the open file, not the
// process: two writers of one process exclude each other too, and the
// lock goes with the process when it dies.
bool lockWhole(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool sameFile(int fd, const QByteArray& path)
{
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::lstat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the parts whose writer is gone. A read lock conflicts with a live
// writer's write lock; the path is checked against the open file before it
// is removed, since the part may have been committed and its name taken
// again since it was listed.
void removeDeadParts(const QByteArray& dir)
{
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        if ((e->d_type != DT_REG && e->d_type != DT_UNKNOWN) || !isPartName(e->d_name))
            continue;
        const QByteArray p = dir + '/' + e->d_name;
        // Not following a link nor waiting on a pipe that took such a name.
        const int fd = ::open(p.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lockWhole(fd, F_RDLCK) && sameFile(fd, p))
            ::unlink(p.constData());
        ::close(fd);
    }
    ::closedir(d);
}

QByteArray randomTag()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The system source: processes forked from one parent draw apart.
    quint64 v = QRandomGenerator::system()->generate64();
    QByteArray t(kRandom, Qt::Uninitialized);
    for (char& c : t) {
        c = alphabet[v % 62];
        v /= 62;
    }
    return t;
}

} // namespace

WholeFileWriter::~WholeFileWriter()
{
    discard();
}

bool WholeFileWriter::fail(int err)
{
    if (!failed_) {
        error_ = path_ + QStringLiteral(": ") + qt_error_string(err);
        errno_ = err;
    }
    failed_ = true;
    return false;
}

bool WholeFileWriter::open(const QString& path, bool sync)
{
    discard();
    path_ = path;
    sync_ = sync;
    failed_ = false;
    errno_ = 0;
    error_.clear();
    // Through a link to the file it names, so that the link stays a link.
    QFileInfo fi(path);
    for (int depth = 0; depth < 128 && fi.isSymLink(); ++depth)
        fi.setFile(fi.symLinkTarget());
    target_ = QFile::encodeName(fi.isSymLink() ? path : fi.filePath());
    struct stat st {};
    const bool exists = ::stat(target_.constData(), &st) == 0;
    // Found now rather than by the rename at commit, after all the writing.
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR);
    // A file made read-only is not replaced behind its owner's back.
    if (exists && ::access(target_.constData(), W_OK) != 0)
        return fail(errno);
    removeDeadParts(QFile::encodeName(fi.absolutePath()));
    return createPart(QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName()) + kMark, exists,
                      st.st_mode & 0777);
}

bool WholeFileWriter::createPart(const QByteArray& stem, bool exists, unsigned mode)
{
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray part = stem + randomTag() + kSuffix;
        const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(errno);
        }
        if (!lockWhole(fd, F_WRLCK)) {
            const int err = errno;
            ::close(fd);
            // Another writer's clean-up took it first, and removes it.
            if (err == EAGAIN || err == EACCES)
                continue;
            return fail(err);
        }
        // A clean-up that locked and removed it between the open and the
        // lock leaves this file without a name.
        if (!sameFile(fd, part)) {
            ::close(fd);
            continue;
        }
        if (exists && ::fchmod(fd, mode) != 0) {
            const int err = errno;
            ::unlink(part.constData());
            ::close(fd);
            return fail(err);
        }
        fd_ = fd;
        part_ = part;
        return true;
    }
    return fail(EEXIST);
}

bool WholeFileWriter::write(const char* data, qsizetype size)
{
    if (fd_ < 0 || failed_)
        return false;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += n;
        size -= n;
    }
    return true;
}

bool WholeFileWriter::commit()
{
    if (fd_ < 0)
        return false;
    // The data and the size are what the file needs once renamed; its
    // times may wait.
    if (!failed_ && sync_ && ::fdatasync(fd_) != 0)
        fail(errno);
    // Renamed while still locked: a clean-up cannot take the part between.
    if (!failed_ && ::rename(part_.constData(), target_.constData()) != 0)
        fail(errno);
    if (failed_)
        ::unlink(part_.constData());
    // The bytes are written (and synced when asked): what close could say
    // no longer changes the file now in place.
    ::close(fd_);
    fd_ = -1;
    part_.clear();
    return !failed_;
}

void WholeFileWriter::discard()
{
    if (fd_ < 0)
        return;
    ::unlink(part_.constData());
    ::close(fd_);
    fd_ = -1;
    part_.clear();
}

} // namespace vt::files
