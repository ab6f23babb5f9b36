#pragma once
#include "ui/shell/screennavigator.h"
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;

namespace kesto {

class JournalListModel;
class JournalStore;
class JournalTransfer;

// The reading journal: every kept reading, newest first, a filter that narrows the list as
// the user types (or to the readings still waiting for a follow-up), the selected reading's
// note (saved as it is typed) and its follow-ups (dated notes of what happened afterwards:
// added, changed and removed here), and whether finished readings are kept. Enter (or Open) shows the reading again in the main window; Delete asks
// first. The window is no step of a reading: closing it only closes it.
class frmJournal : public QWidget
{
    Q_OBJECT
public:
    frmJournal(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent = nullptr);
    ~frmJournal() override;

    // Fills the list from the journal file.
    void reload();
    // The id of the reading selected in the list, 0 when none is.
    qint64 selectedId() const;
    // Selects a reading by id, if the list shows it.
    void selectReading(qint64 id);

    void cmdOpen_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdPdf_Click();
    void cmdStatistics_Click();
    void cmdAddFollowUp_Click();
    void cmdSaveFollowUp_Click();
    void cmdRemoveFollowUp_Click();
    // The readings the list shows now (the filter and the waiting choice applied), oldest
    // first: what "Export Shown Readings" writes.
    QList<qint64> shownIds();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    JournalStore *store();
    // The selected reading's note into the note box, without saving it back.
    void showSelectedNote();
    void saveNote();
    // The selected reading's follow-ups into their list, the one with the given id selected.
    void showFollowUps(qint64 selectFollowUp = 0);
    qint64 selectedFollowUp() const;
    // The list read afresh after the filter or the waiting choice changed, the selection kept
    // where the list still holds it.
    void afterListChange(qint64 keep);
    void updateCommands();
    void updateStatus();
    // Tells the journal's trouble, the first time this run meets it.
    void tellTrouble();

    QLineEdit *txtFilter = nullptr;
    QTreeView *lstReadings = nullptr;
    QLabel *lblNote = nullptr;
    QPlainTextEdit *txtNote = nullptr;
    QCheckBox *chkKeep = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *cmdOpen = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdPdf = nullptr;
    QPushButton *cmdStatistics = nullptr;
    QPushButton *cmdTransfer = nullptr;
    QPushButton *cmdClose = nullptr;
    QCheckBox *chkAwaiting = nullptr;
    QLabel *lblFollowUps = nullptr;
    QTreeWidget *lstFollowUps = nullptr;
    QDateEdit *dtpFollowUp = nullptr;
    QLineEdit *txtFollowUp = nullptr;
    QPushButton *cmdAddFollowUp = nullptr;
    QPushButton *cmdSaveFollowUp = nullptr;
    QPushButton *cmdRemoveFollowUp = nullptr;

    Session &m_session;
    Platform &m_platform;
    ScreenNavigator &m_nav;
    JournalListModel *m_model = nullptr;
    JournalTransfer *m_transfer = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    qint64 m_noteId = 0;
    bool m_loadingNote = false;
};

} // namespace kesto
