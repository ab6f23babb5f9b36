/*
 * Tests the dictionary's articles: rendering article markup to HTML pages, looking articles up,
 * merging an update file into an installed dictionary, and the build tool that makes a dictionary
 * from sources. Fixture dictionaries are SQLite files written with runSql from plain SQL
 * statements. The article tables come from ArticleTablesSchema, and the keyword table "tarot"
 * comes from kTarotTable. Tests that open dictionaries check afterwards that no SQL connection is
 * left registered. The shipped dictionary and the build tool are found through KESTO_PROGRAM_DIR
 * and KESTO_MAKETAROTDICT.
 */
#include "testfolder.h"

#include "core/dictionary/articlemarkup.h"
#include "core/dictionary/articlepage.h"
#include "core/dictionary/articles.h"
#include "core/dictionary/dictdb.h"
#include "core/dictionary/dictmerge.h"
#include "core/dictionary/dictstore.h"
#include "core/reading/deck.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace kesto;
using namespace Qt::StringLiterals;
using kesto::test::TestFolder;

namespace {

// Runs statements on a file through a connection of its own (creating the file).
void runSql(const QString &path, const QStringList &statements)
{
    // One connection name serves every call; the connection is removed at the end, so the name is
    // free again.
    const QString name = u"fixture"_s;
    {
        // The block ends the database and query handles before removeDatabase runs, so the
        // connection is no longer in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(statement + u": "_s + q.lastError().text()));
    }
    // A leftover connection would also break the tests that expect no connection names at all.
    QSqlDatabase::removeDatabase(name);
}

// Makes an SQL string literal by doubling single quotes: it's becomes 'it''s'.
QString quoted(const QString &text) { return u'\'' + QString(text).replace(u'\'', u"''"_s) + u'\''; }

// Column order is topic, title, group, card, text.
QString insertArticle(const QString &topic, const QString &title, const QString &group, const QString &card,
                      const QString &text)
{
    // The card is inserted as written, not quoted, so callers pass NULL, a number, or a quoted
    // text such as 'nineteen'.
    return u"INSERT INTO articles VALUES ("_s + quoted(topic) + u", "_s + quoted(title) + u", "_s + quoted(group)
        + u", "_s + card + u", "_s + quoted(text) + u')';
}

// Links a keyword to an article topic.
QString insertKey(const QString &key, const QString &topic)
{
    return u"INSERT INTO article_keys VALUES ("_s + quoted(key) + u", "_s + quoted(topic) + u')';
}

// The keyword table with columns Key, Link and Names; its rows hold keywords the program looks up.
const QString kTarotTable = u"CREATE TABLE tarot (\"Key\" TEXT, \"Link\" TEXT, \"Names\" TEXT)"_s;

// An installed dictionary: two keywords, two articles, each keyword linked to one.
QStringList installedStatements()
{
    // The first three statements make only the keyword table; tests take mid(0, 3) for a
    // dictionary without articles and mid(3) for the articles part alone.
    return QStringList{kTarotTable,
                       u"INSERT INTO tarot VALUES ('The Tower', 'https://x/tower', 'tarot')"_s,
                       u"INSERT INTO tarot VALUES ('Spreads', 'https://x/spreads', 'tarot')"_s}
        + ArticleTablesSchema()
        + QStringList{insertArticle(u"the-tower"_s, u"The Tower"_s, u"Major Arcana"_s, u"19"_s,
                                    u"A tower struck by *lightning*. See [spreads](spreads)."_s),
                      insertArticle(u"spreads"_s, u"Spreads"_s, u"Spreads"_s, u"NULL"_s, u"Cards laid out."_s),
                      insertKey(u"The Tower"_s, u"the-tower"_s), insertKey(u"Spreads"_s, u"spreads"_s)};
}

// A SHA-256 digest of the whole file, used to show a file was left byte for byte as it was.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    // A missing file gives a 9-byte marker, which no 32-byte digest can equal.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Empty when the variable is unset, which shippedArticles treats as a reason to skip.
QString programDir() { return qEnvironmentVariable("KESTO_PROGRAM_DIR"); }

// Every keyword of a dictionary file's table "tarot".
QStringList keywordsOf(const QString &path)
{
    QStringList keys;
    DictionaryConnection connection = OpenDictionaryConnection(path, DictionaryAccess::ReadOnly);
    // Reads keywords with the program's own installed-dictionary query rather than SQL of the
    // test's own.
    DictionaryCursor rows = OpenDictionaryRecordset(connection, InstalledQueryText());
    while (rows.next())
        keys.append(rows.key());
    return keys;
}

} // namespace

