/*
 * Takes, position by position, the cards the user laid from their own deck for the spread chosen
 * on the spread screen. The constructor reads that spread and the deck options from the session's
 * reading and keeps one entry slot per position in m_entry. Cards come in by typed name with
 * completions, by a click or Enter on the picture grid, or by Enter on a match. Each change goes
 * through take(), which lays the card and moves on, and showPosition(), which redraws every
 * control from m_entry. done() reports the cards through cardsEntered or reports cancelled, at
 * most once.
 */
#include "ui/screens/frmowndeck.h"

#include "core/platform/platform.h"
#include "core/platform/regularfile.h"
#include "core/reading/cardnames.h"
#include "core/reading/deck.h"
#include "core/reading/laidreading.h"
#include "core/reading/layouts.h"
#include "core/session/session.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/pixelratio.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace kesto {

namespace {

// Background of the pattern view, the outline and number of a position without a picture, and the
// frame around the position being entered.
const QColor kTableColour(0x1F, 0x4D, 0x36);
const QColor kOutlineColour(0xF5, 0xD7, 0x6E);
const QColor kCurrentColour(0xFF, 0x8C, 0x00);

// A card's picture read small, straight at the size shown (the decoder scales as it reads).
QImage ReadThumbnail(const QString &path, qreal ratio)
{
    // A file that cannot be opened gives a null image; the grid then shows the card's name instead
    // of a picture.
    QFile file;
    if (!OpenRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    // The size is in device pixels, the logical thumbnail size times the ratio. At ratio 1.5 a
    // thumbnail of w by h is read as 1.5w by 1.5h. The ratio is then set on the image so it still
    // paints at the logical size.
    const QSize size = (QSizeF(frmOwnDeck::kThumbnailSize) * ratio).toSize();
    reader.setScaledSize(size);
    QImage image = reader.read();
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

// The chosen spread's pattern, every position an outline with its number, the cards entered
// so far in their places (upside down when reversed, on their side where the spread lays a
// card sideways) and the position being entered framed.
class SpreadPatternView : public QWidget
{
public:
    // Holds references to the dialog's spread, entry and thumbnails, so it paints whatever they
    // hold at paint time. The dialog calls update() after each change.
    SpreadPatternView(const SpreadDefinition &spread, const OwnDeckEntry &entry, const QList<QImage> &thumbnails,
                      QWidget *parent)
        : QWidget(parent), m_spread(spread), m_entry(entry), m_thumbnails(thumbnails)
    {
        setMinimumSize(260, 300);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kTableColour);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // An empty extent leaves only the table colour, with no outline or number.
        const QRect extent = m_spread.extentTwips();
        if (extent.isEmpty())
            return;
        const QRectF room = QRectF(rect()).adjusted(8, 8, -8, -8);
        // One scale for both axes keeps the pattern's proportions, and the smaller ratio makes the
        // whole extent fit. At the minimum size the room is 244 by 284; for an extent of 4000 by
        // 2000 twips the ratios are 0.061 and 0.142. The pattern is then drawn 244 wide and 122
        // tall, and origin centres it vertically.
        const double scale = std::min(room.width() / extent.width(), room.height() / extent.height());
        const QPointF origin = room.center() - QPointF(extent.width() * scale, extent.height() * scale) / 2;
        // Maps a rectangle in twips to widget coordinates, with the extent's top-left corner at
        // origin.
        const auto toView = [&](const QRect &twips) {
            return QRectF(origin + QPointF((twips.left() - extent.left()) * scale, (twips.top() - extent.top()) * scale),
                          QSizeF(twips.width() * scale, twips.height() * scale));
        };
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        for (int i = 0; i < m_spread.cardCount(); ++i) {
            const EnteredCard &card = m_entry.at(i);
            // Positions are numbered from 1 here. Unset positions are laid too, only to get the
            // box their outline takes.
            const LaidCard laid = LayCard(m_spread, i + 1, card.card, card.reversed);
            const QRectF box = toView(laid.boxTwips());
            // A picture shows only for a set card whose id indexes the thumbnail list; otherwise
            // the null image selects the outline branch.
            const QImage &picture
                = card.isSet() && card.card < m_thumbnails.size() ? m_thumbnails.at(card.card) : QImage();
            if (!picture.isNull()) {
                painter.save();
                painter.translate(box.center());
                painter.rotate(Degrees(laid.angle));
                // The box is the card's footprint on the table. Under the rotated painter a
                // sideways card needs its upright size, so width and height are swapped before
                // drawing centred on the origin.
                QSizeF upright = box.size();
                if (laid.angle == CardAngle::Sideways)
                    upright.transpose();
                painter.drawImage(QRectF(QPointF(-upright.width() / 2, -upright.height() / 2), upright), picture);
                painter.restore();
            } else {
                // A dashed outline marks an empty position; a solid one marks a set card whose
                // picture did not load.
                painter.setPen(QPen(kOutlineColour, 1, card.isSet() ? Qt::SolidLine : Qt::DashLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
                painter.setPen(kOutlineColour);
                painter.drawText(box, Qt::AlignCenter, QString::number(i + 1));
            }
            // Drawn after the card and 2 pixels outside its box, so the frame stays visible over
            // the picture.
            if (i == m_entry.current()) {
                painter.setPen(QPen(kCurrentColour, 3));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box.adjusted(-2, -2, 2, 2));
            }
        }
    }

private:
    const SpreadDefinition &m_spread;
    const OwnDeckEntry &m_entry;
    const QList<QImage> &m_thumbnails;
};

namespace {

// The spread and deck options the spread screen published for the reading about to start.
SpreadDefinition ChosenSpread(const CurrentReading &reading)
{
    // A user spread takes precedence over the built-in list index; with neither, an empty default
    // definition is used.
    if (reading.chosenUserSpread)
        return *reading.chosenUserSpread;
    if (const SpreadDefinition *builtIn = BuiltInSpread(reading.spreadListIndex))
        return *builtIn;
    return {};
}

// The brace order has to follow the member order of DeckOptions.
DeckOptions PublishedOptions(const CurrentReading &reading) { return {reading.lboo, reading.hboo, reading.rboo}; }

} // namespace

// m_entry gets its position count from m_spread, which is built just before it from the same
// reading.
frmOwnDeck::frmOwnDeck(Session &session, Platform &platform, QWidget *parent)
    : QDialog(parent), m_session(session), m_platform(platform), m_spread(ChosenSpread(session.reading)),
      m_entry(m_spread.cardCount(), PublishedOptions(session.reading))
{
    setObjectName(QStringLiteral("frmOwnDeck"));
    setWindowTitle(QStringLiteral("Enter the Cards You Laid"));
    setAccessibleName(QStringLiteral("Enter the cards you laid"));

    lblPosition = new QLabel(this);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    QFont bold = lblPosition->font();
    bold.setBold(true);
    lblPosition->setFont(bold);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setFont(bold);
    lblTitle->setWordWrap(true);
    txtMeaning = new QPlainTextEdit(this);
    txtMeaning->setObjectName(QStringLiteral("txtMeaning"));
    txtMeaning->setReadOnly(true);
    txtMeaning->setTabChangesFocus(true);
    txtMeaning->setAccessibleName(QStringLiteral("Position meaning"));
    txtMeaning->setMaximumHeight(90);

    // Sized to the whole deck before the pattern view takes its reference and before buildGrid
    // fills it by card id.
    m_thumbnails.resize(kCardCount);
    picPattern = new SpreadPatternView(m_spread, m_entry, m_thumbnails, this);
    picPattern->setObjectName(QStringLiteral("picPattern"));
    picPattern->setAccessibleName(QStringLiteral("Spread pattern"));

    // The ampersand gives an Alt+C mnemonic, and the buddy sends it to the name box.
    auto *lblCard = new QLabel(QStringLiteral("&Card:"), this);
    lblCard->setObjectName(QStringLiteral("lblCard"));
    txtCard = new QLineEdit(this);
    txtCard->setObjectName(QStringLiteral("txtCard"));
    txtCard->setAccessibleName(QStringLiteral("Card name"));
    txtCard->setPlaceholderText(QStringLiteral("for example 3 cups, queen of coins, XVI"));
    lblCard->setBuddy(txtCard);
    lstMatches = new QListWidget(this);
    lstMatches->setObjectName(QStringLiteral("lstMatches"));
    lstMatches->setAccessibleName(QStringLiteral("Matching cards"));
    lstMatches->setMaximumHeight(110);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    lblStatus->setAccessibleName(QStringLiteral("Entry status"));
    chkReversed = new QCheckBox(QStringLiteral("&Reversed"), this);
    chkReversed->setObjectName(QStringLiteral("chkReversed"));
    chkReversed->setToolTip(QStringLiteral("The card lies reversed (Ctrl+R)"));

    lstGrid = new QListWidget(this);
    lstGrid->setObjectName(QStringLiteral("lstGrid"));
    lstGrid->setAccessibleName(QStringLiteral("Cards of the deck"));
    lstGrid->setViewMode(QListView::IconMode);
    lstGrid->setMovement(QListView::Static);
    lstGrid->setResizeMode(QListView::Adjust);
    lstGrid->setUniformItemSizes(true);
    lstGrid->setIconSize(kThumbnailSize);
    lstGrid->setGridSize(kThumbnailSize + QSize(8, 8));
    lstGrid->setSpacing(0);
    // Room for 13 columns and 3 rows of grid cells, each a thumbnail plus 8 pixels, with a margin.
    lstGrid->setMinimumSize(13 * (kThumbnailSize.width() + 8) + 24, 3 * (kThumbnailSize.height() + 8) + 8);

    const auto makeButton = [this](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        // No button becomes the default when it gets focus, so Enter does not press Back, Next or
        // Cancel.
        button->setAutoDefault(false);
        return button;
    };
    cmdBack = makeButton(QStringLiteral("cmdBack"), QStringLiteral("&Back"));
    cmdNext = makeButton(QStringLiteral("cmdNext"), QStringLiteral("&Next"));
    cmdFinish = makeButton(QStringLiteral("cmdFinish"), QStringLiteral("&Finish"));
    cmdCancel = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    // Once every position has its card the keyboard rests on Finish: Enter presses it.
    cmdFinish->setAutoDefault(true);

    auto *texts = new QVBoxLayout;
    texts->addWidget(lblPosition);
    texts->addWidget(lblTitle);
    texts->addWidget(txtMeaning);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(lblCard);
    nameRow->addWidget(txtCard, 1);
    nameRow->addWidget(chkReversed);
    texts->addLayout(nameRow);
    texts->addWidget(lstMatches);
    texts->addWidget(lblStatus);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(picPattern, 1);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {cmdBack, cmdNext, cmdFinish, cmdCancel})
        buttons->addWidget(button);
    auto *whole = new QVBoxLayout(this);
    whole->addLayout(top, 1);
    whole->addWidget(lstGrid, 1);
    whole->addLayout(buttons);

    // Tab runs from the name box through the matches, the reversal box, the grid and the buttons,
    // ending on the read-only meaning text.
    setTabOrder(txtCard, lstMatches);
    setTabOrder(lstMatches, chkReversed);
    setTabOrder(chkReversed, lstGrid);
    setTabOrder(lstGrid, cmdBack);
    setTabOrder(cmdBack, cmdNext);
    setTabOrder(cmdNext, cmdFinish);
    setTabOrder(cmdFinish, cmdCancel);
    setTabOrder(cmdCancel, txtMeaning);

    // Has to run before showPosition, which indexes m_gridItems by card id.
    buildGrid();

    connect(txtCard, &QLineEdit::textEdited, this, &frmOwnDeck::refreshMatches);
    // Enter in the name box, the matches and the pictures is read here (see eventFilter).
    for (QWidget *watched : {static_cast<QWidget *>(txtCard), static_cast<QWidget *>(lstMatches),
                             static_cast<QWidget *>(lstGrid)})
        watched->installEventFilter(this);
    // A double-click lays the match, reversed as the check box says.
    connect(lstMatches, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { take(item->data(Qt::UserRole).toInt(), chkReversed->isChecked()); });
    // A click or Enter on a picture lays it; the arrows move among the pictures.
    connect(lstGrid, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { take(item->data(Qt::UserRole).toInt(), chkReversed->isChecked()); });
    // Writes the reversal of the current position into the entry at once. showPosition blocks this
    // signal when it syncs the box, so changing position never rewrites the entry.
    connect(chkReversed, &QCheckBox::toggled, this, [this](bool on) {
        m_entry.setReversed(on);
        picPattern->update();
    });
    // Routed through toggleReversed, so the shortcut does nothing while reversed cards are not
    // allowed.
    auto *reverseKey = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_R), this);
    connect(reverseKey, &QShortcut::activated, this, &frmOwnDeck::toggleReversed);
    // moveTo ignores positions out of range, so these buttons can never step past either end.
    connect(cmdBack, &QPushButton::clicked, this, [this] { moveTo(m_entry.current() - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { moveTo(m_entry.current() + 1); });
    // Both paths end in the done() override.
    connect(cmdFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    const bool reversible = m_entry.allowsReversed();
    chkReversed->setEnabled(reversible);
    if (!reversible)
        chkReversed->setToolTip(QStringLiteral("Reversed cards are not allowed in this reading"));

    showPosition();
    txtCard->setFocus();
}

frmOwnDeck::~frmOwnDeck() = default;

void frmOwnDeck::buildGrid()
{
    // The ratio of the screen the dialog is on while the grid is built.
    const qreal ratio = ScreenPixelRatio(this);
    const QString folder = m_platform.programFolder();
    m_gridItems.resize(kCardCount);
    // The grid lists cards by ReadingOrder, while m_thumbnails and m_gridItems stay indexed by
    // card id.
    QList<CardId> order;
    for (CardId c = 0; c < kCardCount; ++c)
        order.append(c);
    std::sort(order.begin(), order.end(), [](CardId a, CardId b) { return ReadingOrder(a) < ReadingOrder(b); });
    // Repaints are held off while the whole deck's items are added.
    lstGrid->setUpdatesEnabled(false);
    for (CardId c : order) {
        m_thumbnails[c] = ReadThumbnail(CardPicturePath(folder, c), ratio);
        auto *item = new QListWidgetItem(lstGrid);
        if (!m_thumbnails[c].isNull())
            item->setIcon(QIcon(QPixmap::fromImage(m_thumbnails[c])));
        else
            item->setText(CardName(c));
        // The card id that take() reads back from a clicked, double-clicked or Entered item.
        item->setData(Qt::UserRole, c);
        item->setData(Qt::ToolTipRole, CardName(c));
        item->setData(Qt::AccessibleTextRole, CardName(c));
        item->setSizeHint(kThumbnailSize + QSize(8, 8));
        m_gridItems[c] = item;
    }
    lstGrid->setUpdatesEnabled(true);
}

QString frmOwnDeck::positionHeading() const
{
    // With current 2 and 10 positions this reads "Position 3 of 10".
    return QStringLiteral("Position %1 of %2").arg(m_entry.current() + 1).arg(m_entry.positionCount());
}

void frmOwnDeck::showPosition()
{
    const int i = m_entry.current();
    // A position with no entry in the spread's position list gets a blank title and meaning.
    const SpreadPlace *place = i < m_spread.positions.size() ? &m_spread.positions.at(i) : nullptr;
    lblPosition->setText(positionHeading());
    lblTitle->setText(place ? place->title.trimmed() : QString());
    txtMeaning->setPlainText(place ? place->meaning : QString());
    txtMeaning->setAccessibleDescription(place ? place->title.trimmed() : QString());

    const EnteredCard &here = m_entry.at(i);
    // The text is selected so typing replaces the name shown.
    txtCard->setText(here.isSet() ? CardName(here.card) : QString());
    txtCard->selectAll();
    {
        // Without the blocker, setChecked would fire toggled and write the reversal back into the
        // entry.
        const QSignalBlocker block(chkReversed);
        chkReversed->setChecked(here.reversed);
    }
    // Cards this position cannot take are hidden from the grid.
    const QList<CardId> offered = m_entry.offeredCards();
    for (CardId c = 0; c < kCardCount; ++c)
        m_gridItems[c]->setHidden(!offered.contains(c));
    // For an empty position the current row moves to the first visible picture without selecting
    // it. The arrows start there, and Enter in the grid, which reads the current item, lays that
    // card.
    if (here.isSet()) {
        lstGrid->setCurrentItem(m_gridItems[here.card]);
    } else {
        // The first picture still offered, in the grid's order.
        for (int row = 0; row < lstGrid->count(); ++row) {
            if (!lstGrid->item(row)->isHidden()) {
                lstGrid->setCurrentRow(row, QItemSelectionModel::NoUpdate);
                break;
            }
        }
        lstGrid->clearSelection();
    }
    refreshMatches();

    // Back and Next follow the range; Finish is enabled only when every position has a card.
    cmdBack->setEnabled(i > 0);
    cmdNext->setEnabled(i + 1 < m_entry.positionCount());
    cmdFinish->setEnabled(m_entry.complete());

    // The painted pattern is described in words, for example "1: name; 3: name", so a screen
    // reader can tell which cards are laid.
    QStringList laid;
    for (int p = 0; p < m_entry.positionCount(); ++p) {
        const EnteredCard &card = m_entry.at(p);
        if (card.isSet())
            laid.append(QStringLiteral("%1: %2").arg(p + 1).arg(CardTitle(card.card, card.reversed)));
    }
    picPattern->setAccessibleDescription(laid.isEmpty() ? QStringLiteral("No card laid yet")
                                                        : laid.join(QStringLiteral("; ")));
    picPattern->update();
}

void frmOwnDeck::refreshMatches()
{
    const QString typed = txtCard->text();
    const QList<CardId> offered = m_entry.offeredCards();
    lstMatches->clear();
    // Blank text clears both the matches and the status, and nothing more is looked up.
    if (typed.trimmed().isEmpty()) {
        lblStatus->clear();
        return;
    }
    // Completions come only from the cards offered here. The first is made current, so Down or
    // Enter lands on it.
    for (CardId c : CardNameCompletions(typed, offered)) {
        auto *item = new QListWidgetItem(CardName(c), lstMatches);
        item->setData(Qt::UserRole, c);
    }
    if (lstMatches->count() > 0)
        lstMatches->setCurrentRow(0);
    // The exact match is looked up over the whole name list. The entry's refusal then explains why
    // such a card cannot go at this position.
    const CardNameMatch match = MatchCardName(typed);
    if (match.isCard()) {
        const QString refusal = m_entry.refusal(*match.card);
        lblStatus->setText(refusal.isEmpty() ? CardName(*match.card) + QStringLiteral(": press Enter to lay it here.")
                                             : refusal);
    } else if (match.isAmbiguous()) {
        QStringList names;
        for (CardId c : match.candidates)
            names.append(CardName(c));
        lblStatus->setText(QStringLiteral("Which card? ") + names.join(QStringLiteral(", ")));
    } else if (lstMatches->count() == 0) {
        lblStatus->setText(QStringLiteral("No card of this reading is called that."));
    } else {
        lblStatus->clear();
    }
}

// Tries an exact name first, then a single remaining completion; failing both, it only refreshes
// the matches and status.
void frmOwnDeck::takeTyped()
{
    const CardNameMatch match = MatchCardName(txtCard->text());
    if (match.isCard()) {
        const QString refusal = m_entry.refusal(*match.card);
        if (!refusal.isEmpty()) {
            lblStatus->setText(refusal);
            return;
        }
        // A reversed mark in the typed name wins. Otherwise the check box counts unless the name
        // is marked upright; with the box on and an upright mark, the card lies upright.
        const bool reversed
            = match.markedReversed || (chkReversed->isChecked() && !match.markedUpright);
        take(*match.card, reversed);
        return;
    }
    // Only one card fits what was typed so far: that one.
    if (lstMatches->count() == 1) {
        take(lstMatches->item(0)->data(Qt::UserRole).toInt(), chkReversed->isChecked());
        return;
    }
    refreshMatches();
}

void frmOwnDeck::take(CardId card, bool reversed)
{
    // Checked again here because clicks and Enter on the lists reach take() directly.
    const QString refusal = m_entry.refusal(card);
    if (!refusal.isEmpty()) {
        lblStatus->setText(refusal);
        return;
    }
    m_entry.lay(card, reversed);
    const int from = m_entry.current();
    // On to the next position without a card, after this one first.
    int next = -1;
    for (int step = 1; step < m_entry.positionCount() && next < 0; ++step) {
        const int p = (from + step) % m_entry.positionCount();
        if (!m_entry.at(p).isSet())
            next = p;
    }
    // The status is written after showPosition, because its refreshMatches clears the status for
    // the new position's text.
    if (next >= 0) {
        m_entry.setCurrent(next);
        showPosition();
        // The title uses the reversal stored in the entry for the filled position.
        lblStatus->setText(CardTitle(card, m_entry.at(from).reversed)
                           + QStringLiteral(" lies at position %1.").arg(from + 1));
        txtCard->setFocus();
        return;
    }
    // Every position is filled: the keyboard goes to Finish, which is auto-default, so Enter
    // finishes.
    showPosition();
    lblStatus->setText(QStringLiteral("Every position has its card: Finish lays them out."));
    cmdFinish->setFocus();
}

void frmOwnDeck::moveTo(int position)
{
    // Out-of-range positions leave everything as it is; Page Up on the first position does
    // nothing.
    if (position < 0 || position >= m_entry.positionCount())
        return;
    m_entry.setCurrent(position);
    showPosition();
    txtCard->setFocus();
}

void frmOwnDeck::toggleReversed()
{
    // A disabled box means reversed cards are not allowed, so the shortcut must not change it.
    if (chkReversed->isEnabled())
        chkReversed->toggle();
}

bool frmOwnDeck::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter lays the card and stops there: it never goes on to press Finish, which the
        // last card laid gives the keyboard to.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::AltModifier)) {
            if (watched == txtCard) {
                takeTyped();
                return true;
            }
            auto *list = qobject_cast<QListWidget *>(watched);
            if (list == lstMatches || list == lstGrid) {
                // A hidden current item is not laid, but the key is still consumed so it reaches
                // no button.
                if (QListWidgetItem *item = list->currentItem(); item && !item->isHidden())
                    take(item->data(Qt::UserRole).toInt(), chkReversed->isChecked());
                return true;
            }
        }
        // The arrows move from the name box into the cards it matches, and back up out of them.
        if (watched == txtCard && (key->key() == Qt::Key_Down) && lstMatches->count() > 0) {
            lstMatches->setFocus();
            // Keeps the row within the list; a current row of -1 becomes 0.
            lstMatches->setCurrentRow(std::min(lstMatches->count() - 1, std::max(0, lstMatches->currentRow())));
            return true;
        }
        // Up goes back to the name box only from the first row or from no row; on any other row
        // the list moves as usual.
        if (watched == lstMatches && key->key() == Qt::Key_Up && lstMatches->currentRow() <= 0) {
            txtCard->setFocus();
            return true;
        }
        // Page Up and Page Down walk the positions from the name box.
        if (watched == txtCard && key->key() == Qt::Key_PageDown) {
            moveTo(m_entry.current() + 1);
            return true;
        }
        if (watched == txtCard && key->key() == Qt::Key_PageUp) {
            moveTo(m_entry.current() - 1);
            return true;
        }
    }
    // All other keys and events get the dialog's usual handling.
    return QDialog::eventFilter(watched, event);
}

void frmOwnDeck::done(int result)
{
    // Finish only with every position filled; the button is disabled otherwise, and Enter
    // never reaches it then.
    if (result == QDialog::Accepted && !m_entry.complete())
        return;
    // A second call does nothing, so cardsEntered or cancelled is emitted only once.
    if (m_done)
        return;
    m_done = true;
    // The dialog is closed before the signal is emitted.
    QDialog::done(result);
    if (result == QDialog::Accepted)
        Q_EMIT cardsEntered(m_entry.cards());
    else
        Q_EMIT cancelled();
}

} // namespace kesto
