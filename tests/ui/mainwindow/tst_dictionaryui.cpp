// The dictionary as the user drives it in the main window: the keyword list, the search box
// with Enter, Search, Display, the list's click and double-click, the web-search kind, and
// File > Update with its progress window; where the installed dictionary is written when
// the program folder cannot be.
#include "appfixture.h"
#include "core/dictionary/dictmerge.h"
#include "core/dictionary/dictsearch.h"
#include "core/dictionary/dictstore.h"
#include "core/online/modhelp.h"
#include "findchild.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/mainwindow/frmpb.h"
#include "ui/mainwindow/moddict.h"
#include "ui/platform/qtplatform.h"
#include "ui/shell/frmopen.h"
#include "ui/web/articlescheme.h"
#include "ui/web/frmbrowser.h"
#include "ui/web/frmmain.h"
#include "ui/web/safepage.h"
#include "ui/web/webwindows.h"
#include "ui/widgets/twipsplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpontaneKeyEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <unistd.h>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

// ---- Dictionary files ---------------------------------------------------------------------

struct Row
{
    QString key;
    QString link;
    QString names = u"tarot"_s;
};

// Builds a fresh SQLite file at the path with a tarot table of quoted "Key", "Link" and "Names"
// columns and inserts the rows in list order. A failed QVERIFY here returns from this helper only;
// the test is still marked failed.
void writeDictionary(const QString &path, const QList<Row> &rows)
{
    // The connection gets a fixed name, so each call must end before the next begins. The inner
    // block destroys every QSqlDatabase and QSqlQuery copy before the connection is removed.
    const QString name = u"fixture"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The quoted column names are kept as they are. The test with a "recipes" table and no
        // tarot table shows that the dictionary code looks for this table.
        QVERIFY(q.exec(u"CREATE TABLE tarot (\"Key\" TEXT, \"Link\" TEXT, \"Names\" TEXT)"_s));
        // The statement is prepared once and bound for each row. Rows therefore get rowids in list
        // order, which is the order keysIn reads them back.
        QVERIFY(q.prepare(u"INSERT INTO tarot (\"Key\", \"Link\", \"Names\") VALUES (?, ?, ?)"_s));
        for (const Row &row : rows) {
            q.bindValue(0, row.key);
            q.bindValue(1, row.link);
            q.bindValue(2, row.names);
            // On failure the driver's own error text is printed beside the check.
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    // This runs only after the block above has destroyed db and q. Qt warns when a connection is
    // removed while a copy of it is still alive.
    QSqlDatabase::removeDatabase(name);
}

// The "Key" of every row, in storage order.
QStringList keysIn(const QString &path)
{
    // Stays empty when the file cannot be opened or has no tarot table, so a missing or damaged
    // file compares as no keys rather than failing here.
    QStringList keys;
    const QString name = u"readback"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        // Opened read-only, so a check never creates the file or changes it. A path with no file
        // fails to open and yields an empty list.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery q(db);
            // Rowid order is insertion order. Rows that an update appends come last, which is why
            // results are compared as installedKeys() plus the new keys.
            if (q.exec(u"SELECT \"Key\" FROM tarot ORDER BY rowid"_s)) {
                while (q.next())
                    keys.append(q.value(0).toString());
            }
        }
    }
    // Same rule as in writeDictionary: the block above has already dropped every copy of the
    // connection.
    QSqlDatabase::removeDatabase(name);
    return keys;
}

// The installed dictionary of these tests, in storage order. "Hanged Man " keeps a trailing
// blank, so that no key equals its trimmed text; one key is empty.
const QList<Row> &installedRows()
{
    // Row positions matter to the tests. Row 2 is "The Tower" and row 4 is "Hanged Man ", and the
    // click tests pick rows by index. Row 3's key is empty, so a full list shows one blank row.
    // Being static, the returned reference stays valid.
    static const QList<Row> rows = {
        {u"Tower"_s, u"https://dict.example/tower"_s},
        {u"Star"_s, u"https://dict.example/star"_s},
        {u"The Tower"_s, u"https://dict.example/the-tower"_s},
        {u""_s, u"https://dict.example/blank"_s},
        {u"Hanged Man "_s, u"https://dict.example/hanged-man"_s},
    };
    // Every row takes the default "tarot" names, so the whole fixture reads as this dictionary's
    // own rows.
    return rows;
}

// The keys in storage order, including the empty one. A full load of the list is expected to show
// exactly this.
QStringList installedKeys()
{
    QStringList keys;
    for (const Row &row : installedRows())
        keys.append(row.key);
    return keys;
}

// Keeps the embedded browsers off the network: every web request is blocked before it leaves.
class NoNetwork : public QWebEngineUrlRequestInterceptor
{
public:
    // Blocks only http and https requests, so the embedded pages can be driven without reaching
    // the network. Requests with any other scheme pass.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // The check is by scheme alone, so every host and path under these two schemes is blocked.
        const QString scheme = info.requestUrl().scheme();
        if (scheme == u"http" || scheme == u"https")
            info.block(true);
    }
};

// ---- The browser windows as the handlers ask for them --------------------------------------

struct RecordingBrowsers : DictionaryBrowsers
{
    // Each handler call appends one word, so a test can compare the whole sequence. An opened
    // entry gives {"navigate <address>", "show", "hide web search"}, in that order.
    QStringList steps;
    void openWebSearch() override { steps.append(u"web search"_s); }
    void showDictionaryBrowser() override { steps.append(u"show"_s); }
    void hideWebSearch() override { steps.append(u"hide web search"_s); }
    // The address is appended exactly as the panel passed it. The row where the box holds " TOWER
    // " expects "navigate TOWER", with the outer blanks gone.
    void navigateDictionaryBrowser(const QString &address) override { steps.append(u"navigate "_s + address); }
};

// Each test builds a fresh one in init(). The dictionary's user folder points into a temporary
// folder, so user copies made by updates land there and vanish with the fixture.
struct Fixture : AppFixture
{
    // Members are built before the constructor body runs, so this folder already exists when its
    // path is handed to the store.
    QTemporaryDir userData;
    RecordingBrowsers browsers;

    // The read-only tests expect the user copy under this folder, at "kesto/programs/…".
    Fixture() { session.dictionaryStore.setUserFolder(userData.filePath(u"kesto"_s)); }

    // The installed dictionary in the fixture's program folder. init() writes installedRows()
    // there before every test.
    QString installed() const { return folder.filePath(u"tarot.dll"_s); }

    // The main window in its dictionary arrangement, on screen and active, its handlers
    // reporting to the recorder.
    frmMDI *dictionaryWindow()
    {
        frmMDI *frame = shell.mainWindow();
        // Applied before the window is shown. Outside this arrangement the Update menu item stays
        // disabled, as updateOnlyInDictionaryMode checks.
        frame->applyDictionaryArrangement();
        frame->showFrame();
        frame->activateWindow();
        // QVERIFY returns from the function it sits in, and this one returns a pointer. Wrapping
        // it in a lambda records the failure and lets the function go on.
        [&] { QVERIFY(QTest::qWaitForWindowActive(frame)); }();
        KeywordPanel *handlers = frame->keywordPanel();
        [&] { QVERIFY(handlers); }();
        // Sends the handlers' browser requests to the recorder instead of real web windows. The
        // browser tests hand nullptr back to use the main window's own windows.
        handlers->setBrowsers(&browsers);
        handlers->setProgressTick(1);
        handlers->setBusyTimeout(0);
        return frame;
    }
};

