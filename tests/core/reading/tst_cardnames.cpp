// Card names as readers type them: the card (or the candidates) each text names, every card
// reachable by its own name, and the completions offered while a name is typed.
#include "core/reading/cardnames.h"
#include "core/reading/deck.h"

#include <QSet>
#include <QTest>

using namespace kesto;

namespace {

// The catalogue id of a card by its catalogue name, so that rows read as names.
CardId id(const char *name)
{
    // Linear search by catalogue name. A misspelled name in a row aborts the run through qFatal
    // instead of yielding a wrong expected card.
    for (CardId c = 0; c < kCardCount; ++c) {
        if (CardName(c) == QLatin1String(name))
            return c;
    }
    qFatal("no card named %s", name);
    return -1;
}

// Keeps the order the names are given in, because candidate lists are compared in order.
QList<CardId> ids(std::initializer_list<const char *> names)
{
    QList<CardId> out;
    for (const char *n : names)
        out.append(id(n));
    return out;
}

// Turns ids back into names, so a failed QCOMPARE prints readable card names.
QStringList names(const QList<CardId> &cards)
{
    QStringList out;
    for (CardId c : cards)
        out.append(CardName(c));
    return out;
}

} // namespace

// Data-driven checks of MatchCardName, CardNameCompletions and ReadingOrder. Expected cards are
// written as catalogue names and turned into ids through id().
class TestCardNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedName_data()
    {
        QTest::addColumn<QString>("typed");
        // One card, or else the candidates in reading order; both empty: nothing is named.
        QTest::addColumn<int>("card");
        QTest::addColumn<QList<CardId>>("candidates");
        const QList<CardId> none;
        // A single-card row: the card's id, with an empty candidate list.
        const auto row = [&](const char *typed, const char *card) {
            QTest::newRow(typed) << QString::fromUtf8(typed) << int(id(card)) << none;
        };
        // An ambiguous row: card -1, with the candidates listed in reading order.
        const auto ambiguous = [&](const char *typed, std::initializer_list<const char *> cards) {
            QTest::newRow(typed) << QString::fromUtf8(typed) << -1 << ids(cards);
        };
        // Digits, number words, Roman numerals, letter case and extra blanks all lead to the same
        // card.
        row("3 cups", "Three of Cups");
        row("three of cups", "Three of Cups");
        row("III of Cups", "Three of Cups");
        row("Three Of CUPS", "Three of Cups");
        row("  three   of cups  ", "Three of Cups");
        row("ace wands", "Ace of Wands");
        row("1 of swords", "Ace of Swords");
        // Suit synonyms: coins, disks and discs mean Pentacles; rods, staves and batons mean
        // Wands.
        row("one of coins", "Ace of Pentacles");
        row("the tower", "The Tower");
        row("tower", "The Tower");
        row("XVI", "The Tower");
        row("xvi", "The Tower");
        // A bare number names a major card: 16 is The Tower, 0 The Fool, 3 The Empress. "3 cups"
        // instead names a minor card.
        row("16", "The Tower");
        row("0", "The Fool");
        row("XXI", "The World");
        row("XIII", "Death");
        row("13", "Death");
        row("3", "The Empress");
        row("I", "The Magician");
        // A lower-case "x" is read as the Roman ten and reaches Wheel Fortune, whose catalogue
        // name has no "of".
        row("x", "Wheel Fortune");
        row("kn wands", "Knight of Wands");
        row("queen of coins", "Queen of Pentacles");
        row("queen of disks", "Queen of Pentacles");
        // Court synonyms: princess and knave mean Page, prince means Knight.
        row("Princess of Disks", "Page of Pentacles");
        row("Three of Coins", "Three of Pentacles");
        row("2 of pentacles", "Two of Pentacles");
        row("two of discs", "Two of Pentacles");
        row("ten of rods", "Ten of Wands");
        row("7 staves", "Seven of Wands");
        row("page of batons", "Page of Wands");
        row("knave of cups", "Page of Cups");
        row("prince of swords", "Knight of Swords");
        row("knight of cups", "Knight of Cups");
        row("king of wands", "King of Wands");
        row("wheel of fortune", "Wheel Fortune");
        row("Wheel Fortune", "Wheel Fortune");
        row("wheel", "Wheel Fortune");
        row("hanged", "The Hanged Man");
        row("the hanged man", "The Hanged Man");
        row("high priestess", "The High Priestess");
        // Both spellings of Judgement are accepted.
        row("judgment", "Judgement");
        row("Judgement", "Judgement");
        row("the world", "The World");
        row("cups 9", "Nine of Cups");
        row("the devil", "The Devil");
        // The accented é still matches Temperance.
        row("tempérance", "Temperance");
        // Hyphens separate words just as blanks do.
        row("Six-of-Swords", "Six of Swords");
        // A rank, or "prince", with no suit is ambiguous. The four candidates come in suit order:
        // Wands, Cups, Swords, Pentacles.
        ambiguous("king", {"King of Wands", "King of Cups", "King of Swords", "King of Pentacles"});
        ambiguous("prince", {"Knight of Wands", "Knight of Cups", "Knight of Swords", "Knight of Pentacles"});
        ambiguous("three", {"Three of Wands", "Three of Cups", "Three of Swords", "Three of Pentacles"});
        // "8" and "XI" each fit both Strength and Justice, and Strength is listed first.
        ambiguous("8", {"Strength", "Justice"});
        ambiguous("XI", {"Strength", "Justice"});
        QTest::newRow("nothing") << QString() << -1 << none;
        QTest::newRow("no card") << QStringLiteral("eleven of cups") << -1 << none;
        QTest::newRow("fillers only") << QStringLiteral("the of") << -1 << none;
        // Major numbers end at 21 (XXI is The World), so 22 names nothing.
        QTest::newRow("beyond the major numbers") << QStringLiteral("22") << -1 << none;
        // A word left over after a complete name makes the whole text fail, rather than being
        // ignored.
        QTest::newRow("a word too many") << QStringLiteral("tower of cups") << -1 << none;
    }

    void typedName()
    {
        QFETCH(QString, typed);
        QFETCH(int, card);
        QFETCH(QList<CardId>, candidates);
        const CardNameMatch match = MatchCardName(typed);
        // value_or(-1) lets the int column cover both "one card" and "no card". Candidates are
        // compared by name.
        QCOMPARE(match.card.value_or(-1), card);
        QCOMPARE(names(match.candidates), names(candidates));
    }

    // Every card is reached by its name as the report prints it, and by its reversed title,
    // which reads back reversed.
    void everyCardByItsOwnName()
    {
        // For every id, CardName must match upright with no reversed mark, and CardTitle(c, true)
        // must match the same card with markedReversed set.
        for (CardId c = 0; c < kCardCount; ++c) {
            const CardNameMatch upright = MatchCardName(CardName(c));
            QVERIFY2(upright.card == c, qPrintable(CardName(c)));
            QVERIFY(!upright.markedReversed);
            const CardNameMatch reversed = MatchCardName(CardTitle(c, true));
            QVERIFY2(reversed.card == c, qPrintable(CardTitle(c, true)));
            QVERIFY(reversed.markedReversed);
        }
    }

    void orientationWords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("upright");
        // "reversed", "(R)" and "rev" after the name mark the card reversed. "upright", even after
        // a comma, marks it upright. No such word leaves both flags false.
        QTest::newRow("reversed") << QStringLiteral("tower reversed") << true << false;
        QTest::newRow("(R)") << QStringLiteral("3 cups (R)") << true << false;
        QTest::newRow("rev") << QStringLiteral("kn wands rev") << true << false;
        QTest::newRow("upright") << QStringLiteral("the sun, upright") << false << true;
        QTest::newRow("plain") << QStringLiteral("the sun") << false << false;
    }

    void orientationWords()
    {
        QFETCH(QString, typed);
        QFETCH(bool, reversed);
        QFETCH(bool, upright);
        const CardNameMatch match = MatchCardName(typed);
        // The orientation word must not stop the rest of the text from naming a single card.
        QVERIFY(match.isCard());
        QCOMPARE(match.markedReversed, reversed);
        QCOMPARE(match.markedUpright, upright);
    }

    void completions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("qu") << QStringLiteral("qu")
                            << names(ids({"Queen of Wands", "Queen of Cups", "Queen of Swords", "Queen of Pentacles"}));
        // The unfinished last word "co" completes to the coins synonym, so only Queen of Pentacles
        // is offered.
        QTest::newRow("queen of co") << QStringLiteral("queen of co") << names(ids({"Queen of Pentacles"}));
        QTest::newRow("king o") << QStringLiteral("king o")
                                << names(ids({"King of Wands", "King of Cups", "King of Swords", "King of Pentacles"}));
        QTest::newRow("tow") << QStringLiteral("tow") << names(ids({"The Tower"}));
        // The leading "the" does not count as the word being completed. Cards are offered when a
        // later word starts with t: Temperance and The Tower, plus the Two, Three and Ten of each
        // suit.
        QTest::newRow("the t") << QStringLiteral("the t")
                               << names(ids({"Temperance", "The Tower", "Two of Wands", "Three of Wands", "Ten of Wands",
                                             "Two of Cups", "Three of Cups", "Ten of Cups", "Two of Swords",
                                             "Three of Swords", "Ten of Swords", "Two of Pentacles",
                                             "Three of Pentacles", "Ten of Pentacles"}));
        // "1" offers majors whose number starts with 1, with Strength and Justice each counted
        // under both of their numbers. Then come the aces and tens of each suit, all in reading
        // order.
        QTest::newRow("1") << QStringLiteral("1")
                           << names(ids({"The Magician", "Strength", "Wheel Fortune", "Justice", "The Hanged Man",
                                         "Death", "Temperance", "The Devil", "The Tower", "The Star", "The Moon",
                                         "The Sun", "Ace of Wands", "Ten of Wands", "Ace of Cups", "Ten of Cups",
                                         "Ace of Swords", "Ten of Swords", "Ace of Pentacles", "Ten of Pentacles"}));
        // A Roman prefix completes to XV, XVI, XVII and XVIII.
        QTest::newRow("xv") << QStringLiteral("xv") << names(ids({"The Devil", "The Tower", "The Star", "The Moon"}));
        // A trailing blank ends the word "king", and all four kings are still offered.
        QTest::newRow("word done") << QStringLiteral("king ") << names(ids({"King of Wands", "King of Cups",
                                                                             "King of Swords", "King of Pentacles"}));
        // An orientation word at the end is skipped when completing.
        QTest::newRow("orientation at the end") << QStringLiteral("tower rev") << names(ids({"The Tower"}));
        QTest::newRow("nothing fits") << QStringLiteral("zz") << QStringList();
    }

    void completions()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QCOMPARE(names(CardNameCompletions(typed)), offered);
    }

    // Only the allowed cards are offered: the cards still free, of the chosen part of the deck.
    void completionsKeepToTheAllowedCards()
    {
        // Passing a list limits completions to its cards, and the reading order is kept.
        const QList<CardId> allowed = ids({"King of Cups", "King of Swords", "The Tower", "Death"});
        QCOMPARE(names(CardNameCompletions(QStringLiteral("king"), allowed)),
                 names(ids({"King of Cups", "King of Swords"})));
        // Empty text offers every allowed card, or all kCardCount cards when no list is passed.
        QCOMPARE(CardNameCompletions(QString(), allowed).size(), 4);
        QCOMPARE(CardNameCompletions(QString()).size(), kCardCount);
    }

    // The reading order lists the whole deck once, majors by number, then the suits.
    void readingOrderIsAPermutation()
    {
        // Distinct ranks across all ids prove each card has its own place in the order.
        QSet<int> seen;
        for (CardId c = 0; c < kCardCount; ++c)
            seen.insert(ReadingOrder(c));
        QCOMPARE(seen.size(), kCardCount);
        QCOMPARE(ReadingOrder(id("The Fool")), 0);
        // Fixes the layout: majors take ranks 0 to 21, Ace of Wands is 22, King of Pentacles is
        // last at 77, and id 78 lies outside the deck, giving -1.
        QCOMPARE(ReadingOrder(id("The World")), 21);
        QCOMPARE(ReadingOrder(id("Ace of Wands")), 22);
        QCOMPARE(ReadingOrder(id("King of Pentacles")), 77);
        QCOMPARE(ReadingOrder(78), -1);
    }
};

QTEST_APPLESS_MAIN(TestCardNames)
#include "tst_cardnames.moc"
