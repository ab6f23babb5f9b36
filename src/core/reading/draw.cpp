/*
 * Draws an automatic cast: distinct card ids are taken from a consecutive run of the deck chosen
 * by the deck options, then each position's orientation is decided. Random fractions, event-loop
 * yields and reseeding come only through DrawHooks, and PlatformDrawHooks ties them to the
 * Platform. DrawCards must run before ChooseOrientations, which reads drawnCards to record the
 * reversed cards by id. The manual pick has its own subset and orientation rules.
 */
#include "core/reading/draw.h"

#include "core/platform/platform.h"
#include "core/reading/spreaddefinition.h"
#include <algorithm>
#include <cmath>

namespace kesto {

std::optional<DeckSubset> DeckSubsetFor(const DeckOptions &options)
{
    // Only an exact FlagTrue counts; any other nonzero value reads as not set.
    const bool minor = options.minorOnly == FlagTrue;
    const bool major = options.majorOnly == FlagTrue;
    if (minor && major)
        return std::nullopt;
    // Ids 0..21 are the major arcana and 22..77 the minor, as these subsets lay out the 78 cards.
    if (major)
        return DeckSubset{0, 22};
    if (minor)
        return DeckSubset{22, 56};
    return DeckSubset{0, 78};
}

DrawHooks PlatformDrawHooks(Platform &platform)
{
    // The lambdas hold the platform by reference, so the hooks must not outlive it.
    return DrawHooks{
        [&platform] { return platform.randomFraction(); },
        [&platform] { platform.yieldToEvents(); },
        [&platform] { platform.reseedRandom(); },
    };
}

DeckSubset ManualPickSubset(const DeckOptions &options)
{
    if (options.majorOnly == FlagTrue)
        return DeckSubset{0, 22};
    if (options.minorOnly == FlagTrue)
        return DeckSubset{22, 56};
    return DeckSubset{0, 78};
}

bool ManualPickReversed(float fraction)
{
    const double r = fraction;
    // For example 0.25 gives 2.5, which rounds to 2 and lies upright, while 0.5 gives 5, which is
    // odd and lies reversed.
    return RoundHalfEven(r * 10.0) % 2 != 0;
}

qint64 RoundHalfEven(double value)
{
    // diff lies in [0, 1); an exact half goes to the even neighbour, so 2.5 gives 2, 3.5 gives 4
    // and -0.5 gives 0.
    const double floorValue = std::floor(value);
    const double diff = value - floorValue;
    qint64 result = qint64(floorValue);
    if (diff > 0.5 || (diff == 0.5 && (result % 2 != 0)))
        ++result;
    return result;
}

CardId DrawCard(const DeckSubset &subset, const QList<qint32> &drawn, int filled, const DrawHooks &hooks)
{
    // Only the slots already filled are compared: the rest still hold 0 and would otherwise make
    // card 0 look drawn.
    const int compared = std::min<qsizetype>(filled, drawn.size());
    // Retries until an unused card comes up; when filled reaches the subset's size this never
    // ends, which DrawCards prevents by capping the count.
    for (;;) {
        if (hooks.yield)
            hooks.yield();
        const double r = hooks.nextFraction();
        // For example subset {22, 56} and r = 0.5 give 22 + floor(28) = 50.
        CardId candidate = subset.first + CardId(std::floor(r * subset.size));
        // A fraction is below 1 by contract; keep a faulty source inside the subset anyway.
        candidate = std::clamp(candidate, subset.first, subset.first + subset.size - 1);
        bool duplicate = false;
        for (int i = 0; i < compared; ++i) {
            if (drawn.at(i) == candidate) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate)
            return candidate;
    }
}

void DrawCards(CurrentReading &reading, int count, const DeckOptions &options, const DrawHooks &hooks)
{
    if (count < 0)
        return;
    reading.drawnCards = QList<qint32>(count + 1, 0);
    if (options.allowReversed == FlagTrue)
        reading.reversedCards.reset();
    // Reseeding comes after the slots are made and before any fraction is taken.
    if (hooks.reseed)
        hooks.reseed();
    const auto subset = DeckSubsetFor(options);
    // With both arcana options set, drawnCards keeps its count + 1 zeros.
    if (!subset)
        return;
    // More positions than cards could never finish; no spread asks for that.
    const int filled = std::min(count, subset->size);
    for (int i = 0; i < filled; ++i) {
        const CardId card = DrawCard(*subset, *reading.drawnCards, i, hooks);
        (*reading.drawnCards)[i] = card;
    }
}

void AppendReversed(CurrentReading &reading, CardId card)
{
    if (!IsArrayDimensioned(reading.reversedCards))
        reading.reversedCards = QList<qint32>{card};
    else
        reading.reversedCards->append(card);
}

bool ChooseOrientation(CurrentReading &reading, int count, int position, float fraction)
{
    // A fraction in [0, 1) rounds to 1 only above 0.5; exactly 0.5 rounds to the even 0 and stays
    // upright.
    const qint64 o = RoundHalfEven(double(fraction));
    // The crossing card lies sideways and is never reversed: in the built-in spreads that is
    // the second card of ten, in a user's spread every position that lies sideways.
    if (reading.userSpread) {
        // Positions are counted from 0 here, unlike LaidCard's positions, which are counted from
        // 1.
        if (position >= 0 && position < reading.userSpread->positions.size()
            && reading.userSpread->positions.at(position).sideways)
            return false;
    } else if (count == 10 && position == 1) {
        return false;
    }
    if (o != 1)
        return false;
    // The card id at the position is recorded, not the position, so reversedCards holds card ids.
    if (!reading.drawnCards || position < 0 || position >= reading.drawnCards->size())
        return false;
    AppendReversed(reading, reading.drawnCards->at(position));
    return true;
}

void ChooseOrientations(CurrentReading &reading, int count, const DrawHooks &hooks)
{
    // A fraction is taken for every position, crossing ones included, so each position always uses
    // the same fraction of the sequence.
    for (int i = 0; i < count; ++i)
        ChooseOrientation(reading, count, i, hooks.nextFraction());
}

} // namespace kesto