// Column 0 of each top-level row of lstKeys, top to bottom. An empty key shows as an empty string.
QStringList listed(const frmMDI *frame)
{
    QStringList rows;
    for (int i = 0; i < child<QTreeWidget>(frame, "lstKeys")->topLevelItemCount(); ++i)
        rows.append(child<QTreeWidget>(frame, "lstKeys")->topLevelItem(i)->text(0));
    return rows;
}

// Replaces the rows directly, without touching the dictionary. Tests plant a marker row this way
// to tell whether a handler refilled the list.
void setListed(frmMDI *frame, const QStringList &rows)
{
    child<QTreeWidget>(frame, "lstKeys")->clear();
    for (const QString &row : rows)
        child<QTreeWidget>(frame, "lstKeys")->addTopLevelItem(new QTreeWidgetItem(QStringList{row}));
}

// The centre of the row's rectangle in viewport coordinates. Clicks are therefore sent to the
// list's viewport, not to the list itself.
QPoint centreOfRow(const frmMDI *frame, int row)
{
    QTreeWidget *list = child<QTreeWidget>(frame, "lstKeys");
    return list->visualItemRect(list->topLevelItem(row)).center();
}

// As the window system delivers a double-click: a click, then the double-click itself.
void doubleClick(QWidget *widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
}

// Messages are compared whole. notFound keeps the carriage return that joins its two sentences.
const QString emptySearch = u"Please Enter Search Term"_s;
const QString notFound
    = u"Keyword not found - Please search in google\rOr write to us so that we can add the term in our dictionary"_s;

} // namespace

// Each test runs on a fresh Fixture and a newly written installed dictionary, so one test's
// windows, messages or updates cannot carry into the next.
class TestDictionaryUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The fixture comes first because installed() names a path inside its folder.
        f = std::make_unique<Fixture>();
        writeDictionary(f->installed(), installedRows());
    }
    void cleanup()
    {
        f.reset();
        // Runs pending deleteLater calls, so windows that closed during the test are destroyed
        // before the next test's fixture is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void loadFillsListInReadOrderAndSizesColumn();
    void loadWithUnreadableDictionaryLeavesListEmpty();
    void panelActions_data();
    void panelActions();
    void clickCopiesSelectedRow();
    void displayAndDoubleClickOpenEntries_data();
    void displayAndDoubleClickOpenEntries();
    void doubleClickOnEmptyListSaysNotFound();
    void emptyingTheBoxRestoresFullList();
    void mainWindowBrowsersFollowThePanel();
    void searchBringsClosedBrowserBack_data();
    void searchBringsClosedBrowserBack();
    void searchWithUnreadableDictionary_data();
    void searchWithUnreadableDictionary();
    void keywordListInUseSaysSoOnce();

    void updateOnlyInDictionaryMode();
    void updateCancelledDoesNothing();
    void updateAddsRowsThenProgressThenSuccess();
    void updateRefusals_data();
    void updateRefusals();
    void updateDialogTakesATypedName();
    void progressWindowSteps();
    void progressWindowClosesOnlyItself();

    void writableProgramFolderKeepsItsOwnFile();
    void readOnlyProgramFolderUsesUserCopy();
    void readOnlyProgramFolderWithNothingNewMakesNoCopy();
    void realWriteCheck();

private:
    std::unique_ptr<Fixture> f;
};

// ---- Keyword list and search ---------------------------------------------------------------

void TestDictionaryUi::loadFillsListInReadOrderAndSizesColumn()
{
    // Building the main window loads the list. The list must match the storage order, blank key
    // included.
    frmMDI *frame = f->shell.mainWindow();
    QCOMPARE(listed(frame), installedKeys());
    QTreeWidget *list = child<QTreeWidget>(frame, "lstKeys");
    // The first column fills the list's width less 200 twips. The 15 twips of slack allow for
    // rounding between pixels and twips.
    QVERIFY(qAbs(twips(list, list->columnWidth(0)) - (twips(list, list->width()) - 200)) <= 15);
}

void TestDictionaryUi::loadWithUnreadableDictionaryLeavesListEmpty()
{
    // The installed file is overwritten with plain bytes before the window exists. The load then
    // finds nothing, and the window must still be usable.
    f->folder.writeFile(u"tarot.dll"_s, QByteArrayLiteral("not a database at all"));
    frmMDI *frame = f->shell.mainWindow();
    QCOMPARE(child<QTreeWidget>(frame, "lstKeys")->topLevelItemCount(), 0);
    QVERIFY(frame->isEnabled());
}

// One press of Enter, Search or Display with a search kind and a text: the list after it
// ("=" when it must be left as it was), the message, the browser steps and DictionaryLink.
void TestDictionaryUi::panelActions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("link");

    const QStringList unchanged{u"="_s};
    // The two steps an answered dictionary search asks of the browsers, in this order.
    const QStringList show{u"show"_s, u"hide web search"_s};
    const QStringList none;
    // Every key but the empty one. "***" by wildcard skips the empty key, while blanks with Enter
    // by prefix list all five keys.
    const QStringList nonEmptyKeys{u"Tower"_s, u"Star"_s, u"The Tower"_s, u"Hanged Man "_s};

    // For exact searches the expected link stays "before". For wildcard searches it is the text
    // lower-cased with its asterisks dropped: "TOWER" gives "tower", "t*ow" gives "tow" and "***"
    // gives empty.
    QTest::newRow("blanks, Enter: every key by prefix")
        << u"exact"_s << u"  "_s << u"enter"_s << installedKeys() << QString() << show << u"before"_s;
    QTest::newRow("blanks, Search: empty-search message")
        << u"exact"_s << u"  "_s << u"search"_s << unchanged << emptySearch << none << u"before"_s;
    QTest::newRow("***, wildcard, Enter: every non-empty key")
        << u"wild"_s << u"***"_s << u"enter"_s << nonEmptyKeys << QString() << show << QString();
    QTest::newRow("TOWER, wildcard, Enter")
        << u"wild"_s << u"TOWER"_s << u"enter"_s << QStringList{u"Tower"_s, u"The Tower"_s} << QString() << show
        << u"tower"_s;
    QTest::newRow("TOWER, prefix, Enter")
        << u"exact"_s << u"TOWER"_s << u"enter"_s << QStringList{u"Tower"_s} << QString() << show << u"before"_s;
    // "As typed" keeps the case but not the outer blanks: the list shows "Tower", and the browser
    // is sent to "TOWER".
    QTest::newRow("TOWER, prefix, Search opens the text as typed")
        << u"exact"_s << u" TOWER "_s << u"search"_s << QStringList{u"Tower"_s} << QString()
        << QStringList{u"navigate TOWER"_s} << u"before"_s;
    QTest::newRow("t*ow, wildcard, Search")
        << u"wild"_s << u"t*ow"_s << u"search"_s << QStringList{u"Tower"_s, u"The Tower"_s} << QString()
        << QStringList{u"navigate t*ow"_s} << u"tow"_s;
    // A search with no match empties the list, says notFound and asks nothing of the browsers.
    QTest::newRow("nothing matches, Enter")
        << u"exact"_s << u"zodiac"_s << u"enter"_s << QStringList() << notFound << none << u"before"_s;
    QTest::newRow("nothing matches, wildcard, Search")
        << u"wild"_s << u"zodiac"_s << u"search"_s << QStringList() << notFound << none << u"zodiac"_s;
    // Enter and Display on an empty box refill the whole list before the message. Search only
    // gives the message and leaves the marker in place.
    QTest::newRow("empty box, Enter: full list, then message")
        << u"exact"_s << QString() << u"enter"_s << installedKeys() << emptySearch << none << u"before"_s;
    QTest::newRow("empty box, Search: message, list kept")
        << u"exact"_s << QString() << u"search"_s << unchanged << emptySearch << none << u"before"_s;
    QTest::newRow("empty box, Display: full list, then message")
        << u"exact"_s << QString() << u"display"_s << installedKeys() << emptySearch << none << u"before"_s;
    // With the web-search kind the list is never touched. An empty box gets the message from
    // Search only; Enter and Display open the web search anyway.
    QTest::newRow("web search, empty box, Search: message")
        << u"google"_s << QString() << u"search"_s << unchanged << emptySearch << none << u"before"_s;
    QTest::newRow("web search, empty box, Enter") << u"google"_s << QString() << u"enter"_s << unchanged << QString()
                                                  << QStringList{u"web search"_s} << u"before"_s;
    QTest::newRow("web search, empty box, Display") << u"google"_s << QString() << u"display"_s << unchanged
                                                    << QString() << QStringList{u"web search"_s} << u"before"_s;
    QTest::newRow("web search, Search") << u"google"_s << u"moon"_s << u"search"_s << unchanged << QString()
                                        << QStringList{u"web search"_s} << u"before"_s;
}

