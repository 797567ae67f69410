#pragma once

#include <QString>
#include <chrono>

// Advisory lock on a file beside the database ("duno.ldb" for "duno.mdb"),
// standing in for the engine's share modes: every running copy holds it
// shared while its connection is open; exclusive use holds it alone.
// The database file itself is never opened here, so SQLite's own locks stay
// intact. A symlinked database is locked beside the file it points to, so
// every way to the same file meets the same lock.
class ShareLock
{
public:
    enum class Mode { Shared, Exclusive };

    explicit ShareLock(const QString &databasePath);
    ~ShareLock();
    ShareLock(const ShareLock &) = delete;
    ShareLock &operator=(const ShareLock &) = delete;

    // Busy: another holder is in the way. Unavailable: there is no lock file
    // and none can be created (a read-only folder). Inaccessible: a lock
    // file exists that this user cannot open.
    enum class Result { Acquired, Busy, Unavailable, Inaccessible };

    // Never waits.
    Result acquire(Mode mode);
    // Tries again while another holder is in the way, until `wait` has passed.
    Result acquire(Mode mode, std::chrono::milliseconds wait);
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // The errno of the last acquire that could not open or create the lock file.
    int errorNumber() const { return m_errno; }
    QString path() const { return m_path; }

    static QString lockFilePath(const QString &databasePath);

private:
    int openLockFile(bool *exists);

    QString m_path;
    int m_fd = -1;
    int m_errno = 0;
};
