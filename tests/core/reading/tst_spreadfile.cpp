/*
 * Tests how single spreads are written to and read from spread files, and how the user's list of
 * spreads is kept in one store file. SpreadToFileBytes and SpreadFromFileBytes work on bytes,
 * while WriteSpreadFile and ReadSpreadFile work on paths. UserSpreadStore loads and saves a list
 * inside a folder and reports its state through problemMessage, isReadOnly and movedAsidePath. The
 * helpers build sample spreads, read a file's bytes and, through POSIX lstat and chmod, its mode,
 * and edit one JSON member of a sound file, so each bad-file row differs from a good file by one
 * change. The examples test reads shipped files from the source tree named by KESTO_SOURCE_DIR.
 */
#include "core/reading/layouts.h"
#include "core/reading/spreadfile.h"
#include "fifowatch.h"
#include "testfolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a spread that is the same on every call with the same arguments, so expected values can
// be rebuilt after a round trip. Joins alternate between Below for even indices and Inline for odd
// ones. Origins fill rows of five, 2200 twips apart across and 3800 down; index 7, for example,
// lies at (4400, 3800). Only index 1, the second place, is sideways.
SpreadDefinition sampleSpread(const QString &name = u"Crossroads"_s, int positions = 3)
{
    SpreadDefinition spread;
    spread.listName = name;
    spread.description = u"Where the querent stands and the ways open."_s;
    for (int i = 0; i < positions; ++i)
        spread.positions.append(SpreadPlace{u"Card %1 - Way"_s.arg(i + 1), u"This card shows a way."_s,
                                            i % 2 ? PositionJoin::Inline : PositionJoin::Below,
                                            QPoint(2200 * (i % 5), 3800 * (i / 5)), i == 1});
    return spread;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker instead of empty bytes, so it never matches an
    // expected empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

mode_t modeOf(const QString &path)
{
    struct stat status;
    // lstat reads a link's own mode rather than its target's. The result is masked to the
    // permission bits, and a failed call gives mode_t(-1), which no expected mode equals.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

// A nonzero result from chmod fails the current test through QCOMPARE.
void setMode(const QString &path, mode_t mode) { QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0); }

QStringList entries(const QString &folder)
{
    // Hidden and system entries are included and sorted by name, so any stray temporary or
    // leftover file makes a listing comparison fail.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A sound spread file as JSON text with one member of one level set (undefined: removed).
enum class Level { Document, Spread, Position };

// Starts from the bytes written for sampleSpread(), then sets one member of the document, of the
// spread object or of the first position; an undefined value removes that member instead.
QByteArray edited(Level level, const QString &key, const QJsonValue &value)
{
    QJsonObject document = QJsonDocument::fromJson(SpreadToFileBytes(sampleSpread())).object();
    QJsonObject spread = document.value(u"spread"_s).toObject();
    QJsonArray positions = spread.value(u"positions"_s).toArray();
    QJsonObject first = positions.first().toObject();
    const auto set = [&](QJsonObject &object) {
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
    };
    // QJsonObject and QJsonArray are held by value, so each changed copy is put back into its
    // parent from the inside out: position into array, array into spread, spread into document.
    if (level == Level::Position) {
        set(first);
        positions.replace(0, first);
        spread.insert(u"positions"_s, positions);
    }
    if (level == Level::Spread)
        set(spread);
    // The spread goes back in before the document-level edit, so a Document edit of "spread" (set
    // to 7 in the "no spread" row) replaces it.
    document.insert(u"spread"_s, spread);
    if (level == Level::Document)
        set(document);
    return QJsonDocument(document).toJson();
}

// Writes the JSON text directly, so rows with up to a million positions cost only string appends.
// Each position carries just a title and coordinates, and the rows using it expect an error about
// the count or the size.
QByteArray withPositions(int count)
{
    QByteArray bytes = R"({"format":"kesto-spread","version":1,"spread":{"name":"Many","positions":[)";
    for (int i = 0; i < count; ++i)
        bytes += (i ? "," : "") + QByteArray(R"({"title":"t","x":0,"y":0})");
    return bytes + "]}}";
}

} // namespace

class tst_SpreadFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsEverything_data();
    void roundTripKeepsEverything();
    void badFileIsRefused_data();
    void badFileIsRefused();
    void notARegularFileIsRefused_data();
    void notARegularFileIsRefused();

    void storeRoundTrip();
    void storeKeepsPermissionsTheUserSet();
    void storeRefusesWhatCannotBeKept();
    void damagedStoreIsMovedAside_data();
    void damagedStoreIsMovedAside();
    void emptyFileHoldsNoSpreads();
    void clashingNamesAreNumberedOnLoad();
    void newerStoreIsLeftAsItIs();
    void storeNeverWritesThroughALink();

    void examplesImport_data();
    void examplesImport();
};

