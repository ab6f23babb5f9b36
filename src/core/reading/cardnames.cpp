/*
 * Turns what a reader types into catalogue card ids, both for a finished name and for suggestions
 * while a name is being typed. A table built once holds, for each card, every spelling as a list
 * of word slots, and its place in reading order. Minor cards have one spelling of a rank slot and
 * a suit slot, in either order; major cards have their names plus a one-slot spelling of their
 * number. Split reduces text to lower-case unaccented words, fillers and a trailing orientation
 * word are set aside, and Fits places the words into the slots of each spelling.
 */
#include "core/reading/cardnames.h"

#include "core/reading/deck.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace kesto {

namespace {

// One word of a card's name: every way a reader writes it ("pentacles", "coins", "disks" ...).
using Slot = QStringList;
// One way of naming a card: its words, in any order.
using Spelling = QList<Slot>;

// Suit numbers 0 to 3 that MinorCard adds to a base id, so each rank's four cards lie in this
// order.
enum Suit { Cups, Pentacles, Swords, Wands };
constexpr int kRankCount = 14; // Ace, Two ... Ten, Page, Knight, Queen, King

// The catalogue id of a minor card: rank 1 (Ace) to 14 (King), suit in catalogue order.
CardId MinorCard(int rank, int suit)
{
    // Aces, Kings, Knights, Pages and Queens each take four consecutive ids from a base, and Three
    // to Ten fill 25 to 56, four per rank: the Five of Swords is 25 + 2*4 + 2 = 35. The Twos of
    // Cups, Swords and Wands are 22 to 24, and the Two of Pentacles is 77.
    switch (rank) {
    case 1:
        return 57 + suit;
    case 2:
        return suit == Cups ? 22 : suit == Swords ? 23 : suit == Wands ? 24 : 77;
    case 11:
        return 69 + suit; // Page
    case 12:
        return 65 + suit; // Knight
    case 13:
        return 73 + suit; // Queen
    case 14:
        return 61 + suit; // King
    default:
        return 25 + (rank - 3) * 4 + suit;
    }
}

// The major arcana by traditional number, 0 (The Fool) to 21 (The World), as catalogue ids.
// Strength and Justice are numbered 8 and 11 by some decks and 11 and 8 by others.
constexpr std::array<CardId, 22> kMajorByNumber = {6, 15, 13, 10, 9, 12, 14, 7, 4, 1, 21,
                                                   3, 11, 0, 5, 8, 19, 17, 16, 18, 2, 20};

QString Roman(int n)
{
    // Enough for 0 to 29, which covers the major numbers: 14 gives "x" + "iv" = "xiv", and 0 gives
    // an empty text, which no split word ever equals.
    static const char *const ones[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    static const char *const tens[] = {"", "x", "xx"};
    return QString::fromLatin1(tens[n / 10]) + QString::fromLatin1(ones[n % 10]);
}

// Both the Arabic and the lower-case Roman form, to match Split's lower-cased words.
Slot NumberSlot(int n) { return {QString::number(n), Roman(n)}; }

// Per catalogue id, the spellings that name the card and its place in reading order.
struct NameTable
{
    std::array<QList<Spelling>, kCardCount> spellings;
    std::array<int, kCardCount> order{};
};

NameTable MakeTable()
{
    NameTable table;
    // Indexed by rank - 1. The Ace also takes "1" and "i", the Magician's number, but a lone "1"
    // whole-matches only The Magician, since a minor spelling needs two words.
    const std::array<Slot, kRankCount> ranks = {
        Slot{QStringLiteral("ace"), QStringLiteral("aces"), QStringLiteral("one"), QStringLiteral("1"),
             QStringLiteral("i")},
        Slot{QStringLiteral("two"), QStringLiteral("2"), QStringLiteral("ii")},
        Slot{QStringLiteral("three"), QStringLiteral("3"), QStringLiteral("iii")},
        Slot{QStringLiteral("four"), QStringLiteral("4"), QStringLiteral("iv")},
        Slot{QStringLiteral("five"), QStringLiteral("5"), QStringLiteral("v")},
        Slot{QStringLiteral("six"), QStringLiteral("6"), QStringLiteral("vi")},
        Slot{QStringLiteral("seven"), QStringLiteral("7"), QStringLiteral("vii")},
        Slot{QStringLiteral("eight"), QStringLiteral("8"), QStringLiteral("viii")},
        Slot{QStringLiteral("nine"), QStringLiteral("9"), QStringLiteral("ix")},
        Slot{QStringLiteral("ten"), QStringLiteral("10"), QStringLiteral("x")},
        Slot{QStringLiteral("page"), QStringLiteral("pages"), QStringLiteral("princess"), QStringLiteral("knave"),
             QStringLiteral("pg")},
        Slot{QStringLiteral("knight"), QStringLiteral("knights"), QStringLiteral("prince"), QStringLiteral("kn"),
             QStringLiteral("kt"), QStringLiteral("kni")},
        Slot{QStringLiteral("queen"), QStringLiteral("queens"), QStringLiteral("qn")},
        Slot{QStringLiteral("king"), QStringLiteral("kings"), QStringLiteral("kg")},
    };
    const std::array<Slot, 4> suits = {
        Slot{QStringLiteral("cups"), QStringLiteral("cup"), QStringLiteral("chalices"), QStringLiteral("chalice"),
             QStringLiteral("goblets"), QStringLiteral("goblet")},
        Slot{QStringLiteral("pentacles"), QStringLiteral("pentacle"), QStringLiteral("coins"), QStringLiteral("coin"),
             QStringLiteral("disks"), QStringLiteral("disk"), QStringLiteral("discs"), QStringLiteral("disc"),
             QStringLiteral("pents")},
        Slot{QStringLiteral("swords"), QStringLiteral("sword")},
        Slot{QStringLiteral("wands"), QStringLiteral("wand"), QStringLiteral("rods"), QStringLiteral("rod"),
             QStringLiteral("staves"), QStringLiteral("stave"), QStringLiteral("staffs"), QStringLiteral("staff"),
             QStringLiteral("batons"), QStringLiteral("baton")},
    };
    // Readers list the suits Wands, Cups, Swords, Pentacles.
    constexpr std::array<int, 4> suitOrder = {1, 3, 2, 0};
    // Minor reading order follows the 22 majors with Wands, Cups, Swords and Pentacles, each Ace
    // to King: the Queen of Cups gets 22 + 1*14 + 12 = 48, and the King of Pentacles gets 22 +
    // 3*14 + 13 = 77.
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 1; rank <= kRankCount; ++rank) {
            const CardId id = MinorCard(rank, suit);
            // A single two-slot spelling, so "cups queen" names the card as well as "queen of
            // cups" does.
            table.spellings[id] = {Spelling{ranks[rank - 1], suits[suit]}};
            table.order[id] = 22 + suitOrder[suit] * kRankCount + rank - 1;
        }
    }

