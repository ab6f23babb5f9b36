// The about box: its captions, its two page links and OK.
#include "fakeplatform.h"
#include "findchild.h"
#include "ui/web/frmabout.h"
#include "ui/widgets/linklabel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kesto;
using kesto::test::child;
using kesto::test::FakePlatform;

// Each slot builds its own FakePlatform and frmAbout, so the links a test follows are counted only
// in that test's openedAddresses list.
class tst_About : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aboutBoxLinks();
    void enterPressesOk();
};

void tst_About::aboutBoxLinks()
{
    FakePlatform p;
    frmAbout about(p);
    QCOMPARE(child<QLabel>(&about, "lblTitle")->text(), QStringLiteral("Kesto v1.55"));
    QVERIFY(child<LinkLabel>(&about, "lblHomePage")->text().startsWith(QStringLiteral("Click here to visit")));
    QCOMPARE(child<LinkLabel>(&about, "lblCobrand")->text(), QStringLiteral("Click here for more details"));
    about.show();
    QTest::mouseClick(child<LinkLabel>(&about, "lblHomePage"), Qt::LeftButton);
    QTest::mouseClick(child<LinkLabel>(&about, "lblCobrand"), Qt::LeftButton);
    // Two clicks give two entries in click order: index 0 from lblHomePage, index 1 from
    // lblCobrand.
    QCOMPARE(p.openedAddresses.size(), 2);
    QVERIFY(p.openedAddresses[0].endsWith(QStringLiteral("page=home-page")));
    QVERIFY(p.openedAddresses[1].endsWith(QStringLiteral("page=fully-branded")));
    // The box is a stack object, so after OK hides it the test can still ask whether it is
    // visible.
    QTest::mouseClick(child<QPushButton>(&about, "cmdOK"), Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

void tst_About::enterPressesOk()
{
    // The box opens with the focus on OK: Enter closes it and follows no link. Once Tab has
    // put the focus on a link, Enter follows that link.
    FakePlatform p;
    frmAbout about(p);
    about.show();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(&about, "cmdOK"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!about.isVisible());
    // Accepted shows that Enter worked as OK, rather than the box just being hidden.
    QCOMPARE(about.result(), int(QDialog::Accepted));
    QVERIFY(p.openedAddresses.isEmpty());

    // The same box is shown again over the same p, whose list is still empty, so a count of 1
    // means this Enter alone followed a link.
    about.show();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    // TabFocusReason gives the link the focus as Tab would, without depending on the tab order.
    child<LinkLabel>(&about, "lblHomePage")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(child<LinkLabel>(&about, "lblHomePage"), Qt::Key_Return);
    QCOMPARE(p.openedAddresses.size(), 1);
}

// QTEST_MAIN supplies main() with a QApplication, which the widgets and keyboard focus need.
QTEST_MAIN(tst_About)
#include "tst_about.moc"
