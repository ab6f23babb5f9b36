#pragma once
#include "core/reading/owndeck.h"
#include "core/reading/spreaddefinition.h"

#include <QDialog>
#include <QImage>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace kesto {

class Platform;
class SpreadPatternView;
struct Session;

// The entry of a reading the user laid with their own cards: it walks the chosen spread's
// positions in order, naming each (title and meaning) and showing the spread's pattern with
// the cards entered so far, and takes each position's card typed by name (with completion) or
// chosen from a grid of the deck's pictures, upright or reversed. It reads the spread and the
// deck options the spread screen published, and says what it wants by its signals: the cards
// entered, or nothing kept.
class frmOwnDeck : public QDialog
{
    Q_OBJECT
public:
    frmOwnDeck(Session &session, Platform &platform, QWidget *parent = nullptr);
    ~frmOwnDeck() override;

    // The thumbnail size of the grid's pictures, at a device pixel ratio of 1.
    static constexpr QSize kThumbnailSize{56, 94};

Q_SIGNALS:
    // Finish: every position has its card, in position order.
    void cardsEntered(const QList<EnteredCard> &cards);
    // Cancel, Escape or the close box: nothing is kept.
    void cancelled();

public:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrid();
    // Shows the current position: its texts, its card, the cards offered, the buttons.
    void showPosition();
    void refreshMatches();
    // Lays a card at the current position and moves on to the next one without a card.
    void take(CardId card, bool reversed);
    // Enter in the name box: the card the text names, or the one match offered or chosen.
    void takeTyped();
    void moveTo(int position);
    void toggleReversed();
    QString positionHeading() const;

    Session &m_session;
    Platform &m_platform;
    SpreadDefinition m_spread;
    OwnDeckEntry m_entry;
    QList<QImage> m_thumbnails; // by card id; null where the picture cannot be read

    QLabel *lblPosition = nullptr;
    QLabel *lblTitle = nullptr;
    QPlainTextEdit *txtMeaning = nullptr;
    SpreadPatternView *picPattern = nullptr;
    QLineEdit *txtCard = nullptr;
    QListWidget *lstMatches = nullptr;
    QLabel *lblStatus = nullptr;
    QCheckBox *chkReversed = nullptr;
    QListWidget *lstGrid = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdFinish = nullptr;
    QPushButton *cmdCancel = nullptr;
    QList<QListWidgetItem *> m_gridItems; // by card id
    bool m_done = false;
};

} // namespace kesto
