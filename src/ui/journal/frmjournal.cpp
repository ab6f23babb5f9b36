/*
 * Shows the reading journal as a filterable list with the chosen reading's note and follow-ups,
 * and lets the user open, delete, print, export, count and transfer readings. The constructor
 * builds the widgets and wires them; reload hands the session's JournalStore to the list model,
 * and afterListChange restores the selection and refreshes note, buttons and status. A selected id
 * of 0 means no reading, and every command checks for it and for a missing or read-only store
 * before writing. After each journal action tellTrouble shows any message the session journal has
 * left, so failures reach the user without each handler reporting them itself.
 */
#include "ui/journal/frmjournal.h"

#include "core/journal/journal.h"
#include "core/journal/journalmodel.h"
#include "core/platform/maker.h"
#include "core/platform/platform.h"
#include "core/session/session.h"
#include "ui/journal/journaltransfer.h"
#include "ui/journal/readingsheet.h"
#include "ui/shell/screennavigator.h"
#include "ui/widgets/actions.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/twipsplacement.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace kesto {

// Builds every widget, the transfer menu and the keyboard shortcuts, then calls reload last, so
// the first fill runs with all signal connections already in place.
frmJournal::frmJournal(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent)
    : QWidget(parent), m_session(session), m_platform(platform), m_nav(navigator)
{
    dressOwnWindow(this, QStringLiteral("frmJournal"), QStringLiteral("Reading Journal"));

    auto *filterLabel = new QLabel(QStringLiteral("&Find:"), this);
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setPlaceholderText(QStringLiteral("querent, question, spread, card or note"));
    txtFilter->setClearButtonEnabled(true);
    filterLabel->setBuddy(txtFilter);

    // The model is parented to the window and has no store yet; reload gives it one.
    m_model = new JournalListModel(this);

    lstReadings = new QTreeView(this);
    lstReadings->setObjectName(QStringLiteral("lstReadings"));
    lstReadings->setAccessibleName(QStringLiteral("Kept readings"));
    lstReadings->setModel(m_model);
    lstReadings->setRootIsDecorated(false);
    lstReadings->setUniformRowHeights(true);
    lstReadings->setItemsExpandable(false);
    lstReadings->setAllColumnsShowFocus(true);
    lstReadings->setSelectionMode(QAbstractItemView::SingleSelection);
    lstReadings->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstReadings->header()->setStretchLastSection(false);
    // Only the question column stretches, so it takes whatever width the fixed date, querent,
    // spread and reversed columns leave.
    lstReadings->header()->setSectionResizeMode(JournalListModel::QuestionColumn, QHeaderView::Stretch);
    lstReadings->setColumnWidth(JournalListModel::DateColumn, 130);
    lstReadings->setColumnWidth(JournalListModel::QuerentColumn, 130);
    lstReadings->setColumnWidth(JournalListModel::SpreadColumn, 170);
    lstReadings->setColumnWidth(JournalListModel::ReversedColumn, 70);
    // The list and the filter box both route key presses through eventFilter for Enter, Delete and
    // the arrow keys.
    lstReadings->installEventFilter(this);
    txtFilter->installEventFilter(this);

    lblNote = new QLabel(QStringLiteral("&Note (saved as you type):"), this);
    txtNote = new QPlainTextEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    // Tab leaves the note instead of inserting a tab character, so the tab order set below still
    // works.
    txtNote->setTabChangesFocus(true);
    txtNote->setMaximumHeight(90);
    lblNote->setBuddy(txtNote);

    lblFollowUps = new QLabel(QStringLiteral("Follow-&ups (what happened afterwards):"), this);
    lstFollowUps = new QTreeWidget(this);
    lstFollowUps->setObjectName(QStringLiteral("lstFollowUps"));
    lstFollowUps->setAccessibleName(QStringLiteral("Follow-ups"));
    lstFollowUps->setColumnCount(2);
    lstFollowUps->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("What happened")});
    lstFollowUps->setRootIsDecorated(false);
    lstFollowUps->setUniformRowHeights(true);
    lstFollowUps->setAllColumnsShowFocus(true);
    lstFollowUps->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFollowUps->setColumnWidth(0, 100);
    lstFollowUps->setMaximumHeight(90);
    lblFollowUps->setBuddy(lstFollowUps);
    // New follow-ups default to the platform's today; showSelectedNote resets the date to today
    // whenever another reading is chosen.
    dtpFollowUp = new QDateEdit(m_platform.today(), this);
    dtpFollowUp->setObjectName(QStringLiteral("dtpFollowUp"));
    dtpFollowUp->setAccessibleName(QStringLiteral("Date of the follow-up"));
    dtpFollowUp->setCalendarPopup(true);
    dtpFollowUp->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    txtFollowUp = new QLineEdit(this);
    txtFollowUp->setObjectName(QStringLiteral("txtFollowUp"));
    txtFollowUp->setAccessibleName(QStringLiteral("What happened"));
    txtFollowUp->setPlaceholderText(QStringLiteral("what happened"));
    cmdAddFollowUp = new QPushButton(QStringLiteral("&Add"), this);
    cmdAddFollowUp->setObjectName(QStringLiteral("cmdAddFollowUp"));
    cmdAddFollowUp->setAccessibleName(QStringLiteral("Add follow-up"));
    cmdSaveFollowUp = new QPushButton(QStringLiteral("Chan&ge"), this);
    cmdSaveFollowUp->setObjectName(QStringLiteral("cmdSaveFollowUp"));
    cmdSaveFollowUp->setAccessibleName(QStringLiteral("Change follow-up"));
    cmdRemoveFollowUp = new QPushButton(QStringLiteral("Re&move"), this);
    cmdRemoveFollowUp->setObjectName(QStringLiteral("cmdRemoveFollowUp"));
    cmdRemoveFollowUp->setAccessibleName(QStringLiteral("Remove follow-up"));

    chkAwaiting = new QCheckBox(QStringLiteral("&Waiting for a follow-up (kept over 30 days ago)"), this);
    chkAwaiting->setObjectName(QStringLiteral("chkAwaiting"));

    chkKeep = new QCheckBox(QStringLiteral("&Keep every finished reading in the journal"), this);
    chkKeep->setObjectName(QStringLiteral("chkKeep"));
    // The box starts from the session's current keeping setting, and toggling it writes straight
    // back to the session (see the connect below).
    chkKeep->setChecked(m_session.journal.keeping());

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);

    cmdOpen = new QPushButton(QStringLiteral("&Open"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdPrint = new QPushButton(QStringLiteral("&Print..."), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPdf = new QPushButton(QStringLiteral("E&xport as PDF..."), this);
    cmdPdf->setObjectName(QStringLiteral("cmdPdf"));
    cmdStatistics = new QPushButton(QStringLiteral("&Statistics..."), this);
    cmdStatistics->setObjectName(QStringLiteral("cmdStatistics"));
    cmdStatistics->setToolTip(QStringLiteral("Statistics of the readings listed"));
    cmdTransfer = new QPushButton(QStringLiteral("Expor&t/Import"), this);
    cmdTransfer->setObjectName(QStringLiteral("cmdTransfer"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(txtFilter, 1);
    filterRow->addWidget(chkAwaiting);
    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(chkKeep);
    m_buttons->addStretch(1);
    m_buttons->addWidget(cmdOpen);
    m_buttons->addWidget(cmdDelete);
    m_buttons->addWidget(cmdPrint);
    m_buttons->addWidget(cmdPdf);
    m_buttons->addWidget(cmdStatistics);
    m_buttons->addWidget(cmdTransfer);
    m_buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(lstReadings, 1);
    layout->addWidget(lblNote);
    layout->addWidget(txtNote);
    layout->addWidget(lblFollowUps);
    layout->addWidget(lstFollowUps);
    auto *followUpRow = new QHBoxLayout;
    followUpRow->addWidget(dtpFollowUp);
    followUpRow->addWidget(txtFollowUp, 1);
    followUpRow->addWidget(cmdAddFollowUp);
    followUpRow->addWidget(cmdSaveFollowUp);
    followUpRow->addWidget(cmdRemoveFollowUp);
    layout->addLayout(followUpRow);
    layout->addWidget(lblStatus);
    layout->addLayout(m_buttons);

    connect(txtFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The selection is read before the model changes so afterListChange can find the same
        // reading again if it is still shown.
        const qint64 keep = selectedId();
        // afterListChange runs only when setFilterText returns true, so text that leaves the
        // filter as it was does not reselect or refresh.
        if (m_model->setFilterText(text))
            afterListChange(keep);
    });
    connect(m_model, &JournalListModel::countsChanged, this, &frmJournal::updateStatus);
    connect(chkAwaiting, &QCheckBox::toggled, this, [this](bool on) {
        const qint64 keep = selectedId();
        // The cutoff is the start of today in UTC; a null QDateTime turns the waiting filter off
        // again.
        m_model->setAwaitingAt(on ? m_platform.today().startOfDay(Qt::UTC) : QDateTime());
        afterListChange(keep);
    });
    connect(lstFollowUps, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item) {
            // The date comes from the item's data, not its shown text, because the column shows a
            // locale-formatted string (see showFollowUps).
            dtpFollowUp->setDate(item->data(0, Qt::UserRole + 1).toDate());
            txtFollowUp->setText(item->text(1));
        }
        updateCommands();
    });
    // Return in the follow-up text adds a new follow-up; changing an existing one needs the Change
    // button.
    connect(txtFollowUp, &QLineEdit::returnPressed, this, &frmJournal::cmdAddFollowUp_Click);
    connect(cmdAddFollowUp, &QPushButton::clicked, this, &frmJournal::cmdAddFollowUp_Click);
    connect(cmdSaveFollowUp, &QPushButton::clicked, this, &frmJournal::cmdSaveFollowUp_Click);
    connect(cmdRemoveFollowUp, &QPushButton::clicked, this, &frmJournal::cmdRemoveFollowUp_Click);
    connect(lstReadings->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        showSelectedNote();
        updateCommands();
    });
    connect(lstReadings, &QTreeView::doubleClicked, this, &frmJournal::cmdOpen_Click);
    // saveNote runs on every edit of the note; its m_loadingNote guard keeps a programmatic load
    // from writing back.
    connect(txtNote, &QPlainTextEdit::textChanged, this, &frmJournal::saveNote);
    connect(chkKeep, &QCheckBox::toggled, this, [this](bool on) { m_session.journal.setKeeping(on); });
    connect(cmdOpen, &QPushButton::clicked, this, &frmJournal::cmdOpen_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmJournal::cmdDelete_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmJournal::cmdPrint_Click);
    connect(cmdPdf, &QPushButton::clicked, this, &frmJournal::cmdPdf_Click);
    connect(cmdStatistics, &QPushButton::clicked, this, &frmJournal::cmdStatistics_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // The journal moved in and out: all of it or the readings the list shows, in either format.
    m_transfer = new JournalTransfer(m_session, m_platform, this);
    connect(m_transfer, &JournalTransfer::journalChanged, this, &frmJournal::reload);
    auto *transferMenu = new QMenu(cmdTransfer);
    transferMenu->setObjectName(QStringLiteral("mnuTransfer"));
    // Menu entries as data: an entry with no run function becomes a separator in the loop below.
    const struct
    {
        const char *name;
        const char *caption;
        std::function<void()> run;
    } transfers[] = {
        {"mnuExportAllJson", "Export All as &JSON...",
         [this] { m_transfer->exportAll(JournalTransfer::Format::Json); }},
        {"mnuExportAllCsv", "Export All as &CSV...", [this] { m_transfer->exportAll(JournalTransfer::Format::Csv); }},
        {"mnuExportShownJson", "Export &Shown Readings as JSON...",
         [this] { m_transfer->exportReadings(JournalTransfer::Format::Json, shownIds()); }},
        {"mnuExportShownCsv", "Export Shown &Readings as CSV...",
         [this] { m_transfer->exportReadings(JournalTransfer::Format::Csv, shownIds()); }},
        {"", "", {}},
        {"mnuImportReadings", "&Import Readings...", [this] { m_transfer->importReadings(); }},
        {"", "", {}},
        {"mnuBackUpJournal", "&Back Up Journal...", [this] { m_transfer->backUp(); }},
        {"mnuRestoreJournal", "Restore Journal from Bac&kup...", [this] { m_transfer->restore(); }},
    };
    for (const auto &entry : transfers) {
        if (!entry.run) {
            transferMenu->addSeparator();
            continue;
        }
        // The entry's name is passed to makeAction alongside the caption; the aboutToShow handler
        // looks up the shown-readings actions with the same names.
        QAction *action = makeAction(QString::fromLatin1(entry.name), QString::fromLatin1(entry.caption), transferMenu);
        transferMenu->addAction(action);
        // The std::function is captured by value, since the table is local to the constructor and
        // is gone when the action fires.
        connect(action, &QAction::triggered, this, [this, run = entry.run] {
            run();
            tellTrouble();
        });
    }
    // The shown readings are another choice only while the list is narrowed.
    connect(transferMenu, &QMenu::aboutToShow, this, [this, transferMenu] {
        // Narrowed means Find text or the waiting filter is active; otherwise the shown readings
        // are the whole journal and only Export All applies.
        const bool narrowed = m_model->isFiltering() || m_model->isAwaiting();
        for (const char *name : {"mnuExportShownJson", "mnuExportShownCsv"})
            transferMenu->findChild<QAction *>(QString::fromLatin1(name))->setEnabled(narrowed);
    });
    cmdTransfer->setMenu(transferMenu);
    // Esc closes the window, as it closes a dialog, wherever the focus is in it.
    cmdClose->setToolTip(QStringLiteral("Close (Esc)"));
    // A shortcut on the window itself catches Esc whichever child has the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // The chain follows the layout top to bottom, then the bottom buttons left to right.
    setTabOrder(txtFilter, chkAwaiting);
    setTabOrder(chkAwaiting, lstReadings);
    setTabOrder(lstReadings, txtNote);
    setTabOrder(txtNote, lstFollowUps);
    setTabOrder(lstFollowUps, dtpFollowUp);
    setTabOrder(dtpFollowUp, txtFollowUp);
    setTabOrder(txtFollowUp, cmdAddFollowUp);
    setTabOrder(cmdAddFollowUp, cmdSaveFollowUp);
    setTabOrder(cmdSaveFollowUp, cmdRemoveFollowUp);
    setTabOrder(cmdRemoveFollowUp, chkKeep);
    setTabOrder(chkKeep, cmdOpen);
    setTabOrder(cmdOpen, cmdDelete);
    setTabOrder(cmdDelete, cmdPrint);
    setTabOrder(cmdPrint, cmdPdf);
    setTabOrder(cmdPdf, cmdStatistics);
    setTabOrder(cmdStatistics, cmdTransfer);
    setTabOrder(cmdTransfer, cmdClose);

    resize(px(this, 12300), px(this, 9000));
    reload();
}

frmJournal::~frmJournal() = default;

JournalStore *frmJournal::store() { return m_session.journal.store(); }

// The store can change after an import or restore, so the model gets the current one again and the
// previous selection is reapplied if it still exists.
void frmJournal::reload()
{
    const qint64 keep = selectedId();
    JournalStore *journal = store();
    m_model->setStore(journal);
    afterListChange(keep);
    tellTrouble();
}

// Builds the same query the list uses (Find text and the waiting cutoff) and asks the store
// directly. The ids are appended in reverse of the order list returns; with no store the result is
// empty.
QList<qint64> frmJournal::shownIds()
{
    JournalStore *journal = store();
    QList<qint64> ids;
    if (!journal)
        return ids;
    JournalQuery query;
    query.filterText = txtFilter->text();
    if (chkAwaiting->isChecked())
        query.awaitingAt = m_platform.today().startOfDay(Qt::UTC);
    const QList<JournalSummary> shown = journal->list(query);
    ids.reserve(shown.size());
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        ids.append(it->id);
    return ids;
}

// keep is an id, 0 for none. If it is no longer shown, or nothing is current, the first row
// becomes current; an empty list leaves no selection. Note, buttons and status are then refreshed
// to match.
void frmJournal::afterListChange(qint64 keep)
{
    if (keep)
        selectReading(keep);
    if (!lstReadings->currentIndex().isValid() && m_model->rowCount() > 0)
        lstReadings->setCurrentIndex(m_model->index(0, 0));
    showSelectedNote();
    updateCommands();
    updateStatus();
}

// Returns 0 when no row is current; 0 is the "no reading" value every other method checks.
qint64 frmJournal::selectedId() const
{
    const QModelIndex current = lstReadings->currentIndex();
    return current.isValid() ? current.data(JournalListModel::IdRole).toLongLong() : 0;
}

void frmJournal::selectReading(qint64 id)
{
    // A reading filtered out or removed gives a negative row; the current selection is then left
    // as it is.
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    lstReadings->setCurrentIndex(m_model->index(row, 0));
}

void frmJournal::showSelectedNote()
{
    const qint64 id = selectedId();
    // Returning for the same nonzero reading keeps a half-typed follow-up and avoids reloading the
    // note under the cursor. An id of 0 always falls through so the editors are cleared.
    if (id == m_noteId && id != 0)
        return;
    // Another reading: its follow-ups, and the editor ready for a new one.
    dtpFollowUp->setDate(m_platform.today());
    txtFollowUp->clear();
    m_noteId = id;
    const JournalSummary *r = m_model->summary(m_model->rowOf(id));
    // m_loadingNote makes saveNote ignore the textChanged that setPlainText raises, so loading a
    // note never writes it back to the store.
    m_loadingNote = true;
    txtNote->setPlainText(r ? r->note : QString());
    m_loadingNote = false;
    JournalStore *journal = store();
    // With no summary the note editor is disabled and empty; with no store, or a read-only one, it
    // stays readable but cannot be edited.
    txtNote->setEnabled(r != nullptr);
    txtNote->setReadOnly(!journal || journal->isReadOnly());
    showFollowUps();
}

// Rebuilds the follow-up list of the selected reading from the store, making current the item
// whose id equals selectFollowUp, so a changed follow-up stays selected after the refresh.
void frmJournal::showFollowUps(qint64 selectFollowUp)
{
    lstFollowUps->clear();
    JournalStore *journal = store();
    const qint64 id = selectedId();
    if (journal && id != 0) {
        for (const JournalFollowUp &followUp : journal->followUps(id)) {
            auto *item = new QTreeWidgetItem(lstFollowUps, {QLocale().toString(followUp.date, QLocale::ShortFormat),
                                                            OneLine(followUp.text)});
            // Column 0 carries the follow-up id (UserRole) and its date (UserRole + 1);
            // selectedFollowUp and the currentItemChanged handler read them back.
            item->setData(0, Qt::UserRole, followUp.id);
            item->setData(0, Qt::UserRole + 1, followUp.date);
            item->setToolTip(1, OneLine(followUp.text));
            if (followUp.id == selectFollowUp)
                lstFollowUps->setCurrentItem(item);
        }
    }
    // Rebuilding can drop the current follow-up, so Change and Remove are re-enabled or disabled
    // here.
    updateCommands();
}

qint64 frmJournal::selectedFollowUp() const
{
    const QTreeWidgetItem *item = lstFollowUps->currentItem();
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void frmJournal::cmdAddFollowUp_Click()
{
    JournalStore *journal = store();
    const qint64 id = selectedId();
    // Text of only blanks is refused; text that passes is stored as typed, untrimmed.
    if (!journal || id == 0 || journal->isReadOnly() || txtFollowUp->text().trimmed().isEmpty())
        return;
    // Added, the editor is ready for the next one.
    if (journal->addFollowUp(id, dtpFollowUp->date(), txtFollowUp->text())) {
        showFollowUps();
        txtFollowUp->clear();
    }
    tellTrouble();
}

void frmJournal::cmdSaveFollowUp_Click()
{
    JournalStore *journal = store();
    const qint64 followUp = selectedFollowUp();
    if (!journal || followUp == 0 || journal->isReadOnly() || txtFollowUp->text().trimmed().isEmpty())
        return;
    // The follow-up's id is passed back so the rebuilt list keeps it selected.
    if (journal->setFollowUp(followUp, dtpFollowUp->date(), txtFollowUp->text()))
        showFollowUps(followUp);
    tellTrouble();
}

void frmJournal::cmdRemoveFollowUp_Click()
{
    JournalStore *journal = store();
    const qint64 followUp = selectedFollowUp();
    if (!journal || followUp == 0 || journal->isReadOnly())
        return;
    // No is the default, so Enter on the box keeps the follow-up.
    if (m_platform.message(QStringLiteral("Remove this follow-up?"), MessageIcon::Question,
                                   MessageButtons::YesNoDefaultNo)
        != MessageAnswer::Yes)
        return;
    if (journal->removeFollowUp(followUp)) {
        txtFollowUp->clear();
        showFollowUps();
    }
    tellTrouble();
}

// Writes the whole note text on each change to the reading shown in the editor, then patches the
// model row so the list and its filter see the new note without a reload.
void frmJournal::saveNote()
{
    if (m_loadingNote || m_noteId == 0)
        return;
    JournalStore *journal = store();
    const QString note = txtNote->toPlainText();
    if (journal && journal->setNote(m_noteId, note))
        m_model->setNote(m_model->rowOf(m_noteId), note);
    tellTrouble();
}

// Open, Print and PDF need only a selected reading; every change needs a store that is not
// read-only, and Change and Remove also need a selected follow-up.
void frmJournal::updateCommands()
{
    JournalStore *journal = store();
    const bool selected = selectedId() != 0;
    cmdOpen->setEnabled(selected);
    cmdPrint->setEnabled(selected);
    cmdPdf->setEnabled(selected);
    const bool writable = journal && !journal->isReadOnly();
    cmdDelete->setEnabled(selected && writable);
    lstFollowUps->setEnabled(selected);
    dtpFollowUp->setEnabled(selected && writable);
    txtFollowUp->setEnabled(selected && writable);
    cmdAddFollowUp->setEnabled(selected && writable);
    cmdSaveFollowUp->setEnabled(selected && writable && selectedFollowUp() != 0);
    cmdRemoveFollowUp->setEnabled(selected && writable && selectedFollowUp() != 0);
}

void frmJournal::updateStatus()
{
    JournalStore *journal = store();
    // A missing store and a store that failed to open both show the same message, without counts.
    if (!journal || !journal->isOpen()) {
        lblStatus->setText(QStringLiteral("The journal cannot be read now."));
        return;
    }
    // "1 reading kept in ...", "120 readings kept in ...", and while Find narrows the list
    // "3 of 120 readings kept in ...".
    const qint64 total = m_model->totalCount();
    const QString noun = total == 1 ? QStringLiteral("reading") : QStringLiteral("readings");
    // While a large journal's matches are still being counted: "... of 100000 readings".
    const QString selected
        = m_model->isCounting() ? QStringLiteral("...") : QString::number(m_model->selectedCount());
    QString status = m_model->isFiltering() || m_model->isAwaiting()
        ? QStringLiteral("%1 of %2 %3").arg(selected).arg(total).arg(noun)
        : QStringLiteral("%1 %2").arg(total).arg(noun);
    // The store's path is appended to every status, e.g. "3 of 120 readings kept in " followed by
    // the path.
    status += QStringLiteral(" kept in ") + journal->path();
    if (journal->isReadOnly())
        status += QStringLiteral(" (read-only)");
    lblStatus->setText(status);
}

void frmJournal::tellTrouble()
{
    // Called after each journal action; only a non-empty message is shown.
    const QString message = m_session.journal.takeMessage();
    if (!message.isEmpty())
        m_platform.message(message, MessageIcon::Information);
}

void frmJournal::cmdOpen_Click()
{
    const qint64 id = selectedId();
    if (id != 0)
        m_nav.reopenReading(id);
    tellTrouble();
}

void frmJournal::cmdPrint_Click()
{
    JournalStore *journal = store();
    // The store's reading comes back as an optional; when there is no store or no reading, nothing
    // is printed, but tellTrouble still runs.
    if (const auto reading = journal ? journal->reading(selectedId()) : std::nullopt)
        PrintReadingWithPreview(this, m_platform, *reading, m_session.pictureFolderOf(reading->deckId));
    tellTrouble();
}

void frmJournal::cmdPdf_Click()
{
    JournalStore *journal = store();
    if (const auto reading = journal ? journal->reading(selectedId()) : std::nullopt)
        ExportReadingPdfAsked(this, m_platform, *reading, m_session.pictureFolderOf(reading->deckId));
    tellTrouble();
}

void frmJournal::cmdStatistics_Click()
{
    // Over the readings the list selects now: the Find words and the waiting choice.
    JournalQuery scope;
    // Same filter as the list, so the statistics count exactly the readings listed.
    scope.filterText = txtFilter->text();
    if (chkAwaiting->isChecked())
        scope.awaitingAt = m_platform.today().startOfDay(Qt::UTC);
    m_nav.showStatistics(scope);
}

void frmJournal::cmdDelete_Click()
{
    const qint64 id = selectedId();
    JournalStore *journal = store();
    const int row = m_model->rowOf(id);
    const JournalSummary *r = m_model->summary(row);
    if (!journal || !r || journal->isReadOnly())
        return;
    const QString question = QStringLiteral("Delete the reading of %1 kept on %2?")
                                 .arg(OneLine(r->name).isEmpty() ? QStringLiteral("no name") : OneLine(r->name),
                                      QLocale().toString(r->keptAt.toLocalTime(), QLocale::ShortFormat));
    // A question whose Yes destroys: Enter (or Esc) on the box keeps the reading.
    if (m_platform.message(question, MessageIcon::Question, MessageButtons::YesNoDefaultNo)
        != MessageAnswer::Yes)
        return;
    // The shown row is taken before removal so the selection can stay in place afterwards.
    const int shownRow = lstReadings->currentIndex().row();
    if (journal->remove(id)) {
        // Clearing m_noteId keeps saveNote from writing to the removed reading and makes
        // showSelectedNote load the next one in full.
        m_noteId = 0;
        m_model->removeReading(row);
        // The same row index is selected again, clamped to the last row: deleting index 4 of 5
        // rows leaves 4 rows, so min(4, 3) selects index 3. An emptied list gives -1 and nothing
        // is selected.
        const int next = std::min(shownRow, m_model->rowCount() - 1);
        if (next >= 0)
            lstReadings->setCurrentIndex(m_model->index(next, 0));
        showSelectedNote();
        updateCommands();
        updateStatus();
    }
    tellTrouble();
}

// Only key presses on the list and the filter box are handled here; every other event goes to
// QWidget::eventFilter unchanged.
bool frmJournal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == lstReadings) {
            if (enter) {
                cmdOpen_Click();
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                cmdDelete_Click();
                return true;
            }
        } else if (watched == txtFilter) {
            if (enter) {
                // Enter in the Find box opens the reading currently selected in the list.
                cmdOpen_Click();
                return true;
            }
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up || key->key() == Qt::Key_PageDown
                || key->key() == Qt::Key_PageUp) {
                // The arrows move through the list while the filter keeps the keyboard.
                QCoreApplication::sendEvent(lstReadings, event);
                // The event is consumed after forwarding, so the filter box does not also act on
                // the key.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kesto
