/*
 * Serves the article scheme to the web engine. RegisterArticleScheme declares the scheme once a
 * run, installOn puts the handler on a profile, and requestStarted answers each GET by its path:
 * "start" gives the start page, "article/" and "keyword/" give an article page or fall back to the
 * start page, and "card/" gives a catalogue card's JPEG. Page replies carry the request's
 * "unreachable" address on, once checked by unreachableOf. ArticleInsteadOf chooses which of these
 * addresses to show in place of a page that could not be reached.
 */
#include "ui/web/articlescheme.h"

#include "core/dictionary/articlepage.h"
#include "core/dictionary/articles.h"
#include "core/dictionary/dictdb.h"
#include "core/online/modhelp.h"
#include "core/platform/platform.h"
#include "core/platform/regularfile.h"
#include "core/reading/deck.h"
#include "core/session/session.h"
#include "ui/web/safepage.h"

#include <QBuffer>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace kesto {

// When no scheme of that name is registered, schemeByName returns one with another (empty) name,
// so a match of names means it is already registered.
void RegisterArticleScheme()
{
    // Once a run: the engine warns of a scheme registered twice.
    if (QWebEngineUrlScheme::schemeByName(ArticleScheme().toLatin1()).name() == ArticleScheme().toLatin1())
        return;
    QWebEngineUrlScheme scheme(ArticleScheme().toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
                    | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

// A card picture larger than this is no card picture.
constexpr qint64 kPictureLimit = 16 * 1024 * 1024;

// Built afresh on each request from the program folder and the dictionary folder the store chooses
// for it.
ArticleLibrary libraryOf(Session &session)
{
    const QString program = session.platform.programFolder();
    return ArticleLibrary::forFolders(program, session.dictionaryStore.dictionaryFolder(program));
}

// The address a page's line offers to try again; only a web page.
QUrl unreachableOf(const QUrl &url)
{
    // An empty or missing item gives no address. An address the browser may not open, or an
    // "about" one, gives an empty QUrl, and the pages then offer nothing to try again.
    const QString text = QUrlQuery(url).queryItemValue(QStringLiteral("unreachable"), QUrl::FullyDecoded);
    if (text.isEmpty())
        return {};
    const QUrl address(text, QUrl::StrictMode);
    return IsAllowedBrowserAddress(address) && address.scheme() != u"about" ? address : QUrl();
}

void replyWith(QWebEngineUrlRequestJob *job, const QByteArray &type, const QByteArray &bytes)
{
    // The buffer belongs to the job and goes with it.
    auto *buffer = new QBuffer(job);
    buffer->setData(bytes);
    job->reply(type, buffer);
}

} // namespace

ArticleSchemeHandler::ArticleSchemeHandler(Session &session, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent),
      m_session(session)
{}

ArticleSchemeHandler::~ArticleSchemeHandler()
{
    // Removes itself only while it is still the profile's handler for the scheme, leaving a later
    // handler in place.
    if (m_profile && m_profile->urlSchemeHandler(ArticleScheme().toLatin1()) == this)
        m_profile->removeUrlSchemeHandler(this);
}

void ArticleSchemeHandler::installOn(QWebEngineProfile *profile)
{
    const QByteArray scheme = ArticleScheme().toLatin1();
    // A handler already on the scheme is taken off first, so this one replaces it.
    if (profile->urlSchemeHandler(scheme))
        profile->removeUrlScheme(scheme);
    profile->installUrlSchemeHandler(scheme, this);
    m_profile = profile;
}

void ArticleSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    // Read-only: nothing but plain reads.
    if (job->requestMethod() != QByteArrayLiteral("GET")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QUrl url = job->requestUrl();
    QString path = url.path(QUrl::FullyDecoded);
    // "/article/x" and "article/x" are treated alike; the mid(8) and mid(5) below skip "article/",
    // "keyword/" and "card/".
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    const QUrl unreachable = unreachableOf(url);
    const ArticleLibrary library = libraryOf(m_session);
    const QByteArray html = QByteArrayLiteral("text/html");

    if (path == u"start") {
        replyWith(job, html, StartPageHtml(library.topicsByGroup(), unreachable).toUtf8());
        return;
    }
    if (path.startsWith(u"article/")) {
        if (const std::optional<Article> article = library.byTopic(path.mid(8))) {
            replyWith(job, html, ArticlePageHtml(*article, unreachable).toUtf8());
            return;
        }
        // A link to an article this dictionary lacks: the start page, where the others are.
        replyWith(job, html, StartPageHtml(library.topicsByGroup(), unreachable).toUtf8());
        return;
    }
    if (path.startsWith(u"keyword/")) {
        if (const std::optional<Article> article = library.forKeyword(path.mid(8)))
            replyWith(job, html, ArticlePageHtml(*article, unreachable).toUtf8());
        else
            replyWith(job, html, StartPageHtml(library.topicsByGroup(), unreachable).toUtf8());
        return;
    }
    if (path.startsWith(u"card/")) {
        bool number = false;
        // "card/12x" fails toInt, so it ends in UrlNotFound. The size is checked before reading,
        // and the read is capped at the limit as well.
        const int id = path.mid(5).toInt(&number);
        QFile file;
        if (number && IsCatalogueCard(id) && OpenRegularFile(file, CardPicturePath(m_session.platform.programFolder(), id))
            && file.size() <= kPictureLimit) {
            const QByteArray bytes = file.read(kPictureLimit);
            if (file.error() == QFileDevice::NoError) {
                replyWith(job, QByteArrayLiteral("image/jpeg"), bytes);
                return;
            }
        }
    }
    // Reached for any unknown path and for a card that is not in the catalogue, is missing, too
    // large or unreadable.
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

namespace {

// The keyword of the first dictionary row whose address is the page's.
QString keywordOfAddress(const QString &folder, const QUrl &address)
{
    // Reads every row in order, and the first whose link maps to the address wins. A cursor
    // lacking the key or link column gives no keyword.
    DictionaryConnection connection
        = OpenDictionaryConnection(InstalledDictionaryPath(folder), DictionaryAccess::ReadInstalled);
    DictionaryCursor rows = OpenDictionaryRecordset(connection, InstalledQueryText());
    if (!rows.isValid() || !rows.hasKey() || !rows.hasLink())
        return QString();
    while (rows.next()) {
        if (BrowserAddress(rows.link()) == address)
            return rows.key();
    }
    return QString();
}

} // namespace

QUrl ArticleInsteadOf(Session &session, const QUrl &unreachable, const QString &searchText)
{
    // The maker's home page goes straight to the start page.
    if (unreachable == QUrl(MakerPageAddress(page::home)))
        return StartPageUrl(unreachable);
    const QString program = session.platform.programFolder();
    const QString folder = session.dictionaryStore.dictionaryFolder(program);
    const ArticleLibrary library = ArticleLibrary::forFolders(program, folder);
    // The dictionary's keyword for the address is tried before the trimmed search text. Empty
    // keywords and keywords without an article are skipped.
    for (const QString &keyword : {keywordOfAddress(folder, unreachable), searchText.trimmed()}) {
        if (!keyword.isEmpty() && library.topicForKeyword(keyword))
            return KeywordArticleUrl(keyword, unreachable);
    }
    return StartPageUrl(unreachable);
}

} // namespace kesto
