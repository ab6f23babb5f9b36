/*
 * Drives the journal window's transfer menu from end to end: exporting as JSON or CSV, importing
 * with its CSV column preview, backing up and restoring. Each test builds a Fixture and fills its
 * platform fields with the file names the save and open dialogs return and the answers queued for
 * questions. It then triggers a menu entry through run. It checks the store's count, the rows the
 * list shows, the files left on disk and the last message recorded. The CSV dialog tests also
 * build CsvImportDialog directly from a parsed table, to check its preview, its consent rule and
 * its keyboard access.
 */
#include "appfixture.h"
#include "findchild.h"

#include "core/journal/journalexport.h"
#include "core/journal/journalstore.h"
#include "core/reading/deck.h"
#include "ui/journal/frmjournal.h"
#include "ui/journal/journaltransfer.h"
#include "ui/mainwindow/frmmdi.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

// Builds the n-th test reading with fields that vary with n, so equal n means equal content in two
// journals; the round trip relies on this to find one reading already present.
JournalReading reading(int n)
{
    JournalReading r;
    // Each reading is kept one minute after the one before, so index order is age order: n = 4 is
    // kept at 09:04, which is why shownReadingsOnly expects Question 0 before Question 4.
    r.keptAt = QDateTime(QDate(2026, 11, 1), QTime(9, 0), Qt::UTC).addSecs(n * 60);
    // Odd n gives Ann and even n gives Bo, so of six readings Bo holds n = 0, 2 and 4.
    r.strName = n % 2 ? u"Ann"_s : u"Bo"_s;
    r.strQ = u"Question %1"_s.arg(n);
    r.spreadName = u"Three Cards"_s;
    r.cardCount = 3;
    r.spreadListIndex = 3;
    r.startedByAutoCast = FlagTrue;
    // The three values after the leading 5 wrap at 78: n = 77 gives 5, 77, 0, 1.
    r.drawnCards = QList<qint32>{5, n % 78, (n + 1) % 78, (n + 2) % 78};
    r.report = QByteArray(R"({"blocks":[{"runs":[{"text":"kept"}]}]})");
    return r;
}

// Adds a temporary folder as the documents folder and a journal pre-filled with the given number
// of readings.
struct Fixture : AppFixture
{
    // Removed with its contents when the fixture is destroyed, so files written by one test never
    // reach another.
    QTemporaryDir files;

    explicit Fixture(int readings)
    {
        // The save and open dialogs start here, which the round trip checks through saveStartPaths
        // and openStartFolders.
        platform.documents = files.path();
        JournalStore *journal = store();
        // The adds are grouped between beginBatch and commitBatch; with zero readings the batch is
        // empty and the journal starts with none.
        journal->beginBatch();
        for (int i = 0; i < readings; ++i)
            journal->add(reading(i));
        journal->commitBatch();
    }
    JournalStore *store() { return session.journal.store(); }
    qint64 count() { return store()->count(); }
    // Only joins the name to the temporary folder; it does not create the file or any subfolder.
    QString file(const QString &name) const { return files.filePath(name); }

    frmJournal *journalWindow()
    {
        // Shown first so that existingJournal has a window to return.
        shell.showJournal();
        return shell.existingJournal();
    }
    // Runs an entry of the journal window's Export/Import menu.
    void run(const char *entry)
    {
        // Emitting aboutToShow lets the menu set each entry's enabled state, as a real opening
        // would, before the entry is looked up.
        QMenu *menu = child<QPushButton>(journalWindow(), "cmdTransfer")->menu();
        Q_EMIT menu->aboutToShow();
        QAction *action = child<QAction>(menu, entry);
        // On a disabled entry QVERIFY2 fails the test and returns from run before trigger, with
        // the entry's name as the message.
        QVERIFY2(action->isEnabled(), entry);
        action->trigger();
    }
    // Empty when no message was shown; lastIcon has no such guard and expects at least one
    // message.
    QString lastMessage() const { return platform.messages.isEmpty() ? QString() : platform.messages.last().text; }
    MessageIcon lastIcon() const { return platform.messages.last().icon; }
};

// Counts the rows the list's model holds at top level, which is what each test compares with the
// store's count.
int shownRows(QWidget *journal) { return child<QTreeView>(journal, "lstReadings")->model()->rowCount(); }

