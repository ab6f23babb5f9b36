// A reading laid with the user's own cards: entered by keys alone on the entry window, its
// report the same as a cast of the same cards, every card reachable from the pictures, the
// rules of a reading kept, Cancel keeping nothing, and the journal keeping it marked.
#include "readingwalk.h"

#include "core/journal/journalstore.h"
#include "core/reading/deck.h"
#include "core/reading/laidreading.h"
#include "core/reading/spreaddefinition.h"
#include "core/reading/spreads.h"
#include "findchild.h"
#include "runtool.h"
#include "ui/journal/readingsheet.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/frmauto.h"
#include "ui/screens/frmowndeck.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

// The widget a key goes to: the focus widget of the active window.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY2(target, "no window has the focus");
    QTest::keyClick(target, key, modifiers);
}

void type(const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "no widget has the focus");
    QTest::keyClicks(target, text);
}

bool waitActive(QWidget *window)
{
    return window && QTest::qWaitFor([window] { return QApplication::activeWindow() == window->window(); });
}

QWidget *entryWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frmOwnDeck") && window->isVisible())
            return window;
    }
    return nullptr;
}

// A spread of the user's own with a sideways position, as the designer keeps it.
SpreadDefinition crossroads()
{
    SpreadDefinition own;
    own.listName = QStringLiteral("Crossroads");
    own.description = QStringLiteral("Two ways and the walker.");
    own.positions = {SpreadPlace{QStringLiteral("The Walker"), QStringLiteral("Who."), PositionJoin::Below,
                                 QPoint(4000, 4000), false},
                     SpreadPlace{QStringLiteral("Across"), QStringLiteral("What."), PositionJoin::Below,
                                 QPoint(3300, 4700), true},
                     SpreadPlace{QStringLiteral("Left Road"), QStringLiteral("One way."), PositionJoin::Below,
                                 QPoint(600, 1000), false}};
    return own;
}

int visibleItems(QListWidget *list)
{
    int n = 0;
    for (int row = 0; row < list->count(); ++row)
        n += list->item(row)->isHidden() ? 0 : 1;
    return n;
}

QListWidgetItem *gridItem(QListWidget *grid, CardId card)
{
    for (int row = 0; row < grid->count(); ++row) {
        if (grid->item(row)->data(Qt::UserRole).toInt() == card)
            return grid->item(row);
    }
    return nullptr;
}

} // namespace

class TestOwnDeckEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReadingWalk> w;

    // The spread screen with a spread and options chosen, then Ctrl+E: the entry window,
    // active, the keyboard in its name box.
    QWidget *openEntry(int spread, Deck deck, bool reversed)
    {
        frmTarot *tarot = w->toSpreadScreen();
        ReadingWalk::choose(tarot, spread, deck, reversed);
        tarot->activateWindow();
        if (!waitActive(tarot))
            return nullptr;
        press(Qt::Key_E, Qt::ControlModifier);
        QWidget *entry = entryWindow();
        return waitActive(entry) ? entry : nullptr;
    }

    // What the card table shows of the reading: each laid card's place and turn.
    QList<LaidCard> laidCards() { return LayReading(w->session.reading).cards; }

private Q_SLOTS:
    void init() { w = std::make_unique<ReadingWalk>(); }
    void cleanup() { w.reset(); }

    void enteredByKeysEqualsCast_data();
    void enteredByKeysEqualsCast();
    void everyCardFromThePictures();
    void rulesOfAReading();
    void ambiguousNameOffersItsCandidates();
    void cancelKeepsNothing();
    void journalKeepsItMarked();
};

void TestOwnDeckEntry::enteredByKeysEqualsCast_data()
{
    QTest::addColumn<bool>("userSpread");
    QTest::addColumn<QStringList>("typed"); // one entry per position, as a reader types it
    QTest::addColumn<QList<int>>("cards");
    QTest::addColumn<QList<bool>>("reversed");
    QTest::newRow("Three Cards") << false << QStringList{u"XVI"_s, u"the fool"_s, u"2 coins"_s}
                                 << QList<int>{19, 6, 77} << QList<bool>{true, false, true};
    // The sideways position lies upright, as a cast always lays it.
    QTest::newRow("user spread") << true << QStringList{u"hierophant"_s, u"nine of disks"_s, u"vii"_s}
                                 << QList<int>{12, 50, 7} << QList<bool>{false, false, true};
}

