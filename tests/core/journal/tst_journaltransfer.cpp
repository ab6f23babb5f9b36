/*
 * Tests moving the reading journal in and out of files: a JSON export and import that must lose
 * nothing and merge by stable id, CSV export and spreadsheet import that read typed card names,
 * and SQLite backup and restore. The helpers at the top build readings: reading(n) varies the
 * time, name and one drawn card with n, and unusualReadings adds texts and values that strain
 * encoding. Each test fills a JournalStore in a TestFolder and writes a file with an export or
 * backup call, sometimes damaging its bytes. It then imports or restores into a second store and
 * checks the counts and error text of the TransferResult or BackupResult. The tests of failed
 * imports and restores also check that the target journal's reading count did not change.
 */
#include "testfolder.h"

#include "core/journal/journalbackup.h"
#include "core/journal/journalcsvimport.h"
#include "core/journal/journalexport.h"
#include "core/journal/journalstore.h"
#include "core/reading/deck.h"
#include "core/reading/spreaddefinition.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QtTest>

using namespace kesto;
using namespace Qt::StringLiterals;
using kesto::test::TestFolder;

namespace {

// Builds a reading whose time, querent name and second drawn card depend on n, so readings from
// different n differ in content. For n = 2 it is kept at 18:32:05.250 UTC, is named "Ann 2" and
// draws {5, 2, 77, 0}, which are the values the damage cases below search for in the exported
// text.
JournalReading reading(int n)
{
    JournalReading r;
    r.keptAt = QDateTime(QDate(2026, 12, 9), QTime(18, 30, 5, 250), Qt::UTC).addSecs(n * 60);
    r.strName = u"Ann %1"_s.arg(n);
    r.strCountry = u"Finland"_s;
    r.strQ = u"Will it rain?"_s;
    r.strDate = u"9"_s;
    r.strMonth = u"December"_s;
    r.strYear = u"1980"_s;
    r.strDOB = u"December 9, 1980"_s;
    r.spreadName = u"Three Cards"_s;
    r.cardCount = 3;
    r.allowReversed = FlagTrue;
    r.startedByAutoCast = FlagTrue;
    r.spreadListIndex = 3;
    // n % 78 keeps the second card in 0..77; drawnCards holds four entries while cardCount is 3.
    r.drawnCards = QList<qint32>{5, n % 78, 77, 0};
    r.reversedCards = QList<qint32>{77};
    // The report is given as raw bytes, and the round trip must give back the same bytes.
    r.report = QByteArray(R"({"blocks":[{"align":0,"runs":[{"text":"The cards"}]}]})");
    r.note = u"a note"_s;
    return r;
}

// Readings whose every field is out of the ordinary: texts no JSON string holds as they are,
// casts without bounds or empty, a user's spread, a manual pick, a damaged report.
QList<JournalReading> unusualReadings()
{
    QList<JournalReading> list;
    JournalReading a = reading(1);
    // A NUL inside the name, right-to-left letters, a character beyond U+FFFF and markup-like text
    // must all come back unchanged.
    a.strName = u"\u05e9\u05dc\u05d5\u05dd \U0001F52E <b>&amp;"_s + QChar(0) + u"end"_s;
    // 0xD800 is a high surrogate with no low one after it, and 0xDC00 in the note below is a low
    // one alone.
    a.strQ = QString(QChar(0xD800)) + u"lone"_s + QChar(0xFFFF);
    a.note = QString(QChar(0xDC00));
    // nullopt here and the empty list in b are different values, and compareReadings checks that
    // the round trip keeps them apart.
    a.reversedCards = std::nullopt;
    // Follow-ups in the order the journal gives them back: by day, then as added; the same
    // day twice, a text no JSON string holds as it is, a day long ago and one far ahead.
    a.followUps = {{0, 0, QDate(1801, 2, 3), u"long ago"_s},
                   {0, 0, QDate(2027, 1, 31), u"It rained \u2614\nall week"_s},
                   {0, 0, QDate(2027, 1, 31), QString(QChar(0xD83D)) + u"half"_s},
                   {0, 0, QDate(9999, 12, 31), QString()}};
    list.append(a);

    JournalReading b = reading(2);
    // b is a manual pick of major cards only, from the user's own deck and spread, so the fields
    // that reading() leaves at their defaults are exercised too.
    b.isManualPick = FlagTrue;
    b.startedByManual = FlagTrue;
    b.startedByAutoCast = FlagFalse;
    b.drawnCards = QList<qint32>{0, 21, 40};
    b.reversedCards = QList<qint32>{};
    b.majorOnly = FlagTrue;
    // A three-place spread of the user's own: x origins 0, 100 and 200, and only the middle place
    // sideways.
    auto spread = std::make_shared<SpreadDefinition>();
    spread->listName = u"Mine"_s;
    spread->description = u"Three of mine"_s;
    for (int i = 0; i < 3; ++i) {
        SpreadPlace place;
        place.title = u"Place %1"_s.arg(i + 1);
        place.meaning = u"What lies here"_s;
        place.originTwips = QPoint(100 * i, 200);
        place.sideways = i == 1;
        spread->positions.append(place);
    }
    b.userSpread = spread;
    b.startedByOwnDeck = FlagTrue;
    b.deckId = u"my-deck"_s;
    // Quote, backslash, tab, CR and a control character all need escaping inside a JSON string.
    b.note = u"She said \"yes\" \\ then\tno\r\x01"_s;
    list.append(b);

    JournalReading c = reading(3);
    // The explicit length keeps the leading zero byte, which a length found by scanning for NUL
    // would cut to nothing. This report is not JSON, and the export must still carry it byte for
    // byte.
    c.report = QByteArray("\x00\x01 not a report", 16);
    c.note.clear();
    list.append(c);
    return list;
}

// Compares field by field with QCOMPARE, so a failure names the first field that differs. A failed
// check returns from this helper only; the calling test is still marked failed. The user spread is
// compared first for presence and then by value. Follow-ups are compared by count, date and text
// only, leaving unchecked their two leading fields, which the inputs set to 0.
void compareReadings(const JournalReading &got, const JournalReading &want)
{
    QCOMPARE(got.keptAt, want.keptAt);
    QCOMPARE(got.strName, want.strName);
    QCOMPARE(got.strCountry, want.strCountry);
    QCOMPARE(got.strQ, want.strQ);
    QCOMPARE(got.strDate, want.strDate);
    QCOMPARE(got.strMonth, want.strMonth);
    QCOMPARE(got.strYear, want.strYear);
    QCOMPARE(got.strDOB, want.strDOB);
    QCOMPARE(got.spreadName, want.spreadName);
    QCOMPARE(got.cardCount, want.cardCount);
    QCOMPARE(got.minorOnly, want.minorOnly);
    QCOMPARE(got.majorOnly, want.majorOnly);
    QCOMPARE(got.allowReversed, want.allowReversed);
    QCOMPARE(got.startedByAutoCast, want.startedByAutoCast);
    QCOMPARE(got.startedByManual, want.startedByManual);
    QCOMPARE(got.isManualPick, want.isManualPick);
    QCOMPARE(got.startedByOwnDeck, want.startedByOwnDeck);
    QCOMPARE(got.deckId, want.deckId);
    QCOMPARE(got.spreadListIndex, want.spreadListIndex);
    QCOMPARE(got.drawnCards, want.drawnCards);
    QCOMPARE(got.reversedCards, want.reversedCards);
    QCOMPARE(bool(got.userSpread), bool(want.userSpread));
    if (want.userSpread)
        QCOMPARE(*got.userSpread, *want.userSpread);
    QCOMPARE(got.report, want.report);
    QCOMPARE(got.note, want.note);
    QCOMPARE(got.followUps.size(), want.followUps.size());
    for (qsizetype i = 0; i < want.followUps.size(); ++i) {
        QCOMPARE(got.followUps.at(i).date, want.followUps.at(i).date);
        QCOMPARE(got.followUps.at(i).text, want.followUps.at(i).text);
    }
}

// Returns an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison later.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses QVERIFY and QCOMPARE, so on failure it returns early and the caller keeps running with a
// partly written file. Truncate makes a shorter write replace any longer earlier contents.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Narrows list()'s qsizetype size to int so it compares with int literals.
int countReadings(JournalStore &store) { return int(store.list().size()); }

} // namespace

