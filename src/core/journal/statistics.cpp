/*
 * Measures how far chance accounts for the cards a journal's readings showed. Journal readings are
 * reduced to StatsReading records holding the valid cards, reversed flags, deck subset and each
 * card's chance of coming up reversed; these can be filtered and are then passed to
 * ComputeStatistics. It counts cards per card, per suit share, per reversal and per spread
 * position. Each count is compared against a CountDistribution: the law of a sum of independent
 * small counts, stored as distinct pmfs with multiplicities, whose tails are summed exactly when
 * cheap and by a saddlepoint approximation otherwise. Within each family of tests, Holm's
 * step-down correction decides which counts are flagged unusual, and every count gets a sentence.
 */
#include "core/journal/statistics.h"

#include "core/journal/journalstore.h"
#include "core/reading/deck.h"
#include "core/reading/spreaddefinition.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace kesto {

namespace {

// The exact sum of a tail costs about parts x (largest part + 1) x (count + 1) steps; up to
// this many it is summed exactly (a few milliseconds), beyond it the saddlepoint gives it.
constexpr double kExactWork = 1.0e5;

constexpr double kPi = 3.14159265358979323846;

// Tails go through erfc rather than one minus the CDF, so small tail probabilities are not lost to
// cancellation.
double normalUpper(double w) { return 0.5 * std::erfc(w / std::sqrt(2.0)); }
double normalLower(double w) { return 0.5 * std::erfc(-w / std::sqrt(2.0)); }
double normalDensity(double w) { return std::exp(-0.5 * w * w) / std::sqrt(2.0 * kPi); }

// Log of the binomial coefficient through lgamma, so large counts neither overflow nor need
// integers.
double logChoose(double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); }

// The number of cards of one kind among k drawn without replacement from n cards of which
// `of` are of that kind.
std::vector<double> hypergeometric(int n, int of, int k)
{
    // Entries for impossible counts (more of the kind than exist, or more of the rest than exist)
    // stay 0, and the rest are renormalised to sum to 1 against rounding in the logs. Example: n
    // 4, of 1, k 2 gives 0.5 for 0, 0.5 for 1 and 0 for 2.
    std::vector<double> pmf(size_t(k) + 1, 0.0);
    double total = 0;
    for (int i = 0; i <= k; ++i) {
        if (i > of || k - i > n - of)
            continue;
        pmf[size_t(i)] = std::exp(logChoose(of, i) + logChoose(n - of, k - i) - logChoose(n, k));
        total += pmf[size_t(i)];
    }
    for (double &p : pmf)
        p /= total;
    return pmf;
}

// Lowest index with positive probability here, highest in lastNonZero below; both give 0 for an
// all-zero pmf.
int firstNonZero(const std::vector<double> &pmf)
{
    for (size_t i = 0; i < pmf.size(); ++i)
        if (pmf[i] > 0)
            return int(i);
    return 0;
}

int lastNonZero(const std::vector<double> &pmf)
{
    for (size_t i = pmf.size(); i-- > 0;)
        if (pmf[i] > 0)
            return int(i);
    return 0;
}

QString timesText(qint64 n)
{
    return n == 1 ? QStringLiteral("1 time") : QString::number(n) + QStringLiteral(" times");
}
QString readingsText(qint64 n)
{
    return n == 1 ? QStringLiteral("1 reading") : QString::number(n) + QStringLiteral(" readings");
}

// "; about 1.4 expected by chance; unusual even allowing for 78 cards."
QString chanceText(double expected, bool unusual, const QString &allowance)
{
    // An empty allowance gives a bare "unusual"; otherwise the allowance names the family that the
    // correction covered.
    QString verdict;
    if (!unusual)
        verdict = QStringLiteral("not unusual");
    else if (allowance.isEmpty())
        verdict = QStringLiteral("unusual");
    else
        verdict = QStringLiteral("unusual even allowing for ") + allowance;
    return QStringLiteral("; about ") + QString::number(expected, 'f', 1) + QStringLiteral(" expected by chance; ")
        + verdict + QLatin1Char('.');
}

