#include "core/journal/journalstore.h"
#include "core/journal/statistics.h"
#include "core/reading/deck.h"
#include "core/reading/draw.h"
#include "core/reading/spreaddefinition.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numeric>
#include <random>

using namespace kesto;
using namespace Qt::StringLiterals;

namespace {

constexpr CardId kTower = 19;

// A reading of the given cards in position order from the whole deck, upright, kept on a day.
StatsReading cardsReading(const QList<CardId> &cards, QDate day = QDate(2026, 3, 1))
{
    StatsReading r;
    r.keptAt = QDateTime(day, QTime(12, 0));
    r.spreadName = u"Three Cards"_s;
    r.cards = cards;
    r.reversed = QList<bool>(cards.size(), false);
    r.reversedChance = QList<double>(cards.size(), 0.0);
    return r;
}

// `total` readings of `size` cards each (the first `twoCard` of them of two cards), the Tower
// in the first position of `tower` of them and the other places filled in turn by the rest of
// the deck, so that no other card stands out.
QList<StatsReading> towerJournal(int total, int size, int twoCard, int tower)
{
    QList<StatsReading> readings;
    CardId next = 0;
    auto other = [&next] {
        next = (next + 1) % kCardCount;
        if (next == kTower)
            next = (next + 1) % kCardCount;
        return next;
    };
    for (int i = 0; i < total; ++i) {
        const int k = i < twoCard ? 2 : size;
        QList<CardId> cards;
        if (i < tower)
            cards.append(kTower);
        while (cards.size() < k)
            cards.append(other());
        readings.append(cardsReading(cards));
    }
    return readings;
}

// Casts made by the program's own draw with a seeded generator: `bias` of every hundred casts
// have their first fraction replaced so that the Tower comes first.
QList<StatsReading> simulatedCasts(int casts, int count, quint32 seed, int bias)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    QList<StatsReading> readings;
    for (int i = 0; i < casts; ++i) {
        const bool biased = (i % 100) < bias;
        bool first = true;
        DrawHooks hooks;
        hooks.nextFraction = [&] {
            float r = uniform(engine);
            if (r >= 1.0f)
                r = 0.0f;
            if (first && biased) {
                first = false;
                return (float(kTower) + 0.5f) / 78.0f;
            }
            first = false;
            return r;
        };
        CurrentReading reading;
        reading.allowReversed = FlagTrue;
        reading.cardCount = count;
        DrawCards(reading, count, reading.deckOptions(), hooks);
        ChooseOrientations(reading, count, hooks);

        JournalReading kept;
        kept.keptAt = QDateTime(QDate(2020, 1, 1).addDays(i / 10), QTime(9, 0), Qt::UTC);
        kept.spreadName = u"Celtic Cross"_s;
        kept.cardCount = count;
        kept.allowReversed = FlagTrue;
        kept.startedByAutoCast = FlagTrue;
        kept.drawnCards = reading.drawnCards;
        kept.reversedCards = reading.reversedCards;
        readings.append(StatsReadingFrom(kept));
    }
    return readings;
}

} // namespace

class tst_Statistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handWorkedTails_data();
    void handWorkedTails();
    void saddlepointMatchesExact_data();
    void saddlepointMatchesExact();
    void holm_data();
    void holm();
    void cardSentences_data();
    void cardSentences();
    void tooFewReadings();
    void reversedExpectation_data();
    void reversedExpectation();
    void shares();
    void byPosition();
    void filter();
    void fromTheJournal();
    void fairCastsNotFlagged();
    void biasedDeckFlagged();
};

