// The querent details screen, driven as a user drives it: typing into the filtered boxes,
// the date boxes, Next, Reset, Back, Exit and the page links.
#include "appfixture.h"
#include "core/online/modhelp.h"
#include "findchild.h"
#include "testfolder.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/frmfront.h"
#include "ui/screens/frmtarot.h"
#include "ui/shell/frmopen.h"
#include "ui/shell/shell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace kesto;
using namespace kesto::test;

namespace {

// Exact text the fake platform must record for each refused character in the name box; one refused
// character adds one copy, so typing "R2D2" yields two.
const QString kNameMessage = QStringLiteral("Name cannot contain Numbers and Special Characters");
// The country box's counterpart of the name message, checked the same way: one entry per refused
// character, each with the Information icon.
const QString kCountryMessage = QStringLiteral("Country cannot contain Numbers and Special Characters");

// Each test gets a fresh one of these: the constructor prepares the session before any screen
// exists, and openScreen then opens the querent screen and waits until it is the active window.
struct Fixture : AppFixture
{
    // Set in the constructor, before openScreen runs, so every test's querent screen opens with
    // the session's reading mode already at FlagTrue.
    Fixture() { session.reading.readingMode = FlagTrue; }

    frmFront *openScreen()
    {
        shell.openQuerentScreen();
        frmFront *front = shell.querentScreen();
        // Key clicks and QApplication::focusWidget need an active window; without this, the
        // tab-order walk and the focus checks would see no focused widget.
        QApplication::setActiveWindow(front);
        // QVERIFY returns from the function it sits in, and openScreen returns a pointer, so the
        // macro is wrapped in a lambda; a failure is still recorded, but openScreen goes on to
        // return the screen.
        [&] { QVERIFY(QTest::qWaitForWindowActive(front)); }();
        return front;
    }
};

// Types into a combo box's own text as a user does: everything selected, then the keys.
void typeInto(QComboBox *combo, const QString &text)
{
    // Selecting first makes the keys replace the combo's current text. With "January" showing,
    // typing "March" leaves "March" rather than "JanuaryMarch".
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
}

} // namespace

// Each test slot runs on the fresh Fixture made by init; a slot with a _data partner runs once per
// row, and each row gets its own fixture.
class TestQuerent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { f = std::make_unique<Fixture>(); }
    void cleanup()
    {
        // The fixture and the shell it holds are destroyed here, so no window from one test is
        // still around in the next.
        f.reset();
        // Objects queued with deleteLater are only destroyed when their DeferredDelete events are
        // delivered; sending them now finishes that before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void tabOrder();
    void keyFilter_data();
    void keyFilter();
    void everyTypingRouteIsFiltered();
    void editingKeysPass_data();
    void editingKeysPass();
    void rejectedKeyPutsFocusBack();
    void pasteShortcutIsDiscarded();
    void nextStoresValues_data();
    void nextStoresValues();
    void nextOpensSpreadScreenAndMainWindow_data();
    void nextOpensSpreadScreenAndMainWindow();
    void resetClearsBoxesOnly();
    void backReturnsToModeScreen_data();
    void backReturnsToModeScreen();
    void exitEndsProgram_data();
    void exitEndsProgram();
    void pageLinks_data();
    void pageLinks();

private:
    std::unique_ptr<Fixture> f;
};

void TestQuerent::tabOrder()
{
    frmFront *front = f->openScreen();
    QVERIFY(child<QLineEdit>(front, "txtName")->hasFocus());
    QStringList order{child<QLineEdit>(front, "txtName")->objectName()};
    // Nine Tab presses starting from the name box visit ten controls, counting the starting one.
    // The expected list therefore ends at cmdBack and puts the three date combos between name and
    // country.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(order,
             (QStringList{QStringLiteral("txtName"), QStringLiteral("cmbMonth"), QStringLiteral("cmbDate"),
                          QStringLiteral("cmbYear"), QStringLiteral("txtCountry"), QStringLiteral("txtQuestion"),
                          QStringLiteral("cmdNext"), QStringLiteral("cmdReset"), QStringLiteral("cmdCancel"),
                          QStringLiteral("cmdBack")}));
    // Moving focus with Tab must not be refused as typed text, so the walk leaves no message
    // behind.
    QVERIFY(f->platform.messages.isEmpty());
}