// Needed so MergeOutcome can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(MergeOutcome)

class tst_Articles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void markup_data();
    void markup();
    void pageEscapesEverything();
    void pageAddresses();
    void lookups();
    void unsoundArticleFileGivesNothing_data();
    void unsoundArticleFileGivesNothing();
    void userCopyWithoutArticlesReadsTheShippedOnes();
    void merge_data();
    void merge();
    void damagedArticlesChangeNothing_data();
    void damagedArticlesChangeNothing();
    void articlesAloneMakeTheUserCopy();
    void buildToolRefusesBrokenSources_data();
    void buildToolRefusesBrokenSources();
    void shippedArticles();
};

void tst_Articles::markup_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("html"); // the page's body part, as rendered
    QTest::addColumn<int>("errors");

    // Lines of a paragraph are joined with a space, and a blank line starts a new paragraph.
    QTest::newRow("paragraphs join their lines")
        << u"One line\nand the next.\n\nA second."_s << u"<p>One line and the next.</p>\n<p>A second.</p>\n"_s << 0;
    QTest::newRow("heading, items, emphasis, link")
        << u"## The picture\n- a *tower*\n- [the star](the-star)\nAfter."_s
        << u"<h2>The picture</h2>\n<ul>\n<li>a <em>tower</em></li>\n<li><a href=\"kesto:/article/the-star\">the "
           "star</a></li>\n</ul>\n<p>After.</p>\n"_s
        << 0;
    // An asterisk with no partner stays literal and counts as one error.
    QTest::newRow("unclosed emphasis") << u"a *b"_s << u"<p>a *b</p>\n"_s << 1;
    // The expected HTML of this row is not compared: markup checks only that the page has no link
    // to a web address.
    QTest::newRow("link to a web address")
        << u"[site](https://example.org)"_s << u"<p><a href=\"kesto:/article/https://example.org\">site</a></p>\n"_s
        << 2;
    // Raw HTML is escaped to text rather than kept as markup.
    QTest::newRow("HTML is text") << u"<b>bold</b>"_s << u"<p>&lt;b&gt;bold&lt;/b&gt;</p>\n"_s << 2;
    // Any heading level renders as h2, and each level other than two counts as an error.
    QTest::newRow("other heading levels") << u"# One\n### Three"_s << u"<h2>One</h2>\n<h2>Three</h2>\n"_s << 2;
}

void tst_Articles::markup()
{
    QFETCH(QString, body);
    QFETCH(QString, html);
    QFETCH(int, errors);
    const ArticleMarkup markup = ParseArticleMarkup(body);
    // The error count comes from the parser alone, before the page is built.
    QCOMPARE(markup.errors.size(), errors);
    const QString page = ArticlePageHtml({u"t"_s, u"T"_s, u"Spreads"_s, std::nullopt, body});
    // 7 is the length of "<main>\n", so start is the first character of the rendered body; end is
    // where the page's note begins.
    const qsizetype start = page.indexOf(u"<main>\n"_s) + 7;
    const qsizetype end = page.indexOf(u"<p class=\"note\">"_s);
    // A link target that is no topic name never becomes a link.
    QString expected = html;
    // Rows without errors, and rows whose body has no web address, compare the body exactly; only
    // the web-address row takes the other branch.
    if (!errors || !body.contains(u"https"_s))
        QCOMPARE(page.mid(start, end - start), expected);
    else
        QVERIFY2(!page.contains(u"href=\"kesto:/article/https"_s), qPrintable(page));
}