void TestDictionaryUi::panelActions()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, trigger);
    QFETCH(QStringList, list);
    QFETCH(QString, message);
    QFETCH(QStringList, steps);
    QFETCH(QString, link);

    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    // Any kind other than "wild" or "google" picks the exact (prefix) search.
    QTest::mouseClick(kind == u"wild"         ? child<QRadioButton>(frame, "optWildCard")
                          : kind == u"google" ? child<QRadioButton>(frame, "optGoogle")
                                              : child<QRadioButton>(frame, "optExact"),
                      Qt::LeftButton);
    // The text is set before the marker is planted. Any refill that the change of text causes is
    // then covered by the marker, so only the trigger's effect is seen.
    child<QLineEdit>(frame, "txtKey")->setText(text);
    // A list that differs from every answer, to tell "left as it was" apart.
    const QStringList marker{u"marker row"_s};
    setListed(frame, marker);
    // Preset so that each row can tell a link the trigger left alone ("before") from one it set.
    f->session.dictionaryLink = u"before"_s;
    // The focus goes back to the search box after a message, wherever it was.
    QWidget *focusAtMessage = nullptr;
    // Records where the focus is at the moment a message is shown. The checks below need the focus
    // elsewhere then and back in the box afterwards.
    f->platform.onMessage = [&](const FakePlatform::Message &) { focusAtMessage = QApplication::focusWidget(); };

    // Enter needs the focus in the box. A button is focused first, so the later check proves that
    // the focus is moved back to the box.
    if (trigger == u"enter") {
        child<QLineEdit>(frame, "txtKey")->setFocus();
        QTest::keyClick(child<QLineEdit>(frame, "txtKey"), Qt::Key_Return);
    } else {
        QPushButton *button
            = trigger == u"search" ? child<QPushButton>(frame, "cmdSearch") : child<QPushButton>(frame, "cmdDisplay");
        button->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QCOMPARE(listed(frame), list == QStringList{u"="_s} ? marker : list);
    QCOMPARE(f->browsers.steps, steps);
    QCOMPARE(f->session.dictionaryLink, link);
    if (message.isEmpty()) {
        QCOMPARE(f->platform.messageTexts(), QStringList());
    } else {
        QCOMPARE(f->platform.messageTexts(), QStringList{message});
        QCOMPARE(f->platform.messages.first().icon, MessageIcon::Information);
        // With Enter the focus was already in the box, so only the check after the message
        // applies.
        QVERIFY(focusAtMessage != child<QLineEdit>(frame, "txtKey") || trigger == u"enter");
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(frame, "txtKey"));
    }
}

void TestDictionaryUi::clickCopiesSelectedRow()
{
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    // Row 2 is "The Tower". A single click copies its text into the box and does nothing else.
    QTest::mouseClick(child<QTreeWidget>(frame, "lstKeys")->viewport(), Qt::LeftButton, {}, centreOfRow(frame, 2));
    QCOMPARE(child<QLineEdit>(frame, "txtKey")->text(), u"The Tower"_s);
    // Nothing else: the list and the browsers are left alone.
    QCOMPARE(listed(frame), installedKeys());
    QVERIFY(f->browsers.steps.isEmpty());
    QVERIFY(f->platform.messages.isEmpty());
}

// Display and double-click on a selected row, or on the box's text with nothing selected.
void TestDictionaryUi::displayAndDoubleClickOpenEntries_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("row"); // -1: nothing selected
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyAfter");
    QTest::addColumn<QString>("address");

    // The selected row wins over the box text: "star" is replaced by "The Tower", and that row's
    // link is opened.
    QTest::newRow("Display, selected row")
        << u"display"_s << 2 << u"star"_s << u"The Tower"_s << u"https://dict.example/the-tower"_s;
    QTest::newRow("double-click on a row")
        << u"double"_s << 1 << QString() << u"Star"_s << u"https://dict.example/star"_s;
    // With nothing selected, the box text is matched with blanks trimmed and case ignored. The box
    // keeps its text exactly as it was.
    QTest::newRow("Display, box text in other case, nothing selected")
        << u"display"_s << -1 << u"  sTaR "_s << u"  sTaR "_s << u"https://dict.example/star"_s;
    // The row's key ends in a blank, so no key equals its trimmed text: the text itself is
    // opened, lower-cased by Display and as it stands by the double-click.
    QTest::newRow("Display, listed keyword with no equal key")
        << u"display"_s << 4 << u"x"_s << u"Hanged Man "_s << u"hanged man"_s;
    QTest::newRow("double-click, listed keyword with no equal key")
        << u"double"_s << 4 << QString() << u"Hanged Man "_s << u"Hanged Man"_s;
}

void TestDictionaryUi::displayAndDoubleClickOpenEntries()
{
    QFETCH(QString, trigger);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, keyAfter);
    QFETCH(QString, address);

    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    if (!text.isEmpty())
        child<QLineEdit>(frame, "txtKey")->setText(text);
    if (trigger == u"display") {
        // Selection is set on the item itself, with no click, so no click handler copies text into
        // the box first.
        if (row >= 0)
            child<QTreeWidget>(frame, "lstKeys")->topLevelItem(row)->setSelected(true);
        QTest::mouseClick(child<QPushButton>(frame, "cmdDisplay"), Qt::LeftButton);
    } else {
        // An empty text leaves the box alone, so the double-click's click copies the row and the
        // double-click opens it.
        doubleClick(child<QTreeWidget>(frame, "lstKeys")->viewport(), centreOfRow(frame, row));
    }

    QCOMPARE(child<QLineEdit>(frame, "txtKey")->text(), keyAfter);
    // Every opened entry first navigates, then shows the dictionary browser, then hides the web
    // search.
    QCOMPARE(f->browsers.steps, (QStringList{u"navigate "_s + address, u"show"_s, u"hide web search"_s}));
    QCOMPARE(f->session.dictionaryLink, address);
    QVERIFY(f->platform.messages.isEmpty());
    QCOMPARE(listed(frame), installedKeys());
}

