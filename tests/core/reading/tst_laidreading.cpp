#include "core/reading/laidreading.h"
#include "core/reading/spreaddefinition.h"
#include "core/reading/spreads.h"

#include <QtTest>

using namespace kesto;

namespace {

// A finished reading of a spread: cards 10, 11, ... with every other one reversed (the
// first included). An automatic cast keeps its spare slot at the end of the draw.
CurrentReading finished(SpreadIndex index, bool manual)
{
    const Spread *spread = SpreadByIndex(index);
    CurrentReading reading;
    reading.spreadName = spread->listName;
    reading.cardCount = spread->cardCount;
    reading.spreadListIndex = index;
    reading.isManualPick = toFlag(manual);
    QList<qint32> drawn;
    QList<qint32> reversed;
    for (int i = 0; i < spread->cardCount; ++i) {
        drawn.append(10 + i);
        if (i % 2 == 0)
            reversed.append(10 + i);
    }
    if (!manual)
        drawn.append(77);
    reading.drawnCards = drawn;
    reading.reversedCards = reversed;
    return reading;
}

} // namespace

class tst_LaidReading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everySpreadLiesInItsLayout_data();
    void everySpreadLiesInItsLayout();
    void unknownLayoutLaysByReversalOnly();
    void noCardsNoLaidCards();
    void wholeDeckSpreadLaysEveryCard();
};

void tst_LaidReading::everySpreadLiesInItsLayout_data()
{
    QTest::addColumn<int>("spread");
    QTest::addColumn<bool>("manual");
    for (SpreadIndex i = 0; i < kSpreadCount; ++i) {
        const QByteArray name = SpreadByIndex(i)->listName.toUtf8();
        QTest::newRow(QByteArray(name + " cast").constData()) << i << false;
        QTest::newRow(QByteArray(name + " manual").constData()) << i << true;
    }
}

// Each card lies at its position's box, sideways on the crossing position whichever way it
// came (the report still reads it reversed), upside down elsewhere when reversed; the cast's
// spare slot is never laid.
void tst_LaidReading::everySpreadLiesInItsLayout()
{
    QFETCH(int, spread);
    QFETCH(bool, manual);
    const CurrentReading reading = finished(spread, manual);
    const LaidReading laid = LayReading(reading);

    QCOMPARE(laid.layout, std::optional<SpreadIndex>(spread));
    QCOMPARE(laid.extentTwips, LayoutBoundsTwips(spread));
    const auto positions = LayoutPositions(spread);
    QCOMPARE(laid.cards.size(), qsizetype(positions.size()));
    for (int i = 0; i < laid.cards.size(); ++i) {
        const LaidCard &card = laid.cards[i];
        const LayoutPosition &place = positions[std::size_t(i)];
        QCOMPARE(card.position, i + 1);
        QCOMPARE(card.card, 10 + i);
        QCOMPARE(card.reversed, i % 2 == 0);
        QCOMPARE(card.originTwips, std::optional<QPoint>(QPoint(place.left, place.top)));
        QCOMPARE(card.boxTwips(), LayoutBoxTwips(spread, i + 1));
        const CardAngle expected = place.quarterTurned ? CardAngle::Sideways
                                   : card.reversed     ? CardAngle::UpsideDown
                                                       : CardAngle::Upright;
        QCOMPARE(card.angle, expected);
        QVERIFY(laid.extentTwips.contains(card.boxTwips()));
        // The spread as data lays each card the same way.
        QCOMPARE(LayCard(*BuiltInSpread(spread), i + 1, card.card, card.reversed), card);
    }

    // The same spread made a user's own (a copy, no longer built in) lies exactly the same.
    SpreadDefinition own = *BuiltInSpread(spread);
    own.builtIn.reset();
    CurrentReading asOwn = reading;
    asOwn.userSpread = std::make_shared<const SpreadDefinition>(own);
    const LaidReading ownLaid = LayReading(asOwn);
    QVERIFY(!ownLaid.layout);
    QCOMPARE(ownLaid.spread, asOwn.userSpread);
    QCOMPARE(ownLaid.extentTwips, laid.extentTwips);
    QCOMPARE(ownLaid.cards, laid.cards);
}

// An automatic cast whose card count fits no layout still lays its cards, turned only by
// reversal and without a place.
void tst_LaidReading::unknownLayoutLaysByReversalOnly()
{
    CurrentReading reading;
    reading.cardCount = 4;
    reading.spreadName = QStringLiteral("No such spread");
    reading.drawnCards = QList<qint32>{3, 4, 5, 6, 0};
    reading.reversedCards = QList<qint32>{4};
    const LaidReading laid = LayReading(reading);
    QVERIFY(!laid.layout);
    QVERIFY(laid.extentTwips.isNull());
    QCOMPARE(laid.cards.size(), 4);
    QVERIFY(!laid.cards[1].originTwips);
    QVERIFY(laid.cards[1].boxTwips().isNull());
    QCOMPARE(laid.cards[1].angle, CardAngle::UpsideDown);
    QCOMPARE(laid.cards[0].angle, CardAngle::Upright);
}

void tst_LaidReading::noCardsNoLaidCards()
{
    CurrentReading reading = finished(kCelticCross, false);
    reading.drawnCards = std::nullopt;
    QVERIFY(LayReading(reading).cards.isEmpty());
    reading.drawnCards = QList<qint32>{};
    QVERIFY(LayReading(reading).cards.isEmpty());
}

// A user spread of all 78 positions lays every card of a whole-deck cast at its place, far
// beyond the built-in spreads' ten, turned by its own positions' sideways marks.
void tst_LaidReading::wholeDeckSpreadLaysEveryCard()
{
    SpreadDefinition own;
    own.listName = QStringLiteral("Whole Deck");
    QList<qint32> drawn;
    for (int i = 0; i < kMaxSpreadPositions; ++i) {
        own.positions.append(SpreadPlace{QString::number(i + 1), {}, PositionJoin::Below,
                                         QPoint((i % 13) * 2300, (i / 13) * 3700), i % 5 == 0});
        drawn.append(77 - i);
    }
    CurrentReading reading;
    reading.spreadName = own.listName;
    reading.cardCount = kMaxSpreadPositions;
    reading.isManualPick = FlagTrue;
    reading.drawnCards = drawn;
    reading.reversedCards = QList<qint32>{77, 76};
    reading.userSpread = std::make_shared<const SpreadDefinition>(own);

    const LaidReading laid = LayReading(reading);
    QCOMPARE(laid.cards.size(), kMaxSpreadPositions);
    // Position 26 (column 13, sideways) reaches furthest right, lying on its side.
    QCOMPARE(laid.extentTwips, QRect(0, 0, 12 * 2300 + 3510, 5 * 3700 + 3510));
    for (const LaidCard &card : laid.cards) {
        const SpreadPlace &place = own.positions.at(card.position - 1);
        QCOMPARE(card.card, 78 - card.position);
        QCOMPARE(card.originTwips, std::optional<QPoint>(place.originTwips));
        QCOMPARE(card.angle, place.sideways ? CardAngle::Sideways
                             : card.reversed ? CardAngle::UpsideDown
                                             : CardAngle::Upright);
    }
    QCOMPARE(laid.cards[1].angle, CardAngle::UpsideDown); // card 76, reversed
    QCOMPARE(laid.cards[0].angle, CardAngle::Sideways); // card 77, reversed but on a sideways place
    QVERIFY(laid.cards[0].reversed);
}

QTEST_APPLESS_MAIN(tst_LaidReading)
#include "tst_laidreading.moc"