// Each private slot is one Qt Test case. A slot with the _data suffix supplies rows that its
// partner reads with QFETCH, and the partner runs once per row.
class tst_JournalTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonRoundTripIsLossless();
    void importMergesByStableId();
    void badJsonChangesNothing_data();
    void badJsonChangesNothing();
    void faultFarIntoTheFileChangesNothing_data();
    void faultFarIntoTheFileChangesNothing();
    void importCancelledAddsNothing();
    void csvCell_data();
    void csvCell();
    void csvExport();
    void csvImport();
    void csvNames_data();
    void csvNames();
    void badCsvFiles_data();
    void badCsvFiles();
    void backupAndRestore();
    void badBackupChangesNothing_data();
    void badBackupChangesNothing();
};

// Exports the unusual readings, checks the file's shape, then previews and imports into an empty
// journal and compares every field and the stable ids.
void tst_JournalTransfer::jsonRoundTripIsLossless()
{
    TestFolder from(false), to(false), files(false);
    JournalStore source(from.path());
    const QList<JournalReading> readings = unusualReadings();
    for (const JournalReading &r : readings)
        QVERIFY(source.add(r));

    const QString path = files.filePath(u"journal.json"_s);
    const TransferResult exported = ExportJournalJson(source, AllReadingIds(source), path);
    QVERIFY2(exported.ok, qPrintable(exported.error));
    QCOMPARE(exported.readings, 3);
    // The file is JSON as a whole, with its format, version and count.
    const QJsonObject whole = QJsonDocument::fromJson(readAll(path)).object();
    QCOMPARE(whole.value(u"format"_s).toString(), u"kesto-journal"_s);
    QCOMPARE(whole.value(u"version"_s).toInt(), 1);
    QCOMPARE(whole.value(u"readings"_s).toArray().size(), 3);
    // Each reading as the file holds it is the object ReadingToJson makes of it.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(whole.value(u"readings"_s).toArray().at(i).toObject(), ReadingToJson(readings.at(i)));

    JournalStore target(to.path());
    // A preview reports what an import would do without writing; the target still holds 0 readings
    // afterwards.
    const TransferResult preview = PreviewJournalJson(target, path);
    QVERIFY2(preview.ok, qPrintable(preview.error));
    QCOMPARE(preview.readings, 3);
    QCOMPARE(preview.added, 3);
    QCOMPARE(countReadings(target), 0);

    // All 4 follow-ups belong to the first unusual reading.
    QCOMPARE(preview.followUpsAdded, 4);

    const TransferResult imported = ImportJournalJson(target, path);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    QCOMPARE(imported.added, 3);
    QCOMPARE(imported.followUpsAdded, 4);
    // The test relies on AllReadingIds listing the imported readings in the file's order, so index
    // i pairs with readings[i].
    const QList<qint64> ids = AllReadingIds(target);
    QCOMPARE(ids.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const std::optional<JournalReading> got = target.reading(ids.at(i));
        QVERIFY(got);
        compareReadings(*got, readings.at(i));
        // The stable id computed from the stored copy equals the original's, so a later import
        // would match these readings instead of adding them again.
        QCOMPARE(StableReadingId(*got), StableReadingId(readings.at(i)));
    }
}