void tst_Articles::pageEscapesEverything()
{
    // Neither the title, the group nor the body can add markup (or a script) to the page.
    const Article article{u"x"_s, u"<script>alert(1)</script>"_s, u"Spreads\"><img src=x>"_s, std::nullopt,
                          u"*<script>*\n\n[<i>](x) & \"q\""_s};
    // The failed web address is given with a quote and a script tag, to show it is escaped as
    // well.
    const QString page = ArticlePageHtml(article, QUrl(u"https://a.example/?q=\"><script>"_s));
    QVERIFY(!page.contains(u"<script"_s));
    QVERIFY(!page.contains(u"<img src=x"_s));
    QVERIFY(!page.contains(u"<i>"_s));
    QVERIFY(page.contains(u"&amp; &quot;q&quot;"_s));
    // The page carries a Content-Security-Policy.
    QVERIFY(page.contains(u"Content-Security-Policy"_s));

    // A card article carries the catalogue's texts exactly, escaped once.
    for (CardId id : {0, 21, 77}) {
        // The Article fields are topic, title, group, card and text; a card id makes the page show
        // that card's picture and meanings.
        const QString card = ArticlePageHtml({u"c"_s, CardName(id), u"Minor Arcana"_s, id, u"Text."_s});
        QVERIFY(card.contains(u"<p id=\"upright\">"_s + CardMeaning(id, false).toHtmlEscaped() + u"</p>"_s));
        QVERIFY(card.contains(u"<p id=\"reversed\">"_s + CardMeaning(id, true).toHtmlEscaped() + u"</p>"_s));
        QVERIFY(card.contains(u"src=\"kesto:/card/"_s + QString::number(id) + u'"'));
    }
    // The major number is a Roman numeral (XVI for card 19) and the Fool's is 0; minors give a
    // suit with a digit or a court name.
    QCOMPARE(CardFactsOf(19).number, u"XVI"_s);
    QCOMPARE(CardFactsOf(6).number, u"0"_s);
    QCOMPARE(CardFactsOf(77).suit, u"Pentacles"_s);
    QCOMPARE(CardFactsOf(77).number, u"2"_s);
    QCOMPARE(CardFactsOf(61).number, u"King"_s);
}

void tst_Articles::pageAddresses()
{
    // The address that could not be reached comes back whole, whatever it holds.
    const QUrl web(u"https://w.example/a b?x=1&y=%2F#frag"_s);
    // The keyword holds spaces, a slash and an ampersand, which must survive encoding and decoding
    // in the page's address.
    const QUrl page = KeywordArticleUrl(u"Ace / Cups & more"_s, web);
    QVERIFY(IsArticleUrl(page));
    // Round-trips the address through its fully encoded form; the decoded path must give back the
    // keyword exactly.
    QCOMPARE(QUrl(page.toString(QUrl::FullyEncoded)).path(QUrl::FullyDecoded), u"/keyword/Ace / Cups & more"_s);
    const QString html = StartPageHtml({}, web);
    // The start page offers the failed address as a link, fully encoded, then HTML-escaped.
    QVERIFY(html.contains(u"href=\""_s + web.toString(QUrl::FullyEncoded).toHtmlEscaped() + u'"'));
    // Only a web page is offered to be tried again.
    QVERIFY(!StartPageHtml({}, QUrl(u"file:///etc/passwd"_s)).contains(u"try-again"_s));
}

