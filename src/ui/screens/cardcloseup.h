#pragma once
#include "core/reading/currentreading.h"
#include "core/reading/laidreading.h"
#include "core/reading/spreaddefinition.h"

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QPushButton;

namespace kesto {

class frmAuto;
struct Session;

// What the card table knows of the card lying in one of its boxes: the card as the laid
// reading put it there (its position, the angle it lies at, whether the report reads it
// reversed) and the reading's spread.
struct TableCard
{
    LaidCard laid; // card -1: no card lies there
    QString spreadName; // the reading's spread, by list name
    // The user's spread the reading lays out; null for the built-in spreads, which are found
    // by their name.
    std::shared_ptr<const SpreadDefinition> userSpread;

    // The user's spread's position the card lies in; nullptr for a built-in spread's.
    const SpreadPlace *userPlace() const
    {
        const int i = laid.position - 1;
        return userSpread && i >= 0 && i < userSpread->positions.size() ? &userSpread->positions.at(i) : nullptr;
    }

    bool isCard() const { return laid.card >= 0; }
    // Laid sideways across position 1, whichever way the reading takes it.
    bool sideways() const { return laid.angle == CardAngle::Sideways; }
};

// The texts of a close-up: the card, how it lies, the position it lies in, and both of its
// meanings with the one the reading takes marked.
struct CloseUpText
{
    QString name;
    QString lie;
    QString positionTitle;
    QString positionMeaning;
    QString uprightHeading;
    QString uprightMeaning;
    QString reversedHeading;
    QString reversedMeaning;
};
CloseUpText CloseUpTextFor(const TableCard &card);

// A position's title without the separator it ends in ("Card 1:  " gives "Card 1").
QString PositionTitleShown(const QString &spreadName, int position);
// The position's own name after its number ("Card 2: The Crossing" gives "The Crossing"),
// empty when the title is the number alone.
QString PositionName(const QString &spreadName, int position);

// The close-up picture as the reading takes the card: upright, or upside down when the
// report reads it reversed. It is read from the card's larger pictures (it shows at twice the
// card table's size) for a screen of the given device pixel ratio. Null when the picture
// cannot be read.
QImage CloseUpPicture(const QString &programFolder, const TableCard &card, qreal devicePixelRatio = 1.0);

// A card of the card table seen closely: its picture large, its name and how it lies, the
// position's title and meaning, both meanings of the card with the drawn one marked, and
// the card's dictionary entry when the dictionary has one. Left and Right move to the
// previous and next position on the table; Esc closes. The entry and the article are asked
// for through signals, which the card table passes on.
class CardCloseUp : public QDialog
{
    Q_OBJECT
public:
    // The logical size the picture is shown at: twice the card table's.
    static QSize pictureSize();

    CardCloseUp(frmAuto &table, Session &session, QWidget *parent);
    ~CardCloseUp() override;

    // Shows the card of box index (0-based); false, showing nothing new, when no card
    // lies there.
    bool showCard(int index);
    int index() const { return m_index; }
    // Moves to the previous or next box that holds a card; nothing at either end.
    void showPrevious();
    void showNext();
    // Closes, then asks for the card's entry in the dictionary browser.
    void openDictionaryEntry();
    // The entry's address; empty when the dictionary has none for the card.
    QString dictionaryLink() const { return m_link; }
    // Closes, then asks for Kesto's own article of the card in the dictionary browser,
    // online or not.
    void openKestoArticle();

private:
    QLabel *picture = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblLie = nullptr;
    QLabel *lblPosition = nullptr;
    QLabel *lblPositionMeaning = nullptr;
    QLabel *lblUpright = nullptr;
    QLabel *lblUprightMeaning = nullptr;
    QLabel *lblReversed = nullptr;
    QLabel *lblReversedMeaning = nullptr;
    QPushButton *cmdPrevious = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdEntry = nullptr;
    QPushButton *cmdArticle = nullptr;
    QPushButton *cmdClose = nullptr;

Q_SIGNALS:
    // The card's dictionary entry (its address) or Kesto's own article of it (its topic) is
    // wanted in the dictionary browser, in front of the card table and with the focus.
    void dictionaryEntryRequested(const QString &link);
    void articleRequested(const QString &topic);

protected:
    // On a screen of another device pixel ratio the picture is shown at its size.
    bool event(QEvent *event) override;

private:
    // The box of the neighbouring card in a direction (-1 or +1); -1 when there is none.
    int neighbour(int step) const;
    void updateButtons();

    frmAuto &m_table;
    Session &m_session;
    int m_index = -1;
    QString m_link;
    QString m_articleTopic; // empty when the dictionary has no article of the card
    // The device pixel ratio the picture was shown for.
    qreal m_pictureRatio = 1.0;
};

} // namespace kesto