// A file that cannot be opened reads as empty, so a missing file compares equal to an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes the file hold exactly these bytes; a failed open fails the test before anything
// is written.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Acts on the next modal dialog once it is up: the CSV import's preview.
void whenDialogShows(const std::function<void(QDialog *)> &act)
{
    // A zero-delay timer fires from the event loop of the dialog that run opens, so by then
    // activeModalWidget is the preview rather than nothing.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(dialog);
    });
}

} // namespace

// Each slot is one test; the _data slots supply the rows that their same-named test runs once per
// row.
class TestJournalTransferUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportThenImportRoundTrip();
    void shownReadingsOnly();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void csvPreviewShowsHowNamesWereUnderstood();
    void csvImportLeavesOutOnlyWithConsent();
    void csvDialogWorksByKeyboardAlone();
    void backUpAndRestore();
    void mainWindowMenuReachesTheOpenJournal();
};

void TestJournalTransferUi::exportThenImportRoundTrip()
{
    Fixture source(3);
    const QString exported = source.file(u"out/journal.json"_s);
    // The path the save dialog returns for the next export.
    source.platform.fileToSave = exported;
    // The export writes into out, so the folder must exist beforehand.
    QVERIFY(QDir().mkpath(source.file(u"out"_s)));
    source.run("mnuExportAllJson");
    // The save dialog starts in the documents folder; the next one where the last file went.
    QCOMPARE(QFileInfo(source.platform.saveStartPaths.value(0)).absolutePath(), source.files.path());
    QCOMPARE(source.lastMessage(), u"3 readings exported to %1."_s.arg(QDir::toNativeSeparators(exported)));
    source.platform.fileToSave = source.file(u"out/journal.csv"_s);
    source.run("mnuExportAllCsv");
    // Entry 1 starts in out, where the first export went.
    QCOMPARE(QFileInfo(source.platform.saveStartPaths.value(1)).absolutePath(), source.file(u"out"_s));

    // Another journal that holds one of the three already.
    Fixture target(1);
    target.platform.fileToOpen = exported;
    frmJournal *window = target.journalWindow();
    QCOMPARE(shownRows(window), 1);
    // Asked first: nothing is written when the answer is No.
    target.run("mnuImportReadings");
    // No answer is queued, and the count that follows stays at 1.
    QVERIFY2(target.platform.messages.last().buttons == MessageButtons::YesNo, qPrintable(target.lastMessage()));
    // The open dialog too starts in the documents folder, then where the last file came from.
    QCOMPARE(target.platform.openStartFolders.value(0), target.files.path());
    QVERIFY2(target.lastMessage().contains(u"holds 3 readings: 2 new, 1 already in the journal"_s),
             qPrintable(target.lastMessage()));
    QCOMPARE(target.count(), 1);
    target.platform.answers.push_back(MessageAnswer::Yes);
    target.run("mnuImportReadings");
    // The second open dialog starts in out, where the first opened file was.
    QCOMPARE(target.platform.openStartFolders.value(1), source.file(u"out"_s));
    QCOMPARE(target.lastMessage(), u"2 readings added to the journal."_s);
    QCOMPARE(target.count(), 3);
    QCOMPARE(shownRows(window), 3); // the list shows them at once
    // A second import finds nothing new and asks nothing.
    target.run("mnuImportReadings");
    QVERIFY(target.lastMessage().contains(u"all of them already in the journal"_s));
    QCOMPARE(target.count(), 3);

    // A reading both journals hold, noted afterwards in one of them: the next import brings
    // the follow-up alone, asked first.
    const qint64 noted = source.store()->ids().constFirst();
    QVERIFY(source.store()->addFollowUp(noted, QDate(2026, 12, 1), u"It came true."_s));
    source.platform.fileToSave = exported;
    source.run("mnuExportAllJson");
    target.platform.answers.push_back(MessageAnswer::Yes);
    target.run("mnuImportReadings");
    QCOMPARE(target.lastMessage(), u"1 new follow-up added to the journal."_s);
    QCOMPARE(target.count(), 3);
    // The sum over all of target's readings must be exactly one, so the follow-up arrived once and
    // was not copied onto other readings.
    qint64 followUps = 0;
    for (qint64 id : target.store()->ids())
        followUps += target.store()->followUps(id).size();
    QCOMPARE(followUps, 1);
}

