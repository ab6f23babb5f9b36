/*
 * Qt Test cases for the dictionary code. They cover reading the keyword list and links from the
 * installed SQLite file, prefix and wildcard matching, and the panel handlers that each return a
 * DictionaryAction. They also cover merging a chosen update file into the installed file, or into
 * a per-user copy through DictionaryStore. The helpers in the anonymous namespace build fixture
 * files with plain SQL on QSQLITE connections of their own, read rows back in rowid order and hash
 * whole files, so a test can prove a file is unchanged byte for byte. Each test works in a fresh
 * TestFolder; the kill and full-disk cases drive a separate helper program and read its one-line
 * report.
 */
#include "testfolder.h"

#include "core/dictionary/dictdb.h"
#include "core/dictionary/dictmerge.h"
#include "core/dictionary/dictsearch.h"
#include "core/dictionary/dictstore.h"
#include "core/reading/deck.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/stat.h>

using namespace kesto;
using namespace Qt::StringLiterals;
using kesto::test::TestFolder;

namespace {

// ---- Fixtures: dictionary files written and read back with plain SQL ---------------------

struct Row
{
    // QVariant rather than QString, so that a default-constructed value binds SQL NULL; merge_data
    // relies on this for a missing keyword, address or Names.
    QVariant key;
    QVariant link;
    // Every fixture row carries "tarot" unless a test sets another value. merge_data shows that
    // any other value, including "Tarot" or NULL, makes the merge treat the row as foreign.
    QVariant names = QStringLiteral("tarot");
};

// Runs statements on a file through a connection of its own (creating the file).
void runSql(const QString &path, const QStringList &statements, const QList<Row> &rows = {})
{
    // A fixed connection name is safe only because the connection is removed before the function
    // returns. The inner scope destroys the QSqlDatabase and QSqlQuery handles first, since
    // removeDatabase expects no live handle on that name.
    const QString name = QStringLiteral("fixture");
    {
        // The QSQLITE driver creates the file when it does not exist, so this helper both creates
        // fixtures and runs extra statements on existing ones.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        // All rows go into one transaction, so the 120000-row fixtures cost a single commit rather
        // than one per row.
        if (!rows.isEmpty()) {
            QVERIFY(db.transaction());
            // The prepared INSERT names its columns, so it works only on a table that has Key,
            // Link and Names, whatever their order. It is prepared once and rebound for each row.
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO tarot (\"Key\", \"Link\", \"Names\") VALUES (?, ?, ?)")));
            for (const Row &row : rows) {
                q.bindValue(0, row.key);
                q.bindValue(1, row.link);
                q.bindValue(2, row.names);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            QVERIFY(db.commit());
        }
    }
    // Removing the connection here keeps QSqlDatabase::connectionNames() empty. Tests that compare
    // it with an empty list would otherwise see this fixture's name.
    QSqlDatabase::removeDatabase(name);
}

// Three TEXT columns in the order Key, Link, Names. Fixtures that need another layout write their
// own CREATE TABLE.
QString plainTable() { return QStringLiteral("CREATE TABLE tarot (\"Key\" TEXT, \"Link\" TEXT, \"Names\" TEXT)"); }

// The file must not already hold a tarot table, since CREATE TABLE fails on a second run against
// the same path.
void writeDictionary(const QString &path, const QList<Row> &rows) { runSql(path, {plainTable()}, rows); }

// Key|Link|Names of every row in storage order; NULL shows as "<null>".
QStringList tableRows(const QString &path)
{
    // Reading back goes through a separate connection name, so it never collides with a fixture
    // connection that is still open.
    QStringList out;
    const QString name = QStringLiteral("readback");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only opening means a missing path fails instead of being created, so a readback
        // cannot itself add a file that a later hash or directory listing would see.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return {QStringLiteral("<cannot open>")};
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT \"Key\", \"Link\", \"Names\" FROM tarot ORDER BY rowid")))
            return {QStringLiteral("<cannot read>")};
        auto text = [&q](int i) { return q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString(); };
        while (q.next())
            out.append(text(0) + u'|' + text(1) + u'|' + text(2));
    }
    // The connection is removed after its scope closes, for the same reason as in runSql.
    QSqlDatabase::removeDatabase(name);
    return out;
}

// SHA-256 of the whole file. Equal hashes before and after an action show that not a byte changed.
// Two "<missing>" results show that the file was not created.
QByteArray fileHash(const QString &path)
{
    // The regular-file check comes before opening, because opening a FIFO for reading waits for a
    // writer and would hang the test.
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
        return QByteArrayLiteral("<not a regular file>"); // opening a FIFO would block
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Content the tests expect the dictionary code to reject as a dictionary. It is used for the
// "picture" rows of both the installed-file and the chosen-file tables.
QByteArray jpegBytes()
{
    return QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffdb004300080606070605080707")
        + QByteArray(200, '\x11') + QByteArray::fromHex("ffd9");
}

// The installed dictionary used by the search tests, in this storage order.
const QList<Row> &searchRows()
{
    // The order matters. "Ace of Cups" comes before "ace of cups", so Display takes ace-1. The
    // empty key sits at index 5, and "Émile" covers non-ASCII case folding.
    static const QList<Row> rows = {
        {QStringLiteral("Tower"), QStringLiteral("https://t.example/tower")},
        {QStringLiteral("The Tower"), QStringLiteral("https://t.example/the-tower")},
        {QStringLiteral("Wheel Fortune"), QStringLiteral("https://t.example/wheel")},
        {QStringLiteral("Master"), QStringLiteral("https://t.example/master")},
        {QStringLiteral("Ace of Cups"), QStringLiteral("https://t.example/ace-1")},
        {QStringLiteral(""), QStringLiteral("https://t.example/blank")},
        {QStringLiteral("ace of cups"), QStringLiteral("https://t.example/ace-2")},
        {QStringLiteral("Émile"), QStringLiteral("https://t.example/emile")},
    };
    return rows;
}

// All eight keys in storage order, the empty one included; this is what handlers return when they
// list every key.
QStringList searchKeys()
{
    QStringList keys;
    for (const Row &row : searchRows())
        keys.append(row.key.toString());
    return keys;
}

// Seven keys. The wildcard tests expect this list because an empty key never wildcard-matches,
// even against a pattern that is empty once its asterisks are gone.
QStringList nonEmptyKeys()
{
    QStringList keys = searchKeys();
    // The stored blank key comes back from toString() as an empty string. removeAll compares by
    // value, so it matches QString() and is dropped.
    keys.removeAll(QString());
    return keys;
}

// One handler's result as text, so a failing comparison shows every part.
QString describe(const DictionaryAction &a)
{
    // An optional that holds nothing prints as "unchanged" and an engaged empty list prints as
    // "list=[]". This keeps "leave the list" and "clear the list" apart in expectations.
    QStringList parts;
    parts << (a.keywords ? QStringLiteral("list=[") + a.keywords->join(u',') + u']' : QStringLiteral("list unchanged"));
    parts << (a.keyText ? QStringLiteral("text=") + *a.keyText : QStringLiteral("text unchanged"));
    parts << (a.dictionaryLink ? QStringLiteral("link=") + *a.dictionaryLink : QStringLiteral("link unchanged"));
    // The message and browser step are printed as their integer values, so a mismatch shows which
    // enumerator came back.
    parts << QStringLiteral("message=") + QString::number(int(a.message));
    parts << QStringLiteral("browser=") + QString::number(int(a.browser)) + u' ' + a.address;
    return parts.join(QStringLiteral("; "));
}

// Lets one data table drive all five panel entry points through the same test function.
enum class Handler { Enter, Search, Display, DoubleClick, TextChanged };

DictionaryAction run(Handler handler, const DictionaryPanel &panel)
{
    switch (handler) {
    case Handler::Enter:
        return EnterPressed(panel);
    case Handler::Search:
        return SearchClicked(panel);
    case Handler::Display:
        return DisplayClicked(panel);
    case Handler::DoubleClick:
        return KeywordDoubleClicked(panel);
    case Handler::TextChanged:
        return KeyTextChanged(panel);
    }
    // Reached only for a value outside the enumerators, since each case returns.
    return {};
}

// The defaults describe an action that changes nothing but the list and the message: no browser
// step, an empty address, and the link and key text left as they were. The link comes before the
// text among the parameters.
DictionaryAction expect(std::optional<QStringList> keywords, DictMessage message,
                        BrowserStep browser = BrowserStep::None, const QString &address = {},
                        std::optional<QString> link = std::nullopt, std::optional<QString> text = std::nullopt)
{
    DictionaryAction a;
    a.keywords = std::move(keywords);
    a.message = message;
    a.browser = browser;
    a.address = address;
    a.dictionaryLink = std::move(link);
    a.keyText = std::move(text);
    return a;
}

// This assumes the installed file keeps its earlier rows first in rowid order; merge checks that
// assumption separately before trusting the slice.
QStringList newRows(const QString &path, const QStringList &before) { return tableRows(path).mid(before.size()); }

} // namespace

