// Kesto's own pages in the dictionary browser: served through the program's own scheme,
// shown in place of entries that cannot be reached, and offered from the keyword list.
#include "appfixture.h"
#include "findchild.h"

#include "core/dictionary/articlemarkup.h"
#include "core/dictionary/articlepage.h"
#include "core/dictionary/articles.h"
#include "core/dictionary/dictdb.h"
#include "core/reading/deck.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/mainwindow/moddict.h"
#include "ui/web/articlescheme.h"
#include "ui/web/frmmain.h"
#include "ui/web/safepage.h"
#include "ui/web/webwindows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QtTest>
#include <functional>
#include <unistd.h>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kLoadTimeout = 20000;

// A loopback port nothing listens on: a connection to it is refused at once.
quint16 refusedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 9;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Keeps the tests off the network: a web request goes out only to the loopback interface or
// to a name under a reserved domain, which never resolves; anything else is sent to the
// refused loopback port.
class NoRealNetwork : public QWebEngineUrlRequestInterceptor
{
public:
    explicit NoRealNetwork(quint16 port) : m_port(port) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.scheme() != u"http" && url.scheme() != u"https")
            return;
        const QString host = url.host();
        if (host == u"127.0.0.1" || host.endsWith(u".invalid") || host.endsWith(u".example"))
            return;
        info.redirect(QUrl(u"http://127.0.0.1:"_s + QString::number(m_port) + u"/redirected"_s));
    }

private:
    quint16 m_port;
};

// The waits run an event loop of their own: the web engine's network service lives on this
// thread, and a wait that sleeps between looks at the events (as QTest's waits do) slows
// every page by as much as it sleeps.
bool waitUntil(const std::function<bool()> &done, int timeout = kLoadTimeout)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(20);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
        result = value;
        done = true;
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(kLoadTimeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        qWarning("script did not finish");
    return result;
}

// Waits until the page shows one of Kesto's own pages, loaded whole.
bool waitForOwnPage(QWebEnginePage *page)
{
    // The document in the view is the one at the page's address, and complete (the engine's
    // own loading flag lags far behind).
    return waitUntil([page] {
        const QUrl url = page->url();
        return IsArticleUrl(url)
            && evaluate(page, u"document.readyState + ' ' + location.href"_s).toString()
            == u"complete "_s + url.toString(QUrl::FullyEncoded);
    });
}

QString pageTitle(QWebEnginePage *page) { return evaluate(page, u"document.querySelector('h1').textContent"_s).toString(); }

struct Fixture : AppFixture
{
    QTemporaryDir userData;
    Fixture() { session.dictionaryStore.setUserFolder(userData.filePath(u"kesto"_s)); }

    // Points a keyword's entry at another address in the program folder's dictionary.
    void setLink(const QString &key, const QString &link)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"links"_s);
            db.setDatabaseName(folder.filePath(u"tarot.dll"_s));
            QVERIFY(db.open());
            QSqlQuery q(db);
            q.prepare(u"UPDATE tarot SET \"Link\" = ? WHERE \"Key\" = ?"_s);
            q.addBindValue(link);
            q.addBindValue(key);
            QVERIFY(q.exec());
        }
        QSqlDatabase::removeDatabase(u"links"_s);
    }

    frmMDI *dictionaryWindow()
    {
        frmMDI *frame = shell.mainWindow();
        frame->applyDictionaryArrangement();
        frame->showFrame();
        frame->activateWindow();
        return frame;
    }
};

QTreeWidgetItem *rowOf(QTreeWidget *list, const QString &key)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == key)
            return list->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

class tst_ArticlePages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr); }
    void init();
    void cleanup();
    void unreachableEntryShowsItsArticle_data();
    void unreachableEntryShowsItsArticle();
    void startPageWhenHomeCannotBeReached();
    void offlineEntryShowsItsArticle();
    void cardArticlesShowPictureAndMeanings();
    void kestoArticleFromTheKeywordList();
    void webPagesCannotReachKestoPages();

private:
    quint16 m_refused = 0;
    std::unique_ptr<NoRealNetwork> m_noNetwork;
    std::unique_ptr<Fixture> f;
};

void tst_ArticlePages::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("KESTO_PROGRAM_DIR"))
        QSKIP("KESTO_PROGRAM_DIR is not set");
    m_refused = refusedPort();
    m_noNetwork = std::make_unique<NoRealNetwork>(m_refused);
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(m_noNetwork.get());
}

void tst_ArticlePages::init()
{
    f = std::make_unique<Fixture>();
    f->folder.copyBuiltContent();
}