void TestQuerent::keyFilter_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("messages");

    // Each row types its text one character at a time, then checks what is left and which messages
    // appeared. Every refused character is dropped and adds one message: "O'Brien" becomes
    // "OBrien" with a single message.
    QTest::newRow("apostrophe in a name") << QStringLiteral("txtName") << QStringLiteral("O'Brien")
                                          << QStringLiteral("OBrien") << QStringList{kNameMessage};
    QTest::newRow("letters and blanks") << QStringLiteral("txtName") << QStringLiteral("Ann Marie Lee")
                                        << QStringLiteral("Ann Marie Lee") << QStringList{};
    QTest::newRow("digits in a name") << QStringLiteral("txtName") << QStringLiteral("R2D2") << QStringLiteral("RD")
                                      << QStringList{kNameMessage, kNameMessage};
    QTest::newRow("digit in a country") << QStringLiteral("txtCountry") << QStringLiteral("Peru1")
                                        << QStringLiteral("Peru") << QStringList{kCountryMessage};
    QTest::newRow("hyphen in a country") << QStringLiteral("txtCountry") << QStringLiteral("Timor-Leste")
                                         << QStringLiteral("TimorLeste") << QStringList{kCountryMessage};
    // U+00FA is sent through the non-ASCII path below, with no key code. It is refused like a
    // digit, so "Perú" keeps "Per" and adds one country message.
    QTest::newRow("accented letter") << QStringLiteral("txtCountry") << QStringLiteral("Per\u00fa")
                                     << QStringLiteral("Per") << QStringList{kCountryMessage};
    // The question box has no filter. Digits, punctuation and apostrophes all stay, and no message
    // appears.
    QTest::newRow("question takes anything")
        << QStringLiteral("txtQuestion") << QStringLiteral("Will 2027 be good? (50% sure) O'Neil's")
        << QStringLiteral("Will 2027 be good? (50% sure) O'Neil's") << QStringList{};
}

void TestQuerent::keyFilter()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QStringList, messages);

    frmFront *front = f->openScreen();
    QWidget *target = front->findChild<QWidget *>(box);
    QVERIFY(target);
    for (QChar c : typed) {
        // Characters outside ASCII arrive as text without a key code of their own.
        if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The question box is a QPlainTextEdit, and only the name and country boxes are line edits, so
    // the text is read through whichever type the box has.
    if (auto *line = qobject_cast<QLineEdit *>(target))
        QCOMPARE(line->text(), expected);
    else
        QCOMPARE(qobject_cast<QPlainTextEdit *>(target)->toPlainText(), expected);
    // The messages are compared in order, as a list, so both the count and the name or country
    // wording must match exactly.
    QCOMPARE(f->platform.messageTexts(), messages);
    for (const auto &m : f->platform.messages)
        QCOMPARE(m.icon, MessageIcon::Information);
}

void TestQuerent::everyTypingRouteIsFiltered()
{
    frmFront *front = f->openScreen();
    QLineEdit *name = child<QLineEdit>(front, "txtName");
    name->setFocus();
    // Keys typed with Alt, Meta or AltGr held still type their text.
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_2, QStringLiteral("2"), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_2, QStringLiteral("@"), Qt::MetaModifier);
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_A, QStringLiteral("a"), Qt::AltModifier);
    // Alt+2 ("2") and Meta+2 ("@") are each refused with one message. Alt+A types "a", which is
    // kept and starts the "aBo" checked below.
    QCOMPARE(f->platform.messageTexts(), (QStringList{kNameMessage, kNameMessage}));

    // Text committed by an input method or a compose sequence.
    auto commit = [](QWidget *box, const QString &text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(box, &event);
    };
    // This commit holds three refused characters but adds only one name message, and none of them
    // reaches the box. "Bo" is then accepted, giving "aBo".
    commit(name, QStringLiteral("\u00e97!"));
    commit(name, QStringLiteral("Bo"));
    commit(child<QLineEdit>(front, "txtCountry"), QStringLiteral("\u00e9"));
    QCOMPARE(name->text(), QStringLiteral("aBo"));
    QCOMPARE(child<QLineEdit>(front, "txtCountry")->text(), QString());
    // There are two messages from the modifier keys, one for the refused name commit and one for
    // the country commit; the "Bo" commit added none.
    QCOMPARE(f->platform.messageTexts(), (QStringList{kNameMessage, kNameMessage, kNameMessage, kCountryMessage}));
}

void TestQuerent::editingKeysPass_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("name") << QStringLiteral("txtName");
    QTest::newRow("country") << QStringLiteral("txtCountry");
}