// The source holds reading(0..2). The target holds its own copy of reading(1), with another note
// and partly different follow-ups, plus reading(9). The import must add reading(0) and reading(2),
// match reading(1) by stable id despite its note, and merge follow-ups without duplicates.
void tst_JournalTransfer::importMergesByStableId()
{
    TestFolder from(false), to(false), files(false);
    JournalStore source(from.path());
    JournalStore target(to.path());
    const JournalFollowUp both{0, 0, QDate(2027, 1, 5), u"The letter came"_s};
    const JournalFollowUp sourceOnly{0, 0, QDate(2027, 2, 1), u"The move was put off"_s};
    const JournalFollowUp targetOnly{0, 0, QDate(2027, 1, 20), u"A call from Oulu"_s};
    for (int n = 0; n < 3; ++n) {
        JournalReading r = reading(n);
        if (n == 1)
            r.followUps = {both, sourceOnly};
        if (n == 2)
            r.followUps = {sourceOnly};
        QVERIFY(source.add(r));
    }
    JournalReading kept = reading(1);
    kept.note = u"my own note"_s; // notes change; the reading is the same one
    kept.followUps = {both, targetOnly};
    // Dereferences the optional id that add returns, so the test assumes this add succeeds.
    const qint64 keptId = *target.add(kept);
    QVERIFY(target.add(reading(9)));

    const QString path = files.filePath(u"journal.json"_s);
    QVERIFY(ExportJournalJson(source, AllReadingIds(source), path).ok);
    const TransferResult preview = PreviewJournalJson(target, path);
    QCOMPARE(preview.readings, 3);
    // 2 of 3: reading(0) and reading(2) are new, and reading(1) matches the target's kept reading.
    QCOMPARE(preview.added, 2);
    // The new reading's follow-up and the one the kept reading lacks.
    QCOMPARE(preview.followUpsAdded, 2);
    // The preview leaves the kept reading with its own two follow-ups.
    QCOMPARE(target.followUps(keptId).size(), 2);

    TransferResult imported = ImportJournalJson(target, path);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    QCOMPARE(imported.added, 2);
    QCOMPARE(imported.followUpsAdded, 2);
    QCOMPARE(countReadings(target), 4);
    // Renders each follow-up as "date text" so whole lists compare in one step, in the order the
    // store gives them.
    auto followUpTexts = [&target](qint64 id) {
        QStringList texts;
        for (const JournalFollowUp &f : target.followUps(id))
            texts.append(f.date.toString(Qt::ISODate) + u' ' + f.text);
        return texts;
    };
    // In date order: the target's two and the source-only one, with "The letter came", held by
    // both, appearing once.
    const QStringList merged{u"2027-01-05 The letter came"_s, u"2027-01-20 A call from Oulu"_s,
                             u"2027-02-01 The move was put off"_s};
    QCOMPARE(followUpTexts(keptId), merged);
    // Merged follow-ups are found by the filter like any other.
    JournalQuery found;
    found.filterText = u"put off oulu"_s;
    // Only the kept reading holds both words; the imported reading(2) holds "put off" alone. A
    // count of 1 therefore shows that every word must be found in the same reading.
    QCOMPARE(target.count(found), qint64(1));
    // Again: nothing is new, nothing is duplicated.
    imported = ImportJournalJson(target, path);
    QVERIFY(imported.ok);
    QCOMPARE(imported.added, 0);
    QCOMPARE(imported.followUpsAdded, 0);
    QCOMPARE(countReadings(target), 4);
    QCOMPARE(followUpTexts(keptId), merged);
    // The import keeps the target's note on the matched reading rather than taking the file's "a
    // note".
    bool ownNoteKept = false;
    for (const JournalSummary &s : target.list())
        ownNoteKept |= s.note == u"my own note"_s;
    QVERIFY(ownNoteKept);
}

