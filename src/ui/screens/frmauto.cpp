#include "ui/screens/frmauto.h"

#include "core/reading/spreaddefinition.h"

#include "core/platform/maker.h"
#include "core/platform/platform.h"
#include "core/platform/regularfile.h"
#include "core/reading/deck.h"
#include "core/reading/draw.h"
#include "core/reading/laidreading.h"
#include "core/reading/layouts.h"
#include "core/reading/placement.h"
#include "core/reading/spreads.h"
#include "core/session/session.h"
#include "ui/screens/cardcloseup.h"
#include "ui/widgets/castinputguard.h"
#include "ui/widgets/designfont.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/pixelratio.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/twipsplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QWheelEvent>

#include <QMouseEvent>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kesto {

namespace {

// The felt of the card table, and the number plates on the cards.
const QColor kTableColour(0x1F, 0x4D, 0x36);
const QColor kNumberPlateColour(0x2E, 0x1F, 0x5E);
const QColor kNumberColour(0xF5, 0xD7, 0x6E);

// The number label inside a box, at the box's top-left corner.
constexpr int kLabelWidth = kNumberPlateWidthTwips;
constexpr int kLabelHeight = kNumberPlateHeightTwips;

// Calls back once the widget it watches has changed size and laid out its children: the
// call is queued, as a filter sees the resize before the widget itself does.
class ResizeWatcher : public QObject
{
public:
    ResizeWatcher(QWidget *watched, std::function<void()> resized, QObject *parent)
        : QObject(parent), m_resized(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, m_resized, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

// A card box: its picture, and a frame around it while it has the keyboard focus.
class CardBox : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        // A wide band, to be seen on a whole card picture.
        paintOwnFocusFrame(this, FocusFrameLook{4, true});
    }
};

} // namespace

QImage LoadCardPicture(Session &session, CardId card, qreal devicePixelRatio)
{
    if (!IsCatalogueCard(card))
        return {};
    return ReadPictureForRatio(CardPicturePath(session.cardPictureFolder(), card), devicePixelRatio);
}

frmAuto::frmAuto(Session &session, Platform &platform, QWidget *parent)
    : QWidget(parent), m_session(session), m_platform(platform)
{
    dressWindow(this, QStringLiteral("frmAuto"), maker::cardTableTitle());
    setAccessibleName(QStringLiteral("Card table"));
    m_tableSize = QSize(px(this, kClientWidth), px(this, kClientHeight));
    setFixedSize(m_tableSize);
    setAutoFillBackground(true);
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kTableColour);
        setPalette(pal);
    }

    m_numberFont = numberPlateFont();
    m_numberFont.setPointSizeF(14.25);

    ensureBoxes(kBoxCount);

    Img = new QLabel(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->hide();
}

void frmAuto::setHostWindow(QMdiSubWindow *window) { m_window = window; }

void frmAuto::ensureBoxes(int count)
{
    while (boxCount() < count)
        addBox();
}

void frmAuto::addBox()
{
    const int i = boxCount();
    auto *box = new CardBox(this);
    DrawsOwnFocusFrame(box);
    box->setObjectName(QStringLiteral("p_") + QString::number(i));
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->resize(kCardPictureSize);
    box->hide();
    box->setAccessibleName(QString::number(i + 1));
    // A card is seen closely by a double click, by Enter, or from its context menu.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(this);
    // Enter is read by the box itself (see eventFilter); the menu only names it.
    auto *closeUp = new QAction(QStringLiteral("&Close-up\tEnter"), box);
    closeUp->setObjectName(QStringLiteral("actCloseUp_") + QString::number(i));
    connect(closeUp, &QAction::triggered, this, [this, i] { openCloseUp(i); });
    box->addAction(closeUp);
    box->setContextMenuPolicy(Qt::ActionsContextMenu);
    p.append(box);

    auto *number = new QLabel(QString::number(i + 1), box);
    number->setObjectName(QStringLiteral("lbl_") + QString::number(i));
    number->setGeometry(0, 0, px(number, kLabelWidth), px(number, kLabelHeight));
    number->setAlignment(Qt::AlignCenter);
    number->setFont(m_numberFont);
    number->setAutoFillBackground(true);
    QPalette pal = number->palette();
    pal.setColor(QPalette::Window, kNumberPlateColour);
    pal.setColor(QPalette::WindowText, kNumberColour);
    number->setPalette(pal);
    number->hide();
    lbl.append(number);

    m_laid.append(TableCard{});
    m_pictures.append(QPixmap());
    m_sizes.append(kCardPictureSize);
    m_places.append(QPoint(0, 0));
}