// Registering these types lets QTest::addColumn and QFETCH carry them in data tables.
Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(SearchKind)
Q_DECLARE_METATYPE(DictionaryAction)
Q_DECLARE_METATYPE(MergeOutcome)
Q_DECLARE_METATYPE(MergeLimits)

class tst_DictDb : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each slot ending in _data fills a table. QtTest runs the slot of the same name without that
    // suffix once per row.
    void readsTheDictionaryColumnsInFileOrder();
    void matching_data();
    void matching();
    void actions_data();
    void actions();
    void searchWithEmptyDictionaryKeepsTheList();
    void lockedDictionaryIsInUse_data();
    void lockedDictionaryIsInUse();
    void unusableInstalledFile_data();
    void unusableInstalledFile();
    void walModeDictionary_data();
    void walModeDictionary();
    void merge_data();
    void merge();
    void mergeIntoItself();
    void unusableChosenFile_data();
    void unusableChosenFile();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void mergeOfAnySize();
    void killedMergeKeepsAllOrNone_data();
    void killedMergeKeepsAllOrNone();
    void fullDiskLeavesTheFileAsItWas();
    void mergeReadsWithinLimits_data();
    void mergeReadsWithinLimits();
    void chosenFileStaysAsItWas_data();
    void chosenFileStaysAsItWas();
    void userCopyIgnoresEarlierAttempts();
    void userCopyThatFailsItsCheckIsNotSaved();
    void shippedDictionary();
};