void tst_ArticlePages::cleanup()
{
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_ArticlePages::unreachableEntryShowsItsArticle_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("link"); // the entry's address, which cannot be reached
    QTest::addColumn<QString>("title"); // of the article shown instead
    QTest::addColumn<bool>("tried"); // a web page was tried: the line says it could not be reached

    const QString refused = u"http://127.0.0.1:"_s + QString::number(refusedPort()) + u"/tower"_s;
    const QString unresolved = u"http://kesto-nowhere.invalid/tower"_s;
    for (const QString &how : {u"display"_s, u"double-click"_s}) {
        QTest::addRow("%s, refused", qPrintable(how)) << how << u"The Tower"_s << refused << u"The Tower"_s << true;
        QTest::addRow("%s, no such name", qPrintable(how)) << how << u"Fool"_s << unresolved << u"The Fool"_s << true;
    }
    // Search opens the text itself: a name that does not resolve, or no address at all.
    QTest::newRow("search, no such name") << u"search"_s << u"Fool"_s << unresolved << u"The Fool"_s << true;
    QTest::newRow("search, not an address") << u"search"_s << u"The Tower"_s << refused << u"The Tower"_s << false;
}

void tst_ArticlePages::unreachableEntryShowsItsArticle()
{
    QFETCH(QString, how);
    QFETCH(QString, keyword);
    QFETCH(QString, link);
    QFETCH(QString, title);
    QFETCH(bool, tried);
    f->setLink(keyword, link);
    f->platform.online = true;
    frmMDI *frame = f->dictionaryWindow();
    auto *txtKey = child<QLineEdit>(frame, "txtKey");
    auto *list = child<QTreeWidget>(frame, "lstKeys");

    if (how == u"display") {
        txtKey->setText(keyword);
        QTest::mouseClick(child<QPushButton>(frame, "cmdDisplay"), Qt::LeftButton);
    } else if (how == u"double-click") {
        QTreeWidgetItem *row = rowOf(list, keyword);
        QVERIFY(row);
        list->scrollToItem(row);
        const QPoint at = list->visualItemRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        txtKey->setText(keyword);
        QTest::mouseClick(child<QPushButton>(frame, "cmdSearch"), Qt::LeftButton);
    }
    frmMain *main = frame->webWindows()->dictionaryBrowser();
    QVERIFY(main);
    QVERIFY(waitForOwnPage(main->page()));
    QCOMPARE(pageTitle(main->page()), title);
    // One line says the page could not be reached, with a link to try it again.
    if (!tried) {
        QVERIFY(evaluate(main->page(), u"document.getElementById('unreachable') === null"_s).toBool());
        return;
    }
    QCOMPARE(evaluate(main->page(), u"document.getElementById('unreachable').firstChild.textContent"_s).toString(),
             UnreachableLineText());
    if (how != u"search")
        QCOMPARE(evaluate(main->page(), u"document.getElementById('try-again').href"_s).toUrl(), QUrl(link));
    QVERIFY(f->platform.messages.isEmpty());
}

void tst_ArticlePages::startPageWhenHomeCannotBeReached()
{
    // The maker's home page lies under a reserved domain that never resolves.
    f->platform.online = true;
    frmMDI *frame = f->dictionaryWindow();
    frame->webWindows()->showDictionaryBrowser();
    frmMain *main = frame->webWindows()->dictionaryBrowser();
    QVERIFY(main);
    QVERIFY(waitForOwnPage(main->page()));
    QCOMPARE(main->page()->url().path(), StartPageUrl().path());
    const QStringList groups
        = evaluate(main->page(), u"Array.from(document.querySelectorAll('h2')).map(h => h.textContent)"_s).toStringList();
    QCOMPARE(groups, ArticleGroups());
    // Every topic is listed once, and each link opens its article.
    const int links = evaluate(main->page(), u"document.querySelectorAll('ul.topics a').length"_s).toInt();
    QVERIFY2(links >= 96, qPrintable(QString::number(links)));
    evaluate(main->page(), u"document.querySelector('a[href=\"kesto:/article/the-star\"]').click()"_s);
    QVERIFY(waitUntil([main] { return main->page()->url() == ArticleUrl(u"the-star"_s); }));
    QVERIFY(waitForOwnPage(main->page()));
    QCOMPARE(pageTitle(main->page()), u"The Star"_s);
}

void tst_ArticlePages::offlineEntryShowsItsArticle()
{
    // With no connection at all the web page is not tried: the article shows at once, below
    // the offline notice.
    f->platform.online = false;
    frmMDI *frame = f->dictionaryWindow();
    child<QLineEdit>(frame, "txtKey")->setText(u"the tower"_s);
    QTest::mouseClick(child<QPushButton>(frame, "cmdDisplay"), Qt::LeftButton);
    frmMain *main = frame->webWindows()->dictionaryBrowser();
    QVERIFY(main);
    QVERIFY(waitForOwnPage(main->page()));
    QCOMPARE(pageTitle(main->page()), u"The Tower"_s);
    QVERIFY(child<QWebEngineView>(main, "WB")->isVisibleTo(main));
    QVERIFY(child<QLabel>(main, "lblCaption")->isVisibleTo(main));
    // Home shows the start page.
    main->GoHome();
    QVERIFY(waitUntil([main] { return main->page()->url().path() == StartPageUrl().path(); }));
}

