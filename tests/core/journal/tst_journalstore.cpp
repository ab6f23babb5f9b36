/*
 * Tests for JournalStore and Journal that run against a real SQLite journal in a temporary folder.
 * Each test builds a store on a TestFolder, keeps sample readings, and checks four things: what
 * reads back, which JournalProblem is reported, what the message says, and what is left on disk.
 * Damage is planted in one of two ways. It is written before the store opens, through runOn's
 * separate "raw" connection or by writing files directly, or it is planted after the schema was
 * accepted, through store.database() or a second connection. The helpers at the top build
 * readings, old schemas, oversized compressed reports and a per-process file size limit. Each
 * data-driven test pairs a *_data slot that adds rows with a slot that QFETCHes them.
 */
#include "fakeplatform.h"
#include "testfolder.h"

#include "core/journal/journal.h"
#include "core/journal/journalstore.h"
#include "core/reading/deck.h"
#include "core/reading/spreaddefinition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <zlib.h>

using namespace kesto;
using namespace Qt::StringLiterals;
using kesto::test::FakePlatform;
using kesto::test::TestFolder;

// Lets QTest::addColumn<JournalReading> and QFETCH carry a whole reading through QVariant in the
// data-driven tests.
Q_DECLARE_METATYPE(kesto::JournalReading)

