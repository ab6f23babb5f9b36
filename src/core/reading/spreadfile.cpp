#include "core/reading/spreadfile.h"

#include "core/platform/filereplacement.h"
#include "core/platform/regularfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <variant>

namespace kesto {

namespace {

// The JSON a spread file holds:
//   {"format": "kesto-spread", "version": 1,
//    "spread": {"name": ..., "description": ..., "positions": [
//        {"title": ..., "meaning": ..., "join": "below" or "inline", "x": twips, "y": twips,
//         "sideways": bool}, ...]}}
// The store's file holds {"format": "kesto-spreads", "version": 1, "spreads": [spread, ...]}.
// Within a version, members a reader does not know are passed over, so a later Kesto may add
// some without a new version.
const QString kSpreadFormat = QStringLiteral("kesto-spread");
const QString kStoreFormat = QStringLiteral("kesto-spreads");
constexpr int kFormatVersion = 1;

// The store holds at most this many spreads; far more than anyone designs, few enough that a
// planted file cannot make Kesto build millions.
constexpr int kMaxStoredSpreads = 1000;
// The store's file is read whole; it is never written larger than this, and a larger one is
// no file of Kesto's.
constexpr qint64 kMaxStoreFileBytes = 64 * 1024 * 1024;

// Every spread that passes the checks fits in a spread file: its texts at their longest, each
// character written as a six-byte escape, and a generous allowance for the members and places.
constexpr qint64 kLongestTexts = qint64(kMaxSpreadNameLength) + kMaxSpreadTextLength * (1 + 2 * kMaxSpreadPositions);
static_assert(kLongestTexts * 6 + 512 * (kMaxSpreadPositions + 1) <= kMaxSpreadFileBytes);

const QFileDevice::Permissions kFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kFolderPermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString joinName(PositionJoin join)
{
    return join == PositionJoin::Inline ? QStringLiteral("inline") : QStringLiteral("below");
}

QJsonObject spreadObject(const SpreadDefinition &spread)
{
    QJsonArray positions;
    for (const SpreadPlace &place : spread.positions) {
        positions.append(QJsonObject{
            {QStringLiteral("title"), place.title},
            {QStringLiteral("meaning"), place.meaning},
            {QStringLiteral("join"), joinName(place.join)},
            {QStringLiteral("x"), place.originTwips.x()},
            {QStringLiteral("y"), place.originTwips.y()},
            {QStringLiteral("sideways"), place.sideways},
        });
    }
    return QJsonObject{
        {QStringLiteral("name"), spread.listName},
        {QStringLiteral("description"), spread.description},
        {QStringLiteral("positions"), positions},
    };
}

// A text member: absent is the fallback when there is one, anything but a string is damage.
std::optional<QString> textMember(const QJsonObject &object, const QString &key, bool required)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() && !required)
        return QString();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A coordinate in twips: absent or not a number is damage, a number off the table is refused
// for that. Fractions of a twip are rounded.
enum class Coordinate { Missing, OffTable };
std::variant<int, Coordinate> coordinateMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return Coordinate::Missing;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0 || number > kMaxSpreadCoordinateTwips)
        return Coordinate::OffTable;
    return int(std::lround(number));
}