// The readings that drew k cards from the same subset: they give every card the same chance.
struct DrawKind
{
    // The subset is the contiguous range of card ids starting at first, size cards long, and k is
    // how many were drawn from it. operator< lets DrawKind key a std::map, so identical draws
    // merge into one count. chance is k/size capped at 1: the chance that any one card of the
    // subset was among the k.
    CardId first = 0;
    int size = 0;
    int k = 0;
    friend bool operator<(const DrawKind &a, const DrawKind &b)
    {
        return std::tie(a.first, a.size, a.k) < std::tie(b.first, b.size, b.k);
    }
    bool holds(CardId card) const { return card >= first && card < first + size; }
    double chance() const { return size > 0 ? std::min(1.0, double(k) / size) : 0.0; }
};

// Twice the smaller tail, capped at 1; an empty distribution gives 1, so nothing is flagged.
// Example: tails 0.02 and 0.99 give 0.04.
double twoSided(const CountDistribution &d, qint64 x)
{
    if (d.isEmpty())
        return 1.0;
    return std::min(1.0, 2.0 * std::min(d.atLeast(x), d.atMost(x)));
}

// Runs Holm over the counts' p-values and writes each decision back to the count at the same
// index; the pointers must stay valid for the call.
void setUnusual(QList<ChanceCount *> counts, double level)
{
    QList<double> p;
    for (const ChanceCount *c : counts)
        p.append(c->pValue);
    const QList<bool> rejects = HolmRejects(p, level);
    for (qsizetype i = 0; i < counts.size(); ++i)
        counts[i]->unusual = rejects.at(i);
}

} // namespace

// ---- how chance lays the cards ----

QList<double> ReversedChances(CardsCame came, bool allowReversed, const QList<bool> &sideways)
{
    // Per position: 0 when reversals are off, 0 for the sideways positions of cast readings,
    // otherwise one half; sideways positions of manual picks keep one half.
    QList<double> chances;
    chances.reserve(sideways.size());
    for (const bool side : sideways) {
        if (!allowReversed)
            chances.append(0.0);
        else if (came == CardsCame::Cast && side)
            chances.append(0.0);
        else
            chances.append(0.5);
    }
    return chances;
}

StatsReading StatsReadingFrom(const JournalReading &reading)
{
    StatsReading s;
    s.keptAt = reading.keptAt;
    s.querent = reading.strName;
    s.spreadName = reading.spreadName;
    // Either manual flag makes the whole reading a manual pick, which selects the other subset
    // rule below.
    s.came = (reading.isManualPick == FlagTrue || reading.startedByManual == FlagTrue) ? CardsCame::ManualPick
                                                                                       : CardsCame::Cast;
    const DeckOptions options{reading.minorOnly, reading.majorOnly, reading.allowReversed};
    std::optional<DeckSubset> subset;
    if (s.came == CardsCame::ManualPick)
        subset = ManualPickSubset(options);
    else
        subset = DeckSubsetFor(options);
    // With no subset the reading comes back with no cards, so ComputeStatistics skips it.
    if (!subset)
        return s;
    s.subset = *subset;

    QList<bool> sideways;
    const QList<CardId> cards = reading.reportedCards();
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const CardId card = cards.at(i);
        // Non-catalogue ids are dropped, which keeps cards, reversed and sideways aligned with
        // each other.
        if (!IsCatalogueCard(card))
            continue;
        bool side = false;
        // Sideways comes from the user spread's position, and is false past its end; without a
        // user spread, only the second card of a ten-card reading counts as sideways.
        if (reading.userSpread)
            side = i < reading.userSpread->positions.size() && reading.userSpread->positions.at(i).sideways;
        else
            side = reading.cardCount == 10 && i == 1;
        s.cards.append(card);
        s.reversed.append(IsInArray(card, reading.reversedCards));
        sideways.append(side);
    }
    s.reversedChance = ReversedChances(s.came, reading.allowReversed == FlagTrue, sideways);
    return s;
}