void tst_Statistics::handWorkedTails_data()
{
    QTest::addColumn<QList<double>>("bernoulli"); // one part per chance
    QTest::addColumn<int>("hyperN"); // a hypergeometric part too when above 0: n, of, k
    QTest::addColumn<int>("hyperOf");
    QTest::addColumn<int>("hyperK");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<double>("want");

    // The Tower in both of two major-arcana one-card readings: (1/22)^2.
    QTest::newRow("twice in two major readings") << QList<double>{1.0 / 22, 1.0 / 22} << 0 << 0 << 0 << 2 << 1.0 / 484;
    // Four fair coins, three or more heads: 5/16.
    QTest::newRow("binomial") << QList<double>{0.5, 0.5, 0.5, 0.5} << 0 << 0 << 0 << 3 << 5.0 / 16;
    QTest::newRow("nothing at least zero") << QList<double>{0.1} << 0 << 0 << 0 << 0 << 1.0;
    QTest::newRow("more than can happen") << QList<double>{0.1, 0.2} << 0 << 0 << 0 << 3 << 0.0;
    // Three majors in three cards from the whole deck: C(22,3)/C(78,3).
    QTest::newRow("three majors of three") << QList<double>{} << 78 << 22 << 3 << 3 << 1540.0 / 76076;
    // One certain card and one of one half: at least two is one half.
    QTest::newRow("certain part") << QList<double>{1.0, 0.5} << 0 << 0 << 0 << 2 << 0.5;
}

void tst_Statistics::handWorkedTails()
{
    QFETCH(QList<double>, bernoulli);
    QFETCH(int, hyperN);
    QFETCH(int, hyperOf);
    QFETCH(int, hyperK);
    QFETCH(int, atLeast);
    QFETCH(double, want);

    CountDistribution d;
    for (double p : bernoulli)
        d.addBernoulli(p);
    if (hyperN > 0) {
        // The same part through the share statistic's own path: majors among k cards.
        std::vector<double> pmf(size_t(hyperK) + 1);
        double total = 0;
        for (int i = 0; i <= hyperK; ++i) {
            const double v = std::exp(std::lgamma(hyperOf + 1) - std::lgamma(i + 1) - std::lgamma(hyperOf - i + 1)
                                      + std::lgamma(hyperN - hyperOf + 1) - std::lgamma(hyperK - i + 1)
                                      - std::lgamma(hyperN - hyperOf - hyperK + i + 1));
            pmf[size_t(i)] = v;
            total += v;
        }
        for (double &v : pmf)
            v /= total;
        d.addPart(pmf);
    }
    QVERIFY(d.isExactFor(atLeast));
    QVERIFY2(std::abs(d.atLeast(atLeast) - want) <= 1e-12, qPrintable(QString::number(d.atLeast(atLeast))));
    QVERIFY(std::abs(d.atMost(atLeast - 1) - (1.0 - want)) <= 1e-12);
}

void tst_Statistics::saddlepointMatchesExact_data()
{
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("cards"); // per reading, from the whole deck
    QTest::addColumn<bool>("majorsShare"); // the majors' share instead of one card

    QTest::newRow("one card, 400 ten-card readings") << 400 << 10 << false;
    QTest::newRow("one card, 300 one-card readings") << 300 << 1 << false;
    QTest::newRow("majors, 200 three-card readings") << 200 << 3 << true;
}

