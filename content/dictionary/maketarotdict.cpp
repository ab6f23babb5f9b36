// Builds the dictionary file from its rows as text.
//   maketarotdict <rows.tsv> <output file> [<articles folder> <article-keys.tsv>]
// Each line of the rows file is a keyword, a tab and the address of its page; blank lines
// and lines starting with "#" are skipped. The output is an SQLite database with the table
// "tarot" ("Key", "Link", "Names" = "tarot"), one row per line in file order. The same
// rows always give the same bytes: the file is written afresh in one transaction.
//
// With an articles folder, every <topic>.md in it becomes a row of the table "articles" and
// every line of the keyword map (a keyword, a tab, a topic) a row of "article_keys". An
// article that does not follow its form, a link to a topic that has no article, a keyword of
// the rows without a topic (or a topic for a keyword the rows do not have) stops the build
// with the file and line to mend.
#include "core/dictionary/articlemarkup.h"
#include "core/dictionary/articles.h"
#include "core/reading/deck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

using namespace kesto;

namespace {

// One row of the tarot table, kept exactly as read: readRows has already refused a keyword with
// blanks around it and an address without the https prefix.
struct Entry
{
    QString key;
    QString link;
};

// Prints the message on standard error under the tool's name and returns false, so a reader can
// stop with return fail(...); main ignores the result for its usage message.
bool fail(const QString &text)
{
    std::fprintf(stderr, "maketarotdict: %s\n", qPrintable(text));
    return false;
}

// Appends rows to entries in file order and stops at the first bad line, leaving entries with the
// rows read before it. Every line is counted, skipped ones included, so the number in a message is
// the file's own line number.
bool readRows(const QString &path, QList<Entry> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read ") + path);
    QTextStream in(&file);
    QSet<QString> keys;
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        // Only a line whose first character is '#' is a comment; an indented '#' is read as a row.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QString where = path + u':' + QString::number(lineNumber) + QStringLiteral(": ");
        // Splitting at every tab makes a stray tab an error: a row with a trailing tab gives three
        // fields and is refused.
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 2)
            return fail(where + QStringLiteral("expected a keyword, a tab and an address"));
        const Entry entry{fields.at(0), fields.at(1)};
        // The keyword is checked, not trimmed, so " Fool" is refused rather than quietly stored as
        // "Fool".
        if (entry.key.isEmpty() || entry.key != entry.key.trimmed())
            return fail(where + QStringLiteral("the keyword is empty or has blanks around it"));
        // Only the prefix and the absence of spaces are checked; the rest of the address is stored
        // as written.
        if (!entry.link.startsWith(QStringLiteral("https://")) || entry.link.contains(u' '))
            return fail(where + QStringLiteral("the address is not an https address"));
        if (keys.contains(entry.key))
            return fail(where + QStringLiteral("the keyword \"") + entry.key + QStringLiteral("\" is listed twice"));
        keys.insert(entry.key);
        entries.append(entry);
    }
    return true;
}

// An article as read from its file, with the path for later messages and the topics its body links
// to; readArticles checks the links once every file has been read.
struct SourceArticle
{
    Article article;
    QString path;
    QStringList links;
};

struct KeyTopic
{
    QString key;
    QString topic;
};

