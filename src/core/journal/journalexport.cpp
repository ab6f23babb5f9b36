/*
 * Moves readings between the journal and files. ExportJournalJson writes a header line, one JSON
 * reading per line and a closing line, and ExportJournalCsv one CSV row per reading, both through
 * a file replacement so the target changes only once the whole file is written. readExport reads a
 * JSON export back line by line, parsing chunks on a second thread, checking every field and each
 * reading's stable id, and hands the readings to PreviewJournalJson, which only counts, or to
 * ImportJournalJson, which writes them in one batch. Readings are matched by a stable id over
 * their time, querent name, question, spread name and card titles, and a reading already kept
 * receives only the follow-ups it lacks.
 */
#include "core/journal/journalexport.h"

#include "core/platform/filereplacement.h"
#include "core/platform/regularfile.h"
#include "core/reading/deck.h"
#include "core/reading/spreadfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <future>
#include <vector>

namespace kesto {

namespace {

// The header's "format" value; readExport refuses a file whose header names any other.
const QString kFormat = QStringLiteral("kesto-journal");
// The stable ids' own namespace.
const QUuid kIdNamespace(QStringLiteral("{6f1d3c2a-8e47-4b5e-9a3f-2c7d1e0b9a64}"));
// How often a long job tells its progress.
constexpr qint64 kProgressEvery = 256;
// An import's chunk of lines, made into readings on a second thread (see readExport).
constexpr std::size_t kChunkLines = 64;
// 4 MiB; a chunk's first line is always taken, so one line alone may exceed it.
constexpr qint64 kChunkBytes = 4 * 1024 * 1024;
// The years a kept reading's time may fall in.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2999;

// UTC with milliseconds, ending in Z; it is both the export's keptAt text and the first field of
// the stable id, so the id does not depend on the local time zone.
QString utcText(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

// Each field is its UTF-16 length as a qint64 followed by its UTF-16 code units, so field
// boundaries cannot blur: ("ab", "c") and ("a", "bc") give different bytes and different ids.
void addField(QByteArray &bytes, const QString &text)
{
    const qint64 size = text.size();
    bytes.append(reinterpret_cast<const char *>(&size), sizeof size);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A name-based version 5 UUID over the five fields in this fixed order; any change to any of them
// gives a different id.
QUuid stableId(const QDateTime &keptAt, const QString &name, const QString &question, const QString &spread,
               const QString &cardNames)
{
    QByteArray bytes;
    for (const QString &field : {utcText(keptAt), name, question, spread, cardNames})
        addField(bytes, field);
    return QUuid::createUuidV5(kIdNamespace, bytes);
}

// The cards' titles one a line, as the journal lists them.
QString cardNamesOf(const JournalReading &reading)
{
    QStringList names;
    // Only catalogue cards are named, each marked reversed when it is in reversedCards, one title
    // a line.
    for (CardId card : reading.reportedCards())
        if (IsCatalogueCard(card))
            names.append(CardTitle(card, IsInArray(card, reading.reversedCards)));
    return names.join(u'\n');
}

// JSON holds any text made of whole characters; one with a lone surrogate or a code unit that
// is no character (U+FFFE, U+FFFF) is written as its UTF-16 code units, low byte first, so that
// it comes back exactly.
bool plainText(const QString &text)
{
    // isValidUtf16 is false when a surrogate has no partner.
    if (!text.isValidUtf16())
        return false;
    for (const QChar c : text)
        if (c.unicode() >= 0xFFFE)
            return false;
    return true;
}

QJsonValue textToJson(const QString &text)
{
    if (plainText(text))
        return text;
    // Each code unit becomes two bytes, low first: 'A' (0x41) gives 41 00; the bytes travel
    // base64-encoded in an object {"utf16le": ...} that Reader::text turns back.
    QByteArray units;
    units.reserve(text.size() * 2);
    for (const QChar c : text) {
        units.append(char(c.unicode() & 0xff));
        units.append(char(c.unicode() >> 8));
    }
    return QJsonObject{{QStringLiteral("utf16le"), QString::fromLatin1(units.toBase64())}};
}

QJsonValue cardsToJson(const CardArray &cards)
{
    // No list is written as null and an empty list as [], so the two stay apart through an export.
    if (!cards)
        return QJsonValue(QJsonValue::Null);
    QJsonArray array;
    for (qint32 id : *cards)
        array.append(id);
    return array;
}

// Reads a reading's parts, noting the first fault.
class Reader
{
public:
    explicit Reader(const QJsonObject &object) : m_object(object) {}
    QString error;

    bool failed() const { return !error.isEmpty(); }
    void fail(const QString &sentence)
    {
        if (error.isEmpty())
            error = sentence;
    }

    // Accepts a plain string or the utf16le object textToJson writes; an odd number of decoded
    // bytes cannot be code units and is damaged. A text over kMaxImportText still comes back, but
    // the reader has failed.
    QString text(const QJsonObject &object, const QString &key)
    {
        const QJsonValue value = object.value(key);
        QString text;
        if (value.isString()) {
            text = value.toString();
        } else if (value.isObject() && value.toObject().value(QStringLiteral("utf16le")).isString()) {
            const QByteArray units
                = QByteArray::fromBase64(value.toObject().value(QStringLiteral("utf16le")).toString().toLatin1(),
                                         QByteArray::AbortOnBase64DecodingErrors);
            if (units.size() % 2 != 0) {
                fail(QStringLiteral("Its \"%1\" is damaged.").arg(key));
                return {};
            }
            text.resize(units.size() / 2);
            for (qsizetype i = 0; i < text.size(); ++i)
                text[i] = QChar(char16_t(uchar(units[2 * i]) | uchar(units[2 * i + 1]) << 8));
        } else {
            fail(QStringLiteral("It has no \"%1\".").arg(key));
            return {};
        }
        if (text.size() > kMaxImportText)
            fail(QStringLiteral("Its \"%1\" is longer than Kesto keeps.").arg(key));
        return text;
    }
    QString text(const QString &key) { return text(m_object, key); }

    // Anything but a JSON bool fails; the value returned then is false.
    Flag flag(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isBool())
            fail(QStringLiteral("Its \"%1\" is not true or false.").arg(key));
        return toFlag(value.toBool());
    }

    qint32 integer(const QString &key, int lowest, int highest)
    {
        const QJsonValue value = m_object.value(key);
        // The default far below any range makes a missing key fail the range test as well as the
        // isDouble test.
        const double d = value.toDouble(-1e300);
        // Fractions are refused: 2.5 differs from its floor. On failure lowest is returned.
        if (!value.isDouble() || d != std::floor(d) || d < lowest || d > highest) {
            fail(QStringLiteral("Its \"%1\" is not a number from %2 to %3.").arg(key).arg(lowest).arg(highest));
            return lowest;
        }
        return qint32(d);
    }

    // null means no list at all; more than kMaxSpreadPositions + 1 entries, or any entry that is
    // not a whole number from 0 to below kCardCount, fails.
    CardArray cards(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isNull())
            return std::nullopt;
        if (!value.isArray() || value.toArray().size() > kMaxSpreadPositions + 1) {
            fail(QStringLiteral("Its \"%1\" is not a list of cards.").arg(key));
            return std::nullopt;
        }
        QList<qint32> ids;
        for (const QJsonValue &card : value.toArray()) {
            const double d = card.toDouble(-1);
            if (!card.isDouble() || d != std::floor(d) || d < 0 || d >= kCardCount) {
                // The offending value is shown as JSON: 99 is wrapped as [99] and the brackets are
                // cut, showing 99; a string keeps its quotes.
                fail(QStringLiteral("It names a card Kesto does not know (%1).")
                         .arg(QString::fromUtf8(QJsonDocument(QJsonArray{card}).toJson(QJsonDocument::Compact))
                                  .mid(1)
                                  .chopped(1)));
                return std::nullopt;
            }
            ids.append(qint32(d));
        }
        return ids;
    }

private:
    QJsonObject m_object;
};

// Reads the next line of an export, at most kMaxExportLineBytes long.
enum class Line { Ok, End, TooLong, Failed };

// `room` is made once for the longest line and used for every line: asked for a line of at
// most a size, the file would make that much room afresh for each one.
Line nextLine(QFile &file, QByteArray &room, QByteArray &line)
{
    if (file.atEnd())
        return Line::End;
    // QIODevice::readLine stops one byte short of the size given, so at most kMaxExportLineBytes +
    // 2 bytes land in room.
    if (room.size() < kMaxExportLineBytes + 3)
        room.resize(kMaxExportLineBytes + 3);
    const qint64 read = file.readLine(room.data(), kMaxExportLineBytes + 3);
    // A negative count is a read error; zero bytes with an error set is one too.
    if (read < 0 || (read == 0 && file.error() != QFileDevice::NoError))
        return Line::Failed;
    line = QByteArray(room.constData(), read);
    // The length is compared with the line ending still on it; a TooLong line leaves the rest of
    // itself unread, and readExport then stops.
    if (line.size() > kMaxExportLineBytes)
        return Line::TooLong;
    // Both LF and CRLF endings are removed.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return Line::Ok;
}

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

QString notAnExport(const QString &path)
{
    return QStringLiteral("\"%1\" is not a journal exported by Kesto. Nothing was imported.").arg(fileName(path));
}

// One line of an export made into a reading and checked, or the sentence that says why it
// cannot be; `number` counts the readings from 1. Touches nothing shared, so that lines are
// made into readings on a thread of their own.
struct ParsedLine
{
    std::optional<JournalReading> reading;
    QUuid id;
    QString error;
};

// Taken by value so the comma that follows every reading but the last can be cut before parsing.
ParsedLine parseLine(QByteArray line, qint64 number, const QString &name)
{
    ParsedLine p;
    if (line.endsWith(','))
        line.chop(1);
    QJsonParseError parse;
    const QJsonObject object = QJsonDocument::fromJson(line, &parse).object();
    const QString where = QStringLiteral("Reading %1 of \"%2\" cannot be imported: ").arg(number).arg(name);
    // A line that is not a JSON object parses to an empty object and is reported as damaged too.
    if (parse.error != QJsonParseError::NoError || object.isEmpty()) {
        p.error = where + QStringLiteral("it is damaged or cut short. Nothing was imported.");
        return p;
    }
    QString why;
    p.reading = ReadingFromJson(object, &why);
    if (!p.reading) {
        p.error = where + why + QStringLiteral(" Nothing was imported.");
        return p;
    }
    // The id stored in the line must equal the one recomputed from the reading's own fields, so a
    // change to the time, querent, question, spread name or cards after export is caught; the
    // reading is dropped so the caller sees only the error.
    p.id = QUuid(object.value(QStringLiteral("id")).toString());
    if (p.id.isNull() || p.id != StableReadingId(*p.reading)) {
        p.error = where
            + QStringLiteral("its id does not belong to it (the file was changed after Kesto wrote it). Nothing was "
                             "imported.");
        p.reading.reset();
    }
    return p;
}

// Reads a JSON export reading by reading, checking everything; `each` is given every reading
// with its id and returns false to stop with an error already told.
TransferResult readExport(const QString &path, const TransferProgress &progress,
                          const std::function<bool(const JournalReading &, const QUuid &, TransferResult &)> &each)
{
    TransferResult result;
    QFile file;
    if (!OpenRegularFile(file, path)) {
        result.error = QStringLiteral("\"%1\" cannot be read. Nothing was imported.").arg(fileName(path));
        return result;
    }
    // peek leaves the bytes in place; a UTF-16 mark or a zero in either first byte means the file
    // is not UTF-8.
    const QByteArray start = file.peek(4);
    if (start.startsWith("\xff\xfe") || start.startsWith("\xfe\xff")
        || (start.size() >= 2 && (start.at(0) == 0 || start.at(1) == 0))) {
        result.error = QStringLiteral("\"%1\" is written in UTF-16 or is no text at all; Kesto's exports are UTF-8. "
                                      "Nothing was imported.")
                           .arg(fileName(path));
        return result;
    }
    // The three bytes of a UTF-8 byte-order mark are skipped so the header line starts with its
    // brace.
    if (start.startsWith("\xef\xbb\xbf"))
        file.read(3); // a UTF-8 byte-order mark, as some editors write, says nothing more

    QByteArray room;
    QByteArray line;
    Line got = nextLine(file, room, line);
    QJsonParseError parse;
    // The first line must be the head ExportJournalJson writes, ending in "readings":[; adding
    // "]}" closes it into an object, so {"format":...,"count":3,"readings":[ parses and its fields
    // can be read.
    const QJsonObject header = got == Line::Ok && line.endsWith("\"readings\":[")
        ? QJsonDocument::fromJson(line + "]}", &parse).object()
        : QJsonObject();
    if (header.value(QStringLiteral("format")).toString() != kFormat) {
        result.error = notAnExport(path);
        return result;
    }
    // A missing version reads as -1 and fails; the message then shows an empty version.
    const int version = header.value(QStringLiteral("version")).toInt(-1);
    if (version != kJournalExportVersion) {
        result.error = QStringLiteral("\"%1\" was exported by a Kesto of another version (%2), which this Kesto "
                                      "cannot read. Nothing was imported.")
                           .arg(fileName(path))
                           .arg(header.value(QStringLiteral("version")).toVariant().toString());
        return result;
    }
    // A missing or negative count means the header is not one Kesto writes.
    const qint64 count = header.value(QStringLiteral("count")).toInteger(-1);
    if (count < 0) {
        result.error = notAnExport(path);
        return result;
    }

    // The lines are read here and made into readings on a second thread a chunk at a time,
    // while `each` (which writes to the journal) takes the chunk before: making a reading of
    // its JSON costs about half of what adding it does. A chunk holds at most kChunkLines
    // lines and, after its first line, at most kChunkBytes, so two chunks in hand stay small
    // whatever the file holds.
    bool closed = false;
    bool exhausted = false;
    QString readError; // a line that could not be read, told once the lines before it are taken
    qint64 nextNumber = 1;
    const QString name = fileName(path);
    // readChunk runs only on this thread and shares file, room and line with the rest of
    // readExport; every way out of its loop but an ordinary line sets exhausted, while closed
    // marks the "]}" line and readError a line that could not be read.
    const auto readChunk = [&] {
        std::vector<QByteArray> lines;
        qint64 bytes = 0;
        // Stops at kChunkLines lines, or once the bytes taken reach kChunkBytes after at least one
        // line: with lines of 3 MiB, the first leaves 3 MiB below the limit, the second brings 6
        // MiB, and the chunk holds two.
        while (lines.size() < kChunkLines && (lines.empty() || bytes < kChunkBytes)) {
            const Line got = nextLine(file, room, line);
            // The number the line being read will have as a reading, for messages.
            const qint64 number = nextNumber + qint64(lines.size());
            if (got == Line::TooLong) {
                readError
                    = QStringLiteral("Reading %1 of \"%2\" is larger than any Kesto writes. Nothing was imported.")
                          .arg(number)
                          .arg(name);
            } else if (got == Line::Failed) {
                readError = QStringLiteral("\"%1\" could not be read to its end. Nothing was imported.").arg(name);
            } else if (got == Line::Ok && line == "]}") {
                closed = true;
            } else if (got == Line::Ok) {
                bytes += line.size();
                lines.push_back(line);
                continue;
            }
            exhausted = true;
            break;
        }
        return lines;
    };
    // Gets its lines by move and name by copy, so the second thread touches nothing readChunk or
    // each uses; it stops at the first line it cannot take.
    const auto parseChunk = [name](std::vector<QByteArray> lines, qint64 first) {
        std::vector<ParsedLine> parsed;
        parsed.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            parsed.push_back(parseLine(lines[i], first + qint64(i), name));
            if (!parsed.back().error.isEmpty())
                break; // the import stops at the first reading it cannot take
        }
        return parsed;
    };