void tst_SpreadFile::roundTripKeepsEverything_data()
{
    QTest::addColumn<SpreadDefinition>("spread");
    QTest::newRow("plain") << sampleSpread();
    // The name mixes non-Latin characters, a character outside the Basic Multilingual Plane,
    // quotes and a backslash, all of which the JSON writer must escape and the reader restore.
    SpreadDefinition odd = sampleSpread(u"\u05e4\u05e8\u05d9\u05e1\u05d4 \U0001F52E \"quoted\" \\slash"_s);
    odd.description = u"Line one\nline two\r\n\ttabbed, \u0627\u0644\u0639\u0631\u0628\u064a\u0629 and \U0001F319"_s;
    odd.positions[0].title = u"<b>not markup</b> & {\"json\": true}"_s;
    // With a character outside the Basic Multilingual Plane at the end, the length in QString's
    // UTF-16 units is exactly kMaxSpreadTextLength, and the text ends on a surrogate pair.
    odd.positions[1].meaning = QString(kMaxSpreadTextLength - 2, u'x') + u"\U0001F52E"_s;
    odd.positions[2].meaning = QString(kMaxSpreadTextLength, u'\u05d0');
    // An empty title has to survive the round trip as empty.
    odd.positions[2].title = QString();
    QTest::newRow("odd text: newlines, right-to-left, emoji, 4000 characters") << odd;
    SpreadDefinition wide = sampleSpread(u"Whole deck"_s, kMaxSpreadPositions);
    // The last place lies at the largest allowed coordinate on both axes.
    wide.positions.last().originTwips = QPoint(kMaxSpreadCoordinateTwips, kMaxSpreadCoordinateTwips);
    QTest::newRow("78 positions, the farthest place") << wide;
    SpreadDefinition longest = sampleSpread(QString(kMaxSpreadNameLength, u'\x01'), kMaxSpreadPositions);
    longest.description = QString(kMaxSpreadTextLength, u'\x1f');
    for (SpreadPlace &place : longest.positions)
        place.title = place.meaning = QString(kMaxSpreadTextLength, u'\x02');
    QTest::newRow("the largest spread, every character escaped") << longest;
    // builtIn is cleared so the copy is a user spread; the sideways crossing card is what this row
    // carries through the file.
    SpreadDefinition celtic = *BuiltInSpread(kCelticCross);
    celtic.builtIn.reset();
    QTest::newRow("a copy of the Celtic Cross, crossing card sideways") << celtic;
}

// A spread written to a file reads back equal, through the bytes and through a file.
void tst_SpreadFile::roundTripKeepsEverything()
{
    QFETCH(SpreadDefinition, spread);
    const QByteArray bytes = SpreadToFileBytes(spread);
    const SpreadFileRead fromBytes = SpreadFromFileBytes(bytes);
    QVERIFY2(fromBytes.spread, qPrintable(fromBytes.error));
    QVERIFY(fromBytes.error.isEmpty());
    QCOMPARE(*fromBytes.spread, spread);

    TestFolder folder(false);
    const QString path = folder.filePath(u"shared.kspread"_s);
    // WriteSpreadFile returns std::nullopt on success.
    QCOMPARE(WriteSpreadFile(path, spread), std::nullopt);
    const SpreadFileRead fromFile = ReadSpreadFile(path);
    QVERIFY2(fromFile.spread, qPrintable(fromFile.error));
    QCOMPARE(*fromFile.spread, spread);
    // Only the written file remains: no temporary or backup file is left beside it.
    QCOMPARE(entries(folder.path()), QStringList{u"shared.kspread"_s});
}