namespace {

// A reading with nearly every field set to something other than its default, so a field dropped or
// altered by the store shows up as a mismatch in compareReadings. The name is a parameter so that
// several kept copies can be told apart in lists.
JournalReading sampleReading(const QString &name = u"Ann"_s)
{
    JournalReading r;
    // Milliseconds (250) are set so that the test also checks sub-second precision of keptAt, not
    // just the second.
    r.keptAt = QDateTime(QDate(2026, 12, 9), QTime(18, 30, 5, 250), Qt::UTC);
    r.strName = name;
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
    // Four entries for a three-card spread. The data row calls the extra one a spare slot, and
    // listsNewestFirstAndSurvivesReopening expects only three card names from it.
    r.drawnCards = QList<qint32>{5, 0, 77, 0};
    // One reversed card, so the summary's reversedCount is expected to be 1.
    r.reversedCards = QList<qint32>{0};
    r.report = QByteArray("{\"blocks\":[]}");
    return r;
}

// Everything a kept reading must give back, field by field.
void compareReadings(const JournalReading &got, const JournalReading &want)
{
    // Equal QDateTimes may still differ in time spec, so the spec is checked on its own line: a
    // reading must come back in UTC.
    QCOMPARE(got.keptAt, want.keptAt);
    QCOMPARE(got.keptAt.timeSpec(), Qt::UTC);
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
    QCOMPARE(got.report, want.report);
    QCOMPARE(got.note, want.note);
    // Presence is compared first, so the dereference below only runs when both sides hold a
    // spread.
    QCOMPARE(bool(got.userSpread), bool(want.userSpread));
    if (want.userSpread)
        QCOMPARE(*got.userSpread, *want.userSpread);
}

// Gives an empty array when the file cannot be opened. Comparisons against a non-empty "before"
// then fail instead of reading stale data.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A journal holding the given readings, written by a store that is gone again.
QString writeJournal(const QString &folder, int readings)
{
    // The store lives only inside this function, so its connection is closed before the caller
    // reads, alters or reopens the file it returns.
    JournalStore store(folder);
    for (int i = 0; i < readings; ++i)
        store.add(sampleReading(u"Reader %1"_s.arg(i)));
    return store.path();
}

// Runs raw SQL on a journal file outside any JournalStore. This is used to build old schemas or
// plant foreign objects before or while a store uses the file.
void runOn(const QString &path, const QStringList &statements)
{
    {
        // The inner scope destroys the query and the handle before removeDatabase. Removing a
        // connection still in use makes Qt warn and leaves it open, and the fixed name "raw" has
        // to be free for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
    }
    QSqlDatabase::removeDatabase(u"raw"_s);
}

// Counts what list() returns, so a store that cannot read its journal counts 0 rather than failing
// the call.
int rowCount(JournalStore &store) { return int(store.list().size()); }

// A journal as the first Kesto to keep readings wrote it, holding one reading (id 7, "Old",
// note "kept"); without its version number.
QStringList versionOneJournal()
{
    return {u"CREATE TABLE reading ("
            " id INTEGER PRIMARY KEY,"
            " kept_at TEXT NOT NULL,"
            " name TEXT NOT NULL, country TEXT NOT NULL, question TEXT NOT NULL,"
            " birth_day TEXT NOT NULL, birth_month TEXT NOT NULL, birth_year TEXT NOT NULL, birth_text TEXT NOT NULL,"
            " spread_name TEXT NOT NULL, card_count INTEGER NOT NULL,"
            " minor_only INTEGER NOT NULL, major_only INTEGER NOT NULL, allow_reversed INTEGER NOT NULL,"
            " started_by_autocast INTEGER NOT NULL, started_by_manual INTEGER NOT NULL,"
            " is_manual_pick INTEGER NOT NULL, spread_list_index INTEGER NOT NULL,"
            " drawn_cards TEXT, reversed_cards TEXT,"
            " card_names TEXT NOT NULL, reversed_count INTEGER NOT NULL,"
            " report BLOB NOT NULL,"
            " note TEXT NOT NULL DEFAULT '')"_s,
            u"CREATE INDEX reading_kept_at ON reading (kept_at)"_s,
            u"INSERT INTO reading VALUES (7, '2025-01-02T03:04:05.000Z', 'Old', 'Here', 'Then?', '1', 'May',"
            " '1970', 'May 1, 1970', 'Three Cards', 3, 0, 0, -1, -1, 0, 0, 3, '5,0,77,0', '0', 'Three Cards', 1,"
            " x'0000000d789cab564acac94fce2e56b28a8ead050020ca04ad', 'kept')"_s};
}

// The same journal as the version that kept a user's spread with its reading wrote it.
QStringList versionTwoJournal()
{
    // Version two differs from version one only by the nullable spread column.
    return versionOneJournal() + QStringList{u"ALTER TABLE reading ADD COLUMN spread BLOB"_s};
}

// The names of the readings a filter text lists, in the list's order.
QStringList namesFound(JournalStore &store, const QString &filter)
{
    // A default query apart from the filter, so the result is the whole filtered list in the
    // store's order, without paging.
    JournalQuery query;
    query.filterText = filter;
    QStringList names;
    for (const JournalSummary &row : store.list(query))
        names.append(row.name);
    return names;
}

// The permission bits of a path itself (a link as a link).
mode_t modeOf(const QString &path)
{
    // lstat reports a symlink's own mode rather than its target's. The 07777 mask keeps the
    // permission bits plus setuid, setgid and sticky, and a failed lstat yields 0, which matches
    // no mode a test expects.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(0);
}

// QCOMPARE inside a void helper returns from the helper only, so a failed chmod is recorded but
// the calling test goes on.
void setMode(const QString &path, mode_t mode) { QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// Everything in a folder, hidden entries too.
QStringList entries(const QString &folder)
{
    // Hidden and System bring in dot files, FIFOs and dangling links, such as a -wal or -shm
    // beside the journal. Sorting by name makes two listings of the same folder compare equal.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A report value as qCompress writes it (the length it claims, four bytes big-endian, then a
// zlib stream), whose stream inflates to `zeros` zero bytes: deflated a piece at a time, so
// that the test never holds what a reader would have to.
QByteArray inflatingBlob(quint32 claimed, qint64 zeros)
{
    // The four-byte header is the length that qCompress stores and qUncompress trusts. Here it is
    // set independently of the real stream, so a reader that relies on it can be misled in either
    // direction.
    QByteArray blob(4, '\0');
    qToBigEndian(claimed, blob.data());
    // Value-initialised, so the allocator fields are null and zlib uses its default allocators.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // One zeroed 1 MiB input buffer is fed repeatedly, and output is drained through a 64 KiB
    // buffer. Memory stays small however many bytes the stream inflates to.
    const QByteArray piece(1 << 20, '\0');
    QByteArray out(1 << 16, Qt::Uninitialized);
    qint64 left = zeros;
    bool last = false;
    while (!last) {
        // Takes at most one piece per pass. With zeros = 1000, the first pass takes 1000, left
        // becomes 0 and the only call uses Z_FINISH. With a huge count, every pass but the last
        // uses Z_NO_FLUSH.
        const qint64 now = std::min<qint64>(left, piece.size());
        left -= now;
        last = left == 0;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        stream.avail_in = uInt(now);
        // deflate filling the whole output buffer (avail_out == 0) means more output may be
        // pending, so the loop keeps draining. A partly filled buffer means this input has been
        // consumed.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            blob.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    // Frees zlib's internal state; the blob already holds all the output.
    deflateEnd(&stream);
    return blob;
}

// Sets a soft limit on the size of any file this process writes, and lifts it again; a write
// beyond it fails with EFBIG instead of raising the signal that would end the process.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored before the limit is lowered. A write past the limit then fails with EFBIG
    // instead of the default action, which ends the process. Only the soft limit (rlim_cur) is
    // changed; the hard limit is kept from m_before.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order: the old limit first, then the old signal
    // disposition.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    // Not copyable, so the limit and the signal are restored exactly once.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    // The limits in force before construction, restored as a whole by the destructor.
    rlimit m_before{};
    // The SIGXFSZ handler that std::signal returned, put back on destruction.
    void (*m_signal)(int) = nullptr;
};

} // namespace

// Each *_data slot feeds the slot of the same name without the suffix; QtTest runs the slots in
// declaration order.
class tst_JournalStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsEveryValueExactly_data();
    void keepsEveryValueExactly();
    void listsNewestFirstAndSurvivesReopening();
    void notesAndDeletion();
    void readableByTheUserAlone();
    void unreadableFileIsMovedAsideNeverLost_data();
    void unreadableFileIsMovedAsideNeverLost();
    void emptyFileBecomesAJournal();
    void newerJournalOpensReadOnly();
    void readOnlyJournalIsReadAndLeftAsItIs_data();
    void readOnlyJournalIsReadAndLeftAsItIs();
    void linkInPlaceOfTheJournalIsSetAside_data();
    void linkInPlaceOfTheJournalIsSetAside();
    void foreignSchemaIsSetAside_data();
    void foreignSchemaIsSetAside();
    void runawayQueryIsStopped_data();
    void runawayQueryIsStopped();
    void reportInflatesOnlyWithinTheLimit_data();
    void reportInflatesOnlyWithinTheLimit();
    void lockedJournalIsLeftAlone();
    void fullDiskKeepsNothingOfTheReading();
    void fileSizeLimitIsToldAsAFullDisk_data();
    void fileSizeLimitIsToldAsAFullDisk();
    void unusableFolder();
    void messagesOncePerRunAndKeepingPersists();
    void killedMidSaveKeepsAllOrNothing();
    void versionOneJournalIsBroughtForward();
    void damagedSpreadSpoilsOnlyItsReading();
    void olderJournalIsIndexedAndTakesFollowUps_data();
    void olderJournalIsIndexedAndTakesFollowUps();
    void stoppedUpgradeLeavesTheJournalAsItWas();
    void followUpsAddChangeRemove();
    void filterFindsEveryWordInEveryField_data();
    void filterFindsEveryWordInEveryField();
    void filterKeepsInStepWithEveryChange();
    void pagesContinueWhereTheyLeftOff();
    void manyReadingsReadBackAsAsked();
    void awaitingFollowUpListsOldReadingsWithoutOne();
};

// Each row is a reading that stresses one way of storing optional, empty or unusual values; the
// test keeps it and expects it back field for field.
void tst_JournalStore::keepsEveryValueExactly_data()
{
    QTest::addColumn<JournalReading>("reading");

    JournalReading automatic = sampleReading();
    QTest::newRow("automatic, spare slot, one reversed") << automatic;

    JournalReading manual = sampleReading();
    // A manual pick: flags inverted from the automatic row, and drawn cards with no spare fourth
    // entry.
    manual.isManualPick = FlagTrue;
    manual.startedByAutoCast = FlagFalse;
    manual.startedByManual = FlagTrue;
    manual.drawnCards = QList<qint32>{1, 2, 3};
    // nullopt ("without bounds") is a separate case from the empty list in the next row; the store
    // must keep the two apart.
    manual.reversedCards = std::nullopt;
    QTest::newRow("manual, no spare slot, none reversed (without bounds)") << manual;

    JournalReading emptyReversed = sampleReading();
    emptyReversed.reversedCards = QList<qint32>{};
    QTest::newRow("reversed cards empty, not without bounds") << emptyReversed;

    JournalReading noCast = sampleReading();
    // The "no cards drawn" shape: a spread name of "-1", a count of -1, both card lists absent,
    // and both suit restrictions set together.
    noCast.spreadName = u"-1"_s;
    noCast.cardCount = -1;
    noCast.drawnCards = std::nullopt;
    noCast.reversedCards = std::nullopt;
    noCast.minorOnly = noCast.majorOnly = FlagTrue;
    QTest::newRow("no cards drawn") << noCast;

    JournalReading odd = sampleReading();
    // A 20000-character name, right-to-left text in two scripts, markup, CRLF, a NUL inside the
    // text, and text shaped like SQL. Each must come back unchanged, which fails if any of them is
    // treated as anything but data.
    odd.strName = QString(20000, u'x');
    odd.strCountry = u"\u05D9\u05E9\u05E8\u05D0\u05DC \u0645\u0635\u0631"_s;
    odd.strQ = u"\U0001F52E <b>bold?</b> &amp; \r\n line"_s + QChar(u'\0') + u"after NUL"_s;
    odd.strMonth = u"'; DROP TABLE reading; --"_s;
    odd.strDOB = QString();
    // A report with an embedded NUL and bytes that are not valid UTF-8, so it has to be stored as
    // bytes rather than as text.
    odd.report = QByteArray(100000, ' ') + QByteArray(1, '\0') + QByteArray("\xff\xfe");
    odd.note = u"a note\nwith two lines"_s;
    QTest::newRow("texts of any content") << odd;

    // The engine's own text conversion would join the lone surrogate with the U+FFFF after it
    // (U+103FF) and turn U+FFFE and U+FFFF into U+FFFD.
    JournalReading lone = sampleReading();
    lone.strQ = u"why "_s + QChar(0xD800) + QChar(0xFFFF) + u" now"_s;
    // A name that starts with a low surrogate and ends with a high one. compareReadings compares
    // code units exactly, so any repair or joining of the surrogates fails the row.
    lone.strName = QChar(0xDC00) + u"x"_s + QChar(0xD83D);
    lone.strCountry = QString(QChar(0xFFFE));
    lone.note = u"\U0001F52E fine, then "_s + QChar(0xDFFF);
    QTest::newRow("lone surrogates and noncharacters") << lone;

    // A reading of the user's own spread keeps the spread's whole definition.
    JournalReading own = sampleReading();
    // Three places that cover both PositionJoin values, a trailing colon in a name, an emoji and a
    // newline in the description, and a 4000-character text, so every part of the definition is
    // compared after reading back.
    SpreadDefinition spread;
    spread.listName = u"Crossroads"_s;
    spread.description = u"Two ways and the walker.\nSecond line \U0001F52E"_s;
    spread.positions = {SpreadPlace{u"The Walker"_s, u"Who stands here."_s, PositionJoin::Below, {100, 200}, false},
                        SpreadPlace{u"Left:"_s, u"One way."_s, PositionJoin::Inline, {2500, 0}, true},
                        SpreadPlace{u"Right"_s, QString(4000, u'm'), PositionJoin::Below, {4800, 3700}, false}};
    own.spreadName = spread.listName;
    // The test compares the pointed-to definitions, not the pointers.
    own.userSpread = std::make_shared<const SpreadDefinition>(spread);
    QTest::newRow("user spread") << own;
}

void tst_JournalStore::keepsEveryValueExactly()
{
    QFETCH(JournalReading, reading);
    TestFolder user(false);
    JournalStore store(user.path());
    // add() returns an empty optional on failure; the store's message is then printed with the
    // failure.
    const auto id = store.add(reading);
    QVERIFY2(id, qPrintable(store.problemMessage()));
    const auto back = store.reading(*id);
    QVERIFY(back);
    compareReadings(*back, reading);
    // Besides the full reading, the summary row used by the list must carry the same derived count
    // and the same name, question and note.
    const JournalSummary row = store.list().first();
    QCOMPARE(row.reversedCount, reading.reversedCount());
    QCOMPARE(row.name, reading.strName);
    QCOMPARE(row.question, reading.strQ);
    QCOMPARE(row.note, reading.note);
}

void tst_JournalStore::listsNewestFirstAndSurvivesReopening()
{
    // The first store is closed at the end of this scope, so the second one reads only what
    // reached the file.
    TestFolder user(false);
    {
        JournalStore store(user.path());
        for (int i = 0; i < 3; ++i) {
            JournalReading r = sampleReading(u"Reader %1"_s.arg(i));
            // Kept one minute apart, so newest first gives Reader 2, Reader 1, Reader 0.
            r.keptAt = r.keptAt.addSecs(i * 60);
            QVERIFY(store.add(r));
        }
    }
    JournalStore again(user.path());
    const QList<JournalSummary> rows = again.list();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].name, u"Reader 2"_s);
    QCOMPARE(rows[2].name, u"Reader 0"_s);
    QCOMPARE(rows[0].spreadName, u"Three Cards"_s);
    QCOMPARE(rows[0].reversedCount, 1);
    // The reported cards only (the spare slot is not a card of the reading), as titled.
    QCOMPARE(rows[0].cardNames.split(u'\n').size(), 3);
    QVERIFY(rows[0].cardNames.contains(u"Reversed"_s));
    QCOMPARE(again.problem(), JournalProblem::None);
}