QList<StatsReading> LoadStatsReadings(JournalStore &store)
{
    QList<StatsReading> readings;
    const QList<JournalReading> casts = store.casts();
    readings.reserve(casts.size());
    for (const JournalReading &cast : casts) {
        readings.append(StatsReadingFrom(cast));
        // Converted to local time, so the date filter and the monthly buckets use local calendar
        // days.
        readings.last().keptAt = cast.keptAt.toLocalTime();
    }
    return readings;
}

QList<StatsReading> FilterReadings(const QList<StatsReading> &readings, const StatsFilter &filter)
{
    // Empty or invalid criteria pass every reading; the querent matches case-insensitively, the
    // spread name exactly, and from and to are inclusive days.
    QList<StatsReading> kept;
    for (const StatsReading &r : readings) {
        if (!filter.querent.isEmpty() && r.querent.compare(filter.querent, Qt::CaseInsensitive) != 0)
            continue;
        const QDate day = r.keptAt.date();
        if (filter.from.isValid() && day < filter.from)
            continue;
        if (filter.to.isValid() && day > filter.to)
            continue;
        if (!filter.spreadName.isEmpty() && r.spreadName != filter.spreadName)
            continue;
        if (!filter.came.isEmpty() && !filter.came.contains(r.came))
            continue;
        kept.append(r);
    }
    return kept;
}

// ---- the distribution of a count ----

void CountDistribution::addBernoulli(double p, qint64 times)
{
    // The probability is clamped into [0, 1] and added as the two-point pmf {1 - p, p}.
    p = std::clamp(p, 0.0, 1.0);
    addPart({1.0 - p, p}, times);
}

void CountDistribution::addPart(const std::vector<double> &pmf, qint64 times)
{
    if (times <= 0 || pmf.empty())
        return;
    // Parts are keyed by their whole pmf, so repeats of the same pmf only raise its multiplicity:
    // adding three and then two Bernoulli(0.5) copies leaves one entry with 5.
    m_parts[pmf] += times;
}

// Sum over parts of multiplicity times the part's mean; for example, Bernoulli(3/78) ten times
// gives about 0.38.
double CountDistribution::mean() const
{
    double sum = 0;
    for (const auto &[pmf, times] : m_parts) {
        double m = 0;
        for (size_t i = 0; i < pmf.size(); ++i)
            m += double(i) * pmf[i];
        sum += double(times) * m;
    }
    return sum;
}

// Variances add because the parts are independent; the max(0) keeps rounding from making a part's
// variance negative.
double CountDistribution::variance() const
{
    double sum = 0;
    for (const auto &[pmf, times] : m_parts) {
        double m = 0, m2 = 0;
        for (size_t i = 0; i < pmf.size(); ++i) {
            m += double(i) * pmf[i];
            m2 += double(i) * double(i) * pmf[i];
        }
        sum += double(times) * std::max(0.0, m2 - m * m);
    }
    return sum;
}

// Largest attainable sum: every copy at its highest possible count.
qint64 CountDistribution::maximum() const
{
    qint64 sum = 0;
    for (const auto &[pmf, times] : m_parts)
        sum += times * lastNonZero(pmf);
    return sum;
}

bool CountDistribution::isExactFor(qint64 x) const
{
    double work = 0;
    for (const auto &[pmf, times] : m_parts)
        work += double(times) * double(pmf.size());
    // Work is estimated as total pmf entries times (x + 2). Example: 1000 Bernoulli parts give
    // 2000 entries, so x 48 gives 2000 x 50 = 1e5 and is summed exactly, while x 49 goes to the
    // saddlepoint.
    return work * double(std::max<qint64>(x, 0) + 2) <= kExactWork;
}

