/*
 * Turns spreads into editable data and checks user spreads before they are kept. The built-in
 * spreads are built on the first call of BuiltInSpreads, by pairing each Spread's position texts
 * with its layout table entry, so their boxes come from the same LayoutBoxSizeTwips as user
 * positions. CheckSpreadLimits tests a spread on its own, CheckSpread adds the clash of its name
 * with the built-ins and the given others, and FreeSpreadName numbers a name until it clashes with
 * none. Names are compared after trimming and case folding. SnapToGrid rounds designer coordinates
 * onto the grid.
 */
#include "core/reading/spreaddefinition.h"

#include "core/reading/layouts.h"

#include <algorithm>
#include <cmath>

namespace kesto {

namespace {

QList<SpreadDefinition> buildBuiltIns()
{
    QList<SpreadDefinition> spreads;
    spreads.reserve(kSpreadCount);
    // boxes[i] indexes the layout span directly, so each built-in spread must have no more
    // positions than its layout table.
    for (SpreadIndex index = 0; index < kSpreadCount; ++index) {
        const Spread *spread = SpreadByIndex(index);
        const auto boxes = LayoutPositions(index);
        SpreadDefinition definition;
        definition.listName = spread->listName;
        definition.description = spread->description;
        // builtIn records the list index, which marks the definition as read-only.
        definition.builtIn = index;
        for (int i = 0; i < spread->positions.size(); ++i) {
            const SpreadPosition &text = spread->positions.at(i);
            const LayoutPosition &box = boxes[std::size_t(i)];
            definition.positions.append(
                SpreadPlace{text.title, text.meaning, text.join, QPoint(box.left, box.top), box.quarterTurned});
        }
        spreads.append(std::move(definition));
    }
    return spreads;
}

// Trimming and folding make "  Celtic cross " and "CELTIC CROSS" one name.
QString folded(const QString &name) { return name.trimmed().toCaseFolded(); }

SpreadCheck problem(SpreadProblem problem, const QString &message, int position = 0)
{
    return SpreadCheck{problem, message, position};
}

} // namespace

QRect SpreadPlace::boxTwips() const
{
    // A LayoutPosition is rebuilt from the place, so user and built-in positions are sized by the
    // same function.
    return QRect(originTwips, LayoutBoxSizeTwips(LayoutPosition{originTwips.x(), originTwips.y(), sideways}));
}

QString SpreadPlace::reportTitle() const
{
    // Titles are left alone when the join is Below, when they are empty, or when they already end
    // in whitespace; otherwise "Cups" becomes "Cups" plus two blanks.
    if (join != PositionJoin::Inline || title.isEmpty() || title.back().isSpace())
        return title;
    return title + QStringLiteral("  ");
}

QRect SpreadDefinition::boxTwips(int position) const
{
    if (position < 1 || position > positions.size())
        return {};
    return positions.at(position - 1).boxTwips();
}

QRect SpreadDefinition::extentTwips() const
{
    QRect extent;
    // Uniting a null rectangle with a box gives the box, so the extent starts at the first box;
    // with no positions it stays null.
    for (const SpreadPlace &place : positions)
        extent |= place.boxTwips();
    return extent;
}

const QList<SpreadDefinition> &BuiltInSpreads()
{
    // A function-local static, built on the first call and shared after that.
    static const QList<SpreadDefinition> spreads = buildBuiltIns();
    return spreads;
}

const SpreadDefinition *BuiltInSpread(SpreadIndex index)
{
    if (index < 0 || index >= kSpreadCount)
        return nullptr;
    return &BuiltInSpreads().at(index);
}

namespace {

bool nameTaken(const QString &foldedName, const QList<SpreadDefinition> &others)
{
    // The built-ins are always searched, so a user spread can never take a built-in name; `others`
    // must not hold the spread being checked, or it would clash with itself.
    const auto sameName = [&foldedName](const SpreadDefinition &other) { return folded(other.listName) == foldedName; };
    return std::any_of(BuiltInSpreads().cbegin(), BuiltInSpreads().cend(), sameName)
        || std::any_of(others.cbegin(), others.cend(), sameName);
}

} // namespace

SpreadCheck CheckSpreadLimits(const SpreadDefinition &spread)
{
    const QString name = folded(spread.listName);
    if (name.isEmpty())
        return problem(SpreadProblem::EmptyName, QStringLiteral("Give the spread a name."));
    // The length is counted after trimming, so outer blanks do not count against the limit.
    if (spread.listName.trimmed().size() > kMaxSpreadNameLength)
        return problem(SpreadProblem::NameTooLong,
                       QStringLiteral("A spread's name has at most %1 characters.").arg(kMaxSpreadNameLength));
    if (spread.positions.isEmpty())
        return problem(SpreadProblem::NoPositions, QStringLiteral("A spread needs at least one position."));
    if (spread.positions.size() > kMaxSpreadPositions)
        return problem(SpreadProblem::TooManyPositions,
                       QStringLiteral("A spread has at most %1 positions, one for each card of the deck.")
                           .arg(kMaxSpreadPositions));
    if (spread.description.size() > kMaxSpreadTextLength)
        return problem(SpreadProblem::TextTooLong,
                       QStringLiteral("The description is longer than %1 characters.").arg(kMaxSpreadTextLength));
    // Position problems are checked last and carry their number counted from 1; the first failure
    // found is the one returned.
    for (int i = 0; i < spread.positions.size(); ++i) {
        const SpreadPlace &place = spread.positions.at(i);
        if (place.title.size() > kMaxSpreadTextLength || place.meaning.size() > kMaxSpreadTextLength)
            return problem(SpreadProblem::TextTooLong,
                           QStringLiteral("The text of position %1 is longer than %2 characters.")
                               .arg(i + 1)
                               .arg(kMaxSpreadTextLength),
                           i + 1);
    }
    return {};
}

SpreadCheck CheckSpread(const SpreadDefinition &spread, const QList<SpreadDefinition> &others)
{
    // The name's own problems come first, then its clash, then the rest.
    SpreadCheck limits = CheckSpreadLimits(spread);
    // A spread with no positions and a taken name therefore reports NameTaken, not NoPositions.
    if (limits.problem == SpreadProblem::EmptyName || limits.problem == SpreadProblem::NameTooLong)
        return limits;
    if (nameTaken(folded(spread.listName), others))
        return problem(SpreadProblem::NameTaken,
                       QStringLiteral("There is already a spread named \"%1\".").arg(spread.listName.trimmed()));
    return limits;
}

QString FreeSpreadName(const QString &name, const QList<SpreadDefinition> &others)
{
    const QString base = name.trimmed();
    // The name comes back trimmed even when it is free.
    if (!nameTaken(folded(base), others))
        return base;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // An 80-character name with the suffix " (2)" is cut to 76 characters and trimmed before
        // the suffix is added, so the result stays within 80.
        const QString candidate
            = base.left(std::max<qsizetype>(0, kMaxSpreadNameLength - suffix.size())).trimmed() + suffix;
        if (!nameTaken(folded(candidate), others))
            return candidate;
    }
}

QPoint SnapToGrid(QPoint twips)
{
    const auto snap = [](int v) {
        // The value is rounded half away from zero, then clamped at 0: 149 gives 100, 150 gives
        // 200, and -60 rounds to -100, which is clamped to 0.
        return std::max(0, int(std::lround(double(v) / kSpreadGridTwips)) * kSpreadGridTwips);
    };
    return QPoint(snap(twips.x()), snap(twips.y()));
}

} // namespace kesto