void tst_JournalStore::notesAndDeletion()
{
    TestFolder user(false);
    JournalStore store(user.path());
    const qint64 first = *store.add(sampleReading(u"One"_s));
    const qint64 second = *store.add(sampleReading(u"Two"_s));
    QVERIFY(store.setNote(first, u"typed \U0001F31F"_s));
    QCOMPARE(store.reading(first)->note, u"typed \U0001F31F"_s);
    QVERIFY(store.remove(second));
    // The second removal fails because the row is already gone; the remaining count shows it did
    // not touch the other reading.
    QVERIFY(!store.remove(second));
    QCOMPARE(rowCount(store), 1);
    QVERIFY(!store.reading(second));
}

void tst_JournalStore::readableByTheUserAlone()
{
    TestFolder user(false);
    // A nested folder that does not exist yet; the store creates it on first use.
    const QString folder = user.filePath(u"data/kesto"_s);
    JournalStore store(folder);
    QVERIFY(store.add(sampleReading()));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // A folder the store creates itself is expected to be user-only (0700), and the journal file
    // 0600.
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    QCOMPARE(::stat(QFile::encodeName(store.path()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));

    // A folder that exists keeps the permissions the user gave it.
    const QString open = user.filePath(u"open"_s);
    QVERIFY(QDir().mkdir(open));
    // 0750 is set before the store sees the folder. The check after a save shows the store did not
    // tighten or loosen an existing folder.
    setMode(open, 0750);
    JournalStore there(open);
    QVERIFY(there.add(sampleReading()));
    QCOMPARE(modeOf(open), mode_t(0750));
}

void tst_JournalStore::unreadableFileIsMovedAsideNeverLost_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage") << u"garbage"_s;
    QTest::newRow("truncated") << u"truncated"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("fifo") << u"fifo"_s;
}

// For each kind, the store must open by moving the entry aside, say so with the new name in its
// message, leave the content intact, and then work with a fresh journal.
void tst_JournalStore::unreadableFileIsMovedAsideNeverLost()
{
    QFETCH(QString, kind);
    TestFolder user(false);
    const QString path = user.filePath(JournalStore::fileName());
    QByteArray before;
    if (kind == u"garbage") {
        // About 6000 bytes of plain text, which SQLite will not take for a database.
        before = QByteArray("This is not a journal at all. ").repeated(200);
        user.writeFile(JournalStore::fileName(), before);
    } else if (kind == u"truncated") {
        // Half of a real 40-reading journal: a valid header followed by missing pages.
        writeJournal(user.path(), 40);
        QByteArray whole = readAll(path);
        before = whole.left(whole.size() / 2);
        user.writeFile(JournalStore::fileName(), before);
    } else if (kind == u"folder") {
        user.writeFile(JournalStore::fileName() + u"/inside.txt"_s, "kept");
    } else {
        // A FIFO in place of the journal. It is checked below with QFileInfo only, because opening
        // a FIFO for reading waits for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }

    JournalStore store(user.path());
    QVERIFY(store.open());
    QCOMPARE(store.problem(), JournalProblem::MovedAside);
    const QString moved = store.movedAsidePath();
    // The moved name is the journal's name plus ".unreadable-" and a suffix; only the prefix is
    // fixed by the test.
    QVERIFY(QFileInfo(moved).fileName().startsWith(JournalStore::fileName() + u".unreadable-"_s));
    QVERIFY(store.problemMessage().contains(QFileInfo(moved).fileName()));
    if (kind == u"folder")
        QCOMPARE(readAll(moved + u"/inside.txt"_s), QByteArray("kept"));
    else if (kind == u"fifo")
        QVERIFY(QFileInfo(moved).exists() && !QFileInfo(moved).isFile());
    else
        QCOMPARE(readAll(moved), before);

    // A new journal works in its place.
    QVERIFY(store.add(sampleReading()));
    QCOMPARE(rowCount(store), 1);
    // The new journal is a regular file at the original path, not a folder or FIFO.
    QVERIFY(QFileInfo(path).isFile());
}

void tst_JournalStore::emptyFileBecomesAJournal()
{
    TestFolder user(false);
    // A zero-byte file is taken as a new journal rather than as damage, so nothing is moved aside.
    user.writeFile(JournalStore::fileName(), QByteArray());
    JournalStore store(user.path());
    QVERIFY(store.add(sampleReading()));
    QCOMPARE(store.problem(), JournalProblem::None);
    QVERIFY(store.movedAsidePath().isEmpty());
}

void tst_JournalStore::newerJournalOpensReadOnly()
{
    TestFolder user(false);
    const QString path = writeJournal(user.path(), 2);
    // A user_version of 99 makes the journal claim a schema newer than this store writes.
    runOn(path, {u"PRAGMA user_version = 99"_s});
    const QByteArray before = readAll(path);

    JournalStore store(user.path());
    QVERIFY(store.open());
    QVERIFY(store.isReadOnly());
    QCOMPARE(store.problem(), JournalProblem::Newer);
    QCOMPARE(rowCount(store), 2);
    QVERIFY(!store.add(sampleReading()));
    QVERIFY(!store.setNote(store.list().first().id, u"x"_s));
    QVERIFY(!store.remove(store.list().first().id));
    // Byte-for-byte equality shows that opening and the refused writes changed nothing in the
    // file.
    QCOMPARE(readAll(path), before);
    // A read-only look makes no log beside the file.
    QCOMPARE(entries(user.path()), QStringList{JournalStore::fileName()});
}

void tst_JournalStore::readOnlyJournalIsReadAndLeftAsItIs_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("file made read-only (0400)") << false;
    QTest::newRow("folder made read-only (0500)") << true;
}

// Either the file (0400) or its folder (0500) is made read-only. Both must open read-only with the
// ReadOnly problem, still list and read, and refuse writes without moving anything aside.
void tst_JournalStore::readOnlyJournalIsReadAndLeftAsItIs()
{
    QFETCH(bool, folder);
    TestFolder user(false);
    const QString path = writeJournal(user.path(), 2);
    const QString locked = folder ? user.path() : path;
    const mode_t mode = folder ? 0500 : 0400;
    setMode(locked, mode);
    const QByteArray before = readAll(path);
    // Taken before the store opens, so any -wal, -shm or other file the store leaves behind shows
    // as a difference.
    const QStringList around = entries(user.path());
    {
        JournalStore store(user.path());
        QVERIFY(store.open());
        QVERIFY(store.isReadOnly());
        QCOMPARE(store.problem(), JournalProblem::ReadOnly);
        QVERIFY(store.problemMessage().contains(u"read-only"_s));
        QCOMPARE(rowCount(store), 2);
        QVERIFY(store.reading(store.list().first().id));
        QVERIFY(!store.add(sampleReading()));
        QVERIFY(!store.setNote(store.list().first().id, u"x"_s));
        QVERIFY(store.movedAsidePath().isEmpty());
    }
    // Nothing changed: not the permissions, not the file, and nothing was left beside it.
    QCOMPARE(modeOf(locked), mode);
    QCOMPARE(readAll(path), before);
    QCOMPARE(entries(user.path()), around);
    // Gives back write permission once the checks are done.
    setMode(locked, folder ? 0700 : 0600);
}

