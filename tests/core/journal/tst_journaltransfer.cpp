#include "testfolder.h"

#include "core/journal/journalbackup.h"
#include "core/journal/journalexport.h"
#include "core/journal/journalstore.h"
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
    r.drawnCards = QList<qint32>{5, n % 78, 77, 0};
    r.reversedCards = QList<qint32>{77};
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
    a.strName = u"\u05e9\u05dc\u05d5\u05dd \U0001F52E <b>&amp;"_s + QChar(0) + u"end"_s;
    a.strQ = QString(QChar(0xD800)) + u"lone"_s + QChar(0xFFFF);
    a.note = QString(QChar(0xDC00));
    a.reversedCards = std::nullopt;
    list.append(a);

    JournalReading b = reading(2);
    b.isManualPick = FlagTrue;
    b.startedByManual = FlagTrue;
    b.startedByAutoCast = FlagFalse;
    b.drawnCards = QList<qint32>{0, 21, 40};
    b.reversedCards = QList<qint32>{};
    b.majorOnly = FlagTrue;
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
    list.append(b);

    JournalReading c = reading(3);
    c.report = QByteArray("\x00\x01 not a report", 16);
    c.note.clear();
    list.append(c);
    return list;
}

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
    QCOMPARE(got.spreadListIndex, want.spreadListIndex);
    QCOMPARE(got.drawnCards, want.drawnCards);
    QCOMPARE(got.reversedCards, want.reversedCards);
    QCOMPARE(bool(got.userSpread), bool(want.userSpread));
    if (want.userSpread)
        QCOMPARE(*got.userSpread, *want.userSpread);
    QCOMPARE(got.report, want.report);
    QCOMPARE(got.note, want.note);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

int countReadings(JournalStore &store) { return int(store.list().size()); }

} // namespace

class tst_JournalTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonRoundTripIsLossless();
    void importMergesByStableId();
    void badJsonChangesNothing_data();
    void badJsonChangesNothing();
    void importCancelledAddsNothing();
    void csvCell_data();
    void csvCell();
    void csvExport();
    void backupAndRestore();
    void badBackupChangesNothing_data();
    void badBackupChangesNothing();
};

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

    JournalStore target(to.path());
    const TransferResult preview = PreviewJournalJson(target, path);
    QVERIFY2(preview.ok, qPrintable(preview.error));
    QCOMPARE(preview.readings, 3);
    QCOMPARE(preview.added, 3);
    QCOMPARE(countReadings(target), 0);

    const TransferResult imported = ImportJournalJson(target, path);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    QCOMPARE(imported.added, 3);
    const QList<qint64> ids = AllReadingIds(target);
    QCOMPARE(ids.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const std::optional<JournalReading> got = target.reading(ids.at(i));
        QVERIFY(got);
        compareReadings(*got, readings.at(i));
        QCOMPARE(StableReadingId(*got), StableReadingId(readings.at(i)));
    }
}

