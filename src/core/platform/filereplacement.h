#pragma once
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace kesto {

// A file the user named, written beside its place under a name of its own and put in that
// place only once it is whole: a write that fails (a full disk, a file size limit) leaves no
// partial file and costs nothing of a file that was there. The writer opens writingPath() by
// name and closes it before commit().
//
// Only a new name or a regular file (itself or where its symbolic link leads) is written; a
// folder, a device or a pipe is refused before anything is opened, so that a pipe never
// waits for a reader. So is a file or folder the user made read-only, even where the user's
// rights would let it be written over.
class FileReplacement
{
public:
    enum class Trouble {
        None,
        NotAFile, // a folder, a device, a pipe, a socket or a link that leads nowhere
        ReadOnlyFile,
        ReadOnlyFolder,
        CannotCreate, // no file can be made in the folder (missing, not writable)
        DiskFull,
        TooLarge, // beyond the file size limit of this process
        WriteFailed, // cut short or not written, for another reason
    };

    explicit FileReplacement(const QString &target);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Checks the target and makes the new, empty file beside it; false when the target cannot
    // be written, with trouble() saying why.
    bool begin();
    // The new file, for the writer to open by name.
    QString writingPath() const;
    // Where the file goes: the target, or the file its symbolic link leads to.
    QString finalPath() const { return m_final; }

    // Puts the new file in the target's place once it is safely on disk; false (the new file
    // removed, the target as it was) when that failed.
    bool commit();
    // The writer found what it wrote cut short: the new file is removed, and trouble() says
    // why when that can be told (a full disk, the size limit), else WriteFailed.
    void abandonIncomplete();

    Trouble trouble() const { return m_trouble; }
    // The system's own words for the trouble, where it gave any.
    QString systemError() const { return m_systemError; }
    // The trouble in one or two sentences for the user, saying that a file already in the
    // target's place is as it was.
    QString troubleText() const;

private:
    void fail(Trouble trouble, const QString &systemError = QString());

    QString m_target;
    QString m_final;
    std::unique_ptr<QTemporaryFile> m_file;
    Trouble m_trouble = Trouble::None;
    QString m_systemError;
    struct SizeSignal;
    std::unique_ptr<SizeSignal> m_sizeSignal;
};

} // namespace kesto
