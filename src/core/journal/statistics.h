#pragma once
#include "core/reading/currentreading.h"
#include "core/reading/draw.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <map>
#include <vector>

namespace kesto {

struct JournalReading;

// How the cards of a reading came.
enum class CardsCame { Cast, ManualPick, OwnDeck };

// One kept reading as the statistics see it: which card lay in each position, which way up,
// and what chance alone would have given.
struct StatsReading
{
    QDateTime keptAt;
    QString querent;
    QString spreadName;
    CardsCame came = CardsCame::Cast;
    // The part of the deck the cards came from; each of its cards had the same chance.
    DeckSubset subset{0, 78};
    // The card of each position, in position order.
    QList<CardId> cards;
    // Whether the card of each position lay reversed.
    QList<bool> reversed;
    // The chance that chance alone lays the card of each position reversed.
    QList<double> reversedChance;
};

// The chance of each position's card lying reversed, from how the cards came and the options:
// none without reversed cards allowed; a cast decides each position by one fraction above
// one half (sideways positions are never reversed: position 2 of the built-in ten-card spread,
// each sideways position of a user's spread); a manual pick rounds ten times a fraction and
// reverses on an odd result, which is one half for every position; a physical deck is taken
// to turn either way with one half.
QList<double> ReversedChances(CardsCame came, bool allowReversed, const QList<bool> &sideways);

// A kept reading as the statistics see it; a reading without a subset (both arcana options on
// a cast) gives no cards.
StatsReading StatsReadingFrom(const JournalReading &reading);

class JournalStore;
// Every kept reading as the statistics see it, oldest first, its time in local time.
QList<StatsReading> LoadStatsReadings(JournalStore &store);

// Which readings to look at; empty or invalid members narrow nothing.
struct StatsFilter
{
    QString querent; // exact name, case aside
    QDate from; // kept on or after, local date
    QDate to; // kept on or before, local date
    QString spreadName;
    QList<CardsCame> came; // any of these; empty is all
};
QList<StatsReading> FilterReadings(const QList<StatsReading> &readings, const StatsFilter &filter);

// The distribution of a count made of many independent parts: each part is a small count
// 0..k with its own probabilities, and parts of the same distribution are kept once with how
// many times they occur. Gives the tails exactly where the work is small and by a saddlepoint
// approximation where it is not.
class CountDistribution
{
public:
    // A part that is 1 with probability p and 0 otherwise, `times` times over.
    void addBernoulli(double p, qint64 times = 1);
    // A part with probabilities pmf[0..k], `times` times over.
    void addPart(const std::vector<double> &pmf, qint64 times = 1);

    double mean() const;
    double variance() const;
    qint64 maximum() const;
    bool isEmpty() const { return m_parts.empty(); }

    // P(count >= x) and P(count <= x), by the exact sum where its work is small, else by the
    // saddlepoint approximation.
    double atLeast(qint64 x) const;
    double atMost(qint64 x) const;
    // The two methods on their own, for checking one against the other.
    double exactAtLeast(qint64 x) const;
    double exactAtMost(qint64 x) const;
    double approxAtLeast(qint64 x) const;
    double approxAtMost(qint64 x) const;
    // Whether atLeast/atMost(x) sum exactly.
    bool isExactFor(qint64 x) const;

private:
    // Probabilities of counts 0..cap-1 and, at cap, of everything at or above it.
    std::vector<double> cappedMass(qint64 cap) const;
    struct Cumulants
    {
        double k0 = 0, k1 = 0, k2 = 0;
    };
    Cumulants cumulantsAt(double s) const;
    // P(count >= x) for x above the mean (upper) or P(count <= x) below it (lower).
    double saddlepointTail(qint64 x, bool upper) const;

    std::map<std::vector<double>, qint64> m_parts;
};

// Marks which of the p-values stay below the level after Holm's step-down correction for
// having looked at all of them.
QList<bool> HolmRejects(const QList<double> &pValues, double level);

// How one count stands against chance.
struct ChanceCount
{
    qint64 observed = 0;
    double expected = 0;
    // The probability of a count at least as far from the expected one by chance: one-sided
    // (at least as large) for a card, two-sided for a share.
    double pValue = 1;
    bool unusual = false;
    QString sentence;
};

struct CardCount : ChanceCount
{
    CardId card = 0;
};

struct ShareCount : ChanceCount
{
    QString label; // "Major arcana", "Cups", ... "Reversed cards"
    qint64 total = 0; // cards the share is of
};

struct PositionCount : ChanceCount
{
    QString spreadName;
    int position = 1; // counted from 1
    CardId card = 0;
    qint64 readings = 0; // readings that had the position
};

// Counts per month, for the charts over time.
struct MonthCount
{
    qint64 readings = 0;
    qint64 cards = 0;
    qint64 majors = 0;
    qint64 suits[4] = {0, 0, 0, 0}; // Cups, Pentacles, Swords, Wands
};

struct Statistics
{
    qint64 readings = 0;
    qint64 cards = 0;
    // Too few readings to tell a pattern from chance: no ranking is offered.
    bool tooFew = true;
    QString tooFewSentence;
    QList<CardCount> perCard; // the 78 cards in catalogue order
    QList<ShareCount> shares; // major arcana, then the suits
    ShareCount reversed;
    QList<PositionCount> perPosition; // only cards that came up in a position
    QMap<QDate, MonthCount> perMonth; // keyed by the first day of the month, local time

    // The sentences a reader sees: the too-few sentence alone, or every card's sentence, the
    // least likely by chance first.
    QStringList cardSentences() const;
};

// The false-alarm rate the corrections hold to.
inline constexpr double kStatsLevel = 0.05;

Statistics ComputeStatistics(const QList<StatsReading> &readings, double level = kStatsLevel);

// 0 Cups, 1 Pentacles, 2 Swords, 3 Wands; -1 for a major arcana card.
int CardSuit(CardId card);
QString SuitName(int suit);

} // namespace kesto