void TestJournalTransferUi::shownReadingsOnly()
{
    Fixture f(6);
    frmJournal *window = f.journalWindow();
    QMenu *menu = child<QPushButton>(window, "cmdTransfer")->menu();
    Q_EMIT menu->aboutToShow();
    // With no filter the shown readings are all of them, so the narrowed entry is disabled.
    QVERIFY(!child<QAction>(menu, "mnuExportShownCsv")->isEnabled()); // nothing narrowed: "all" is the choice

    // Leaves Bo's readings, n = 0, 2 and 4 of the six.
    child<QLineEdit>(window, "txtFilter")->setText(u"Bo"_s);
    f.platform.fileToSave = f.file(u"bo.csv"_s);
    f.run("mnuExportShownCsv");
    // trimmed drops the final newline, so the split gives no empty last line.
    const QList<QByteArray> lines = readAll(f.platform.fileToSave).trimmed().split('\n');
    QCOMPARE(lines.size(), 1 + 3); // the header and Bo's three readings
    for (const QByteArray &line : lines.mid(1))
        QVERIFY2(line.contains(",Bo,"), line.constData());
    // Oldest first, as the whole journal is written.
    QVERIFY(lines.at(1).contains("Question 0") && lines.at(3).contains("Question 4"));
}

void TestJournalTransferUi::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("entry");
    // The import gets two rows because it has two phases, reading the file and adding to the
    // journal, each with its own label.
    QTest::addColumn<QString>("cancelAt"); // the progress window's label when Cancel is pressed
    QTest::addRow("export as JSON") << u"mnuExportAllJson"_s << u"Exporting"_s;
    QTest::addRow("export as CSV") << u"mnuExportAllCsv"_s << u"Exporting"_s;
    QTest::addRow("import, while reading the file") << u"mnuImportReadings"_s << u"Reading"_s;
    QTest::addRow("import, while adding") << u"mnuImportReadings"_s << u"Importing"_s;
}

void TestJournalTransferUi::cancelChangesNothing()
{
    QFETCH(QString, entry);
    QFETCH(QString, cancelAt);
    // Enough readings for the job to tell its progress before it ends.
    Fixture f(600);
    const QString exported = f.file(u"journal.json"_s);
    // The file every row compares against afterwards: an import reads it, an export would
    // overwrite it.
    QVERIFY(ExportJournalJson(*f.store(), AllReadingIds(*f.store()), exported).ok);
    const QByteArray before = readAll(exported);
    const bool importing = entry == u"mnuImportReadings"_s;
    if (importing) {
        // Half of them gone, for the import to bring back.
        const QList<qint64> ids = AllReadingIds(*f.store());
        // Removes 300 of 600, so the import has 300 readings to add back and runs long enough to
        // reach its adding phase.
        for (int i = 0; i < 300; ++i)
            QVERIFY(f.store()->remove(ids.at(i)));
        f.platform.fileToOpen = exported;
        // Queued so the import gets past its question and into the phase being cancelled.
        f.platform.answers.push_back(MessageAnswer::Yes);
    } else {
        f.platform.fileToSave = exported; // an earlier export the cancelled one would replace
    }
    const qint64 kept = f.count();
    frmJournal *window = f.journalWindow();
    bool pressed = false;
    // Called when the job yields; presses Cancel once, at the first progress label starting with
    // cancelAt, and checks that the window is modal.
    f.platform.onYield = [&] {
        auto *progress = window->findChild<QProgressDialog *>(u"prgTransfer"_s);
        if (progress && !pressed && progress->labelText().startsWith(cancelAt)) {
            QVERIFY(progress->isModal());
            progress->cancel();
            pressed = true;
        }
    };
    f.run(qPrintable(entry));
    QVERIFY(pressed);
    QCOMPARE(f.count(), kept);
    QCOMPARE(readAll(exported), before);
    // Hidden files included, only journal.json remains, so no partial or temporary file is left
    // behind.
    QCOMPARE(QDir(f.files.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"journal.json"_s});
    QVERIFY(!window->findChild<QProgressDialog *>(u"prgTransfer"_s)); // gone with the job
    // The Reading row skips the check on the cancellation message.
    if (cancelAt != u"Reading"_s)
        QVERIFY2(f.lastMessage().contains(u"cancelled"_s), qPrintable(f.lastMessage()));
}