frmAuto::~frmAuto()
{
    for (QLabel *box : std::as_const(p))
        box->removeEventFilter(this);
}

void frmAuto::Form_Load()
{
    CurrentReading &reading = m_session.reading;

    if (m_window) {
        m_window->move(0, 0);
        // Installed after the child window's own filter, so that it sees the table's events
        // first (see eventFilter).
        installEventFilter(this);
    }

    if (const Spread *spread = SpreadByName(reading.spreadName))
        m_layout = spread->index;
    Q_EMIT reportHeaderRequested(reading);

    const bool major = reading.majorOnly == FlagTrue;
    const bool minor = reading.minorOnly == FlagTrue;
    const bool reversed = reading.allowReversed == FlagTrue;
    const bool castable = !(major && minor);

    if (reading.startedByAutoCast == FlagTrue && castable) {
        const int count = reading.cardCount;
        const CastInputGuard guard;
        if (!reversed && !major && !minor)
            DONE1(count);
        else if (!reversed && minor)
            DONE2(count);
        else if (!reversed && major)
            DONE3(count);
        else if (!major && !minor)
            DONE4(count);
        else if (minor)
            DONE5(count);
        else
            DONE6(count);
    }
    if (reading.startedByManual == FlagTrue && castable)
        Clear_PicBox();
    // Cards the user laid with their own deck: laid out and reported as a cast's, no draw.
    if (reading.startedByOwnDeck == FlagTrue) {
        const CastInputGuard guard;
        layOutKeptReading(reading);
        writeReport();
    }
    fitIfAlways();
}

void frmAuto::Form_Unload()
{
    if (m_closeUp)
        m_closeUp->close();
}