// Enter with "zodiac" empties the list and says notFound first. Those messages are cleared so that
// only the double-click's own message is counted.
void TestDictionaryUi::doubleClickOnEmptyListSaysNotFound()
{
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    child<QLineEdit>(frame, "txtKey")->setText(u"zodiac"_s);
    QTest::keyClick(child<QLineEdit>(frame, "txtKey"), Qt::Key_Return);
    QCOMPARE(child<QTreeWidget>(frame, "lstKeys")->topLevelItemCount(), 0);
    f->platform.messages.clear();
    // Focus is placed on a button to prove that the message hands it back to the box.
    child<QPushButton>(frame, "cmdSearch")->setFocus();

    // A point near the viewport's corner, where the emptied list has no row.
    doubleClick(child<QTreeWidget>(frame, "lstKeys")->viewport(), QPoint(10, 10));

    QCOMPARE(f->platform.messageTexts(), QStringList{notFound});
    QVERIFY(f->browsers.steps.isEmpty());
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(frame, "txtKey"));
}

void TestDictionaryUi::emptyingTheBoxRestoresFullList()
{
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    child<QLineEdit>(frame, "txtKey")->setFocus();
    QTest::keyClicks(child<QLineEdit>(frame, "txtKey"), u"st"_s);
    QTest::keyClick(child<QLineEdit>(frame, "txtKey"), Qt::Key_Return);
    QCOMPARE(listed(frame), QStringList{u"Star"_s});
    // Typing alone does not search; a box that becomes blank refills the whole list.
    QTest::keyClick(child<QLineEdit>(frame, "txtKey"), Qt::Key_Backspace);
    // One Backspace leaves "s", and typing alone runs no search, so the earlier answer stays.
    QCOMPARE(listed(frame), QStringList{u"Star"_s});
    QTest::keyClick(child<QLineEdit>(frame, "txtKey"), Qt::Key_Backspace);
    QCOMPARE(listed(frame), installedKeys());
    setListed(frame, {u"marker row"_s});
    // Two blanks count as a blank box: the full list replaces the marker, and no message is shown.
    QTest::keyClicks(child<QLineEdit>(frame, "txtKey"), u"  "_s);
    QCOMPARE(listed(frame), installedKeys());
    QVERIFY(f->platform.messages.isEmpty());
}

// The same handlers with the main window's own browser windows.
void TestDictionaryUi::mainWindowBrowsersFollowThePanel()
{
    // The guard below is declared later, so it is destroyed first and removes the interceptor
    // before this object goes. The profile never keeps a pointer to a destroyed interceptor.
    NoNetwork noNetwork;
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&noNetwork);
    auto unblock = qScopeGuard([] { QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr); });
    f->platform.online = true;
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    // From here on the panel drives the main window's own web windows, not the recorder.
    frame->keywordPanel()->setBrowsers(nullptr);
    WebWindowsInterface *web = frame->webWindows();
    // No dictionary browser exists before the first entry is opened.
    QVERIFY(!web->dictionaryBrowser());

    // An entry opens in the dictionary browser, which the first use creates.
    child<QLineEdit>(frame, "txtKey")->setText(u"star"_s);
    QTest::mouseClick(child<QPushButton>(frame, "cmdDisplay"), Qt::LeftButton);
    // A QPointer turns null when its window is deleted, which the checks further on rely on.
    QPointer<frmMain> main = web->dictionaryBrowser();
    QVERIFY(main);
    QVERIFY(main->isVisible());
    // The requested address is recorded even though the interceptor stops the load.
    QCOMPARE(main->page()->requestedUrl(), QUrl(u"https://dict.example/star"_s));
    // The new browser opened the address left for it and cleared it.
    QCOMPARE(f->session.dictionaryLink, QString());

    // The web search opens its own window, afresh for every search.
    QTest::mouseClick(child<QRadioButton>(frame, "optGoogle"), Qt::LeftButton);
    QTest::keyClick(child<QLineEdit>(frame, "txtKey"), Qt::Key_Return);
    QPointer<frmBrowser> search = web->webSearch();
    QVERIFY(search);
    QVERIFY(search->isVisible());
    // The web-search window holds the box text, "star", as its query.
    QCOMPARE(search->QueryString, u"star"_s);
    // A second web search replaces the window. After deferred deletes run, the old pointer must be
    // null and a new, visible window must exist.
    QTest::mouseClick(child<QPushButton>(frame, "cmdSearch"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!search);
    search = web->webSearch();
    QVERIFY(search && search->isVisible());

    // A dictionary search brings the dictionary browser back in front of it.
    QTest::mouseClick(child<QRadioButton>(frame, "optExact"), Qt::LeftButton);
    QTest::keyClick(child<QLineEdit>(frame, "txtKey"), Qt::Key_Return);
    QCOMPARE(listed(frame), QStringList{u"Star"_s});
    QVERIFY(main && main->isVisible());
    // The dictionary browser is shown again and the web-search window hidden, as the recorder's
    // "show" and "hide web search" steps describe.
    QVERIFY(search && !search->isVisible());
    // Search opens the text as typed, as an address.
    QTest::mouseClick(child<QPushButton>(frame, "cmdSearch"), Qt::LeftButton);
    QCOMPARE(main->page()->requestedUrl(), QUrl(u"http://star/"_s));
    QVERIFY(f->platform.messages.isEmpty());
}

// The user has closed the dictionary browser; a search with matches creates it again, on
// screen, and the toolbar drives it.
void TestDictionaryUi::searchBringsClosedBrowserBack_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("exact") << u"exact"_s;
    QTest::newRow("wildcard") << u"wild"_s;
}

void TestDictionaryUi::searchBringsClosedBrowserBack()
{
    QFETCH(QString, kind);
    NoNetwork noNetwork;
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&noNetwork);
    auto unblock = qScopeGuard([] { QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr); });
    f->platform.online = true;
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    frame->keywordPanel()->setBrowsers(nullptr);
    WebWindowsInterface *web = frame->webWindows();
    // Creates the dictionary browser so that the test can close it the way a user would.
    web->showDictionaryBrowser();
    QPointer<frmMain> closed = web->dictionaryBrowser();
    QVERIFY(closed && closed->isVisible());
    // The MDI sub-window around the browser is closed. Flushing deferred deletes then destroys it,
    // and the QPointer must read null.
    closed->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closed);

    QTest::mouseClick(kind == u"wild" ? child<QRadioButton>(frame, "optWildCard")
                                      : child<QRadioButton>(frame, "optExact"),
                      Qt::LeftButton);
    child<QLineEdit>(frame, "txtKey")->setText(u"star"_s);
    QTest::mouseClick(child<QPushButton>(frame, "cmdSearch"), Qt::LeftButton);

    QCOMPARE(listed(frame), QStringList{u"Star"_s});
    // The search recreated the browser: a new window, visible, and the active sub-window.
    frmMain *main = web->dictionaryBrowser();
    QVERIFY(main);
    QVERIFY(main->isVisible() && child<QWebEngineView>(main, "WB")->isVisible());
    QCOMPARE(child<QMdiArea>(frame, "mdiArea")->activeSubWindow(), main->parentWidget());
    QCOMPARE(main->page()->requestedUrl(), QUrl(u"http://star/"_s));
    // The toolbar's Home action must drive the recreated browser, not the one that was closed.
    frame->findChild<QAction *>(u"TB_Home"_s)->trigger();
    QCOMPARE(main->page()->requestedUrl(), QUrl(MakerPageAddress(QString::fromUtf16(page::home))));
    QVERIFY(f->platform.messages.isEmpty());
}