// The table puts the columns in another order and adds two unrelated ones. The dictionary code
// must therefore find Key and Link by name, not by position.
void tst_DictDb::readsTheDictionaryColumnsInFileOrder()
{
    // Columns in another order, one extra column, keys not sorted.
    TestFolder folder;
    // A fresh folder gives each test its own installed dictionary path.
    const QString path = InstalledDictionaryPath(folder.path());
    runSql(path,
           {QStringLiteral("CREATE TABLE tarot (Id INTEGER, \"Link\" TEXT, Notes TEXT, "
                           "\"Names\" TEXT, \"Key\" TEXT)"),
            QStringLiteral("INSERT INTO tarot VALUES (1, 'https://x/z', 'n', 'tarot', 'Zodiac')"),
            QStringLiteral("INSERT INTO tarot VALUES (2, 'https://x/a', 'n', 'tarot', 'Arcana')"),
            QStringLiteral("INSERT INTO tarot VALUES (3, 'https://x/m', 'n', 'tarot', 'Moon')")});
    // The list follows rowid order (Zodiac, Arcana, Moon), not alphabetical order.
    QCOMPARE(ReadKeywordList(folder.path()),
             (QStringList{QStringLiteral("Zodiac"), QStringLiteral("Arcana"), QStringLiteral("Moon")}));
    // Looking up "arcana" finds the key "Arcana", so the lookup ignores case. value_or turns a
    // miss into an empty string that QCOMPARE can print.
    QCOMPARE(FindLinkOfKey(folder.path(), QStringLiteral("arcana")).value_or(QString()), QStringLiteral("https://x/a"));
    // Every action's connection is gone when the action ends.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void tst_DictDb::matching_data()
{
    // kind chooses between the prefix and wildcard pattern builders; key is the stored keyword and
    // text is what the user typed.
    QTest::addColumn<SearchKind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");

    const auto exact = SearchKind::Exact;
    const auto wild = SearchKind::WildCard;
    // "TOWER" folds to the start of "Tower".
    QTest::newRow("prefix ignores case") << exact << u"Tower"_s << u"TOWER"_s << true;
    // Exact mode matches only from the first character, so "The Tower" is missed even though it
    // contains "tower".
    QTest::newRow("prefix is not a substring") << exact << u"The Tower"_s << u"TOWER"_s << false;
    // The typed text is trimmed to "the tow", which is a prefix of "The Tower" once case is
    // ignored.
    QTest::newRow("prefix text is trimmed") << exact << u"The Tower"_s << u"  the tow "_s << true;
    // A pattern longer than the key cannot be its prefix.
    QTest::newRow("key shorter than prefix") << exact << u"Sun"_s << u"sunday"_s << false;
    // Blanks trim to an empty prefix, and the empty key matches it.
    QTest::newRow("empty prefix matches empty key") << exact << u""_s << u"   "_s << true;
    // Case folding covers "É" as well as ASCII letters.
    QTest::newRow("prefix non-ASCII") << exact << u"Émile"_s << u"ÉMI"_s << true;
    // Wildcard mode accepts the text anywhere inside the key.
    QTest::newRow("wildcard substring") << wild << u"The Tower"_s << u"TOWER"_s << true;
    // The asterisks are deleted, leaving "ter", which occurs in "Master".
    QTest::newRow("asterisks are only removed") << wild << u"Master"_s << u"t*er"_s << true;
    // "Tower" holds no "ter". The row matches only if "*" stood for any run of characters, and the
    // expected false shows that it does not.
    QTest::newRow("asterisks are no glob") << wild << u"Tower"_s << u"t*er"_s << false;
    // The leading blank is kept, and "tower" has no blank before it.
    QTest::newRow("wildcard text is not trimmed") << wild << u"Tower"_s << u" tower"_s << false;
    // The kept blank is found in "The Tower", between the two words.
    QTest::newRow("wildcard keeps inner blank") << wild << u"The Tower"_s << u" tower"_s << true;
    // Removing every asterisk leaves an empty pattern, which occurs in any key that has text.
    QTest::newRow("only asterisks match any key") << wild << u"Ace"_s << u"***"_s << true;
    // The empty key is the exception: it fails even against the empty pattern.
    QTest::newRow("empty key never wildcard-matches") << wild << u""_s << u"***"_s << false;
}

// Each row builds its pattern from the typed text and then tests that one key against it.
void tst_DictDb::matching()
{
    QFETCH(SearchKind, kind);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    if (kind == SearchKind::Exact)
        QCOMPARE(PrefixMatches(key, PrefixPattern(text)), matches);
    else
        QCOMPARE(WildcardMatches(key, WildcardPattern(text)), matches);
}

void tst_DictDb::actions_data()
{
    // listed is how many rows the panel currently shows; several handlers answer differently when
    // it is zero.
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<SearchKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("selected"); // "" = no row selected
    QTest::addColumn<DictionaryAction>("expected");

    using H = Handler;
    using K = SearchKind;
    using M = DictMessage;
    using B = BrowserStep;
    // nullopt in an expectation means the handler leaves that part of the panel alone.
    const auto none = std::nullopt;
    const QStringList tower{u"Tower"_s};
    const QStringList towers{u"Tower"_s, u"The Tower"_s};

    // Blanks: Enter takes them as a search for everything, Search as an empty box.
    QTest::newRow("enter blanks lists every key")
        << H::Enter << K::Exact << u"  "_s << 3 << u""_s << expect(searchKeys(), M::None, B::ShowDictionary);
    // Search treats blanks as an empty box and leaves the list as it is.
    QTest::newRow("search blanks asks for a term")
        << H::Search << K::Exact << u"  "_s << 3 << u""_s << expect(none, M::EmptySearch);
    // Wildcard Enter lists seven keys, because the blank key never wildcard-matches. The box
    // becomes "", the text left after the asterisks are removed.
    QTest::newRow("enter *** lists every non-empty key")
        << H::Enter << K::WildCard << u"***"_s << 3 << u""_s
        << expect(nonEmptyKeys(), M::None, B::ShowDictionary, {}, u""_s);
    // Search lists the same keys but navigates to the raw typed text, asterisks included.
    QTest::newRow("search *** navigates to the text") << H::Search << K::WildCard << u"***"_s << 3 << u""_s
                                                      << expect(nonEmptyKeys(), M::None, B::Navigate, u"***"_s, u""_s);
    // " *** " loses only its asterisks and keeps two blanks. No key contains two blanks in a row,
    // so the list is cleared, NotFound is shown and the box becomes "  ".
    QTest::newRow("wildcard blanks are searched for") << H::Search << K::WildCard << u" *** "_s << 3 << u""_s
                                                      << expect(QStringList(), M::NotFound, B::None, {}, u"  "_s);

    // Exact mode finds only "Tower". The box keeps "TOWER", because exact searches do not rewrite
    // the text.
    QTest::newRow("enter TOWER prefix") << H::Enter << K::Exact << u"TOWER"_s << 0 << u""_s
                                        << expect(tower, M::None, B::ShowDictionary);
    // Wildcard mode also finds "The Tower", and the box is rewritten to the lowered pattern
    // "tower".
    QTest::newRow("enter TOWER wildcard") << H::Enter << K::WildCard << u"TOWER"_s << 0 << u""_s
                                          << expect(towers, M::None, B::ShowDictionary, {}, u"tower"_s);
    // The address is the trimmed text, "TOWER", not the padded text that was typed.
    QTest::newRow("search TOWER prefix") << H::Search << K::Exact << u" TOWER "_s << 0 << u""_s
                                         << expect(tower, M::None, B::Navigate, u"TOWER"_s);
    QTest::newRow("search TOWER wildcard") << H::Search << K::WildCard << u"TOWER"_s << 0 << u""_s
                                           << expect(towers, M::None, B::Navigate, u"TOWER"_s, u"tower"_s);

    // A miss clears the list, so the five listed rows go away.
    QTest::newRow("enter not found prefix")
        << H::Enter << K::Exact << u"zzz"_s << 5 << u""_s << expect(QStringList(), M::NotFound);
    // The box shows "zz", the pattern left after removing the asterisk.
    QTest::newRow("enter not found wildcard") << H::Enter << K::WildCard << u"z*z"_s << 5 << u""_s
                                              << expect(QStringList(), M::NotFound, B::None, {}, u"zz"_s);
    QTest::newRow("search not found clears the list")
        << H::Search << K::Exact << u"zzz"_s << 5 << u""_s << expect(QStringList(), M::NotFound);

    // An empty box.
    QTest::newRow("enter empty refills and asks")
        << H::Enter << K::Exact << u""_s << 1 << u""_s << expect(searchKeys(), M::EmptySearch);
    // Search with an empty box changes nothing but the message, in wildcard mode as in exact mode.
    QTest::newRow("search empty leaves the list")
        << H::Search << K::WildCard << u""_s << 1 << u""_s << expect(none, M::EmptySearch);
    // An empty box wins over the selected row: Display refills the list and asks instead of
    // opening "Tower".
    QTest::newRow("display empty refills and asks")
        << H::Display << K::Exact << u""_s << 1 << u"Tower"_s << expect(searchKeys(), M::EmptySearch);
    // With the Google kind, Enter and Display open a web search even from an empty box.
    QTest::newRow("google enter empty searches the web")
        << H::Enter << K::Google << u""_s << 1 << u""_s << expect(none, M::None, B::OpenWebSearch);
    QTest::newRow("google display empty searches the web")
        << H::Display << K::Google << u""_s << 1 << u""_s << expect(none, M::None, B::OpenWebSearch);
    // Search with the Google kind asks for a term when the box is empty, unlike Enter and Display.
    QTest::newRow("google search empty asks")
        << H::Search << K::Google << u""_s << 1 << u""_s << expect(none, M::EmptySearch);
    QTest::newRow("google search") << H::Search << K::Google << u"tower"_s << 1 << u""_s
                                   << expect(none, M::None, B::OpenWebSearch);

    // Opening an entry.
    QTest::newRow("display selected row") << H::Display << K::Exact << u"tow"_s << 2 << u"The Tower"_s
                                          << expect(none, M::None, B::NavigateAndShow, u"https://t.example/the-tower"_s,
                                                    u"https://t.example/the-tower"_s, u"The Tower"_s);
    // No row is selected, so the trimmed text is compared with whole keys, ignoring case. Both
    // "Ace of Cups" and "ace of cups" are equal, and the first in storage order gives ace-1.
    QTest::newRow("display takes the first equal key")
        << H::Display << K::Exact << u" ACE OF CUPS"_s << 2 << u""_s
        << expect(none, M::None, B::NavigateAndShow, u"https://t.example/ace-1"_s, u"https://t.example/ace-1"_s);
    // "Wheel" equals no key ("Wheel Fortune" is longer). Display opens the trimmed, lowered text
    // itself as the address.
    QTest::newRow("display without equal key opens the lowered text")
        << H::Display << K::WildCard << u"Wheel "_s << 1 << u""_s
        << expect(none, M::None, B::NavigateAndShow, u"wheel"_s, u"wheel"_s);
    // In the same case a double-click keeps the typed case, "Wheel".
    QTest::newRow("double-click without equal key keeps the case")
        << H::DoubleClick << K::Exact << u"Wheel "_s << 1 << u""_s
        << expect(none, M::None, B::NavigateAndShow, u"Wheel"_s, u"Wheel"_s);
    // A double-click on a selected row opens that row even under the Google kind.
    QTest::newRow("double-click row") << H::DoubleClick << K::Google << u"x"_s << 3 << u"Master"_s
                                      << expect(none, M::None, B::NavigateAndShow, u"https://t.example/master"_s,
                                                u"https://t.example/master"_s, u"Master"_s);
    // With nothing listed nothing is opened and NotFound is shown. The dictionary link still takes
    // the link found for "Tower".
    QTest::newRow("display on an empty list") << H::Display << K::Exact << u"Tower"_s << 0 << u""_s
                                              << expect(none, M::NotFound, B::None, {}, u"https://t.example/tower"_s);
    // An empty box with an empty list looks up the blank key, so the link becomes the blank row's
    // link.
    QTest::newRow("double-click on an empty list")
        << H::DoubleClick << K::Exact << u""_s << 0 << u""_s
        << expect(none, M::NotFound, B::None, {}, u"https://t.example/blank"_s);

    // Emptying the box down to blanks restores every key without a message.
    QTest::newRow("blank box restores the list")
        << H::TextChanged << K::Exact << u"   "_s << 1 << u""_s << expect(searchKeys(), M::None);
    // Ordinary typing leaves the list for a later search.
    QTest::newRow("typing leaves the list")
        << H::TextChanged << K::Exact << u"t"_s << 1 << u""_s << expect(none, M::None);
}

// Each row gets a new folder holding the eight search rows, so no row sees another's changes.
void tst_DictDb::actions()
{
    QFETCH(Handler, handler);
    QFETCH(SearchKind, kind);
    QFETCH(QString, text);
    QFETCH(int, listed);
    QFETCH(QString, selected);
    QFETCH(DictionaryAction, expected);

    TestFolder folder;
    writeDictionary(InstalledDictionaryPath(folder.path()), searchRows());
    DictionaryPanel panel;
    panel.programFolder = folder.path();
    panel.kind = kind;
    panel.keyText = text;
    panel.listedRows = listed;
    // An empty selected column stands for no selection, so selectedRow stays nullopt.
    if (!selected.isEmpty())
        panel.selectedRow = selected;
    // Comparing the described text shows every field of both actions when a row fails.
    QCOMPARE(describe(run(handler, panel)), describe(expected));
}

// The dictionary has a tarot table but no rows. The outcome then depends only on how many rows the
// panel lists.
void tst_DictDb::searchWithEmptyDictionaryKeepsTheList()
{
    TestFolder folder;
    writeDictionary(InstalledDictionaryPath(folder.path()), {});
    // The fields in order: program folder, kind, key text, listed rows, selected row.
    DictionaryPanel panel{folder.path(), SearchKind::Exact, u"Tower"_s, 4, std::nullopt};
    // With four rows listed, Search navigates and leaves the list, even though nothing in the file
    // matches.
    QCOMPARE(describe(SearchClicked(panel)),
             describe(expect(std::nullopt, DictMessage::None, BrowserStep::Navigate, u"Tower"_s)));
    // With nothing listed, the same search reports NotFound.
    panel.listedRows = 0;
    QCOMPARE(describe(SearchClicked(panel)), describe(expect(std::nullopt, DictMessage::NotFound)));
}

void tst_DictDb::lockedDictionaryIsInUse_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<SearchKind>("kind");
    QTest::addColumn<QString>("text");

    using H = Handler;
    using K = SearchKind;
    // Every entry point that reads the file appears here, the box-emptied handler included, since
    // it refills the list from the file.
    QTest::newRow("Enter, exact") << H::Enter << K::Exact << u"tower"_s;
    QTest::newRow("Enter, wildcard") << H::Enter << K::WildCard << u"tow*"_s;
    QTest::newRow("Enter in an empty box") << H::Enter << K::Exact << u""_s;
    QTest::newRow("Search, exact") << H::Search << K::Exact << u"tower"_s;
    QTest::newRow("Search, wildcard") << H::Search << K::WildCard << u"tow*"_s;
    QTest::newRow("Display") << H::Display << K::Exact << u"Tower"_s;
    QTest::newRow("double-click") << H::DoubleClick << K::Exact << u"Tower"_s;
    QTest::newRow("box emptied") << H::TextChanged << K::Exact << u" "_s;
}

