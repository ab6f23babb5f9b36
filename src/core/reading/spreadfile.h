#pragma once
#include "core/reading/spreaddefinition.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace kesto {

// A spread shared as a file of its own ("Export Spread...", "Import Spread...").
// The file is small JSON carrying its format name and version. Reading one never trusts it:
// a file that is not a regular file, larger than kMaxSpreadFileBytes, not of this format or
// version, truncated, or holding a spread that would not pass CheckSpread's limits (too many
// positions, non-finite or huge coordinates, texts beyond the limits) is refused with one
// sentence for the user.

// The largest spread Kesto writes (78 positions, every text at its longest and made of
// characters JSON writes as six bytes each) takes under 4 MB.
inline constexpr qint64 kMaxSpreadFileBytes = 4 * 1024 * 1024;
// The name a spread file ends in, without the dot.
inline constexpr char16_t kSpreadFileSuffix[] = u"kspread";
// The folder of example spread files shipped beside the program, for the user to import.
inline QString ExampleSpreadsFolder(const QString &programFolder) { return programFolder + QStringLiteral("/spreads"); }
// Coordinates a position may take, in twips (a few screens' worth of table).
inline constexpr int kMaxSpreadCoordinateTwips = 200000;

struct SpreadFileRead
{
    std::optional<SpreadDefinition> spread; // never built-in
    QString error; // empty when spread is set
};

QByteArray SpreadToFileBytes(const SpreadDefinition &spread);
// A spread read may bear a name already in use: FreeSpreadName gives one that is free.
SpreadFileRead SpreadFromFileBytes(const QByteArray &bytes);
SpreadFileRead ReadSpreadFile(const QString &path);
// Writes the file atomically; an error sentence on failure, nothing when it was written.
std::optional<QString> WriteSpreadFile(const QString &path, const SpreadDefinition &spread);

// The user's own spreads: one file in the user's data folder, kept like the journal: written
// atomically, the file 0600 and the folder 0700 when Kesto makes them, never written through a
// symbolic link, never changing permissions the user set. A damaged or foreign file is moved
// aside under a dated name (and the user told), never deleted, and the user's other data is
// left alone.
class UserSpreadStore
{
public:
    static QString fileName() { return QStringLiteral("spreads.json"); }

    explicit UserSpreadStore(const QString &folder);

    QString path() const;
    // Reads the file; a missing file is no spreads and no problem. False when the file could
    // not be used (problemMessage() says why; a damaged file has been moved aside).
    bool load();
    const QList<SpreadDefinition> &spreads() const { return m_spreads; }
    // Replaces every user spread, as one atomic write (built-in spreads in the list are left
    // out). False, with problemMessage(), when nothing was written (the file on disk is then
    // as it was): a spread that fails CheckSpread against the ones before it, a folder that
    // cannot be made or written, a symbolic link at the file's name.
    bool save(const QList<SpreadDefinition> &spreads);

    QString problemMessage() const { return m_problemMessage; }
    // The message once: the problem as problemMessage() tells it, then nothing until the
    // next problem, so a run tells the user about a damaged file once, wherever they meet it.
    QString takeProblemMessage()
    {
        QString message;
        std::swap(message, m_problemMessage);
        return message;
    }
    QString movedAsidePath() const { return m_movedAside; }
    // The file holds spreads of a newer Kesto, or could be neither read nor moved aside: it is
    // left as it is, and save() writes nothing.
    bool isReadOnly() const { return m_readOnly; }

private:
    // Moves the file (or whatever stands at its name) aside under a dated name; false always,
    // as nothing was loaded, with the message for the user.
    bool moveAside();

    QString m_folder;
    bool m_readOnly = false;
    QList<SpreadDefinition> m_spreads;
    QString m_problemMessage;
    QString m_movedAside;
};

} // namespace kesto