// The whole entry by keys: a name typed, Ctrl+R or a typed "rev" for a reversed card, Enter;
// then Alt+F. The card table lays out the cards and the report reads exactly as an automatic
// cast of the same cards and orientations, with no pause.
void TestOwnDeckEntry::enteredByKeysEqualsCast()
{
    QFETCH(bool, userSpread);
    QFETCH(QStringList, typed);
    QFETCH(QList<int>, cards);
    QFETCH(QList<bool>, reversed);
    const int spread = userSpread ? kSpreadCount : kThreeCards;
    if (userSpread)
        QVERIFY(w->session.userSpreads()->save({crossroads()}));

    QWidget *entry = openEntry(spread, Deck::Whole, true);
    QVERIFY(entry);
    for (int i = 0; i < typed.size(); ++i) {
        QCOMPARE(child<QLabel>(entry, "lblPosition")->text(), u"Position %1 of 3"_s.arg(i + 1));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(entry, "txtCard"));
        // The first reversed card by Ctrl+R, the others by a word typed after the name.
        const bool byKey = reversed[i] && i == reversed.indexOf(true);
        if (byKey)
            press(Qt::Key_R, Qt::ControlModifier);
        type(typed[i] + (reversed[i] && !byKey ? u" rev"_s : QString()));
        press(Qt::Key_Return);
    }
    QVERIFY(child<QPushButton>(entry, "cmdFinish")->isEnabled());
    press(Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(!entryWindow());

    const CurrentReading &r = w->session.reading;
    QCOMPARE(r.startedByOwnDeck, FlagTrue);
    QCOMPARE(*r.drawnCards, cards);
    const QString entered = w->report();
    const QList<LaidCard> enteredLaid = laidCards();
    QVERIFY(w->platform.pauses.isEmpty());
    frmAuto *table = w->shell.existingCardTable();
    QVERIFY(table && table->isVisible());
    for (int i = 0; i < cards.size(); ++i) {
        QLabel *box = child<QLabel>(table, qPrintable(u"p_%1"_s.arg(i)));
        QVERIFY(box->isVisible());
        QVERIFY(box->accessibleName().contains(CardName(cards[i])));
    }

    // The same cards cast: every card at its first draw, then one orientation number each.
    w = std::make_unique<ReadingWalk>();
    if (userSpread)
        QVERIFY(w->session.userSpreads()->save({crossroads()}));
    frmTarot *tarot = w->toSpreadScreen();
    ReadingWalk::choose(tarot, spread, Deck::Whole, true);
    for (int card : cards)
        w->platform.queueFractions({fractionFor(card, subsetOf(Deck::Whole))});
    for (bool flip : reversed)
        w->platform.queueFractions({flip ? 0.75f : 0.25f});
    QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);
    QCOMPARE(w->report(), entered);
    QCOMPARE(laidCards(), enteredLaid);
}

// Every card of the deck can be laid from the pictures, by mouse or by the arrows and Enter;
// the position shows it in the pattern.
void TestOwnDeckEntry::everyCardFromThePictures()
{
    QWidget *entry = openEntry(kOneCard, Deck::Whole, true);
    QVERIFY(entry);
    auto *grid = child<QListWidget>(entry, "lstGrid");
    auto *pattern = child<QWidget>(entry, "picPattern");
    QCOMPARE(visibleItems(grid), kCardCount);
    for (CardId card = 0; card < kCardCount; ++card) {
        QListWidgetItem *item = gridItem(grid, card);
        QVERIFY(item && !item->icon().isNull());
        QCOMPARE(item->data(Qt::AccessibleTextRole).toString(), CardName(card));
        grid->scrollToItem(item);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
        QCOMPARE(pattern->accessibleDescription(), u"1: "_s + CardName(card));
    }
    // The arrows: from The Fool, one step right is The Magician; Enter lays it.
    grid->setFocus();
    grid->setCurrentItem(gridItem(grid, 6));
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    QCOMPARE(pattern->accessibleDescription(), u"1: "_s + CardName(15));
    QVERIFY(child<QPushButton>(entry, "cmdFinish")->isEnabled());
}