void tst_SpreadFile::badFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // a part of the sentence that says why

    // The reason column holds a piece of the expected error sentence, not the whole sentence.
    const QString damaged = u"damaged"_s;
    const QString offTable = u"off the table"_s;
    const QByteArray whole = SpreadToFileBytes(sampleSpread());
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n not a spread at all") << u"not a Kesto spread file"_s;
    QTest::newRow("empty") << QByteArray() << u"not a Kesto spread file"_s;
    QTest::newRow("truncated") << whole.left(whole.size() / 2) << u"not a Kesto spread file"_s;
    QTest::newRow("a list, not an object") << QByteArray("[1, 2, 3]") << u"not a Kesto spread file"_s;
    QTest::newRow("another format's name")
        << edited(Level::Document, u"format"_s, u"other-spread"_s) << u"not a Kesto spread file"_s;
    // The store's own format name is refused as a single-spread file, just like any other name.
    QTest::newRow("the store's format") << edited(Level::Document, u"format"_s, u"kesto-spreads"_s)
                                        << u"not a Kesto spread file"_s;
    // Version 2 is reported as coming from a newer Kesto; a missing, text or fractional version is
    // reported as unknown.
    QTest::newRow("newer version") << edited(Level::Document, u"version"_s, 2) << u"newer version of Kesto"_s;
    QTest::newRow("no version") << edited(Level::Document, u"version"_s, QJsonValue::Undefined) << u"which version"_s;
    QTest::newRow("version as text") << edited(Level::Document, u"version"_s, u"1"_s) << u"which version"_s;
    QTest::newRow("version 1.5") << edited(Level::Document, u"version"_s, 1.5) << u"which version"_s;
    QTest::newRow("no spread") << edited(Level::Document, u"spread"_s, 7) << damaged;
    QTest::newRow("name missing") << edited(Level::Spread, u"name"_s, QJsonValue::Undefined) << damaged;
    QTest::newRow("name a number") << edited(Level::Spread, u"name"_s, 12) << damaged;
    QTest::newRow("description a list") << edited(Level::Spread, u"description"_s, QJsonArray()) << damaged;
    QTest::newRow("positions an object") << edited(Level::Spread, u"positions"_s, QJsonObject()) << damaged;
    QTest::newRow("title missing") << edited(Level::Position, u"title"_s, QJsonValue::Undefined) << damaged;
    QTest::newRow("meaning true") << edited(Level::Position, u"meaning"_s, true) << damaged;
    QTest::newRow("joined neither way") << edited(Level::Position, u"join"_s, u"beside"_s) << damaged;
    QTest::newRow("sideways as text") << edited(Level::Position, u"sideways"_s, u"yes"_s) << damaged;
    QTest::newRow("x missing") << edited(Level::Position, u"x"_s, QJsonValue::Undefined) << damaged;
    QTest::newRow("x as text") << edited(Level::Position, u"x"_s, u"100"_s) << damaged;
    QTest::newRow("x negative") << edited(Level::Position, u"x"_s, -100) << offTable;
    QTest::newRow("y huge") << edited(Level::Position, u"y"_s, double(kMaxSpreadCoordinateTwips) + 1) << offTable;
    // replace changes y in every position, since all three sample places lie in the first row at y
    // 0. 1e300 parses but is far off the table; 1e999 is expected to count as damage; NaN is not
    // valid JSON, so the file is not recognised at all.
    QTest::newRow("y beyond any integer") << QByteArray(whole).replace("\"y\": 0", "\"y\": 1e300") << offTable;
    QTest::newRow("y beyond any double") << QByteArray(whole).replace("\"y\": 0", "\"y\": 1e999") << damaged;
    QTest::newRow("y not a number") << QByteArray(whole).replace("\"y\": 0", "\"y\": NaN")
                                    << u"not a Kesto spread file"_s;
    QTest::newRow("empty name") << edited(Level::Spread, u"name"_s, u"  "_s) << u"has no name"_s;
    QTest::newRow("no positions") << edited(Level::Spread, u"positions"_s, QJsonArray()) << u"has no positions"_s;
    // Counts over the limit are named in the message, up to 100000; the million-position text is
    // expected to be refused for its byte size instead.
    QTest::newRow("79 positions") << withPositions(kMaxSpreadPositions + 1) << u"79 positions"_s;
    QTest::newRow("100,000 positions") << withPositions(100000) << u"100000 positions"_s;
    QTest::newRow("a million positions") << withPositions(1000000) << u"larger than"_s;
    QTest::newRow("meaning of 4001 characters")
        << edited(Level::Position, u"meaning"_s, QString(kMaxSpreadTextLength + 1, u'm')) << u"longer than"_s;
    // The 10 MB description is expected to be refused for the file's size, not by the
    // 4000-character text rule.
    QTest::newRow("10 MB description") << edited(Level::Spread, u"description"_s, QString(10 * 1024 * 1024, u'd'))
                                       << u"larger than"_s;
    // Two hundred thousand opening brackets and nothing else must be refused as not a spread file.
    QTest::newRow("deeply nested") << QByteArray(200000, '[') << u"not a Kesto spread file"_s;
}