void tst_JournalTransfer::badJsonChangesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message"); // a part of the message the user sees

    QTest::newRow("garbage") << u"garbage"_s << u"is not a journal exported by Kesto"_s;
    QTest::newRow("empty") << u"empty"_s << u"is not a journal exported by Kesto"_s;
    QTest::newRow("cut in a reading") << u"cut in a reading"_s << u"damaged or cut short"_s;
    QTest::newRow("cut between readings") << u"cut between readings"_s << u"is incomplete"_s;
    QTest::newRow("other version") << u"other version"_s << u"another version (2)"_s;
    QTest::newRow("unknown card") << u"unknown card"_s << u"names a card Kesto does not know (80)"_s;
    QTest::newRow("duplicate id") << u"duplicate id"_s << u"holds it twice"_s;
    QTest::newRow("changed after export") << u"changed"_s << u"its id does not belong to it"_s;
    QTest::newRow("date out of range") << u"date out of range"_s << u"is out of range"_s;
    QTest::newRow("date not a date") << u"date not a date"_s << u"is not a time Kesto writes"_s;
    QTest::newRow("10 MB field") << u"10 MB field"_s << u"longer than Kesto keeps"_s;
    QTest::newRow("line beyond any reading") << u"huge line"_s << u"larger than any Kesto writes"_s;
    QTest::newRow("count wrong") << u"count wrong"_s << u"says it holds 4 readings but holds 3"_s;
    QTest::newRow("follow-up date not a date") << u"follow-up date"_s << u"follow-up's date is not a date"_s;
    QTest::newRow("follow-ups not a list") << u"follow-ups not a list"_s << u"follow-ups are not a list"_s;
    QTest::newRow("10 MB follow-up") << u"10 MB follow-up"_s << u"longer than Kesto keeps"_s;
    QTest::newRow("UTF-16 with its mark") << u"utf16"_s << u"UTF-16"_s;
    QTest::newRow("1 GB of nothing") << u"1 GB"_s << u"UTF-16 or is no text at all"_s;
    QTest::newRow("a folder") << u"folder"_s << u"cannot be read"_s;
}

// Every fault is told in a sentence, and the journal is exactly as it was: the good readings
// before the fault are not kept either.
void tst_JournalTransfer::badJsonChangesNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);

    TestFolder from(false), to(false), files(false);
    JournalStore source(from.path());
    for (int n = 0; n < 3; ++n)
        QVERIFY(source.add(reading(n)));
    const QString good = files.filePath(u"good.json"_s);
    QVERIFY(ExportJournalJson(source, AllReadingIds(source), good).ok);
    // The export writes one reading per line, which the damage cases below rely on to cut or copy
    // whole readings.
    const QByteArray bytes = readAll(good);
    QList<QByteArray> lines = bytes.split('\n');
    // lines: header, three readings, "]}", "".
    QCOMPARE(lines.size(), 6);

    // For "cut in a reading", the newline search starts just past the header line, so it finds the
    // end of the first reading, and 40 more bytes stop inside the second. "cut between readings"
    // keeps the header and two readings and drops the closing line.
    const QString path = files.filePath(u"bad.json"_s);
    // Most replacements match only reading(2)'s text, since only it is kept at 18:32 and draws
    // {5,2,77,0}. Year 3026 puts its time out of range, and month 13 makes it no date. Turning
    // "Ann 2" into "Anne 2" changes its content under an unchanged stored id.
    QByteArray bad;
    // The 10 MB name and the 10 MB follow-up expect "longer than Kesto keeps", while the 25 MB
    // note expects the message about a line larger than any reading. The pattern "followUps":[]
    // matches every reading, as none of them has follow-ups.
    if (damage == u"garbage")
        bad = "\x89PNG\r\n\x1a\n garbage";
    else if (damage == u"cut in a reading")
        bad = bytes.left(bytes.indexOf("\n", lines.at(0).size() + 1) + 40);
    else if (damage == u"cut between readings")
        bad = lines.mid(0, 3).join('\n') + '\n';
    else if (damage == u"other version")
        bad = QByteArray(bytes).replace("\"version\":1", "\"version\":2");
    else if (damage == u"unknown card")
        bad = QByteArray(bytes).replace("\"drawnCards\":[5,2,77,0]", "\"drawnCards\":[5,80,77,0]");
    else if (damage == u"duplicate id") {
        // lines[3] held reading(2). Copying lines[2] over it makes reading(1) appear twice and
        // reading(2) vanish, while the count still says 3.
        lines[3] = lines.at(2);
        bad = lines.join('\n');
    } else if (damage == u"changed")
        bad = QByteArray(bytes).replace("\"name\":\"Ann 2\"", "\"name\":\"Anne 2\"");
    else if (damage == u"date out of range")
        bad = QByteArray(bytes).replace("2026-12-09T18:32", "3026-12-09T18:32");
    else if (damage == u"date not a date")
        bad = QByteArray(bytes).replace("2026-12-09T18:32", "2026-13-09T18:32");
    else if (damage == u"10 MB field")
        bad = QByteArray(bytes).replace("\"name\":\"Ann 2\"",
                                        QByteArray("\"name\":\"" + QByteArray(10 * 1024 * 1024, 'A') + '"'));
    else if (damage == u"huge line")
        bad = QByteArray(bytes).replace("\"note\":\"a note\"",
                                        QByteArray("\"note\":\"" + QByteArray(25 * 1024 * 1024, 'A') + '"'));
    else if (damage == u"follow-up date")
        bad = QByteArray(bytes).replace("\"followUps\":[]", "\"followUps\":[{\"date\":\"2027-02-30\",\"text\":\"x\"}]");
    else if (damage == u"follow-ups not a list")
        bad = QByteArray(bytes).replace("\"followUps\":[]", "\"followUps\":\"soon\"");
    else if (damage == u"10 MB follow-up")
        bad = QByteArray(bytes).replace("\"followUps\":[]",
                                        QByteArray("\"followUps\":[{\"date\":\"2027-02-03\",\"text\":\""
                                                   + QByteArray(10 * 1024 * 1024, 'A') + "\"}]"));
    else if (damage == u"count wrong")
        bad = QByteArray(bytes).replace("\"count\":3", "\"count\":4");
    else if (damage == u"utf16") {
        // The file is the same JSON as UTF-16 code units in memory order, after the two mark
        // bytes, so the error must name it as UTF-16.
        const QString text = QString::fromUtf8(bytes);
        bad = QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    // resize makes the gigabyte file, all zero bytes, without building the data in memory. The
    // folder case needs the path to be a directory, so neither case goes through writeAll.
    if (damage == u"1 GB") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(1) << 30)); // sparse: no gigabyte is written
    } else if (damage == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        // For "empty" nothing is built, so an empty file is written.
        writeAll(path, bad);
    }

    JournalStore target(to.path());
    // The one reading already in the target shows that a failed import neither adds nor removes.
    QVERIFY(target.add(reading(9)));
    // Preview and import both run, and both must refuse with the same part of the message.
    const TransferResult preview = PreviewJournalJson(target, path);
    QVERIFY(!preview.ok);
    QVERIFY2(preview.error.contains(message), qPrintable(preview.error));
    const TransferResult imported = ImportJournalJson(target, path);
    QVERIFY(!imported.ok);
    // A failure must not be reported as a cancellation.
    QVERIFY(!imported.cancelled);
    QCOMPARE(imported.added, 0);
    QVERIFY2(imported.error.contains(message), qPrintable(imported.error));
    // Every such error ends with the same closing sentence.
    QVERIFY(imported.error.endsWith(u"Nothing was imported."_s));
    QCOMPARE(countReadings(target), 1);
    // The journal still takes readings: the failed import left no transaction open.
    QVERIFY(target.add(reading(10)));
    QCOMPARE(countReadings(target), 2);
}