    // The major arcana: their names without "The", the other names decks give them, and their
    // traditional numbers.
    const auto major = [&table](CardId id, int number, QList<Spelling> names) {
        table.spellings[id] = std::move(names);
        table.order[id] = number;
    };
    const auto word = [](std::initializer_list<const char16_t *> words) {
        Slot slot;
        for (const char16_t *w : words)
            slot.append(QString::fromUtf16(w));
        return slot;
    };
    // Each major's order is its traditional number, 0 to 21, so every major comes before every
    // minor card in reading order.
    major(6, 0, {{word({u"fool"})}});
    major(15, 1, {{word({u"magician", u"magus", u"juggler"})}});
    // Two spellings: "high" and "priestess" in either order, or one word alone. A card matches
    // when any one of its spellings fits.
    major(13, 2, {{word({u"high"}), word({u"priestess"})}, {word({u"papess", u"popess"})}});
    major(10, 3, {{word({u"empress"})}});
    major(9, 4, {{word({u"emperor"})}});
    major(12, 5, {{word({u"hierophant", u"pope"})}});
    major(14, 6, {{word({u"lovers", u"lover"})}});
    major(7, 7, {{word({u"chariot"})}});
    major(4, 8, {{word({u"strength", u"fortitude"})}});
    major(1, 9, {{word({u"hermit"})}});
    // The second, one-word spelling lets "wheel" alone whole-match, besides "wheel of fortune"
    // once "of" is dropped.
    major(21, 10, {{word({u"wheel"}), word({u"fortune"})}, {word({u"wheel"})}});
    major(3, 11, {{word({u"justice"})}});
    major(11, 12, {{word({u"hanged"}), word({u"man"})}});
    major(0, 13, {{word({u"death"})}});
    major(5, 14, {{word({u"temperance"})}});
    major(8, 15, {{word({u"devil"})}});
    major(19, 16, {{word({u"tower"})}});
    major(17, 17, {{word({u"star", u"stars"})}});
    major(16, 18, {{word({u"moon"})}});
    major(18, 19, {{word({u"sun"})}});
    major(2, 20, {{word({u"judgement", u"judgment"})}});
    major(20, 21, {{word({u"world", u"universe"})}});
    // Appended after the names, a one-slot spelling of the number, so "xv" or "15" alone names The
    // Devil.
    for (int number = 0; number < 22; ++number) {
        const CardId id = kMajorByNumber[number];
        Slot numbers = NumberSlot(number);
        // Decks differ on which of Strength and Justice is 8 and which 11: either number names
        // both.
        if (number == 8 || number == 11)
            numbers = NumberSlot(8) + NumberSlot(11);
        table.spellings[id].append(Spelling{numbers});
    }
    return table;
}