void tst_JournalStore::linkInPlaceOfTheJournalIsSetAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a journal elsewhere") << u"journal"_s;
    QTest::newRow("link to an empty file elsewhere") << u"empty"_s;
    QTest::newRow("link that leads nowhere") << u"nowhere"_s;
    QTest::newRow("link in place of the log") << u"log"_s;
}

// A symlink at the journal's path, or at its -wal path, must itself be moved aside. Its target
// must not be written, created or chmodded through it.
void tst_JournalStore::linkInPlaceOfTheJournalIsSetAside()
{
    QFETCH(QString, kind);
    TestFolder user(false);
    const QString folder = user.filePath(u"kesto"_s);
    const QString path = folder + u"/"_s + JournalStore::fileName();
    QVERIFY(QDir().mkdir(folder));
    QString target = user.filePath(u"elsewhere"_s);
    if (kind == u"journal")
        target = writeJournal(user.filePath(u"other"_s), 1);
    else if (kind != u"nowhere")
        user.writeFile(u"elsewhere"_s, QByteArray());
    // 0644 is set on the target so that a chmod made through the link (for example to 0600) is
    // detected.
    if (kind != u"nowhere")
        setMode(target, 0644);
    const QByteArray before = readAll(target);
    if (kind == u"log")
        writeJournal(folder, 1);
    // In the "log" case a real journal is written first and the link sits at path + "-wal".
    // Otherwise the link takes the journal's own place.
    const QString link = kind == u"log" ? path + u"-wal"_s : path;
    QVERIFY(QFile::link(target, link));

    JournalStore store(folder);
    QVERIFY(store.add(sampleReading()));
    QCOMPARE(store.problem(), JournalProblem::MovedAside);
    // What the link leads to is untouched: not written, not made, its permissions kept.
    if (kind == u"nowhere") {
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QCOMPARE(readAll(target), before);
        QCOMPARE(modeOf(target), mode_t(0644));
    }
    // The link itself is kept aside, still leading where it led.
    const QString moved = store.movedAsidePath() + (kind == u"log" ? u"-wal"_s : QString());
    QVERIFY(QFileInfo(moved).isSymLink());
    QCOMPARE(QFileInfo(moved).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    // After the store is used, both paths are plain files or absent, never links.
    QVERIFY(!QFileInfo(path).isSymLink() && QFileInfo(path).isFile());
    QVERIFY(!QFileInfo(path + u"-wal"_s).isSymLink());
    QCOMPARE(rowCount(store), 1);
}

void tst_JournalStore::foreignSchemaIsSetAside_data()
{
    QTest::addColumn<QStringList>("statements");
    // Unchecked, the first would run for ever at the next save, the second at the next list.
    QTest::newRow("trigger running an endless query")
        << QStringList{u"CREATE TRIGGER planted AFTER INSERT ON reading BEGIN"
                       " SELECT count(*) FROM (WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r)"
                       " SELECT x FROM r); END"_s};
    QTest::newRow("endless view in place of the table")
        << QStringList{u"DROP TABLE reading"_s,
                       u"CREATE VIEW reading (id, kept_at, name, question, spread_name, reversed_count, card_names,"
                       " note) AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r)"
                       " SELECT x, '2026-12-09', 'n', 'q', 's', 0, 'c', 'n' FROM r"_s};
    QTest::newRow("dropped column") << QStringList{u"ALTER TABLE reading DROP COLUMN note"_s};
    QTest::newRow("another program's table") << QStringList{u"CREATE TABLE extra (x)"_s};
    QTest::newRow("another program's index") << QStringList{u"CREATE INDEX extra ON reading (name)"_s};
    QTest::newRow("user_version -1") << QStringList{u"PRAGMA user_version = -1"_s};
    QTest::newRow("user_version 0 with tables") << QStringList{u"PRAGMA user_version = 0"_s};
}

// Each row changes a two-reading journal in a way this store did not write. The journal must be
// moved aside with its bytes unchanged, and a new journal must take readings.
void tst_JournalStore::foreignSchemaIsSetAside()
{
    QFETCH(QStringList, statements);
    TestFolder user(false);
    const QString path = writeJournal(user.path(), 2);
    runOn(path, statements);
    const QByteArray before = readAll(path);

    JournalStore store(user.path());
    QVERIFY(store.open());
    QCOMPARE(store.problem(), JournalProblem::MovedAside);
    QVERIFY(store.problemMessage().contains(QFileInfo(store.movedAsidePath()).fileName()));
    QCOMPARE(readAll(store.movedAsidePath()), before);
    QVERIFY(store.add(sampleReading()));
    QCOMPARE(rowCount(store), 1);
}

// Unlike foreignSchemaIsSetAside, the store opens first and accepts the schema. The slow objects
// are planted afterwards, so only a limit on running time stops them.
void tst_JournalStore::runawayQueryIsStopped_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("saving");
    // Planted by another program while the journal is open, after its schema was checked.
    // Unstopped, each runs for minutes.
    const QString slow = u"WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 300000000)"_s;
    QTest::newRow("trigger, at the next save")
        << QStringList{u"CREATE TRIGGER planted AFTER INSERT ON reading BEGIN SELECT count(*) FROM ("_s + slow
                       + u" SELECT x FROM r); END"_s}
        << true;
    QTest::newRow("view in place of the table, at the next list")
        << QStringList{u"DROP TABLE reading"_s,
                       u"CREATE VIEW reading (id, kept_at, name, question, spread_name, reversed_count, card_names,"
                       " note, started_by_own_deck) AS "_s
                           + slow + u" SELECT x, '2026-12-09', 'n', 'q', 's', 0, 'c', 'n', 0 FROM r WHERE x = 0"_s}
        << false;
}

void tst_JournalStore::runawayQueryIsStopped()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, saving);
    TestFolder user(false);
    const QString path = writeJournal(user.path(), 2);
    JournalStore store(user.path());
    QVERIFY(store.open());
    // Runs on a separate connection while the store's own connection stays open.
    runOn(path, statements);

    if (saving) {
        QVERIFY(!store.add(sampleReading()));
        QCOMPARE(store.problem(), JournalProblem::TooSlow);
        QVERIFY(store.problemMessage().contains(u"not kept"_s));
        // The save was undone whole; nothing else was lost.
        QSqlQuery count(store.database());
        QVERIFY(count.exec(u"SELECT count(*) FROM reading"_s) && count.next());
        QCOMPARE(count.value(0).toInt(), 2);
    } else {
        QVERIFY(store.list().isEmpty());
        QCOMPARE(store.problem(), JournalProblem::TooSlow);
    }
    // The journal was accepted at open, so a slow statement is reported as TooSlow and the file is
    // not moved aside.
    QVERIFY(store.movedAsidePath().isEmpty());
}

void tst_JournalStore::reportInflatesOnlyWithinTheLimit_data()
{
    QTest::addColumn<QByteArray>("report");
    // Eight times the store's limit on an inflated report.
    const qint64 huge = 8 * JournalStore::kReportLimit;
    // The first two rows inflate past the limit, one with an honest header and one with a small
    // claimed length. The third claims more than it inflates to. The last has a header but no zlib
    // stream at all.
    QTest::newRow("claims what it inflates to, beyond the limit") << inflatingBlob(quint32(huge), huge);
    QTest::newRow("claims little, inflates beyond the limit") << inflatingBlob(1000, huge);
    QTest::newRow("claims more than it holds") << inflatingBlob(4000, 1000);
    QTest::newRow("no stream at all") << QByteArray("\0\0\1\0garbage", 11);
}

