// Which texts of a report are web addresses, and which of them may be handed to the default
// handler.
#include "core/online/textlinks.h"

#include <QtTest>

using namespace kesto;

// Data-driven checks: findLinks compares the substrings FindLinks reports, in order, and
// openableLinks checks IsOpenableLink for each text.
class tst_TextLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findLinks_data();
    void findLinks();
    void openableLinks_data();
    void openableLinks();
};

void tst_TextLinks::findLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("report banner") << QStringLiteral("Visit https://www.kesto.example/Kesto for more")
                                   << QStringList{QStringLiteral("https://www.kesto.example/Kesto")};
    QTest::newRow("full stop after address")
        << QStringLiteral("See www.kesto.example.") << QStringList{QStringLiteral("www.kesto.example")};
    // A closing bracket is kept when the link itself opened it. The outer bracket and the full
    // stop stay outside.
    QTest::newRow("bracket the link opened") << QStringLiteral("(see http://wiki.example/Tarot_(cards)).")
                                             << QStringList{QStringLiteral("http://wiki.example/Tarot_(cards)")};
    // Links are reported in text order. The comma after the mail address is dropped, and an
    // upper-case WWW prefix is still found.
    QTest::newRow("two links and mail") << QStringLiteral(
        "ftp://files.example/deck.zip or mailto:reader@kesto.example, WWW.Kesto.Example")
                                        << QStringList{QStringLiteral("ftp://files.example/deck.zip"),
                                                       QStringLiteral("mailto:reader@kesto.example"),
                                                       QStringLiteral("WWW.Kesto.Example")};
    QTest::newRow("prefix alone") << QStringLiteral("http:// and www. are no addresses") << QStringList{};
    // "www" preceded by a letter or by "@" does not start a link.
    QTest::newRow("inside a word") << QStringLiteral("awww.example and me@www.example") << QStringList{};
    // The file, javascript and data schemes are not even detected, let alone offered for opening.
    QTest::newRow("other schemes") << QStringLiteral("file:///etc/passwd javascript:alert(1) data:text/html,x")
                                   << QStringList{};
}

void tst_TextLinks::findLinks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    QStringList found;
    for (const DetectedLink &link : FindLinks(text))
        found.append(text.mid(link.start, link.length));
    QCOMPARE(found, links);
}

void tst_TextLinks::openableLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("openable");
    QTest::newRow("http") << QStringLiteral("http://kesto.example/") << true;
    QTest::newRow("https upper case") << QStringLiteral("HTTPS://kesto.example/") << true;
    QTest::newRow("ftp") << QStringLiteral("ftp://files.example/deck.zip") << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:reader@kesto.example") << true;
    QTest::newRow("www") << QStringLiteral("www.kesto.example") << true;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("data") << QStringLiteral("data:text/html,<b>x</b>") << false;
    QTest::newRow("program") << QStringLiteral("/usr/bin/xterm") << false;
    // A blank inside the text refuses it as a whole, even with an allowed scheme, so an extra word
    // such as "-e" cannot come along.
    QTest::newRow("blank inside") << QStringLiteral("http://kesto.example/ -e") << false;
    QTest::newRow("prefix alone") << QStringLiteral("www.") << false;
}

void tst_TextLinks::openableLinks()
{
    QFETCH(QString, text);
    QFETCH(bool, openable);
    QCOMPARE(IsOpenableLink(text), openable);
}

QTEST_GUILESS_MAIN(tst_TextLinks)
#include "tst_textlinks.moc"
