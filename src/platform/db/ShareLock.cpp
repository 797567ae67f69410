#include "ShareLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Every user of the database opens it for reading and writing: some network
// file systems take an exclusive flock only on a descriptor open for writing.
constexpr mode_t kLockFileMode = 0666;

} // namespace

ShareLock::ShareLock(const QString &databasePath) : m_path(lockFilePath(databasePath)) {}

ShareLock::~ShareLock()
{
    release();
}

QString ShareLock::lockFilePath(const QString &databasePath)
{
    const QString canonical = QFileInfo(databasePath).canonicalFilePath();
    const QFileInfo info(canonical.isEmpty() ? databasePath : canonical);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ldb"));
}

// A lock file another user left without write permission for us is opened
// for reading only, which is all flock needs on a local disk; one this copy
// creates gets a mode that the umask cannot narrow.
int ShareLock::openLockFile(bool *exists)
{
    const QByteArray native = QFile::encodeName(m_path);
    for (;;) {
        int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) {
            m_errno = fd >= 0 ? 0 : errno;
            *exists = true;
            return fd;
        }
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kLockFileMode);
        if (fd >= 0) {
            ::fchmod(fd, kLockFileMode);
            m_errno = 0;
            return fd;
        }
        if (errno != EEXIST) {
            m_errno = errno;
            *exists = false;
            return -1;
        }
        // Another copy created it in between: open that one.
    }
}

ShareLock::Result ShareLock::acquire(Mode mode)
{
    release();
    bool exists = false;
    const int fd = openLockFile(&exists);
    if (fd < 0)
        return exists ? Result::Inaccessible : Result::Unavailable;
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd, operation) != 0) {
        ::close(fd);
        return Result::Busy;
    }
    m_fd = fd;
    return Result::Acquired;
}

ShareLock::Result ShareLock::acquire(Mode mode, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        const Result result = acquire(mode);
        if (result != Result::Busy || Clock::now() >= deadline)
            return result;
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(50), deadline - Clock::now()));
    }
}

void ShareLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