// The approximation used for large journals gives the tail close to the exact sum, from the middle of the distribution
// far out into the tail.
void tst_Statistics::saddlepointMatchesExact()
{
    QFETCH(int, readings);
    QFETCH(int, cards);
    QFETCH(bool, majorsShare);

    CountDistribution d;
    if (majorsShare) {
        // Majors among `cards` drawn from the whole deck; half the readings take one card more.
        for (int extra = 0; extra < 2; ++extra) {
            const int k = cards + extra;
            std::vector<double> pmf(size_t(k) + 1);
            double total = 0;
            for (int i = 0; i <= k; ++i) {
                pmf[size_t(i)] = std::exp(std::lgamma(23) - std::lgamma(i + 1) - std::lgamma(23 - i) + std::lgamma(57)
                                          - std::lgamma(k - i + 1) - std::lgamma(57 - k + i));
                total += pmf[size_t(i)];
            }
            for (double &v : pmf)
                v /= total;
            d.addPart(pmf, readings / 2);
        }
    } else {
        d.addBernoulli(cards / 78.0, readings / 2);
        d.addBernoulli(cards / 56.0, readings - readings / 2);
    }
    const double mean = d.mean();
    const double sd = std::sqrt(d.variance());
    int checked = 0;
    for (double z = -3; z <= 8; z += 0.5) {
        const qint64 x = qint64(std::llround(mean + z * sd));
        const double exact = d.exactAtLeast(x);
        const double approx = d.approxAtLeast(x);
        if (exact < 1e-14)
            continue;
        ++checked;
        // Within one per cent in the upper tail, the one the cards are flagged by; within
        // six in the lower, which is least accurate right at the smallest count.
        if (double(x) >= mean) {
            QVERIFY2(std::abs(approx - exact) <= 0.01 * exact,
                     qPrintable(u"x %1: exact %2, saddlepoint %3"_s.arg(x).arg(exact).arg(approx)));
        } else {
            const double exactLow = d.exactAtMost(x);
            const double approxLow = d.approxAtMost(x);
            QVERIFY2(std::abs(approxLow - exactLow) <= 0.06 * exactLow,
                     qPrintable(u"x %1: exact %2, saddlepoint %3 (at most)"_s.arg(x).arg(exactLow).arg(approxLow)));
        }
    }
    QVERIFY(checked > 10);
}

void tst_Statistics::holm_data()
{
    QTest::addColumn<QList<double>>("p");
    QTest::addColumn<QList<bool>>("want");

    QTest::newRow("none") << QList<double>{0.5, 0.2, 0.9} << QList<bool>{false, false, false};
    // 0.01 <= 0.05/3, 0.02 <= 0.05/2, 0.04 <= 0.05/1.
    QTest::newRow("all step down") << QList<double>{0.04, 0.01, 0.02} << QList<bool>{true, true, true};
    // 0.01 passes, 0.03 > 0.05/2 stops the steps: 0.04 is not rejected either.
    QTest::newRow("stops at the first failure") << QList<double>{0.01, 0.03, 0.04} << QList<bool>{true, false, false};
    // With 78 looks the bar is 0.05/78 = 0.000641.
    QList<double> many(78, 0.9);
    many[3] = 0.0006;
    many[4] = 0.0007;
    QList<bool> manyWant(78, false);
    manyWant[3] = true;
    QTest::newRow("78 cards") << many << manyWant;
}

void tst_Statistics::holm()
{
    QFETCH(QList<double>, p);
    QFETCH(QList<bool>, want);
    QCOMPARE(HolmRejects(p, 0.05), want);
}

void tst_Statistics::cardSentences_data()
{
    QTest::addColumn<int>("tower");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<bool>("first");

    // 40 readings, 110 cards: the Tower is expected 110/78 = 1.4 times.
    QTest::newRow("not unusual") << 5
                                 << u"The Tower: 5 times in 40 readings; about 1.4 expected by chance; not unusual."_s
                                 << true;
    QTest::newRow("unusual")
        << 9
        << u"The Tower: 9 times in 40 readings; about 1.4 expected by chance; unusual even allowing for 78 cards."_s
        << true;
    QTest::newRow("once") << 1 << u"The Tower: 1 time in 40 readings; about 1.4 expected by chance; not unusual."_s
                          << false;
}

void tst_Statistics::cardSentences()
{
    QFETCH(int, tower);
    QFETCH(QString, sentence);
    QFETCH(bool, first);

    const Statistics st = ComputeStatistics(towerJournal(40, 3, 10, tower));
    QCOMPARE(st.readings, 40);
    QCOMPARE(st.cards, 110);
    QVERIFY(!st.tooFew);
    QCOMPARE(st.perCard.size(), kCardCount);
    QCOMPARE(st.perCard.at(kTower).sentence, sentence);
    QCOMPARE(st.cardSentences().size(), kCardCount);
    QCOMPARE(st.cardSentences().first() == sentence, first);
    int unusual = 0;
    for (const CardCount &c : st.perCard)
        unusual += c.unusual;
    QCOMPARE(unusual, st.perCard.at(kTower).unusual ? 1 : 0);
}

