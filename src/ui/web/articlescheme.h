#pragma once
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <functional>

class QWebEngineProfile;

namespace kesto {

struct Session;

// Makes Kesto's own scheme (see core/dictionary/articlepage.h) known to the web engine. It
// must run before any web engine object is made: the program calls it where it sets the web
// engine up, before the application object exists.
//
// The scheme is local: web pages can neither link to it nor load anything from it, so only
// the program itself opens Kesto's pages, and only its own pages show its card pictures.
void RegisterArticleScheme();

// Serves Kesto's own pages read-only from the dictionary file, and the card pictures from the
// program's cards folder. Every request is answered from what the files hold at that moment.
class ArticleSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    ArticleSchemeHandler(Session &session, QObject *parent = nullptr);
    ~ArticleSchemeHandler() override;

    // Puts the handler on the profile, in place of any handler of the scheme it had; it is
    // taken off again when the handler goes.
    void installOn(QWebEngineProfile *profile);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    Session &m_session;
    QWebEngineProfile *m_profile = nullptr;
};

// The page shown when a web page cannot be reached: the article of the keyword the page
// belongs to (the dictionary row whose address it is, else the search box's text), else the
// start page; each with the line saying the web page could not be reached.
QUrl ArticleInsteadOf(Session &session, const QUrl &unreachable, const QString &searchText);

} // namespace kesto
