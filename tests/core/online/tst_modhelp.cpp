/*
 * Checks the help and update helpers against a FakePlatform that records opened addresses, shown
 * messages and settings, and replays queued answers. Each test sets the fake's date, settings and
 * answers first, then calls the helper, then inspects what the fake recorded. Settings are always
 * read through storedKey and DecodeSetting, so the tests compare plain text while the stored keys
 * and values stay encoded. One test changes the default locale, and cleanup restores it so later
 * tests format dates in the C locale.
 */
#include "fakeplatform.h"

#include "core/online/modhelp.h"
#include "core/platform/maker.h"
#include "core/platform/randomsource.h"

#include <QtTest>

using namespace kesto;
using kesto::test::FakePlatform;

namespace {

// The reminder's prompt must match this text exactly, including the \r between the two sentences,
// so any change to the prompt wording fails every reminder row that asks.
const QString kQuestion
    = QStringLiteral("There maybe an update to this software available\rDo you want to check for an update?");

// Builds the key the way the reminder stores it: the literal "Settings/" group followed by the
// encoded name. A lookup with the plain name would never match.
QString storedKey(const char *name) { return QStringLiteral("Settings/") + EncodeSetting(QString::fromLatin1(name)); }

// Decodes the stored Duration value, so rows can compare it with FormatReminderDate output.
QString storedDate(FakePlatform &p) { return DecodeSetting(p.settings.value(storedKey("Duration"))); }

} // namespace

class tst_ModHelp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function. It undoes the US default set by
    // reminderDateSurvivesTwoDigitYearLocale, which would otherwise change date formatting in
    // every test that runs later.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void makerPages_data();
    void makerPages();
    void encodingRoundTrip_data();
    void encodingRoundTrip();
    void encodedNamesAreSafeKeys();
    void reminder_data();
    void reminder();
    void reminderDateSurvivesTwoDigitYearLocale();
    void randomFractionsStayBelowOne();
};

void tst_ModHelp::makerPages_data()
{
    QTest::addColumn<QString>("key");
    // The row name is the Latin-1 form of the page key, and the column holds the same key as a
    // QString.
    for (const char16_t *key :
         {page::help, page::home, page::download, page::donate, page::fullyBranded, page::coBrand})
        QTest::newRow(QString::fromUtf16(key).toLatin1().constData()) << QString::fromUtf16(key);
}

void tst_ModHelp::makerPages()
{
    QFETCH(QString, key);
    FakePlatform p;
    OpenMakerPage(p, key);
    // Exactly one address is opened per call: the maker site, the fixed path and "page=", then the
    // key appended unchanged.
    QCOMPARE(p.openedAddresses, QStringList{maker::siteAddress() + QStringLiteral("/Kesto/ssd.php?page=") + key});
}

void tst_ModHelp::encodingRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("name") << QStringLiteral("Duration");
    QTest::newRow("date with slashes") << QStringLiteral("12/9/2026");
    QTest::newRow("specials") << QStringLiteral("a/b\\c=d e%f;g#h[i]");
    QTest::newRow("digits") << QStringLiteral("0123456789");
    QTest::newRow("non-ASCII") << QStringLiteral("Tähti ★ \u00e9");
    // Two private-use characters show that characters outside ASCII also round-trip, even though
    // the loop at 75 does not require them to change.
    QTest::newRow("private-use") << QString(QChar(0xE02F)) + QChar(0xE05C);
    QTest::newRow("empty") << QString();
}

void tst_ModHelp::encodingRoundTrip()
{
    QFETCH(QString, text);
    const QString encoded = EncodeSetting(text);
    // Encoding maps one character to one character, so a 9-character input such as "12/9/2026"
    // encodes to 9 characters.
    QCOMPARE(encoded.size(), text.size());
    QCOMPARE(DecodeSetting(encoded), text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only characters below 0x80 must differ from the input; higher characters may pass
        // through unchanged.
        if (text[i].unicode() < 0x80)
            QVERIFY2(encoded[i] != text[i], "every ASCII character is substituted");
    }
}

void tst_ModHelp::encodedNamesAreSafeKeys()
{
    // Every printable ASCII text encodes to a key without group separators or INI specials.
    QString all;
    // Collects the 95 printable ASCII characters from space (0x20) to tilde (0x7E); DEL (0x7F) is
    // excluded.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        all.append(QChar(c));
    const QString encoded = EncodeSetting(all);
    for (QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('='), QLatin1Char(' '), QLatin1Char(';'),
                    QLatin1Char('#'), QLatin1Char('['), QLatin1Char(']'), QLatin1Char('%')})
        QVERIFY(!encoded.contains(c));
}

