/*
 * Keeps imported decks under the data folder, one subfolder per deck named by its id. Each
 * subfolder holds manifest.json and a cards folder of JPEGs at several scales. SurveyDeckFolder
 * looks over a folder the user picks and maps its files to cards. DeckStore::import reads each
 * mapped picture within bounds and writes its scaled copies and a manifest into a hidden work
 * folder. It renames that folder into place only once it is whole. Listing, lookup, renaming and
 * removal all go through readManifest, and the active deck's id is kept in the platform's
 * settings, where an empty value means the program's own pictures.
 */
#include "core/decks/deckstore.h"

#include "core/decks/deckpictures.h"
#include "core/platform/filereplacement.h"
#include "core/platform/platform.h"
#include "core/platform/regularfile.h"
#include "core/reading/layouts.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace kesto {

namespace {

// Written into every manifest and checked on every read: a manifest of another format or version
// is treated as no deck at all.
const QString kManifestName = QStringLiteral("manifest.json");
const QString kManifestFormat = QStringLiteral("kesto-deck");
constexpr int kManifestVersion = 1;
// A manifest names 79 files; anything far larger is no manifest of Kesto's.
constexpr qint64 kMaxManifestBytes = 1024 * 1024;
// Names are cut to this length on import, on rename and when a manifest is read.
constexpr int kMaxDeckNameLength = 200;
constexpr int kJpegQuality = 92;
const QString kSettingsSection = QStringLiteral("Decks");
const QString kActiveKey = QStringLiteral("Active");

// Files and folders that Kesto creates here are readable and writable by the user alone.
const QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kFolderPermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Lower-cased suffixes of every format the image reader supports, with "jpeg" added whatever the
// reader lists.
QSet<QString> pictureSuffixes()
{
    QSet<QString> suffixes;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        suffixes.insert(QString::fromLatin1(format).toLower());
    suffixes.insert(QStringLiteral("jpeg"));
    return suffixes;
}

// A real folder at the path: not a symbolic link to one.
bool isOwnFolder(const QString &path)
{
    const QFileInfo info(path);
    // isDir follows a link, so isSymLink is needed to turn away a link to a folder.
    return info.isDir() && !info.isSymLink();
}

// Writes a new file that nothing was at; never opens an existing file or follows a link.
bool writeNewFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // NewOnly makes the open fail when anything is already at the path; the owner-only permissions
    // are set as the file is created.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFilePermissions))
        return false;
    const bool whole = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // Success needs the whole buffer written, a flush, and no error left after closing.
    return whole && file.error() == QFileDevice::NoError;
}

bool writeJpeg(const QString &path, const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded into memory first, so a file is created only once the encoding has succeeded.
    return image.save(&buffer, "JPG", kJpegQuality) && writeNewFile(path, bytes);
}

// The picture at 4x, 2x and 1x of the outline, each a halving of the one before so that the
// larger pictures are exactly twice and four times the plain one.
bool writeScaledPictures(const QString &plainPath, const QImage &decoded, QSize outline, int largestScale)
{
    // Each smaller picture is scaled from the one before, not from the decoded original: with a
    // largest scale of 4 the loop writes 4, 2 and 1; with 2 it writes 2 and 1.
    QImage picture = FitPictureInOutline(decoded, outline * largestScale);
    for (int scale = largestScale; scale >= 1; scale /= 2) {
        if (scale != largestScale)
            picture = picture.scaled(outline * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!writeJpeg(ScaledPicturePath(plainPath, scale), picture))
            return false;
    }
    return true;
}

// The back lies beside the card pictures, in the cards folder.
QString backPath(const QString &deckFolder) { return deckFolder + QStringLiteral("/cards/back.jpg"); }

