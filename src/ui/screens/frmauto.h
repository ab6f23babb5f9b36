#pragma once
#include "core/reading/cardpicture.h"
#include "core/reading/currentreading.h"
#include "core/reading/laidreading.h"
#include "core/rotation/cardturner.h"
#include "ui/screens/cardcloseup.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMdiSubWindow;
class QPixmap;

namespace kesto {

class Platform;
struct LayoutPosition;
struct Session;

// LoadCardPicture (core/reading/cardpicture.h) from the deck of the reading in hand
// (Session::cardPictureFolder): the user's own
// deck it was cast with, or the program folder's pictures.
QImage LoadCardPicture(Session &session, CardId card, qreal devicePixelRatio = 1.0);

// The card table: a child window of the main window with one picture box per spread
// position, each carrying its position number. An automatic cast is drawn, laid out and
// reported while the table loads; a manual pick only clears it and then places each chosen
// card on it. The table knows nothing of the main window: it asks for the report and the
// dictionary through its signals, and whoever puts it into the main window connects them.
class frmAuto : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBoxCount = 10;
    // The client area, in twips: tall enough for the seven-card layout.
    static constexpr int kClientWidth = 11805;
    static constexpr int kClientHeight = 27225;

    frmAuto(Session &session, Platform &platform, QWidget *parent = nullptr);
    // The child window of the main window's client area that holds the table, set by whoever
    // puts the table there: the table moves it to the area's top left, sizes it round itself
    // as it grows or zooms, fits its zoom to the area and scrolls the area by the wheel.
    void setHostWindow(QMdiSubWindow *window);

    // The boxes the table has: the ten of the built-in spreads, and more while a user's
    // spread of more positions is laid (p_10, lbl_10, ... made as they are needed).
    int boxCount() const { return int(p.size()); }
    void ensureBoxes(int count);
    ~frmAuto() override;

    // Places the table, asks for a new report with its header, and casts (automatic reading)
    // or empties the boxes (manual reading).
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
    // Lays one card as a manual pick places it: its box moved to the position, its picture
    // turned as it lies, the position shown and painted at once.
    void layCard(const LaidCard &card);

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
    // The View menu's "Always Fit to Window": while on, every layout fits the whole spread,
    // and the table fits again whenever the client area changes size. Turning it on fits now.
    void setAlwaysFit(bool on);

Q_SIGNALS:
    // A new reading is laid out: the reading display is to start afresh with its header.
    void reportHeaderRequested(const CurrentReading &reading);
    // The cast is laid out: its card section is to be written into the reading display.
    void cardSectionRequested(const CurrentReading &reading);
    // The close-up asks for a card's dictionary entry, or for Kesto's own article of it, in
    // the dictionary browser.
    void dictionaryEntryRequested(const QString &link);
    void articleRequested(const QString &topic);

private:
    QList<QLabel *> p;
    QList<QLabel *> lbl;
    QLabel *Img = nullptr;

public:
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
    // Loads or turns a card's picture into its box as the card lies there.
    void putCardPicture(const LaidCard &card);
    // Moves the focus to the nearest shown box in an arrow's direction from a box.
    void focusNeighbour(int index, Qt::Key arrow);
    // The card table's window in the main window: the part the Tab order passes as one.
    QWidget *outerWindow();
    // Reads every laid card's picture again for the ratio the table now shows at.
    void refreshPictures();
    // Lets the window show the card just laid out before the next one comes.
    void showProgress(int index);

    Session &m_session;
    Platform &m_platform;
    QPointer<QMdiSubWindow> m_window;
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
    // While "Always Fit to Window" is on: fits the whole spread now, and again whenever the
    // main window's client area changes size.
    void fitIfAlways();
    bool m_alwaysFit = false;
    QObject *m_areaWatcher = nullptr;
    QPointer<CardCloseUp> m_closeUp;
};

} // namespace kesto