void tst_ArticlePages::cardArticlesShowPictureAndMeanings()
{
    f->platform.online = true;
    frmMDI *frame = f->dictionaryWindow();
    const ArticleLibrary library({InstalledDictionaryPath(f->folder.path())});
    WebWindowsInterface *web = frame->webWindows();
    for (CardId id = 0; id < kCardCount; ++id) {
        const std::optional<Article> article = library.forCard(id);
        QVERIFY2(article, qPrintable(CardName(id)));
        web->showTopic(article->topic);
        QWebEnginePage *page = web->dictionaryBrowser()->page();
        QVERIFY(waitUntil([&] { return page->url() == ArticleUrl(article->topic); }));
        QVERIFY(waitForOwnPage(page));
        const QVariantList shown = evaluate(page, u"(e => [e('card-picture').naturalWidth, e('upright').textContent, "
                                                   "e('reversed').textContent, e('card-arcana').textContent])"
                                                   "(id => document.getElementById(id))"_s)
                                       .toList();
        QCOMPARE(shown.size(), 4);
        QVERIFY2(shown.at(0).toInt() > 0, qPrintable(CardName(id)));
        QCOMPARE(shown.at(1).toString(), CardMeaning(id, false));
        QCOMPARE(shown.at(2).toString(), CardMeaning(id, true));
        QCOMPARE(shown.at(3).toString(), CardFactsOf(id).arcana);
    }
}

void tst_ArticlePages::kestoArticleFromTheKeywordList()
{
    // Online, the keyword list's context menu opens the article without trying the web.
    f->platform.online = true;
    frmMDI *frame = f->dictionaryWindow();
    auto *list = child<QTreeWidget>(frame, "lstKeys");
    QTreeWidgetItem *row = rowOf(list, u"The Moon"_s);
    QVERIFY(row);
    list->scrollToItem(row);
    const QPoint at = list->visualItemRect(row).center();
    bool offered = false;
    QTimer::singleShot(0, this, [&] {
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *article = menu ? menu->findChild<QAction *>(u"mnuKestoArticle"_s) : nullptr;
        offered = article && article->text() == u"Kesto &Article"_s;
        if (article)
            article->trigger();
        if (menu)
            menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    QVERIFY(offered);
    frmMain *main = frame->webWindows()->dictionaryBrowser();
    QVERIFY(main);
    QVERIFY(waitForOwnPage(main->page()));
    QCOMPARE(pageTitle(main->page()), u"The Moon"_s);
    QCOMPARE(evaluate(main->page(), u"document.getElementById('unreachable') === null"_s).toBool(), true);
}

void tst_ArticlePages::webPagesCannotReachKestoPages()
{
    // Neither a link in a web page nor the page's own navigation reaches Kesto's scheme, and
    // the web-search window (which does not show Kesto's pages) refuses it outright.
    SafeBrowserPage plain;
    QSignalSpy refused(&plain, &SafeBrowserPage::navigationRefused);
    QVERIFY(!plain.navigate(StartPageUrl().toString()));
    QCOMPARE(refused.size(), 1);

    f->platform.online = true;
    frmMDI *frame = f->dictionaryWindow();
    frame->webWindows()->showDictionaryBrowser();
    frmMain *main = frame->webWindows()->dictionaryBrowser();
    QVERIFY(waitForOwnPage(main->page()));
    // A web page that links to an article, or loads a card picture, gets neither.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>"
                          "<a id=a href=\"kesto:/article/the-star\">x</a><img id=i src=\"kesto:/card/0\">"
                          "</body></html>");
            socket->disconnectFromHost();
        });
    });
    const QUrl web(u"http://127.0.0.1:"_s + QString::number(server.serverPort()) + u"/page"_s);
    QVERIFY(main->Navigate(web.toString()));
    QVERIFY(waitUntil([&] {
        return evaluate(main->page(), u"document.readyState + ' ' + location.href"_s).toString()
            == u"complete "_s + web.toString();
    }));
    QCOMPARE(evaluate(main->page(), u"document.getElementById('i').naturalWidth"_s).toInt(), 0);
    evaluate(main->page(), u"document.getElementById('a').click()"_s);
    QTest::qWait(500);
    QCOMPARE(main->page()->url(), web);
}

int main(int argc, char *argv[])
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterArticleScheme();
    QApplication app(argc, argv);
    tst_ArticlePages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_articlepages.moc"