std::vector<double> CountDistribution::cappedMass(qint64 cap) const
{
    // Convolves the copies one at a time, with the last bucket absorbing all mass at or above cap.
    // back() is therefore P(X >= cap), and the vector stays cap + 1 long however many parts are
    // added.
    std::vector<double> mass(size_t(cap) + 1, 0.0);
    mass[0] = 1.0;
    std::vector<double> next(mass.size());
    for (const auto &[pmf, times] : m_parts) {
        for (qint64 t = 0; t < times; ++t) {
            std::fill(next.begin(), next.end(), 0.0);
            // Mass already at the cap stays there, since adding a count never lowers the sum.
            next[size_t(cap)] = mass[size_t(cap)];
            for (qint64 s = 0; s < cap; ++s) {
                const double here = mass[size_t(s)];
                if (here == 0)
                    continue;
                for (size_t i = 0; i < pmf.size(); ++i)
                    next[size_t(std::min<qint64>(s + qint64(i), cap))] += here * pmf[i];
            }
            mass.swap(next);
        }
    }
    return mass;
}

double CountDistribution::exactAtLeast(qint64 x) const
{
    // Certain below 1 and impossible past maximum(), both without summing.
    if (x <= 0)
        return 1.0;
    if (x > maximum())
        return 0.0;
    return std::clamp(cappedMass(x).back(), 0.0, 1.0);
}

double CountDistribution::exactAtMost(qint64 x) const
{
    if (x < 0)
        return 0.0;
    if (x >= maximum())
        return 1.0;
    // Capping at x + 1 and dropping that last bucket leaves exactly P(X <= x).
    const std::vector<double> mass = cappedMass(x + 1);
    return std::clamp(std::accumulate(mass.begin(), mass.end() - 1, 0.0), 0.0, 1.0);
}

CountDistribution::Cumulants CountDistribution::cumulantsAt(double s) const
{
    // Evaluates the cumulant generating function K(s) and its first two derivatives. Per part, it
    // takes the log of sum q_i e^(s i) and the mean and variance of the pmf tilted by e^(s i),
    // each scaled by the part's multiplicity and summed.
    Cumulants c;
    for (const auto &[pmf, times] : m_parts) {
        // log sum q_i e^(s i), kept in range by taking out the largest term.
        double top = -HUGE_VAL;
        for (size_t i = 0; i < pmf.size(); ++i)
            if (pmf[i] > 0)
                top = std::max(top, std::log(pmf[i]) + s * double(i));
        double s0 = 0, s1 = 0, s2 = 0;
        for (size_t i = 0; i < pmf.size(); ++i) {
            if (pmf[i] <= 0)
                continue;
            const double e = std::exp(std::log(pmf[i]) + s * double(i) - top);
            s0 += e;
            s1 += double(i) * e;
            s2 += double(i) * double(i) * e;
        }
        const double m1 = s1 / s0;
        c.k0 += double(times) * (top + std::log(s0));
        c.k1 += double(times) * m1;
        c.k2 += double(times) * std::max(0.0, s2 / s0 - m1 * m1);
    }
    return c;
}