// One article file: header lines "name: value", a line "---", then the body.
bool readArticle(const QString &path, SourceArticle &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + path);
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    // QString::fromUtf8 replaces bytes that are not valid UTF-8, so encoding the text again gives
    // different bytes exactly when the file is not UTF-8.
    if (text.toUtf8() != bytes)
        return fail(path + QStringLiteral(": the file is not UTF-8 text"));
    // Line ends become \n before splitting, so a file saved with CRLF gives the same body text as
    // one saved with LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.path = path;
    // The topic is the file name without its last suffix: "the-fool.md" gives "the-fool".
    out.article.topic = QFileInfo(path).completeBaseName();
    if (!IsTopicName(out.article.topic))
        return fail(path + QStringLiteral(": the file name is not a topic name (lower-case letters, digits, hyphens)"));

    const QStringList lines = text.split(u'\n');
    // Declared outside the loop so that after the break it indexes the first line of the body.
    qsizetype line = 0;
    bool separated = false;
    QString card;
    for (; line < lines.size(); ++line) {
        const QString header = lines.at(line).trimmed();
        const QString where = path + u':' + QString::number(line + 1) + QStringLiteral(": ");
        // The increment before break is needed because break skips the loop's own ++line; without
        // it the "---" line would become the first line of the body.
        if (header == u"---") {
            separated = true;
            ++line;
            break;
        }
        if (header.isEmpty())
            continue;
        // A header splits at its first colon, so "title: A: B" gives the title "A: B". With no
        // colon, left(-1) and mid(0) both give the whole line, and the colon check below catches
        // it.
        const qsizetype colon = header.indexOf(u':');
        const QString name = header.left(colon).trimmed();
        const QString value = header.mid(colon + 1).trimmed();
        if (colon < 0 || value.isEmpty())
            return fail(where + QStringLiteral("expected a header line \"name: value\" or \"---\""));
        if (name == u"title")
            out.article.title = value;
        else if (name == u"group")
            out.article.group = value;
        else if (name == u"card")
            card = value;
        else
            return fail(where + QStringLiteral("unknown header \"") + name + u'"');
    }
    if (!separated)
        return fail(path + QStringLiteral(": no line \"---\" after the header"));
    if (out.article.title.isEmpty())
        return fail(path + QStringLiteral(": no title"));
    if (!ArticleGroups().contains(out.article.group))
        return fail(path + QStringLiteral(": the group \"") + out.article.group
                    + QStringLiteral("\" is not one of: ") + ArticleGroups().join(QStringLiteral(", ")));
    // The card header is optional; without it article.card stays unset. A value such as "12a", or
    // a number IsCatalogueCard refuses, stops the build.
    if (!card.isEmpty()) {
        bool number = false;
        const int id = card.toInt(&number);
        if (!number || !IsCatalogueCard(id))
            return fail(path + QStringLiteral(": the card \"") + card + QStringLiteral("\" is not a catalogue id 0 to 77"));
        out.article.card = id;
    }
    out.article.text = lines.mid(line).join(u'\n').trimmed();
    const ArticleMarkup markup = ParseArticleMarkup(out.article.text);
    // All markup errors are reported together, each on its own line, rather than only the first.
    if (!markup.errors.isEmpty()) {
        // The body's line numbers, counted from the file's first line.
        QStringList errors;
        for (const QString &error : markup.errors)
            errors.append(path + QStringLiteral(" (body) ") + error);
        return fail(errors.join(u'\n'));
    }
    if (markup.blocks.isEmpty())
        return fail(path + QStringLiteral(": the article has no text"));
    out.links = markup.links;
    return true;
}

// Reads every article, then checks links, then reads the keyword map; links need a second pass
// because one may name an article whose file sorts later. On success keyTopics holds exactly one
// row per dictionary row.
bool readArticles(const QString &folder, const QString &keyMap, const QList<Entry> &entries,
                  QList<SourceArticle> &articles, QList<KeyTopic> &keyTopics)
{
    const QDir dir(folder);
    if (!dir.exists())
        return fail(QStringLiteral("no articles folder ") + folder);
    QSet<QString> topics;
    QHash<CardId, QString> cards;
    // Files are taken in name order, so the articles table gets the same row order on every run.
    for (const QString &name : dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        SourceArticle article;
        if (!readArticle(dir.filePath(name), article))
            return false;
        // Each card may have one article; a second one is refused, naming the topic that claimed
        // the card first.
        if (article.article.card) {
            if (cards.contains(*article.article.card))
                return fail(article.path + QStringLiteral(": card ") + QString::number(*article.article.card)
                            + QStringLiteral(" already has the article ") + cards.value(*article.article.card));
            cards.insert(*article.article.card, article.article.topic);
        }
        topics.insert(article.article.topic);
        articles.append(article);
    }
    for (const SourceArticle &article : articles) {
        for (const QString &link : article.links) {
            if (!topics.contains(link))
                return fail(article.path + QStringLiteral(": the link to \"") + link
                            + QStringLiteral("\" names no article (no ") + link + QStringLiteral(".md)"));
        }
    }

    QFile file(keyMap);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read ") + keyMap);
    QTextStream in(&file);
    QSet<QString> rowKeys;
    for (const Entry &entry : entries)
        rowKeys.insert(entry.key);
    QHash<QString, QString> mapped;
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QString where = keyMap + u':' + QString::number(lineNumber) + QStringLiteral(": ");
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 2)
            return fail(where + QStringLiteral("expected a keyword, a tab and a topic"));
        // The topic is trimmed but the keyword is not: a keyword with a trailing blank cannot
        // match a row, since readRows refuses such keywords, and is reported as not in the rows.
        const KeyTopic entry{fields.at(0), fields.at(1).trimmed()};
        if (!rowKeys.contains(entry.key))
            return fail(where + QStringLiteral("the keyword \"") + entry.key + QStringLiteral("\" is not in the dictionary's rows"));
        if (mapped.contains(entry.key))
            return fail(where + QStringLiteral("the keyword \"") + entry.key + QStringLiteral("\" is listed twice"));
        if (!topics.contains(entry.topic))
            return fail(where + QStringLiteral("the topic \"") + entry.topic + QStringLiteral("\" has no article"));
        mapped.insert(entry.key, entry.topic);
    }
    // In the rows' order, so that the same sources always give the same bytes.
    for (const Entry &entry : entries) {
        // Every row keyword needs a topic; the first one without is reported by keyword rather
        // than by line, since it has no line in the map.
        if (!mapped.contains(entry.key))
            return fail(keyMap + QStringLiteral(": the keyword \"") + entry.key + QStringLiteral("\" has no topic"));
        keyTopics.append({entry.key, mapped.value(entry.key)});
    }
    return true;
}