// Every bad file is refused with one sentence saying why, read from bytes or from a file.
void tst_SpreadFile::badFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TestFolder folder(false);
    folder.writeFile(u"bad.kspread"_s, bytes);
    // Both readers are tried on the same bytes, so the two ways of reading must agree on every
    // row.
    for (const SpreadFileRead &read : {SpreadFromFileBytes(bytes), ReadSpreadFile(folder.filePath(u"bad.kspread"_s))}) {
        QVERIFY(!read.spread);
        QVERIFY2(read.error.contains(reason), qPrintable(read.error));
        QVERIFY(read.error.endsWith(u'.'));
        QVERIFY(!read.error.contains(u'\n'));
    }
    // A refused read leaves the file's bytes as they were.
    QCOMPARE(readAll(folder.filePath(u"bad.kspread"_s)), bytes);
}

void tst_SpreadFile::notARegularFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("fifo") << u"fifo"_s;
    QTest::newRow("link to a fifo") << u"link to fifo"_s;
    QTest::newRow("sparse file of 100 MB") << u"sparse"_s;
}

// Nothing but a regular file within the size limit is read; a FIFO is never waited on.
void tst_SpreadFile::notARegularFileIsRefused()
{
    QFETCH(QString, kind);
    TestFolder folder(false);
    const QString path = folder.filePath(u"x.kspread"_s);
    // The watch exists in every row, so rows that make no FIFO also check that its unblocked count
    // stays 0.
    FifoWatch watch;
    if (kind == u"folder") {
        folder.makeFolder(u"x.kspread"_s);
    } else if (kind == u"fifo") {
        QVERIFY(watch.make(path));
    } else if (kind == u"link to fifo") {
        QVERIFY(watch.make(folder.filePath(u"pipe"_s)));
        // A symbolic link to a FIFO stands in the file's place.
        QVERIFY(QFile::link(folder.filePath(u"pipe"_s), path));
    } else if (kind == u"sparse") {
        QFile file(path);
        // resize extends the new, empty file to 100 MB without writing any data.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(100LL * 1024 * 1024));
    }
    const SpreadFileRead read = ReadSpreadFile(path);
    QVERIFY(!read.spread);
    QVERIFY(!read.error.isEmpty());
    QVERIFY(!read.error.contains(u'\n'));
    QCOMPARE(watch.unblocked(), 0);
}