const NameTable &Table()
{
    // Built on first use and kept for the whole process; initialising a function-local static runs
    // only once, even with several threads.
    static const NameTable table = MakeTable();
    return table;
}

// Compared with Split's already lower-cased words, so "The" and "OF" count as fillers too.
bool IsFiller(QStringView word) { return word == u"of" || word == u"the"; }

bool IsReversedWord(QStringView word)
{
    return word == u"reversed" || word == u"reverse" || word == u"rev" || word == u"r" || word == u"rx"
        || word == u"inverted";
}

bool IsUprightWord(QStringView word) { return word == u"upright" || word == u"up"; }

struct Words
{
    QStringList words;
    bool lastComplete = false; // the text ends in a blank or punctuation after its last word
};

// Lower case, accents dropped, every character that is neither letter nor digit a blank.
Words Split(QStringView text)
{
    Words out;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            out.words.append(std::exchange(word, QString()));
    };
    // Pure ASCII text is used as it is; only text with a character at or above 0x80 pays for the
    // decomposition.
    bool plain = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    // NFKD splits an accented letter into its base letter and combining marks, which the loop
    // drops, so "é" counts as "e"; it also turns compatibility forms into plain letters and
    // digits.
    const QString decomposed = plain ? text.toString() : text.toString().normalized(QString::NormalizationForm_KD);
    for (QChar c : decomposed) {
        // A letter or digit extends the word and clears lastComplete, a mark changes neither, and
        // anything else ends the word. So "king " gives lastComplete true, "king" gives false, and
        // an empty text gives no words and false.
        if (c.isLetterOrNumber()) {
            word.append(c.toLower());
            out.lastComplete = false;
        } else if (c.isMark()) {
            continue;
        } else {
            flush();
            out.lastComplete = true;
        }
    }
    flush();
    return out;
}