std::optional<DeckInfo> readManifest(const QString &deckFolder, const QString &id)
{
    QFile file;
    // Refuses a manifest that is not a regular file or is over 1 MiB, and reads no more than that
    // limit.
    if (!OpenRegularFile(file, deckFolder + QLatin1Char('/') + kManifestName) || file.size() > kMaxManifestBytes)
        return std::nullopt;
    // Text that is not JSON gives an empty object, which then fails the format check.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxManifestBytes));
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("format")).toString() != kManifestFormat
        || object.value(QStringLiteral("version")).toInt() != kManifestVersion)
        return std::nullopt;
    DeckInfo info;
    info.id = id;
    info.name = object.value(QStringLiteral("name")).toString().left(kMaxDeckNameLength);
    info.created = QDateTime::fromString(object.value(QStringLiteral("created")).toString(), Qt::ISODate);
    info.source = object.value(QStringLiteral("source")).toString();
    info.majorsOnly = object.value(QStringLiteral("majorsOnly")).toBool();
    // Whether a deck has a back is taken from the manifest's "back" field alone, not from the
    // picture file.
    info.hasBack = !object.value(QStringLiteral("back")).toString().isEmpty();
    // A manifest with no name shows the deck under its id.
    if (info.name.isEmpty())
        info.name = id;
    return info;
}

QJsonObject manifestObject(const QString &name, const QDateTime &created, const QString &source,
                           const DeckMapping &mapping)
{
    // Only mapped cards are listed, each with its number, name and source file, so a majors-only
    // deck lists 22.
    QJsonArray cards;
    for (CardId id = 0; id < kCardCount; ++id) {
        if (!mapping.files[id].isEmpty())
            cards.append(QJsonObject{{QStringLiteral("card"), id},
                                     {QStringLiteral("name"), CardName(id)},
                                     {QStringLiteral("file"), mapping.files[id]}});
    }
    return QJsonObject{
        {QStringLiteral("format"), kManifestFormat},
        {QStringLiteral("version"), kManifestVersion},
        {QStringLiteral("name"), name},
        {QStringLiteral("created"), created.toString(Qt::ISODate)},
        {QStringLiteral("source"), source},
        {QStringLiteral("majorsOnly"), mapping.majorsOnly()},
        {QStringLiteral("back"), mapping.back},
        {QStringLiteral("cards"), cards},
    };
}

} // namespace

bool IsDeckId(const QString &id)
{
    // The prefix "deck-" followed by 1 to 64 digits, lower-case letters or hyphens. With no dot or
    // slash allowed, an id joined to the decks folder can never leave it.
    static const QRegularExpression pattern(QStringLiteral("^deck-[0-9a-z-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

QString CheckDeckPicture(const QString &path) { return InspectPictureFile(path); }

DeckSurvey SurveyDeckFolder(const QString &folder, bool strengthJusticeSwapped)
{
    DeckSurvey survey;
    survey.folder = folder;
    const QFileInfo info(folder);
    if (!info.isDir()) {
        survey.note = QStringLiteral("%1 is not a folder that can be read.").arg(folder);
        return survey;
    }
    // Built once and kept for every later survey.
    static const QSet<QString> suffixes = pictureSuffixes();
    QStringList pictures;
    QStringList others;
    int entries = 0;
    // Files of every kind (FIFOs, links that lead nowhere) but not folders.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        // The counter goes up before each entry, so when more than the limit exist the loop stops
        // with exactly the limit taken.
        if (++entries > kMaxDeckFolderEntries) {
            survey.note = QStringLiteral("The folder holds more than %1 files; only the first %1 were looked at.")
                              .arg(kMaxDeckFolderEntries);
            break;
        }
        it.next();
        const QString name = it.fileName();
        (suffixes.contains(QFileInfo(name).suffix().toLower()) ? pictures : others).append(name);
    }
    // Folders are not listed, so a folder holding only subfolders counts as empty.
    if (entries == 0) {
        survey.note = QStringLiteral("The folder holds no files.");
        return survey;
    }

    // Non-pictures join the unmapped files, and the whole list is sorted again so the two kinds
    // mix in name order.
    survey.mapping = MapDeckFiles(pictures, strengthJusticeSwapped);
    others.sort();
    survey.mapping.unmapped += others;
    survey.mapping.unmapped.sort();
    const QDir dir(folder);
    // Each mapped file is inspected without decoding. One with a problem is recorded and its slot
    // cleared, so the card counts as missing and an import of the mapping refuses it.
    auto check = [&](QString &slot) {
        if (slot.isEmpty())
            return;
        const QString problem = CheckDeckPicture(dir.filePath(slot));
        if (!problem.isEmpty()) {
            survey.problems.append({slot, problem});
            slot.clear();
        }
    };
    for (QString &file : survey.mapping.files)
        check(file);
    check(survey.mapping.back);
    return survey;
}

// An empty data folder leaves m_folder empty, which every method below treats as having no store.
DeckStore::DeckStore(Platform &platform, const QString &dataFolder)
    : m_platform(platform), m_folder(dataFolder.isEmpty() ? QString() : dataFolder + QStringLiteral("/decks"))
{
}

QString DeckStore::deckFolder(const QString &id) const { return m_folder + QLatin1Char('/') + id; }

// Refuses a decks folder that is a link. A missing parent is made with default permissions, the
// decks folder itself with owner-only ones; a plain file standing at the path makes mkdir fail.
bool DeckStore::ensureFolder(QString *error) const
{
    if (m_folder.isEmpty()) {
        *error = QStringLiteral("Kesto has no folder to keep decks in.");
        return false;
    }
    const QFileInfo info(m_folder);
    if (info.isSymLink()) {
        *error = QStringLiteral("Your decks cannot be kept in %1: it is a symbolic link.").arg(m_folder);
        return false;
    }
    if (info.isDir())
        return true;
    // The folders, readable by the user alone when Kesto makes them; existing ones keep theirs.
    const QString parent = info.absolutePath();
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent)) {
        *error = QStringLiteral("Your decks cannot be kept in %1.").arg(m_folder);
        return false;
    }
    if (!QDir().mkdir(m_folder, kFolderPermissions)) {
        *error = QStringLiteral("Your decks cannot be kept in %1.").arg(m_folder);
        return false;
    }
    return true;
}