void TestQuerent::editingKeysPass()
{
    QFETCH(QString, box);
    frmFront *front = f->openScreen();
    auto *line = front->findChild<QLineEdit *>(box);
    // A trace of the keys: "Annax", then Backspace gives "Anna"; Home and Delete give "nna"; End,
    // Left and Space put a blank before the last letter, giving "nn a". None of these keys may be
    // refused.
    QTest::keyClicks(line, QStringLiteral("Annax"));
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClick(line, Qt::Key_Home);
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClick(line, Qt::Key_Left);
    QTest::keyClick(line, Qt::Key_Space);
    QCOMPARE(line->text(), QStringLiteral("nn a"));
    QVERIFY(f->platform.messages.isEmpty());

    // Enter types a character (13) and is refused like any other.
    QTest::keyClick(line, Qt::Key_Return);
    // Return reaches the filter as character 13 and is refused with exactly one message; the text
    // is left as it was.
    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(line->text(), QStringLiteral("nn a"));
}

void TestQuerent::rejectedKeyPutsFocusBack()
{
    frmFront *front = f->openScreen();
    // The message box takes the focus while it is shown.
    f->platform.onMessage
        = [front](const FakePlatform::Message &) { child<QPushButton>(front, "cmdNext")->setFocus(); };
    child<QLineEdit>(front, "txtCountry")->setFocus();
    QTest::keyClick(child<QLineEdit>(front, "txtCountry"), '7');
    QCOMPARE(f->platform.messageTexts(), QStringList{kCountryMessage});
    // The message callback moved the focus to Next, yet the country box has it again, so after a
    // refusal the screen puts the focus back in the box that was typed in.
    QVERIFY(child<QLineEdit>(front, "txtCountry")->hasFocus());
    QCOMPARE(child<QLineEdit>(front, "txtCountry")->text(), QString());
}

void TestQuerent::pasteShortcutIsDiscarded()
{
    frmFront *front = f->openScreen();
    QGuiApplication::clipboard()->setText(QStringLiteral("12 Main St"));
    QTest::keyClicks(child<QLineEdit>(front, "txtName"), QStringLiteral("Ann"));
    // Ctrl+V inserts nothing from the clipboard, not even the letters of "Main St", and produces a
    // single name message.
    QTest::keyClick(child<QLineEdit>(front, "txtName"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(child<QLineEdit>(front, "txtName")->text(), QStringLiteral("Ann"));
    QCOMPARE(f->platform.messageTexts(), QStringList{kNameMessage});
}

void TestQuerent::nextStoresValues_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("dob");

    // An untouched row types nothing into the combos, so the defaults January, 1 and 1980 are
    // stored, and the date of birth is joined as "month date, year".
    QTest::newRow("untouched") << QString() << QString() << QString() << QStringLiteral("January 1, 1980");
    QTest::newRow("picked") << QStringLiteral("March") << QStringLiteral("7") << QStringLiteral("1975")
                            << QStringLiteral("March 7, 1975");
    // Only when all three combos hold exactly the words Month, Date and Year is the stored date of
    // birth empty. With two of them, or with the words in lower case, the texts are simply joined.
    QTest::newRow("all three words") << QStringLiteral("Month") << QStringLiteral("Date") << QStringLiteral("Year")
                                     << QString();
    QTest::newRow("two of three words") << QStringLiteral("Month") << QString() << QStringLiteral("Year")
                                        << QStringLiteral("Month 1, Year");
    QTest::newRow("words in lower case") << QStringLiteral("month") << QStringLiteral("date") << QStringLiteral("year")
                                         << QStringLiteral("month date, year");
    // The combos are editable and their text is stored without checks, so "Spring 40, 75" is kept
    // even though it is no real date.
    QTest::newRow("free text") << QStringLiteral("Spring") << QStringLiteral("40") << QStringLiteral("75")
                               << QStringLiteral("Spring 40, 75");
}

void TestQuerent::nextStoresValues()
{
    QFETCH(QString, month);
    QFETCH(QString, date);
    QFETCH(QString, year);
    QFETCH(QString, dob);

    frmFront *front = f->openScreen();
    QCOMPARE(child<QComboBox>(front, "cmbDate")->count(), 31);
    QCOMPARE(child<QComboBox>(front, "cmbMonth")->count(), 12);
    // The year list has 151 entries, and its last one, at index 150, must be 2050.
    QCOMPARE(child<QComboBox>(front, "cmbYear")->count(), 151);
    QCOMPARE(child<QComboBox>(front, "cmbYear")->itemText(150), QStringLiteral("2050"));

    // The blanks before and after the text show that Next stores the name, country and question
    // exactly as typed, without trimming.
    QTest::keyClicks(child<QLineEdit>(front, "txtName"), QStringLiteral(" Ann "));
    QTest::keyClicks(child<QLineEdit>(front, "txtCountry"), QStringLiteral("Peru  "));
    QTest::keyClicks(child<QPlainTextEdit>(front, "txtQuestion"), QStringLiteral("  Why? "));
    if (!month.isEmpty())
        typeInto(child<QComboBox>(front, "cmbMonth"), month);
    if (!date.isEmpty())
        typeInto(child<QComboBox>(front, "cmbDate"), date);
    if (!year.isEmpty())
        typeInto(child<QComboBox>(front, "cmbYear"), year);
    QTest::mouseClick(child<QPushButton>(front, "cmdNext"), Qt::LeftButton);

    const CurrentReading &r = f->session.reading;
    QCOMPARE(r.strName, QStringLiteral(" Ann "));
    QCOMPARE(r.strCountry, QStringLiteral("Peru  "));
    QCOMPARE(r.strQ, QStringLiteral("  Why? "));
    // An empty column means the combo was not typed into, so its default shown at open is what
    // Next stores.
    QCOMPARE(r.strMonth, month.isEmpty() ? QStringLiteral("January") : month);
    QCOMPARE(r.strDate, date.isEmpty() ? QStringLiteral("1") : date);
    QCOMPARE(r.strYear, year.isEmpty() ? QStringLiteral("1980") : year);
    QCOMPARE(r.strDOB, dob);
    QVERIFY(f->platform.messages.isEmpty());
}

void TestQuerent::nextOpensSpreadScreenAndMainWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("next button") << QStringLiteral("cmdNext");
    QTest::newRow("file next") << QStringLiteral("mnuNext");
}