// Puts each word into a slot of the spelling of its own; true when every word found one.
// `prefixLast`: the last word needs only to begin a word of a slot left over.
bool Fits(const Spelling &spelling, const QStringList &words, bool prefixLast, bool wholeSpelling)
{
    // Each slot takes one word, so more words than slots never fit.
    if (words.size() > spelling.size())
        return false;
    // Whole mode needs one word per slot, so "king" alone does not whole-fit a minor's
    // rank-and-suit spelling.
    if (wholeSpelling && words.size() != spelling.size())
        return false;
    // Bit s marks slot s as taken. Each word takes the first free slot that lists it.
    quint32 used = 0;
    // With prefixLast the last word is held back; callers then pass at least one word, since
    // words.last() is read below.
    const qsizetype whole = prefixLast ? words.size() - 1 : words.size();
    for (qsizetype w = 0; w < whole; ++w) {
        bool found = false;
        for (qsizetype s = 0; s < spelling.size(); ++s) {
            if (!(used & (1u << s)) && spelling[s].contains(words[w])) {
                used |= 1u << s;
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    if (!prefixLast)
        return true;
    // The held-back word only has to begin some alternative of a free slot: in "king cu", "king"
    // takes the rank slot and "cu" begins "cups".
    const QString &last = words.last();
    for (qsizetype s = 0; s < spelling.size(); ++s) {
        if (used & (1u << s))
            continue;
        for (const QString &candidate : spelling[s]) {
            if (candidate.startsWith(last))
                return true;
        }
    }
    return false;
}

void SortByReadingOrder(QList<CardId> &cards)
{
    // Orders differ for every catalogue card, so the result does not depend on std::sort not being
    // stable.
    std::sort(cards.begin(), cards.end(), [](CardId a, CardId b) { return ReadingOrder(a) < ReadingOrder(b); });
}

// The cards one of whose spellings the words fit.
QList<CardId> Matching(const QStringList &words, bool prefixLast, bool wholeSpelling, const QList<CardId> &allowed)
{
    const NameTable &table = Table();
    QList<CardId> cards;
    const auto consider = [&](CardId id) {
        // The first spelling that fits adds the card once and ends its search.
        for (const Spelling &spelling : table.spellings[id]) {
            if (Fits(spelling, words, prefixLast, wholeSpelling)) {
                cards.append(id);
                return;
            }
        }
    };
    // With no allowed list, every catalogue card is tried in id order. Otherwise the allowed
    // list's own order is used, skipping ids outside the catalogue and ids already matched, so no
    // card is returned twice.
    if (allowed.isEmpty()) {
        for (CardId id = 0; id < kCardCount; ++id)
            consider(id);
    } else {
        for (CardId id : allowed) {
            if (IsCatalogueCard(id) && !cards.contains(id))
                consider(id);
        }
    }
    return cards;
}

} // namespace

// A catalogue id's place in reading order, and -1 for any other value.
int ReadingOrder(CardId id) { return IsCatalogueCard(id) ? Table().order[id] : -1; }

CardNameMatch MatchCardName(QStringView text)
{
    CardNameMatch match;
    QStringList words = Split(text).words;
    // Fillers are dropped wherever they stand, so "the king of cups" is matched as "king cups".
    words.removeIf([](const QString &w) { return IsFiller(w); });
    // One trailing orientation word is taken off, and only when another word remains, so
    // "reversed" alone stays a word to match.
    if (words.size() > 1 && IsReversedWord(words.last())) {
        match.markedReversed = true;
        words.removeLast();
    } else if (words.size() > 1 && IsUprightWord(words.last())) {
        match.markedUpright = true;
        words.removeLast();
    }
    if (words.isEmpty())
        return match;
    // Whole spellings are tried first: "8" whole-fits only Strength and Justice, while the partial
    // fallback would add the four Eights.
    QList<CardId> cards = Matching(words, false, true, {});
    if (cards.isEmpty())
        cards = Matching(words, false, false, {});
    // One card is the answer. Several become candidates in reading order, so "8" gives Strength,
    // then Justice. With none, card stays unset, though an orientation mark may still be set.
    if (cards.size() == 1) {
        match.card = cards.first();
    } else if (cards.size() > 1) {
        SortByReadingOrder(cards);
        match.candidates = cards;
    }
    return match;
}

QList<CardId> CardNameCompletions(QStringView prefix, const QList<CardId> &allowed)
{
    const Words split = Split(prefix);
    QStringList words = split.words;
    // A filler typed whole ("king of"), or begun after other words ("king o"), is passed
    // over; anywhere but at the end it is dropped outright.
    bool fillerAtEnd = false;
    // The last word counts as a filler at the end when typed whole, or when it is unfinished,
    // follows other words and begins "of" or "the": "king o" sets this, a lone "o" does not.
    if (!words.isEmpty()) {
        const QString &last = words.last();
        fillerAtEnd = IsFiller(last)
            || (!split.lastComplete && words.size() > 1
                && (QStringLiteral("of").startsWith(last) || QStringLiteral("the").startsWith(last)));
    }
    // Every word before the last with fillers removed, plus the last unless it is a whole filler:
    // "king of" gives {king}, and "king o" gives {king, o}.
    QStringList inner = words.mid(0, std::max<qsizetype>(0, words.size() - 1));
    inner.removeIf([](const QString &w) { return IsFiller(w); });
    if (!words.isEmpty() && !IsFiller(words.last()))
        inner.append(words.last());

    QList<CardId> cards;
    // With only fillers or nothing typed, every allowed card is offered, or every catalogue card
    // in id order when no list is given; these are still sorted below.
    if (inner.isEmpty()) {
        cards = allowed.isEmpty() ? QList<CardId>() : allowed;
        if (allowed.isEmpty()) {
            for (CardId id = 0; id < kCardCount; ++id)
                cards.append(id);
        }
    } else {
        // The last word is matched as a prefix only while it is unfinished and is not a complete
        // filler.
        const bool prefixLast = !split.lastComplete && !IsFiller(words.last());
        cards = Matching(inner, prefixLast, false, allowed);
        // An unfinished word that may become "of" or "the" is also tried as absent: in "king o",
        // "o" begins no suit word, and the words without it offer the four Kings.
        if (fillerAtEnd && !IsFiller(words.last())) {
            QStringList without = inner.mid(0, inner.size() - 1);
            const QList<CardId> more = without.isEmpty() ? QList<CardId>() : Matching(without, false, false, allowed);
            for (CardId id : more) {
                if (!cards.contains(id))
                    cards.append(id);
            }
        }
        // An orientation word at the end ("tower rev") completes the name before it.
        if (cards.isEmpty() && inner.size() > 1 && (IsReversedWord(inner.last()) || IsUprightWord(inner.last())))
            cards = Matching(inner.mid(0, inner.size() - 1), false, false, allowed);
    }
    // Every result, including the allowed list as given, comes back in reading order.
    SortByReadingOrder(cards);
    return cards;
}

} // namespace kesto