void tst_JournalStore::reportInflatesOnlyWithinTheLimit()
{
    QFETCH(QByteArray, report);
    TestFolder user(false);
    JournalStore store(user.path());
    const qint64 good = *store.add(sampleReading(u"Good"_s));
    const qint64 bad = *store.add(sampleReading(u"Bad"_s));
    // The bad value is planted through the store's own connection after both readings were kept,
    // so only reading "Bad" is affected.
    QSqlQuery plant(store.database());
    plant.prepare(u"UPDATE reading SET report = ? WHERE id = ?"_s);
    plant.addBindValue(report);
    plant.addBindValue(bad);
    QVERIFY(plant.exec());

    // The bad report spoils only that reading: it reads as absent with DamagedReading, and the
    // journal is not moved aside.
    QVERIFY(!store.reading(bad));
    QCOMPARE(store.problem(), JournalProblem::DamagedReading);
    QVERIFY(store.movedAsidePath().isEmpty());
    // The rest of the journal reads as before.
    store.clearProblem();
    QCOMPARE(rowCount(store), 2);
    QCOMPARE(store.reading(good)->report, sampleReading().report);
    QCOMPARE(store.problem(), JournalProblem::None);
}

void tst_JournalStore::lockedJournalIsLeftAlone()
{
    TestFolder user(false);
    const QString path = writeJournal(user.path(), 1);
    const QByteArray before = readAll(path);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other program"_s);
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery lock(other);
        // BEGIN EXCLUSIVE on another connection stops the store from reading or writing the file
        // until the rollback.
        QVERIFY(lock.exec(u"BEGIN EXCLUSIVE"_s));

        JournalStore store(user.path());
        // The store is opened while the lock is held, so it must report Locked without moving the
        // file aside or writing to it.
        QVERIFY(!store.add(sampleReading()));
        QCOMPARE(store.problem(), JournalProblem::Locked);
        QVERIFY(store.movedAsidePath().isEmpty());
        QCOMPARE(readAll(path), before);

        QVERIFY(lock.exec(u"ROLLBACK"_s));
        // The Locked problem stays until cleared; once the lock is gone, the next add succeeds:
        // the existing reading plus this one makes 2.
        store.clearProblem();
        QVERIFY(store.add(sampleReading()));
        QCOMPARE(rowCount(store), 2);
    }
    // Called after the scope that destroyed the "other program" handle, so the connection is no
    // longer in use when it is removed.
    QSqlDatabase::removeDatabase(u"other program"_s);
}

void tst_JournalStore::fullDiskKeepsNothingOfTheReading()
{
    TestFolder user(false);
    writeJournal(user.path(), 3);
    JournalStore store(user.path());
    QVERIFY(store.open());
    // The engine's page limit stands in for the disk: no further page can be written.
    QSqlQuery pages(store.database());
    // Reads the journal's current number of pages.
    QVERIFY(pages.exec(u"PRAGMA page_count"_s) && pages.next());
    const int count = pages.value(0).toInt();
    pages.finish();
    // Capping the page count at its current value means any insert needing a new page fails as if
    // the disk were full.
    QVERIFY(pages.exec(u"PRAGMA max_page_count = %1"_s.arg(count)));
    JournalReading big = sampleReading(u"Too big"_s);
    for (int i = 0; i < 5000; ++i)
        big.note += QString::number(i * 7919);
    big.report = big.note.toUtf8();

    QVERIFY(!store.add(big));
    QCOMPARE(store.problem(), JournalProblem::DiskFull);
    const QList<JournalSummary> rows = store.list();
    // The failed save left no partial row: still the three readings that writeJournal kept.
    QCOMPARE(rows.size(), 3);
    for (const JournalSummary &row : rows)
        QVERIFY(row.name.startsWith(u"Reader"_s));
}

void tst_JournalStore::fileSizeLimitIsToldAsAFullDisk_data()
{
    // The row comment explains why the two cases reach the same DiskFull through different engine
    // errors.
    QTest::addColumn<bool>("opened");
    // Reached in the middle of a save, the write comes up short and the engine calls it a
    // full disk. Reached before the journal is opened, the engine cannot even make the index
    // of its log: the system refuses the write (EFBIG, as ENOSPC on a full disk) and the
    // engine calls that a disk I/O error.
    QTest::newRow("reached during a save") << true;
    QTest::newRow("reached before the journal is opened") << false;
}

void tst_JournalStore::fileSizeLimitIsToldAsAFullDisk()
{
    QFETCH(bool, opened);
    TestFolder user(false);
    writeJournal(user.path(), 3);
    JournalStore store(user.path());
    qint64 largest = 0;
    if (opened) {
        // Listing opens the store first, so its files, including any log beside the journal, exist
        // before they are measured.
        QCOMPARE(rowCount(store), 3);
        for (const QString &name : entries(user.path()))
            largest = std::max(largest, QFileInfo(user.filePath(name)).size());
    }
    JournalReading big = sampleReading(u"Too big"_s);
    for (int i = 0; i < 40000; ++i)
        big.note += QString::number(i * 7919 % 104729);
    {
        // The largest file in the folder plus 16 KiB when the store is open, 0 otherwise, so that
        // any write that grows a file fails. The limit is lifted at the end of the scope, before
        // the checks below.
        FileSizeLimit limit(rlim_t(opened ? largest + 16 * 1024 : 0));
        QVERIFY(!store.add(big));
    }
    QCOMPARE(store.problem(), JournalProblem::DiskFull);
    QVERIFY(store.problemMessage().startsWith(u"The disk is full."_s));
    // The failed save left the three earlier readings and nothing else.
    QCOMPARE(rowCount(store), 3);
}

void tst_JournalStore::unusableFolder()
{
    TestFolder user(false);
    user.writeFile(u"plain-file"_s, "not a folder");
    // The path lies beneath a regular file, so the folder can never be made.
    JournalStore store(user.filePath(u"plain-file/kesto"_s));
    QVERIFY(!store.open());
    QCOMPARE(store.problem(), JournalProblem::FolderUnusable);
    QVERIFY(!store.add(sampleReading()));
    QVERIFY(store.list().isEmpty());
    // The store must not replace or write into the file that blocks its path.
    QCOMPARE(readAll(user.filePath(u"plain-file"_s)), QByteArray("not a folder"));
}

// The Journal reports a problem only once per run, and the user's choice to stop keeping readings
// carries over to a new Journal on the same FakePlatform.
void tst_JournalStore::messagesOncePerRunAndKeepingPersists()
{
    TestFolder user(false);
    user.writeFile(u"plain-file"_s, "x");
    FakePlatform platform;
    CurrentReading reading;
    reading.spreadName = u"One Card"_s;
    reading.cardCount = 1;
    reading.drawnCards = QList<qint32>{4, 0};
    {
        Journal journal(platform);
        // With no folder set there is nothing to keep into, and nothing is reported to the user.
        QVERIFY(!journal.keep(reading, "report")); // no folder set: nothing kept, no message
        QVERIFY(journal.takeMessage().isEmpty());
        journal.setFolder(user.filePath(u"plain-file/kesto"_s));
        QVERIFY(!journal.keep(reading, "report"));
        QVERIFY(!journal.takeMessage().isEmpty());
        QVERIFY(!journal.keep(reading, "report"));
        // The same problem a second time in the same run gives no second message.
        QVERIFY(journal.takeMessage().isEmpty());

        journal.setFolder(user.filePath(u"good"_s));
        // Keeping is on for a folder where nothing has been set yet.
        QVERIFY(journal.keeping());
        journal.setKeeping(false);
        QVERIFY(!journal.keep(reading, "report"));
        QCOMPARE(journal.store()->list().size(), 0);
    }
    Journal nextRun(platform);
    nextRun.setFolder(user.filePath(u"good"_s));
    // The false set in the previous Journal is read back from the same FakePlatform.
    QVERIFY(!nextRun.keeping());
    nextRun.setKeeping(true);
    const auto id = nextRun.keep(reading, "report");
    QVERIFY(id);
    const auto kept = nextRun.store()->reading(*id);
    QCOMPARE(kept->drawnCards, reading.drawnCards);
    QCOMPARE(kept->report, QByteArray("report"));
    // The kept reading carries the drawn cards and report given to keep(), and its keptAt is in
    // UTC.
    QCOMPARE(kept->keptAt.timeSpec(), Qt::UTC);
}