void TestQuerent::nextOpensSpreadScreenAndMainWindow()
{
    QFETCH(QString, how);
    // Next may delete the screen; QPointer then becomes null instead of dangling. The check below
    // accepts either a deleted screen or a hidden one.
    QPointer<frmFront> front = f->openScreen();
    // Nothing typed at all: an empty querent is accepted.
    if (auto *button = front->findChild<QPushButton *>(how))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        front->findChild<QAction *>(how)->trigger();

    QVERIFY(!front || !front->isVisible());
    // An endCount of zero means that moving on to the spread screen did not end the program.
    QCOMPARE(f->platform.endCount, 0);
    QVERIFY(f->shell.spreadScreen()->isVisible());
    frmMDI *frame = f->shell.existingMainWindow();
    QVERIFY(frame);
    QVERIFY(!frame->isVisible()); // it comes on screen with its first child window
    // The frame itself is still hidden, so isVisible would be false for all of its children.
    // isVisibleTo checks the panels against the frame instead: top and right are shown, the
    // toolbar, second top and left are not.
    QVERIFY(child<QWidget>(frame, "picTop")->isVisibleTo(frame));
    QVERIFY(child<QWidget>(frame, "picRight")->isVisibleTo(frame));
    QVERIFY(!child<QToolBar>(frame, "TB")->isVisibleTo(frame));
    QVERIFY(!child<QWidget>(frame, "picTop2")->isVisibleTo(frame));
    QVERIFY(!child<QWidget>(frame, "picLeft")->isVisibleTo(frame));
    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtName"))->text(), QString());
    // With nothing typed, the main window shows an empty name and the default date of birth built
    // from January, 1 and 1980.
    QCOMPARE(frame->findChild<QLineEdit *>(QStringLiteral("txtDOB"))->text(), QStringLiteral("January 1, 1980"));
}