// Search (exact) with the list still full: a dictionary that cannot be read has found
// nothing; one that is read but has no rows leaves the list and opens the text.
void TestDictionaryUi::searchWithUnreadableDictionary_data()
{
    // garbage overwrites the file with text; foreign is an SQLite file with another table; missing
    // leaves the file removed; empty has a tarot table with no rows.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("not a database") << u"garbage"_s << notFound << QStringList();
    QTest::newRow("no tarot table") << u"foreign"_s << notFound << QStringList();
    QTest::newRow("gone") << u"missing"_s << notFound << QStringList();
    QTest::newRow("no rows") << u"empty"_s << QString() << QStringList{u"navigate star"_s};
}

void TestDictionaryUi::searchWithUnreadableDictionary()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QFETCH(QStringList, steps);
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    QCOMPARE(listed(frame), installedKeys());
    // Removed after the list is filled. The full list stays on screen while the file behind it
    // changes.
    QVERIFY(QFile::remove(f->installed()));
    if (damage == u"garbage") {
        f->folder.writeFile(u"tarot.dll"_s, QByteArrayLiteral("plain text, not a dictionary"));
    } else if (damage == u"foreign") {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
        db.setDatabaseName(f->installed());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(u"CREATE TABLE recipes (\"Key\" TEXT)"_s));
        db.close();
        // The handle is replaced before removeDatabase, so no copy of the connection is alive when
        // it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"foreign"_s);
    } else if (damage == u"empty") {
        writeDictionary(f->installed(), {});
    }
    child<QLineEdit>(frame, "txtKey")->setText(u"star"_s);
    // Focus is placed on Display, so that a message must bring it back to the box.
    child<QPushButton>(frame, "cmdDisplay")->setFocus();

    QTest::mouseClick(child<QPushButton>(frame, "cmdSearch"), Qt::LeftButton);

    QCOMPARE(f->platform.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(f->browsers.steps, steps);
    // Unlike a search that reads the dictionary and finds no match, an unreadable dictionary
    // leaves the full list in place.
    QCOMPARE(listed(frame), installedKeys());
    if (!message.isEmpty())
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(frame, "txtKey"));
}

// Holds the installed dictionary locked, as another program's write does, until released.
class DictionaryLock
{
public:
    // Takes a connection named "locker" and begins an exclusive transaction at once. In SQLite
    // that keeps other connections from reading or writing the file. held() is true only when both
    // the open and the BEGIN succeed.
    explicit DictionaryLock(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
        db.setDatabaseName(path);
        m_held = db.open() && QSqlQuery(db).exec(u"BEGIN EXCLUSIVE"_s);
    }
    ~DictionaryLock() { release(); }
    bool held() const { return m_held; }
    void release()
    {
        // After release() the connection is gone, so a second release, or the destructor after
        // one, returns here. The fixed name allows one held lock at a time.
        if (!QSqlDatabase::contains(u"locker"_s))
            return;
        {
            // Fetches the existing connection without opening it again.
            QSqlDatabase db = QSqlDatabase::database(u"locker"_s, false);
            // Ending the transaction drops the lock. The inner block then ends this copy before
            // the connection is removed.
            QSqlQuery(db).exec(u"ROLLBACK"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"locker"_s);
        m_held = false;
    }

private:
    bool m_held = false;
};

// Another program holds the dictionary locked when the main window fills its list: the list
// stays empty and the dictionary mode says so once its window is on screen (the mode screen
// gone); a reading says nothing. Emptying the search box refills the list by itself and does
// not say it again for the same lock; a new lock, found the same way, is told once.
void TestDictionaryUi::keywordListInUseSaysSoOnce()
{
    DictionaryLock lock(f->installed());
    QVERIFY(lock.held());

    // A window in the reading arrangement with the lock held: the list fills to nothing and no
    // message is shown.
    frmMDI *reading = f->shell.mainWindow();
    reading->applyReadingArrangement();
    QCOMPARE(child<QTreeWidget>(reading, "lstKeys")->topLevelItemCount(), 0);
    QVERIFY(f->platform.messages.isEmpty());
    // Restart ends this main window. Deferred deletes run so that it is gone before the mode
    // screen is shown.
    child<QPushButton>(reading, "cmdRestart")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Mode screen, Tarot Dictionary, Continue.
    NoNetwork noNetwork;
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&noNetwork);
    auto unblock = qScopeGuard([] { QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr); });
    frmOpen *mode = f->shell.modeScreen();
    QVERIFY(mode);
    f->shell.showModeScreen();
    QVERIFY(QTest::qWaitForWindowExposed(mode));
    // Lets the message callback tell whether the mode screen still exists and is visible.
    QPointer<frmOpen> modeAlive = mode;
    struct Seen
    {
        bool frameShown = false;
        bool modeScreenShown = false;
    };
    QList<Seen> seen;
    // For each message, records whether the main window was on screen and the mode screen still
    // visible at that moment.
    f->platform.onMessage = [&](const FakePlatform::Message &) {
        frmMDI *frame = f->shell.existingMainWindow();
        seen.append({frame && frame->isVisible(), modeAlive && modeAlive->isVisible()});
    };
    child<QRadioButton>(mode, "optDictionary")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(mode, "cmdContd"), Qt::LeftButton);

    frmMDI *frame = f->shell.existingMainWindow();
    QVERIFY(frame);
    // The message comes after Continue returns, from the event loop, so the check waits for it.
    QTRY_COMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->platform.messageTexts(), QStringList{DictMessageText(DictMessage::InUse)});
    QVERIFY(seen.first().frameShown);
    QVERIFY(!seen.first().modeScreenShown);
    QCOMPARE(child<QTreeWidget>(frame, "lstKeys")->topLevelItemCount(), 0);
    // The window's keyboard focus, wherever the window system has put the active window.
    QCOMPARE(frame->focusWidget(), child<QLineEdit>(frame, "txtKey"));
    // Applying the arrangement again must not repeat the message for the same lock.
    frame->applyDictionaryArrangement();
    QCOMPARE(f->platform.messages.size(), 1);

    // Typing and emptying the box, more than once, while the same lock holds.
    QLineEdit *box = child<QLineEdit>(frame, "txtKey");
    // Typing "to" and erasing both characters empties the box. Each pass makes the panel try to
    // refill the list, which is the path whose message is limited to once per lock.
    auto typeAndErase = [box] {
        QTest::keyClicks(box, u"to"_s);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
    };
    typeAndErase();
    typeAndErase();
    // Two more attempts under the same lock: still only the first message.
    QCOMPARE(f->platform.messages.size(), 1);

    // The lock goes: the emptied box refills the list.
    lock.release();
    typeAndErase();
    // Once the lock is gone, emptying the box refills the list without any message.
    QCOMPARE(listed(frame), installedKeys());
    QCOMPARE(f->platform.messages.size(), 1);

    // A new lock is told once more, once.
    DictionaryLock again(f->installed());
    QVERIFY(again.held());
    typeAndErase();
    typeAndErase();
    // A lock taken again counts as new: one more InUse message over two attempts, for two in all.
    QCOMPARE(f->platform.messageTexts(),
             (QStringList{DictMessageText(DictMessage::InUse), DictMessageText(DictMessage::InUse)}));
    // An explicit search still answers every time.
    box->setText(u"tower"_s);
    QTest::keyClick(box, Qt::Key_Return);
    // Enter runs an explicit search, which gives its own message even under a lock that was
    // already told, making three.
    QCOMPARE(f->platform.messages.size(), 3);
}