// The Lugannani-Rice saddlepoint formula with the continuity correction for counts (Daniels,
// 1987): the tail is read at half a step inside it, x - 1/2 for P(X >= x), x + 1/2 for
// P(X <= x). Its relative error in the tail stays within a few per cent for sums of many
// independent small counts, far out into the tail where a normal approximation is off by
// orders of magnitude; the tests check it against the exact sum.
double CountDistribution::saddlepointTail(qint64 x, bool upper) const
{
    const double target = upper ? double(x) - 0.5 : double(x) + 0.5;
    // Solve K'(s) = target; K' grows with s. Bracket, then Newton kept inside the bracket.
    double lo = -1, hi = 1;
    // Widens the bracket by doubling until K'(lo) <= target <= K'(hi), at most 200 times each way.
    for (int i = 0; i < 200 && cumulantsAt(lo).k1 > target; ++i)
        lo *= 2;
    for (int i = 0; i < 200 && cumulantsAt(hi).k1 < target; ++i)
        hi *= 2;
    double s = 0;
    for (int i = 0; i < 200; ++i) {
        const Cumulants c = cumulantsAt(s);
        const double f = c.k1 - target;
        // Each iterate tightens the bracket by the sign of K'(s) - target. A Newton step that
        // leaves the bracket, or a zero variance, falls back to bisection.
        if (f > 0)
            hi = s;
        else
            lo = s;
        double step = c.k2 > 0 ? f / c.k2 : 0;
        double next = s - step;
        if (!(next > lo && next < hi) || c.k2 <= 0)
            next = 0.5 * (lo + hi);
        // Stops once the step is below a relative 1e-13.
        if (std::abs(next - s) < 1e-13 * std::max(1.0, std::abs(s))) {
            s = next;
            break;
        }
        s = next;
    }
    const Cumulants c = cumulantsAt(s);
    // w is the signed root of 2(s t - K(s)), clamped at 0 against rounding; u uses 2 sinh(s/2) in
    // place of s, the continuity-corrected form for integer counts.
    const double inner = std::max(0.0, s * target - c.k0);
    const double w = (s >= 0 ? 1.0 : -1.0) * std::sqrt(2.0 * inner);
    const double u = 2.0 * std::sinh(s / 2.0) * std::sqrt(c.k2);
    double p;
    if (std::abs(w) < 1e-6 || std::abs(u) < 1e-12) {
        // At the mean itself the formula's two terms cancel; the tail there is about one half.
        p = 0.5;
    } else if (upper) {
        p = normalUpper(w) + normalDensity(w) * (1.0 / u - 1.0 / w);
    } else {
        p = normalLower(w) + normalDensity(w) * (1.0 / w - 1.0 / u);
    }
    return std::clamp(p, 0.0, 1.0);
}

double CountDistribution::approxAtLeast(qint64 x) const
{
    // Lowest attainable sum, with every copy at its lowest possible count; at or below it the tail
    // is certain.
    qint64 lowest = 0;
    for (const auto &[pmf, times] : m_parts)
        lowest += times * firstNonZero(pmf);
    if (x <= lowest)
        return 1.0;
    if (x > maximum())
        return 0.0;
    // The saddlepoint is read on the far side of the mean: directly when x - 1/2 is at or above
    // it, otherwise as 1 - P(X <= x - 1).
    if (double(x) - 0.5 >= mean())
        return saddlepointTail(x, true);
    return std::clamp(1.0 - saddlepointTail(x - 1, false), 0.0, 1.0);
}

double CountDistribution::approxAtMost(qint64 x) const
{
    qint64 lowest = 0;
    for (const auto &[pmf, times] : m_parts)
        lowest += times * firstNonZero(pmf);
    if (x < lowest)
        return 0.0;
    if (x >= maximum())
        return 1.0;
    // Mirror of approxAtLeast: taken directly when x + 1/2 is at or below the mean, otherwise as 1
    // - P(X >= x + 1).
    if (double(x) + 0.5 <= mean())
        return saddlepointTail(x, false);
    return std::clamp(1.0 - saddlepointTail(x + 1, true), 0.0, 1.0);
}

// Exact when cheap, checked at the cap that each exact sum would use: x for atLeast, x + 1 for
// atMost.
double CountDistribution::atLeast(qint64 x) const { return isExactFor(x) ? exactAtLeast(x) : approxAtLeast(x); }

double CountDistribution::atMost(qint64 x) const { return isExactFor(x + 1) ? exactAtMost(x) : approxAtMost(x); }

QList<bool> HolmRejects(const QList<double> &pValues, double level)
{
    // Holm's step-down: p-values in ascending order, the one at rank r compared with level / (m -
    // r), stopping at the first that fails so that all later ones stay unflagged. Example at level
    // 0.05: for 0.03 and 0.04, 0.03 exceeds 0.05 / 2, so neither is flagged though both are below
    // 0.05. A NaN fails the test and stops it, and the stable sort keeps equal p-values in input
    // order.
    const qsizetype m = pValues.size();
    QList<qsizetype> order(m);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return pValues[a] < pValues[b]; });
    QList<bool> rejects(m, false);
    for (qsizetype rank = 0; rank < m; ++rank) {
        const qsizetype i = order[rank];
        if (!(pValues[i] <= level / double(m - rank)))
            break;
        rejects[i] = true;
    }
    return rejects;
}