void tst_Statistics::tooFewReadings()
{
    // Three readings: every card expected well under once; a card seen in all three is still
    // no pattern anyone can tell from chance, and nothing is ranked.
    const Statistics st = ComputeStatistics(towerJournal(3, 3, 0, 3));
    QVERIFY(st.tooFew);
    QCOMPARE(st.cardSentences(),
             QStringList{u"Too few readings to tell a pattern from chance: 3 readings, each card expected about 0.1 "
                         u"times by chance."_s});

    const Statistics none = ComputeStatistics({});
    QVERIFY(none.tooFew);
    QCOMPARE(none.readings, 0);
    QCOMPARE(none.perCard.at(0).pValue, 1.0);
}

void tst_Statistics::reversedExpectation_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("allowReversed");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("userSpread"); // three positions, the second sideways
    QTest::addColumn<double>("expected");

    QTest::newRow("cast, ten cards: the crossing card never reversed") << false << true << 10 << false << 4.5;
    QTest::newRow("cast, three cards") << false << true << 3 << false << 1.5;
    QTest::newRow("manual pick, ten cards: every position") << true << true << 10 << false << 5.0;
    QTest::newRow("no reversed cards allowed") << false << false << 10 << false << 0.0;
    QTest::newRow("cast, user spread with a sideways place") << false << true << 3 << true << 1.0;
    QTest::newRow("manual pick, user spread with a sideways place") << true << true << 3 << true << 1.5;
}

void tst_Statistics::reversedExpectation()
{
    QFETCH(bool, manual);
    QFETCH(bool, allowReversed);
    QFETCH(int, count);
    QFETCH(bool, userSpread);
    QFETCH(double, expected);

    JournalReading kept;
    kept.keptAt = QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC);
    kept.cardCount = count;
    kept.allowReversed = toFlag(allowReversed);
    kept.isManualPick = toFlag(manual);
    kept.startedByManual = toFlag(manual);
    kept.startedByAutoCast = toFlag(!manual);
    QList<qint32> drawn;
    for (int i = 0; i < count; ++i)
        drawn.append(i * 3);
    kept.reversedCards = QList<qint32>{drawn.at(1)};
    if (!manual)
        drawn.append(0); // the cast's spare slot
    kept.drawnCards = drawn;
    if (userSpread) {
        auto spread = std::make_shared<SpreadDefinition>();
        spread->listName = u"Mine"_s;
        spread->positions = {SpreadPlace{}, SpreadPlace{}, SpreadPlace{}};
        spread->positions[1].sideways = true;
        kept.userSpread = spread;
    }
    const StatsReading s = StatsReadingFrom(kept);
    QCOMPARE(s.cards.size(), count);
    QCOMPARE(s.reversed.count(true), 1);
    QVERIFY(s.reversed.at(1));
    QCOMPARE(std::accumulate(s.reversedChance.begin(), s.reversedChance.end(), 0.0), expected);

    const Statistics st = ComputeStatistics({s});
    QCOMPARE(st.reversed.expected, expected);
    QCOMPARE(st.reversed.observed, 1);
    // A reversed card where chance never reverses one cannot be chance.
    if (expected == 0.0)
        QCOMPARE(st.reversed.pValue, 0.0);
}