bool frmAuto::eventFilter(QObject *watched, QEvent *event)
{
    // A box shown or given a picture asks the table to lay out its children again. The table
    // places its boxes itself and keeps its size, so there is nothing to do; were the request
    // let through, the child window around the table would measure its title bar again for
    // every card laid.
    if (watched == this)
        return event->type() == QEvent::LayoutRequest;
    const int index = p.indexOf(qobject_cast<QLabel *>(watched));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openCloseUp(index);
        return true;
    }
    if (event->type() == QEvent::FocusIn)
        EnsureVisibleInScrollAreas(p[index]);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return QWidget::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openCloseUp(index);
            return true;
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Up:
            focusNeighbour(index, Qt::Key(key->key()));
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The table is one stop of the main window's Tab order: Tab leaves it at once.
            FocusPastContainer(outerWindow(), key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmAuto::setAlwaysFit(bool on)
{
    m_alwaysFit = on;
    fitIfAlways();
}

void frmAuto::fitIfAlways()
{
    if (!m_alwaysFit)
        return;
    QMdiArea *area = m_window ? m_window->mdiArea() : nullptr;
    if (!area)
        return;
    // The main window's client area changing size fits the table again, as long as the
    // entry stays checked. The area's own size counts, not its viewport's, which a fit
    // changes by showing or hiding a scroll bar.
    if (!m_areaWatcher)
        m_areaWatcher = new ResizeWatcher(area, [this] { fitIfAlways(); }, this);
    // The whole spread, so that cards still to come in a manual pick fit as well.
    QRect bounds = shownBounds();
    const QRect twips = LayoutBoundsTwips(m_layout);
    if (!twips.isNull())
        bounds |= QRect(px(this, twips.left()), px(this, twips.top()), px(this, twips.width()), px(this, twips.height()));
    fitTo(bounds);
}

int frmAuto::neighbourInDirection(int index, Qt::Key arrow) const
{
    if (index < 0 || index >= boxCount())
        return -1;
    Heading heading;
    switch (arrow) {
    case Qt::Key_Right:
        heading = Heading::Right;
        break;
    case Qt::Key_Left:
        heading = Heading::Left;
        break;
    case Qt::Key_Down:
        heading = Heading::Down;
        break;
    case Qt::Key_Up:
        heading = Heading::Up;
        break;
    default:
        return -1;
    }
    // The boxes as they lie now, zoomed or not; a hidden or disabled box is no card to go to.
    QList<std::optional<QRect>> boxes(boxCount());
    for (int i = 0; i < boxCount(); ++i) {
        if (i == index || (p[i]->isVisible() && p[i]->isEnabled()))
            boxes[i] = p[i]->geometry();
    }
    return NearestBoxInDirection(boxes, index, heading);
}

void frmAuto::focusFirstCard()
{
    for (QLabel *box : std::as_const(p)) {
        if (box->isVisibleTo(this) && box->isEnabled()) {
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void frmAuto::focusNeighbour(int index, Qt::Key arrow)
{
    if (const int next = neighbourInDirection(index, arrow); next >= 0)
        p[next]->setFocus(Qt::OtherFocusReason);
}

QWidget *frmAuto::outerWindow()
{
    if (m_window)
        return m_window;
    return this;
}

void frmAuto::recordCard(const LaidCard &laid)
{
    const int index = laid.position - 1;
    if (index < 0 || index >= boxCount())
        return;
    TableCard &recorded = m_laid[index];
    recorded.laid = laid;
    recorded.spreadName = m_session.reading.spreadName;
    recorded.userSpread = m_session.reading.userSpread;

    // What a screen reader says of the box: "2, The Crossing: Five of Swords", and how the
    // card lies.
    const TableCard card = cardAt(index);
    QString name = QString::number(index + 1);
    if (const SpreadPlace *place = card.isCard() ? card.userPlace() : nullptr) {
        // A user's spread: "Card 3: Title, Five of Swords, reversed".
        name = QStringLiteral("Card %1: ").arg(index + 1) + place->title.trimmed() + QStringLiteral(", ")
            + CardName(card.laid.card) + (card.laid.reversed ? QStringLiteral(", reversed") : QString());
    } else if (card.isCard()) {
        const QString position = PositionName(card.spreadName, card.laid.position);
        name += position.isEmpty() ? QStringLiteral(": ") : QStringLiteral(", ") + position + QStringLiteral(": ");
        name += CardName(card.laid.card);
    }
    p[index]->setAccessibleName(name);
    p[index]->setAccessibleDescription(card.isCard() ? CloseUpTextFor(card).lie : QString());
}

TableCard frmAuto::cardAt(int index) const
{
    if (index < 0 || index >= boxCount() || !IsCatalogueCard(m_laid[index].laid.card) || p[index]->isHidden())
        return {};
    return m_laid[index];
}

CardCloseUp *frmAuto::openCloseUp(int index)
{
    if (!cardAt(index).isCard())
        return nullptr;
    if (!m_closeUp) {
        m_closeUp = new CardCloseUp(*this, m_session, this);
        // What the close-up asks of the dictionary, the table asks of whoever connected it.
        connect(m_closeUp, &CardCloseUp::dictionaryEntryRequested, this, &frmAuto::dictionaryEntryRequested);
        connect(m_closeUp, &CardCloseUp::articleRequested, this, &frmAuto::articleRequested);
        // Once it closes, the keyboard is back on the card it showed last.
        connect(m_closeUp, &QDialog::finished, this, [this] {
            const int shown = m_closeUp ? m_closeUp->index() : -1;
            if (shown < 0 || shown >= boxCount() || !p[shown]->isVisible())
                return;
            window()->activateWindow();
            p[shown]->setFocus(Qt::OtherFocusReason);
        });
    }
    m_closeUp->showCard(index);
    m_closeUp->show();
    m_closeUp->raise();
    m_closeUp->activateWindow();
    return m_closeUp;
}

void frmAuto::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmAuto::DONE1(int count) { castUpright(count, DeckOptions{FlagFalse, FlagFalse, FlagFalse}); }
void frmAuto::DONE2(int count) { castUpright(count, DeckOptions{FlagTrue, FlagFalse, FlagFalse}); }
void frmAuto::DONE3(int count) { castUpright(count, DeckOptions{FlagFalse, FlagTrue, FlagFalse}); }
void frmAuto::DONE4(int count) { castAllowingReversed(count, DeckOptions{FlagFalse, FlagFalse, FlagTrue}); }
void frmAuto::DONE5(int count) { castAllowingReversed(count, DeckOptions{FlagTrue, FlagFalse, FlagTrue}); }
void frmAuto::DONE6(int count) { castAllowingReversed(count, DeckOptions{FlagFalse, FlagTrue, FlagTrue}); }

LaidCard frmAuto::layCastCard(const CurrentReading &reading, int position, CardId card, bool reversed)
{
    if (reading.userSpread)
        return LayCard(*reading.userSpread, position, card, reversed);
    return LayCard(CastLayoutFor(reading.cardCount, reading.spreadName), position, card, reversed);
}

void frmAuto::castUpright(int count, const DeckOptions &options)
{
    CurrentReading &reading = m_session.reading;
    DrawCards(reading, count, options, PlatformDrawHooks(m_platform));
    // A user's spread lays a box for each of its positions; the built-in spreads the ten
    // boxes the table always has.
    const int shown = reading.userSpread ? count : std::min(count, int(kBoxCount));
    ensureBoxes(shown);

    for (int i = 0; i < shown; ++i)
        p[i]->show();

    for (int i = 0; i < shown; ++i) {
        const CardId card = reading.drawnCards && i < reading.drawnCards->size() ? reading.drawnCards->at(i) : -1;
        const LaidCard laid = layCastCard(reading, i + 1, card, false);
        if (laid.originTwips)
            moveBoxTo(i, *laid.originTwips);
        if (laid.angle == CardAngle::Upright)
            loadCardInto(i, card);
        else
            turnCardInto(i, card, Degrees(laid.angle));
        recordCard(laid);
        showProgress(i);
    }

    for (int i = 0; i < shown; ++i) {
        lbl[i]->setEnabled(true);
        lbl[i]->show();
    }
    writeReport();
}

void frmAuto::castAllowingReversed(int count, const DeckOptions &options)
{
    CurrentReading &reading = m_session.reading;
    Platform &platform = m_platform;
    DrawCards(reading, count, options, PlatformDrawHooks(platform));
    // A user's spread lays a box for each of its positions; the built-in spreads the ten
    // boxes the table always has.
    const int shown = reading.userSpread ? count : std::min(count, int(kBoxCount));
    ensureBoxes(shown);

    for (int i = 0; i < shown; ++i) {
        if (const auto origin = layCastCard(reading, i + 1, -1, false).originTwips)
            moveBoxTo(i, *origin);
    }

    for (int i = 0; i < shown; ++i) {
        // One orientation number per position, the crossing card's included; the crossing
        // card is never reversed.
        const float fraction = platform.randomFraction();
        const CardId card = reading.drawnCards && i < reading.drawnCards->size() ? reading.drawnCards->at(i) : -1;
        const bool reversed = ChooseOrientation(reading, count, i, fraction);
        const LaidCard laid = layCastCard(reading, i + 1, card, reversed);
        if (laid.angle != CardAngle::Upright) {
            turnCardInto(i, card, Degrees(laid.angle));
            showPosition(laid);
        } else {
            p[i]->setEnabled(true);
            p[i]->show();
            loadCardInto(i, card);
            lbl[i]->setEnabled(true);
            lbl[i]->show();
            recordCard(laid);
        }
        showProgress(i);
    }
    writeReport();
}

void frmAuto::layOutKeptReading(const CurrentReading &reading)
{
    const LaidReading laid = LayReading(reading);
    m_layout = laid.layout.value_or(-1);
    for (const LaidCard &card : laid.cards) {
        putCardPicture(card);
        showPosition(card);
    }
    fitIfAlways();
}

void frmAuto::layCard(const LaidCard &card)
{
    putCardPicture(card);
    showPositionNow(card);
}

void frmAuto::putCardPicture(const LaidCard &card)
{
    const int i = card.position - 1;
    if (i < 0)
        return;
    ensureBoxes(i + 1);
    if (card.originTwips)
        moveBoxTo(i, *card.originTwips);
    if (card.angle == CardAngle::Upright)
        loadCardInto(i, card.card);
    else
        turnCardInto(i, card.card, Degrees(card.angle));
}

void frmAuto::RotateImage(double RotAngel)
{
    Platform &platform = m_platform;
    setStagedPicture(turner.turn(RotAngel, [&platform] { platform.yieldToEvents(); }));
}

void frmAuto::Clear_PicBox()
{
    for (int i = 0; i < boxCount(); ++i)
        setBoxPicture(i, QPixmap());
}

void frmAuto::setBoxPicture(int index, const QPixmap &picture)
{
    if (index < 0 || index >= boxCount())
        return;
    QLabel *box = p[index];
    m_pictures[index] = picture;
    if (picture.isNull()) {
        box->clear();
        return;
    }
    m_sizes[index] = picture.deviceIndependentSize().toSize();
    if (m_zoom == 1.0) {
        box->setPixmap(picture);
        box->resize(m_sizes[index]);
    } else {
        applyZoom(index);
    }
}

void frmAuto::applyZoom(int index)
{
    QLabel *box = p[index];
    const auto scaled = [this](int length) { return int(std::lround(length * m_zoom)); };
    box->move(scaled(m_places[index].x()), scaled(m_places[index].y()));
    const QSize size(scaled(m_sizes[index].width()), scaled(m_sizes[index].height()));
    const QPixmap &picture = m_pictures[index];
    if (m_zoom == 1.0 || picture.isNull()) {
        if (!picture.isNull())
            box->setPixmap(picture);
    } else {
        box->setPixmap(PixmapForRatio(picture.toImage(), size, picture.devicePixelRatio(), Qt::IgnoreAspectRatio));
    }
    box->resize(size);
    QLabel *number = lbl[index];
    number->setGeometry(0, 0, scaled(px(number, kLabelWidth)), scaled(px(number, kLabelHeight)));
    QFont font = m_numberFont;
    font.setPointSizeF(m_numberFont.pointSizeF() * m_zoom);
    number->setFont(font);
}

void frmAuto::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Steps that come back to the actual size land on it exactly.
    if (std::abs(zoom - 1.0) < 1e-6)
        zoom = 1.0;
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    for (int i = 0; i < boxCount(); ++i)
        applyZoom(i);
    applyTableSize();
}

QRect frmAuto::shownBounds() const
{
    QRect bounds;
    for (int i = 0; i < boxCount(); ++i) {
        if (!p[i]->isHidden())
            bounds |= QRect(m_places[i], m_sizes[i]);
    }
    return bounds;
}

void frmAuto::fitToWindow()
{
    // What has to be seen, at the actual size: the shown cards, or the spread's layout.
    QRect bounds = shownBounds();
    if (bounds.isNull()) {
        const QRect twips = LayoutBoundsTwips(m_layout);
        if (twips.isNull())
            return;
        bounds
            = QRect(px(this, twips.left()), px(this, twips.top()), px(this, twips.width()), px(this, twips.height()));
    }
    fitTo(bounds);
}

void frmAuto::fitTo(const QRect &bounds)
{
    QMdiSubWindow *window = m_window;
    QMdiArea *area = window ? window->mdiArea() : nullptr;
    if (!area || bounds.isNull())
        return;
    // A fit can show or hide a scroll bar of the client area, which changes the room; a
    // second pass fits the room that is left then.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize viewport = area->viewport()->size();
        const QSize frame = window->size() - size();
        const QSize room = viewport - frame - QSize(2, 2);
        const int right = std::max(1, bounds.right() + 1);
        const int bottom = std::max(1, bounds.bottom() + 1);
        setZoom(std::min(double(room.width()) / right, double(room.height()) / bottom));
        if (area->viewport()->size() == viewport)
            break;
    }
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
    window->move(0, 0);
}

void frmAuto::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta.y() > 0)
            zoomIn();
        else if (delta.y() < 0)
            zoomOut();
        event->accept();
        return;
    }
    if (QAbstractScrollArea *area = m_window ? m_window->mdiArea() : nullptr) {
        // 720 twips (half an inch) per notch of 120.
        const int step = px(this, 720);
        const bool sideways = (event->modifiers() & Qt::ShiftModifier) || delta.x() != 0;
        QScrollBar *bar = sideways ? area->horizontalScrollBar() : area->verticalScrollBar();
        const int notches = sideways && delta.x() != 0 ? delta.x() : delta.y();
        bar->setValue(bar->value() - notches * step / 120);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void frmAuto::setBoxPicture(int index, const QImage &picture)
{
    setBoxPicture(index, picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

QPixmap frmAuto::stagedPicture() const { return Img->pixmap(); }

void frmAuto::setStagedPicture(const QImage &picture)
{
    if (picture.isNull())
        Img->clear();
    else
        Img->setPixmap(QPixmap::fromImage(picture));
}

void frmAuto::moveBox(int index, const LayoutPosition &position) { moveBoxTo(index, QPoint(position.left, position.top)); }

void frmAuto::moveBoxTo(int index, QPoint originTwips)
{
    if (index < 0 || index >= boxCount())
        return;
    m_places[index] = QPoint(px(this, originTwips.x()), px(this, originTwips.y()));
    if (m_zoom == 1.0)
        p[index]->move(m_places[index]);
    else
        applyZoom(index);
    // A user's spread may lie beyond the table's client area: the table grows to hold the box
    // whichever way its card turns, with a margin. The built-in layouts all lie within it.
    if (!m_session.reading.userSpread)
        return;
    const int longest = std::max(kCardPictureSize.width(), kCardPictureSize.height());
    const int margin = px(this, kSpreadGridTwips);
    const QSize reach(m_places[index].x() + longest + margin, m_places[index].y() + longest + margin);
    if (reach.width() > m_tableSize.width() || reach.height() > m_tableSize.height()) {
        m_tableSize = m_tableSize.expandedTo(reach);
        applyTableSize();
    }
}

void frmAuto::applyTableSize()
{
    setFixedSize(int(std::lround(m_tableSize.width() * m_zoom)), int(std::lround(m_tableSize.height() * m_zoom)));
    if (m_window)
        m_window->adjustSize();
}

void frmAuto::showPosition(const LaidCard &card)
{
    const int index = card.position - 1;
    if (index < 0 || index >= boxCount())
        return;
    p[index]->setEnabled(true);
    p[index]->show();
    lbl[index]->setEnabled(true);
    lbl[index]->show();
    recordCard(card);
}

void frmAuto::showPositionNow(const LaidCard &card)
{
    showPosition(card);
    showProgress(card.position - 1);
}

void frmAuto::turnCardInto(int index, CardId card, double angle)
{
    turner.sourcePicture = LoadCardPicture(m_session, card, pictureRatio());
    setStagedPicture(turner.sourcePicture);
    RotateImage(angle);
    setBoxPicture(index, stagedPicture());
}

void frmAuto::loadCardInto(int index, CardId card)
{
    setBoxPicture(index, LoadCardPicture(m_session, card, pictureRatio()));
}

qreal frmAuto::pictureRatio()
{
    m_pictureRatio = ScreenPixelRatio(this);
    return m_pictureRatio;
}

void frmAuto::refreshPictures()
{
    const qreal ratio = pictureRatio();
    // Each card laid is read again for the new ratio and turned as it lies. The turns are not
    // the cast's own (they use a turning state of their own and let no events run), so a cast
    // still laying out is not disturbed.
    CardTurner refresh;
    refresh.background = turner.background;
    for (int i = 0; i < boxCount(); ++i) {
        const TableCard card = cardAt(i);
        if (!card.isCard())
            continue;
        refresh.sourcePicture = LoadCardPicture(m_session, card.laid.card, ratio);
        const bool upright = card.laid.angle == CardAngle::Upright;
        setBoxPicture(i, upright || refresh.sourcePicture.isNull() ? refresh.sourcePicture
                                                                   : refresh.turn(Degrees(card.laid.angle), {}));
    }
}

bool frmAuto::event(QEvent *event)
{
    if (ShowsAtAnotherRatio(event, this, m_pictureRatio))
        refreshPictures();
    return QWidget::event(event);
}

void frmAuto::writeReport()
{
    Q_EMIT cardSectionRequested(m_session.reading);
}

void frmAuto::showProgress(int index)
{
    // Only the box is painted here; pending events wait for the next yield.
    if (index >= 0 && index < boxCount() && p[index]->isVisible())
        p[index]->repaint();
}

} // namespace kesto
