#include "core/platform/filereplacement.h"
#include "core/platform/regularfile.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace kesto {

namespace {

#if defined(Q_OS_UNIX)
// A file the user owns whose owner may not write it has been made read-only on purpose; for
// anyone else's file the system's answer counts.
bool writableByUser(const QFileInfo &info)
{
    if (info.ownerId() == uint(::geteuid()))
        return info.permission(QFileDevice::WriteOwner);
    return info.isWritable();
}

// What a file made now gets: all may read and write, less what the user's mask takes away.
QFileDevice::Permissions newFilePermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}
#else
bool writableByUser(const QFileInfo &info) { return info.isWritable(); }
QFileDevice::Permissions newFilePermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
        | QFileDevice::ReadGroup | QFileDevice::ReadOther;
}
#endif

} // namespace

// A write beyond the process's file size limit raises SIGXFSZ, which ends the program unless
// it is ignored; ignored, the write fails with EFBIG and is told like any other failed write.
// It is ignored while a file is being replaced, and what was set before comes back after.
struct FileReplacement::SizeSignal
{
#if defined(Q_OS_UNIX)
    SizeSignal()
    {
        struct sigaction ignore;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        saved = ::sigaction(SIGXFSZ, &ignore, &before) == 0;
    }
    ~SizeSignal()
    {
        if (saved)
            ::sigaction(SIGXFSZ, &before, nullptr);
    }
    struct sigaction before;
    bool saved = false;
#endif
};

FileReplacement::FileReplacement(const QString &target)
    : m_target(target),
      m_final(target),
      m_sizeSignal(std::make_unique<SizeSignal>())
{}

FileReplacement::~FileReplacement() { m_file.reset(); }

void FileReplacement::fail(Trouble trouble, const QString &systemError)
{
    m_trouble = trouble;
    m_systemError = systemError;
    m_file.reset();
}

bool FileReplacement::begin()
{
    m_trouble = Trouble::None;
    const PathKind kind = KindOfPath(m_target);
    if (kind == PathKind::Other || m_target.isEmpty() || m_target.endsWith(QLatin1Char('/'))) {
        fail(Trouble::NotAFile);
        return false;
    }
    QFileInfo target(m_target);
    if (kind == PathKind::RegularFile) {
        // Through a symbolic link the file it leads to is replaced, not the link.
        m_final = target.canonicalFilePath();
        target = QFileInfo(m_final);
        if (!writableByUser(target)) {
            fail(Trouble::ReadOnlyFile);
            return false;
        }
    } else {
        m_final = target.absoluteFilePath();
    }
    const QFileInfo folder(target.absolutePath());
    if (folder.isDir() && !writableByUser(folder)) {
        fail(Trouble::ReadOnlyFolder);
        return false;
    }
    // Made exclusively under a name no one else has: nothing planted there can be opened.
    m_file = std::make_unique<QTemporaryFile>(m_final + QStringLiteral(".XXXXXX"));
    if (!m_file->open()) {
        fail(Trouble::CannotCreate, m_file->errorString());
        return false;
    }
    // A replaced file keeps its permissions; a new one gets what any new file would.
    constexpr QFileDevice::Permissions kUserRights
        = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    m_file->setPermissions(kind == PathKind::RegularFile ? target.permissions() & ~kUserRights : newFilePermissions());
    return true;
}

QString FileReplacement::writingPath() const { return m_file ? m_file->fileName() : QString(); }

void FileReplacement::abandonIncomplete()
{
#if defined(Q_OS_UNIX)
    if (m_file) {
        struct stat status;
        struct rlimit limit;
        struct statvfs space;
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            && ::stat(QFile::encodeName(m_file->fileName()).constData(), &status) == 0
            && rlim_t(status.st_size) >= limit.rlim_cur) {
            fail(Trouble::TooLarge);
            return;
        }
        if (::statvfs(QFile::encodeName(m_file->fileName()).constData(), &space) == 0
            && (space.f_bavail == 0 || (::geteuid() == 0 && space.f_bfree == 0))) {
            fail(Trouble::DiskFull);
            return;
        }
    }
#endif
    fail(Trouble::WriteFailed);
}

bool FileReplacement::commit()
{
    if (!m_file) {
        if (m_trouble == Trouble::None)
            m_trouble = Trouble::WriteFailed;
        return false;
    }
#if defined(Q_OS_UNIX)
    // What the writer wrote by name, on disk before it takes the target's place: some file
    // systems tell a full disk only now.
    int synced = 0;
    do {
        synced = ::fsync(m_file->handle());
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) {
        const int error = errno;
        const QString text = QString::fromLocal8Bit(std::strerror(error));
        fail(error == ENOSPC || error == EDQUOT ? Trouble::DiskFull
                 : error == EFBIG               ? Trouble::TooLarge
                                                : Trouble::WriteFailed,
             text);
        return false;
    }
#endif
    m_file->close();
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(m_file->fileName()).toStdString(),
                            QFile::encodeName(m_final).toStdString(), error);
    if (error) {
        fail(Trouble::WriteFailed, QString::fromStdString(error.message()));
        return false;
    }
    m_file->setAutoRemove(false);
    m_file.reset();
    return true;
}

QString FileReplacement::troubleText() const
{
    const QString unchanged = QStringLiteral(" Any file already there is as it was.");
    switch (m_trouble) {
    case FileReplacement::Trouble::NotAFile:
        return QStringLiteral("That name belongs to a folder, a device or a pipe, not to a file: nothing was written.");
    case FileReplacement::Trouble::ReadOnlyFile:
        return QStringLiteral("The file there is read-only, and was left as it was.");
    case FileReplacement::Trouble::ReadOnlyFolder:
        return QStringLiteral("The folder is read-only: nothing was written.");
    case FileReplacement::Trouble::CannotCreate:
        return QStringLiteral("No file can be made in that folder (%1).").arg(m_systemError);
    case FileReplacement::Trouble::DiskFull:
        return QStringLiteral("The disk is full.") + unchanged;
    case FileReplacement::Trouble::TooLarge:
        return QStringLiteral("The file would be larger than this program may write.") + unchanged;
    case FileReplacement::Trouble::None:
    case FileReplacement::Trouble::WriteFailed:
        break;
    }
    return (m_systemError.isEmpty()
                ? QStringLiteral("The file could not be written completely.")
                : QStringLiteral("The file could not be written completely (%1).").arg(m_systemError))
        + unchanged;
}

} // namespace kesto