// Another program holds the dictionary locked: every action says so at once and leaves the
// list, the search text and the browsers as they were.
void tst_DictDb::lockedDictionaryIsInUse()
{
    // The lock is taken on a separate connection and held while the handler runs, then released
    // before the comparisons.
    QFETCH(Handler, handler);
    QFETCH(SearchKind, kind);
    QFETCH(QString, text);

    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    writeDictionary(installed, searchRows());
    const QByteArray before = fileHash(installed);
    DictionaryAction action;
    QElapsedTimer timer;
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
        locker.setDatabaseName(installed);
        QVERIFY(locker.open());
        QSqlQuery lock(locker);
        // An exclusive transaction keeps other connections from reading the file until it ends.
        QVERIFY(lock.exec(u"BEGIN EXCLUSIVE"_s));
        DictionaryPanel panel{folder.path(), kind, text, 8, std::nullopt};
        // A double-click needs a selected row to open.
        if (handler == Handler::DoubleClick)
            panel.selectedRow = text;
        // The timer covers only the handler call. Under one second shows that the handler gives up
        // at once instead of waiting out a busy timeout.
        timer.start();
        action = run(handler, panel);
        // Rolling back ends the lock without writing, so the hash can still match.
        QVERIFY(lock.exec(u"ROLLBACK"_s));
    }
    // Removal comes after the scope, when the locker handle no longer exists.
    QSqlDatabase::removeDatabase(u"locker"_s);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    // InUse with everything else unchanged, whichever handler ran.
    QCOMPARE(describe(action), describe(expect(std::nullopt, DictMessage::InUse)));
    QCOMPARE(fileHash(installed), before);
}

void tst_DictDb::unusableInstalledFile_data()
{
    // "<missing>" is a marker the test checks for, not file content.
    QTest::addColumn<QByteArray>("bytes"); // "<missing>": no file at all
    QTest::addColumn<QStringList>("sql"); // run on the file after the bytes are written

    QTest::newRow("missing") << QByteArray("<missing>") << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("text file") << QByteArray("Key,Link,Names\nTower,https://x,tarot\n") << QStringList();
    QTest::newRow("picture") << jpegBytes() << QStringList();
    // A database whose only table has another name.
    QTest::newRow("database without the table") << QByteArray()
                                                << QStringList{u"CREATE TABLE other (\"Key\" TEXT, \"Link\" TEXT)"_s,
                                                               u"INSERT INTO other VALUES ('Tower', 'https://x')"_s};
    // A tarot table that lacks the Key column.
    QTest::newRow("table without Key") << QByteArray()
                                       << QStringList{u"CREATE TABLE tarot (\"Link\" TEXT, \"Names\" TEXT)"_s,
                                                      u"INSERT INTO tarot VALUES ('https://x', 'tarot')"_s};
    // A valid header followed by garbage: SQLite finds the damage on the first read.
    QByteArray damaged("SQLite format 3");
    // The NUL ends the header text, and the filler stands where database pages should be.
    damaged.append('\0').append(QByteArray(4096, '\x7f'));
    QTest::newRow("damaged database") << damaged << QStringList();
}

void tst_DictDb::unusableInstalledFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, sql);
    TestFolder folder;
    const QString path = InstalledDictionaryPath(folder.path());
    // The bytes are written under "tarot.dll", the name the test relies on InstalledDictionaryPath
    // giving in the folder.
    if (bytes != "<missing>")
        folder.writeFile(u"tarot.dll"_s, bytes);
    // Statements run after the bytes, so an empty byte array becomes a SQLite database created by
    // runSql.
    if (!sql.isEmpty())
        runSql(path, sql);
    // This hash is "<missing>" for the missing case, so the final comparison also proves that no
    // file was created.
    const QByteArray before = fileHash(path);

    // The list stays empty, searches answer "not found", nothing is written or created.
    QCOMPARE(ReadKeywordList(folder.path()), QStringList());
    DictionaryPanel panel{folder.path(), SearchKind::Exact, u"Tower"_s, 0, std::nullopt};
    QCOMPARE(EnterPressed(panel).message, DictMessage::NotFound);
    QCOMPARE(SearchClicked(panel).message, DictMessage::NotFound);
    // The wildcard Search and the Display below run with the wildcard kind.
    panel.kind = SearchKind::WildCard;
    QCOMPARE(SearchClicked(panel).message, DictMessage::NotFound);
    const DictionaryAction display = DisplayClicked(panel);
    QCOMPARE(display.message, DictMessage::NotFound);
    // Display still fills the link with the lowered text, as when no equal key is found.
    QCOMPARE(display.dictionaryLink.value_or(QString()), u"tower"_s);
    QCOMPARE(fileHash(path), before);
    // No connection may stay registered, even after errors on unusable files.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void tst_DictDb::walModeDictionary_data()
{
    // In the unwritable case the folder permissions keep this user from creating files next to the
    // dictionary.
    QTest::addColumn<bool>("folderWritable");
    QTest::newRow("in a folder this user can write") << true;
    QTest::newRow("in a folder this user cannot write") << false;
}

// A dictionary in WAL mode is read wherever it lies. In a folder this user cannot write,
// the database engine can make no shared-memory file beside it.
void tst_DictDb::walModeDictionary()
{
    QFETCH(bool, folderWritable);

    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    writeDictionary(installed, searchRows());
    // WAL mode is stored in the file and persists after this connection closes.
    runSql(installed, {u"PRAGMA journal_mode=WAL"_s});
    // Only tarot.dll is left after the WAL-mode connection closes, with no -wal or -shm beside it,
    // so the read below starts from a lone file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"tarot.dll"_s});
    const QByteArray before = fileHash(installed);
    // The permissions are saved so they can be restored before any comparison can return early and
    // leave the folder locked.
    const QFile::Permissions open = QFile::permissions(folder.path());
    if (!folderWritable) {
        // Read and search access for the owner only, so a user bound by permissions cannot create
        // files in the folder.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        // A user who may write anywhere (root) is kept from making the file another way.
        if (QFileInfo(folder.path()).isWritable())
            QVERIFY(QFile::link(folder.filePath(u"nowhere/shm"_s), installed + u"-shm"_s));
    }

    // All reads happen while the folder is restricted; the results are compared after it is
    // restored.
    const QStringList keys = ReadKeywordList(folder.path());
    const std::optional<QString> link = FindLinkOfKey(folder.path(), u"master"_s);
    DictionaryPanel panel{folder.path(), SearchKind::WildCard, u"ace*"_s, 8, std::nullopt};
    const DictionaryAction search = SearchClicked(panel);

    // An update goes to the user's own copy when the folder cannot be written.
    TestFolder user;
    TestFolder updates;
    const QString update = updates.filePath(u"update.dll"_s);
    writeDictionary(update, {{u"Star"_s, u"https://x/star"_s}});
    DictionaryStore store;
    store.setUserFolder(user.path());
    if (!folderWritable)
        store.setWriteCheck([](const QString &) { return false; });
    const MergeReport report = store.merge(folder.path(), update);
    // The keywords are read from whatever folder the store now names for this program folder, the
    // user copy when one was made.
    const QStringList updated = ReadKeywordList(store.dictionaryFolder(folder.path()));
    // Restored before the comparisons, so TestFolder can delete the folder even when a comparison
    // fails.
    QFile::setPermissions(folder.path(), open);
    QFile::remove(installed + u"-shm"_s);

    QCOMPARE(keys, searchKeys());
    QCOMPARE(link, std::optional<QString>(u"https://t.example/master"_s));
    QCOMPARE(search.keywords.value_or(QStringList()), (QStringList{u"Ace of Cups"_s, u"ace of cups"_s}));
    QCOMPARE(report.outcome, MergeOutcome::Updated);
    // The merged list holds the eight installed keys followed by Star.
    QCOMPARE(updated, searchKeys() + QStringList{u"Star"_s});
    // With an unwritable folder the merge went to the copy, so the installed file must be
    // byte-identical.
    if (!folderWritable)
        QCOMPARE(fileHash(installed), before);
}

