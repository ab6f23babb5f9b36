#include "core/decks/decknames.h"

#include <QHash>

#include <algorithm>

namespace kesto {

namespace {

// The major arcana in their usual order, 0 The Fool to 21 The World, as catalogue ids.
constexpr CardId kMajorsInOrder[kMajorArcanaCount]
    = {6, 15, 13, 10, 9, 12, 14, 7, 4, 1, 21, 3, 11, 0, 5, 8, 19, 17, 16, 18, 2, 20};
constexpr int kStrengthNumber = 8;
constexpr int kJusticeNumber = 11;

// Suits in the catalogue's order, and in the order a deck numbered 00 to 77 lays them out.
enum Suit { Cups, Pentacles, Swords, Wands };
constexpr Suit kNumberedSuitOrder[4] = {Wands, Cups, Swords, Pentacles};
constexpr int kRanksPerSuit = 14; // Ace, 2 to 10, Page, Knight, Queen, King
constexpr int kPage = 11, kKnight = 12, kQueen = 13, kKing = 14;

CardId minorCard(Suit suit, int rank)
{
    switch (rank) {
    case 1:
        return 57 + suit;
    case 2:
        return suit == Pentacles ? 77 : (suit == Cups ? 22 : suit == Swords ? 23 : 24);
    case kPage:
        return 69 + suit;
    case kKnight:
        return 65 + suit;
    case kQueen:
        return 73 + suit;
    case kKing:
        return 61 + suit;
    default:
        return 25 + (rank - 3) * 4 + suit;
    }
}

struct Word
{
    const char *text;
    int value;
};

// Every name below is written as a file name reduces to: lower case letters, no separators.
constexpr Word kMajorNames[] = {
    {"fool", 6},           {"magician", 15},       {"magus", 15},        {"juggler", 15},
    {"highpriestess", 13}, {"priestess", 13},      {"popess", 13},       {"empress", 10},
    {"emperor", 9},        {"hierophant", 12},     {"pope", 12},         {"lovers", 14},
    {"lover", 14},         {"chariot", 7},         {"strength", 4},      {"force", 4},
    {"fortitude", 4},      {"hermit", 1},          {"wheeloffortune", 21}, {"wheelfortune", 21},
    {"wheel", 21},         {"fortune", 21},        {"justice", 3},       {"hangedman", 11},
    {"hanged", 11},        {"hangingman", 11},     {"death", 0},         {"temperance", 5},
    {"devil", 8},          {"tower", 19},          {"star", 17},         {"moon", 16},
    {"sun", 18},           {"judgement", 2},       {"judgment", 2},      {"lastjudgement", 2},
    {"lastjudgment", 2},   {"world", 20},          {"universe", 20},
};

constexpr Word kSuitNames[] = {
    {"cups", Cups},        {"cup", Cups},          {"chalices", Cups},   {"chalice", Cups},
    {"pentacles", Pentacles}, {"pentacle", Pentacles}, {"pents", Pentacles}, {"pent", Pentacles},
    {"coins", Pentacles},  {"coin", Pentacles},    {"disks", Pentacles}, {"disk", Pentacles},
    {"discs", Pentacles},  {"disc", Pentacles},    {"deniers", Pentacles}, {"denier", Pentacles},
    {"swords", Swords},    {"sword", Swords},      {"blades", Swords},   {"blade", Swords},
    {"wands", Wands},      {"wand", Wands},        {"rods", Wands},      {"rod", Wands},
    {"staves", Wands},     {"staff", Wands},       {"batons", Wands},    {"baton", Wands},
    {"clubs", Wands},      {"club", Wands},
};
// One letter stands for a suit only before or after a number ("w01", "10p").
constexpr Word kSuitLetters[] = {{"c", Cups}, {"p", Pentacles}, {"s", Swords}, {"w", Wands}};

constexpr Word kRankNames[] = {
    {"ace", 1},       {"two", 2},       {"three", 3},     {"four", 4},      {"five", 5},
    {"six", 6},       {"seven", 7},     {"eight", 8},     {"nine", 9},      {"ten", 10},
    {"page", kPage},  {"princess", kPage}, {"knave", kPage}, {"knight", kKnight},
    {"prince", kKnight}, {"queen", kQueen}, {"king", kKing},
};

// Words that say "major arcana" before a number ("m00", "ar00", "maj00", "major_00").
constexpr const char *kMajorMarks[]
    = {"m", "ar", "maj", "major", "majors", "majorarcana", "arcana", "trump", "trumps", "atu", "t"};
constexpr const char *kBackNames[]
    = {"back", "backs", "cardback", "backcard", "backside", "cardbackside", "deckback", "verso"};
// Words a name may start with that tell nothing ("tarot_", "card-").
constexpr const char *kLeadingFillers[] = {"tarot", "card", "the"};

QString latin(const char *text) { return QString::fromLatin1(text); }

struct NameTable
{
    QHash<QString, int> names; // a whole name: a card or the back
    QHash<QString, int> suits; // suit words and letters, for a suit beside a number
    QHash<QString, int> marks; // major-arcana marks, for a mark beside a number