// The store keeps the user's spreads (never a built-in one) and reads them back; the folder
// and the file Kesto makes are the user's alone.
void tst_SpreadFile::storeRoundTrip()
{
    TestFolder user(false);
    // The nested folder does not exist before the save; the mode check after the save shows it was
    // made, with mode 0700.
    const QString folder = user.filePath(u"share/kesto"_s);
    SpreadDefinition odd = sampleSpread(u"\U0001F52E Wheel"_s, kMaxSpreadPositions);
    odd.positions[5].meaning = u"Two\nlines \u05e9\u05dc\u05d5\u05dd"_s;
    const QList<SpreadDefinition> mine{sampleSpread(), odd};
    {
        UserSpreadStore store(folder);
        QVERIFY(store.load());
        QVERIFY(store.spreads().isEmpty());
        // Loading when no file exists succeeds with an empty list and creates nothing.
        QVERIFY(!QFileInfo::exists(store.path()));
        // The built-in spread passed to save is dropped, and spreads() then holds only the user's
        // two.
        QVERIFY2(store.save(QList<SpreadDefinition>{*BuiltInSpread(kOneCard)} + mine),
                 qPrintable(store.problemMessage()));
        QCOMPARE(store.spreads(), mine);
    }
    // The modes are checked after the store has been destroyed, so they reflect what the save left
    // on disk.
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(modeOf(folder + u"/"_s + UserSpreadStore::fileName()), mode_t(0600));
    QCOMPARE(entries(folder), QStringList{UserSpreadStore::fileName()});

    UserSpreadStore again(folder);
    QVERIFY2(again.load(), qPrintable(again.problemMessage()));
    QCOMPARE(again.spreads(), mine);
    QVERIFY(again.problemMessage().isEmpty());
    // Saving an empty list succeeds and loads back empty.
    QVERIFY(again.save({}));
    QVERIFY(again.load());
    QVERIFY(again.spreads().isEmpty());
}

// Permissions the user set on the folder and the file stay as they were after a save, and
// a file the user made read-only is read and left alone.
void tst_SpreadFile::storeKeepsPermissionsTheUserSet()
{
    TestFolder user(false);
    const QString folder = user.filePath(u"kesto"_s);
    QVERIFY(QDir().mkdir(folder));
    // The folder already exists with mode 0750; the save leaves that mode as it is rather than
    // narrowing it to 0700.
    setMode(folder, 0750);
    UserSpreadStore store(folder);
    QVERIFY(store.save({sampleSpread()}));
    QCOMPARE(modeOf(folder), mode_t(0750));
    setMode(store.path(), 0640);
    QVERIFY(store.save({sampleSpread(u"Other"_s)}));
    QCOMPARE(modeOf(store.path()), mode_t(0640));

    // With the file at 0400, loading still works but saving is refused with a message about being
    // read-only; the contents, the mode and the folder listing all stay the same.
    setMode(store.path(), 0400);
    const QByteArray before = readAll(store.path());
    QVERIFY(store.load());
    QCOMPARE(store.spreads().size(), 1);
    QVERIFY(!store.save({sampleSpread(u"Third"_s)}));
    QVERIFY(store.problemMessage().contains(u"read-only"_s));
    QCOMPARE(readAll(store.path()), before);
    QCOMPARE(modeOf(store.path()), mode_t(0400));
    QCOMPARE(entries(folder), QStringList{UserSpreadStore::fileName()});
}

// A list that could not be read back whole is never written, and the file stays as it was.
void tst_SpreadFile::storeRefusesWhatCannotBeKept()
{
    TestFolder user(false);
    UserSpreadStore store(user.path());
    QVERIFY(store.save({sampleSpread()}));
    const QByteArray before = readAll(store.path());
    QList<SpreadDefinition> tooMany;
    // Builds 1001 one-position spreads for the too-many row.
    for (int i = 0; i <= 1000; ++i)
        tooMany.append(sampleSpread(u"Spread %1"_s.arg(i), 1));
    // The refused lists are two names that match once case and trailing blanks are ignored, a
    // built-in's name, a spread over the position limit, and the 1001 spreads.
    for (const QList<SpreadDefinition> &bad :
         {QList<SpreadDefinition>{sampleSpread(u"Twin"_s), sampleSpread(u"twin "_s)},
          QList<SpreadDefinition>{sampleSpread(u"Celtic Cross"_s)},
          QList<SpreadDefinition>{sampleSpread(u"Huge"_s, kMaxSpreadPositions + 1)}, tooMany}) {
        QVERIFY(!store.save(bad));
        QVERIFY(!store.problemMessage().isEmpty());
        QCOMPARE(readAll(store.path()), before);
    }
    // Refused saves leave spreads() at the last list that was saved.
    QCOMPARE(store.spreads(), QList<SpreadDefinition>{sampleSpread()});
}