void TestJournalTransferUi::badFilesChangeNothing_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // A header claiming two readings, used below with its text cut off partway.
    const QByteArray head = R"({"format": "kesto-journal", "version": 1, "count": 2, "readings": [)";
    // The length is given because the bytes include non-text values.
    QTest::addRow("garbage") << u"mnuImportReadings"_s << u"a.json"_s << QByteArray("\x01\x02garbage\xff", 10);
    QTest::addRow("truncated export") << u"mnuImportReadings"_s << u"b.json"_s << head + "\n{\"keptAt\": \"20";
    QTest::addRow("newer version") << u"mnuImportReadings"_s << u"c.json"_s
                                   << QByteArray(
                                          R"({"format": "kesto-journal", "version": 99, "count": 0, "readings": []})");
    QTest::addRow("CSV with no rows") << u"mnuImportReadings"_s << u"d.csv"_s << QByteArray("Date,Cards\n");
    // The length 33 keeps the embedded zero byte and the text after it; without it QByteArray
    // would stop at the zero byte and hold 15 bytes.
    QTest::addRow("restore from no backup")
        << u"mnuRestoreJournal"_s << u"e.sqlite"_s << QByteArray("SQLite format 3\0 and then nothing", 33);
}

void TestJournalTransferUi::badFilesChangeNothing()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    Fixture f(2);
    write(f.file(name), bytes);
    f.platform.fileToOpen = f.file(name);
    // Three Yes answers get past any question, so a failure must come from the file itself.
    f.platform.answers.assign(3, MessageAnswer::Yes);
    f.run(qPrintable(entry));
    QCOMPARE(f.lastIcon(), MessageIcon::Error);
    QVERIFY2(f.lastMessage().contains(u"not changed"_s) || f.lastMessage().contains(u"Nothing was imported"_s),
             qPrintable(f.lastMessage()));
    QCOMPARE(f.count(), 2);
    // A restore that goes ahead sets the old journal aside under a name with .replaced- in it, as
    // backUpAndRestore shows; none may appear here.
    QCOMPARE(QDir(f.store()->folder()).entryList({u"*.replaced-*"_s}), QStringList());
}

void TestJournalTransferUi::csvPreviewShowsHowNamesWereUnderstood()
{
    // Two data rows: Ann's names three cards, Bo's names one, Blorp.
    const CsvTable table = ParseCsv("Date,Querent,Question,Spread,Cards\n"
                                    "2024-03-01,Ann,Work?,Three,Three of Coins; Princess of Disks; XVI\n"
                                    "2024-03-02,Bo,Love?,One,Blorp\n");
    CsvImportDialog dialog(table);
    // Each field's column guessed from the header.
    QCOMPARE(child<QComboBox>(&dialog, "cboDate")->currentData().toInt(), 0);
    QCOMPARE(child<QComboBox>(&dialog, "cboQuerent")->currentData().toInt(), 1);
    QCOMPARE(child<QComboBox>(&dialog, "cboCards")->currentData().toInt(), 4);
    auto *rows = child<QTableWidget>(&dialog, "tblRows");
    QCOMPARE(rows->rowCount(), 2);
    // Column 5 of the preview shows each typed card name next to what it was read as.
    const QString cards = rows->item(0, 5)->text();
    // The expected text is built with the same card-reading functions, so the test holds no card
    // names of its own.
    const QStringList understood{u"Three of Coins = "_s
                                     + CardTitle(ReadTypedCardName(u"Three of Coins"_s)->card, false),
                                 u"XVI = "_s + CardName(ReadTypedCardName(u"XVI"_s)->card)};
    for (const QString &expected : understood)
        QVERIFY2(cards.contains(expected), qPrintable(cards));
    QVERIFY(rows->item(1, 5)->text().contains(u"Blorp = ?"_s));
    auto *bad = child<QListWidget>(&dialog, "lstNotUnderstood");
    QCOMPARE(bad->count(), 1);
    QVERIFY2(bad->item(0)->text().startsWith(u"Line 3: "_s), qPrintable(bad->item(0)->text()));

    // The not-understood row is left out only once the user agrees.
    auto *import = child<QPushButton>(&dialog, "cmdImport");
    auto *agree = child<QCheckBox>(&dialog, "chkLeaveOut");
    QVERIFY(!import->isEnabled());
    agree->setChecked(true);
    QVERIFY(import->isEnabled());
    QVERIFY(dialog.leaveOutNotUnderstood());

    // Another mapping is another preview, and asks for consent again; a mapping without cards
    // cannot be imported at all.
    auto *cardsColumn = child<QComboBox>(&dialog, "cboCards");
    // Index 0 leaves no cards column; the summary label then shows the preview's error.
    cardsColumn->setCurrentIndex(0);
    QVERIFY(!agree->isChecked());
    QVERIFY(!import->isEnabled());
    QCOMPARE(child<QLabel>(&dialog, "lblSummary")->text(), dialog.preview().error);
    // With this mapping one row, Ann's, is understood again.
    cardsColumn->setCurrentIndex(5);
    QCOMPARE(dialog.preview().understood(), 1);
}