void tst_JournalTransfer::faultFarIntoTheFileChangesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");

    // The import takes its lines in chunks; these faults lie chunks away from the first line.
    QTest::newRow("changed reading") << u"changed"_s << u"Reading 140 of \"bad.json\" cannot be imported: its id"_s;
    QTest::newRow("a reading twice") << u"twice"_s
                                     << u"Reading 130 of \"bad.json\" cannot be imported: the file holds it twice"_s;
    QTest::newRow("cut between readings") << u"cut"_s << u"ends before its last reading"_s;
    QTest::newRow("line beyond any reading") << u"huge"_s << u"Reading 145 of \"bad.json\" is larger than any"_s;
}

void tst_JournalTransfer::faultFarIntoTheFileChangesNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);

    TestFolder from(false), to(false), files(false);
    JournalStore source(from.path());
    QVERIFY(source.beginBatch());
    for (int n = 0; n < 150; ++n)
        QVERIFY(source.add(reading(n)));
    QVERIFY(source.commitBatch());
    const QString good = files.filePath(u"good.json"_s);
    QVERIFY(ExportJournalJson(source, AllReadingIds(source), good).ok);
    QList<QByteArray> lines = readAll(good).split('\n');
    QCOMPARE(lines.size(), 153); // header, 150 readings, "]}", ""
    // lines[k] holds reading(k - 1), which the error calls reading k. For example, lines[140]
    // holds "Ann 139", and the message names reading 140; the same holds for 130 and 145. "cut"
    // keeps the header and 119 readings.
    if (damage == u"changed")
        lines[140].replace("\"name\":\"Ann 139\"", "\"name\":\"Anne 139\"");
    else if (damage == u"twice")
        lines[130] = lines.at(10);
    else if (damage == u"cut")
        lines = lines.mid(0, 120);
    else if (damage == u"huge")
        lines[145] = QByteArray(25 * 1024 * 1024, 'A');
    const QString path = files.filePath(u"bad.json"_s);
    writeAll(path, lines.join('\n'));

    JournalStore target(to.path());
    // reading(0) matches the file's first reading. With the fault, nothing is added, so the count
    // stays at 1.
    QVERIFY(target.add(reading(0)));
    const TransferResult imported = ImportJournalJson(target, path);
    QVERIFY(!imported.ok);
    QVERIFY2(imported.error.contains(message), qPrintable(imported.error));
    QCOMPARE(imported.added, 0);
    QCOMPARE(countReadings(target), 1);
}