// A helper process keeps readings in a loop and is killed at a different moment in each of three
// rounds. After that the journal must open cleanly, and every row must read back complete.
void tst_JournalStore::killedMidSaveKeepsAllOrNothing()
{
    TestFolder user(false);
    for (int round = 0; round < 3; ++round) {
        QProcess helper;
        helper.start(QStringLiteral(KESTO_SAVE_HELPER), {user.path()});
        QVERIFY(helper.waitForStarted());
        // Killed at a different point of a save each round.
        int kept = 0;
        // Waits for 2, 3 and then 4 "kept" lines. One read may hold several, so the round can go
        // on with more than that.
        while (kept < 2 + round && helper.waitForReadyRead(10000))
            kept += helper.readAll().count("kept");
        // Waits 0, 3 and then 6 ms before the kill, to land at a different point of the next save.
        QTest::qWait(3 * round);
        helper.kill();
        QVERIFY(helper.waitForFinished());
    }
    JournalStore store(user.path());
    const QList<JournalSummary> rows = store.list();
    QCOMPARE(store.problem(), JournalProblem::None);
    // At least the 2 + 3 + 4 readings reported kept over the three rounds.
    QVERIFY(rows.size() >= 2 + 3 + 4);
    for (const JournalSummary &row : rows) {
        const auto reading = store.reading(row.id);
        QVERIFY(reading);
        // The checks expect each reading to have been written with a report equal to its note's
        // UTF-8 and eleven drawn cards. A torn row would fail one of them.
        QCOMPARE(reading->report, reading->note.toUtf8());
        QCOMPARE(reading->note.size(), rows.first().note.size());
        QCOMPARE(reading->drawnCards->size(), 11);
    }
    // After the kills the journal still takes a new reading.
    QVERIFY(store.add(sampleReading()));
}

// A journal written before readings kept their spread is brought forward in place: its readings
// read back as they were, of the built-in spreads, and new readings keep their spread.
void tst_JournalStore::versionOneJournalIsBroughtForward()
{
    TestFolder user(false);
    const QString path = user.path() + u"/"_s + JournalStore::fileName();
    QVERIFY(QDir().mkpath(user.path()));
    // Builds the version-one file directly, with user_version 1, before any store sees it.
    runOn(path,
          versionOneJournal() + QStringList{u"PRAGMA user_version = 1"_s});

    JournalStore store(user.path());
    QVERIFY2(store.open(), qPrintable(store.problemMessage()));
    QCOMPARE(store.problem(), JournalProblem::None);
    QVERIFY(!store.isReadOnly());
    const QList<JournalSummary> rows = store.list();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].name, u"Old"_s);
    QCOMPARE(rows[0].note, u"kept"_s);
    // Id 7 is the one row in versionOneJournal.
    const auto old = store.reading(7);
    QVERIFY(old);
    // The old row has no spread column value, so it reads back with no user spread.
    QVERIFY(!old->userSpread);
    QCOMPARE(old->report, QByteArray("{\"blocks\":[]}"));
    QCOMPARE(old->drawnCards, CardArray(QList<qint32>{5, 0, 77, 0}));

    JournalReading own = sampleReading(u"New"_s);
    // A copy of a built-in spread with its built-in tag cleared and a new name, so it is kept as a
    // user spread.
    SpreadDefinition spread = *BuiltInSpread(kThreeCards);
    spread.builtIn.reset();
    spread.listName = u"My Three"_s;
    own.userSpread = std::make_shared<const SpreadDefinition>(spread);
    const auto id = store.add(own);
    QVERIFY2(id, qPrintable(store.problemMessage()));
    const auto back = store.reading(*id);
    QVERIFY(back && back->userSpread);
    QCOMPARE(*back->userSpread, spread);
}

// A kept spread that no longer reads (changed by another program) spoils only the reading that
// holds it, with the damaged-reading message; the others read back.
void tst_JournalStore::damagedSpreadSpoilsOnlyItsReading()
{
    TestFolder user(false);
    JournalStore store(user.path());
    JournalReading own = sampleReading(u"Own"_s);
    SpreadDefinition spread = *BuiltInSpread(kOneCard);
    spread.builtIn.reset();
    spread.listName = u"Mine"_s;
    own.userSpread = std::make_shared<const SpreadDefinition>(spread);
    const auto spoilt = store.add(own);
    const auto fine = store.add(sampleReading(u"Plain"_s));
    QVERIFY(spoilt && fine);
    // The spread value is overwritten with bytes that do not parse as a spread.
    QSqlQuery(store.database()).exec(u"UPDATE reading SET spread = x'7b7b7b' WHERE id = %1"_s.arg(*spoilt));

    QVERIFY(!store.reading(*spoilt));
    QCOMPARE(store.problem(), JournalProblem::DamagedReading);
    store.clearProblem();
    // The neighbouring reading still reads after the problem is cleared, and both rows are still
    // listed.
    QVERIFY(store.reading(*fine));
    QCOMPARE(rowCount(store), 2);
}

void tst_JournalStore::olderJournalIsIndexedAndTakesFollowUps_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("version 1") << versionOneJournal() + QStringList{u"PRAGMA user_version = 1"_s};
    QTest::newRow("version 2") << versionTwoJournal() + QStringList{u"PRAGMA user_version = 2"_s};
    // Version three adds the started_by_own_deck and deck columns on top of version two.
    QTest::newRow("version 3")
        << versionTwoJournal()
            + QStringList{u"ALTER TABLE reading ADD COLUMN started_by_own_deck INTEGER NOT NULL DEFAULT 0"_s,
                          u"ALTER TABLE reading ADD COLUMN deck TEXT"_s, u"PRAGMA user_version = 3"_s};
}

// An older journal is upgraded in place: its readings are found by the filter (words of the
// note and of the name alike) and take follow-ups.
void tst_JournalStore::olderJournalIsIndexedAndTakesFollowUps()
{
    QFETCH(QStringList, statements);
    TestFolder user(false);
    QVERIFY(QDir().mkpath(user.path()));
    runOn(user.path() + u"/"_s + JournalStore::fileName(), statements);

    JournalStore store(user.path());
    QVERIFY2(store.open(), qPrintable(store.problemMessage()));
    QCOMPARE(store.problem(), JournalProblem::None);
    // Found by "KEPT", the old note, in another case; by "ol", part of its name; and not by "rain"
    // until a follow-up holds that word.
    QCOMPARE(namesFound(store, u"KEPT"_s), QStringList{u"Old"_s});
    QCOMPARE(namesFound(store, u"ol"_s), QStringList{u"Old"_s});
    QCOMPARE(namesFound(store, u"rain"_s), QStringList());
    const auto followUp = store.addFollowUp(7, QDate(2025, 2, 1), u"It rained"_s);
    QVERIFY2(followUp, qPrintable(store.problemMessage()));
    QCOMPARE(namesFound(store, u"rain"_s), QStringList{u"Old"_s});
    QCOMPARE(store.reading(7)->followUps.size(), 1);
    QSqlQuery version(store.database());
    QVERIFY(version.exec(u"PRAGMA user_version"_s) && version.next());
    // Opening raised user_version to the store's current schema version.
    QCOMPARE(version.value(0).toInt(), JournalStore::kSchemaVersion);
}

