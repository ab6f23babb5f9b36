// The rules of a reading entered from the user's own deck: a card lies once, only cards of
// the chosen part of the deck, reversed only when allowed; and the cast it starts.
#include "core/reading/deck.h"
#include "core/reading/laidreading.h"
#include "core/reading/owndeck.h"
#include "core/reading/spreads.h"

#include <QTest>

using namespace kesto;

namespace {

const DeckOptions kWholeDeck{FlagFalse, FlagFalse, FlagTrue};
const DeckOptions kMajorOnly{FlagFalse, FlagTrue, FlagTrue};
const DeckOptions kMinorNoReversed{FlagTrue, FlagFalse, FlagFalse};

} // namespace

class TestOwnDeck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusals_data()
    {
        QTest::addColumn<int>("options"); // 0 whole deck, 1 major only, 2 minor only
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("free card") << 0 << 19 << QString();
        QTest::newRow("laid elsewhere") << 0 << 6 << QStringLiteral("The Fool already lies at position 1.");
        QTest::newRow("minor under major only") << 1 << 25 << QStringLiteral("Three of Cups is no card of the Major Arcana.");
        QTest::newRow("major under minor only") << 2 << 19 << QStringLiteral("The Tower is no card of the Minor Arcana.");
        QTest::newRow("last minor card") << 2 << 77 << QString();
        QTest::newRow("no such card") << 0 << 78 << QStringLiteral("There is no such card.");
        QTest::newRow("negative") << 0 << -1 << QStringLiteral("There is no such card.");
    }

    void refusals()
    {
        QFETCH(int, options);
        QFETCH(int, card);
        QFETCH(QString, refusal);
        const DeckOptions chosen[] = {kWholeDeck, kMajorOnly, kMinorNoReversed};
        OwnDeckEntry entry(3, chosen[options]);
        if (options != 2)
            QVERIFY(entry.lay(6, false)); // The Fool at position 1
        entry.next();
        QCOMPARE(entry.refusal(card), refusal);
        QCOMPARE(entry.lay(card, false), refusal.isEmpty());
        if (!refusal.isEmpty())
            QVERIFY(!entry.at(1).isSet());
    }

    // A card laid at one position is offered nowhere else, but stays offered at its own.
    void offeredCardsLeaveOutTheLaidOnes()
    {
        OwnDeckEntry entry(2, kMajorOnly);
        QCOMPARE(entry.offeredCards().size(), kMajorArcanaCount);
        QVERIFY(entry.lay(19, false));
        QVERIFY(entry.offeredCards().contains(19));
        entry.next();
        QVERIFY(!entry.offeredCards().contains(19));
        QCOMPARE(entry.offeredCards().size(), kMajorArcanaCount - 1);
        // Laying it again at the second position is refused; the first keeps it.
        QVERIFY(!entry.lay(19, false));
        QCOMPARE(entry.at(0).card, 19);
        QVERIFY(!entry.complete());
        QVERIFY(entry.lay(0, true));
        QVERIFY(entry.complete());
        QCOMPARE(entry.firstEmpty(), -1);
    }

    void reversedOnlyWhenAllowed()
    {
        OwnDeckEntry entry(1, kMinorNoReversed);
        QVERIFY(!entry.setReversed(true));
        QVERIFY(entry.lay(30, true));
        QVERIFY(!entry.at(0).reversed);
        OwnDeckEntry allowed(1, kWholeDeck);
        QVERIFY(allowed.setReversed(true));
        QVERIFY(allowed.lay(30, true));
        QVERIFY(allowed.at(0).reversed);
    }

    void backAndNextStayInsideThePositions()
    {
        OwnDeckEntry entry(2, kWholeDeck);
        QVERIFY(!entry.back());
        QVERIFY(entry.next());
        QVERIFY(!entry.next());
        QCOMPARE(entry.current(), 1);
        QVERIFY(entry.back());
        QCOMPARE(entry.current(), 0);
    }

    // The cast takes the spread screen's choice, one slot per position, and the reversed cards
    // in position order; it lays out as the same cards would after a cast.
    void startsTheReading()
    {
        CurrentReading reading;
        reading.resetCast();
        reading.card = SpreadByIndex(kThreeCards)->listName;
        reading.no = 3;
        reading.spreadListIndex = kThreeCards;
        reading.rboo = FlagTrue;
        const QList<EnteredCard> cards{{19, true}, {6, false}, {77, true}};
        StartOwnDeckReading(reading, cards);
        QCOMPARE(reading.startedByOwnDeck, FlagTrue);
        QCOMPARE(reading.startedByAutoCast, FlagFalse);
        QCOMPARE(reading.startedByManual, FlagFalse);
        QCOMPARE(reading.spreadName, SpreadByIndex(kThreeCards)->listName);
        QCOMPARE(reading.cardCount, 3);
        QCOMPARE(reading.allowReversed, FlagTrue);
        QCOMPARE(reading.drawnCards, CardArray(QList<qint32>{19, 6, 77}));
        QCOMPARE(reading.reversedCards, CardArray(QList<qint32>{19, 77}));
        QCOMPARE(ReportedCards(reading), (QList<CardId>{19, 6, 77}));

        // An automatic cast of the same cards lays them out alike.
        CurrentReading cast = reading;
        cast.isManualPick = FlagFalse;
        cast.startedByOwnDeck = FlagFalse;
        cast.startedByAutoCast = FlagTrue;
        cast.drawnCards = QList<qint32>{19, 6, 77, 0};
        QCOMPARE(LayReading(reading).cards, LayReading(cast).cards);

        // None reversed: the reversed cards stay without bounds, as after a manual pick.
        StartOwnDeckReading(reading, {{19, false}, {6, false}, {77, false}});
        QVERIFY(!IsArrayDimensioned(reading.reversedCards));
        reading.resetCast();
        QCOMPARE(reading.startedByOwnDeck, FlagFalse);
    }
};

QTEST_APPLESS_MAIN(TestOwnDeck)
#include "tst_owndeck.moc"