void TestJournalTransferUi::csvImportLeavesOutOnlyWithConsent()
{
    // An empty journal, so every reading counted afterwards came from the CSV file.
    Fixture f(0);
    // The querent's column is headed Name here, and the last row types its card in lower case with
    // reversed after it.
    write(f.file(u"elsewhere.csv"_s),
          "Date,Name,Question,Spread,Cards\n"
          "2024-03-01,Ann,Work?,Three,Three of Coins; Princess of Disks; XVI\n"
          "2024-03-02,Bo,Love?,One,Blorp\n"
          "2024-03-03,Cy,Home?,One,the tower reversed\n");
    f.platform.fileToOpen = f.file(u"elsewhere.csv"_s);
    frmJournal *window = f.journalWindow();

    // Cancelled at the preview: nothing written.
    whenDialogShows(
        [](QDialog *dialog) { QTest::mouseClick(child<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton); });
    f.run("mnuImportReadings");
    QCOMPARE(f.count(), 0);

    whenDialogShows([](QDialog *dialog) {
        QTest::mouseClick(child<QPushButton>(dialog, "cmdImport"), Qt::LeftButton);
        // The first Import click, with the row not agreed to, leaves the dialog open.
        QVERIFY(dialog->isVisible()); // held back until the user agrees
        child<QCheckBox>(dialog, "chkLeaveOut")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(dialog, "cmdImport"), Qt::LeftButton);
    });
    f.run("mnuImportReadings");
    // Of three rows two are added; Bo's, naming Blorp, is the one left out.
    QCOMPARE(f.count(), 2);
    QCOMPARE(shownRows(window), 2);
    QCOMPARE(f.lastMessage(), u"2 readings added to the journal. 1 row that could not be understood was left out."_s);
    const QList<JournalSummary> kept = f.store()->list();
    // The first summary listed is Cy's, the row with the latest date.
    QCOMPARE(kept.first().name, u"Cy"_s);
    // The typed "the tower reversed" is stored as the Tower's card among the reversed cards.
    QCOMPARE(f.store()->reading(kept.first().id)->reversedCards.value_or(QList<qint32>{}),
             QList<qint32>{ReadTypedCardName(u"The Tower"_s)->card});
}

// The column mapping can be read, changed, agreed to and imported by keyboard alone: Alt and
// each caption's letter takes the focus to its control (no two captions share a letter), Tab
// goes through the controls in the order they are read and leaves the preview table without
// walking its cells, and Esc cancels.
void TestJournalTransferUi::csvDialogWorksByKeyboardAlone()
{
    const CsvTable table = ParseCsv("Date,Querent,Question,Spread,Cards\n"
                                    "2024-03-01,Ann,Work?,Three,Three of Coins; XVI\n"
                                    "2024-03-02,Bo,Love?,One,Blorp\n");
    // The object name of the widget holding the focus, or an empty string when none does.
    const auto focused
        = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    {
        CsvImportDialog dialog(table);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        // Each Alt+letter must move the focus to its control: N for the querent, A for the cards,
        // R and U for the preview table and the list of rows not understood.
        const QList<std::pair<Qt::Key, QString>> mnemonics{
            {Qt::Key_D, u"cboDate"_s},         {Qt::Key_N, u"cboQuerent"_s}, {Qt::Key_Q, u"cboQuestion"_s},
            {Qt::Key_S, u"cboSpread"_s},       {Qt::Key_A, u"cboCards"_s},   {Qt::Key_R, u"tblRows"_s},
            {Qt::Key_U, u"lstNotUnderstood"_s}};
        for (const auto &[key, control] : mnemonics) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            QCOMPARE(focused(), control);
        }
        // Collects the letter after the first & of every label and button caption, upper-cased so
        // that &d and &D count as the same letter.
        QSet<QChar> letters;
        for (const QWidget *widget : dialog.findChildren<QWidget *>()) {
            QString caption;
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                caption = label->text();
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                caption = button->text();
            const qsizetype at = caption.indexOf(u'&');
            if (at < 0 || at + 1 >= caption.size())
                continue;
            QVERIFY2(!letters.contains(caption.at(at + 1).toUpper()), qPrintable(caption));
            letters.insert(caption.at(at + 1).toUpper());
        }

        // Import stays out of the Tab order until the user agrees to leave the row out.
        child<QComboBox>(&dialog, "cboDate")->setFocus();
        // Ten stops starting and ending at cboDate, so Tab wraps from cmdCancel to cboDate without
        // reaching cmdImport.
        const QStringList before{u"cboDate"_s, u"cboQuerent"_s,       u"cboQuestion"_s, u"cboSpread"_s, u"cboCards"_s,
                                 u"tblRows"_s, u"lstNotUnderstood"_s, u"chkLeaveOut"_s, u"cmdCancel"_s, u"cboDate"_s};
        for (const QString &control : before) {
            QCOMPARE(focused(), control);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Alt+L reaches chkLeaveOut; QTRY waits because the click comes only after the press has
        // been shown.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
        // A button's access key clicks it once its press has been shown.
        QTRY_VERIFY(child<QCheckBox>(&dialog, "chkLeaveOut")->isChecked());
        // Now that the box is checked, Tab from it reaches cmdImport.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), u"cmdImport"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.leaveOutNotUnderstood());
    }
    // A fresh dialog, since the first one was accepted and destroyed at the end of its block.
    CsvImportDialog dialog(table);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.isHidden());
}