void tst_JournalTransfer::importMergesByStableId()
{
    TestFolder from(false), to(false), files(false);
    JournalStore source(from.path());
    JournalStore target(to.path());
    for (int n = 0; n < 3; ++n)
        QVERIFY(source.add(reading(n)));
    JournalReading kept = reading(1);
    kept.note = u"my own note"_s; // notes change; the reading is the same one
    QVERIFY(target.add(kept));
    QVERIFY(target.add(reading(9)));

    const QString path = files.filePath(u"journal.json"_s);
    QVERIFY(ExportJournalJson(source, AllReadingIds(source), path).ok);
    const TransferResult preview = PreviewJournalJson(target, path);
    QCOMPARE(preview.readings, 3);
    QCOMPARE(preview.added, 2);

    TransferResult imported = ImportJournalJson(target, path);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    QCOMPARE(imported.added, 2);
    QCOMPARE(countReadings(target), 4);
    // Again: nothing is new, nothing is duplicated.
    imported = ImportJournalJson(target, path);
    QVERIFY(imported.ok);
    QCOMPARE(imported.added, 0);
    QCOMPARE(countReadings(target), 4);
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
    const QByteArray bytes = readAll(good);
    QList<QByteArray> lines = bytes.split('\n');
    // lines: header, three readings, "]}", "".
    QCOMPARE(lines.size(), 6);

    const QString path = files.filePath(u"bad.json"_s);
    QByteArray bad;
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
    else if (damage == u"count wrong")
        bad = QByteArray(bytes).replace("\"count\":3", "\"count\":4");
    else if (damage == u"utf16") {
        const QString text = QString::fromUtf8(bytes);
        bad = QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    if (damage == u"1 GB") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(1) << 30)); // sparse: no gigabyte is written
    } else if (damage == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        writeAll(path, bad);
    }

    JournalStore target(to.path());
    QVERIFY(target.add(reading(9)));
    const TransferResult preview = PreviewJournalJson(target, path);
    QVERIFY(!preview.ok);
    QVERIFY2(preview.error.contains(message), qPrintable(preview.error));
    const TransferResult imported = ImportJournalJson(target, path);
    QVERIFY(!imported.ok);
    QVERIFY(!imported.cancelled);
    QCOMPARE(imported.added, 0);
    QVERIFY2(imported.error.contains(message), qPrintable(imported.error));
    QVERIFY(imported.error.endsWith(u"Nothing was imported."_s));
    QCOMPARE(countReadings(target), 1);
    // The journal still takes readings: the failed import left no transaction open.
    QVERIFY(target.add(reading(10)));
    QCOMPARE(countReadings(target), 2);
}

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
    QCOMPARE(calls, 1);
    QCOMPARE(countReadings(target), 0);

    // Export cancelled: no file is left behind.
    const QString other = files.filePath(u"other.json"_s);
    const TransferResult cancelled
        = ExportJournalJson(source, AllReadingIds(source), other, [](qint64, qint64) { return false; });
    QVERIFY(cancelled.cancelled);
    QVERIFY(!QFileInfo::exists(other));
    QCOMPARE(QDir(files.path()).entryList(QDir::Files), QStringList{u"journal.json"_s});
}

void tst_JournalTransfer::csvCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");

    QTest::newRow("plain") << u"Ann"_s << u"Ann"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("formula") << u"=HYPERLINK(\"x\")"_s << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
    QTest::newRow("plus") << u"+1"_s << u"'+1"_s;
    QTest::newRow("minus") << u"-2+3"_s << u"'-2+3"_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
    QTest::newRow("comma") << u"rain, sun"_s << u"\"rain, sun\""_s;
    QTest::newRow("line break") << u"a\nb"_s << u"\"a\nb\""_s;
    QTest::newRow("formula later is text") << u"a=1"_s << u"a=1"_s;
}

void tst_JournalTransfer::csvCell()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(CsvCell(text), cell);
}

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
    const QList<QByteArray> lines = readAll(path).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), "Date,Querent,Country,Date of birth,Question,Spread,Cards came by,Cards,Note\r");
    QVERIFY2(lines.at(1).endsWith(",Ann 2,Finland,\"December 9, 1980\",'=cmd|' /C calc'!A0,Three Cards,cast,"
                                  "Temperance; Judgement; Two of Pentacles - Reversed,a note\r"),
             lines.at(1).constData());
}

void tst_JournalTransfer::backupAndRestore()
{
    TestFolder user(false), files(false);
    JournalStore store(user.path());
    QVERIFY(store.add(reading(1)));
    QVERIFY(store.add(reading(2)));
    const QString backup = files.filePath(u"journal-backup.sqlite"_s);
    BackupResult result = BackupJournal(store, backup);
    QVERIFY2(result.ok, qPrintable(result.error));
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
    compareReadings(*back, reading(1));
    // The journal keeps working after the restore.
    QVERIFY(store.add(reading(4)));
    QCOMPARE(countReadings(store), 3);

    // The replaced journal, with its three readings, is kept beside it.
    QVERIFY(QFileInfo(result.keptAside).fileName().startsWith(u"journal.sqlite.replaced-"_s));
    TestFolder aside(false);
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
    QTest::newRow("missing") << u"missing"_s << u"cannot be read"_s;
}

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
            writeAll(path, bytes.left(bytes.size() / 2));
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"newer"_s);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(u"PRAGMA user_version = 99"_s));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"newer"_s);
        }
    } else if (kind == u"foreign") {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(u"CREATE TABLE reading (id INTEGER PRIMARY KEY, text TEXT)"_s));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"foreign"_s);
    }

    const BackupResult result = RestoreJournal(store, path);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
    QCOMPARE(countReadings(store), 1);
    QVERIFY(store.add(reading(2)));
    QCOMPARE(QDir(user.path()).entryList({u"*.replaced-*"_s}, QDir::Files), QStringList());
    QCOMPARE(QDir(user.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(tst_JournalTransfer)
#include "tst_journaltransfer.moc"