// ---- The update ----------------------------------------------------------------------------

void TestDictionaryUi::updateOnlyInDictionaryMode()
{
    frmMDI *frame = f->shell.mainWindow();
    frame->applyReadingArrangement();
    // In the reading arrangement the Update action is disabled. Triggering it anyway asks for no
    // file, so no dialog title is recorded.
    QVERIFY(!child<QAction>(frame, "mnuUpdateKey")->isEnabled());
    f->platform.fileToOpen = f->installed();
    child<QAction>(frame, "mnuUpdateKey")->trigger();
    QVERIFY(f->platform.chosenFileTitles.isEmpty());
    frame->applyDictionaryArrangement();
    QVERIFY(child<QAction>(frame, "mnuUpdateKey")->isEnabled());
}

void TestDictionaryUi::updateCancelledDoesNothing()
{
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    // An empty name stands for a cancelled dialog. One dialog is asked for, and nothing else
    // happens: no message, no progress window, no change and no user copy.
    f->platform.fileToOpen = QString();
    child<QAction>(frame, "mnuUpdateKey")->trigger();
    QCOMPARE(f->platform.chosenFileTitles.size(), 1);
    QVERIFY(f->platform.messages.isEmpty());
    QVERIFY(!frame->findChild<frmPB *>());
    QCOMPARE(keysIn(f->installed()), installedKeys());
    QVERIFY(!QFileInfo::exists(f->session.dictionaryStore.userCopyPath(f->folder.path())));
}

void TestDictionaryUi::updateAddsRowsThenProgressThenSuccess()
{
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    const QString chosen = f->folder.filePath(u"newer.dll"_s);
    // Of these three rows only "Moon" and "Tower" are added. A row whose address is already in the
    // dictionary is skipped under any key, and addresses are compared with case, so "/Tower"
    // counts as new.
    writeDictionary(chosen,
                    {
                        {u"Moon"_s, u"https://dict.example/moon"_s},
                        {u"Star again"_s, u"https://dict.example/star"_s}, // known address
                        {u"Tower"_s, u"https://dict.example/Tower"_s}, // case counts
                    });
    f->platform.fileToOpen = chosen;
    // Reset so the test can see the count back at zero once the update has finished.
    f->session.ProgressCount = 0;

    // What the progress window looks like while it runs, and what the list holds meanwhile.
    struct Seen
    {
        bool shown = false;
        bool modal = false;
        int maximum = 0;
        QString label;
        QString button;
        QStringList listWhileShown;
    } seen;
    // The timer fires from the event loop that the update runs while its modal progress window is
    // up. If no frmPB is the active modal widget then, nothing is recorded and the checks below
    // fail.
    QTimer::singleShot(0, frame, [&] {
        auto *pb = qobject_cast<frmPB *>(QApplication::activeModalWidget());
        if (!pb)
            return;
        seen.shown = pb->isVisible();
        seen.modal = pb->isModal();
        seen.maximum = child<QProgressBar>(pb, "PB")->maximum();
        seen.label = child<QLabel>(pb, "Label1")->text();
        seen.button = child<QPushButton>(pb, "cmdPB")->text();
        seen.listWhileShown = listed(frame);
    });
    bool progressGoneAtMessage = false;
    f->platform.onMessage = [&](const FakePlatform::Message &) {
        // True only if the progress window is already gone and no modal widget is active when the
        // success message comes.
        progressGoneAtMessage = !frame->findChild<frmPB *>() && !QApplication::activeModalWidget();
    };
    // Focus is placed on a button to prove that the main window hands it back to the box after the
    // message.
    child<QPushButton>(frame, "cmdSearch")->setFocus();

    child<QAction>(frame, "mnuUpdateKey")->trigger();

    QVERIFY(seen.shown);
    QVERIFY(seen.modal);
    // The bar runs to 50, the window's ProgressMax.
    QCOMPARE(seen.maximum, 50);
    QCOMPARE(seen.label, u"Please wait while Dictionary is Updating ...."_s);
    QCOMPARE(seen.button, u"Show Progress"_s);
    QVERIFY(progressGoneAtMessage);
    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->platform.messages.first().text, u"Tarot Dictionary Successfully Updated\rPlease restart dictionary "_s);
    QCOMPARE(f->platform.messages.first().icon, MessageIcon::Information);
    // The main window takes the keyboard back from the closed progress window.
    QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(frame, "txtKey"));
    QCOMPARE(f->session.ProgressCount, qint16(0));
    // The two new keys are appended after the installed ones, in the chosen file's order.
    QCOMPARE(keysIn(f->installed()), (installedKeys() + QStringList{u"Moon"_s, u"Tower"_s}));
    // The list is not reloaded: the new keywords show once it is refilled.
    QCOMPARE(listed(frame), installedKeys());
    child<QLineEdit>(frame, "txtKey")->setText(u"moon"_s);
    QTest::keyClick(child<QLineEdit>(frame, "txtKey"), Qt::Key_Return);
    QCOMPARE(listed(frame), QStringList{u"Moon"_s});
}

// An update that adds nothing honestly: no progress window, its message, focus to the box.
void TestDictionaryUi::updateRefusals_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("keysAfter");

    QTest::newRow("not a database") << u"garbage"_s << u"There is nothing to Update"_s << installedKeys();
    QTest::newRow("empty dictionary") << u"empty"_s << u"There is nothing to Update"_s << installedKeys();
    // Rows before the first foreign one stay merged.
    QTest::newRow("another dictionary's rows")
        << u"wrong"_s << u"This is the wrong file! Lookup online help"_s << installedKeys() + QStringList{u"Moon"_s};
    QTest::newRow("installed dictionary locked by another program")
        << u"locked"_s << u"The Tarot Dictionary was not changed.\rThe dictionary file is in use by another program."_s
        << installedKeys();
}