// Cancels an import at its first progress report and an export at once, and checks that neither
// leaves readings or files behind.
void tst_JournalTransfer::importCancelledAddsNothing()
{
    TestFolder from(false), to(false), files(false);
    JournalStore source(from.path());
    QVERIFY(source.beginBatch());
    for (int n = 0; n < 600; ++n)
        QVERIFY(source.add(reading(n)));
    QVERIFY(source.commitBatch());
    const QString path = files.filePath(u"journal.json"_s);
    QList<qint64> told;
    // The callback receives done and total and returns whether to go on. The export must report
    // more than once and end at 600.
    const TransferResult exported = ExportJournalJson(source, AllReadingIds(source), path, [&](qint64 done, qint64) {
        told.append(done);
        return true;
    });
    QVERIFY(exported.ok);
    QCOMPARE(told.last(), 600);
    QVERIFY(told.size() >= 2);

    JournalStore target(to.path());
    int calls = 0;
    const TransferResult imported = ImportJournalJson(target, path, [&](qint64 done, qint64 total) {
        ++calls;
        return !(done >= 256 && total == 600); // Cancel at the first word of progress
    });
    QVERIFY(!imported.ok);
    QVERIFY(imported.cancelled);
    // Exactly one call shows that the import's first progress report already comes at 256 readings
    // or more, and that stopping there adds nothing.
    QCOMPARE(calls, 1);
    QCOMPARE(countReadings(target), 0);

    // Export cancelled: no file is left behind.
    const QString other = files.filePath(u"other.json"_s);
    const TransferResult cancelled
        = ExportJournalJson(source, AllReadingIds(source), other, [](qint64, qint64) { return false; });
    QVERIFY(cancelled.cancelled);
    QVERIFY(!QFileInfo::exists(other));
    // Only the earlier export remains, so the cancelled export left no partial file under another
    // name either.
    QCOMPARE(QDir(files.path()).entryList(QDir::Files), QStringList{u"journal.json"_s});
}

// Rows of text and the cell that CsvCell must make of it. A leading =, +, -, @ or tab gets an
// apostrophe so a spreadsheet reads the cell as text. A cell with a comma, quote or line break is
// quoted, with inner quotes doubled.
void tst_JournalTransfer::csvCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");

    QTest::newRow("plain") << u"Ann"_s << u"Ann"_s;
    QTest::newRow("empty") << QString() << QString();
    // The formula both gets the apostrophe and is quoted because it holds quotes; the apostrophe
    // goes inside the quotes.
    QTest::newRow("formula") << u"=HYPERLINK(\"x\")"_s << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
    QTest::newRow("plus") << u"+1"_s << u"'+1"_s;
    QTest::newRow("minus") << u"-2+3"_s << u"'-2+3"_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
    QTest::newRow("comma") << u"rain, sun"_s << u"\"rain, sun\""_s;
    QTest::newRow("line break") << u"a\nb"_s << u"\"a\nb\""_s;
    // Only the first character decides; an equals sign later in the text is left alone.
    QTest::newRow("formula later is text") << u"a=1"_s << u"a=1"_s;
}

void tst_JournalTransfer::csvCell()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(CsvCell(text), cell);
}

// A question written as a formula must reach the file as text.
void tst_JournalTransfer::csvExport()
{
    TestFolder from(false), files(false);
    JournalStore source(from.path());
    JournalReading r = reading(2);
    r.strQ = u"=cmd|' /C calc'!A0"_s;
    QVERIFY(source.add(r));
    const QString path = files.filePath(u"journal.csv"_s);
    const TransferResult exported = ExportJournalCsv(source, AllReadingIds(source), path);
    QVERIFY2(exported.ok, qPrintable(exported.error));
    // Lines end in CR LF, so splitting on LF leaves a CR on each line and an empty last element:
    // header, one row, and nothing.
    const QList<QByteArray> lines = readAll(path).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), "Date,Querent,Country,Date of birth,Question,Spread,Cards came by,Cards,Note\r");
    // The row is checked from the querent on, so the date's format is not checked. "December 9,
    // 1980" is quoted for its comma, and the question gets an apostrophe but no quotes.
    // startedByAutoCast shows as "cast", and the Cards cell names three cards, since cardCount is
    // 3.
    QVERIFY2(lines.at(1).endsWith(",Ann 2,Finland,\"December 9, 1980\",'=cmd|' /C calc'!A0,Three Cards,cast,"
                                  "Temperance; Judgement; Two of Pentacles - Reversed,a note\r"),
             lines.at(1).constData());
}

