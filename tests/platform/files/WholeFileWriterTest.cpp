#include "platform/files/WholeFileWriter.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vt;

namespace {

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool isPart(const QString& name)
{
    return name.startsWith(u'.') && name.contains(QStringLiteral(".~")) && name.endsWith(QStringLiteral(".part"));
}

bool writeWhole(const QString& path, const QByteArray& bytes, bool sync = true)
{
    files::WholeFileWriter w;
    return w.open(path, sync) && w.write(bytes) && w.commit();
}

} // namespace

// A writer killed at any moment, while it writes or commits, leaves the
// earlier whole file or the new whole one and at most its own part, which
// the next writer in the folder removes.
TEST(WholeFileWriter, KilledAtAnyMomentLeavesAWholeFileAndTheNextRunCleansUp)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Turnos.OMX");
    constexpr int kChunk = 4096, kChunks = 48;
    ASSERT_TRUE(writeWhole(path, QByteArray(kChunk * kChunks, 'Z')));
    const auto whole = [&] {
        const QByteArray b = test::readAll(path);
        return b.size() == kChunk * kChunks && b.count(b.front()) == b.size();
    };
    int kills = 0;
    for (int round = 0; round < 24; ++round) {
        const qint64 t = test::RunKilledAfter(
            [&] {
                for (int i = 0;; ++i) {
                    files::WholeFileWriter w;
                    if (!w.open(path, i % 2 == 0))
                        _exit(2);
                    const QByteArray chunk(kChunk, char('a' + i % 26));
                    for (int c = 0; c < kChunks; ++c)
                        w.write(chunk);
                    if (!w.commit())
                        _exit(3);
                }
            },
            QRandomGenerator::global()->bounded(1000, 40000));
        ASSERT_LT(t, 0) << "the writer stopped on its own in round " << round;
        ++kills;
        EXPECT_TRUE(whole()) << "round " << round;
        QStringList left = entries(dir.path());
        left.removeAll(QStringLiteral("Turnos.OMX"));
        EXPECT_LE(left.size(), 1) << left.join(u' ').toStdString();
        for (const QString& f : left)
            EXPECT_TRUE(isPart(f)) << f.toStdString();
    }
    EXPECT_GT(kills, 0);
    ASSERT_TRUE(writeWhole(path, QByteArray(kChunk * kChunks, 'Y')));
    EXPECT_TRUE(whole());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Turnos.OMX")});
}

// The clean-up takes only parts nobody holds, and only of this writer's
// naming: a part another process or another writer of this one is filling
// stays, and both writers commit; the last one committed is the file.
TEST(WholeFileWriter, APartALiveWriterHoldsIsNotCleanedUp)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/t.txt");
    const auto parts = [&] {
        QStringList p = entries(dir.path());
        p.removeAll(QStringLiteral("t.txt"));
        return p;
    };

    // Another process.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::WholeFileWriter w;
        char c = 0;
        const bool opened = w.open(path) && w.write("child");
        (void)!::write(ready[1], "r", 1);
        (void)!::read(go[0], &c, 1);
        _exit(opened && w.commit() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        files::WholeFileWriter w;
        ASSERT_TRUE(w.open(path));
        EXPECT_EQ(parts().size(), 2);
        ASSERT_TRUE(w.write("parent"));
        ASSERT_TRUE(w.commit());
    }
    EXPECT_EQ(test::readAll(path), QByteArray("parent"));
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::readAll(path), QByteArray("child"));
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    EXPECT_TRUE(parts().isEmpty()) << parts().join(u' ').toStdString();

    // Two writers of this process, and parts that are not this writer's:
    // a dead one of its naming goes, the others stay.
    test::writeAll(dir.path() + QStringLiteral("/.t.txt.~dead00.part"), "dead");
    const QStringList others = {QStringLiteral(".t.txt.part"), QStringLiteral("t.txt.~abcdef.part"), QStringLiteral(".t.txt.~x")};
    for (const QString& o : others)
        test::writeAll(dir.path() + u'/' + o, "other");
    files::WholeFileWriter first, second;
    ASSERT_TRUE(first.open(path));
    ASSERT_TRUE(second.open(path));
    EXPECT_EQ(parts().size(), others.size() + 2) << parts().join(u' ').toStdString();
    EXPECT_FALSE(parts().contains(QStringLiteral(".t.txt.~dead00.part")));
    ASSERT_TRUE(second.write("second") && second.commit());
    ASSERT_TRUE(first.write("first") && first.commit());
    EXPECT_EQ(test::readAll(path), QByteArray("first"));
    QStringList left = parts(), expected = others;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

// A file replaced keeps its mode; a new one gets 0666 less the umask; a
// link stays a link to the file that took the new bytes.
TEST(WholeFileWriter, ACommitKeepsTheModeAndTheLinkOfTheFileItReplaces)
{
    QTemporaryDir dir;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct Case {
        const char* name;
        int existing;  // -1: no file before
        int expected;
    } cases[] = {
        {"new", -1, int(0666 & ~mask)},
        {"private", 0600, 0600},
        {"group", 0640, 0640},
        {"everyone", 0666, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + u'/' + QLatin1String(c.name);
        const QByteArray p = QFile::encodeName(path);
        if (c.existing >= 0) {
            test::writeAll(path, "old");
            ASSERT_EQ(::chmod(p.constData(), mode_t(c.existing)), 0);
        }
        ASSERT_TRUE(writeWhole(path, "new"));
        struct stat st {};
        ASSERT_EQ(::stat(p.constData(), &st), 0);
        EXPECT_EQ(int(st.st_mode & 07777), c.expected);
        EXPECT_EQ(test::readAll(path), QByteArray("new"));
    }
    const QString link = dir.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/group"), link));
    ASSERT_TRUE(writeWhole(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readAll(dir.path() + QStringLiteral("/group")), QByteArray("through the link"));
}

// An open that cannot create the part says which file, and why.
TEST(WholeFileWriter, AFailedOpenSaysThePath)
{
    QTemporaryDir dir;
    test::writeAll(dir.path() + QStringLiteral("/plain"), "x");
    QTemporaryDir locked;
    ::chmod(QFile::encodeName(locked.path()).constData(), 0555);
    // Root writes into any folder its mode forbids; sysfs refuses it too.
    const QString readOnly = geteuid() == 0 ? QStringLiteral("/sys") : locked.path();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    struct Case {
        QString path;
        const char* why;
        int err;
    } cases[] = {
        {dir.path() + QStringLiteral("/none/x.htm"), "No such file or directory", ENOENT},
        {dir.path() + QStringLiteral("/plain/x.htm"), "Not a directory", ENOTDIR},
        {readOnly + QStringLiteral("/x.htm"), "Permission denied", EACCES},
        // A folder's name, with or without the closing slash.
        {dir.path() + QStringLiteral("/folder"), "Is a directory", EISDIR},
        {dir.path() + QStringLiteral("/folder/"), "Is a directory", EISDIR},
    };
    for (const Case& c : cases) {
        files::WholeFileWriter w;
        EXPECT_FALSE(w.open(c.path));
        EXPECT_FALSE(w.isOpen());
        EXPECT_EQ(w.error(), c.path + QStringLiteral(": ") + QLatin1String(c.why));
        EXPECT_EQ(w.errorNumber(), c.err) << c.path.toStdString();
        EXPECT_FALSE(w.commit());
    }
    EXPECT_EQ(entries(dir.path() + QStringLiteral("/folder")), QStringList());
    ::chmod(QFile::encodeName(locked.path()).constData(), 0755);
}