void tst_DictDb::merge_data()
{
    // chosen is the update file's rows; added is what must be appended to the installed file,
    // printed as tableRows prints.
    QTest::addColumn<QList<Row>>("chosen");
    QTest::addColumn<MergeOutcome>("outcome");
    QTest::addColumn<QStringList>("added"); // rows appended to the installed dictionary

    // The installed dictionary holds: Tower -> https://x/tower.
    const QString tower = u"https://x/tower"_s;
    const QString longKey(10000, u'k');
    // Rows are told apart by link: the known address under a new keyword is skipped.
    QTest::newRow("known link under another key is not added")
        << QList<Row>{{u"Maison Dieu"_s, tower}} << MergeOutcome::Updated << QStringList();
    // A known keyword with a new address is added.
    QTest::newRow("new link with a known key is added")
        << QList<Row>{{u"Tower"_s, u"https://x/tower-2"_s}} << MergeOutcome::Updated
        << QStringList{u"Tower|https://x/tower-2|tarot"_s};
    // Links compare with case, so the upper-case address is new.
    QTest::newRow("case of the link counts") << QList<Row>{{u"Tower"_s, u"https://x/TOWER"_s}} << MergeOutcome::Updated
                                             << QStringList{u"Tower|https://x/TOWER|tarot"_s};
    // Within one update, only the first row with a given new address is added.
    QTest::newRow("two rows with one new link add one")
        << QList<Row>{{u"Star"_s, u"https://x/star"_s}, {u"Etoile"_s, u"https://x/star"_s}} << MergeOutcome::Updated
        << QStringList{u"Star|https://x/star|tarot"_s};
    // The merge stops at the first foreign row and reports WrongFile. Star, already added before
    // the foreign row, stays, and Moon after it is not read.
    QTest::newRow("foreign row in the middle keeps the rows before it")
        << QList<Row>{{u"Star"_s, u"https://x/star"_s},
                      {u"Rune"_s, u"https://x/rune"_s, u"runes"_s},
                      {u"Moon"_s, u"https://x/moon"_s}}
        << MergeOutcome::WrongFile << QStringList{u"Star|https://x/star|tarot"_s};
    // Names must be exactly "tarot"; another case is foreign.
    QTest::newRow("Names of another case is foreign")
        << QList<Row>{{u"Star"_s, u"https://x/star"_s, u"Tarot"_s}} << MergeOutcome::WrongFile << QStringList();
    QTest::newRow("missing Names is foreign")
        << QList<Row>{{u"Star"_s, u"https://x/star"_s, QVariant()}} << MergeOutcome::WrongFile << QStringList();
    // An empty (or NULL) keyword or address is a value like any other: the row is added,
    // as it stands, when its address is new; NULL and empty are the same address.
    QTest::newRow("rows without keyword or address are added when new")
        << QList<Row>{{u""_s, u"https://x/a"_s},
                      {QVariant(), u"https://x/b"_s},
                      {u"C"_s, u""_s},
                      {u"D"_s, QVariant()},
                      {u"E"_s, u"https://x/e"_s}}
        << MergeOutcome::Updated
        << QStringList{u"|https://x/a|tarot"_s, u"<null>|https://x/b|tarot"_s, u"C||tarot"_s, u"E|https://x/e|tarot"_s};
    // A 10,000-character keyword is stored in full.
    QTest::newRow("keyword of 10,000 characters") << QList<Row>{{longKey, u"https://x/long"_s}} << MergeOutcome::Updated
                                                  << QStringList{longKey + u"|https://x/long|tarot"_s};
    // An update table with no rows gives NothingToUpdate.
    QTest::newRow("no rows") << QList<Row>{} << MergeOutcome::NothingToUpdate << QStringList();
}

void tst_DictDb::merge()
{
    QFETCH(QList<Row>, chosen);
    QFETCH(MergeOutcome, outcome);
    QFETCH(QStringList, added);

    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    // The update file lies beside the installed one in the same folder.
    const QString update = folder.filePath(u"update.dll"_s);
    writeDictionary(installed, {{u"Tower"_s, u"https://x/tower"_s}});
    writeDictionary(update, chosen);
    const QStringList before = tableRows(installed);
    const QByteArray updateBefore = fileHash(update);

    // The source comes first and the target second.
    const MergeReport report = MergeDictionary(update, installed);
    QCOMPARE(report.outcome, outcome);
    // The appended rows come after the rows that were there before.
    QCOMPARE(newRows(installed, before), added);
    // The rows that were there keep their content and order.
    QCOMPARE(tableRows(installed).mid(0, before.size()), before);
    QCOMPARE(report.rowsAdded, added.size());
    // The three outcomes here map to three fixed texts; the Updated one contains a carriage
    // return.
    const QString expectedMessage = outcome == MergeOutcome::Updated
        ? u"Tarot Dictionary Successfully Updated\rPlease restart dictionary "_s
        : outcome == MergeOutcome::WrongFile ? u"This is the wrong file! Lookup online help"_s
                                             : u"There is nothing to Update"_s;
    QCOMPARE(report.message, expectedMessage);
    // All three outcomes in this table use the information icon.
    QCOMPARE(report.icon, MessageIcon::Information);
    // The update file is only read.
    QCOMPARE(fileHash(update), updateBefore);
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// Merging the installed file into itself adds nothing, because every link is already there. The
// file stays byte-identical yet the outcome is Updated.
void tst_DictDb::mergeIntoItself()
{
    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    writeDictionary(installed, searchRows());
    const QByteArray before = fileHash(installed);
    const MergeReport report = MergeDictionary(installed, installed);
    QCOMPARE(report.outcome, MergeOutcome::Updated);
    QCOMPARE(report.rowsAdded, 0);
    QCOMPARE(fileHash(installed), before);

    // An empty source path gives Cancelled with no message at all.
    QCOMPARE(MergeDictionary(QString(), installed).outcome, MergeOutcome::Cancelled);
    QCOMPARE(MergeDictionary(QString(), installed).message, QString());
}

void tst_DictDb::unusableChosenFile_data()
{
    // "<missing>", "<fifo>" and "<folder>" are markers that the test turns into the matching kind
    // of path.
    QTest::addColumn<QByteArray>("bytes"); // "<missing>": the chosen file does not exist
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<MergeOutcome>("outcome");

    // Anything that is not a readable dictionary database gives NothingToUpdate.
    const auto nothing = MergeOutcome::NothingToUpdate;
    QTest::newRow("missing") << QByteArray("<missing>") << QStringList() << nothing;
    QTest::newRow("empty file") << QByteArray() << QStringList() << nothing;
    QTest::newRow("text file") << QByteArray("Tower\thttps://x/new\ttarot\n") << QStringList() << nothing;
    QTest::newRow("picture") << jpegBytes() << QStringList() << nothing;
    // The right columns in a table of another name.
    QTest::newRow("database without the table")
        << QByteArray()
        << QStringList{u"CREATE TABLE dictionary (\"Key\" TEXT, \"Link\" TEXT, \"Names\" TEXT)"_s,
                       u"INSERT INTO dictionary VALUES ('Star', 'https://x/star', 'tarot')"_s}
        << nothing;
    // One row per required column. Each drops that column and adds Extra, so the three-value
    // INSERT still fits, and each gives WrongFile.
    for (const QString &column : {u"Key"_s, u"Link"_s, u"Names"_s}) {
        QStringList columns{u"\"Key\""_s, u"\"Link\""_s, u"\"Names\""_s};
        columns.removeAll(u'"' + column + u'"');
        QTest::addRow("table without %s", qPrintable(column))
            << QByteArray()
            << QStringList{u"CREATE TABLE tarot ("_s + columns.join(u", "_s) + u", Extra TEXT)"_s,
                           u"INSERT INTO tarot VALUES ('tarot', 'https://x/new', 'x')"_s}
            << MergeOutcome::WrongFile;
    }
    // A view yields rows without end; it is refused, not read.
    QTest::newRow("tarot is an endless view")
        << QByteArray()
        << QStringList{u"CREATE VIEW tarot AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                       "SELECT i + 1 FROM n) SELECT 'Key ' || i AS \"Key\", 'https://x/' || i "
                       "AS \"Link\", 'tarot' AS \"Names\" FROM n"_s}
        << MergeOutcome::Refused;
    // Opening a FIFO would wait for a writer for ever.
    QTest::newRow("a FIFO") << QByteArray("<fifo>") << QStringList() << nothing;
    // A folder at the update path is handled like any other unusable file.
    QTest::newRow("a folder") << QByteArray("<folder>") << QStringList() << nothing;
}