void TestDictionaryUi::updateRefusals()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QStringList, keysAfter);

    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    const QString chosen = f->folder.filePath(u"chosen.dll"_s);
    // Held in an optional so that the locking connection lives past the trigger, and so that its
    // last copy can be destroyed before removeDatabase.
    std::optional<QSqlDatabase> locker;
    if (fault == u"garbage") {
        f->folder.writeFile(u"chosen.dll"_s, QByteArrayLiteral("plain text, not a dictionary"));
    } else if (fault == u"empty") {
        writeDictionary(chosen, {});
    } else if (fault == u"wrong") {
        // Merging stops at the "Sun" row, whose names read "Tarot" with a capital. "Moon", before
        // it, stays merged, and "Sky", after it, is never added.
        writeDictionary(chosen,
                        {{u"Moon"_s, u"https://dict.example/moon"_s},
                         {u"Sun"_s, u"https://dict.example/sun"_s, u"Tarot"_s},
                         {u"Sky"_s, u"https://dict.example/sky"_s}});
    } else {
        writeDictionary(chosen, {{u"Moon"_s, u"https://dict.example/moon"_s}});
        locker = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
        locker->setDatabaseName(f->installed());
        QVERIFY(locker->open());
        QVERIFY(QSqlQuery(*locker).exec(u"BEGIN EXCLUSIVE"_s));
    }
    f->platform.fileToOpen = chosen;
    bool progressShown = false;
    // The pointer converts to a bool. If the update runs no modal loop, the timer fires only after
    // the trigger returns, when no frmPB is active, and the flag stays false.
    QTimer::singleShot(0, frame, [&] { progressShown = qobject_cast<frmPB *>(QApplication::activeModalWidget()); });
    child<QPushButton>(frame, "cmdSearch")->setFocus();

    child<QAction>(frame, "mnuUpdateKey")->trigger();

    // The lock is released before any check, so that a failed check cannot leave the installed
    // file locked for the tests after it.
    if (locker) {
        QSqlQuery(*locker).exec(u"ROLLBACK"_s);
        locker->close();
        locker.reset();
        QSqlDatabase::removeDatabase(u"locker"_s);
    }
    QCOMPARE(f->platform.messageTexts(), QStringList{message});
    // Only the locked file is reported as an error; the other refusals are information.
    QCOMPARE(f->platform.messages.first().icon, fault == u"locked" ? MessageIcon::Error : MessageIcon::Information);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(frame, "txtKey"));
    QVERIFY(!progressShown);
    QCOMPARE(keysIn(f->installed()), keysAfter);
    QCOMPARE(listed(frame), installedKeys());
}

// The update's file dialog hands back a name the user typed even when no such file exists;
// the update then opens it, finds nothing and says so.
void TestDictionaryUi::updateDialogTakesATypedName()
{
    const QString typed = f->folder.filePath(u"newer tarot.dll"_s);
    // Uses a real platform with its own lock file, name and settings folder inside the fixture's
    // folders, so that the file dialog is the real one.
    QtPlatform platform(f->folder.filePath(u"dialog-test.lock"_s), u"kesto-dialog-test"_s,
                        f->userData.filePath(u"config"_s));
    bool typedIn = false;
    bool refused = false;
    // Every 20 ms the driver looks at the active modal widget. A message box means the dialog
    // refused the name: it is recorded and closed. A file dialog seen again after the name was
    // entered is rejected, so the test cannot hang.
    QTimer driver;
    driver.setInterval(20);
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            refused = true;
            box->reject();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        if (typedIn) {
            dialog->reject();
            return;
        }
        typedIn = true;
        // The name box of Qt's widget-based file dialog. A failed QVERIFY here returns from the
        // lambda only.
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        name->setText(typed);
        // From a timer of its own: a dialog that refuses the name shows a message box, which
        // this driver must be free to close.
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
    });
    driver.start();
    // Runs the dialog modally; the driver does its work from timers meanwhile.
    const QString chosen = platform.chooseFileToOpen(QString(), QString());
    driver.stop();
    QVERIFY(typedIn);
    QVERIFY(!refused);
    QCOMPARE(chosen, typed);

    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    f->platform.fileToOpen = chosen;
    child<QAction>(frame, "mnuUpdateKey")->trigger();
    QCOMPARE(f->platform.messageTexts(), QStringList{u"There is nothing to Update"_s});
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(frame, "txtKey"));
    // Opening the typed name for the update must not create the file.
    QVERIFY(!QFileInfo::exists(typed));
    QCOMPARE(keysIn(f->installed()), installedKeys());
}

void TestDictionaryUi::progressWindowSteps()
{
    f->session.ProgressCount = 0;
    // Each Timer1_Timer call moves ProgressCount and the bar one step. After 50 ticks both read
    // 50; the 51st hides the window, stops the timer and sets the count back to 0.
    auto pb = std::make_unique<frmPB>(f->session);
    QCOMPARE(pb->windowTitle(), u"Kesto v1.55"_s);
    QCOMPARE(child<QTimer>(pb.get(), "Timer1")->interval(), 100);
    QVERIFY(child<QTimer>(pb.get(), "Timer1")->isActive());
    QCOMPARE(pb->ProgressMax, 50);
    pb->show();
    QVERIFY(child<QProgressBar>(pb.get(), "PB")->isVisible());

    for (int step = 1; step <= 50; ++step) {
        pb->Timer1_Timer();
        QCOMPARE(f->session.ProgressCount, qint16(step));
        QCOMPARE(child<QProgressBar>(pb.get(), "PB")->value(), step);
        QVERIFY(pb->isVisible());
    }
    // The tick after the last step ends the window.
    pb->Timer1_Timer();
    QVERIFY(!pb->isVisible());
    QVERIFY(!child<QTimer>(pb.get(), "Timer1")->isActive());
    QVERIFY(!child<QProgressBar>(pb.get(), "PB")->isVisible());
    QCOMPARE(f->session.ProgressCount, qint16(0));

    // Closed part-way, the next window still starts from the first step.
    auto second = std::make_unique<frmPB>(f->session);
    second->show();
    // Seven ticks leave the count at 7. Closing the window sets it back to 0, so the next window's
    // first tick gives 1.
    for (int step = 0; step < 7; ++step)
        second->Timer1_Timer();
    second->close();
    QCOMPARE(f->session.ProgressCount, qint16(0));
    auto third = std::make_unique<frmPB>(f->session);
    QCOMPARE(child<QProgressBar>(third.get(), "PB")->value(), 0);
    third->Timer1_Timer();
    QCOMPARE(f->session.ProgressCount, qint16(1));
}

// Escape and the close box leave the window running; it goes after its last step.
void TestDictionaryUi::progressWindowClosesOnlyItself()
{
    f->session.ProgressCount = 0;
    auto pb = std::make_unique<frmPB>(f->session, nullptr, 60000);
    pb->show();
    QVERIFY(QTest::qWaitForWindowActive(pb.get()));
    // One tick, so that the count is at 1 when the close attempts below are checked.
    pb->Timer1_Timer();

    QTest::keyClick(pb.get(), Qt::Key_Escape);
    QTest::keyClick(child<QPushButton>(pb.get(), "cmdPB"), Qt::Key_Escape);
    // The close box, as the window system delivers it to the window.
    QCloseEvent closeBox;
    // Marks the close event as coming from the window system, so the window handles it as a press
    // of its close box and not as a call to close().
    QSpontaneKeyEvent::setSpontaneous(&closeBox);
    QApplication::instance()->notify(pb.get(), &closeBox);

    QVERIFY(pb->isVisible());
    QVERIFY(child<QTimer>(pb.get(), "Timer1")->isActive());
    QCOMPARE(f->session.ProgressCount, qint16(1));
    for (int step = 2; step <= 50; ++step)
        pb->Timer1_Timer();
    QVERIFY(pb->isVisible());
    pb->Timer1_Timer();
    QVERIFY(!pb->isVisible());
    // After its last step the window ends accepted, not rejected.
    QCOMPARE(pb->result(), int(QDialog::Accepted));
}

