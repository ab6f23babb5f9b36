/*
 * Tests that turn a picture file's name into a card id, and that map a folder's file names to a
 * deck. fileNames feeds rows of name, Strength/Justice switch and expected card to CardOfFileName.
 * catalogueNamesAndNumbersCoverTheDeck checks that catalogue names and 00 to 77 each name a
 * distinct card. mapping checks how MapDeckFiles picks among several files for one card, sorts out
 * the back, duplicates and unknown names, and judges a deck complete.
 */
#include "core/decks/decknames.h"

#include <QtTest>

using namespace kesto;
using namespace Qt::StringLiterals;

// Expected card ids are written as numbers, as the catalogue numbers them.
class tst_DeckNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The swapped column turns on the switch that trades the numbers of Strength and Justice.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("swapped");
        QTest::addColumn<int>("card");

        // A whole deck numbered 00 to 77: majors, then Wands, Cups, Swords, Pentacles.
        QTest::newRow("numbered 00 fool") << u"00"_s << false << 6;
        QTest::newRow("numbered 21 world") << u"21"_s << false << 20;
        QTest::newRow("numbered 22 ace of wands") << u"22"_s << false << 60;
        QTest::newRow("numbered 35 king of wands") << u"35"_s << false << 64;
        QTest::newRow("numbered 36 ace of cups") << u"36"_s << false << 57;
        QTest::newRow("numbered 51 two of swords") << u"51"_s << false << 23;
        QTest::newRow("numbered 65 two of pentacles") << u"65"_s << false << 77;
        QTest::newRow("numbered 77 king of pentacles") << u"77"_s << false << 62;
        // 78 is past the last number of a 78-card deck, so it names nothing.
        QTest::newRow("numbered 78 is none") << u"78"_s << false << kNoCard;
        // Major arcana by number with words, and the Strength/Justice switch.
        QTest::newRow("00-fool") << u"00-fool"_s << false << 6;
        QTest::newRow("m00") << u"m00"_s << false << 6;
        QTest::newRow("ar01") << u"ar01"_s << false << 15;
        QTest::newRow("maj13") << u"maj13"_s << false << 0;
        QTest::newRow("major_00_fool") << u"major_00_fool"_s << false << 6;
        // Unswapped, 08 is Strength. Swapped, 08 gives Justice and m11 gives Strength, so either
        // deck numbering can be read.
        QTest::newRow("08 strength") << u"08"_s << false << 4;
        QTest::newRow("08 swapped is justice") << u"08"_s << true << 3;
        QTest::newRow("m11 swapped is strength") << u"m11"_s << true << 4;
        // A word in the name decides the card even when the switch is on.
        QTest::newRow("name wins over the switch") << u"08-strength"_s << true << 4;
        // Names: case, separators, accents.
        QTest::newRow("the-fool") << u"the-fool"_s << false << 6;
        QTest::newRow("TheFool") << u"TheFool"_s << false << 6;
        QTest::newRow("The Fool") << u"The Fool"_s << false << 6;
        QTest::newRow("fool") << u"fool"_s << false << 6;
        QTest::newRow("Wheel of Fortune") << u"Wheel of Fortune"_s << false << 21;
        // Accents are expected to be ignored, so Judgément reads as Judgement.
        QTest::newRow("accented Judgément") << u"Judgément"_s << false << 2;
        QTest::newRow("THE_HIGH_PRIESTESS") << u"THE_HIGH_PRIESTESS"_s << false << 13;
        // Suits and ranks, with their other names.
        QTest::newRow("wands01") << u"wands01"_s << false << 60;
        QTest::newRow("w01") << u"w01"_s << false << 60;
        QTest::newRow("cups_king") << u"cups_king"_s << false << 61;
        QTest::newRow("kingofcups") << u"kingofcups"_s << false << 61;
        QTest::newRow("Ace of Cups") << u"Ace of Cups"_s << false << 57;
        QTest::newRow("swords-page") << u"swords-page"_s << false << 71;
        QTest::newRow("pents10") << u"pents10"_s << false << 54;
        QTest::newRow("p02") << u"p02"_s << false << 77;
        // Rank numbers run past ten into the courts: 14 is the King, while wands15 names nothing.
        QTest::newRow("coins 14 is the king") << u"coins14"_s << false << 62;
        QTest::newRow("disks queen") << u"disks-queen"_s << false << 74;
        QTest::newRow("discs knight") << u"Knight of Discs"_s << false << 66;
        QTest::newRow("deniers 3") << u"deniers_03"_s << false << 26;
        QTest::newRow("rods") << u"rods05"_s << false << 36;
        QTest::newRow("staves") << u"Seven of Staves"_s << false << 44;
        QTest::newRow("batons") << u"batons-ten"_s << false << 56;
        QTest::newRow("clubs") << u"clubs_02"_s << false << 24;
        QTest::newRow("chalices") << u"chalices 09"_s << false << 49;
        QTest::newRow("blades") << u"blades-four"_s << false << 31;
        // Princess is read as Page, knave as Page, and prince as Knight.
        QTest::newRow("princess is the page") << u"Princess of Coins"_s << false << 70;
        QTest::newRow("knave is the page") << u"knave_of_cups"_s << false << 69;
        QTest::newRow("prince is the knight") << u"Prince of Swords"_s << false << 67;
        QTest::newRow("2 of cups") << u"2 of cups"_s << false << 22;
        // The back and names that name nothing.
        QTest::newRow("back") << u"back"_s << false << kDeckBack;
        QTest::newRow("CardBack") << u"CardBack"_s << false << kDeckBack;
        QTest::newRow("wands 15") << u"wands15"_s << false << kNoCard;
        QTest::newRow("m22") << u"m22"_s << false << kNoCard;
        QTest::newRow("readme") << u"readme"_s << false << kNoCard;
        // A name with two numbers is ambiguous and names no card.
        QTest::newRow("two numbers") << u"03_04"_s << false << kNoCard;
        QTest::newRow("empty") << QString() << false << kNoCard;
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, swapped);
        QFETCH(int, card);
        QCOMPARE(CardOfFileName(name, swapped), card);
    }

    // Every card's own name in the catalogue reads back as that card, and the 78 numbers of a
    // numbered deck name 78 different cards.
    void catalogueNamesAndNumbersCoverTheDeck()
    {
        // Collects the card each two-digit number names, from 00 to 77.
        QSet<int> numbered;
        for (CardId id = 0; id < kCardCount; ++id) {
            QCOMPARE(CardOfFileName(CardName(id)), id);
            numbered.insert(CardOfFileName(QString::number(id).rightJustified(2, u'0')));
        }
        // 78 distinct results, with no kNoCard among them, show the numbered scheme reaches every
        // card exactly once.
        QCOMPARE(numbered.size(), kCardCount);
        QVERIFY(!numbered.contains(kNoCard));
    }

    void mapping()
    {
        const DeckMapping mapping = MapDeckFiles(
            {u"the-fool.png"_s, u"00.jpg"_s, u"notes.jpg"_s, u"back.jpg"_s, u"cardback.png"_s, u"m01.jpg"_s});
        QCOMPARE(mapping.files[6], u"00.jpg"_s); // first in name order wins
        QCOMPARE(mapping.files[15], u"m01.jpg"_s);
        QCOMPARE(mapping.back, u"back.jpg"_s);
        // back.jpg sorts before cardback.png and keeps the back. The losers, cardback.png and
        // the-fool.png, are listed in name order.
        QCOMPARE(mapping.duplicates, (QStringList{u"cardback.png"_s, u"the-fool.png"_s}));
        QCOMPARE(mapping.unmapped, QStringList{u"notes.jpg"_s});
        // Only cards are counted: the Fool and the Magician (m01), not the back.
        QCOMPARE(mapping.mappedCount(), 2);
        QCOMPARE(mapping.missing().size(), kCardCount - 2);
        QVERIFY(!mapping.complete());

        QStringList majors;
        for (int n = 0; n < kMajorArcanaCount; ++n)
            majors.append(u"maj%1.jpg"_s.arg(n, 2, 10, QChar(u'0')));
        // All 22 majors, with nothing else, make a complete majors-only deck.
        const DeckMapping majorDeck = MapDeckFiles(majors);
        QVERIFY(majorDeck.majorsOnly());
        QVERIFY(majorDeck.complete());
        // One minor card beside the majors makes the deck neither majors-only nor full, so not
        // complete.
        majors.append(u"w01.jpg"_s);
        QVERIFY(!MapDeckFiles(majors).complete());
    }
};

QTEST_GUILESS_MAIN(tst_DeckNames)
#include "tst_decknames.moc"