void tst_Statistics::shares()
{
    // 100 three-card readings of majors only: every card is a major, as chance would have it.
    QList<StatsReading> readings;
    for (int i = 0; i < 100; ++i) {
        StatsReading r = cardsReading({CardId(i % 22), CardId((i + 1) % 22), CardId((i + 2) % 22)});
        r.subset = DeckSubset{0, 22};
        readings.append(r);
    }
    Statistics st = ComputeStatistics(readings);
    QCOMPARE(st.shares.size(), 5);
    QCOMPARE(st.shares.at(0).label, u"Major arcana"_s);
    QCOMPARE(st.shares.at(0).observed, 300);
    QCOMPARE(st.shares.at(0).expected, 300.0);
    QVERIFY(!st.shares.at(0).unusual);
    QCOMPARE(st.shares.at(0).sentence,
             u"Major arcana: 300 of 300 cards; about 300.0 expected by chance; not unusual."_s);

    // The same from the whole deck: 22/78 of 300 is 84.6 expected; 300 is far beyond chance,
    // and every suit far below it.
    for (StatsReading &r : readings)
        r.subset = DeckSubset{0, 78};
    st = ComputeStatistics(readings);
    QCOMPARE(st.shares.at(0).sentence,
             u"Major arcana: 300 of 300 cards; about 84.6 expected by chance; unusual even allowing for 5 shares."_s);
    for (int suit = 1; suit < 5; ++suit) {
        QCOMPARE(st.shares.at(suit).observed, 0);
        QCOMPARE(st.shares.at(suit).expected, 300.0 * 14 / 78);
        QVERIFY(st.shares.at(suit).unusual);
    }
    QCOMPARE(st.shares.at(1).label, u"Cups"_s);
}

void tst_Statistics::byPosition()
{
    // 60 one-position-biased three-card readings: the Tower lies first in 20 of them. The
    // card is also more frequent overall; in position 1 it is far beyond chance, in the other
    // positions it never lies.
    QList<StatsReading> readings = towerJournal(60, 3, 0, 20);
    const Statistics st = ComputeStatistics(readings);
    const PositionCount *towerFirst = nullptr;
    for (const PositionCount &row : st.perPosition) {
        QVERIFY(row.observed > 0);
        if (row.card == kTower) {
            QCOMPARE(row.position, 1);
            towerFirst = &row;
        } else {
            QVERIFY2(!row.unusual, qPrintable(row.sentence));
        }
    }
    QVERIFY(towerFirst);
    QVERIFY(towerFirst->unusual);
    QCOMPARE(towerFirst->sentence,
             u"The Tower in position 1 of Three Cards: 20 times in 60 readings; about 0.8 expected by chance; unusual "
             u"even allowing for 234 cards and positions."_s);
}

void tst_Statistics::filter()
{
    QList<StatsReading> readings;
    StatsReading a = cardsReading({1}, QDate(2026, 1, 5));
    a.querent = u"Ann"_s;
    StatsReading b = cardsReading({2}, QDate(2026, 2, 5));
    b.querent = u"Bo"_s;
    b.came = CardsCame::ManualPick;
    b.spreadName = u"One Card"_s;
    readings << a << b;

    auto names = [](const QList<StatsReading> &list) {
        QStringList out;
        for (const StatsReading &r : list)
            out.append(r.querent);
        return out;
    };
    QCOMPARE(names(FilterReadings(readings, {})), (QStringList{u"Ann"_s, u"Bo"_s}));
    QCOMPARE(names(FilterReadings(readings, {u"ann"_s, {}, {}, {}, {}})), QStringList{u"Ann"_s});
    QCOMPARE(names(FilterReadings(readings, {{}, QDate(2026, 2, 1), {}, {}, {}})), QStringList{u"Bo"_s});
    QCOMPARE(names(FilterReadings(readings, {{}, {}, QDate(2026, 1, 5), {}, {}})), QStringList{u"Ann"_s});
    QCOMPARE(names(FilterReadings(readings, {{}, {}, {}, u"One Card"_s, {}})), QStringList{u"Bo"_s});
    QCOMPARE(names(FilterReadings(readings, {{}, {}, {}, {}, {CardsCame::Cast}})), QStringList{u"Ann"_s});

    const Statistics st = ComputeStatistics(readings);
    QCOMPARE(st.perMonth.size(), 2);
    QCOMPARE(st.perMonth.value(QDate(2026, 2, 1)).readings, 1);
    QCOMPARE(st.perMonth.value(QDate(2026, 2, 1)).majors, 1);
}