// ---- the cards ----

int CardSuit(CardId card)
{
    // Built once, from card names: ids below kMajorArcanaCount get -1, the rest 0 to 2 by name
    // ending, and anything else 3. Non-catalogue ids also give -1, the same as the major arcana.
    static const QList<int> suits = [] {
        QList<int> s;
        for (CardId c = 0; c < kCardCount; ++c) {
            const QString name = CardName(c);
            if (c < kMajorArcanaCount)
                s.append(-1);
            else if (name.endsWith(QLatin1String("Cups")))
                s.append(0);
            else if (name.endsWith(QLatin1String("Pentacles")))
                s.append(1);
            else if (name.endsWith(QLatin1String("Swords")))
                s.append(2);
            else
                s.append(3);
        }
        return s;
    }();
    return IsCatalogueCard(card) ? suits.at(card) : -1;
}

QString SuitName(int suit)
{
    // Any number other than 0 to 3, including -1, names the major arcana.
    switch (suit) {
    case 0:
        return QStringLiteral("Cups");
    case 1:
        return QStringLiteral("Pentacles");
    case 2:
        return QStringLiteral("Swords");
    case 3:
        return QStringLiteral("Wands");
    default:
        return QStringLiteral("Major arcana");
    }
}

QStringList Statistics::cardSentences() const
{
    // Too few readings give only the explanation. Otherwise cards that no reading could show and
    // that never came up are left out, and the rest are ordered by ascending p-value, ties in card
    // order.
    if (tooFew)
        return {tooFewSentence};
    QList<const CardCount *> ranked;
    for (const CardCount &c : perCard)
        if (c.expected > 0 || c.observed > 0)
            ranked.append(&c);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const CardCount *a, const CardCount *b) { return a->pValue < b->pValue; });
    QStringList lines;
    for (const CardCount *c : ranked)
        lines.append(c->sentence);
    return lines;
}