QList<DeckInfo> DeckStore::decks() const
{
    QList<DeckInfo> result;
    // Entries that are links, are not ids, or have no valid manifest are skipped without a word.
    if (m_folder.isEmpty() || !isOwnFolder(m_folder))
        return result;
    const QStringList names = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!IsDeckId(name))
            continue;
        if (auto info = readManifest(deckFolder(name), name))
            result.append(*info);
    }
    // Ordered by name as the locale sorts it; equal names fall back to the id, so the order is
    // always the same.
    std::sort(result.begin(), result.end(), [](const DeckInfo &a, const DeckInfo &b) {
        const int order = QString::localeAwareCompare(a.name, b.name);
        return order != 0 ? order < 0 : a.id < b.id;
    });
    return result;
}

std::optional<DeckInfo> DeckStore::deck(const QString &id) const
{
    // Both the decks folder and the deck's own folder must be real folders, not links, before the
    // manifest is read.
    if (m_folder.isEmpty() || !IsDeckId(id) || !isOwnFolder(m_folder) || !isOwnFolder(deckFolder(id)))
        return std::nullopt;
    return readManifest(deckFolder(id), id);
}

DeckImportResult DeckStore::import(const QString &name, const QString &sourceFolder, const DeckMapping &mapping,
                                   const DeckImportProgress &progress)
{
    DeckImportResult result;
    // Checks run in order: name, completeness, then the decks folder, so no folder is made for an
    // import that is refused.
    const QString deckName = name.trimmed().left(kMaxDeckNameLength);
    if (deckName.isEmpty()) {
        result.message = QStringLiteral("The deck needs a name.");
        return result;
    }
    if (!mapping.complete()) {
        result.message = QStringLiteral("A deck needs a picture for each of the 78 cards, or for each of the 22 "
                                        "major arcana alone.");
        return result;
    }
    if (!ensureFolder(&result.message))
        return result;

    // Everything is written into a hidden folder of its own (made readable by the user
    // alone) that takes the deck's name only once it is whole; until then the deck list does
    // not see it, and a failure or a cancel removes it.
    QTemporaryDir work(m_folder + QStringLiteral("/.import-XXXXXX"));
    // The work folder lies inside the decks folder, so the final rename stays on one file system;
    // QTemporaryDir removes it on every early return.
    if (!work.isValid() || !QDir().mkdir(work.filePath(QStringLiteral("cards")), kFolderPermissions)) {
        result.message = QStringLiteral("Your decks cannot be kept in %1.").arg(m_folder);
        return result;
    }
    const QDir source(sourceFolder);
    // One step per mapped card plus one for a back: 22 majors and a back make 23.
    const int total = mapping.mappedCount() + (mapping.back.isEmpty() ? 0 : 1);
    int done = 0;
    auto step = [&]() {
        ++done;
        // The progress callback runs after each picture is written; returning false stops the
        // import and marks the result cancelled.
        if (progress && !progress(done, total)) {
            result.cancelled = true;
            return false;
        }
        return true;
    };
    for (CardId id = 0; id < kCardCount; ++id) {
        if (mapping.files[id].isEmpty())
            continue;
        const BoundedPicture picture
            = ReadPictureBounded(source.filePath(mapping.files[id]), kCardPictureSize * kLargestDeckScale);
        if (!picture.problem.isEmpty()) {
            result.message = QStringLiteral("The deck was not made: the picture for %1, %2, %3.")
                                 .arg(CardName(id), mapping.files[id], picture.problem);
            return result;
        }
        if (!writeScaledPictures(CardPicturePath(work.path(), id), picture.image, kCardPictureSize, kLargestDeckScale)) {
            result.message = QStringLiteral("The deck was not made: its pictures could not be written in %1.").arg(m_folder);
            return result;
        }
        if (!step())
            return result;
    }
    if (!mapping.back.isEmpty()) {
        const BoundedPicture picture = ReadPictureBounded(source.filePath(mapping.back), kCardBackPictureSize * 2);
        if (!picture.problem.isEmpty()) {
            result.message = QStringLiteral("The deck was not made: the picture for the back, %1, %2.")
                                 .arg(mapping.back, picture.problem);
            return result;
        }
        if (!writeScaledPictures(backPath(work.path()), picture.image, kCardBackPictureSize, 2)) {
            result.message = QStringLiteral("The deck was not made: its pictures could not be written in %1.").arg(m_folder);
            return result;
        }
        if (!step())
            return result;
    }
    const QDateTime created = QDateTime::currentDateTime();
    const QByteArray manifest
        = QJsonDocument(manifestObject(deckName, created, QDir::cleanPath(source.absolutePath()), mapping)).toJson();
    if (!writeNewFile(work.filePath(kManifestName), manifest)) {
        result.message = QStringLiteral("The deck was not made: its pictures could not be written in %1.").arg(m_folder);
        return result;
    }

    // A name of its own: the time, then a number where two imports share a second.
    const QString stem = QStringLiteral("deck-") + created.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The first try is the bare time stem; later tries add -2 up to -999.
    for (int n = 1; n < 1000; ++n) {
        const QString id = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        // exists follows links, so a link that leads nowhere is caught by isSymLink.
        if (QFileInfo::exists(deckFolder(id)) || QFileInfo(deckFolder(id)).isSymLink())
            continue;
        // A failed rename moves on to the next number; only a success keeps the work folder from
        // being removed.
        if (QDir().rename(work.path(), deckFolder(id))) {
            work.setAutoRemove(false);
            result.ok = true;
            result.deckId = id;
            return result;
        }
    }
    result.message = QStringLiteral("The deck was not made: it could not be put in place in %1.").arg(m_folder);
    return result;
}