// The spread an object describes, or the sentence that says why it is none. Every text is
// bounded by the file's size already; the spread's own limits are checked last.
SpreadFileRead spreadFrom(const QJsonValue &value)
{
    const auto damaged = [](const QString &what) {
        return SpreadFileRead{std::nullopt, QStringLiteral("The spread file is damaged: %1.").arg(what)};
    };
    if (!value.isObject())
        return damaged(QStringLiteral("it holds no spread"));
    const QJsonObject object = value.toObject();
    SpreadDefinition spread;
    const auto name = textMember(object, QStringLiteral("name"), true);
    if (!name)
        return damaged(QStringLiteral("the spread has no name"));
    const auto description = textMember(object, QStringLiteral("description"), false);
    if (!description)
        return damaged(QStringLiteral("the spread's description is not a text"));
    spread.listName = *name;
    spread.description = *description;

    const QJsonValue positionsValue = object.value(QStringLiteral("positions"));
    if (!positionsValue.isArray())
        return damaged(QStringLiteral("the spread has no list of positions"));
    const QJsonArray positions = positionsValue.toArray();
    // Counted before anything is built from them.
    if (positions.size() > kMaxSpreadPositions)
        return SpreadFileRead{
            std::nullopt,
            QStringLiteral(
                "The spread in the file has %1 positions; a spread has at most %2, one for each card of the deck.")
                .arg(positions.size())
                .arg(kMaxSpreadPositions)};
    spread.positions.reserve(positions.size());
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const int number = int(i + 1);
        if (!positions.at(i).isObject())
            return damaged(QStringLiteral("position %1 is not a position").arg(number));
        const QJsonObject position = positions.at(i).toObject();
        SpreadPlace place;
        const auto title = textMember(position, QStringLiteral("title"), true);
        const auto meaning = textMember(position, QStringLiteral("meaning"), false);
        if (!title || !meaning)
            return damaged(QStringLiteral("the title or meaning of position %1 is not a text").arg(number));
        place.title = *title;
        place.meaning = *meaning;
        const QJsonValue join = position.value(QStringLiteral("join"));
        if (join.isUndefined() || join.toString() == joinName(PositionJoin::Below))
            place.join = PositionJoin::Below;
        else if (join.toString() == joinName(PositionJoin::Inline))
            place.join = PositionJoin::Inline;
        else
            return damaged(QStringLiteral("position %1 is joined neither inline nor below").arg(number));
        const auto x = coordinateMember(position, QStringLiteral("x"));
        const auto y = coordinateMember(position, QStringLiteral("y"));
        const auto is = [](const std::variant<int, Coordinate> &v, Coordinate c) {
            return std::holds_alternative<Coordinate>(v) && std::get<Coordinate>(v) == c;
        };
        if (!std::holds_alternative<int>(x) || !std::holds_alternative<int>(y)) {
            if (is(x, Coordinate::Missing) || is(y, Coordinate::Missing))
                return damaged(QStringLiteral("position %1 has no place on the table").arg(number));
            return SpreadFileRead{
                std::nullopt,
                QStringLiteral(
                    "Position %1 of the spread lies off the table: its place must be from 0 to %2 twips each way.")
                    .arg(number)
                    .arg(kMaxSpreadCoordinateTwips)};
        }
        place.originTwips = QPoint(std::get<int>(x), std::get<int>(y));
        const QJsonValue sideways = position.value(QStringLiteral("sideways"));
        if (!sideways.isUndefined() && !sideways.isBool())
            return damaged(QStringLiteral("position %1 is neither sideways nor upright").arg(number));
        place.sideways = sideways.toBool(false);
        spread.positions.append(std::move(place));
    }
    const SpreadCheck check = CheckSpreadLimits(spread);
    switch (check.problem) {
    case SpreadProblem::None:
        break;
    case SpreadProblem::EmptyName:
        return SpreadFileRead{std::nullopt, QStringLiteral("The spread in the file has no name.")};
    case SpreadProblem::NoPositions:
        return SpreadFileRead{std::nullopt, QStringLiteral("The spread in the file has no positions.")};
    default:
        return SpreadFileRead{std::nullopt, check.message};
    }
    return SpreadFileRead{std::move(spread), QString()};
}

// The parsed document when the bytes are JSON of the given format and a version this Kesto
// reads; else the sentence that says why not.
std::optional<QJsonObject> documentOf(const QByteArray &bytes, const QString &format, QString *error,
                                      bool *newer = nullptr)
{
    if (newer)
        *newer = false;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    const QJsonObject object = document.object();
    if (parse.error != QJsonParseError::NoError || !document.isObject()
        || object.value(QStringLiteral("format")).toString() != format) {
        *error = format == kSpreadFormat ? QStringLiteral("The file is not a Kesto spread file, or it is damaged.")
                                         : QStringLiteral("The file is not Kesto's list of spreads, or it is damaged.");
        return std::nullopt;
    }
    const QJsonValue version = object.value(QStringLiteral("version"));
    const double number = version.toDouble(-1);
    if (!version.isDouble() || number < 1 || number != std::floor(number)) {
        *error = QStringLiteral("The file does not say which version of Kesto's spread files it is.");
        return std::nullopt;
    }
    if (number > kFormatVersion) {
        if (newer)
            *newer = true;
        *error = QStringLiteral("The file was written by a newer version of Kesto, which this one cannot read.");
        return std::nullopt;
    }
    return object;
}