// An upgrade that cannot finish (here the disk fills while the readings are indexed) is undone
// whole: the journal keeps its old version and readings, and a later run upgrades it.
void tst_JournalStore::stoppedUpgradeLeavesTheJournalAsItWas()
{
    TestFolder user(false);
    QVERIFY(QDir().mkpath(user.path()));
    const QString path = user.path() + u"/"_s + JournalStore::fileName();
    QStringList statements = versionTwoJournal();
    // Enough readings that indexing them writes far more than the limit below.
    statements.append(u"WITH RECURSIVE n(x) AS (SELECT 100 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
                      " INSERT INTO reading SELECT x, kept_at, name || x, country, question || printf('%0500d', x),"
                      " birth_day, birth_month, birth_year, birth_text, spread_name, card_count, minor_only,"
                      " major_only, allow_reversed, started_by_autocast, started_by_manual, is_manual_pick,"
                      " spread_list_index, drawn_cards, reversed_cards, card_names, reversed_count, report, note,"
                      " spread FROM reading, n WHERE id = 7"_s);
    statements.append(u"PRAGMA user_version = 2"_s);
    runOn(path, statements);
    const qint64 before = QFileInfo(path).size();
    {
        JournalStore store(user.path());
        // 64 KiB above the file's current size, far less than indexing 1902 long questions writes.
        FileSizeLimit limit(rlim_t(before + 64 * 1024));
        QVERIFY(!store.open());
        QCOMPARE(store.problem(), JournalProblem::DiskFull);
    }
    // Still the version-2 journal with every reading (only its logging mode may have changed).
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"look"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery look(db);
        // Read through a plain connection: the version, the row count, and whether a follow_up
        // table exists.
        QVERIFY(look.exec(u"SELECT (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM reading),"
                          " (SELECT count(*) FROM sqlite_schema WHERE name = 'follow_up')"_s)
                && look.next());
        QCOMPARE(look.value(0).toInt(), 2);
        QCOMPARE(look.value(1).toInt(), 1902);
        // The failed upgrade left no follow_up table behind.
        QCOMPARE(look.value(2).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(u"look"_s);

    // Without the limit, the same journal upgrades and "old2000" finds the copy whose name ends in
    // 2000.
    JournalStore store(user.path());
    QVERIFY2(store.open(), qPrintable(store.problemMessage()));
    QCOMPARE(store.count(), qint64(1902));
    QCOMPARE(namesFound(store, u"old2000"_s), QStringList{u"Old2000"_s});
}

void tst_JournalStore::followUpsAddChangeRemove()
{
    TestFolder user(false);
    JournalStore store(user.path());
    const qint64 reading = *store.add(sampleReading(u"One"_s));
    const qint64 other = *store.add(sampleReading(u"Two"_s));

    // Listed by date, whatever order they were added in; the text exactly as typed.
    const auto later = store.addFollowUp(reading, QDate(2027, 3, 1), u"Got the job \U0001F31F\nin March"_s);
    const auto earlier = store.addFollowUp(reading, QDate(2027, 1, 15), u"Interview"_s);
    QVERIFY(later && earlier);
    // "Interview" was added second but is dated earlier, so it is listed first.
    QCOMPARE(store.followUps(reading),
             (QList<JournalFollowUp>{{*earlier, reading, QDate(2027, 1, 15), u"Interview"_s},
                                     {*later, reading, QDate(2027, 3, 1), u"Got the job \U0001F31F\nin March"_s}}));
    QCOMPARE(store.reading(reading)->followUps, store.followUps(reading));
    QVERIFY(store.followUps(other).isEmpty());

    // Refused: no date, a reading the journal does not hold; nothing is kept of either.
    QVERIFY(!store.addFollowUp(reading, QDate(), u"x"_s));
    QVERIFY(!store.addFollowUp(999, QDate(2027, 1, 1), u"x"_s));
    QVERIFY(!store.setFollowUp(*earlier, QDate(), u"x"_s));
    QVERIFY(!store.setFollowUp(999, QDate(2027, 1, 1), u"x"_s));
    QVERIFY(!store.removeFollowUp(999));
    QCOMPARE(store.followUps(reading).size(), 2);

    // Moving "Interview" to April puts it after the March follow-up, so it is now the last one.
    QVERIFY(store.setFollowUp(*earlier, QDate(2027, 4, 1), u"Second interview"_s));
    QCOMPARE(store.followUps(reading).last().text, u"Second interview"_s);
    QVERIFY(store.removeFollowUp(*later));
    QCOMPARE(store.followUps(reading).size(), 1);

    // A reading kept with its follow-ups (as one brought in from elsewhere) keeps them all.
    JournalReading full = sampleReading(u"Three"_s);
    // Follow-up ids and reading ids of 0 are given; the kept follow-ups must carry the new
    // reading's id, as checked on kept[1].
    full.followUps = {{0, 0, QDate(2020, 5, 6), u"First"_s}, {0, 0, QDate(2021, 5, 6), u"Second"_s}};
    const auto third = store.add(full);
    QVERIFY(third);
    const QList<JournalFollowUp> kept = store.reading(*third)->followUps;
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[1].text, u"Second"_s);
    QCOMPARE(kept[1].readingId, *third);

    // Deleting a reading deletes its follow-ups with it.
    QVERIFY(store.remove(reading));
    QSqlQuery left(store.database());
    // Counted straight in the follow_up table, because the reading is gone and the store's lookups
    // would show nothing either way.
    QVERIFY(left.exec(u"SELECT count(*) FROM follow_up WHERE reading_id = %1"_s.arg(reading)) && left.next());
    QCOMPARE(left.value(0).toInt(), 0);
}

void tst_JournalStore::filterFindsEveryWordInEveryField_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("found");
    // The names in the list's order: the third reading kept is the newest, so Åsa Öberg comes
    // first.
    const QStringList all{u"Åsa Öberg"_s, u"Bob"_s, u"Cyd \"Ace\" Doe"_s};
    QTest::newRow("nothing: every reading") << u"  "_s << all;
    QTest::newRow("part of a name, any case") << u"åSA"_s << QStringList{all[0]};
    QTest::newRow("question") << u"promotion"_s << QStringList{all[1]};
    QTest::newRow("spread") << u"celtic"_s << QStringList{all[2]};
    QTest::newRow("card's name") << u"tower"_s << QStringList{all[1]};
    QTest::newRow("note") << u"umbrella"_s << QStringList{all[0]};
    QTest::newRow("follow-up") << u"flooded"_s << QStringList{all[2]};
    QTest::newRow("every word, in different fields") << u"bob tower"_s << QStringList{all[1]};
    QTest::newRow("one word missing") << u"bob umbrella"_s << QStringList();
    // Only the reading named Cyd is expected for a single "y".
    QTest::newRow("one letter") << u"y"_s << QStringList{all[2]};
    QTest::newRow("two letters with a long word") << u"do celtic"_s << QStringList{all[2]};
    // An emoji outside the BMP followed by "x" matches the end of Åsa's note.
    QTest::newRow("a character beyond the first plane and one more") << u"\U0001F31Fx"_s << QStringList{all[0]};
    QTest::newRow("quotes are letters") << u"\"ace\""_s << QStringList{all[2]};
    QTest::newRow("an operator is a word") << u"stay AND"_s << QStringList{all[2]};
    QTest::newRow("brackets are letters") << u"(now)"_s << QStringList{all[2]};
    // "*" is matched as a character, not as a prefix wildcard, so "sta*" finds nothing.
    QTest::newRow("a star is a letter") << u"sta*"_s << QStringList();
    // Name and question are separate fields, so text that joins the end of one with the start of
    // the next is not a word.
    QTest::newRow("across two fields is no word") << u"bobwill"_s << QStringList();
}

void tst_JournalStore::filterFindsEveryWordInEveryField()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, found);
    TestFolder user(false);
    JournalStore store(user.path());
    JournalReading first = sampleReading(u"Cyd \"Ace\" Doe"_s);
    first.spreadName = u"Celtic Cross"_s;
    first.strQ = u"Stay AND go (now)?"_s;
    first.followUps = {{0, 0, QDate(2027, 1, 1), u"The cellar flooded"_s}};
    JournalReading second = sampleReading(u"Bob"_s);
    second.strQ = u"Will I get the promotion?"_s;
    // Scans the card ids until CardName gives "The Tower". Bob then draws that card in all four
    // slots.
    CardId tower = 0;
    while (CardName(tower) != u"The Tower"_s)
        ++tower;
    second.drawnCards = QList<qint32>{tower, tower, tower, tower};
    JournalReading third = sampleReading(u"Åsa Öberg"_s);
    third.note = u"Bring an umbrella \U0001F31Fx"_s;
    int minute = 0;
    for (JournalReading *r : {&first, &second, &third}) {
        // Kept one minute apart in the order Cyd, Bob, Åsa, so Bob is in the middle of the list.
        r->keptAt = r->keptAt.addSecs(60 * minute++);
        QVERIFY(store.add(*r));
    }
    QVERIFY(store.list().at(1).cardNames.contains(u"Tower"_s));
    QCOMPARE(namesFound(store, filter), found);
    JournalQuery query;
    query.filterText = filter;
    // count() must agree with the filtered list for the same query.
    QCOMPARE(store.count(query), qint64(found.size()));
    // Read a page at a time (as the journal window reads it, going down the list), the same
    // readings in the same order.
    for (int pageSize : {1, 2}) {
        JournalQuery page = query;
        page.limit = pageSize;
        QStringList paged;
        for (;;) {
            const QList<JournalSummary> rows = store.list(page);
            for (const JournalSummary &row : rows)
                paged.append(row.name);
            // A page shorter than the limit is the last one; a full page needs one more request,
            // which may be empty.
            if (rows.size() < pageSize)
                break;
            // The next page starts after the last row's (keptAt, id), the same keys the list is
            // ordered by.
            page.afterId = rows.last().id;
            page.afterKeptAt = rows.last().keptAt;
        }
        QCOMPARE(paged, found);
    }
}