// ---- Where the installed dictionary is written ---------------------------------------------

void TestDictionaryUi::writableProgramFolderKeepsItsOwnFile()
{
    // The injected check says the program folder is writable. The update then goes into the
    // installed file, no user copy is made, and the panel keeps reading the program folder.
    f->session.dictionaryStore.setWriteCheck([](const QString &) { return true; });
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    const QString chosen = f->folder.filePath(u"newer.dll"_s);
    writeDictionary(chosen, {{u"Moon"_s, u"https://dict.example/moon"_s}});
    f->platform.fileToOpen = chosen;

    child<QAction>(frame, "mnuUpdateKey")->trigger();

    QCOMPARE(f->platform.messageTexts(), QStringList{UpdatedMessage()});
    QCOMPARE(keysIn(f->installed()), installedKeys() + QStringList{u"Moon"_s});
    QVERIFY(!QFileInfo::exists(f->session.dictionaryStore.userCopyPath(f->folder.path())));
    QCOMPARE(frame->keywordPanel()->dictionaryFolder(), f->folder.path());
}

void TestDictionaryUi::readOnlyProgramFolderUsesUserCopy()
{
    QStringList checked;
    // Records each path the store asks about and answers "not writable". The installed file must
    // be asked about exactly once, over two updates.
    f->session.dictionaryStore.setWriteCheck([&checked](const QString &path) {
        checked.append(path);
        return false;
    });
    // The shipped file is write-protected too, so that its copy must be made writable.
    QFile::setPermissions(f->installed(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // The shipped file's bytes before the update, to prove it is left unchanged.
    const QByteArray shippedBefore = [&] {
        QFile file(f->installed());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    const QString chosen = f->folder.filePath(u"newer.dll"_s);
    writeDictionary(chosen, {{u"Moon"_s, u"https://dict.example/moon"_s}});
    f->platform.fileToOpen = chosen;

    child<QAction>(frame, "mnuUpdateKey")->trigger();

    QCOMPARE(f->platform.messageTexts(), QStringList{UpdatedMessage()});
    QCOMPARE(checked, QStringList{f->installed()});
    const QString copy = f->session.dictionaryStore.userCopyPath(f->folder.path());
    QCOMPARE(keysIn(copy), installedKeys() + QStringList{u"Moon"_s});
    QVERIFY(QFileInfo(copy).isWritable());
    // No file with ".part" added to the copy's name is left after the update.
    QVERIFY(!QFileInfo::exists(copy + u".part"_s));
    QFile shipped(f->installed());
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QCOMPARE(shipped.readAll(), shippedBefore);

    // From now on every action reads the copy: a search finds the new keyword...
    child<QLineEdit>(frame, "txtKey")->setText(u"moon"_s);
    QTest::keyClick(child<QLineEdit>(frame, "txtKey"), Qt::Key_Return);
    QCOMPARE(listed(frame), QStringList{u"Moon"_s});
    // ... a new main window lists it ...
    child<QPushButton>(frame, "cmdRestart")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frame = f->dictionaryWindow();
    QVERIFY(frame);
    QCOMPARE(listed(frame), installedKeys() + QStringList{u"Moon"_s});
    // ... and the next update goes into the copy without asking about the program folder.
    writeDictionary(f->folder.filePath(u"newest.dll"_s), {{u"Sun"_s, u"https://dict.example/sun"_s}});
    f->platform.fileToOpen = f->folder.filePath(u"newest.dll"_s);
    child<QAction>(frame, "mnuUpdateKey")->trigger();
    QCOMPARE(keysIn(copy), (installedKeys() + QStringList{u"Moon"_s, u"Sun"_s}));
    // Once the copy exists the store does not ask about the program folder again.
    QCOMPARE(checked.size(), 1);
    QCOMPARE(keysIn(f->installed()), installedKeys());

    // The copy belongs to this program folder: another installation reads its own file.
    QVERIFY(copy.startsWith(f->userData.filePath(u"kesto/programs/"_s)));
    TestFolder other;
    QCOMPARE(f->session.dictionaryStore.dictionaryFolder(other.path()), other.path());
}

void TestDictionaryUi::readOnlyProgramFolderWithNothingNewMakesNoCopy()
{
    f->session.dictionaryStore.setWriteCheck([](const QString &) { return false; });
    frmMDI *frame = f->dictionaryWindow();
    QVERIFY(frame);
    // The installed file merged into itself adds nothing.
    f->platform.fileToOpen = f->installed();

    child<QAction>(frame, "mnuUpdateKey")->trigger();

    QCOMPARE(f->platform.messageTexts(), QStringList{UpdatedMessage()});
    const QString copy = f->session.dictionaryStore.userCopyPath(f->folder.path());
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(!QFileInfo::exists(copy + u".part"_s));
    QCOMPARE(frame->keywordPanel()->dictionaryFolder(), f->folder.path());
}

// The file system's own answer, as the program uses it when nothing is injected.
void TestDictionaryUi::realWriteCheck()
{
    // The real check: an existing writable file passes, a missing file fails, and so does the
    // fixture's "cards" path.
    QVERIFY(CanWriteInPlace(f->installed()));
    QVERIFY(!CanWriteInPlace(f->folder.filePath(u"absent.dll"_s)));
    QVERIFY(!CanWriteInPlace(f->folder.filePath(u"cards"_s)));

    // The superuser ignores permission bits, so a folder without write permission would not stop a
    // write.
    if (::geteuid() == 0)
        QSKIP("Permissions do not stop the superuser; the injected check covers the read-only folder");

    // A folder the user cannot write: the dictionary goes to the user's copy.
    QFile::setPermissions(f->folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(f->folder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    QVERIFY(!CanWriteInPlace(f->installed()));
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(u"newer.dll"_s);
    writeDictionary(chosen, {{u"Moon"_s, u"https://dict.example/moon"_s}});
    // Calls the store directly, with no window. The new row goes to the user copy and the
    // installed file keeps its five keys.
    const MergeReport report = f->session.dictionaryStore.merge(f->folder.path(), chosen);
    QCOMPARE(report.outcome, MergeOutcome::Updated);
    QCOMPARE(keysIn(f->session.dictionaryStore.userCopyPath(f->folder.path())),
             installedKeys() + QStringList{u"Moon"_s});
    QCOMPARE(keysIn(f->installed()), installedKeys());
}

int main(int argc, char *argv[])
{
    // The embedded browser needs shared contexts, and no sandbox when run as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt requires this attribute before the QApplication is constructed, which is why main is
    // written here rather than taken from QTEST_MAIN.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The program's own pages, as the program sets them up.
    RegisterArticleScheme();
    // The application is built after the attribute and the scheme setup above, as this order
    // requires.
    QApplication app(argc, argv);
    TestDictionaryUi test;
    // Records this file's location, so that QFINDTESTDATA looks for test data beside the source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dictionaryui.moc"