void tst_SpreadFile::damagedStoreIsMovedAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    // Wraps a spreads array in the store's document, with format "kesto-spreads" and version 1.
    const auto store = [](const QJsonArray &spreads) {
        return QJsonDocument(QJsonObject{{u"format"_s, u"kesto-spreads"_s}, {u"version"_s, 1}, {u"spreads"_s, spreads}})
            .toJson();
    };
    // A store entry has the form of the "spread" object inside a single-spread file.
    const QJsonObject one
        = QJsonDocument::fromJson(SpreadToFileBytes(sampleSpread())).object().value(u"spread"_s).toObject();
    const QByteArray whole = store({one});
    QJsonObject huge = one;
    QJsonArray positions;
    // kMaxSpreadPositions + 1 copies of the first position make a spread one position over the
    // limit.
    for (int i = 0; i <= kMaxSpreadPositions; ++i)
        positions.append(one.value(u"positions"_s).toArray().first());
    huge.insert(u"positions"_s, positions);
    // The length is given explicitly because the text starts with a zero byte, where a C-string
    // constructor would stop.
    QTest::newRow("garbage") << u"file"_s << QByteArray("\0\1\2 this is no list of spreads", 30);
    QTest::newRow("truncated") << u"file"_s << whole.left(whole.size() - 20);
    QTest::newRow("a spread file in its place") << u"file"_s << SpreadToFileBytes(sampleSpread());
    QTest::newRow("spreads not a list") << u"file"_s
                                        << QByteArray(R"({"format":"kesto-spreads","version":1,"spreads":{}})");
    // One sound spread beside one over-limit spread: the test expects the whole file to be moved
    // aside and the list to start empty.
    QTest::newRow("a spread of 79 positions") << u"file"_s << store({one, huge});
    QTest::newRow("folder") << u"folder"_s << QByteArray();
    QTest::newRow("fifo") << u"fifo"_s << QByteArray();
    QTest::newRow("link to a sound list elsewhere") << u"link"_s << whole;
    QTest::newRow("link that leads nowhere") << u"dangling"_s << QByteArray();
}

// Whatever stands at the store's name and is no list of Kesto's spreads is moved aside under
// a dated name the message gives, never deleted; the user's other files and whatever a link
// leads to are untouched; the list starts empty and the next save makes a sound file.
void tst_SpreadFile::damagedStoreIsMovedAside()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    TestFolder user(false);
    const QString folder = user.filePath(u"kesto"_s);
    QVERIFY(QDir().mkdir(folder));
    // The journal file in the same folder must come through the move aside untouched.
    user.writeFile(u"kesto/journal.sqlite"_s, "the user's journal");
    // elsewhere.json is the link target in the link row; its bytes and its 0644 mode are checked
    // afterwards.
    user.writeFile(u"elsewhere.json"_s, bytes);
    setMode(user.filePath(u"elsewhere.json"_s), 0644);
    UserSpreadStore store(folder);
    FifoWatch watch;
    if (kind == u"file")
        user.writeFile(u"kesto/"_s + UserSpreadStore::fileName(), bytes);
    else if (kind == u"folder")
        user.writeFile(u"kesto/"_s + UserSpreadStore::fileName() + u"/inside.txt"_s, "kept");
    else if (kind == u"fifo")
        QVERIFY(watch.make(store.path()));
    else if (kind == u"link")
        QVERIFY(QFile::link(user.filePath(u"elsewhere.json"_s), store.path()));
    else
        QVERIFY(QFile::link(user.filePath(u"nowhere.json"_s), store.path()));

    // Unlike a newer store, damage leaves the store writable, because the damaged file has been
    // moved out of the way.
    QVERIFY(!store.load());
    QVERIFY(store.spreads().isEmpty());
    QVERIFY(!store.isReadOnly());
    const QString moved = store.movedAsidePath();
    // The moved name is the store's file name followed by ".unreadable-" and a suffix.
    QVERIFY(QFileInfo(moved).fileName().startsWith(UserSpreadStore::fileName() + u".unreadable-"_s));
    QVERIFY2(store.problemMessage().contains(moved), qPrintable(store.problemMessage()));
    QVERIFY(!store.problemMessage().contains(u'\n'));
    // What was moved is kept as it was: a file's bytes, a folder's contents, a FIFO that is still
    // no regular file, and a link moved as a link, not followed.
    if (kind == u"file")
        QCOMPARE(readAll(moved), bytes);
    else if (kind == u"folder")
        QCOMPARE(readAll(moved + u"/inside.txt"_s), QByteArray("kept"));
    else if (kind == u"fifo")
        QVERIFY(QFileInfo(moved).exists() && !QFileInfo(moved).isFile());
    else
        QVERIFY(QFileInfo(moved).isSymLink());
    QCOMPARE(watch.unblocked(), 0);
    QCOMPARE(readAll(folder + u"/journal.sqlite"_s), QByteArray("the user's journal"));
    QCOMPARE(readAll(user.filePath(u"elsewhere.json"_s)), bytes);
    QCOMPARE(modeOf(user.filePath(u"elsewhere.json"_s)), mode_t(0644));

    // The next save writes a regular file at the store's path and leaves the former link target
    // unchanged.
    QVERIFY(store.save({sampleSpread()}));
    QVERIFY(!QFileInfo(store.path()).isSymLink() && QFileInfo(store.path()).isFile());
    QCOMPARE(readAll(user.filePath(u"elsewhere.json"_s)), bytes);
    QVERIFY(store.load());
    QCOMPARE(store.spreads().size(), 1);
}

