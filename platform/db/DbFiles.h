#pragma once

// The files of the JET kind: the lock file that records who holds a
// database, compaction to a new file, and the file operations that must not
// run while another program has the database open (Linux would let them).

#include "platform/db/DbTypes.h"

#include <QString>
#include <QStringList>

namespace vt::db {

// The lock file beside a database: "Veltrano.MDB" -> "Veltrano.LDB".
QString lockFilePath(const QString& databasePath);

// One open connection's entry in the lock file: 62 characters (machine name
// and user, each blank-padded to 31), in a slot guarded by a lock of this
// open file, so that a holder that crashed no longer counts.
class LockHolder {
public:
    explicit LockHolder(const QString& databasePath);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    void takeSlot(const QByteArray& entry);
    int fd_ = -1;
    qint64 slot_ = -1;
    QByteArray file_;
};

// Removes a lock file no live holder uses (one a crashed program left).
void removeLockFileIfUnused(const QString& databasePath);

// The entries of the live holders of a database (none when no lock file).
QStringList lockHolders(const QString& databasePath);

// Raises 70 ("Permission denied") when a live holder has the database open.
void ensureNotInUse(const QString& databasePath);

// File operations on database files that first check for live holders.
// They carry the SQLite sidecar files (-wal, -shm) along.
void DeleteDatabaseFile(const QString& path);
void RenameDatabaseFile(const QString& from, const QString& to);
// The same rules for a copy made to take the place of `to` (a backup over
// the previous one): `to` may exist and is replaced in one step, but not
// while a live holder has it open (70). Its -wal and -shm, which only a
// dead writer can have left, are removed first, since SQLite would apply
// them to the new file; `from` is on disk before the rename and the
// folder's entry after it.
// A crash at any moment leaves one whole database at `to`, the old or the
// new, never none. With `keepAs` the old file stays under that name (which
// must not exist).
void ReplaceDatabaseFile(const QString& from, const QString& to, const QString& keepAs = QString());
void CopyDatabaseFile(const QString& from, const QString& to);

// The JET engine's compaction: the database of `source` (a JET connection
// string) is written anew into the file of `destination`, which carries the
// destination's password (none when it names none). The source must not be
// open elsewhere (70); the destination must not exist (-2147217897).
void CompactDatabase(const QString& source, const QString& destination);

} // namespace vt::db