    // The first chunk is read and given to the second thread before the loop, so there is always
    // one parse in flight to wait for.
    std::vector<QByteArray> lines = readChunk();
    const qint64 firstCount = qint64(lines.size());
    std::future<std::vector<ParsedLine>> parsing
        = std::async(std::launch::async, parseChunk, std::move(lines), nextNumber);
    nextNumber += firstCount;
    QSet<QUuid> seen;
    for (;;) {
        // exhausted refers to the last chunk read, so taken before get(): when it is set, no
        // further chunk exists and the loop ends after this one.
        const bool more = !exhausted;
        std::vector<ParsedLine> parsed = parsing.get();
        if (more) {
            std::vector<QByteArray> next = readChunk();
            const qint64 first = nextNumber;
            nextNumber += qint64(next.size());
            // The next chunk parses while each takes this one. An early return leaves this future
            // pending, and its destructor waits for that parse to finish, which the copied and
            // moved captures allow.
            parsing = std::async(std::launch::async, parseChunk, std::move(next), first);
        }
        for (ParsedLine &p : parsed) {
            if (!p.error.isEmpty()) {
                result.error = p.error;
                return result;
            }
            // The same id twice in one file is refused; readings + 1 is this reading's number,
            // since every reading before it was counted.
            if (seen.contains(p.id)) {
                result.error = QStringLiteral("Reading %1 of \"%2\" cannot be imported: the file holds it twice. "
                                              "Nothing was imported.")
                                   .arg(result.readings + 1)
                                   .arg(name);
                return result;
            }
            seen.insert(p.id);
            ++result.readings;
            // each writes its own error into result before returning false.
            if (!each(*p.reading, p.id, result))
                return result;
            // The total reported is the header's count, not a count of lines.
            if (progress && result.readings % kProgressEvery == 0 && !progress(result.readings, count)) {
                result.cancelled = true;
                return result;
            }
        }
        if (!more)
            break;
    }
    // A line that could not be read is told only after every reading before it was taken, so a
    // fault in an earlier reading is told first.
    if (!readError.isEmpty()) {
        result.error = readError;
        return result;
    }
    // Without the closing "]}" the file ended early; after it, one more line may follow only if it
    // is blank, as the "]}\n" tail leaves none.
    if (!closed || (nextLine(file, room, line) == Line::Ok && !line.trimmed().isEmpty())) {
        result.error = closed ? notAnExport(path)
                              : QStringLiteral("\"%1\" ends before its last reading: it is incomplete. Nothing was "
                                               "imported.")
                                    .arg(fileName(path));
        return result;
    }
    // The header's count must match the readings actually read.
    if (result.readings != count) {
        result.error = QStringLiteral("\"%1\" says it holds %2 readings but holds %3: it is damaged. Nothing was "
                                      "imported.")
                           .arg(fileName(path))
                           .arg(count)
                           .arg(result.readings);
        return result;
    }
    // A last call so progress reaches its total; its answer no longer matters.
    if (progress)
        progress(result.readings, count);
    result.ok = true;
    return result;
}

// Every kept reading's stable id, with its id in the journal.
QHash<QUuid, qint64> keptIds(JournalStore &store)
{
    // Keyed by stable id; when two kept readings share an id, QHash::insert keeps the later one.
    QHash<QUuid, qint64> ids;
    for (const JournalSummary &summary : store.list())
        ids.insert(StableReadingId(summary), summary.id);
    return ids;
}

// The follow-ups of an incoming reading that the kept one does not hold yet (the same day and
// text), each as often as it is missing, in the incoming order.
QList<JournalFollowUp> missingFollowUps(QList<JournalFollowUp> kept, const QList<JournalFollowUp> &incoming)
{
    // kept is a copy and each match is erased from it, so duplicates count: kept [A] and incoming
    // [A, A, B] give [A, B].
    QList<JournalFollowUp> missing;
    for (const JournalFollowUp &followUp : incoming) {
        const auto same = std::find_if(kept.begin(), kept.end(), [&followUp](const JournalFollowUp &k) {
            return k.date == followUp.date && k.text == followUp.text;
        });
        if (same != kept.end())
            kept.erase(same);
        else
            missing.append(followUp);
    }
    return missing;
}

// What an incoming reading already kept adds: the follow-ups the journal lacks; nothing when
// the kept reading cannot be read back.
std::optional<QList<JournalFollowUp>> followUpsToMerge(JournalStore &store, qint64 keptId,
                                                       const JournalReading &incoming)
{
    // With no incoming follow-ups the kept reading is not read from the store.
    if (incoming.followUps.isEmpty())
        return QList<JournalFollowUp>();
    const std::optional<JournalReading> kept = store.reading(keptId);
    // nullopt means the store could not give the kept reading back; both callers turn that into an
    // error.
    if (!kept)
        return std::nullopt;
    return missingFollowUps(kept->followUps, incoming.followUps);
}

QString storeTrouble(JournalStore &store, const QString &fallback)
{
    // The store's own sentence when it has one, else the fallback.
    return store.problemMessage().isEmpty() ? fallback : store.problemMessage();
}

// Writes lines through a file replacement; the first failure is kept.
class ExportWriter
{
public:
    explicit ExportWriter(const QString &path) : m_replacement(path) {}

