#pragma once

#include <QString>

// Advisory lock on a file beside the database ("duno.ldb" for "duno.mdb"),
// standing in for the engine's share modes: every running copy holds it
// shared while its connection is open; exclusive use holds it alone.
// The database file itself is never opened here, so SQLite's own locks stay intact.
class ShareLock
{
public:
    enum class Mode { Shared, Exclusive };

    explicit ShareLock(const QString &databasePath);
    ~ShareLock();
    ShareLock(const ShareLock &) = delete;
    ShareLock &operator=(const ShareLock &) = delete;

    enum class Result { Acquired, Busy, Unavailable };

    // Never waits. Busy when another holder is in the way; Unavailable when
    // the lock file cannot be created (a read-only directory).
    Result acquire(Mode mode);
    void release();
    bool isHeld() const { return m_fd >= 0; }

    static QString lockFilePath(const QString &databasePath);

private:
    QString m_path;
    int m_fd = -1;
};
