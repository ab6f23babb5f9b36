#pragma once
#include "core/reading/spreaddefinition.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QUndoStack;

namespace kesto {

class Platform;
class SpreadCanvas;
class UserSpreadStore;

// "Design Spreads": the user's own spreads, made, changed and shared. The list shows the
// eight built-in spreads first (read-only: they can be duplicated as a start) and then the
// user's. A user spread's name, description and positions are edited in the fields and the
// table, and its layout on the canvas by mouse or keys. Every change can be undone; changes
// are kept in the window until Save writes them all to the store, which it refuses while a
// spread has a problem (shown beside its field). Spreads travel as files through Export and
// Import.
//
// The window knows only its store and the platform (messages and file dialogs); it tells
// whoever shows it that the user's spreads changed through spreadsChanged.
class frmSpreadDesigner : public QWidget
{
    Q_OBJECT
public:
    // The store as loaded: the window starts from its spreads and saves into it.
    frmSpreadDesigner(UserSpreadStore &store, Platform &platform, QWidget *parent = nullptr);
    ~frmSpreadDesigner() override;

    // Chooses a spread in the list by its list name; false when no spread has it.
    bool selectSpread(const QString &listName);

Q_SIGNALS:
    // The user's spreads were written to the store.
    void spreadsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What an undo step puts back: the user's spreads and which spread (and which of its
    // positions) was chosen.
    struct State
    {
        QList<SpreadDefinition> spreads;
        int row = -1; // the spread chosen in the list
        int position = 0; // counted from 1; 0 for none
    };
    class EditCommand;
    friend class EditCommand;

    void buildWindow();
    State state() const;
    void applyState(const State &state);
    // Records a change of the chosen user spread as one undo step; nothing when it changes
    // nothing. Steps with the same mergeKey (typing in one field) join.
    void editSpread(const QString &text, const std::function<void(SpreadDefinition &)> &change, int position,
                    int mergeKey = -1);
    void pushState(const QString &text, const State &after, int mergeKey = -1);

    // The spread chosen in the list; nullptr for none.
    const SpreadDefinition *shownSpread() const;
    // Its index among the user's spreads; -1 for a built-in one or none.
    int userIndex() const;
    int userRow(int index) const;
    QList<SpreadDefinition> othersThan(int index) const;

    void refreshList();
    void refreshEditor();
    void refreshTable(const SpreadDefinition *spread, bool editable);
    void refreshProblems();
    void refreshCommands();
    void showPosition(int position);

    void cmdNew_Click();
    void cmdDuplicate_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    void cmdImport_Click();
    void cmdExport_Click();
    void cmdAddPosition_Click();
    void cmdRemovePosition_Click();
    void movePosition(int by);
    void cmdTurn_Click();
    bool save();
    void tableItemChanged(int row, int column);

    UserSpreadStore &m_store;
    Platform &m_platform;
    QList<SpreadDefinition> m_spreads; // the user's, as edited
    QUndoStack *m_undo = nullptr;
    bool m_updating = false;
    int m_position = 0;

    QListWidget *m_list = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_duplicate = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_export = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameProblem = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_descriptionProblem = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_positionsProblem = nullptr;
    QPushButton *m_addPosition = nullptr;
    QPushButton *m_removePosition = nullptr;
    QPushButton *m_moveUp = nullptr;
    QPushButton *m_moveDown = nullptr;
    QPushButton *m_turn = nullptr;
    SpreadCanvas *m_canvas = nullptr;
    QPushButton *m_fit = nullptr;
    QPushButton *m_actualSize = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_redoButton = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace kesto