bool DeckStore::rename(const QString &id, const QString &name, QString *error)
{
    QString scratch;
    // A null error pointer lets the message fall into scratch.
    QString &message = error ? *error : scratch;
    const QString newName = name.trimmed().left(kMaxDeckNameLength);
    const auto info = deck(id);
    if (!info) {
        message = QStringLiteral("That deck is no longer there.");
        return false;
    }
    if (newName.isEmpty()) {
        message = QStringLiteral("The deck needs a name.");
        return false;
    }
    QFile file;
    const QString path = deckFolder(id) + QLatin1Char('/') + kManifestName;
    if (!OpenRegularFile(file, path) || file.size() > kMaxManifestBytes) {
        message = QStringLiteral("The deck's manifest cannot be read.");
        return false;
    }
    // Every other field of the manifest is kept as read; only the name is replaced.
    QJsonObject object = QJsonDocument::fromJson(file.read(kMaxManifestBytes)).object();
    file.close();
    object.insert(QStringLiteral("name"), newName);
    const QByteArray bytes = QJsonDocument(object).toJson();
    // Checked after the read and before replacing, so the rename never writes through a link.
    if (QFileInfo(path).isSymLink()) {
        message = QStringLiteral("The deck was not renamed: %1 is a symbolic link.").arg(path);
        return false;
    }
    // Written through FileReplacement: begin, write at its writing path, then commit; a failed
    // write abandons the incomplete copy.
    FileReplacement replacement(path);
    if (!replacement.begin()) {
        message = QStringLiteral("The deck was not renamed. ") + replacement.troubleText();
        return false;
    }
    QFile out(replacement.writingPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        replacement.abandonIncomplete();
        message = QStringLiteral("The deck was not renamed. ") + replacement.troubleText();
        return false;
    }
    out.close();
    if (!replacement.commit()) {
        message = QStringLiteral("The deck was not renamed. ") + replacement.troubleText();
        return false;
    }
    return true;
}