void TestQuerent::resetClearsBoxesOnly()
{
    // A stored name from an earlier reading lets the test show that Reset clears the screen's
    // boxes without touching the session.
    f->session.reading.strName = QStringLiteral("Earlier");
    frmFront *front = f->openScreen();
    QTest::keyClicks(child<QLineEdit>(front, "txtName"), QStringLiteral("Ann"));
    QTest::keyClicks(child<QLineEdit>(front, "txtCountry"), QStringLiteral("Peru"));
    QTest::keyClicks(child<QPlainTextEdit>(front, "txtQuestion"), QStringLiteral("Why?"));
    typeInto(child<QComboBox>(front, "cmbMonth"), QStringLiteral("Month"));
    // These indices put non-default entries in the date and year combos, so Reset visibly has to
    // change them back.
    child<QComboBox>(front, "cmbDate")->setCurrentIndex(20);
    child<QComboBox>(front, "cmbYear")->setCurrentIndex(3);
    // The focus is moved away from the name box first, so the check after Reset proves that Reset
    // puts it back there.
    child<QPushButton>(front, "cmdNext")->setFocus();

    QTest::mouseClick(child<QPushButton>(front, "cmdReset"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(front, "txtName")->text(), QString());
    QCOMPARE(child<QLineEdit>(front, "txtCountry")->text(), QString());
    QCOMPARE(child<QPlainTextEdit>(front, "txtQuestion")->toPlainText(), QString());
    QCOMPARE(child<QComboBox>(front, "cmbMonth")->currentText(), QStringLiteral("January"));
    QCOMPARE(child<QComboBox>(front, "cmbDate")->currentText(), QStringLiteral("1"));
    QCOMPARE(child<QComboBox>(front, "cmbYear")->currentText(), QStringLiteral("1980"));
    QVERIFY(child<QLineEdit>(front, "txtName")->hasFocus());
    QCOMPARE(f->session.reading.strName, QStringLiteral("Earlier"));
    // Reset keeps the screen open; only the box contents change.
    QVERIFY(front->isVisible());
}

void TestQuerent::backReturnsToModeScreen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("back button") << QStringLiteral("cmdBack");
    QTest::newRow("file back") << QStringLiteral("mnuBack");
}

void TestQuerent::backReturnsToModeScreen()
{
    QFETCH(QString, how);
    QPointer<frmFront> front = f->openScreen();
    if (auto *button = front->findChild<QPushButton *>(how))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        front->findChild<QAction *>(how)->trigger();
    QVERIFY(!front || !front->isVisible());
    QVERIFY(f->shell.modeScreen()->isVisible());
    QCOMPARE(f->platform.endCount, 0);
    // Going back opens the mode screen and never creates the main window, and the program keeps
    // running.
    QVERIFY(!f->shell.existingMainWindow());
}

void TestQuerent::exitEndsProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("exit button") << QStringLiteral("cmdCancel");
    QTest::newRow("file exit") << QStringLiteral("mnuExit");
    // The empty key stands for the window's close box, which the test imitates by calling close.
    QTest::newRow("close box") << QString();
}

void TestQuerent::exitEndsProgram()
{
    QFETCH(QString, how);
    frmFront *front = f->openScreen();
    if (how.isEmpty())
        front->close();
    else if (auto *button = front->findChild<QPushButton *>(how))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        front->findChild<QAction *>(how)->trigger();
    // Each of the three routes ends the program exactly once.
    QCOMPARE(f->platform.endCount, 1);
    QVERIFY(!front->isVisible());
}

void TestQuerent::pageLinks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("pageKey");

    // Each control is paired with the page key it must open. The home page and the fully branded
    // page are each reached from two different controls.
    QTest::newRow("forum label") << QStringLiteral("Label6") << QString::fromUtf16(page::home);
    QTest::newRow("branding label") << QStringLiteral("lblFullBrand") << QString::fromUtf16(page::fullyBranded);
    QTest::newRow("co-branding label") << QStringLiteral("lblCobrand") << QString::fromUtf16(page::coBrand);
    QTest::newRow("online help") << QStringLiteral("mnuOnline") << QString::fromUtf16(page::help);
    QTest::newRow("visit us") << QStringLiteral("mnuVisit") << QString::fromUtf16(page::home);
    QTest::newRow("software update") << QStringLiteral("mnuUpdate") << QString::fromUtf16(page::download);
    QTest::newRow("donate") << QStringLiteral("mnuDonate") << QString::fromUtf16(page::donate);
    QTest::newRow("make money") << QStringLiteral("mnuMakeMoney") << QString::fromUtf16(page::fullyBranded);
}

void TestQuerent::pageLinks()
{
    QFETCH(QString, control);
    QFETCH(QString, pageKey);
    frmFront *front = f->openScreen();
    // Labels respond to a mouse click; controls that are not labels are menu actions and are
    // triggered directly.
    if (auto *label = front->findChild<QLabel *>(control))
        QTest::mouseClick(label, Qt::LeftButton);
    else
        front->findChild<QAction *>(control)->trigger();
    // Exactly one address is opened, and it must be the one MakerPageAddress builds from the row's
    // page key; no second opening may happen.
    QCOMPARE(f->platform.openedAddresses, QStringList{MakerPageAddress(pageKey)});
    // Opening a page leaves the querent screen open and visible.
    QVERIFY(front->isVisible());
}

QTEST_MAIN(TestQuerent)
#include "tst_querent.moc"
