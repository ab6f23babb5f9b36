/*
 * Checks spread definitions from three sides: each built-in spread against its catalogue entry,
 * position texts and layout boxes; CheckSpread and CheckSpreadLimits against names, position
 * counts and text lengths; and FreeSpreadName's numbering of names that are already taken. A local
 * helper builds user spreads of any size, so each data row changes one thing in an otherwise sound
 * spread. Each data function feeds rows to its slot through QTest's fetch mechanism, and the slots
 * share no state and need no order.
 */
#include "core/reading/layouts.h"
#include "core/reading/spreaddefinition.h"
#include "core/reading/spreads.h"

#include <QtTest>

using namespace kesto;
using namespace Qt::StringLiterals;

namespace {

// Builds a user spread with the given list name and count of positions: position n is titled "Card
// n", joined Below and not sideways, and the origins step 100 twips to the right (0, 100, 200 …).
// The description is left at its default. A count of 0 gives an empty positions list, which the
// no-positions rows rely on.
SpreadDefinition userSpread(const QString &name, int positions)
{
    SpreadDefinition spread;
    spread.listName = name;
    for (int i = 0; i < positions; ++i)
        spread.positions.append(
            SpreadPlace{u"Card %1"_s.arg(i + 1), u"Meaning"_s, PositionJoin::Below, QPoint(100 * i, 0), false});
    return spread;
}

} // namespace

class tst_SpreadDefinition : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builtInsAreTheCatalogueAndLayouts_data();
    void builtInsAreTheCatalogueAndLayouts();
    void checkFindsTheFirstProblem_data();
    void checkFindsTheFirstProblem();
    void freeNameAvoidsEveryOtherSpread_data();
    void freeNameAvoidsEveryOtherSpread();
};

void tst_SpreadDefinition::builtInsAreTheCatalogueAndLayouts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("sideways");
    // The sideways column lists 1-based position numbers; {2} marks the Celtic Cross's second
    // place as its only sideways card.
    QTest::newRow("Celtic Cross") << 0 << u"Celtic Cross"_s << 10 << QList<int>{2};
    QTest::newRow("One Card") << 1 << u"One Card"_s << 1 << QList<int>{};
    QTest::newRow("Two Cards") << 2 << u"Two Cards"_s << 2 << QList<int>{};
    QTest::newRow("Three Cards") << 3 << u"Three Cards"_s << 3 << QList<int>{};
    QTest::newRow("Eliphas Levy Wheel") << 4 << u"Eliphas Levy Wheel Spread(Halvery)"_s << 5 << QList<int>{};
    QTest::newRow("Line Spread") << 5 << u"The Line Spread"_s << 5 << QList<int>{};
    QTest::newRow("Chakra") << 6 << u"Seven Card Chakra Layout"_s << 7 << QList<int>{};
    QTest::newRow("Four Seasons") << 7 << u"Four Seasons Spread(Moravin/Fenwyn)"_s << 8 << QList<int>{};
}

// Each built-in spread carries its catalogue entry's name, description and position texts,
// and its layout's places; only the Celtic Cross's crossing card lies sideways.
void tst_SpreadDefinition::builtInsAreTheCatalogueAndLayouts()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QList<int>, sideways);
    QCOMPARE(BuiltInSpreads().size(), kSpreadCount);
    const SpreadDefinition *spread = BuiltInSpread(index);
    QVERIFY(spread);
    // The pointer comparison requires BuiltInSpread to hand back the list's own element, not a
    // copy.
    QCOMPARE(spread, &BuiltInSpreads().at(index));
    const Spread *entry = SpreadByIndex(index);
    QCOMPARE(spread->listName, name);
    // A built-in spread records its catalogue index in builtIn, so the index doubles as the
    // spread's identity.
    QCOMPARE(spread->builtIn, std::optional<SpreadIndex>(index));
    QCOMPARE(spread->description, entry->description);
    QCOMPARE(spread->cardCount(), count);
    QCOMPARE(entry->cardCount, count);
    // PositionText and LayoutBoxTwips number positions from 1, while the positions list counts
    // from 0, hence p - 1.
    for (int p = 1; p <= count; ++p) {
        const SpreadPlace &place = spread->positions.at(p - 1);
        const SpreadPosition *text = PositionText(index, p);
        QCOMPARE(place.title, text->title);
        QCOMPARE(place.meaning, text->meaning);
        QCOMPARE(place.join, text->join);
        QCOMPARE(place.sideways, sideways.contains(p));
        QCOMPARE(place.boxTwips(), LayoutBoxTwips(index, p));
        QCOMPARE(spread->boxTwips(p), LayoutBoxTwips(index, p));
    }
    // Position numbers outside 1..count, here 0 and count + 1, give an empty rectangle rather than
    // a box.
    QCOMPARE(spread->boxTwips(0), QRect());
    QCOMPARE(spread->boxTwips(count + 1), QRect());
    QCOMPARE(spread->extentTwips(), LayoutBoundsTwips(index));
    // Indices outside 0..kSpreadCount - 1 give a null pointer.
    QVERIFY(!BuiltInSpread(-1));
    QVERIFY(!BuiltInSpread(kSpreadCount));
}