void tst_DictDb::unusableChosenFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, sql);
    QFETCH(MergeOutcome, outcome);

    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    const QString update = folder.filePath(u"update.dll"_s);
    writeDictionary(installed, searchRows());
    // mkfifo with mode 0600 makes a named pipe at the update path.
    if (bytes == "<fifo>")
        QCOMPARE(::mkfifo(QFile::encodeName(update).constData(), 0600), 0);
    else if (bytes == "<folder>")
        folder.makeFolder(u"update.dll"_s);
    else if (bytes != "<missing>")
        folder.writeFile(u"update.dll"_s, bytes);
    if (!sql.isEmpty())
        runSql(update, sql);
    // Both hashes are taken after setup. fileHash answers with a marker for the FIFO and the
    // folder, so neither is opened.
    const QByteArray installedBefore = fileHash(installed);
    const QByteArray updateBefore = fileHash(update);

    // Whatever the outcome, neither file may change.
    QCOMPARE(MergeDictionary(update, installed).outcome, outcome);
    QCOMPARE(fileHash(installed), installedBefore);
    QCOMPARE(fileHash(update), updateBefore); // a missing file is not created either
}

void tst_DictDb::failedSaveChangesNothing_data()
{
    // reason is a fragment the error message must contain.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a row is refused part-way") << u"refuse"_s << u"A new entry could not be saved"_s;
    QTest::newRow("locked by another program") << u"lock"_s << u"in use by another program"_s;
    QTest::newRow("write-protected file") << u"readonly"_s << u"read-only"_s;
    QTest::newRow("installed file is not a dictionary") << u"text"_s << u"damaged"_s;
    QTest::newRow("installed table lacks Names") << u"columns"_s << u"damaged"_s;
    QTest::newRow("installed file is missing") << u"missing"_s << u"missing"_s;
}

void tst_DictDb::failedSaveChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);

    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    const QString update = folder.filePath(u"update.dll"_s);
    // Boom, the third of four new rows, is the one the "refuse" trigger rejects.
    writeDictionary(update,
                    {{u"Star"_s, u"https://x/star"_s},
                     {u"Moon"_s, u"https://x/moon"_s},
                     {u"Boom"_s, u"https://x/boom"_s},
                     {u"Sun"_s, u"https://x/sun"_s}});
    writeDictionary(installed, {{u"Tower"_s, u"https://x/tower"_s}});

    std::optional<QSqlDatabase> locker;
    // The trigger aborts the insert of Boom after Star and Moon were written, so only
    // all-or-nothing saving leaves the file as it was.
    if (fault == u"refuse") {
        // The third new row cannot be saved, after two were written.
        runSql(installed,
               {u"CREATE TRIGGER refuse BEFORE INSERT ON tarot WHEN NEW.\"Key\" = 'Boom' "
                "BEGIN SELECT RAISE(ABORT, 'no room for Boom'); END"_s});
    } else if (fault == u"lock") {
        // Held in an optional so the connection stays open, with its exclusive transaction,
        // through the merge.
        locker = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
        locker->setDatabaseName(installed);
        QVERIFY(locker->open());
        QVERIFY(QSqlQuery(*locker).exec(u"BEGIN EXCLUSIVE"_s));
    } else if (fault == u"readonly") {
        // Read-only for everyone. A user who can still write, such as root, skips the row, since
        // the fault cannot be produced.
        QFile::setPermissions(installed, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (QFileInfo(installed).isWritable())
            QSKIP("This user can write to write-protected files");
    } else if (fault == u"text") {
        // The installed path now holds plain text.
        QFile::remove(installed);
        folder.writeFile(u"tarot.dll"_s, "Tower,https://x/tower\n");
    } else if (fault == u"columns") {
        // A real database whose tarot table lacks Names.
        QFile::remove(installed);
        runSql(installed,
               {u"CREATE TABLE tarot (\"Key\" TEXT, \"Link\" TEXT)"_s,
                u"INSERT INTO tarot VALUES ('Tower', 'https://x/tower')"_s});
    } else if (fault == u"missing") {
        QFile::remove(installed);
    }
    // Taken after the fault is set up; for "missing" it is "<missing>", so creating the file would
    // fail the test.
    const QByteArray before = fileHash(installed);

    MergeOptions options;
    // A zero busy timeout makes a locked file fail at once instead of being retried.
    options.busyTimeoutMs = 0;
    const MergeReport report = MergeDictionary(update, installed, options);
    // The lock is released before the comparisons, since a failing QCOMPARE returns at once and
    // would leave the connection open.
    if (locker) {
        QSqlQuery(*locker).exec(u"ROLLBACK"_s);
        locker->close();
        locker.reset();
        QSqlDatabase::removeDatabase(u"locker"_s);
    }
    // Each fault gives NotChanged with the error icon and nothing added.
    QCOMPARE(report.outcome, MergeOutcome::NotChanged);
    QCOMPARE(report.icon, MessageIcon::Error);
    QCOMPARE(report.rowsAdded, 0);
    QVERIFY2(report.message.startsWith(u"The Tarot Dictionary was not changed.\r"_s), qPrintable(report.message));
    QVERIFY2(report.message.contains(reason), qPrintable(report.message));
    QCOMPARE(fileHash(installed), before);
    // No rollback journal is left behind either.
    QVERIFY(!QFile::exists(installed + u"-journal"_s));
}

void tst_DictDb::mergeOfAnySize()
{
    // More rows than a 16-bit counter holds, on both sides.
    constexpr int kRows = 40000;
    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    const QString update = folder.filePath(u"update.dll"_s);
    QList<Row> installedRows;
    QList<Row> updateRows;
    // Installed row i holds Key i and link i.
    for (int i = 0; i < kRows; ++i) {
        installedRows.append({u"Key %1"_s.arg(i), u"https://x/%1"_s.arg(i)});
        // Every other row is already installed.
        const int link = i % 2 ? i : kRows + i;
        updateRows.append({u"New %1"_s.arg(i), u"https://x/%1"_s.arg(link)});
    }
    writeDictionary(installed, installedRows);
    writeDictionary(update, updateRows);

    qsizetype progressCalls = 0;
    MergeOptions options;
    // The progress callback only counts calls; its argument is ignored.
    options.progress = [&progressCalls](qsizetype) { ++progressCalls; };
    const MergeReport report = MergeDictionary(update, installed, options);
    QCOMPARE(report.outcome, MergeOutcome::Updated);
    QCOMPARE(report.rowsAdded, kRows / 2);
    // 20000 added rows / 1024 gives 19, so the callback is expected once per full block of 1024
    // added rows.
    QCOMPARE(progressCalls, (kRows / 2) / 1024);
    const QStringList keys = ReadKeywordList(folder.path());
    // 40000 installed keys plus 20000 added gives 60000.
    QCOMPARE(keys.size(), kRows + kRows / 2);
    // The last added row comes from the largest even i, 39998, so the list must end with "New
    // 39998".
    QCOMPARE(keys.last(), u"New %1"_s.arg(kRows - 2));
}

void tst_DictDb::killedMergeKeepsAllOrNone_data()
{
    // A positive stopAfter makes the helper report "writing" and wait after that many rows; 0
    // makes it report "finished" after committing.
    QTest::addColumn<int>("stopAfter"); // rows written before the helper waits; 0: after commit
    QTest::addColumn<bool>("allAdded");

    QTest::newRow("killed while writing") << 60000 << false;
    QTest::newRow("killed after the commit") << 0 << true;
}