// The journal's casts, read back without their reports, give the statistics what the readings
// themselves give.
void tst_Statistics::fromTheJournal()
{
    QTemporaryDir folder;
    JournalStore store(folder.path());
    const QList<StatsReading> casts = simulatedCasts(40, 10, 11, 0);
    QList<JournalReading> kept;
    for (int i = 0; i < 40; ++i) {
        JournalReading r;
        r.keptAt = QDateTime(QDate(2026, 1, 1).addDays(i), QTime(9, 0), Qt::UTC);
        r.strName = u"Ann"_s;
        r.spreadName = i % 2 ? u"Celtic Cross"_s : u"Mine"_s;
        r.cardCount = 10;
        r.allowReversed = FlagTrue;
        r.isManualPick = toFlag(i % 3 == 0);
        r.startedByManual = r.isManualPick;
        r.startedByAutoCast = toFlag(i % 3 != 0);
        QList<qint32> drawn = casts.at(i).cards;
        if (i % 3 != 0)
            drawn.append(0);
        r.drawnCards = drawn;
        r.reversedCards = QList<qint32>{drawn.at(0)};
        if (i % 2 == 0) {
            auto spread = std::make_shared<SpreadDefinition>();
            spread->listName = u"Mine"_s;
            for (int p = 0; p < 10; ++p) {
                SpreadPlace place;
                place.title = u"P"_s;
                place.sideways = p == 4;
                spread->positions.append(place);
            }
            r.userSpread = spread;
        }
        r.report = QByteArray(1000, 'x');
        QVERIFY(store.add(r));
        kept.append(r);
    }
    const QList<StatsReading> loaded = LoadStatsReadings(store);
    QCOMPARE(loaded.size(), 40);
    for (int i = 0; i < 40; ++i) {
        const StatsReading want = StatsReadingFrom(kept.at(i));
        QCOMPARE(loaded.at(i).keptAt, kept.at(i).keptAt);
        QCOMPARE(loaded.at(i).came, want.came);
        QCOMPARE(loaded.at(i).cards, want.cards);
        QCOMPARE(loaded.at(i).reversed, want.reversed);
        QCOMPARE(loaded.at(i).reversedChance, want.reversedChance);
        QCOMPARE(loaded.at(i).spreadName, want.spreadName);
    }
    // 14 manual picks of ten with every position a half, 26 casts of ten with one sideways.
    QCOMPARE(ComputeStatistics(loaded).reversed.expected, 14 * 5.0 + 26 * 4.5);
}

// Many casts by the program's own draw from a fair generator: the counts stay near what
// chance gives, and nothing is flagged.
void tst_Statistics::fairCastsNotFlagged()
{
    for (quint32 seed : {1u, 2u, 3u}) {
        const Statistics st = ComputeStatistics(simulatedCasts(3000, 10, seed, 0));
        QVERIFY(!st.tooFew);
        QCOMPARE(st.cards, 30000);
        for (const CardCount &c : st.perCard) {
            QCOMPARE(c.expected, 30000.0 / 78);
            QVERIFY2(std::abs(double(c.observed) - c.expected) < 5 * std::sqrt(c.expected), qPrintable(c.sentence));
            QVERIFY2(!c.unusual, qPrintable(c.sentence));
        }
        for (const ShareCount &s : st.shares)
            QVERIFY2(!s.unusual, qPrintable(s.sentence));
        QCOMPARE(st.reversed.expected, 3000 * 4.5);
        QVERIFY2(!st.reversed.unusual, qPrintable(st.reversed.sentence));
        for (const PositionCount &row : st.perPosition)
            QVERIFY2(!row.unusual, qPrintable(row.sentence));
    }
}

// A deck that favours the Tower in one cast of twenty-five is found out, and it alone.
void tst_Statistics::biasedDeckFlagged()
{
    const Statistics st = ComputeStatistics(simulatedCasts(3000, 10, 7, 4));
    for (const CardCount &c : st.perCard)
        QVERIFY2(c.unusual == (c.card == kTower), qPrintable(c.sentence));
    bool towerFirst = false;
    for (const PositionCount &row : st.perPosition)
        if (row.card == kTower && row.position == 1)
            towerFirst = row.unusual;
    QVERIFY(towerFirst);
}

QTEST_GUILESS_MAIN(tst_Statistics)
#include "tst_statistics.moc"