Statistics ComputeStatistics(const QList<StatsReading> &readings, double level)
{
    Statistics st;
    // Per-card totals over every reading.
    qint64 observed[kCardCount] = {};
    // Readings per distinct draw, with k the count of valid cards drawn; each card's expectation
    // is built from these.
    std::map<DrawKind, qint64> kinds;
    CountDistribution reversedChance;
    qint64 reversedSeen = 0;

    struct PositionData
    {
        std::map<DrawKind, qint64> kinds; // k is 1: one card in the position
        qint64 observed[kCardCount] = {};
        qint64 readings = 0;
    };
    // Per spread name, per position.
    QHash<QString, QList<PositionData>> positions;
    QStringList spreadOrder;
    // Cards per reversal chance, merged after the loop into one Bernoulli part per distinct
    // chance.
    std::map<double, qint64> reversedParts;

    for (const StatsReading &r : readings) {
        int valid = 0;
        const qsizetype n = r.cards.size();
        QList<PositionData> *spread = nullptr;
        for (qsizetype i = 0; i < n; ++i) {
            const CardId card = r.cards.at(i);
            if (!IsCatalogueCard(card))
                continue;
            ++valid;
            ++observed[card];
            if (i < r.reversed.size() && r.reversed.at(i))
                ++reversedSeen;
            // A missing chance counts as 0.
            reversedParts[i < r.reversedChance.size() ? r.reversedChance.at(i) : 0.0] += 1;
            // The spread's position list is looked up on the first valid card, so a reading with
            // none creates no entry; spreadOrder keeps first-seen order for the output.
            if (!spread) {
                auto it = positions.find(r.spreadName);
                if (it == positions.end()) {
                    it = positions.insert(r.spreadName, {});
                    spreadOrder.append(r.spreadName);
                }
                spread = &it.value();
            }
            if (spread->size() <= i)
                spread->resize(i + 1);
            PositionData &pos = (*spread)[i];
            ++pos.readings;
            // A position holds one card, so its draw has k = 1 and chance 1 / subset size.
            ++pos.kinds[DrawKind{r.subset.first, r.subset.size, 1}];
            ++pos.observed[card];
        }
        // A reading with no valid card counts toward nothing below.
        if (valid == 0)
            continue;
        ++st.readings;
        st.cards += valid;
        ++kinds[DrawKind{r.subset.first, r.subset.size, valid}];

        // Months are keyed by their first day, in local time.
        MonthCount &month = st.perMonth[QDate(r.keptAt.date().year(), r.keptAt.date().month(), 1)];
        ++month.readings;
        for (const CardId card : r.cards) {
            if (!IsCatalogueCard(card))
                continue;
            ++month.cards;
            const int suit = CardSuit(card);
            if (suit < 0)
                ++month.majors;
            else
                ++month.suits[suit];
        }
    }
    for (const auto &[chance, times] : reversedParts)
        reversedChance.addBernoulli(chance, times);

    // Each card: how often, against the sum of its chances k/n over the readings that could
    // have shown it.
    QList<ChanceCount *> family;
    double expectedSum = 0;
    double bestLeast = 1.0;
    st.perCard.resize(kCardCount);
    for (CardId c = 0; c < kCardCount; ++c) {
        CountDistribution d;
        qint64 possible = 0;
        double logLeast = 0; // log of the chance that it came up in every reading that could show it
        for (const auto &[kind, times] : kinds) {
            if (!kind.holds(c))
                continue;
            d.addBernoulli(kind.chance(), times);
            possible += times;
            // The chance is positive here, because holds needs size > 0 and every stored k is at
            // least 1.
            logLeast += double(times) * std::log(kind.chance());
        }
        CardCount &cc = st.perCard[c];
        cc.card = c;
        cc.observed = observed[c];
        cc.expected = d.mean();
        // Only cards seen at least once get a tail; unseen ones have p 1.
        cc.pValue = cc.observed > 0 ? d.atLeast(cc.observed) : 1.0;
        // Only cards that some reading could show join the Holm family, and only their
        // expectations feed the per-card average.
        if (possible > 0) {
            family.append(&cc);
            expectedSum += cc.expected;
            // bestLeast becomes the smallest p-value any card could reach, by coming up every time
            // it could.
            bestLeast = std::min(bestLeast, std::exp(logLeast));
        }
    }
    setUnusual(family, level);
    const QString cardsAllowed = QString::number(family.size()) + QStringLiteral(" cards");
    for (CardCount &cc : st.perCard)
        cc.sentence = CardName(cc.card) + QStringLiteral(": ") + timesText(cc.observed) + QStringLiteral(" in ")
            + readingsText(st.readings) + chanceText(cc.expected, cc.unusual, cardsAllowed);

    // Too few: no card could be told from chance even if it came up every time it could, or
    // each card is expected less than once.
    const double expectedPerCard = family.isEmpty() ? 0.0 : expectedSum / double(family.size());
    // Too few when even that best p-value misses Holm's first threshold, level / m, or when the
    // average expectation is under one. Example: three full-deck readings of 10 cards at level
    // 0.05 give a best p of (10/78)^3, about 0.0021, which is above 0.05 / 78, about 0.00064, and
    // each card is expected only 0.38 times.
    st.tooFew = family.isEmpty() || expectedPerCard < 1.0 || bestLeast > level / double(family.size());
    if (st.tooFew)
        st.tooFewSentence = QStringLiteral("Too few readings to tell a pattern from chance: ")
            + readingsText(st.readings) + QStringLiteral(", each card expected about ")
            + QString::number(expectedPerCard, 'f', 1) + QStringLiteral(" times by chance.");

    // The major arcana's and each suit's share: the number of such cards among k drawn from
    // a subset of n holding m of them, summed over the readings.
    QList<ChanceCount *> shareFamily;
    // Slot kind + 1: 0 for the major arcana, 1 to 4 for the suits in SuitName's order.
    st.shares.resize(5);
    for (int kind = -1; kind < 4; ++kind) {
        CountDistribution d;
        for (const auto &[draw, times] : kinds) {
            int of = 0;
            // Counts how many cards of this kind the draw's subset holds.
            for (CardId c = draw.first; c < draw.first + draw.size; ++c)
                if (CardSuit(c) == kind)
                    ++of;
            // k is capped at the subset's size, since the draw is without replacement.
            d.addPart(hypergeometric(draw.size, of, std::min(draw.k, draw.size)), times);
        }
        qint64 seen = 0;
        for (CardId c = 0; c < kCardCount; ++c)
            if (CardSuit(c) == kind)
                seen += observed[c];
        ShareCount &share = st.shares[kind + 1];
        share.label = SuitName(kind);
        share.observed = seen;
        share.total = st.cards;
        share.expected = d.mean();
        // Two-sided, since a share can be unusually high or low.
        share.pValue = twoSided(d, seen);
        shareFamily.append(&share);
    }
    setUnusual(shareFamily, level);
    for (ShareCount &share : st.shares)
        share.sentence = share.label + QStringLiteral(": ") + QString::number(share.observed) + QStringLiteral(" of ")
            + QString::number(share.total) + QStringLiteral(" cards")
            + chanceText(share.expected, share.unusual, QStringLiteral("5 shares"));

    st.reversed.label = QStringLiteral("Reversed cards");
    st.reversed.observed = reversedSeen;
    st.reversed.total = st.cards;
    st.reversed.expected = reversedChance.mean();
    st.reversed.pValue = twoSided(reversedChance, reversedSeen);
    // A single test, so it has no correction: compared with level directly and given no allowance.
    st.reversed.unusual = st.reversed.pValue <= level;
    st.reversed.sentence = st.reversed.label + QStringLiteral(": ") + QString::number(reversedSeen)
        + QStringLiteral(" of ") + QString::number(st.cards) + QStringLiteral(" cards")
        + chanceText(st.reversed.expected, st.reversed.unusual, QString());

    // By position: within one spread, every card in every position is one look.
    for (const QString &name : std::as_const(spreadOrder)) {
        // One Holm family per spread, in the order the spreads first appeared.
        const QList<PositionData> &spread = positions[name];
        QList<double> pValues;
        QList<PositionCount> rows;
        qint64 looks = 0;
        for (qsizetype i = 0; i < spread.size(); ++i) {
            const PositionData &pos = spread.at(i);
            for (CardId c = 0; c < kCardCount; ++c) {
                CountDistribution d;
                for (const auto &[kind, times] : pos.kinds)
                    if (kind.holds(c))
                        d.addBernoulli(kind.chance(), times);
                // No reading of this position could show the card, so it is not a look.
                if (d.isEmpty())
                    continue;
                ++looks;
                // An unseen card counts as a look but gets no row.
                if (pos.observed[c] == 0)
                    continue;
                PositionCount row;
                row.spreadName = name;
                row.position = int(i) + 1;
                row.card = c;
                row.readings = pos.readings;
                row.observed = pos.observed[c];
                row.expected = d.mean();
                row.pValue = d.atLeast(row.observed);
                rows.append(row);
                pValues.append(row.pValue);
            }
        }
        // The unseen cards' p-values are all 1: they count as looks but can never be flagged.
        while (pValues.size() < looks)
            pValues.append(1.0);
        // Rows were appended in step with their p-values before the padding, so reject j belongs
        // to row j.
        const QList<bool> rejects = HolmRejects(pValues, level);
        const QString allowance = QString::number(looks) + QStringLiteral(" cards and positions");
        for (qsizetype j = 0; j < rows.size(); ++j) {
            PositionCount &row = rows[j];
            row.unusual = rejects.at(j);
            row.sentence = CardName(row.card) + QStringLiteral(" in position ") + QString::number(row.position)
                + QStringLiteral(" of ") + name + QStringLiteral(": ") + timesText(row.observed)
                + QStringLiteral(" in ") + readingsText(row.readings)
                + chanceText(row.expected, row.unusual, allowance);
            st.perPosition.append(row);
        }
    }
    return st;
}

} // namespace kesto