// Every change that alters what a reading is found by changes the filter's answer at once.
void tst_JournalStore::filterKeepsInStepWithEveryChange()
{
    TestFolder user(false);
    JournalStore store(user.path());
    const qint64 id = *store.add(sampleReading(u"Ann"_s));
    QVERIFY(store.setNote(id, u"sunshine"_s));
    QCOMPARE(namesFound(store, u"sunshine"_s), QStringList{u"Ann"_s});
    QVERIFY(store.setNote(id, u"storm"_s));
    QCOMPARE(namesFound(store, u"sunshine"_s), QStringList());
    const auto followUp = store.addFollowUp(id, QDate(2027, 1, 1), u"lottery"_s);
    QCOMPARE(namesFound(store, u"lottery storm"_s), QStringList{u"Ann"_s});
    QVERIFY(store.setFollowUp(*followUp, QDate(2027, 1, 1), u"raffle"_s));
    QCOMPARE(namesFound(store, u"lottery"_s), QStringList());
    QCOMPARE(namesFound(store, u"raffle"_s), QStringList{u"Ann"_s});
    QVERIFY(store.removeFollowUp(*followUp));
    QCOMPARE(namesFound(store, u"raffle"_s), QStringList());
    QVERIFY(store.remove(id));
    QCOMPARE(namesFound(store, u"storm"_s), QStringList());
    QSqlQuery left(store.database());
    // reading_words is expected to be empty once the only reading is removed.
    QVERIFY(left.exec(u"SELECT count(*) FROM reading_words"_s) && left.next());
    QCOMPARE(left.value(0).toInt(), 0);
}

// Read a page at a time, the list gives exactly the whole list: readings kept at the same
// moment neither lost nor repeated at a page's edge.
void tst_JournalStore::pagesContinueWhereTheyLeftOff()
{
    TestFolder user(false);
    JournalStore store(user.path());
    for (int i = 0; i < 23; ++i) {
        JournalReading r = sampleReading(u"Reader %1"_s.arg(i));
        // Three at each moment.
        r.keptAt = r.keptAt.addSecs(i / 3);
        QVERIFY(store.add(r));
    }
    const QList<JournalSummary> whole = store.list();
    QCOMPARE(whole.size(), 23);
    // Sizes 1, 2, 3 and 5 cut through groups of equal keptAt. With 23 the first page is full, so
    // one more request comes back empty before the loop ends.
    for (int pageSize : {1, 2, 3, 5, 23}) {
        QList<qint64> paged;
        JournalQuery query;
        query.limit = pageSize;
        for (;;) {
            const QList<JournalSummary> page = store.list(query);
            for (const JournalSummary &row : page)
                paged.append(row.id);
            if (page.size() < pageSize)
                break;
            query.afterId = page.last().id;
            query.afterKeptAt = page.last().keptAt;
        }
        QList<qint64> ids;
        for (const JournalSummary &row : whole)
            ids.append(row.id);
        QCOMPARE(paged, ids);
    }
    QCOMPARE(store.count(), qint64(23));
}

// Many readings read back in one run come in the order asked (across the store's pages of
// them, a reading asked twice given twice), each with its own follow-ups, exactly as read one by
// one; a reading that is gone stops the run.
void tst_JournalStore::manyReadingsReadBackAsAsked()
{
    TestFolder user(false);
    JournalStore store(user.path());
    QList<qint64> ids;
    // The 300 adds run inside one batch, committed together below.
    QVERIFY(store.beginBatch());
    for (int i = 0; i < 300; ++i) {
        JournalReading r = sampleReading(u"Reader %1"_s.arg(i));
        // Every seventh reading gets two follow-ups, added later date first. i = 287 gets 8
        // January ("then 287") before 1 January ("first 287").
        if (i % 7 == 0)
            r.followUps = {{0, 0, QDate(2027, 1, 1 + i % 28), u"then %1"_s.arg(i)},
                           {0, 0, QDate(2027, 1, 1), u"first %1"_s.arg(i)}};
        ids.append(*store.add(r));
    }
    QVERIFY(store.commitBatch());
    // Asked in reverse order, with ids[5] inserted again at position 130, so one id is asked
    // twice.
    QList<qint64> asked(ids.crbegin(), ids.crend());
    asked.insert(130, ids.at(5));
    QList<JournalReading> got;
    // The callback returns true to continue, false to stop.
    QVERIFY(store.readings(asked, [&got](JournalReading &&r) {
        got.append(std::move(r));
        return true;
    }));
    QCOMPARE(got.size(), asked.size());
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const std::optional<JournalReading> one = store.reading(asked.at(i));
        QVERIFY(one);
        QCOMPARE(got.at(i).id, asked.at(i));
        QCOMPARE(got.at(i).strName, one->strName);
        QCOMPARE(got.at(i).report, one->report);
        QCOMPARE(got.at(i).followUps, one->followUps);
    }
    QCOMPARE(got.at(0).followUps.size(), 0);
    // got[12] answers asked[12] = ids[299 - 12] = ids[287], which comes before the insertion at
    // 130. Its follow-ups are listed by date, so "first 287" (1 January) comes first.
    const QList<JournalFollowUp> sevenths = got.at(299 - 287).followUps;
    QCOMPARE(sevenths.size(), 2);
    QCOMPARE(sevenths.at(0).text, u"first 287"_s);

    // Stopped early by the caller: true, and nothing more handed over.
    int handed = 0;
    // The callback returns false on its third call. readings() still returns true, and no fourth
    // reading is handed over.
    QVERIFY(store.readings(ids, [&handed](JournalReading &&) { return ++handed < 3; }));
    QCOMPARE(handed, 3);
    QVERIFY(store.remove(ids.at(200)));
    // With ids[200] removed, a run over all the ids fails instead of skipping the missing reading.
    QVERIFY(!store.readings(ids, [](JournalReading &&) { return true; }));
}

void tst_JournalStore::awaitingFollowUpListsOldReadingsWithoutOne()
{
    TestFolder user(false);
    JournalStore store(user.path());
    // A fixed "now", so the ages do not depend on when the test runs.
    const QDateTime now(QDate(2027, 6, 30), QTime(12, 0), Qt::UTC);
    auto keep = [&](const QString &name, int daysAgo) {
        JournalReading r = sampleReading(name);
        r.keptAt = now.addDays(-daysAgo);
        return *store.add(r);
    };
    // 29 and 31 days ago fall on either side of the cut-off for awaiting a follow-up, and 400 days
    // is well past it.
    keep(u"Recent"_s, 29);
    keep(u"Old"_s, 31);
    keep(u"Older"_s, 400);
    const qint64 answered = keep(u"Answered"_s, 60);
    // "Answered" is old enough, but its follow-up keeps it off the list.
    QVERIFY(store.addFollowUp(answered, QDate(2027, 5, 1), u"It came true"_s));
    QStringList names;
    for (const JournalSummary &row : store.awaitingFollowUp(now))
        names.append(row.name);
    // Newest first among the old readings that have no follow-up.
    QCOMPARE(names, (QStringList{u"Old"_s, u"Older"_s}));
    JournalQuery query;
    query.awaitingAt = now;
    query.filterText = u"older"_s;
    // awaitingAt and filterText combine: only "Older" is both awaiting and matched by "older".
    QCOMPARE(store.count(query), qint64(1));
}

// Runs the tests under a QCoreApplication, with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_JournalStore)
#include "tst_journalstore.moc"