bool DeckStore::remove(const QString &id, QString *error)
{
    QString scratch;
    QString &message = error ? *error : scratch;
    if (!deck(id)) {
        message = QStringLiteral("That deck is no longer there.");
        return false;
    }
    // Out of the list at once, by one rename; then its files go.
    QTemporaryDir gone(m_folder + QStringLiteral("/.deleting-XXXXXX"));
    const QString target = gone.path() + QLatin1Char('/') + id;
    if (!gone.isValid() || !QDir().rename(deckFolder(id), target)) {
        message = QStringLiteral("The deck could not be deleted from %1.").arg(m_folder);
        return false;
    }
    // Deletes the hidden folder with the deck inside it.
    gone.remove();
    // A setting still naming the removed deck is cleared, back to the program's own pictures.
    if (m_platform.readSetting(kSettingsSection, kActiveKey) == id)
        m_platform.writeSetting(kSettingsSection, kActiveKey, QString());
    return true;
}

QString DeckStore::activeId()
{
    const QString id = m_platform.readSetting(kSettingsSection, kActiveKey);
    if (id.isEmpty())
        return {};
    if (deck(id))
        return id;
    // A stale choice is cleared and a note left for takeNote, so the user hears of it once.
    m_note = QStringLiteral("The deck you chose is no longer there; Kesto shows its own deck.");
    m_platform.writeSetting(kSettingsSection, kActiveKey, QString());
    return {};
}

bool DeckStore::setActive(const QString &id)
{
    // An empty id is accepted and means the program's own deck; an id with no deck behind it is
    // refused.
    if (!id.isEmpty() && !deck(id))
        return false;
    return m_platform.writeSetting(kSettingsSection, kActiveKey, id);
}

// Hands over the note and empties it, so each note is shown at most once.
QString DeckStore::takeNote() { return std::exchange(m_note, QString()); }

QString DeckStore::pictureFolder(const QString &id) const
{
    // An empty id, or one whose deck has vanished, falls back to the program's own pictures.
    if (id.isEmpty() || !deck(id))
        return m_platform.programFolder();
    return deckFolder(id);
}

QString DeckStore::backPicturePath(const QString &id) const
{
    const auto info = deck(id);
    // Empty unless the manifest names a back.
    if (!info || !info->hasBack)
        return {};
    return backPath(deckFolder(id));
}

bool DeckStore::hasCard(const QString &id, CardId card) const
{
    if (!IsCatalogueCard(card))
        return false;
    if (id.isEmpty())
        return true;
    const auto info = deck(id);
    // The program's own deck, or a deck no longer there, has every card; a majors-only deck has
    // only ids below 22.
    return !info || !info->majorsOnly || card < kMajorArcanaCount;
}

} // namespace kesto