// A spreadsheet's readings: the columns are found by their headers, each row shown as it was
// understood, and only with the user's agreement are the rows that were not left out.
void tst_JournalTransfer::csvImport()
{
    // Four rows: two that read fully, one naming a card "The Towr" after a comma inside its quoted
    // cell, and one whose date "yesterday" is not a date. "Three of Cups reversed" is reversed
    // without a dash.
    const QByteArray csv = "\xef\xbb\xbfWhen,Querent,Question,Layout,Cards,Mood\r\n"
                           "2024-03-01,Ann,\"Work, or rest?\",Three Cards,\"The Tower; Three of Cups reversed; "
                           "Ace of Wands\",good\r\n"
                           "2024-03-02 18:30,Bo,,One Card,The Moon - Reversed,\r\n"
                           "2024-03-03,Cy,Love?,Two Cards,\"The Tower, The Towr\",\r\n"
                           "yesterday,Di,,One Card,The Sun,\r\n";
    const CsvTable table = ParseCsv(csv);
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    // Columns are guessed from the header row: "When" and "Layout" become Date and Spread, and
    // "Mood" is ignored.
    const QList<CsvColumn> columns = GuessCsvColumns(table.rows.first());
    QCOMPARE(columns,
             (QList<CsvColumn>{CsvColumn::Date, CsvColumn::Querent, CsvColumn::Question, CsvColumn::Spread,
                               CsvColumn::Cards, CsvColumn::Ignore}));
    const CsvPreview preview = PreviewCsv(table, columns);
    QCOMPARE(preview.rows.size(), 4);
    // understood() counts Ann and Bo. Bo's date carries a time, and his one card is reversed after
    // a dash.
    QCOMPARE(preview.understood(), 2);
    const CsvRow &first = preview.rows.at(0);
    QCOMPARE(first.question, u"Work, or rest?"_s);
    QCOMPARE(first.cardTexts, (QStringList{u"The Tower"_s, u"Three of Cups reversed"_s, u"Ace of Wands"_s}));
    QCOMPARE(first.cards.at(1).reversed, true);
    QCOMPARE(first.cards.at(0).card, 19);
    QCOMPARE(preview.notUnderstood().size(), 2);
    QCOMPARE(preview.notUnderstood().at(0)->line, 4);
    QCOMPARE(preview.notUnderstood().at(0)->problem, u"No card is named \"The Towr\"."_s);
    QCOMPARE(preview.notUnderstood().at(1)->problem, u"Its date \"yesterday\" is not a date."_s);

    TestFolder user(false);
    JournalStore store(user.path());
    // With the last argument false, any row not understood stops the import before anything is
    // written.
    TransferResult result = ImportCsvReadings(store, preview, false);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, u"2 rows could not be understood. Nothing was imported."_s);
    QCOMPARE(countReadings(store), 0);

    // With true, the understood rows are imported and the others are left out.
    result = ImportCsvReadings(store, preview, true);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.added, 2);
    const QList<qint64> ids = AllReadingIds(store);
    const std::optional<JournalReading> ann = store.reading(ids.first());
    QVERIFY(ann);
    QCOMPARE(ann->strName, u"Ann"_s);
    QCOMPARE(ann->spreadName, u"Three Cards"_s);
    // By the test's numbers, The Tower is 19 and Three of Cups is 25. Three of Cups is the second
    // card and the only one reversed.
    QCOMPARE(ann->reportedCards(), (QList<CardId>{19, 25, 60}));
    QCOMPARE(ann->reversedCards, CardArray(QList<qint32>{25}));
    // A report is made for the imported reading, so it is not left empty.
    QVERIFY(!ann->report.isEmpty());
    // The same file again adds nothing.
    result = ImportCsvReadings(store, preview, true);
    // Stable ids again keep the same rows from being added twice.
    QCOMPARE(result.added, 0);
    QCOMPARE(countReadings(store), 2);
}

// Each row gives a typed name, the catalogue name ReadTypedCardName must find for it (empty when
// it must find none), and whether the name reads as reversed.
void tst_JournalTransfer::csvNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("card"); // the catalogue's name, empty for none
    QTest::addColumn<bool>("reversed");

    QTest::newRow("catalogue name") << u"Three of Cups"_s << u"Three of Cups"_s << false;
    // Suit and court names used by other decks map to the catalogue's names.
    QTest::newRow("other suit name") << u"Three of Coins"_s << u"Three of Pentacles"_s << false;
    QTest::newRow("other court and suit") << u"Princess of Disks"_s << u"Page of Pentacles"_s << false;
    QTest::newRow("roman numeral") << u"XVI"_s << u"The Tower"_s << false;
    QTest::newRow("case and blanks") << u"  the   TOWER "_s << u"The Tower"_s << false;
    QTest::newRow("reversed title") << u"The Fool - Reversed"_s << u"The Fool"_s << true;
    QTest::newRow("bracketed") << u"Ace of Wands (reversed)"_s << u"Ace of Wands"_s << true;
    // "King" fits several cards, so no single card is chosen.
    QTest::newRow("several cards") << u"King"_s << QString() << false;
    QTest::newRow("unknown") << u"The Towr"_s << QString() << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

// CardName turns the found id back into the catalogue name for the comparison.
void tst_JournalTransfer::csvNames()
{
    QFETCH(QString, name);
    QFETCH(QString, card);
    QFETCH(bool, reversed);
    const std::optional<NamedCard> got = ReadTypedCardName(name);
    QCOMPARE(got.has_value(), !card.isEmpty());
    if (got) {
        QCOMPARE(CardName(got->card), card);
        QCOMPARE(got->reversed, reversed);
    }
}

void tst_JournalTransfer::badCsvFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // A six-byte UTF-16 text with its mark; the explicit length keeps the zero bytes inside it.
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe"
                                          "D\0a\0",
                                          6)
                            << u"UTF-16"_s;
    QTest::newRow("cut in a quote") << QByteArray("Date,Cards\n2024-01-01,\"The Tower") << u"cut short"_s;
    QTest::newRow("header only") << QByteArray("Date,Cards\n") << u"holds no readings"_s;
    // One cell of 100 KB must be refused by the parser.
    QTest::newRow("huge cell") << QByteArray("Date,Cards\n2024-01-01," + QByteArray(100 * 1024, 'A'))
                               << u"longer than any reading needs"_s;
}

// Each row checks ParseCsv's error text. The gigabyte check after it runs again for every row.
void tst_JournalTransfer::badCsvFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const CsvTable table = ParseCsv(bytes);
    QVERIFY2(table.error.contains(message), qPrintable(table.error));

    // A file of a gigabyte is refused before it is read.
    TestFolder files(false);
    const QString path = files.filePath(u"big.csv"_s);
    QFile big(path);
    QVERIFY(big.open(QIODevice::WriteOnly));
    // resize makes a gigabyte file without writing its data, and ReadCsvFile must refuse it
    // because of its size.
    QVERIFY(big.resize(qint64(1) << 30));
    big.close();
    QVERIFY(ReadCsvFile(path).error.contains(u"larger than"_s));
}