// An empty file is no damage: it holds no spreads, stays where it is, and takes the next save.
void tst_SpreadFile::emptyFileHoldsNoSpreads()
{
    TestFolder user(false);
    // The store file exists but has zero bytes.
    user.writeFile(UserSpreadStore::fileName(), QByteArray());
    UserSpreadStore store(user.path());
    QVERIFY(store.load());
    QVERIFY(store.spreads().isEmpty() && store.movedAsidePath().isEmpty() && store.problemMessage().isEmpty());
    QVERIFY(store.save({sampleSpread()}));
    // The save replaces the empty file, and nothing else is left in the folder.
    QCOMPARE(entries(user.path()), QStringList{UserSpreadStore::fileName()});
}

// A stored spread whose name another one (or a built-in one) has is kept under a numbered name.
void tst_SpreadFile::clashingNamesAreNumberedOnLoad()
{
    TestFolder user(false);
    QJsonArray spreads;
    // "Celtic Cross" clashes with a built-in, and " twin" with "Twin" once case and blanks are
    // ignored.
    for (const QString &name : {u"Celtic Cross"_s, u"Twin"_s, u" twin"_s})
        spreads.append(QJsonDocument::fromJson(SpreadToFileBytes(sampleSpread(name))).object().value(u"spread"_s));
    user.writeFile(
        UserSpreadStore::fileName(),
        QJsonDocument(QJsonObject{{u"format"_s, u"kesto-spreads"_s}, {u"version"_s, 1}, {u"spreads"_s, spreads}})
            .toJson());
    UserSpreadStore store(user.path());
    QVERIFY2(store.load(), qPrintable(store.problemMessage()));
    QStringList names;
    for (const SpreadDefinition &spread : store.spreads())
        names.append(spread.listName);
    // The first holder of a name keeps it, and later ones are numbered; the leading blank is
    // trimmed, giving "twin (2)".
    QCOMPARE(names, (QStringList{u"Celtic Cross (2)"_s, u"Twin"_s, u"twin (2)"_s}));
    QVERIFY(store.movedAsidePath().isEmpty());
}

// A newer Kesto's list is its own: not shown, not moved, not written over.
void tst_SpreadFile::newerStoreIsLeftAsItIs()
{
    TestFolder user(false);
    // Version 7 with an extra member stands for a list written by a newer Kesto.
    const QByteArray newer = R"({"format":"kesto-spreads","version":7,"spreads":[],"more":"to come"})";
    user.writeFile(UserSpreadStore::fileName(), newer);
    UserSpreadStore store(user.path());
    QVERIFY(!store.load());
    // The store turns read-only, so the save below is refused and the file stays byte for byte as
    // it was.
    QVERIFY(store.isReadOnly());
    QVERIFY(store.problemMessage().contains(u"newer version"_s));
    QVERIFY(store.movedAsidePath().isEmpty());
    QVERIFY(!store.save({sampleSpread()}));
    QCOMPARE(readAll(store.path()), newer);
    QCOMPARE(entries(user.path()), QStringList{UserSpreadStore::fileName()});
}