void tst_DictDb::killedMergeKeepsAllOrNone()
{
    QFETCH(int, stopAfter);
    QFETCH(bool, allAdded);

    // Enough rows that the writes spill from SQLite's page cache into the file itself
    // before the kill, so that the next opening has to roll them back.
    constexpr int kNew = 120000;
    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    const QString update = folder.filePath(u"update.dll"_s);
    writeDictionary(installed, searchRows());
    QList<Row> rows;
    for (int i = 0; i < kNew; ++i)
        rows.append({u"Keyword number %1"_s.arg(i), u"https://reference.example/entry/%1"_s.arg(i)});
    writeDictionary(update, rows);
    const QByteArray before = fileHash(installed);

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // KESTO_MERGE_HELPER gives the helper program's path. It merges the update into the installed
    // file and stops where the third argument says.
    helper.start(QStringLiteral(KESTO_MERGE_HELPER), {update, installed, QString::number(stopAfter)});
    QVERIFY(helper.waitForStarted());
    // The helper may need up to two minutes to reach its report line.
    while (!helper.canReadLine())
        QVERIFY2(helper.waitForReadyRead(120000), "the merge helper did not report");
    const QByteArray said = helper.readLine().trimmed();
    QCOMPARE(said, allAdded ? QByteArray("finished") : QByteArray("writing"));
    // Killing allows the helper no cleanup, so whatever it had written stays on disk.
    helper.kill();
    QVERIFY(helper.waitForFinished());

    // Part-way through, pages were already written into the file and a journal holds the
    // originals.
    if (!allAdded) {
        // The kill left written pages and their journal behind.
        QVERIFY(fileHash(installed) != before);
        QVERIFY(QFile::exists(installed + u"-journal"_s));
    }
    // Opening the file again with a journal present must roll the half-merge back, leaving the
    // eight original keys in order.
    const QStringList keys = ReadKeywordList(folder.path());
    QCOMPARE(keys.size(), searchRows().size() + (allAdded ? kNew : 0));
    QCOMPARE(keys.mid(0, searchRows().size()), searchKeys());
    // After the rollback the file is byte-identical to before the merge.
    if (!allAdded)
        QCOMPARE(fileHash(installed), before);

    // The file is sound and a new merge completes.
    QCOMPARE(MergeDictionary(update, installed).rowsAdded, allAdded ? 0 : kNew);
    QCOMPARE(ReadKeywordList(folder.path()).size(), searchRows().size() + kNew);
}

void tst_DictDb::fullDiskLeavesTheFileAsItWas()
{
    // An update in place that runs out of room part-way: no file of the merging process may
    // grow more than 256 KB beyond the installed file's size, and the new rows need megabytes.
    constexpr int kNew = 120000;
    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    const QString update = folder.filePath(u"update.dll"_s);
    writeDictionary(installed, searchRows());
    QList<Row> rows;
    for (int i = 0; i < kNew; ++i)
        rows.append({u"Keyword number %1"_s.arg(i), u"https://reference.example/entry/%1"_s.arg(i)});
    writeDictionary(update, rows);
    const QByteArray before = fileHash(installed);
    const qint64 sizeBefore = QFileInfo(installed).size();

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The fourth argument is the size cap, 256 KB above the installed file's size. The rows need
    // megabytes, so the merge must run out of room.
    helper.start(QStringLiteral(KESTO_MERGE_HELPER),
                 {update, installed, u"0"_s, QString::number(sizeBefore + 256 * 1024)});
    QVERIFY(helper.waitForStarted());
    while (!helper.canReadLine())
        QVERIFY2(helper.waitForReadyRead(120000), "the merge helper did not report");
    const QString said = QString::fromUtf8(helper.readLine().trimmed());
    // The helper reports "failed" followed by the message the program would show.
    QVERIFY2(said.startsWith(u"failed The Tarot Dictionary was not changed. The disk"_s), qPrintable(said));

    // The helper now stands where the program shows its message: the file is as it was.
    QCOMPARE(QFileInfo(installed).size(), sizeBefore);
    QCOMPARE(fileHash(installed), before);
    QVERIFY(!QFile::exists(installed + u"-journal"_s));
    helper.kill();
    QVERIFY(helper.waitForFinished());

    // With room again, the same update goes through.
    QCOMPARE(MergeDictionary(update, installed).rowsAdded, kNew);
    QCOMPARE(ReadKeywordList(folder.path()).size(), searchRows().size() + kNew);
}

void tst_DictDb::mergeReadsWithinLimits_data()
{
    // refusal is a fragment the message must contain; empty means the merge must complete.
    QTest::addColumn<MergeLimits>("limits");
    QTest::addColumn<QString>("refusal"); // empty: the merge completes

    // The update below: three rows, the longest text 16 characters, 57 characters in all.
    QTest::newRow("exactly at every limit") << MergeLimits{3, 32, 114} << QString();
    QTest::newRow("more rows") << MergeLimits{2, 32, 114} << u"more than 2 entries"_s;
    QTest::newRow("a longer text") << MergeLimits{3, 30, 114} << u"an entry longer than 15 characters"_s;
    // 112 falls one character short of the whole update, and the message states the total limit in
    // whole megabytes, which rounds down to 0.
    QTest::newRow("more in all") << MergeLimits{3, 32, 112} << u"larger than 0 MB in all"_s;
}

void tst_DictDb::mergeReadsWithinLimits()
{
    QFETCH(MergeLimits, limits);
    QFETCH(QString, refusal);

    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    const QString update = folder.filePath(u"update.dll"_s);
    writeDictionary(installed, {{u"Tower"_s, u"https://x/tower"_s}});
    writeDictionary(
        update,
        {{u"Star"_s, u"https://x/star"_s}, {u"Moon"_s, u"https://x/moon"_s}, {u"Wheel"_s, u"https://x/wheels"_s}});
    const QByteArray before = fileHash(installed);

    MergeOptions options;
    options.limits = limits;
    const MergeReport report = MergeDictionary(update, installed, options);
    // Within limits all three rows are new and added.
    if (refusal.isEmpty()) {
        QCOMPARE(report.outcome, MergeOutcome::Updated);
        QCOMPARE(report.rowsAdded, 3);
        return;
    }
    // Any exceeded limit gives Refused with the error icon, nothing added and the installed file
    // unchanged.
    QCOMPARE(report.outcome, MergeOutcome::Refused);
    QCOMPARE(report.icon, MessageIcon::Error);
    QCOMPARE(report.rowsAdded, 0);
    QVERIFY2(report.message.startsWith(u"The Tarot Dictionary was not changed.\r"_s), qPrintable(report.message));
    QVERIFY2(report.message.contains(refusal), qPrintable(report.message));
    QCOMPARE(fileHash(installed), before);
}

void tst_DictDb::chosenFileStaysAsItWas_data()
{
    // "none": a written-back WAL file; "wal": rows only in a -wal; "journal": a half-done delete
    // with its journal.
    QTest::addColumn<QString>("log"); // what lies beside the update file
    QTest::addColumn<int>("rows"); // the entries the update file holds, all new

    QTest::newRow("WAL-mode file, written back") << u"none"_s << 2;
    // As a program that still has the file open, or was stopped, leaves it: the table and
    // its rows are only in the -wal.
    QTest::newRow("rows only in a -wal not yet written back") << u"wal"_s << 5;
    // A delete cut short: the file holds half of it, the journal the rows as they were.
    QTest::newRow("a write cut short, with its journal") << u"journal"_s << 400;
}