void tst_ModHelp::reminder_data()
{
    QTest::addColumn<QString>("stored"); // empty: first start; otherwise a date or garbage
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("rewritten");
    // With nothing stored there is no question, today's date is written, and Install must read "1"
    // (checked at 136).
    QTest::newRow("first start") << QString() << 0 << false << false << true;
    // Rows at 14 and 15 days fix the threshold: the question comes only once the stored date is
    // more than 14 days away.
    QTest::newRow("14 days") << QStringLiteral("date") << 14 << false << false << false;
    QTest::newRow("15 days, No") << QStringLiteral("date") << 15 << true << false << true;
    QTest::newRow("15 days, Yes") << QStringLiteral("date") << 15 << true << true << true;
    // A stored date in the future is judged by its distance as well: 14 days ahead stays quiet, 15
    // days ahead asks and rewrites.
    QTest::newRow("14 days ahead") << QStringLiteral("date") << -14 << false << false << false;
    QTest::newRow("15 days ahead") << QStringLiteral("date") << -15 << true << false << true;
    // A stored value that does not parse as a date is left untouched, and nothing is asked.
    QTest::newRow("not a date") << QStringLiteral("soon") << 0 << false << false << false;
}

void tst_ModHelp::reminder()
{
    QFETCH(QString, stored);
    QFETCH(int, daysAgo);
    QFETCH(bool, asks);
    QFETCH(bool, answerYes);
    QFETCH(bool, rewritten);
    FakePlatform p;
    p.todayDate = QDate(2026, 12, 9);
    QString before;
    if (!stored.isEmpty()) {
        // "date" rows store today minus daysAgo, formatted by the same FormatReminderDate the code
        // under test parses, so only the distance between the dates varies from row to row.
        before = stored == QStringLiteral("date") ? FormatReminderDate(p.todayDate.addDays(-daysAgo)) : stored;
        p.settings.insert(storedKey("Duration"), EncodeSetting(before));
        // Install is seeded with "-3" whenever something is stored; after a question it must read
        // "3" (checked at 132).
        p.settings.insert(storedKey("Install"), EncodeSetting(QStringLiteral("-3")));
    }
    // One answer is queued even for rows that must not ask. Whether a question was shown is judged
    // only by p.messages.
    p.answers.push_back(answerYes ? MessageAnswer::Yes : MessageAnswer::No);

    CheckUpdateReminder(p);

    QCOMPARE(p.messages.size(), asks ? 1 : 0);
    if (asks) {
        QCOMPARE(p.messages[0].text, kQuestion);
        QCOMPARE(p.messages[0].icon, MessageIcon::Information);
        QCOMPARE(p.messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(DecodeSetting(p.settings.value(storedKey("Install"))), QStringLiteral("3"));
    }
    // Rewritten rows must hold today's formatted date; every other row must keep the exact text it
    // was seeded with.
    QCOMPARE(storedDate(p), rewritten ? FormatReminderDate(p.todayDate) : before);
    if (stored.isEmpty())
        QCOMPARE(DecodeSetting(p.settings.value(storedKey("Install"))), QStringLiteral("1"));
    // Only a Yes to a question that was shown opens a page, and that address must end with the
    // download query.
    QCOMPARE(p.openedAddresses.size(), answerYes && asks ? 1 : 0);
    if (!p.openedAddresses.isEmpty())
        QVERIFY(p.openedAddresses[0].endsWith(QStringLiteral("page=download-web-page")));
}

void tst_ModHelp::reminderDateSurvivesTwoDigitYearLocale()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Guards the premise: if this locale's short format already showed a four-digit year, the test
    // would no longer exercise two-digit years.
    QVERIFY(!us.dateFormat(QLocale::ShortFormat).contains(QStringLiteral("yyyy"))); // the trap
    QLocale::setDefault(us);
    const QDate day(2026, 12, 9);
    // Formatting must keep the full year (checked at 149), so parsing gives back the same day
    // rather than one shifted by a century.
    QCOMPARE(ParseReminderDate(FormatReminderDate(day)), day);
    QVERIFY(FormatReminderDate(day).contains(QStringLiteral("2026")));

    // Run the reminder on two consecutive days: the second start must stay quiet.
    FakePlatform p;
    p.todayDate = day;
    // The first call sees no stored date, so it stores today without asking. The second call is
    // one day later, below the threshold. Had the year been lost in formatting, the two dates
    // would lie far apart and a question would appear.
    CheckUpdateReminder(p);
    p.todayDate = day.addDays(1);
    CheckUpdateReminder(p);
    QVERIFY(p.messages.isEmpty());
}

void tst_ModHelp::randomFractionsStayBelowOne()
{
    // Even with all 64 bits set the fraction stays below 1.0f, while zero maps exactly to 0.0f.
    QVERIFY(RandomSource::fractionFromBits(~std::uint64_t(0)) < 1.0f);
    QCOMPARE(RandomSource::fractionFromBits(0), 0.0f);
    // A naive 32-bit conversion of the same extreme would give exactly 1.0f.
    QCOMPARE(float(0xFFFFFFFFu) / 4294967296.0f, 1.0f);
    RandomSource source(42);
    float lo = 1, hi = 0;
    // A fixed seed of 42 makes the 200000 draws repeatable. Every draw must lie in [0, 1), and the
    // draws must come within 0.001 of both ends.
    for (int i = 0; i < 200000; ++i) {
        const float f = source.next();
        QVERIFY(f >= 0.0f && f < 1.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    QVERIFY(lo < 0.001f && hi > 0.999f);
}

QTEST_MAIN(tst_ModHelp)
#include "tst_modhelp.moc"