// A symbolic link put in the file's place after loading is not written through.
void tst_SpreadFile::storeNeverWritesThroughALink()
{
    TestFolder user(false);
    const QString folder = user.filePath(u"kesto"_s);
    UserSpreadStore store(folder);
    QVERIFY(store.load());
    QVERIFY(store.save({sampleSpread()}));
    // The link replaces the file after a successful load and save, so the save must check the path
    // again rather than trust what it found before.
    QVERIFY(QFile::remove(store.path()));
    user.writeFile(u"target.txt"_s, "someone else's file");
    QVERIFY(QFile::link(user.filePath(u"target.txt"_s), store.path()));
    QVERIFY(!store.save({sampleSpread(u"Other"_s)}));
    QVERIFY(store.problemMessage().contains(u"symbolic link"_s));
    QCOMPARE(readAll(user.filePath(u"target.txt"_s)), QByteArray("someone else's file"));
    // The refused save leaves the link in place.
    QVERIFY(QFileInfo(store.path()).isSymLink());
}

void tst_SpreadFile::examplesImport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::newRow("Horseshoe") << u"horseshoe"_s << u"Horseshoe"_s << 7;
    QTest::newRow("Astrological Wheel") << u"astrological-wheel"_s << u"Astrological Wheel"_s << 12;
    QTest::newRow("Relationship") << u"relationship"_s << u"Relationship"_s << 6;
    QTest::newRow("Year Ahead") << u"year-ahead"_s << u"Year Ahead"_s << 13;
}

// Each shipped example imports as a spread of its own that can be saved beside the built-in
// ones: every position has a title and a meaning, lies on the grid within the table's width,
// and no two cards overlap.
void tst_SpreadFile::examplesImport()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(int, count);
    const QString folder = ExampleSpreadsFolder(qEnvironmentVariable("KESTO_SOURCE_DIR") + u"/content"_s);
    // The path is the folder, the base name, a dot and kSpreadFileSuffix, converted from its
    // UTF-16 form.
    const SpreadFileRead read = ReadSpreadFile(folder + u"/"_s + file + u"."_s + QString::fromUtf16(kSpreadFileSuffix));
    QVERIFY2(read.spread, qPrintable(read.error));
    const SpreadDefinition &spread = *read.spread;
    QCOMPARE(spread.listName, name);
    QCOMPARE(spread.cardCount(), count);
    QVERIFY(!spread.isBuiltIn());
    QVERIFY(!spread.description.isEmpty());
    // With no other spreads given, a check that passes means the example keeps every limit and
    // shares no name with a built-in spread.
    const SpreadCheck check = CheckSpread(spread, {});
    QVERIFY2(check.ok(), qPrintable(check.message));
    for (int p = 1; p <= count; ++p) {
        const SpreadPlace &place = spread.positions.at(p - 1);
        // Titles start with "Card n - ", where n is the 1-based position.
        QVERIFY(place.title.startsWith(u"Card %1 - "_s.arg(p)));
        QVERIFY(!place.meaning.isEmpty());
        // Snapping leaves the origin unchanged only if it already lies on the grid.
        QCOMPARE(SnapToGrid(place.originTwips), place.originTwips);
        QVERIFY(spread.boxTwips(p).right() < kCardTableWidthTwips);
        // Starting q at p + 1 checks each pair of cards once.
        for (int q = p + 1; q <= count; ++q)
            QVERIFY2(!spread.boxTwips(p).intersects(spread.boxTwips(q)), qPrintable(u"%1 and %2"_s.arg(p).arg(q)));
    }
}

QTEST_GUILESS_MAIN(tst_SpreadFile)
#include "tst_spreadfile.moc"