    bool begin()
    {
        // Nothing is opened unless the replacement could begin; the file written is the
        // replacement's writing path, never the target itself.
        if (!m_replacement.begin())
            return false;
        m_file.setFileName(m_replacement.writingPath());
        return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // A short write counts as a failure.
    bool write(const QByteArray &bytes) { return m_file.write(bytes) == bytes.size(); }
    bool commit()
    {
        // The flush and the file's error are checked before closing, so a failure on the last
        // bytes abandons the file instead of committing it.
        const bool flushed = m_file.flush() && m_file.error() == QFileDevice::NoError;
        m_file.close();
        if (!flushed) {
            m_replacement.abandonIncomplete();
            return false;
        }
        return m_replacement.commit();
    }
    // Leaves any file already at the target as it was.
    void abandon()
    {
        m_file.close();
        m_replacement.abandonIncomplete();
    }
    // The replacement's own sentence when it had trouble, else a general one for a failed write.
    QString trouble() const
    {
        return m_replacement.trouble() != FileReplacement::Trouble::None
            ? m_replacement.troubleText()
            : QStringLiteral("The file could not be written.");
    }

private:
    FileReplacement m_replacement;
    QFile m_file;
};

TransferResult exportWith(JournalStore &store, const QList<qint64> &ids, const QString &path,
                          const TransferProgress &progress, const QByteArray &head,
                          const std::function<QByteArray(const JournalReading &, bool last)> &row,
                          const QByteArray &tail)
{
    TransferResult result;
    ExportWriter writer(path);
    // A failure before any reading is read still abandons, so no partial file stays behind.
    if (!writer.begin() || !writer.write(head)) {
        result.error = writer.trouble();
        writer.abandon();
        return result;
    }
    // The readings are read in one run with statements prepared once, each written as it comes.
    bool writeFailed = false;
    // store.readings calls back once per reading; returning false stops it. last is true when the
    // count reaches ids.size(), which the JSON row uses to leave out the trailing comma.
    const bool read = store.readings(ids, [&](JournalReading &&reading) {
        const qint64 done = result.readings + 1;
        if (!writer.write(row(reading, done == ids.size()))) {
            writeFailed = true;
            return false;
        }
        result.readings = done;
        if (progress && done % kProgressEvery == 0 && !progress(done, ids.size())) {
            result.cancelled = true;
            return false;
        }
        return true;
    });
    // A failed write is told with the writer's sentence rather than the store's, since the store
    // stopped only because the callback asked it to.
    if (writeFailed) {
        result.error = writer.trouble();
        writer.abandon();
        return result;
    }
    // A cancel is no error: the file is abandoned and error stays empty.
    if (result.cancelled) {
        writer.abandon();
        return result;
    }
    if (!read) {
        result.error = storeTrouble(store, QStringLiteral("A reading could not be read from the journal."))
            + QStringLiteral(" Nothing was exported.");
        writer.abandon();
        return result;
    }
    // The tail is written, then commit replaces the target in one step; until then the target is
    // untouched.
    if (!writer.write(tail) || !writer.commit()) {
        result.error = writer.trouble();
        return result;
    }
    if (progress)
        progress(ids.size(), ids.size());
    result.ok = true;
    return result;
}

} // namespace

// This and the summary overload must give the same five texts for the same reading, or a kept
// reading is not recognised on import and is added again.
QUuid StableReadingId(const JournalReading &reading)
{
    return stableId(reading.keptAt, reading.strName, reading.strQ, reading.spreadName, cardNamesOf(reading));
}

QUuid StableReadingId(const JournalSummary &summary)
{
    return stableId(summary.keptAt, summary.name, summary.question, summary.spreadName, summary.cardNames);
}

namespace {

// Every field of a reading but its report.
QJsonObject fieldsToJson(const JournalReading &r)
{
    QJsonObject o;
    // The id written is recomputed from the fields on import, so any edit to those fields is
    // detected.
    o.insert(QStringLiteral("id"), StableReadingId(r).toString(QUuid::WithoutBraces));
    o.insert(QStringLiteral("keptAt"), utcText(r.keptAt));
    o.insert(QStringLiteral("querent"),
             QJsonObject{{QStringLiteral("name"), textToJson(r.strName)},
                         {QStringLiteral("country"), textToJson(r.strCountry)},
                         {QStringLiteral("question"), textToJson(r.strQ)},
                         {QStringLiteral("birthDay"), textToJson(r.strDate)},
                         {QStringLiteral("birthMonth"), textToJson(r.strMonth)},
                         {QStringLiteral("birthYear"), textToJson(r.strYear)},
                         {QStringLiteral("birth"), textToJson(r.strDOB)}});
    o.insert(QStringLiteral("spreadName"), textToJson(r.spreadName));
    o.insert(QStringLiteral("cardCount"), r.cardCount);
    // Only FlagTrue becomes true; every other Flag value is written as false.
    o.insert(QStringLiteral("minorOnly"), r.minorOnly == FlagTrue);
    o.insert(QStringLiteral("majorOnly"), r.majorOnly == FlagTrue);
    o.insert(QStringLiteral("allowReversed"), r.allowReversed == FlagTrue);
    o.insert(QStringLiteral("startedByAutoCast"), r.startedByAutoCast == FlagTrue);
    o.insert(QStringLiteral("startedByManual"), r.startedByManual == FlagTrue);
    o.insert(QStringLiteral("isManualPick"), r.isManualPick == FlagTrue);
    o.insert(QStringLiteral("startedByOwnDeck"), r.startedByOwnDeck == FlagTrue);
    o.insert(QStringLiteral("deckId"), textToJson(r.deckId));
    o.insert(QStringLiteral("spreadListIndex"), r.spreadListIndex);
    o.insert(QStringLiteral("drawnCards"), cardsToJson(r.drawnCards));
    o.insert(QStringLiteral("reversedCards"), cardsToJson(r.reversedCards));
    // The spread's file bytes are parsed into an object so it nests as JSON rather than as a
    // string.
    o.insert(QStringLiteral("spread"),
             r.userSpread ? QJsonValue(QJsonDocument::fromJson(SpreadToFileBytes(*r.userSpread)).object())
                          : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("note"), textToJson(r.note));
    QJsonArray followUps;
    for (const JournalFollowUp &followUp : r.followUps)
        followUps.append(QJsonObject{{QStringLiteral("date"), followUp.date.toString(Qt::ISODate)},
                                     {QStringLiteral("text"), textToJson(followUp.text)}});
    o.insert(QStringLiteral("followUps"), followUps);
    return o;
}

// The report is the journal's own JSON of paragraphs and runs, kept compact: such a report
// goes into the export as it is. Kept bytes that are not (a damaged report) travel as they are
// in base64.
std::optional<QJsonObject> reportObject(const QByteArray &report)
{
    // Accepted only when the compact re-serialisation equals the kept bytes exactly, so writing
    // those bytes raw gives the same line as the object would; a report with extra spacing fails
    // and goes base64-encoded as reportBytes.
    const QJsonDocument document = QJsonDocument::fromJson(report);
    if (document.isObject() && document.toJson(QJsonDocument::Compact) == report)
        return document.object();
    return std::nullopt;
}

// A JSON writer for one line of the export, appending each value as it comes: the export
// writes a hundred thousand readings, and building each as an object first costs more than
// reading it from the journal.
class LineWriter
{
public:
    // The line being built; readingLine takes it when done.
    QByteArray bytes;