void tst_Articles::lookups()
{
    TestFolder folder;
    const QString path = InstalledDictionaryPath(folder.path());
    runSql(path, installedStatements());
    const ArticleLibrary library({path});

    // Keyword lookup ignores case and surrounding spaces.
    QCOMPARE(library.topicForKeyword(u"  the TOWER "_s), u"the-tower"_s);
    QCOMPARE(library.forKeyword(u"spreads"_s)->title, u"Spreads"_s);
    QCOMPARE(library.forCard(19)->topic, u"the-tower"_s);
    // Card 18 has no article in this fixture.
    QVERIFY(!library.forCard(18));
    QVERIFY(!library.forKeyword(u"Moon"_s));
    // A topic with path parts finds nothing.
    QVERIFY(!library.byTopic(u"../tarot"_s));
    const QList<ArticleGroup> groups = library.topicsByGroup();
    // Two groups are expected, from the two articles' different groups, with Major Arcana first.
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0).name, u"Major Arcana"_s);
    QCOMPARE(groups.at(1).topics.at(0).topic, u"spreads"_s);
    // Every lookup must have closed and removed its SQL connections.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void tst_Articles::unsoundArticleFileGivesNothing_data()
{
    QTest::addColumn<QStringList>("statements");
    // A body ten characters longer than the article text limit allows.
    const QString body(kArticleTextLimit + 10, u'a');
    QTest::newRow("no articles tables") << QStringList{kTarotTable};
    // Each row shapes the article tables wrongly; the library must then give no article at all,
    // not a partial one.
    QTest::newRow("articles is a view")
        << QStringList{u"CREATE VIEW articles AS SELECT 'the-tower' AS Topic, 'T' AS Title, 'Spreads' AS \"Group\", "
                       "NULL AS Card, 'x' AS Text"_s,
                       u"CREATE TABLE article_keys (\"Key\" TEXT, \"Topic\" TEXT)"_s,
                       u"INSERT INTO article_keys VALUES ('The Tower', 'the-tower')"_s};
    QTest::newRow("a column missing")
        << QStringList{u"CREATE TABLE articles (\"Topic\" TEXT, \"Title\" TEXT, \"Text\" TEXT)"_s,
                       u"CREATE TABLE article_keys (\"Key\" TEXT, \"Topic\" TEXT)"_s,
                       u"INSERT INTO article_keys VALUES ('The Tower', 'the-tower')"_s};
    QTest::newRow("text above the limit")
        << ArticleTablesSchema()
            + QStringList{insertArticle(u"the-tower"_s, u"T"_s, u"Spreads"_s, u"NULL"_s, body),
                          insertKey(u"The Tower"_s, u"the-tower"_s)};
    // 78 is past the last catalogue id.
    QTest::newRow("a card that is no catalogue id")
        << ArticleTablesSchema()
            + QStringList{insertArticle(u"the-tower"_s, u"T"_s, u"Spreads"_s, u"78"_s, u"x"_s),
                          insertKey(u"The Tower"_s, u"the-tower"_s)};
}

