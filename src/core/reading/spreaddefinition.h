#pragma once
#include "core/reading/currentreading.h"
#include "core/reading/spreads.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace kesto {

// A spread lays at most the whole deck.
inline constexpr int kMaxSpreadPositions = 78;
// The designer moves positions on a grid of this many twips.
inline constexpr int kSpreadGridTwips = 100;
// The longest list name and description a spread may carry, in characters.
inline constexpr int kMaxSpreadNameLength = 80;
inline constexpr int kMaxSpreadTextLength = 4000;

// One position of a spread as data: what the report prints above the card that lies there,
// and where and how the card lies on the table.
struct SpreadPlace
{
    QString title;
    QString meaning;
    PositionJoin join = PositionJoin::Below;
    QPoint originTwips; // the card box's top-left corner from the table's client area
    bool sideways = false; // the card lies turned a quarter, as the Celtic Cross's crossing card

    // The box the card covers in twips: the card picture's size, on its side when sideways.
    QRect boxTwips() const;
    // The title as an inline join prints it before the meaning: the built-in spreads' inline
    // titles end in blanks, and a user's title that does not gets two.
    QString reportTitle() const;

    friend bool operator==(const SpreadPlace &, const SpreadPlace &) = default;
};

// A spread as data: one of the eight built into Kesto (read-only) or one of the user's own.
struct SpreadDefinition
{
    QString listName;
    QString description;
    QList<SpreadPlace> positions; // position p (counted from 1) is positions[p - 1]
    // Set for the eight built-in spreads: their place in the spread list.
    std::optional<SpreadIndex> builtIn;

    bool isBuiltIn() const { return builtIn.has_value(); }
    int cardCount() const { return int(positions.size()); }
    // The box of position 1.. in twips; null outside the positions.
    QRect boxTwips(int position) const;
    // The smallest rectangle holding every box; null without positions.
    QRect extentTwips() const;

    friend bool operator==(const SpreadDefinition &, const SpreadDefinition &) = default;
};

// The eight built-in spreads in list order, with their texts, places and turns.
const QList<SpreadDefinition> &BuiltInSpreads();
// One built-in spread; nullptr for an index outside 0 to 7.
const SpreadDefinition *BuiltInSpread(SpreadIndex index);

// What keeps a spread from being saved.
enum class SpreadProblem {
    None,
    EmptyName, // the list name is empty or only blanks
    NameTooLong,
    NameTaken, // a built-in or another user spread has this name (case and outer blanks aside)
    NoPositions,
    TooManyPositions, // more than kMaxSpreadPositions
    TextTooLong, // the description or a position's title or meaning
};

struct SpreadCheck
{
    SpreadProblem problem = SpreadProblem::None;
    QString message; // one sentence for the user, empty when there is no problem
    int position = 0; // the position (counted from 1) a text problem is in, else 0

    bool ok() const { return problem == SpreadProblem::None; }
};

// Whether a user spread can be saved beside the others (the built-in ones are always
// checked against; `others` are the user's other spreads, without this one).
SpreadCheck CheckSpread(const SpreadDefinition &spread, const QList<SpreadDefinition> &others);
// The same checks without the name's clash with other spreads: what any spread Kesto keeps or
// reads from a file must pass, whatever else is defined.
SpreadCheck CheckSpreadLimits(const SpreadDefinition &spread);

// The name itself when no built-in spread and none of `others` bears it (case and outer blanks
// aside), else the first free one of "name (2)", "name (3)" ...; shortened where needed so that
// it stays within kMaxSpreadNameLength.
QString FreeSpreadName(const QString &name, const QList<SpreadDefinition> &others);

// The place on the grid nearest a point, clamped so the box stays on the table's positive
// quarter (coordinates 0 or more).
QPoint SnapToGrid(QPoint twips);

} // namespace kesto
