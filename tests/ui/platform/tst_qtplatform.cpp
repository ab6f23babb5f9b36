// The settings store of the real platform: encoded names and values go in and come back out
// of a fresh reader unchanged, each name its own key. Its question boxes: icon and default.
// Its yield to the event loop: events run at the first yield, at most once per interval after
// that, and at once while a window that was shown is not yet on screen.
#include "core/online/modhelp.h"
#include "ui/platform/qtplatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

using namespace kesto;

class tst_QtPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void realStoreRoundTrip();
    void questionBox_data();
    void questionBox();
    void yieldRunsEventsOncePerIntervalOrForANewWindow();
};

void tst_QtPlatform::realStoreRoundTrip()
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QtPlatform platform(dir.filePath(QStringLiteral("lock")), QStringLiteral("kesto-test"), dir.path());
    const QStringList texts = {QStringLiteral("Duration"), QStringLiteral("a/b\\c"), QStringLiteral("12/9/2026"),
                               QStringLiteral("= x ="), QStringLiteral("Tähti")};
    for (const QString &name : texts)
        QVERIFY(platform.writeSetting(QStringLiteral("Settings"), EncodeSetting(name),
                                      EncodeSetting(name + QStringLiteral("!"))));
    QtPlatform reader(dir.filePath(QStringLiteral("lock2")), QStringLiteral("kesto-test"), dir.path());
    for (const QString &name : texts)
        QCOMPARE(DecodeSetting(reader.readSetting(QStringLiteral("Settings"), EncodeSetting(name))),
                 name + QStringLiteral("!"));
    // The file is where the native format keeps it; each name is its own key: nothing was
    // split into groups.
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kesto-test"),
                  QStringLiteral("kesto-test"));
    raw.beginGroup(QStringLiteral("Settings"));
    QCOMPARE(raw.childKeys().size(), texts.size());
    QVERIFY(raw.childGroups().isEmpty());
}

void tst_QtPlatform::questionBox_data()
{
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<QMessageBox::Icon>("shownIcon");
    QTest::addColumn<QMessageBox::StandardButton>("byEnter");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::newRow("Yes and No") << MessageIcon::Information << MessageButtons::YesNo << QMessageBox::Information
                                << QMessageBox::Yes << MessageAnswer::Yes;
    // A question whose Yes destroys something: Enter keeps it.
    QTest::newRow("Yes and No, No the default")
        << MessageIcon::Question << MessageButtons::YesNoDefaultNo << QMessageBox::Question << QMessageBox::No
        << MessageAnswer::No;
}

void tst_QtPlatform::questionBox()
{
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(QMessageBox::Icon, shownIcon);
    QFETCH(QMessageBox::StandardButton, byEnter);
    QFETCH(MessageAnswer, answer);
    QTemporaryDir dir;
    QtPlatform platform(dir.filePath(QStringLiteral("lock")), QStringLiteral("kesto-test"), dir.path());
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seenIcon = box->icon();
        seenDefault = box->standardButton(box->defaultButton());
        QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(platform.message(QStringLiteral("Delete?"), icon, buttons), answer);
    QCOMPARE(seenIcon, shownIcon);
    if (buttons == MessageButtons::YesNoDefaultNo)
        QCOMPARE(seenDefault, byEnter);
}

void tst_QtPlatform::yieldRunsEventsOncePerIntervalOrForANewWindow()
{
    QTemporaryDir dir;
    QtPlatform platform(dir.filePath(QStringLiteral("lock")), QStringLiteral("kesto-test"), dir.path());
    QObject receiver;
    int delivered = 0;
    const auto post = [&] { QMetaObject::invokeMethod(&receiver, [&delivered] { ++delivered; }, Qt::QueuedConnection); };

    post();
    platform.yieldToEvents();
    QCOMPARE(delivered, 1);

    // Right after, a yield returns at once and the event waits; a machine slow enough to
    // take the whole interval between the two calls sees it run, which is as intended.
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    post();
    platform.yieldToEvents();
    if (!sinceFirst.hasExpired(QtPlatform::kYieldIntervalMs))
        QCOMPARE(delivered, 1);

    // A window shown but not yet on screen: the next yield lets everything pending run, and the
    // window comes on screen.
    QWidget window;
    window.show();
    QVERIFY(!window.windowHandle()->isExposed());
    post();
    platform.yieldToEvents();
    QCOMPARE(delivered, 3);
    QVERIFY(window.windowHandle()->isExposed());
}

QTEST_MAIN(tst_QtPlatform)
#include "tst_qtplatform.moc"