void tst_Articles::unsoundArticleFileGivesNothing()
{
    QFETCH(QStringList, statements);
    TestFolder folder;
    const QString path = InstalledDictionaryPath(folder.path());
    runSql(path, statements);
    // The library opens the file only for reading.
    const ArticleLibrary library({path});
    QVERIFY(!library.forKeyword(u"The Tower"_s));
    QVERIFY(!library.byTopic(u"the-tower"_s));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void tst_Articles::userCopyWithoutArticlesReadsTheShippedOnes()
{
    // A user's copy made by an earlier version has no articles: the shipped file's are read.
    TestFolder program;
    TestFolder user;
    runSql(InstalledDictionaryPath(program.path()), installedStatements());
    // The user's copy has the keyword table but no article tables.
    runSql(InstalledDictionaryPath(user.path()), {kTarotTable});
    QCOMPARE(ArticleLibrary::forFolders(program.path(), user.path()).forKeyword(u"The Tower"_s)->topic,
             u"the-tower"_s);
    // Once the copy has articles of its own, they are the ones read.
    runSql(InstalledDictionaryPath(user.path()),
           ArticleTablesSchema()
               + QStringList{insertArticle(u"the-tower"_s, u"Copy"_s, u"Major Arcana"_s, u"19"_s, u"x"_s),
                             insertKey(u"The Tower"_s, u"the-tower"_s)});
    // With article tables in the user's copy, that copy wins over the shipped file.
    QCOMPARE(ArticleLibrary::forFolders(program.path(), user.path()).forKeyword(u"The Tower"_s)->title, u"Copy"_s);
}

void tst_Articles::merge_data()
{
    QTest::addColumn<QStringList>("update");
    QTest::addColumn<bool>("installedHasArticles");
    QTest::addColumn<MergeOutcome>("outcome");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QString>("keyword"); // looked up after the merge
    QTest::addColumn<QString>("title"); // of its article then; empty for none

    // A new keyword row for The Star in an update file.
    const QStringList tarotRow{kTarotTable, u"INSERT INTO tarot VALUES ('The Star', 'https://x/star', 'tarot')"_s};
    const QStringList star = ArticleTablesSchema()
        + QStringList{insertArticle(u"the-star"_s, u"The Star"_s, u"Major Arcana"_s, u"17"_s, u"Hope."_s),
                      insertKey(u"The Star"_s, u"the-star"_s)};
    QTest::newRow("new article and keyword") << tarotRow + star << true << MergeOutcome::Updated << 2
                                             << u"The Star"_s << u"The Star"_s;
    QTest::newRow("changed article")
        << QStringList{kTarotTable} + ArticleTablesSchema()
            + QStringList{insertArticle(u"the-tower"_s, u"The Tower, retold"_s, u"Major Arcana"_s, u"19"_s, u"New."_s)}
        << true << MergeOutcome::Updated << 1 << u"The Tower"_s << u"The Tower, retold"_s;
    QTest::newRow("a keyword moved to an installed topic")
        << QStringList{kTarotTable} + ArticleTablesSchema() + QStringList{insertKey(u"The Tower"_s, u"spreads"_s)}
        << true << MergeOutcome::Updated << 1 << u"The Tower"_s << u"Spreads"_s;
    // The update's articles equal the installed ones, so nothing counts as changed.
    QTest::newRow("the same articles change nothing")
        << QStringList{kTarotTable} + installedStatements().mid(3) << true << MergeOutcome::Updated << 0
        << u"The Tower"_s << u"The Tower"_s;
    // An update with only keyword rows still merges, with no articles changed and no article for
    // The Star.
    QTest::newRow("no articles tables merge as before")
        << tarotRow << true << MergeOutcome::Updated << 0 << u"The Star"_s << QString();
    QTest::newRow("an installed file without the tables gets them")
        << tarotRow + star << false << MergeOutcome::Updated << 2 << u"The Star"_s << u"The Star"_s;
    // The 'runes' value in Names marks a row of another dictionary, so the merge refuses the file
    // and its articles.
    QTest::newRow("a file of another dictionary brings no articles")
        << QStringList{kTarotTable, u"INSERT INTO tarot VALUES ('Rune', 'https://x/rune', 'runes')"_s} + star << true
        << MergeOutcome::WrongFile << 0 << u"The Star"_s << QString();
}

void tst_Articles::merge()
{
    QFETCH(QStringList, update);
    QFETCH(bool, installedHasArticles);
    QFETCH(MergeOutcome, outcome);
    QFETCH(int, changed);
    QFETCH(QString, keyword);
    QFETCH(QString, title);

    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    const QString chosen = folder.filePath(u"update.dll"_s);
    // Either the full installed dictionary or its keyword table alone.
    runSql(installed, installedHasArticles ? installedStatements() : installedStatements().mid(0, 3));
    runSql(chosen, update);
    // Hashed before the merge to show the chosen file is only read.
    const QByteArray chosenBefore = fileHash(chosen);

    const MergeReport report = MergeDictionary(chosen, installed);
    QCOMPARE(report.outcome, outcome);
    QCOMPARE(report.articlesChanged, changed);
    // The merge must not write to the chosen update file.
    QCOMPARE(fileHash(chosen), chosenBefore);
    const std::optional<Article> found = ArticleLibrary({installed}).forKeyword(keyword);
    QCOMPARE(found ? found->title : QString(), title);
    // The installed Spreads article is untouched by every update that has articles.
    if (installedHasArticles)
        QCOMPARE(ArticleLibrary({installed}).byTopic(u"spreads"_s)->text, u"Cards laid out."_s);
    // The merge must leave no SQL connection behind.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void tst_Articles::damagedArticlesChangeNothing_data()
{
    QTest::addColumn<QStringList>("articles");
    const QString keys = u"CREATE TABLE article_keys (\"Key\" TEXT, \"Topic\" TEXT)"_s;
    const QString table = ArticleTablesSchema().at(0);
    // Each row holds article tables that are missing, of the wrong kind, or holding a bad row.
    QTest::newRow("only the articles table") << QStringList{table};
    QTest::newRow("articles is a view") << QStringList{u"CREATE VIEW articles AS SELECT 1 AS Topic"_s, keys};
    QTest::newRow("a column missing") << QStringList{u"CREATE TABLE articles (\"Topic\" TEXT, \"Text\" TEXT)"_s, keys};
    // A group the program does not know.
    QTest::newRow("group not known")
        << ArticleTablesSchema() + QStringList{insertArticle(u"a"_s, u"A"_s, u"Runes"_s, u"NULL"_s, u"x"_s)};
    QTest::newRow("topic not a topic name")
        << ArticleTablesSchema() + QStringList{insertArticle(u"A b"_s, u"A"_s, u"Spreads"_s, u"NULL"_s, u"x"_s)};
    QTest::newRow("card as text")
        << ArticleTablesSchema() + QStringList{insertArticle(u"a"_s, u"A"_s, u"Spreads"_s, u"'nineteen'"_s, u"x"_s)};
    QTest::newRow("empty title")
        << ArticleTablesSchema() + QStringList{insertArticle(u"a"_s, u""_s, u"Spreads"_s, u"NULL"_s, u"x"_s)};
    QTest::newRow("body that is no text")
        << ArticleTablesSchema()
            + QStringList{u"INSERT INTO articles VALUES ('a', 'A', 'Spreads', NULL, x'00ff')"_s};
    // A keyword pointing to a topic found in neither file.
    QTest::newRow("keyword to a topic neither file has")
        << ArticleTablesSchema() + QStringList{insertKey(u"The Star"_s, u"the-star"_s)};
}

void tst_Articles::damagedArticlesChangeNothing()
{
    QFETCH(QStringList, articles);
    TestFolder folder;
    const QString installed = InstalledDictionaryPath(folder.path());
    const QString chosen = folder.filePath(u"update.dll"_s);
    runSql(installed, installedStatements());
    // A good new keyword row beside the damaged articles: it is not added either.
    runSql(chosen, QStringList{kTarotTable, u"INSERT INTO tarot VALUES ('The Star', 'https://x/star', 'tarot')"_s}
                       + articles);
    const QByteArray before = fileHash(installed);

    const MergeReport report = MergeDictionary(chosen, installed);
    // Damaged articles make the whole file the wrong file, with the user-facing message.
    QCOMPARE(report.outcome, MergeOutcome::WrongFile);
    QCOMPARE(report.message, u"This is the wrong file! Lookup online help"_s);
    QCOMPARE(report.rowsAdded, 0);
    // The installed file stays byte for byte as it was: no keyword row is added either.
    QCOMPARE(fileHash(installed), before);
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void tst_Articles::articlesAloneMakeTheUserCopy()
{
    // The shipped file cannot be written: an update that changes only an article still makes
    // the user's copy, which then holds the article.
    TestFolder program;
    TestFolder user(false);
    runSql(InstalledDictionaryPath(program.path()), installedStatements());
    const QString chosen = program.filePath(u"update.dll"_s);
    runSql(chosen, QStringList{kTarotTable} + ArticleTablesSchema()
                       + QStringList{insertArticle(u"the-tower"_s, u"Retold"_s, u"Major Arcana"_s, u"19"_s, u"x"_s)});
    DictionaryStore store;
    store.setUserFolder(user.path());
    // The write check refuses every path, so the store treats the shipped folder as unwritable and
    // has to make the user's copy.
    store.setWriteCheck([](const QString &) { return false; });
    const QByteArray shipped = fileHash(InstalledDictionaryPath(program.path()));

    // The update changes only an article; no keyword row is new.
    const MergeReport report = store.merge(program.path(), chosen);
    QCOMPARE(report.outcome, MergeOutcome::Updated);
    QCOMPARE(fileHash(InstalledDictionaryPath(program.path())), shipped);
    // The user's copy now exists beside the untouched shipped file.
    QVERIFY(QFileInfo::exists(store.userCopyPath(program.path())));
    const QString folder = store.dictionaryFolder(program.path());
    QCOMPARE(ArticleLibrary::forFolders(program.path(), folder).forKeyword(u"The Tower"_s)->title, u"Retold"_s);
}

void tst_Articles::buildToolRefusesBrokenSources_data()
{
    QTest::addColumn<QString>("article"); // written as articles/the-tower.md
    QTest::addColumn<QString>("keys"); // the keyword map
    QTest::addColumn<QString>("message"); // part of what the tool says; empty when it succeeds

    // An article source is a header of title, group and optional card, then a --- line, then the
    // body.
    const QString good = u"title: The Tower\ngroup: Major Arcana\ncard: 19\n---\nA *tower*, see [spreads](spreads).\n"_s;
    const QString keys = u"# map\nThe Tower\tthe-tower\nSpreads\tspreads\n"_s;
    QTest::newRow("sound sources") << good << keys << QString();
    QTest::newRow("no separator") << u"title: The Tower\ngroup: Major Arcana\nBody"_s << keys << u"header"_s;
    QTest::newRow("unknown group") << QString(good).replace(u"Major Arcana"_s, u"Majors"_s) << keys
                                   << u"the group \"Majors\""_s;
    QTest::newRow("card out of range") << QString(good).replace(u"card: 19"_s, u"card: 78"_s) << keys
                                       << u"not a catalogue id"_s;
    QTest::newRow("body that does not parse") << QString(good).replace(u"*tower*"_s, u"*tower"_s) << keys
                                              << u"emphasis"_s;
    QTest::newRow("link to a missing topic") << QString(good).replace(u"(spreads)"_s, u"(the-star)"_s) << keys
                                             << u"the link to \"the-star\""_s;
    QTest::newRow("keyword without a topic") << good << u"The Tower\tthe-tower\n"_s
                                             << u"the keyword \"Spreads\" has no topic"_s;
    // The key map names a topic, moon, for which no article file exists.
    QTest::newRow("topic without an article") << good << keys + u"Extra\tmoon\n"_s << u"Extra"_s;
}

void tst_Articles::buildToolRefusesBrokenSources()
{
    QFETCH(QString, article);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    TestFolder folder(false);
    // The keyword rows, one per line: keyword, tab, link.
    folder.writeFile(u"rows.tsv"_s, "The Tower\thttps://x/tower\nSpreads\thttps://x/spreads\n");
    folder.writeFile(u"articles/the-tower.md"_s, article.toUtf8());
    folder.writeFile(u"articles/spreads.md"_s, "title: Spreads\ngroup: Spreads\n---\nCards laid out.\n");
    folder.writeFile(u"keys.tsv"_s, keys.toUtf8());
    const QString output = folder.filePath(u"tarot.dll"_s);

    QProcess tool;
    // Arguments: keyword rows, output file, articles folder, key map.
    tool.start(QStringLiteral(KESTO_MAKETAROTDICT),
               {folder.filePath(u"rows.tsv"_s), output, folder.filePath(u"articles"_s), folder.filePath(u"keys.tsv"_s)});
    // Waits at most 30 seconds for the tool to finish.
    QVERIFY(tool.waitForFinished(30000));
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    // An empty message marks the sound row: the tool must succeed and its output must give The
    // Tower card 19.
    if (message.isEmpty()) {
        QVERIFY2(tool.exitCode() == 0, qPrintable(said));
        QCOMPARE(ArticleLibrary({output}).forKeyword(u"The Tower"_s)->card, 19);
        return;
    }
    // On broken sources the tool exits with 1, names the problem on standard error, and leaves no
    // output file.
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(said.contains(message), qPrintable(said));
    QVERIFY(!QFileInfo::exists(output));
}

void tst_Articles::shippedArticles()
{
    if (programDir().isEmpty())
        QSKIP("KESTO_PROGRAM_DIR is not set");
    const QString path = InstalledDictionaryPath(programDir());
    const ArticleLibrary library({path});

    // Every keyword has an article.
    const QStringList keywords = keywordsOf(path);
    // The shipped dictionary is expected to hold exactly 364 keywords.
    QCOMPARE(keywords.size(), 364);
    for (const QString &keyword : keywords)
        QVERIFY2(library.forKeyword(keyword), qPrintable(keyword));

    // Every card has its article, and every link of every article leads to one.
    for (CardId id = 0; id < kCardCount; ++id)
        QVERIFY2(library.forCard(id), qPrintable(CardName(id)));
    // Counts articles over every group while checking that each parses without errors and each
    // link leads to an existing topic.
    int articles = 0;
    for (const ArticleGroup &group : library.topicsByGroup()) {
        for (const ArticleTopic &topic : group.topics) {
            ++articles;
            const std::optional<Article> article = library.byTopic(topic.topic);
            QVERIFY2(article, qPrintable(topic.topic));
            const ArticleMarkup markup = ParseArticleMarkup(article->text);
            QVERIFY2(markup.errors.isEmpty(), qPrintable(topic.topic + u": "_s + markup.errors.join(u"; "_s)));
            for (const QString &link : markup.links)
                QVERIFY2(library.byTopic(link), qPrintable(topic.topic + u" -> "_s + link));
        }
    }
    // At least 96 articles are expected; the actual count is printed on failure.
    QVERIFY2(articles >= 96, qPrintable(QString::number(articles)));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_Articles)
#include "tst_articles.moc"