// Creates the article tables from ArticleTablesSchema and fills them through one prepared
// statement per table; it runs inside the transaction opened by writeDictionary, so a failure here
// leaves nothing committed.
bool writeArticles(QSqlDatabase &db, const QList<SourceArticle> &articles, const QList<KeyTopic> &keyTopics)
{
    QSqlQuery q(db);
    for (const QString &statement : ArticleTablesSchema()) {
        if (!q.exec(statement))
            return fail(q.lastError().text());
    }
    if (!q.prepare(QStringLiteral("INSERT INTO articles (\"Topic\", \"Title\", \"Group\", \"Card\", \"Text\") "
                                  "VALUES (?, ?, ?, ?, ?)")))
        return fail(q.lastError().text());
    for (const SourceArticle &source : articles) {
        const Article &a = source.article;
        q.bindValue(0, a.topic);
        q.bindValue(1, a.title);
        q.bindValue(2, a.group);
        // An article without a card binds a null integer, so its Card column is NULL rather than
        // 0, which is itself a card id.
        q.bindValue(3, a.card ? QVariant(*a.card) : QVariant(QMetaType::fromType<int>()));
        q.bindValue(4, a.text);
        if (!q.exec())
            return fail(q.lastError().text());
    }
    if (!q.prepare(QStringLiteral("INSERT INTO article_keys (\"Key\", \"Topic\") VALUES (?, ?)")))
        return fail(q.lastError().text());
    for (const KeyTopic &entry : keyTopics) {
        q.bindValue(0, entry.key);
        q.bindValue(1, entry.topic);
        if (!q.exec())
            return fail(q.lastError().text());
    }
    return true;
}

// Builds the database at path: the tarot table first, then inside one transaction its rows and,
// when asked, the article tables. The connection is named "out" so main can remove it once db and
// q here are gone.
bool writeDictionary(const QString &path, const QList<Entry> &entries, const QList<SourceArticle> &articles,
                     const QList<KeyTopic> &keyTopics, bool withArticles)
{
    // Any file left at path is removed first so SQLite creates a new database instead of opening
    // the old one, where CREATE TABLE tarot would fail.
    QFile::remove(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("out"));
    db.setDatabaseName(path);
    if (!db.open())
        return fail(QStringLiteral("cannot create ") + path + QStringLiteral(": ") + db.lastError().text());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE tarot (\"Key\" TEXT, \"Link\" TEXT, \"Names\" TEXT)")))
        return fail(q.lastError().text());
    if (!db.transaction())
        return fail(db.lastError().text());
    if (!q.prepare(QStringLiteral("INSERT INTO tarot (\"Key\", \"Link\", \"Names\") VALUES (?, ?, 'tarot')")))
        return fail(q.lastError().text());
    for (const Entry &entry : entries) {
        q.bindValue(0, entry.key);
        q.bindValue(1, entry.link);
        if (!q.exec())
            return fail(q.lastError().text());
    }
    // On failure the function returns without commit, and main then deletes the .part file.
    if (withArticles && !writeArticles(db, articles, keyTopics))
        return false;
    if (!db.commit())
        return fail(db.lastError().text());
    q.finish();
    return true;
}

} // namespace

// Exit status is 2 for a wrong argument count, 1 for any read or write failure and 0 on success.
// arguments() includes the program name, so 3 means two paths and 5 adds the articles folder and
// keyword map.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 5) {
        fail(QStringLiteral("usage: maketarotdict <rows file> <output file> [<articles folder> <keyword map>]"));
        return 2;
    }
    QList<Entry> entries;
    if (!readRows(args.at(1), entries))
        return 1;
    const bool withArticles = args.size() == 5;
    QList<SourceArticle> articles;
    QList<KeyTopic> keyTopics;
    if (withArticles && !readArticles(args.at(3), args.at(4), entries, articles, keyTopics))
        return 1;
    // Written beside the target and moved into place, so a failed run leaves no half file.
    const QString temporary = args.at(2) + QStringLiteral(".part");
    bool written = writeDictionary(temporary, entries, articles, keyTopics, withArticles);
    // Called after writeDictionary has returned, when its database and query objects no longer
    // exist, so the connection is removed while nothing uses it.
    QSqlDatabase::removeDatabase(QStringLiteral("out"));
    if (written) {
        // The old target is removed first because QFile::rename does not overwrite an existing
        // file.
        QFile::remove(args.at(2));
        written = QFile::rename(temporary, args.at(2));
    }
    if (!written) {
        QFile::remove(temporary);
        return 1;
    }
    return 0;
}