    // m_first says no comma is due before the next key; begin resets it for a new object, and end
    // clears it so the key after a nested object gets its comma.
    void begin()
    {
        bytes += '{';
        m_first = true;
    }
    void end()
    {
        bytes += '}';
        m_first = false;
    }
    void key(const char *name)
    {
        if (!m_first)
            bytes += ',';
        m_first = false;
        bytes += '"';
        bytes += name;
        bytes += "\":";
    }
    void string(QStringView text)
    {
        bytes += '"';
        const QByteArray utf8 = text.toUtf8();
        for (const char c : utf8) {
            switch (c) {
            case '"':
                bytes += "\\\"";
                break;
            case '\\':
                bytes += "\\\\";
                break;
            case '\n':
                bytes += "\\n";
                break;
            case '\r':
                bytes += "\\r";
                break;
            case '\t':
                bytes += "\\t";
                break;
            default:
                if (uchar(c) < 0x20) {
                    bytes += "\\u00";
                    bytes += "0123456789abcdef"[uchar(c) >> 4];
                    bytes += "0123456789abcdef"[uchar(c) & 0xf];
                } else {
                    bytes += c;
                }
            }
        }
        bytes += '"';
    }
    // A text as textToJson gives it.
    void text(const QString &text)
    {
        // Mirrors textToJson, so a text not plain goes as a utf16le object and reads back exactly;
        // string() is given only text plain enough to convert to UTF-8 without loss.
        if (plainText(text)) {
            string(text);
            return;
        }
        QByteArray units;
        units.reserve(text.size() * 2);
        for (const QChar c : text) {
            units.append(char(c.unicode() & 0xff));
            units.append(char(c.unicode() >> 8));
        }
        begin();
        key("utf16le");
        // Base64 holds no character that needs escaping.
        bytes += '"' + units.toBase64() + '"';
        end();
    }
    void number(qint64 n) { bytes += QByteArray::number(n); }
    void boolean(bool b) { bytes += b ? "true" : "false"; }
    void null() { bytes += "null"; }
    void cards(const CardArray &cards)
    {
        if (!cards) {
            null();
            return;
        }
        bytes += '[';
        for (qsizetype i = 0; i < cards->size(); ++i) {
            if (i > 0)
                bytes += ',';
            number(cards->at(i));
        }
        bytes += ']';
    }
    // JSON already made, as it is.
    void raw(const QByteArray &json) { bytes += json; }
    // Within a list: the next value.
    void next(qsizetype i)
    {
        // A comma before every element but the first.
        if (i > 0)
            bytes += ',';
    }

private:
    bool m_first = true;
};

// One reading as a line of the export: the object ReadingToJson makes, written value by value;
// a report that is the journal's compact JSON is written from its kept bytes.
QByteArray readingLine(const JournalReading &r)
{
    LineWriter w;
    // The report is usually the largest part, so room is reserved for it and some more.
    w.bytes.reserve(r.report.size() + 1024);
    w.begin();
    w.key("id");
    w.string(StableReadingId(r).toString(QUuid::WithoutBraces));
    w.key("keptAt");
    w.string(utcText(r.keptAt));
    w.key("querent");
    w.begin();
    w.key("name");
    w.text(r.strName);
    w.key("country");
    w.text(r.strCountry);
    w.key("question");
    w.text(r.strQ);
    w.key("birthDay");
    w.text(r.strDate);
    w.key("birthMonth");
    w.text(r.strMonth);
    w.key("birthYear");
    w.text(r.strYear);
    w.key("birth");
    w.text(r.strDOB);
    w.end();
    w.key("spreadName");
    w.text(r.spreadName);
    w.key("cardCount");
    w.number(r.cardCount);
    const std::pair<const char *, Flag> flags[] = {{"minorOnly", r.minorOnly},
                                                   {"majorOnly", r.majorOnly},
                                                   {"allowReversed", r.allowReversed},
                                                   {"startedByAutoCast", r.startedByAutoCast},
                                                   {"startedByManual", r.startedByManual},
                                                   {"isManualPick", r.isManualPick},
                                                   {"startedByOwnDeck", r.startedByOwnDeck}};
    // The same seven flags ReadingToJson writes, each true only for FlagTrue.
    for (const auto &[name, flag] : flags) {
        w.key(name);
        w.boolean(flag == FlagTrue);
    }
    w.key("deckId");
    w.text(r.deckId);
    w.key("spreadListIndex");
    w.number(r.spreadListIndex);
    w.key("drawnCards");
    w.cards(r.drawnCards);
    w.key("reversedCards");
    w.cards(r.reversedCards);
    w.key("spread");
    // Re-serialised compactly, since the spread's file bytes may be laid out over several lines
    // and this reading must stay on one.
    if (r.userSpread)
        w.raw(QJsonDocument(QJsonDocument::fromJson(SpreadToFileBytes(*r.userSpread)).object())
                  .toJson(QJsonDocument::Compact));
    else
        w.null();
    w.key("note");
    w.text(r.note);
    w.key("followUps");
    w.raw("[");
    for (qsizetype i = 0; i < r.followUps.size(); ++i) {
        w.next(i);
        w.begin();
        w.key("date");
        w.string(r.followUps.at(i).date.toString(Qt::ISODate));
        w.key("text");
        w.text(r.followUps.at(i).text);
        w.end();
    }
    w.raw("]");
    // Raw bytes only when reportObject confirmed they are the journal's compact JSON; anything
    // else travels as base64 under reportBytes, which ReadingFromJson also accepts.
    if (reportObject(r.report)) {
        w.key("report");
        w.raw(r.report);
    } else {
        w.key("reportBytes");
        w.string(QString::fromLatin1(r.report.toBase64()));
    }
    w.end();
    return w.bytes;
}

} // namespace

QJsonObject ReadingToJson(const JournalReading &r)
{
    // The same content readingLine writes, built as an object.
    QJsonObject o = fieldsToJson(r);
    if (const std::optional<QJsonObject> report = reportObject(r.report))
        o.insert(QStringLiteral("report"), *report);
    else
        o.insert(QStringLiteral("reportBytes"), QString::fromLatin1(r.report.toBase64()));
    return o;
}

std::optional<JournalReading> ReadingFromJson(const QJsonObject &object, QString *error)
{
    // Every field is read even after a fault, and in keeps only the first fault's sentence, which
    // is what the caller gets.
    Reader in(object);
    JournalReading r;
    const QString kept = object.value(QStringLiteral("keptAt")).toString();
    r.keptAt = QDateTime::fromString(kept, Qt::ISODateWithMs);
    // The time must parse and end in Z, as utcText writes it; an offset such as +02:00 is refused
    // even when it parses.
    if (!r.keptAt.isValid() || !kept.endsWith(u'Z'))
        in.fail(QStringLiteral("Its time (\"keptAt\") is not a time Kesto writes."));
    else if (r.keptAt.date().year() < kFirstYear || r.keptAt.date().year() > kLastYear)
        in.fail(QStringLiteral("Its time (%1) is out of range.").arg(kept.left(40)));
    r.keptAt = r.keptAt.toUTC();

    const QJsonObject querent = object.value(QStringLiteral("querent")).toObject();
    r.strName = in.text(querent, QStringLiteral("name"));
    r.strCountry = in.text(querent, QStringLiteral("country"));
    r.strQ = in.text(querent, QStringLiteral("question"));
    r.strDate = in.text(querent, QStringLiteral("birthDay"));
    r.strMonth = in.text(querent, QStringLiteral("birthMonth"));
    r.strYear = in.text(querent, QStringLiteral("birthYear"));
    r.strDOB = in.text(querent, QStringLiteral("birth"));
    r.spreadName = in.text(QStringLiteral("spreadName"));
    // -1 is allowed as the lowest card count.
    r.cardCount = in.integer(QStringLiteral("cardCount"), -1, kMaxSpreadPositions);
    r.minorOnly = in.flag(QStringLiteral("minorOnly"));
    r.majorOnly = in.flag(QStringLiteral("majorOnly"));
    r.allowReversed = in.flag(QStringLiteral("allowReversed"));
    r.startedByAutoCast = in.flag(QStringLiteral("startedByAutoCast"));
    r.startedByManual = in.flag(QStringLiteral("startedByManual"));
    r.isManualPick = in.flag(QStringLiteral("isManualPick"));
    r.startedByOwnDeck = in.flag(QStringLiteral("startedByOwnDeck"));
    r.deckId = in.text(QStringLiteral("deckId"));
    // Any index from 0 to 100000 is accepted.
    r.spreadListIndex = in.integer(QStringLiteral("spreadListIndex"), 0, 100000);
    r.drawnCards = in.cards(QStringLiteral("drawnCards"));
    r.reversedCards = in.cards(QStringLiteral("reversedCards"));
    r.note = in.text(QStringLiteral("note"));
    // An export written before follow-ups travelled has none.
    const QJsonValue followUps = object.value(QStringLiteral("followUps"));
    if (followUps.isArray()) {
        for (const QJsonValue &value : followUps.toArray()) {
            const QJsonObject followUp = value.toObject();
            const QString day = followUp.value(QStringLiteral("date")).toString();
            const QDate date = QDate::fromString(day, Qt::ISODate);
            // Only a day as Kesto writes it: four-digit year, month and day.
            if (!date.isValid() || date.toString(Qt::ISODate) != day) {
                in.fail(QStringLiteral("A follow-up's date is not a date Kesto writes."));
                break;
            }
            const QString text = in.text(followUp, QStringLiteral("text"));
            if (in.failed())
                break;
            // Read follow-ups get 0 for their first two fields; the journal fills them when it
            // stores them.
            r.followUps.append({0, 0, date, text});
        }
    } else if (!followUps.isUndefined()) {
        in.fail(QStringLiteral("Its follow-ups are not a list."));
    }

    const QJsonValue spread = object.value(QStringLiteral("spread"));
    // A spread object must pass SpreadFromFileBytes; a missing key is neither object nor null, so
    // "spread" must be present, as an object or null.
    if (spread.isObject()) {
        const SpreadFileRead read = SpreadFromFileBytes(QJsonDocument(spread.toObject()).toJson());
        if (read.spread)
            r.userSpread = std::make_shared<const SpreadDefinition>(*read.spread);
        else
            in.fail(QStringLiteral("Its spread cannot be read: ") + read.error);
    } else if (!spread.isNull()) {
        in.fail(QStringLiteral("Its spread cannot be read."));
    }

    // A report object is kept as compact JSON bytes, matching what reportObject accepts on the
    // next export.
    if (object.value(QStringLiteral("report")).isObject())
        r.report = QJsonDocument(object.value(QStringLiteral("report")).toObject()).toJson(QJsonDocument::Compact);
    else if (object.value(QStringLiteral("reportBytes")).isString())
        r.report = QByteArray::fromBase64(object.value(QStringLiteral("reportBytes")).toString().toLatin1());
    else
        in.fail(QStringLiteral("It has no report."));
    // A report too large fails even when it decoded.
    if (r.report.size() > kMaxImportReport)
        in.fail(QStringLiteral("Its report is larger than any Kesto writes."));

    // Nothing partial is returned: any fault gives nullopt and, when asked for, its sentence.
    if (in.failed()) {
        if (error)
            *error = in.error;
        return std::nullopt;
    }
    return r;
}

QList<qint64> AllReadingIds(JournalStore &store) { return store.ids(); }

TransferResult ExportJournalJson(JournalStore &store, const QList<qint64> &ids, const QString &path,
                                 const TransferProgress &progress)
{
    // The head is one line ending in "readings":[ followed by a line break, the form readExport
    // checks for; with no ids the tail follows at once and the file reads back as zero readings.
    const QByteArray head = "{\"format\":\"" + kFormat.toUtf8()
        + "\",\"version\":" + QByteArray::number(kJournalExportVersion) + ",\"count\":" + QByteArray::number(ids.size())
        + ",\"readings\":[\n";
    return exportWith(
        store, ids, path, progress, head,
        [](const JournalReading &reading, bool last) -> QByteArray {
            // Every reading but the last is followed by a comma, which parseLine cuts off, and
            // each ends its own line.
            return readingLine(reading) + (last ? "\n" : ",\n");
        },
        "]}\n");
}

QString CsvCell(const QString &text)
{
    QString cell = text;
    // A cell beginning with =, +, -, @, a tab or a CR gets a leading apostrophe, so a spreadsheet
    // shows it as text instead of taking it as a formula: =1+1 is written as '=1+1.
    if (!cell.isEmpty()
        && (cell.front() == u'=' || cell.front() == u'+' || cell.front() == u'-' || cell.front() == u'@'
            || cell.front() == u'\t' || cell.front() == u'\r'))
        cell.prepend(u'\'');
    // Quotes, commas, line breaks and leading or trailing spaces call for quoting, with inner
    // quotes doubled: say "hi" becomes "say ""hi""".
    if (cell.contains(u'"') || cell.contains(u',') || cell.contains(u'\n') || cell.contains(u'\r')
        || cell.startsWith(u' ') || cell.endsWith(u' ')) {
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        cell = u'"' + cell + u'"';
    }
    return cell;
}

TransferResult ExportJournalCsv(JournalStore &store, const QList<qint64> &ids, const QString &path,
                                const TransferProgress &progress)
{
    const QStringList header{QStringLiteral("Date"),          QStringLiteral("Querent"),  QStringLiteral("Country"),
                             QStringLiteral("Date of birth"), QStringLiteral("Question"), QStringLiteral("Spread"),
                             QStringLiteral("Cards came by"), QStringLiteral("Cards"),    QStringLiteral("Note")};
    auto line = [](const QStringList &cells) -> QByteArray {
        QStringList quoted;
        for (const QString &cell : cells)
            quoted.append(CsvCell(cell));
        // Each row ends in CR LF and is written as UTF-8 without a byte-order mark.
        return (quoted.join(u',') + QStringLiteral("\r\n")).toUtf8();
    };
    return exportWith(
        store, ids, path, progress, line(header),
        [&line](const JournalReading &r, bool) -> QByteArray {
            QStringList cards;
            for (CardId card : r.reportedCards())
                if (IsCatalogueCard(card))
                    cards.append(CardTitle(card, IsInArray(card, r.reversedCards)));
            const bool manual = r.isManualPick == FlagTrue || r.startedByManual == FlagTrue;
            // Own deck wins over a manual pick or manual start, which wins over a cast.
            const QString came = r.startedByOwnDeck == FlagTrue ? QStringLiteral("own deck")
                : manual                                        ? QStringLiteral("manual pick")
                                                                : QStringLiteral("cast");
            // The date is written in local time, unlike the JSON export's UTC; cards are joined by
            // "; ".
            return line({r.keptAt.toLocalTime().toString(Qt::ISODate), r.strName, r.strCountry, r.strDOB, r.strQ,
                         r.spreadName, came, cards.join(QStringLiteral("; ")), r.note});
        },
        QByteArray());
}

TransferResult PreviewJournalJson(JournalStore &store, const QString &path, const TransferProgress &progress)
{
    // A dry run over the same checks as an import: nothing is written, only counted. A new reading
    // counts with all its follow-ups, a kept one with the follow-ups it lacks.
    const QHash<QUuid, qint64> kept = keptIds(store);
    return readExport(path, progress, [&](const JournalReading &reading, const QUuid &id, TransferResult &result) {
        const auto found = kept.constFind(id);
        if (found == kept.cend()) {
            ++result.added;
            result.followUpsAdded += reading.followUps.size();
            return true;
        }
        const std::optional<QList<JournalFollowUp>> merged = followUpsToMerge(store, *found, reading);
        if (!merged) {
            result.error = storeTrouble(store, QStringLiteral("A reading could not be read from the journal."))
                + QStringLiteral(" Nothing was imported.");
            return false;
        }
        result.followUpsAdded += merged->size();
        return true;
    });
}

TransferResult ImportJournalJson(JournalStore &store, const QString &path, const TransferProgress &progress)
{
    // Refused before anything is read when the journal cannot be opened for writing.
    if (!store.open() || store.isReadOnly()) {
        TransferResult result;
        result.error = storeTrouble(store, QStringLiteral("The journal cannot be written."))
            + QStringLiteral(" Nothing was imported.");
        return result;
    }
    // Taken once before the batch and not updated as readings are added; readExport's own check
    // already refuses a file holding the same reading twice.
    const QHash<QUuid, qint64> kept = keptIds(store);
    if (!store.beginBatch()) {
        TransferResult result;
        result.error = storeTrouble(store, QStringLiteral("The journal cannot be written."))
            + QStringLiteral(" Nothing was imported.");
        return result;
    }
    TransferResult result
        = readExport(path, progress, [&](const JournalReading &reading, const QUuid &id, TransferResult &r) {
              const auto found = kept.constFind(id);
              if (found != kept.cend()) {
                  // A reading the journal has: only what happened since is added to it.
                  const std::optional<QList<JournalFollowUp>> merged = followUpsToMerge(store, *found, reading);
                  if (!merged) {
                      r.error = storeTrouble(store, QStringLiteral("A reading could not be read from the journal."))
                          + QStringLiteral(" Nothing was imported.");
                      return false;
                  }
                  for (const JournalFollowUp &followUp : *merged) {
                      // Follow-ups are added to the kept reading in the file's order, inside the
                      // same batch.
                      if (!store.addFollowUp(*found, followUp.date, followUp.text)) {
                          r.error
                              = storeTrouble(store, QStringLiteral("A follow-up could not be added to the journal."))
                              + QStringLiteral(" Nothing was imported.");
                          return false;
                      }
                  }
                  r.followUpsAdded += merged->size();
                  return true;
              }
              if (!store.add(reading)) {
                  r.error = storeTrouble(store, QStringLiteral("A reading could not be added to the journal."))
                      + QStringLiteral(" Nothing was imported.");
                  return false;
              }
              ++r.added;
              r.followUpsAdded += reading.followUps.size();
              return true;
          });
    // Any failure or cancel rolls back the whole batch; both counts return to 0, while readings
    // keeps how far the file was read.
    if (!result.ok) {
        store.rollbackBatch();
        result.added = 0;
        result.followUpsAdded = 0;
        return result;
    }
    // Only a successful commit keeps the import; its failure turns the result into an error with
    // nothing added.
    if (!store.commitBatch()) {
        result.ok = false;
        result.added = 0;
        result.followUpsAdded = 0;
        result.error = storeTrouble(store, QStringLiteral("The journal could not be written."))
            + QStringLiteral(" Nothing was imported.");
    }
    return result;
}

} // namespace kesto