// An update file in a folder of its own that this user cannot write (where permissions bind
// this user) is read with whatever log of the database engine lies beside it, and nothing
// there changes or appears.
void tst_DictDb::chosenFileStaysAsItWas()
{
    QFETCH(QString, log);
    QFETCH(int, rows);

    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    writeDictionary(installed, {{u"Tower"_s, u"https://x/tower"_s}});
    // The update is read from "updates", which is later made unwritable. "scratch" is where a
    // writer prepares the file and its log.
    folder.makeFolder(u"updates"_s);
    folder.makeFolder(u"scratch"_s);
    const QString updates = folder.filePath(u"updates"_s);
    const QString update = updates + u"/update.dll"_s;
    const QString scratch = folder.filePath(u"scratch/update.dll"_s);
    QList<Row> entries;
    for (int i = 0; i < rows; ++i)
        entries.append({u"Entry %1"_s.arg(i), u"https://x/entry/%1"_s.arg(i)});

    // The file and its log, copied away while the writer still has them open.
    auto copyWhileOpen = [&](const QStringList &statements, const QString &suffix) {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"writer"_s);
        db.setDatabaseName(scratch);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        QVERIFY(QFile::copy(scratch, update));
        QVERIFY(QFile::copy(scratch + suffix, update + suffix));
        q.exec(u"ROLLBACK"_s);
        q.finish();
        db.close();
    };
    if (log == u"none") {
        runSql(update, {u"PRAGMA journal_mode=WAL"_s, plainTable()}, entries);
    } else if (log == u"wal") {
        // With automatic checkpoints off, the table and all its rows stay in the -wal and never
        // reach the main file.
        QStringList statements{u"PRAGMA journal_mode=WAL"_s, u"PRAGMA wal_autocheckpoint=0"_s, plainTable()};
        for (const Row &row : entries)
            statements.append(u"INSERT INTO tarot VALUES ('%1', '%2', 'tarot')"_s.arg(row.key.toString(),
                                                                                     row.link.toString()));
        copyWhileOpen(statements, u"-wal"_s);
    } else {
        // 400 rows are written first, and the copied state is a delete in progress over them.
        writeDictionary(scratch, entries);
        // A small page cache makes the delete spill into the file before it is committed.
        copyWhileOpen({u"PRAGMA cache_size=2"_s, u"BEGIN"_s, u"DELETE FROM tarot"_s}, u"-journal"_s);
    }
    // The lambda's connection handle ended with the lambda, so the name can now be removed.
    QSqlDatabase::removeDatabase(u"writer"_s);
    // Hidden files are listed too, so a log the engine creates would be noticed.
    const QStringList besideBefore = QDir(updates).entryList(QDir::Files | QDir::Hidden);
    QByteArrayList hashesBefore;
    for (const QString &name : besideBefore)
        hashesBefore.append(fileHash(updates + u'/' + name));
    // Owner read and search only. Nothing new may appear in the folder and nothing there may
    // change.
    QFile::setPermissions(updates, QFile::ReadOwner | QFile::ExeOwner);

    // rowsAdded must equal the rows of the file as it stood with its log: 2, 5, or all 400, as
    // before the delete.
    const MergeReport report = MergeDictionary(update, installed);
    const QStringList beside = QDir(updates).entryList(QDir::Files | QDir::Hidden);
    // Write access is restored before the comparisons, so cleanup works even when one fails.
    QFile::setPermissions(updates, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(report.outcome, MergeOutcome::Updated);
    QCOMPARE(report.rowsAdded, rows);
    // The same file names, and below, the same bytes, as before the merge.
    QCOMPARE(beside, besideBefore);
    QByteArrayList hashes;
    for (const QString &name : beside)
        hashes.append(fileHash(updates + u'/' + name));
    QCOMPARE(hashes, hashesBefore);
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void tst_DictDb::userCopyIgnoresEarlierAttempts()
{
    // A shipped dictionary this user cannot write, and what a killed update of an older one
    // left in the user's folder: its half-made copy, gone, and that copy's journal, which
    // would put the older file's pages into any file opened under that name.
    TestFolder folder;
    TestFolder user;
    DictionaryStore store;
    store.setUserFolder(user.path());
    store.setWriteCheck([](const QString &) { return false; });
    // The user copy's path depends on the program folder. Its folder is made here so the leftover
    // files can be planted beside it.
    const QString copy = store.userCopyPath(folder.path());
    QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));

    // The ".part" name stands for a half-made copy from an earlier attempt.
    const QString stale = copy + u".part"_s;
    QList<Row> older;
    for (int i = 0; i < 400; ++i)
        older.append({u"Old %1"_s.arg(i), u"https://x/old/%1"_s.arg(i)});
    writeDictionary(stale, older);
    {
        // A small page cache makes the delete spill into the file, so that the journal
        // holds the original pages, as a kill part-way leaves it.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"killed"_s);
        db.setDatabaseName(stale);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // A two-page cache forces the delete's pages into the file, so the journal holds the
        // original 400 rows.
        QVERIFY(q.exec(u"PRAGMA cache_size=2"_s));
        QVERIFY(q.exec(u"BEGIN"_s));
        QVERIFY(q.exec(u"DELETE FROM tarot"_s));
        // The journal is copied while the transaction is still open, before the rollback deletes
        // it.
        QVERIFY(QFile::copy(stale + u"-journal"_s, folder.filePath(u"journal"_s)));
        QVERIFY(q.exec(u"ROLLBACK"_s));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"killed"_s);
    // The half-made file is removed and the copied journal renamed to its journal name, leaving a
    // journal with no database beside it.
    QFile::remove(stale);
    QVERIFY(QFile::rename(folder.filePath(u"journal"_s), stale + u"-journal"_s));

    // 4000 shipped rows make the copy span many pages that a stale journal could overwrite.
    QList<Row> shipped;
    for (int i = 0; i < 4000; ++i)
        shipped.append({u"Shipped %1"_s.arg(i), u"https://x/shipped/%1"_s.arg(i)});
    writeDictionary(InstalledDictionaryPath(folder.path()), shipped);
    const QString update = folder.filePath(u"update.dll"_s);
    writeDictionary(update, {{u"Star"_s, u"https://x/star"_s}});

    // The merge goes through the store to the user copy, because the write check refuses the
    // program folder.
    const MergeReport report = store.merge(folder.path(), update);
    QCOMPARE(report.outcome, MergeOutcome::Updated);
    QCOMPARE(report.message, UpdatedMessage());
    // The copy passes its check, holds the 4000 shipped rows plus Star, and is the only file in
    // its folder, so the stale journal is gone too.
    QVERIFY(PassesQuickCheck(copy));
    QCOMPARE(tableRows(copy).size(), shipped.size() + 1);
    QCOMPARE(tableRows(copy).last(), u"Star|https://x/star|tarot"_s);
    QCOMPARE(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{u"tarot.dll"_s});
}

void tst_DictDb::userCopyThatFailsItsCheckIsNotSaved()
{
    // A shipped dictionary whose tarot table reads well but whose other table is damaged:
    // the merge into the copy succeeds, the check of the copy does not.
    TestFolder folder;
    TestFolder user;
    DictionaryStore store;
    store.setUserFolder(user.path());
    store.setWriteCheck([](const QString &) { return false; });
    const QString shipped = InstalledDictionaryPath(folder.path());
    writeDictionary(shipped, {{u"Tower"_s, u"https://x/tower"_s}});
    // The padding table adds about 2000 rows of pages after the tarot data.
    runSql(shipped,
           {u"CREATE TABLE padding (x TEXT)"_s,
            u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO padding SELECT 'padding row ' || i FROM n"_s});
    QByteArray bytes = [&] {
        QFile f(shipped);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // More than eight 4096-byte blocks, so the last block belongs to padding and not to the tarot
    // table.
    QVERIFY(bytes.size() > 8 * 4096);
    // This overwrites the file's last 4096 bytes, taking 4096 as the page size.
    bytes.replace(bytes.size() - 4096, 4096, QByteArray(4096, '\xaa')); // the last padding page
    folder.writeFile(u"tarot.dll"_s, bytes);
    // The tarot table still reads correctly, so only a whole-file check can find the damage.
    QCOMPARE(tableRows(shipped), QStringList{u"Tower|https://x/tower|tarot"_s});
    const QString update = folder.filePath(u"update.dll"_s);
    writeDictionary(update, {{u"Star"_s, u"https://x/star"_s}});

    const MergeReport report = store.merge(folder.path(), update);
    // The copy fails its check, so the merge reports NotChanged with the error icon.
    QCOMPARE(report.outcome, MergeOutcome::NotChanged);
    QCOMPARE(report.icon, MessageIcon::Error);
    QVERIFY2(report.message.contains(u"failed its check"_s), qPrintable(report.message));
    const QString copyFolder = QFileInfo(store.userCopyPath(folder.path())).absolutePath();
    // The failed copy is not kept; the copy folder holds no files at all.
    QCOMPARE(QDir(copyFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The shipped file keeps exactly the damaged bytes written above.
    QCOMPARE(fileHash(shipped), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

void tst_DictDb::shippedDictionary()
{
    // This test checks a real program folder named by the environment; without one it is skipped.
    const QString programDir = qEnvironmentVariable("KESTO_PROGRAM_DIR");
    if (programDir.isEmpty())
        QSKIP("KESTO_PROGRAM_DIR is not set");
    const QString path = InstalledDictionaryPath(programDir);
    QVERIFY(QFile::exists(path));
    const QStringList rows = tableRows(path);
    // The shipped dictionary must hold at least 250 rows.
    QVERIFY2(rows.size() >= 250, qPrintable(QString::number(rows.size())));

    QSet<QString> keys;
    for (const QString &row : rows) {
        // A '|' inside a keyword or link would split into more than three fields and fail this
        // row.
        const QStringList fields = row.split(u'|');
        QCOMPARE(fields.size(), 3);
        // Keywords are non-empty and already trimmed.
        QVERIFY2(!fields.at(0).isEmpty() && fields.at(0) == TrimSpaces(fields.at(0)), qPrintable(row));
        QVERIFY2(fields.at(1).startsWith(u"https://"_s), qPrintable(row));
        QCOMPARE(fields.at(2), u"tarot"_s);
        // Keywords are unique, compared with case.
        QVERIFY2(!keys.contains(fields.at(0)), qPrintable(row));
        keys.insert(fields.at(0));
    }
    // Every card of the deck is found under the catalogue's own name.
    for (CardId id = 0; id < kCardCount; ++id)
        QVERIFY2(FindLinkOfKey(programDir, CardName(id).toLower()), qPrintable(CardName(id)));
}

// Runs the tests under a QCoreApplication, with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_DictDb)
#include "tst_dictdb.moc"
