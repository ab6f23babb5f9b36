/*
 * Helpers for card arrays that may be erased and for the date of birth text, plus the two steps
 * that either move the spread screen's published values into the cast or put the cast back to its
 * state of no cast.
 */
#include "core/reading/currentreading.h"

namespace kesto {

bool IsArrayDimensioned(const CardArray &array) { return array.has_value(); }

// An erased array holds no value at all, so every lookup in it is false.
bool IsInArray(qint32 value, const CardArray &array)
{
    if (!IsArrayDimensioned(array))
        return false;
    for (qint32 v : *array) {
        if (v == value)
            return true;
    }
    return false;
}

QString DateOfBirthText(const QString &month, const QString &date, const QString &year)
{
    // Only all three prompts together give empty text; one filled field still gives for example
    // "Month 5, Year".
    if (month == QLatin1String("Month") && date == QLatin1String("Date") && year == QLatin1String("Year"))
        return QString();
    return month + QLatin1Char(' ') + date + QStringLiteral(", ") + year;
}

void CurrentReading::takeSpreadChoice()
{
    spreadName = card;
    cardCount = no;
    minorOnly = lboo;
    majorOnly = hboo;
    allowReversed = rboo;
    userSpread = chosenUserSpread;
}

void CurrentReading::resetCast()
{
    isManualPick = FlagFalse;
    drawnCards.reset();
    reversedCards.reset();
    startedByAutoCast = FlagFalse;
    startedByManual = FlagFalse;
    startedByOwnDeck = FlagFalse;
    userSpread.reset();
    spreadName = QStringLiteral("-1");
    cardCount = -1;
    minorOnly = FlagFalse;
    majorOnly = FlagFalse;
    allowReversed = FlagFalse;
}

} // namespace kesto