QString tooLargeText(qint64 limit)
{
    return QStringLiteral("The file is larger than %1 MB, far larger than any spread file.").arg(limit / (1024 * 1024));
}

// The whole file when it is a regular file of at most `limit` bytes; else the sentence that
// says why not. A FIFO, a folder or a device is never opened for reading.
std::optional<QByteArray> readLimited(const QString &path, qint64 limit, QString *error)
{
    if (KindOfPath(path) == PathKind::Missing) {
        *error = QStringLiteral("There is no file there.");
        return std::nullopt;
    }
    QFile file;
    if (!OpenRegularFile(file, path)) {
        *error = KindOfPath(path) == PathKind::Other
            ? QStringLiteral("That is a folder, a device or a pipe, not a file.")
            : QStringLiteral("The file could not be opened.");
        return std::nullopt;
    }
    const auto tooLarge = [&] { *error = tooLargeText(limit); };
    if (file.size() > limit) {
        tooLarge();
        return std::nullopt;
    }
    // Read no further than the limit, whatever the file has grown to since.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        tooLarge();
        return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("The file could not be read.");
        return std::nullopt;
    }
    return bytes;
}


// Writes the bytes in the file's place, whole or not at all. `newPermissions` is what a file
// made now gets (a file already there keeps its own).
std::optional<QString> replaceFile(FileReplacement &replacement, const QByteArray &bytes,
                                   std::optional<QFileDevice::Permissions> newPermissions)
{
    const bool existed = KindOfPath(replacement.finalPath()) == PathKind::RegularFile;
    if (!replacement.begin())
        return replacement.troubleText();
    QFile out(replacement.writingPath());
    if (newPermissions && !existed)
        out.setPermissions(*newPermissions);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        replacement.abandonIncomplete();
        return replacement.troubleText();
    }
    out.close();
    if (!replacement.commit())
        return replacement.troubleText();
    return std::nullopt;
}

} // namespace

