#pragma once
#include "core/decks/deckstore.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace kesto {

class Platform;
struct Session;

// "Decks": the decks Kesto reads with. The list holds Kesto's own deck and the user's, the
// active one marked; a deck can be made active, renamed and deleted. Importing starts from a
// folder of pictures: the window maps its files to the 78 cards and shows the result as a
// grid before anything is written, with a report of missing cards, unused files and files
// that cannot be read. Any cell can be given another picture. Import writes the deck, with
// its progress and a Cancel.
//
// The window knows the session (its decks) and the platform (messages, choosers, settings);
// it tells whoever shows it that the active deck changed through activeDeckChanged.
class frmDecks : public QWidget
{
    Q_OBJECT
public:
    frmDecks(Session &session, Platform &platform, QWidget *parent = nullptr);
    ~frmDecks() override;

Q_SIGNALS:
    void activeDeckChanged(const QString &id);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void refreshDecks();
    void refreshDeckCommands();
    // The deck chosen in the list: empty for Kesto's own deck; null for none.
    std::optional<QString> chosenDeck() const;

    void cmdChooseFolder_Click();
    void survey();
    void refreshGrid();
    void refreshReport();
    void cmdFixCard_Click();
    void cmdImport_Click();
    void cmdUseDeck_Click();
    void cmdRenameDeck_Click();
    void cmdDeleteDeck_Click();

    Session &m_session;
    Platform &m_platform;
    DeckSurvey m_survey;
    // Cells the user gave a picture of their choice: card to file path.
    QHash<int, QString> m_fixes;
    std::array<QImage, kCardCount> m_thumbnails;
    bool m_importing = false;
    bool m_cancelRequested = false;

    QListWidget *lstDecks = nullptr;
    QLineEdit *txtDeckName = nullptr;
    QPushButton *cmdUseDeck = nullptr;
    QPushButton *cmdRenameDeck = nullptr;
    QPushButton *cmdDeleteDeck = nullptr;
    QPushButton *cmdChooseFolder = nullptr;
    QLabel *lblFolder = nullptr;
    QCheckBox *chkSwapStrengthJustice = nullptr;
    QTableWidget *tblCards = nullptr;
    QPushButton *cmdFixCard = nullptr;
    QPlainTextEdit *txtReport = nullptr;
    QLineEdit *txtImportName = nullptr;
    QPushButton *cmdImport = nullptr;
    QProgressBar *prgImport = nullptr;
    QPushButton *cmdCancelImport = nullptr;
    QPushButton *cmdClose = nullptr;
};

} // namespace kesto