void tst_SpreadDefinition::checkFindsTheFirstProblem_data()
{
    QTest::addColumn<SpreadDefinition>("spread");
    QTest::addColumn<QList<SpreadDefinition>>("others");
    QTest::addColumn<SpreadProblem>("problem");
    QTest::addColumn<int>("position");
    QTest::addColumn<SpreadProblem>("limits"); // CheckSpreadLimits, which ignores other names

    // none has no other spreads; mine has one user spread named "Horseshoe" for the name-clash
    // row.
    const QList<SpreadDefinition> none;
    const QList<SpreadDefinition> mine{userSpread(u"Horseshoe"_s, 7)};
    // with takes the spread by value, applies the change to that copy and returns it, so good
    // itself stays sound for every row built from it.
    const auto with = [](SpreadDefinition spread, auto change) {
        change(spread);
        return spread;
    };
    const SpreadDefinition good = userSpread(u"My Spread"_s, 3);
    QTest::newRow("sound") << good << mine << SpreadProblem::None << 0 << SpreadProblem::None;
    // Every limit is inclusive: an 80-character name, kMaxSpreadPositions positions and
    // 4000-character texts all pass, and the rows below each go one over.
    QTest::newRow("80-character name, 78 positions, 4000-character texts") << with(
        userSpread(QString(80, u'n'), kMaxSpreadPositions), [](SpreadDefinition &s) {
            s.description = QString(4000, u'd');
            s.positions[77].meaning = QString(4000, u'm');
        }) << none << SpreadProblem::None << 0 << SpreadProblem::None;
    QTest::newRow("empty name") << userSpread(QString(), 3) << none << SpreadProblem::EmptyName << 0
                                << SpreadProblem::EmptyName;
    QTest::newRow("blank name") << userSpread(u" \t "_s, 3) << none << SpreadProblem::EmptyName << 0
                                << SpreadProblem::EmptyName;
    QTest::newRow("81-character name") << userSpread(QString(81, u'n'), 3) << none << SpreadProblem::NameTooLong << 0
                                       << SpreadProblem::NameTooLong;
    // Names are compared without case and without surrounding blanks, so "  celtic CROSS " clashes
    // with the built-in Celtic Cross; the limits alone report nothing.
    QTest::newRow("a built-in's name, other case and blanks")
        << userSpread(u"  celtic CROSS "_s, 3) << none << SpreadProblem::NameTaken << 0 << SpreadProblem::None;
    QTest::newRow("another user spread's name")
        << userSpread(u"horseshoe"_s, 3) << mine << SpreadProblem::NameTaken << 0 << SpreadProblem::None;
    // The name clash is reported before the empty positions list, while CheckSpreadLimits, which
    // skips names, reports NoPositions.
    QTest::newRow("name taken before no positions")
        << userSpread(u"One Card"_s, 0) << none << SpreadProblem::NameTaken << 0 << SpreadProblem::NoPositions;
    QTest::newRow("no positions") << userSpread(u"Empty"_s, 0) << none << SpreadProblem::NoPositions << 0
                                  << SpreadProblem::NoPositions;
    QTest::newRow("79 positions") << userSpread(u"Big"_s, kMaxSpreadPositions + 1) << none
                                  << SpreadProblem::TooManyPositions << 0 << SpreadProblem::TooManyPositions;
    QTest::newRow("long description") << with(good, [](SpreadDefinition &s) { s.description = QString(4001, u'd'); })
                                      << none << SpreadProblem::TextTooLong << 0 << SpreadProblem::TextTooLong;
    // The position column is 1-based: positions[1] is reported as 2. A spread-level problem, such
    // as the description, reports 0.
    QTest::newRow("long title of position 2")
        << with(good, [](SpreadDefinition &s) { s.positions[1].title = QString(4001, u't'); }) << none
        << SpreadProblem::TextTooLong << 2 << SpreadProblem::TextTooLong;
    QTest::newRow("long meaning of position 3")
        << with(good, [](SpreadDefinition &s) { s.positions[2].meaning = QString(4001, u'm'); }) << none
        << SpreadProblem::TextTooLong << 3 << SpreadProblem::TextTooLong;
}