// A card lies once; the arcana chosen limit the cards; without reversed cards allowed nothing
// lies reversed, whatever is pressed or typed. Back and Next walk the positions.
void TestOwnDeckEntry::rulesOfAReading()
{
    QWidget *entry = openEntry(kThreeCards, Deck::Major, false);
    QVERIFY(entry);
    auto *grid = child<QListWidget>(entry, "lstGrid");
    auto *status = child<QLabel>(entry, "lblStatus");
    auto *pattern = child<QWidget>(entry, "picPattern");
    auto *reversedBox = child<QCheckBox>(entry, "chkReversed");
    QCOMPARE(visibleItems(grid), kMajorArcanaCount);
    QVERIFY(!reversedBox->isEnabled());

    type(u"3 cups"_s);
    press(Qt::Key_Return);
    QCOMPARE(status->text(), u"Three of Cups is no card of the Major Arcana."_s);
    QCOMPARE(child<QLabel>(entry, "lblPosition")->text(), u"Position 1 of 3"_s);

    child<QLineEdit>(entry, "txtCard")->clear();
    press(Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!reversedBox->isChecked());
    type(u"tower rev"_s);
    press(Qt::Key_Return);
    QCOMPARE(pattern->accessibleDescription(), u"1: The Tower"_s);

    // At position 2 the Tower is offered no more.
    QCOMPARE(child<QLabel>(entry, "lblPosition")->text(), u"Position 2 of 3"_s);
    QVERIFY(gridItem(grid, 19)->isHidden());
    QCOMPARE(visibleItems(grid), kMajorArcanaCount - 1);
    type(u"16"_s);
    press(Qt::Key_Return);
    QCOMPARE(status->text(), u"The Tower already lies at position 1."_s);
    QVERIFY(!child<QPushButton>(entry, "cmdFinish")->isEnabled());

    // Back shows position 1 with its card; Next returns. A button's key clicks it a moment later.
    press(Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(child<QLabel>(entry, "lblPosition")->text(), u"Position 1 of 3"_s);
    QCOMPARE(child<QLineEdit>(entry, "txtCard")->text(), u"The Tower"_s);
    QVERIFY(!child<QPushButton>(entry, "cmdBack")->isEnabled());
    press(Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(child<QLabel>(entry, "lblPosition")->text(), u"Position 2 of 3"_s);
}

// "king" names four cards: none is laid, the candidates are listed, and the arrows choose one.
void TestOwnDeckEntry::ambiguousNameOffersItsCandidates()
{
    QWidget *entry = openEntry(kOneCard, Deck::Whole, true);
    QVERIFY(entry);
    type(u"king"_s);
    press(Qt::Key_Return);
    QCOMPARE(child<QLabel>(entry, "lblStatus")->text(),
             u"Which card? King of Wands, King of Cups, King of Swords, King of Pentacles"_s);
    auto *matches = child<QListWidget>(entry, "lstMatches");
    QCOMPARE(matches->count(), 4);
    QCOMPARE(child<QWidget>(entry, "picPattern")->accessibleDescription(), u"No card laid yet"_s);
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), matches);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QCOMPARE(child<QWidget>(entry, "picPattern")->accessibleDescription(), u"1: King of Cups"_s);
}

// Cancel (Escape) leaves the spread screen as it was: no card table, no reading kept.
void TestOwnDeckEntry::cancelKeepsNothing()
{
    QWidget *entry = openEntry(kThreeCards, Deck::Whole, true);
    QVERIFY(entry);
    type(u"tower"_s);
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!entryWindow());
    QVERIFY(w->shell.spreadScreen()->isVisible());
    QVERIFY(!w->shell.existingCardTable());
    QVERIFY(!IsArrayDimensioned(w->session.reading.drawnCards));
    QCOMPARE(w->session.reading.startedByOwnDeck, FlagFalse);
    QVERIFY(!w->session.journal.store() || w->session.journal.store()->list().isEmpty());
}

// The journal keeps the reading marked as laid from the user's own deck: in its list, in the
// reading reopened exactly, and on the printed sheet.
void TestOwnDeckEntry::journalKeepsItMarked()
{
    QWidget *entry = openEntry(kTwoCards, Deck::Whole, true);
    QVERIFY(entry);
    type(u"ace of cups r"_s);
    press(Qt::Key_Return);
    type(u"death"_s);
    press(Qt::Key_Return);
    // The keyboard is on Finish now: Enter presses it.
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(entry, "cmdFinish"));
    press(Qt::Key_Return);
    QTRY_VERIFY(!entryWindow());
    const QString report = w->report();

    JournalStore *store = w->session.journal.store();
    QVERIFY(store);
    const QList<JournalSummary> list = store->list();
    QCOMPARE(list.size(), 1);
    QVERIFY(list.first().ownDeck);
    std::optional<JournalReading> kept = store->reading(list.first().id);
    QVERIFY(kept);
    QCOMPARE(kept->startedByOwnDeck, FlagTrue);
    QCOMPARE(kept->drawnCards, CardArray(QList<qint32>{57, 0}));
    QCOMPARE(kept->reversedCards, CardArray(QList<qint32>{57}));

    QVERIFY(w->shell.reopenReading(list.first().id));
    QCOMPARE(w->report(), report);
    QCOMPARE(w->session.reading.startedByOwnDeck, FlagTrue);

    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed");
    QTemporaryDir out;
    const QString pdf = out.filePath(u"sheet.pdf"_s);
    QVERIFY(ExportReadingPdf(pdf, w->platform, *kept));
    const QString text = runTool(u"pdftotext"_s, {pdf, u"-"_s}).simplified();
    QVERIFY2(text.contains(u"Two Cards, laid from the reader's own deck"_s), qPrintable(text.left(400)));
}

QTEST_MAIN(TestOwnDeckEntry)
#include "tst_owndeckentry.moc"