// Backs up two readings, adds a third, and restores. Then it checks that the journal is back to
// two readings, keeps working, and has its replaced file kept aside.
void tst_JournalTransfer::backupAndRestore()
{
    TestFolder user(false), files(false);
    JournalStore store(user.path());
    QVERIFY(store.add(reading(1)));
    QVERIFY(store.add(reading(2)));
    const QString backup = files.filePath(u"journal-backup.sqlite"_s);
    BackupResult result = BackupJournal(store, backup);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Masking with 0x0077 keeps QFileDevice's group and other permission bits, so the backup must
    // grant none of them.
    QCOMPARE(QFileInfo(backup).permissions() & 0x0077, QFileDevice::Permissions());
    // The backup stands alone: no log beside it.
    QCOMPARE(QDir(files.path()).entryList(QDir::Files), QStringList{u"journal-backup.sqlite"_s});

    QVERIFY(store.add(reading(3)));
    QCOMPARE(countReadings(store), 3);
    result = RestoreJournal(store, backup);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(countReadings(store), 2);
    const std::optional<JournalReading> back = store.reading(AllReadingIds(store).first());
    QVERIFY(back);
    // The first id belongs to reading(1), the first one added.
    compareReadings(*back, reading(1));
    // The journal keeps working after the restore.
    QVERIFY(store.add(reading(4)));
    QCOMPARE(countReadings(store), 3);

    // The replaced journal, with its three readings, is kept beside it.
    QVERIFY(QFileInfo(result.keptAside).fileName().startsWith(u"journal.sqlite.replaced-"_s));
    TestFolder aside(false);
    // Copying the kept file as journal.sqlite into a fresh folder lets a JournalStore open it,
    // which shows it is a whole journal.
    QVERIFY(QFile::copy(result.keptAside, aside.filePath(u"journal.sqlite"_s)));
    JournalStore old(aside.path());
    QCOMPARE(countReadings(old), 3);
    // Nothing of the checks is left in the journal's folder.
    QCOMPARE(QDir(user.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void tst_JournalTransfer::badBackupChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("garbage") << u"garbage"_s << u"is no journal backup, or it is damaged"_s;
    QTest::newRow("empty") << u"empty"_s << u"holds no reading journal of Kesto's"_s;
    QTest::newRow("truncated") << u"truncated"_s << u"is no journal backup, or it is damaged"_s;
    QTest::newRow("another program's database") << u"foreign"_s << u"holds no reading journal of Kesto's"_s;
    QTest::newRow("a newer Kesto's") << u"newer"_s << u"was written by a newer Kesto"_s;
    // For "missing", no file is made at the path.
    QTest::newRow("missing") << u"missing"_s << u"cannot be read"_s;
}

// Makes each kind of bad backup at one path. It checks that restoring it fails with the expected
// message and leaves the journal whole and its folder free of leftovers.
void tst_JournalTransfer::badBackupChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    TestFolder user(false), files(false);
    JournalStore store(user.path());
    QVERIFY(store.add(reading(1)));
    const QString path = files.filePath(u"backup.sqlite"_s);
    if (kind == u"garbage") {
        writeAll(path, QByteArray(8192, 'x'));
    } else if (kind == u"empty") {
        writeAll(path, QByteArray());
    } else if (kind == u"truncated" || kind == u"newer") {
        // The source store sits in its own folder, and the inner block ends the store's lifetime
        // before its backup is cut or changed.
        TestFolder other(false);
        {
            JournalStore big(other.path());
            QVERIFY(big.beginBatch());
            for (int n = 0; n < 200; ++n)
                QVERIFY(big.add(reading(n)));
            QVERIFY(big.commitBatch());
            QVERIFY(BackupJournal(big, path).ok);
        }
        if (kind == u"truncated") {
            const QByteArray bytes = readAll(path);
            // Keeping only the first half leaves a file that starts as the backup did but is cut
            // short; the expected message is the same as for garbage.
            writeAll(path, bytes.left(bytes.size() / 2));
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"newer"_s);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // Raising user_version to 99 makes the restore take the backup as written by a newer
            // Kesto, as the expected message says.
            QVERIFY(QSqlQuery(db).exec(u"PRAGMA user_version = 99"_s));
            db.close();
            // The handle is cleared before removeDatabase, because Qt warns and keeps the
            // connection while a QSqlDatabase for it is still alive.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"newer"_s);
        }
    } else if (kind == u"foreign") {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // A table named reading with other columns shows that the table name alone is not enough
        // to pass.
        QVERIFY(QSqlQuery(db).exec(u"CREATE TABLE reading (id INTEGER PRIMARY KEY, text TEXT)"_s));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"foreign"_s);
    }

    const BackupResult result = RestoreJournal(store, path);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
    // After the failed restore, the reading is still there and the store still adds.
    QCOMPARE(countReadings(store), 1);
    QVERIFY(store.add(reading(2)));
    // No replaced file and no folder is left beside the journal.
    QCOMPARE(QDir(user.path()).entryList({u"*.replaced-*"_s}, QDir::Files), QStringList());
    QCOMPARE(QDir(user.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// this .cpp declares a class with Q_OBJECT.
QTEST_GUILESS_MAIN(tst_JournalTransfer)
#include "tst_journaltransfer.moc"