// The first problem is named, with one sentence for the user and the position a text
// problem lies in; the limits alone never look at other spreads' names.
void tst_SpreadDefinition::checkFindsTheFirstProblem()
{
    QFETCH(SpreadDefinition, spread);
    QFETCH(QList<SpreadDefinition>, others);
    QFETCH(SpreadProblem, problem);
    QFETCH(int, position);
    QFETCH(SpreadProblem, limits);
    const SpreadCheck check = CheckSpread(spread, others);
    QCOMPARE(check.problem, problem);
    QCOMPARE(check.ok(), problem == SpreadProblem::None);
    QCOMPARE(check.message.isEmpty(), check.ok());
    // The message is one sentence, with no line break.
    QVERIFY(!check.message.contains(u'\n'));
    QCOMPARE(check.position, position);
    QCOMPARE(CheckSpreadLimits(spread).problem, limits);
}

void tst_SpreadDefinition::freeNameAvoidsEveryOtherSpread_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("free");
    // The surrounding blanks are trimmed even when the name is free.
    QTest::newRow("free already") << u" Horseshoe "_s << QStringList{u"Wheel"_s} << u"Horseshoe"_s;
    // Built-in names count as taken even with no user spreads, and numbering starts at (2).
    QTest::newRow("a built-in's") << u"Celtic Cross"_s << QStringList{} << u"Celtic Cross (2)"_s;
    // "horseshoe" takes the plain name and "HORSESHOE (2)" takes (2), since case is ignored, so
    // the first free one is (3).
    QTest::newRow("taken twice, other case")
        << u"Horseshoe"_s << QStringList{u"horseshoe"_s, u"HORSESHOE (2)"_s} << u"Horseshoe (3)"_s;
    // The suffix " (2)" is 4 characters long, so the 80-character name is cut to 76 and the result
    // stays at the 80-character limit.
    QTest::newRow("longest name") << QString(80, u'n') << QStringList{QString(80, u'n')}
                                  << QString(76, u'n') + u" (2)"_s;
}

// An imported spread whose name is taken gets the first free numbered name, which itself
// passes the checks beside the others.
void tst_SpreadDefinition::freeNameAvoidsEveryOtherSpread()
{
    QFETCH(QString, name);
    QFETCH(QStringList, others);
    QFETCH(QString, free);
    QList<SpreadDefinition> spreads;
    // The names become one-position user spreads because FreeSpreadName and CheckSpread both take
    // definitions.
    for (const QString &other : others)
        spreads.append(userSpread(other, 1));
    const QString given = FreeSpreadName(name, spreads);
    QCOMPARE(given, free);
    // Checking the given name beside the same spreads shows it clashes with none of them and keeps
    // within every limit.
    QVERIFY(CheckSpread(userSpread(given, 1), spreads).ok());
}

QTEST_GUILESS_MAIN(tst_SpreadDefinition)
#include "tst_spreaddefinition.moc"
