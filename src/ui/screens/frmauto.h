#pragma once
#include "core/reading/currentreading.h"
#include "core/reading/laidreading.h"
#include "core/rotation/cardturner.h"
#include "ui/screens/cardcloseup.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QPixmap;

namespace kesto {

class Platform;
class frmMDI;
class Shell;
struct Session;
struct LayoutPosition;

// The picture of a card read from its file in the program folder, at the size for a screen
// of the given device pixel ratio (see ReadPictureForRatio); a null image when the file is
// missing or unreadable.
QImage LoadCardPicture(Platform &platform, CardId card, qreal devicePixelRatio = 1.0);
// The same from the deck of the reading in hand (Session::cardPictureFolder): the user's own
// deck it was cast with, or the program folder's pictures.
QImage LoadCardPicture(Session &session, CardId card, qreal devicePixelRatio = 1.0);

// Holds back the user's input (clicks, keys, the windows' close boxes) for as long as it
// lives. A cast lets pending events run while it draws and turns pictures, so that the
// windows repaint; a command run in the middle of it (a second AutoCast, Start Again, a
// further face-down card, closing the card table) would start a second cast or destroy
// the windows the cast is still filling. Repaints and scrolling pass. A window's close is
// held back as well, the program's own included: close a window once the guard is gone.
class CastInputGuard : public QObject
{
public:
    CastInputGuard();
    ~CastInputGuard() override;
    CastInputGuard(const CastInputGuard &) = delete;
    CastInputGuard &operator=(const CastInputGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The card table: a child window of the main window with one picture box per spread
// position, each carrying its position number. An automatic cast is drawn, laid out and
// reported while the table loads; a manual pick only clears it and then places each chosen
// card on it.
class frmAuto : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBoxCount = 10;
    // The client area, in twips: tall enough for the seven-card layout.
    static constexpr int kClientWidth = 11805;
    static constexpr int kClientHeight = 27225;

    explicit frmAuto(Shell &shell, QWidget *parent = nullptr);

    // The boxes the table has: the ten of the built-in spreads, and more while a user's
    // spread of more positions is laid (p_10, lbl_10, ... made as they are needed).
    int boxCount() const { return int(p.size()); }
    void ensureBoxes(int count);
    ~frmAuto() override;

    // Places the table, clears the reading display, writes the report header, and casts
    // (automatic reading) or empties the boxes (manual reading).
    void Form_Load();
    void Form_Unload();

    // The cast methods, one per deck-option combination, each for a card count. DONE1 to
    // DONE3 draw from the whole deck, the minor and the major arcana, all cards upright;
    // DONE4 to DONE6 the same with reversed cards allowed.
    void DONE1(int count);
    void DONE2(int count);
    void DONE3(int count);
    void DONE4(int count);
    void DONE5(int count);
    void DONE6(int count);

    // Lays out a finished reading's cards as its cast laid them: the same layout, the crossing
    // card turned a quarter turn, the reversed cards upside down, every position numbered.
    // Nothing is drawn and no report is written.
    void layOutKeptReading(const CurrentReading &reading);

    // Turns turner.sourcePicture by the angle in degrees and puts the result into Img.
    void RotateImage(double RotAngel);
    // Empties the picture of every box.
    void Clear_PicBox();

    // Sets a box's picture; the box takes the (logical) size of the picture. An empty picture leaves
    // the box empty at the size it had, its number still showing.
    void setBoxPicture(int index, const QPixmap &picture);
    void setBoxPicture(int index, const QImage &picture);
    // The picture Img shows now (empty when it shows none).
    QPixmap stagedPicture() const;
    void setStagedPicture(const QImage &picture);
    // Moves a box's top-left corner to a layout position (twips on the table).
    void moveBox(int index, const LayoutPosition &position);
    void moveBoxTo(int index, QPoint originTwips);
    // Enables and shows the number label and box of a laid card's position, and records the
    // card as lying there.
    void showPosition(const LaidCard &card);
    // Shows a position and paints its box at once, for a caller that holds off the event
    // loop while it lays out the next one.
    void showPositionNow(const LaidCard &card);

    // The card lying in a box, as the table recorded it when the position was shown; no
    // card for a box that has not been shown.
    TableCard cardAt(int index) const;
    // Records a laid card as lying in the box of its position, with the current reading's
    // spread: the close-up, the screen reader's name and a change of screen read it from
    // there. Showing a position records it.
    void recordCard(const LaidCard &card);
    // Opens the close-up of a box's card (or moves the open close-up to it); null when no
    // card lies there.
    CardCloseUp *openCloseUp(int index);
    // Puts the keyboard focus on the first shown box, where a reading just laid out starts.
    void focusFirstCard();
    // The shown box nearest to a box in the direction of an arrow key (Qt::Key_Left, _Right,
    // _Up, _Down), as the cards lie on the table: -1 when no card lies that way.
    int neighbourInDirection(int index, Qt::Key arrow) const;
    // The open close-up, if there is one.
    CardCloseUp *closeUp() const { return m_closeUp; }

    Shell &shell() const { return m_shell; }

    // The device pixel ratio card pictures for this table are read for now: that of the
    // screen it shows on. Remembered, so that a move to another screen reads them again.
    qreal pictureRatio();

    // Zoom of the whole table: 1 is the actual size, the layout table exactly; the
    // others scale the table, the boxes' places, pictures and numbers alike.
    static constexpr double kMinZoom = 0.2;
    static constexpr double kMaxZoom = 4.0;
    static constexpr double kZoomStep = 1.25;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn() { setZoom(m_zoom * kZoomStep); }
    void zoomOut() { setZoom(m_zoom / kZoomStep); }
    void actualSize() { setZoom(1.0); }
    // The zoom at which every shown card (or, before any is shown, the spread's layout)
    // fits in the visible client area, with the table's window moved to its top left.
    void fitToWindow();

    QList<QLabel *> p;
    QList<QLabel *> lbl;
    QLabel *Img = nullptr;

    // The card picture loaded for turning, the last result, the background and the cancel
    // flag of RotateImage.
    CardTurner turner;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Ctrl+wheel zooms; the wheel alone scrolls the main window's client area a card's
    // fifth or so per notch.
    void wheelEvent(QWheelEvent *event) override;
    // On a screen of another device pixel ratio the cards are read again at its size.
    bool event(QEvent *event) override;

private:
    // Makes box p_<n> and its number lbl_<n>, n being the next index.
    void addBox();
    // Sizes the table to its client area at the zoom, and its child window around it.
    void applyTableSize();
    // DONE1 to DONE3: draw, lay out upright (the crossing card turned), report.
    void castUpright(int count, const DeckOptions &options);
    // Where and how a cast card lies: by the user's spread the reading lays out, or else by
    // the built-in layout its card count and name choose.
    static LaidCard layCastCard(const CurrentReading &reading, int position, CardId card, bool reversed);
    // DONE4 to DONE6: draw, then decide and lay out each position in turn, report.
    void castAllowingReversed(int count, const DeckOptions &options);
    // Loads a card's picture into turner.sourcePicture, turns it into Img, and puts it into a box.
    void turnCardInto(int index, CardId card, double angle);
    void loadCardInto(int index, CardId card);
    // The per-card report, then the display's caret back to its start.
    void writeReport();
    // Connects the main window's View menu to this table's zoom, once.
    void connectViewMenu(frmMDI *frame);
    // Moves the focus to the nearest shown box in an arrow's direction from a box.
    void focusNeighbour(int index, Qt::Key arrow);
    // The card table's window in the main window: the part the Tab order passes as one.
    QWidget *outerWindow();
    // Reads every laid card's picture again for the ratio the table now shows at.
    void refreshPictures();
    // Lets the window show the card just laid out before the next one comes.
    void showProgress(int index);

    Shell &m_shell;
    // What lies in each box, as laid.
    QList<TableCard> m_laid;
    // Each box's picture, size and place at the actual size; what is shown is scaled by the
    // zoom.
    QList<QPixmap> m_pictures;
    QList<QSize> m_sizes;
    QList<QPoint> m_places;
    double m_zoom = 1.0;
    // The table's client area at the actual size: the specified area, grown when a user's
    // spread lays a box beyond it.
    QSize m_tableSize;
    // The device pixel ratio the laid pictures were read for.
    qreal m_pictureRatio = 1.0;
    bool m_viewMenuConnected = false;
    QFont m_numberFont;
    // The spread the table lays out, by its place in the catalogue; -1 when unknown.
    SpreadIndex m_layout = -1;
    // Applies the zoom to one box: place, size, picture and number.
    void applyZoom(int index);
    // The rectangle the shown boxes cover at the actual size; null when none is shown.
    QRect shownBounds() const;
    // Zooms so that a rectangle of the table at the actual size fits in the visible client
    // area, with the table's window moved to its top left.
    void fitTo(const QRect &bounds);
    // While the View menu's "Always Fit to Window" is checked: fits the whole spread now,
    // and again whenever the main window's client area changes size.
    void fitIfAlways();
    QPointer<QAction> m_alwaysFit;
    QObject *m_areaWatcher = nullptr;
    QPointer<CardCloseUp> m_closeUp;
};

} // namespace kesto