    NameTable()
    {
        for (const Word &w : kMajorNames) {
            names.insert(latin(w.text), w.value);
            names.insert(QStringLiteral("the") + latin(w.text), w.value);
        }
        for (const Word &suit : kSuitNames) {
            suits.insert(latin(suit.text), suit.value);
            const QString s = latin(suit.text);
            for (const Word &rank : kRankNames) {
                const QString r = latin(rank.text);
                const CardId card = minorCard(Suit(suit.value), rank.value);
                const QString of = QStringLiteral("of");
                for (const QString &form : QStringList{r + s, r + of + s, s + r, s + of + r})
                    names.insert(form, card);
            }
        }
        for (const Word &letter : kSuitLetters)
            suits.insert(latin(letter.text), letter.value);
        for (const char *mark : kMajorMarks)
            marks.insert(latin(mark), 0);
        for (const char *back : kBackNames)
            names.insert(latin(back), kDeckBack);
    }
};

const NameTable &table()
{
    static const NameTable instance;
    return instance;
}

// The letters and the numbers of a name: accents taken off, case folded, everything else
// dropped. "Major_00 Fool" gives "majorfool" and {0}.
void split(const QString &baseName, QString *letters, QList<int> *numbers)
{
    const QString plain = baseName.normalized(QString::NormalizationForm_KD);
    QString digits;
    auto endNumber = [&] {
        if (!digits.isEmpty()) {
            // A run too long for a card number is no card number.
            numbers->append(digits.size() <= 3 ? digits.toInt() : -1);
            digits.clear();
        }
    };
    for (const QChar c : plain) {
        if (c.isMark())
            continue;
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
            continue;
        }
        endNumber();
        if (c.isLetter())
            letters->append(c.toCaseFolded());
    }
    endNumber();
}

int byName(const QString &letters)
{
    const NameTable &t = table();
    if (auto it = t.names.constFind(letters); it != t.names.cend())
        return *it;
    // "tarot-card-the-fool": leading words that tell nothing, then a name.
    for (const char *filler : kLeadingFillers) {
        const QString f = latin(filler);
        if (letters.size() > f.size() && letters.startsWith(f)) {
            if (auto it = t.names.constFind(letters.mid(f.size())); it != t.names.cend())
                return *it;
        }
    }
    return kNoCard;
}

} // namespace

CardId MajorByNumber(int number, bool strengthJusticeSwapped)
{
    if (number < 0 || number >= kMajorArcanaCount)
        return kNoCard;
    if (strengthJusticeSwapped && number == kStrengthNumber)
        number = kJusticeNumber;
    else if (strengthJusticeSwapped && number == kJusticeNumber)
        number = kStrengthNumber;
    return kMajorsInOrder[number];
}

int CardOfFileName(const QString &baseName, bool strengthJusticeSwapped)
{
    QString letters;
    QList<int> numbers;
    split(baseName, &letters, &numbers);

    // A name says more than a number beside it ("00-the-fool", "23_two_of_wands").
    if (!letters.isEmpty()) {
        const int named = byName(letters);
        if (named != kNoCard)
            return named;
        // "major_00_fool": a mark, then a name.
        for (const char *mark : kMajorMarks) {
            const QString m = latin(mark);
            if (letters.size() > m.size() && letters.startsWith(m)) {
                const int card = byName(letters.mid(m.size()));
                if (card >= 0 && card < kMajorArcanaCount)
                    return card;
            }
        }
    }
    if (numbers.size() != 1 || numbers.front() < 0)
        return kNoCard;
    const int number = numbers.front();

    // A whole deck numbered 00 to 77.
    if (letters.isEmpty()) {
        if (number < kMajorArcanaCount)
            return MajorByNumber(number, strengthJusticeSwapped);
        if (number >= kCardCount)
            return kNoCard;
        const int minor = number - kMajorArcanaCount;
        return minorCard(kNumberedSuitOrder[minor / kRanksPerSuit], minor % kRanksPerSuit + 1);
    }

    const NameTable &t = table();
    QString word = letters;
    // "2 of cups", "cups of 2"
    if (word.startsWith(QStringLiteral("of")))
        word = word.mid(2);
    else if (word.endsWith(QStringLiteral("of")))
        word.chop(2);
    if (t.marks.contains(word))
        return MajorByNumber(number, strengthJusticeSwapped);
    if (auto it = t.suits.constFind(word); it != t.suits.cend()) {
        if (number >= 1 && number <= kRanksPerSuit)
            return minorCard(Suit(*it), number);
    }
    return kNoCard;
}

QList<CardId> DeckMapping::missing() const
{
    QList<CardId> result;
    for (CardId id = 0; id < kCardCount; ++id) {
        if (files[id].isEmpty())
            result.append(id);
    }
    return result;
}

int DeckMapping::mappedCount() const
{
    return int(std::count_if(files.cbegin(), files.cend(), [](const QString &f) { return !f.isEmpty(); }));
}

bool DeckMapping::majorsOnly() const
{
    for (CardId id = 0; id < kCardCount; ++id) {
        if (files[id].isEmpty() == (id < kMajorArcanaCount))
            return false;
    }
    return true;
}

bool DeckMapping::complete() const { return mappedCount() == kCardCount || majorsOnly(); }

DeckMapping MapDeckFiles(QStringList fileNames, bool strengthJusticeSwapped)
{
    std::sort(fileNames.begin(), fileNames.end());
    DeckMapping mapping;
    for (const QString &name : std::as_const(fileNames)) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString base = dot > 0 ? name.left(dot) : name;
        const int card = CardOfFileName(base, strengthJusticeSwapped);
        QString *slot = card == kDeckBack ? &mapping.back : IsCatalogueCard(card) ? &mapping.files[card] : nullptr;
        if (!slot)
            mapping.unmapped.append(name);
        else if (!slot->isEmpty())
            mapping.duplicates.append(name);
        else
            *slot = name;
    }
    return mapping;
}

} // namespace kesto
