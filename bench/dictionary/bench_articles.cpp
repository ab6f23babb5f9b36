// Times Display to Kesto's own article loaded in the dictionary browser with no network,
// against loading the same page's HTML straight into a plain web view of the same size and
// profile in the same run (no lookup, no scheme, no handler: the engine's own work).
//
// Offline (no connection found), Display shows the article at once. With a connection but
// an entry that cannot be reached, the browser first has to give up on the web page: that
// time is the network's, not Kesto's, and is printed beside the target, not judged by it.
#include "castplatform.h"
#include "ratioreporter.h"

#include "core/dictionary/articlepage.h"
#include "core/dictionary/articles.h"
#include "core/dictionary/dictdb.h"
#include "core/session/session.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/shell/fonts.h"
#include "ui/shell/shell.h"
#include "ui/web/articlescheme.h"
#include "ui/web/frmmain.h"
#include "ui/web/safepage.h"
#include "ui/web/webwindows.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

using namespace kesto;

namespace {

// The built content in a folder of its own, whose dictionary can be pointed elsewhere.
class ArticlePlatform : public bench::CastPlatform
{
public:
    explicit ArticlePlatform(const QString &folder) : CastPlatform(QStringLiteral("kesto-bench-articles")), m_folder(folder) {}
    QString programFolder() override { return m_folder; }
    bool internetConnected() override { return online; }
    bool online = false;

private:
    QString m_folder;
};

QTemporaryDir *g_dir = nullptr;
ArticlePlatform *g_platform = nullptr;
Session *g_session = nullptr;
Shell *g_shell = nullptr;

const QString kKeyword = QStringLiteral("The Tower");

frmMDI *dictionaryWindow(bool online)
{
    g_platform->online = online;
    frmMDI *frame = g_shell->mainWindow();
    frame->applyDictionaryArrangement();
    frame->showFrame();
    return frame;
}

// Runs the event loop until the view has finished loading one of Kesto's pages.
bool waitForOwnPage(QWebEnginePage *page)
{
    QEventLoop loop;
    bool loaded = false;
    auto connection = QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        if (ok && IsArticleUrl(page->url())) {
            loaded = true;
            loop.quit();
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return loaded;
}

void display(frmMDI *frame)
{
    frame->findChild<QLineEdit *>(QStringLiteral("txtKey"))->setText(kKeyword);
    frame->findChild<QPushButton *>(QStringLiteral("cmdDisplay"))->click();
}

// Baseline: the same article's HTML put straight into a plain view beside the browser.
void BM_LocalPage(benchmark::State &state)
{
    frmMDI *frame = dictionaryWindow(false);
    frame->webWindows()->showArticle(QStringLiteral("The Star"));
    frmMain *main = frame->webWindows()->dictionaryBrowser();
    waitForOwnPage(main->page());
    QWebEngineView plain;
    plain.resize(main->findChild<QWebEngineView *>(QStringLiteral("WB"))->size());
    plain.show();
    const QString program = g_platform->programFolder();
    const std::optional<Article> article = ArticleLibrary({InstalledDictionaryPath(program)}).forKeyword(kKeyword);
    const QString html = ArticlePageHtml(*article);
    for (auto _ : state) {
        QEventLoop loop;
        bool loaded = false;
        auto connection = QObject::connect(plain.page(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
            loaded = ok;
            loop.quit();
        });
        plain.setHtml(html, ArticleUrl(QStringLiteral("local")));
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
        if (!loaded)
            state.SkipWithError("the page did not load");
    }
}

void BM_DisplayOffline(benchmark::State &state)
{
    frmMDI *frame = dictionaryWindow(false);
    for (auto _ : state) {
        display(frame);
        if (!waitForOwnPage(frame->webWindows()->dictionaryBrowser()->page()))
            state.SkipWithError("the article did not load");
    }
}

// With a connection: the entry's address refuses the connection, or its name does not resolve.
void giveUp(benchmark::State &state, const QString &link)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-links"));
        db.setDatabaseName(InstalledDictionaryPath(g_platform->programFolder()));
        db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE tarot SET \"Link\" = ? WHERE \"Key\" = ?"));
        q.addBindValue(link);
        q.addBindValue(kKeyword);
        q.exec();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-links"));
    frmMDI *frame = dictionaryWindow(true);
    for (auto _ : state) {
        display(frame);
        if (!waitForOwnPage(frame->webWindows()->dictionaryBrowser()->page()))
            state.SkipWithError("the article did not load");
    }
}

void BM_DisplayRefused(benchmark::State &state)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    giveUp(state, QStringLiteral("http://127.0.0.1:%1/tower").arg(port));
}

void BM_DisplayUnresolved(benchmark::State &state)
{
    giveUp(state, QStringLiteral("http://kesto-nowhere.invalid/tower"));
}

BENCHMARK(BM_LocalPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DisplayOffline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DisplayRefused)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DisplayUnresolved)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterArticleScheme();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutions();

    QTemporaryDir dir;
    g_dir = &dir;
    QFile::copy(QStringLiteral(KESTO_PROGRAM_DIR "/tarot.dll"), dir.filePath(QStringLiteral("tarot.dll")));
    QFile(dir.filePath(QStringLiteral("tarot.dll"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QFile::link(QStringLiteral(KESTO_PROGRAM_DIR "/cards"), dir.filePath(QStringLiteral("cards")));
    QFile::link(QStringLiteral(KESTO_PROGRAM_DIR "/pic"), dir.filePath(QStringLiteral("pic")));
    ArticlePlatform platform(dir.path());
    g_platform = &platform;
    Session session(platform);
    g_session = &session;
    Shell shell(session);
    g_shell = &shell;

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const bench::RatioReporter::Times *base = reporter.find("BM_LocalPage");
    const bench::RatioReporter::Times *offline = reporter.find("BM_DisplayOffline");
    if (!base || !offline)
        return 0;
    std::printf("\nthe article's HTML loaded straight into a plain view: %.2f ms wall clock\n", base->real * 1e3);
    std::printf("Display to the article loaded, no network: %.2f ms wall clock, %.2f x the local page; target "
                "under 150 ms %s\n",
                offline->real * 1e3, offline->real / base->real, offline->real < 0.150 ? "(met)" : "(MISSED)");
    for (const auto &[name, label] : {std::pair{"BM_DisplayRefused", "a refused connection"},
                                      std::pair{"BM_DisplayUnresolved", "a name that does not resolve"}}) {
        if (const bench::RatioReporter::Times *t = reporter.find(name))
            std::printf("Display to the article with %s: %.2f ms, of which the browser's giving up on the web "
                        "page about %.2f ms\n",
                        label, t->real * 1e3, (t->real - offline->real) * 1e3);
    }
    return 0;
}
