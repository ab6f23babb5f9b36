// The browser module as the program loads it: the module file built with the program, files
// that are not it (missing, empty, cut short, a folder, another plugin), and the main window
// when the module cannot be loaded.
#include "appfixture.h"
#include "findchild.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/web/browserhost.h"
#include "ui/web/webmodule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>
#include <link.h>
#include <unistd.h>

using namespace kesto;
using kesto::test::AppFixture;
using kesto::test::child;

namespace {

class NoHost : public BrowserHost
{
public:
    QString searchText() const override { return {}; }
    HostMetrics metrics() const override { return {}; }
    void addChildWindow(QWidget *) override {}
};

QString builtModule() { return WebModulePath(qEnvironmentVariable("KESTO_PROGRAM_DIR")); }

// How much of a library file the dynamic loader maps: the end of its last loadable segment.
qsizetype loadedPartSize(const QByteArray &library)
{
    ElfW(Ehdr) header;
    std::memcpy(&header, library.constData(), sizeof header);
    qsizetype end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, library.constData() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = qMax(end, qsizetype(segment.p_offset + segment.p_filesz));
    }
    return end;
}

} // namespace

class tst_WebModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tests' built-in module is set aside: every case here reads a file.
    void initTestCase() { SetBuiltInWebModule(nullptr); }
    void builtModuleLoads();
    void fileThatIsNotTheModuleIsRefused_data();
    void fileThatIsNotTheModuleIsRefused();
    void mainWindowWithoutModuleTellsOnce();
};

void tst_WebModule::builtModuleLoads()
{
    QVERIFY2(QFileInfo::exists(builtModule()), qPrintable(builtModule()));
    QString trouble;
    WebModuleInterface *module = LoadWebModule(builtModule(), &trouble);
    QVERIFY2(module, qPrintable(trouble));
    QCOMPARE(LoadWebModule(builtModule(), &trouble), module);

    AppFixture app;
    NoHost host;
    std::unique_ptr<WebWindowsInterface> windows = module->createWebWindows(app.session, host);
    QVERIFY(windows);
    // Nothing is created before it is wanted.
    QVERIFY(!windows->dictionaryBrowser());
    QVERIFY(!windows->webSearch());
}

void tst_WebModule::fileThatIsNotTheModuleIsRefused_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QString>("file"); // instead of content: an existing file

    QFile built(builtModule());
    QVERIFY(built.open(QIODevice::ReadOnly));
    const QByteArray module = built.readAll();
    QVERIFY(module.size() > 8192);

    QTest::newRow("missing") << QByteArray() << QString();
    QTest::newRow("empty") << QByteArray("") << QString();
    QTest::newRow("text") << QByteArray("This is not a library.\n") << QString();
    // Cut short within what the dynamic loader maps: a copy broken off. The plugin data lie
    // in the first part, so Qt's loader finds them and goes on to load the library.
    const qsizetype mapped = loadedPartSize(module);
    QVERIFY(mapped > 4096);
    QTest::newRow("cut short in the middle") << module.left(mapped / 2) << QString();
    QTest::newRow("cut short by one byte") << module.left(mapped - 1) << QString();
    QTest::newRow("ELF header only") << module.left(64) << QString();
    QTest::newRow("folder") << QByteArray() << QDir::tempPath();
    QTest::newRow("another Qt plugin")
        << QByteArray() << QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms/libqoffscreen.so";
}

void tst_WebModule::fileThatIsNotTheModuleIsRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, file);
    QTemporaryDir folder;
    if (file.isEmpty()) {
        file = WebModulePath(folder.path());
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        if (!content.isNull()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(content), content.size());
        }
    } else if (!QFileInfo::exists(file)) {
        QSKIP("Qt's offscreen platform plugin is not where Qt says its plugins are");
    }

    QString trouble;
    QVERIFY(!LoadWebModule(file, &trouble));
    QVERIFY(!trouble.isEmpty());
}

void tst_WebModule::mainWindowWithoutModuleTellsOnce()
{
    // The test's program folder holds the content but no module.
    AppFixture app;
    QVERIFY(QFile::copy(qEnvironmentVariable("KESTO_PROGRAM_DIR") + QStringLiteral("/tarot.dll"),
                        app.folder.filePath(QStringLiteral("tarot.dll"))));
    frmMDI *frame = app.shell.mainWindow();
    QVERIFY(!frame->webWindows());
    QCOMPARE(app.platform.messages.size(), 1);
    QCOMPARE(app.platform.messages[0].icon, MessageIcon::Error);
    const QString told = app.platform.messages[0].text;
    QVERIFY2(told.startsWith(u"Kesto cannot show web pages: its browser module "), qPrintable(told));
    QVERIFY2(told.contains(QDir::toNativeSeparators(WebModulePath(app.folder.path()))), qPrintable(told));

    // The dictionary opens without its browser, and what would drive the browser does
    // nothing, without telling the trouble again.
    app.shell.openDictionary();
    for (QAction *action : frame->findChildren<QAction *>()) {
        if (action->data().toString() == u"Back")
            action->trigger();
    }
    // The keyword list's "Kesto Article", as the context menu offers it.
    auto *list = child<QTreeWidget>(frame, "lstKeys");
    QVERIFY(list->topLevelItemCount() > 0);
    const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
    bool offered = false;
    QTimer::singleShot(0, frame, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *article = menu ? menu->findChild<QAction *>(QStringLiteral("mnuKestoArticle")) : nullptr;
        offered = article != nullptr;
        if (article)
            article->trigger();
        if (menu)
            menu->close();
    });
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &press);
    QVERIFY(offered);
    QVERIFY(!frame->webWindows());
    QVERIFY(!frame->loadedWebWindows());
    QCOMPARE(app.platform.messages.size(), 1);
}

int main(int argc, char *argv[])
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // As the program does: the web engine, loaded later with the module, needs it from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_WebModule test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webmodule.moc"