QByteArray SpreadToFileBytes(const SpreadDefinition &spread)
{
    const QJsonObject document{
        {QStringLiteral("format"), kSpreadFormat},
        {QStringLiteral("version"), kFormatVersion},
        {QStringLiteral("spread"), spreadObject(spread)},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

SpreadFileRead SpreadFromFileBytes(const QByteArray &bytes)
{
    if (bytes.size() > kMaxSpreadFileBytes)
        return SpreadFileRead{std::nullopt, tooLargeText(kMaxSpreadFileBytes)};
    QString error;
    const auto document = documentOf(bytes, kSpreadFormat, &error);
    if (!document)
        return SpreadFileRead{std::nullopt, error};
    return spreadFrom(document->value(QStringLiteral("spread")));
}

SpreadFileRead ReadSpreadFile(const QString &path)
{
    QString error;
    const auto bytes = readLimited(path, kMaxSpreadFileBytes, &error);
    if (!bytes)
        return SpreadFileRead{std::nullopt, error};
    return SpreadFromFileBytes(*bytes);
}

std::optional<QString> WriteSpreadFile(const QString &path, const SpreadDefinition &spread)
{
    FileReplacement replacement(path);
    return replaceFile(replacement, SpreadToFileBytes(spread), std::nullopt);
}

UserSpreadStore::UserSpreadStore(const QString &folder) : m_folder(folder) {}

QString UserSpreadStore::path() const { return m_folder + QLatin1Char('/') + fileName(); }

bool UserSpreadStore::load()
{
    m_readOnly = false;
    m_spreads.clear();
    m_problemMessage.clear();
    m_movedAside.clear();
    if (m_folder.isEmpty())
        return true;

    // A symbolic link, a folder or a FIFO in the file's place is no list of spreads: moved
    // aside as it is (a link as a link), so that nothing is read or written where it leads.
    const QFileInfo entry(path());
    if (entry.isSymLink() || KindOfPath(path()) == PathKind::Other)
        return moveAside();
    if (KindOfPath(path()) == PathKind::Missing)
        return true;

    // A file the user made unreadable is theirs to mend: it is left where it is.
    if (!QFileInfo(path()).isReadable()) {
        m_problemMessage
            = QStringLiteral("Your own spreads in %1 cannot be read; the file is left as it is.").arg(path());
        m_readOnly = true;
        return false;
    }
    QString error;
    const auto bytes = readLimited(path(), kMaxStoreFileBytes, &error);
    if (!bytes)
        return moveAside();
    // An empty file holds no spreads yet.
    if (bytes->trimmed().isEmpty())
        return true;
    bool newer = false;
    const auto document = documentOf(*bytes, kStoreFormat, &error, &newer);
    if (!document) {
        // A newer Kesto's list is its own: left where it is, and not written over.
        if (newer) {
            m_problemMessage = QStringLiteral(
                "Your own spreads were saved by a newer version of Kesto; they are left as they are and not shown.");
            m_readOnly = true;
            return false;
        }
        return moveAside();
    }
    const QJsonValue list = document->value(QStringLiteral("spreads"));
    if (!list.isArray() || list.toArray().size() > kMaxStoredSpreads)
        return moveAside();
    QList<SpreadDefinition> spreads;
    for (const QJsonValue &value : list.toArray()) {
        SpreadFileRead read = spreadFrom(value);
        if (!read.spread)
            return moveAside();
        // Two spreads of one name cannot be told apart in the spread list. A clash (with a
        // spread a later Kesto builds in, or from a hand-edited file) costs a numbered name,
        // never the spread.
        read.spread->listName = FreeSpreadName(read.spread->listName, spreads);
        spreads.append(std::move(*read.spread));
    }
    m_spreads = std::move(spreads);
    return true;
}

bool UserSpreadStore::moveAside()
{
    m_spreads.clear();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path() + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++n)
        target = path() + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    // The entry itself is renamed: a symbolic link as a link, whatever it leads to untouched.
    if (!QDir(m_folder).rename(fileName(), QFileInfo(target).fileName())) {
        m_problemMessage
            = QStringLiteral("Your own spreads in %1 could not be read, nor moved aside; the file is left as it is.")
                  .arg(path());
        m_readOnly = true;
        return false;
    }
    m_movedAside = target;
    m_problemMessage = QStringLiteral("Your own spreads could not be read; the file has been kept as %1 and the list "
                                      "of your spreads starts empty.")
                           .arg(target);
    return false;
}

bool UserSpreadStore::save(const QList<SpreadDefinition> &spreads)
{
    m_problemMessage.clear();
    if (m_readOnly) {
        m_problemMessage
            = QStringLiteral("Your own spreads were not saved: the file that holds them is left as it was.");
        return false;
    }
    QList<SpreadDefinition> kept;
    for (const SpreadDefinition &spread : spreads) {
        if (spread.isBuiltIn())
            continue;
        const SpreadCheck check = CheckSpread(spread, kept);
        if (!check.ok()) {
            m_problemMessage = check.message;
            return false;
        }
        kept.append(spread);
    }

    // The folder, readable by the user alone when Kesto makes it; one that exists keeps its
    // permissions.
    if (!QFileInfo(m_folder).isDir()) {
        const QFileInfo info(m_folder);
        if (!QDir().mkpath(info.absolutePath()) || !QDir().mkdir(m_folder, kFolderPermissions)) {
            m_problemMessage = QStringLiteral("Your own spreads cannot be kept in %1.").arg(m_folder);
            return false;
        }
    }
    // Never written through a symbolic link: the file replaced is the one at this name.
    if (QFileInfo(path()).isSymLink()) {
        m_problemMessage = QStringLiteral("Your own spreads were not saved: %1 is a symbolic link.").arg(path());
        return false;
    }
    QJsonArray list;
    for (const SpreadDefinition &spread : kept)
        list.append(spreadObject(spread));
    const QJsonObject document{
        {QStringLiteral("format"), kStoreFormat},
        {QStringLiteral("version"), kFormatVersion},
        {QStringLiteral("spreads"), list},
    };
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    // What the next start could not read is not written.
    if (kept.size() > kMaxStoredSpreads || bytes.size() > kMaxStoreFileBytes) {
        m_problemMessage = QStringLiteral("Your own spreads were not saved: together they are larger than Kesto "
                                          "keeps (%1 spreads, %2 MB); the file is as it was.")
                               .arg(kMaxStoredSpreads)
                               .arg(kMaxStoreFileBytes / (1024 * 1024));
        return false;
    }
    FileReplacement replacement(path());
    if (const auto error = replaceFile(replacement, bytes, kFilePermissions)) {
        m_problemMessage = QStringLiteral("Your own spreads were not saved. ") + *error;
        return false;
    }
    m_spreads = kept;
    return true;
}

} // namespace kesto