void TestJournalTransferUi::backUpAndRestore()
{
    Fixture f(2);
    frmJournal *window = f.journalWindow();
    f.platform.fileToSave = f.file(u"safe.sqlite"_s);
    f.run("mnuBackUpJournal");
    QCOMPARE(f.lastMessage(),
             u"The journal was backed up to %1."_s.arg(QDir::toNativeSeparators(f.file(u"safe.sqlite"_s))));
    // Added after the backup, so restoring must bring the count back from 3 to 2; reload makes the
    // window show the change.
    f.store()->add(reading(7));
    window->reload();
    QCOMPARE(shownRows(window), 3);

    // The question tells where the journal goes; No keeps it as it is.
    f.platform.fileToOpen = f.file(u"safe.sqlite"_s);
    f.run("mnuRestoreJournal");
    // No is the default, and no answer is queued, so this restore does not go ahead.
    QCOMPARE(f.platform.messages.last().buttons, MessageButtons::YesNoDefaultNo);
    QVERIFY2(f.lastMessage().contains(QDir::toNativeSeparators(f.store()->folder())), qPrintable(f.lastMessage()));
    QCOMPARE(f.count(), 3);

    f.platform.answers.push_back(MessageAnswer::Yes);
    f.run("mnuRestoreJournal");
    QCOMPARE(f.count(), 2);
    QCOMPARE(shownRows(window), 2);
    // The replaced journal file is kept in the journal's folder, and the message names it.
    const QStringList aside = QDir(f.store()->folder()).entryList({u"*.replaced-*"_s});
    QCOMPARE(aside.size(), 1);
    QVERIFY2(f.lastMessage().contains(aside.first()), qPrintable(f.lastMessage()));
}

void TestJournalTransferUi::mainWindowMenuReachesTheOpenJournal()
{
    Fixture f(1);
    const QString exported = f.file(u"more.json"_s);
    {
        // The other journal is destroyed at the end of this block; only its exported file is used.
        Fixture other(4);
        QVERIFY(ExportJournalJson(*other.store(), AllReadingIds(*other.store()), exported).ok);
    }
    frmJournal *window = f.journalWindow();
    frmMDI *frame = f.shell.mainWindow();
    auto *menu = child<QMenu>(frame, "mnuJournal");
    // After the journal's own window, before the printing of the reading on screen.
    const QList<QAction *> entries = menu->actions();
    // The export entry must sit after the journal's own window and before printing the reading on
    // screen.
    const qsizetype first = entries.indexOf(child<QAction>(frame, "mnuExportJournalJson"));
    QVERIFY(first > entries.indexOf(child<QAction>(frame, "mnuReadingJournal")));
    QVERIFY(first < entries.indexOf(child<QAction>(frame, "mnuPrintReading")));

    f.platform.fileToOpen = exported;
    f.platform.answers.push_back(MessageAnswer::Yes);
    // Triggered from the main window rather than the journal window's button, yet the open journal
    // window's list shows all four new readings.
    child<QAction>(frame, "mnuImportReadings")->trigger();
    QCOMPARE(f.count(), 4);
    QCOMPARE(shownRows(window), 4);
}

QTEST_MAIN(TestJournalTransferUi)
#include "tst_journaltransferui.moc"
