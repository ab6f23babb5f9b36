/*
 * Carries readings between the journal and files: export to JSON or CSV, import from either, and
 * back up or restore the whole store. Each action follows one path: check the store can be read or
 * written, ask for a file starting in the folder last used, run the long work under a
 * ProgressWindow whose callback lets Cancel stop it, then tell the outcome in one message. JSON
 * import previews first and asks before adding; CSV import lets CsvImportDialog map the table's
 * columns and show how rows were understood before ImportCsvReadings adds them. journalChanged is
 * emitted when an import or restore has changed the journal.
 */
#include "ui/journal/journaltransfer.h"

#include "core/journal/journalbackup.h"
#include "core/journal/journalexport.h"
#include "core/journal/journalstore.h"
#include "core/platform/platform.h"
#include "core/reading/deck.h"
#include "core/session/session.h"
#include "ui/widgets/twipsplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace kesto {

namespace {

const QString kSettingsSection = QStringLiteral("Journal");
const QString kTransferFolderKey = QStringLiteral("TransferFolder");
const QString kJsonFilter = QStringLiteral("Kesto journal exports (*.json)");
const QString kCsvFilter = QStringLiteral("CSV files (*.csv)");
const QString kBackupFilter = QStringLiteral("Journal backups (*.sqlite)");
const QString kAllFilter = QStringLiteral("All files (*)");

// Only the shown text uses the platform's separators; the path passed to the store and settings
// stays as it was.
QString shownPath(const QString &path) { return QDir::toNativeSeparators(path); }

// Why a file could not be taken in, ending with what it means for the journal, said once.
QString nothingChanged(const QString &error)
{
    // A message that already says nothing changed is passed through as it is; the match is on
    // those English words, so an error worded otherwise gets the sentence added.
    if (error.contains(QLatin1String("Nothing was imported")) || error.contains(QLatin1String("not changed")))
        return error;
    return error + QLatin1Char('\r') + QStringLiteral("The journal was not changed.");
}

// "1 reading", "3 readings".
QString readings(qint64 n)
{
    // Every count other than one goes through the locale, so zero gives "0 readings" and large
    // counts get the locale's digit grouping.
    return n == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(QLocale().toString(n));
}

// A long job's progress in a window of its own, with Cancel. The window holds every other
// window still while the job runs (events are let through for it to be drawn and for Cancel),
// so nothing can change the journal under the job.
class ProgressWindow
{
public:
    // The range 0 to 0 shows a busy bar until the callback learns a total.
    ProgressWindow(QWidget *parent, Platform &platform, const QString &label)
        : m_dialog(label, QStringLiteral("Cancel"), 0, 0, parent),
          m_platform(platform)
    {
        m_dialog.setObjectName(QStringLiteral("prgTransfer"));
        m_dialog.setWindowTitle(QStringLiteral("Kesto"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        // Auto close and reset are off so reaching the maximum neither hides nor resets the window
        // while the job finishes its last steps; the window goes when this object goes out of
        // scope.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        // Shown at the first yield, so that the window holds the others from the start.
        m_dialog.setMinimumDuration(0);
        m_dialog.setValue(0);
    }

    void setLabel(const QString &label) { m_dialog.setLabelText(label); }

    // The returned function captures this, so it must not outlive the ProgressWindow; each caller
    // makes both in one block and drops them together.
    TransferProgress callback()
    {
        return [this](qint64 done, qint64 total) {
            // A total of zero or one too big for the dialog's int range leaves the bar as it is,
            // but still yields and checks Cancel. done is capped at total, so 120 done of 80 shows
            // 80.
            if (total > 0 && total <= std::numeric_limits<int>::max()) {
                if (m_dialog.maximum() != total)
                    m_dialog.setRange(0, int(total));
                m_dialog.setValue(int(std::min(done, total)));
            }
            // Yielding lets the dialog paint and the Cancel click arrive; returning false asks the
            // job to stop.
            m_platform.yieldToEvents();
            return !m_dialog.wasCanceled();
        };
    }

private:
    QProgressDialog m_dialog;
    Platform &m_platform;
};

// Tells a cancelled or failed import, and whether there was one to tell.
bool toldImportTrouble(Platform &platform, const TransferResult &result, const QString &file)
{
    // Cancel is checked before failure, so a cancelled result is told as cancelled whatever its ok
    // flag says.
    if (result.cancelled) {
        platform.message(QStringLiteral("The import was cancelled; the journal was not changed."),
                         MessageIcon::Information);
        return true;
    }
    if (!result.ok) {
        platform.message(QStringLiteral("\"%1\" could not be imported.").arg(file) + QLatin1Char('\r')
                             + nothingChanged(result.error),
                         MessageIcon::Error);
        return true;
    }
    return false;
}

} // namespace

// Parented to the window, so it lives as long as that window; m_window is also the parent of every
// progress window and dialog made here.
JournalTransfer::JournalTransfer(Session &session, Platform &platform, QWidget *window)
    : QObject(window),
      m_session(session),
      m_platform(platform),
      m_window(window)
{}

// The remembered folder is used only while it still exists as a folder; otherwise, or when none is
// kept, the documents folder.
QString JournalTransfer::startFolder()
{
    const QString last = m_platform.readSetting(kSettingsSection, kTransferFolderKey);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return m_platform.documentsFolder();
}

// Keeps the folder of the chosen file, not the file: choosing /home/u/out/j.csv keeps /home/u/out.
// A folder that is not there is not kept.
void JournalTransfer::rememberFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        m_platform.writeSetting(kSettingsSection, kTransferFolderKey, folder);
}

// Gives the store only when it is open and not read-only; otherwise it tells why, with the store's
// own problem text when it has one, followed by what, and returns null, on which every caller
// stops.
JournalStore *JournalTransfer::writableStore(const QString &what)
{
    JournalStore *store = m_session.journal.store();
    if (store && store->open() && !store->isReadOnly())
        return store;
    QString why = store ? store->problemMessage() : QString();
    if (why.isEmpty())
        why = QStringLiteral("The reading journal cannot be written.");
    m_platform.message(why + QLatin1Char('\r') + what, MessageIcon::Error);
    return nullptr;
}

// Lists every id in the store and hands them to exportReadings, which checks the store again and
// asks where to save.
void JournalTransfer::exportAll(Format format)
{
    JournalStore *store = m_session.journal.store();
    if (!store || !store->open()) {
        m_platform.message(QStringLiteral("The reading journal cannot be read, so nothing can be exported."),
                           MessageIcon::Error);
        return;
    }
    exportReadings(format, AllReadingIds(*store));
}

void JournalTransfer::exportReadings(Format format, const QList<qint64> &ids)
{
    JournalStore *store = m_session.journal.store();
    if (!store || !store->open()) {
        m_platform.message(QStringLiteral("The reading journal cannot be read, so nothing can be exported."),
                           MessageIcon::Error);
        return;
    }
    // An empty id list is told and no file is asked for.
    if (ids.isEmpty()) {
        m_platform.message(QStringLiteral("There are no readings to export."), MessageIcon::Information);
        return;
    }
    const bool json = format == Format::Json;
    // The suggested name carries today's date in ISO form and the chosen format's extension.
    const QString name
        = QStringLiteral("Kesto journal %1.%2")
              .arg(m_platform.today().toString(Qt::ISODate), json ? QStringLiteral("json") : QStringLiteral("csv"));
    const QString path = m_platform.chooseFileToSave(
        json ? QStringLiteral("Export Journal as JSON") : QStringLiteral("Export Journal as CSV"),
        (json ? kJsonFilter : kCsvFilter) + QStringLiteral(";;") + kAllFilter, QDir(startFolder()).filePath(name));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    rememberFolder(path);

    TransferResult result;
    {
        // The progress window lives only in this block, so it is closed before any message below
        // is shown.
        ProgressWindow progress(m_window, m_platform,
                                QStringLiteral("Exporting %1 to %2...").arg(readings(ids.size()), shownPath(path)));
        result = json ? ExportJournalJson(*store, ids, path, progress.callback())
                      : ExportJournalCsv(*store, ids, path, progress.callback());
    }
    if (result.cancelled) {
        m_platform.message(QStringLiteral("The export was cancelled; no file was written."), MessageIcon::Information);
    } else if (!result.ok) {
        m_platform.message(QStringLiteral("The journal could not be exported to %1.").arg(shownPath(path))
                               + QLatin1Char('\r') + result.error,
                           MessageIcon::Error);
    } else {
        // The count told comes from the exporter's result.readings, not from ids.size().
        m_platform.message(QStringLiteral("%1 exported to %2.").arg(readings(result.readings), shownPath(path)),
                           MessageIcon::Information);
    }
}

void JournalTransfer::importReadings()
{
    const QString path
        = m_platform.chooseFileToOpenIn(QStringLiteral("Import Readings"),
                                        QStringLiteral("Readings (*.json *.csv);;") + kJsonFilter + QStringLiteral(";;")
                                            + kCsvFilter + QStringLiteral(";;") + kAllFilter,
                                        startFolder());
    if (path.isEmpty())
        return;
    rememberFolder(path);
    // The format is chosen by the extension, in any case; only for other extensions is the file's
    // start read.
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool json = suffix == QLatin1String("json");
    if (suffix != QLatin1String("json") && suffix != QLatin1String("csv")) {
        // Neither name says: a JSON export begins with its brace (after any byte-order mark).
        QFile file(path);
        // A file that cannot be opened here falls to the CSV path.
        if (file.open(QIODevice::ReadOnly)) {
            // Only the first 64 bytes are read, and leading white space is trimmed before the
            // brace is sought.
            QByteArray head = file.read(64);
            if (head.startsWith("\xEF\xBB\xBF"))
                head.remove(0, 3);
            json = head.trimmed().startsWith('{');
        }
    }
    if (json)
        importJson(path);
    else
        importCsv(path);
}

void JournalTransfer::importJson(const QString &path)
{
    // The store must be writable before the file is even read, so a read-only journal stops here
    // with one message.
    JournalStore *store = writableStore(QStringLiteral("Nothing was imported."));
    if (!store)
        return;
    const QString file = QFileInfo(path).fileName();
    TransferResult preview;
    {
        ProgressWindow progress(m_window, m_platform, QStringLiteral("Reading %1...").arg(file));
        // The first of two passes: the preview counts what the file holds and what is new, the
        // user is asked, and only then does ImportJournalJson add.
        preview = PreviewJournalJson(*store, path, progress.callback());
    }
    // A cancelled preview returns without a message.
    if (preview.cancelled)
        return;
    if (!preview.ok) {
        m_platform.message(QStringLiteral("\"%1\" cannot be imported.").arg(file) + QLatin1Char('\r')
                               + nothingChanged(preview.error),
                           MessageIcon::Error);
        return;
    }
    // Readings in the file that the journal holds already: 10 readings with 7 new leaves 3.
    const qint64 already = preview.readings - preview.added;
    // Nothing new at all ends here with a note instead of a question; a file of no readings is
    // told apart from one whose readings are all known.
    if (preview.added == 0 && preview.followUpsAdded == 0) {
        m_platform.message(preview.readings == 0
                               ? QStringLiteral("\"%1\" holds no readings; nothing was imported.").arg(file)
                               : QStringLiteral("\"%1\" holds %2, all of them already in the journal; nothing was "
                                                "imported.")
                                     .arg(file, readings(preview.readings)),
                           MessageIcon::Information);
        return;
    }
    // A known reading can still bring follow-ups the journal does not have yet.
    const auto followUps = [](qint64 n) {
        return n == 1 ? QStringLiteral("1 new follow-up")
                      : QStringLiteral("%1 new follow-ups").arg(QLocale().toString(n));
    };
    // One reading gives "new reading", more give "N new readings"; this is replaced by the
    // follow-ups alone when no reading is new, or joined with " and " when both are, so 2 readings
    // and 1 follow-up give "2 new readings and 1 new follow-up".
    QString what = preview.added == 1 ? QStringLiteral("new reading")
                                      : QStringLiteral("%1 new readings").arg(QLocale().toString(preview.added));
    if (preview.added == 0)
        what = followUps(preview.followUpsAdded);
    else if (preview.followUpsAdded > 0)
        what += QStringLiteral(" and ") + followUps(preview.followUpsAdded);
    const QString question
        = QStringLiteral("\"%1\" holds %2: %3 new, %4 already in the journal.")
              .arg(file, readings(preview.readings), QLocale().toString(preview.added), QLocale().toString(already))
        + QLatin1Char('\r') + QStringLiteral("Add the %1 to the journal?").arg(what);
    // Any answer but Yes leaves the journal as it was.
    if (m_platform.message(question, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    TransferResult result;
    {
        ProgressWindow progress(m_window, m_platform, QStringLiteral("Importing %1...").arg(file));
        // The file is read again here, and the counts told at the end come from this result, not
        // from the preview.
        result = ImportJournalJson(*store, path, progress.callback());
    }
    if (toldImportTrouble(m_platform, result, file))
        return;
    // Emitted only after an import that was neither cancelled nor failed.
    Q_EMIT journalChanged();
    QString told = QStringLiteral("%1 added to the journal.").arg(readings(result.added));
    // The same wording rule as the question, but from the import's own counts.
    if (result.followUpsAdded > 0 && result.added == 0)
        told = QStringLiteral("%1 added to the journal.").arg(followUps(result.followUpsAdded));
    else if (result.followUpsAdded > 0)
        told = QStringLiteral("%1 and %2 added to the journal.")
                   .arg(readings(result.added), followUps(result.followUpsAdded));
    m_platform.message(told, MessageIcon::Information);
}

void JournalTransfer::importCsv(const QString &path)
{
    JournalStore *store = writableStore(QStringLiteral("Nothing was imported."));
    if (!store)
        return;
    const QString file = QFileInfo(path).fileName();
    // The whole table is read at once and row 0 is its header, so fewer than two rows means no
    // readings.
    const CsvTable table = ReadCsvFile(path);
    if (!table.error.isEmpty() || table.rows.size() < 2) {
        m_platform.message(QStringLiteral("\"%1\" cannot be imported.").arg(file) + QLatin1Char('\r')
                               + nothingChanged(table.error.isEmpty()
                                                    ? QStringLiteral("It holds no rows of readings below its header.")
                                                    : table.error),
                           MessageIcon::Error);
        return;
    }
    // The import below uses the dialog's preview, so the columns chosen there decide what is
    // added.
    CsvImportDialog dialog(table, m_window);
    dialog.setWindowTitle(QStringLiteral("Import Readings from %1").arg(file));
    if (dialog.exec() != QDialog::Accepted)
        return;
    TransferResult result;
    {
        ProgressWindow progress(m_window, m_platform, QStringLiteral("Importing %1...").arg(file));
        // The Leave out choice goes to the import with the preview; without it the dialog would
        // not have let Import be pressed while rows could not be understood.
        result = ImportCsvReadings(*store, dialog.preview(), dialog.leaveOutNotUnderstood(), progress.callback());
    }
    if (toldImportTrouble(m_platform, result, file))
        return;
    // Rows understood but not added are told as already in the journal: 12 understood and 9 added
    // gives " 3 were already in it."
    const qint64 understood = dialog.preview().understood();
    QString told = QStringLiteral("%1 added to the journal.").arg(readings(result.added));
    if (understood > result.added)
        told += QStringLiteral(" %1 already in it.")
                    .arg(understood - result.added == 1 ? QStringLiteral("1 was")
                                                        : QStringLiteral("%1 were").arg(understood - result.added));
    // The dialog allows Import with such rows only when Leave out is ticked, so any counted here
    // were left out.
    const qsizetype left = dialog.preview().notUnderstood().size();
    if (left > 0)
        told += left == 1 ? QStringLiteral(" 1 row that could not be understood was left out.")
                          : QStringLiteral(" %1 rows that could not be understood were left out.").arg(left);
    // journalChanged only when at least one reading was added.
    if (result.added > 0)
        Q_EMIT journalChanged();
    m_platform.message(told, MessageIcon::Information);
}

void JournalTransfer::backUp()
{
    // Backing up needs the store only readable, not writable.
    JournalStore *store = m_session.journal.store();
    if (!store || !store->open()) {
        m_platform.message(QStringLiteral("The reading journal cannot be read, so it cannot be backed up."),
                           MessageIcon::Error);
        return;
    }
    const QString name = QStringLiteral("Kesto journal backup %1.sqlite").arg(m_platform.today().toString(Qt::ISODate));
    const QString path = m_platform.chooseFileToSave(QStringLiteral("Back Up Journal"),
                                                     kBackupFilter + QStringLiteral(";;") + kAllFilter,
                                                     QDir(startFolder()).filePath(name));
    if (path.isEmpty())
        return;
    rememberFolder(path);
    // The copy runs in this call, with no progress window and no Cancel.
    const BackupResult result = BackupJournal(*store, path);
    if (!result.ok) {
        m_platform.message(QStringLiteral("The journal could not be backed up to %1.").arg(shownPath(path))
                               + QLatin1Char('\r') + result.error,
                           MessageIcon::Error);
        return;
    }
    m_platform.message(QStringLiteral("The journal was backed up to %1.").arg(shownPath(path)),
                       MessageIcon::Information);
}

void JournalTransfer::restore()
{
    // A writable store is required before the file is asked for, since the journal is to be
    // replaced.
    JournalStore *store = writableStore(QStringLiteral("It cannot be replaced by a backup."));
    if (!store)
        return;
    const QString path
        = m_platform.chooseFileToOpenIn(QStringLiteral("Restore Journal from Backup"),
                                        kBackupFilter + QStringLiteral(";;") + kAllFilter, startFolder());
    if (path.isEmpty())
        return;
    rememberFolder(path);
    // A count below zero from the store leaves the number of readings out of the question.
    const QString question
        = QStringLiteral("Replace the reading journal by the backup \"%1\"?").arg(QFileInfo(path).fileName())
        + QLatin1Char('\r')
        + QStringLiteral("The journal as it is now%1 is first kept aside in %2 as %3.replaced- followed by "
                         "today's date and time, so that nothing is lost.")
              .arg(store->count() >= 0 ? QStringLiteral(" (%1)").arg(readings(store->count())) : QString(),
                   shownPath(store->folder()), JournalStore::fileName());
    if (m_platform.message(question, MessageIcon::Question, MessageButtons::YesNoDefaultNo) != MessageAnswer::Yes)
        return;
    // On failure the error is shown just as RestoreJournal gave it, with no sentence added.
    const BackupResult result = RestoreJournal(*store, path);
    if (!result.ok) {
        m_platform.message(result.error, MessageIcon::Error);
        return;
    }
    Q_EMIT journalChanged();
    // The count is read from the store after the restore, so it tells what the backup held;
    // result.keptAside is where the replaced journal went.
    m_platform.message(
        QStringLiteral("The journal was restored from %1; it holds %2.").arg(shownPath(path), readings(store->count()))
            + QLatin1Char('\r')
            + QStringLiteral("The journal it replaced is kept at %1.").arg(shownPath(result.keptAside)),
        MessageIcon::Information);
}

// Builds one combo per part of a reading, each listing (none) with data -1 and then every header
// column with its index as data, set to the column GuessCsvColumns picked for that part.
CsvImportDialog::CsvImportDialog(const CsvTable &table, QWidget *parent) : QDialog(parent), m_table(table)
{
    setObjectName(QStringLiteral("dlgCsvImport"));
    setWindowTitle(QStringLiteral("Import Readings"));

    // value(0) gives an empty header for an empty table, leaving each combo with only (none).
    const QStringList header = m_table.rows.value(0);
    const QList<CsvColumn> guessed = GuessCsvColumns(header);
    auto *form = new QFormLayout;
    struct Field
    {
        CsvColumn column;
        const char *name;
        const char *caption;
    };
    const Field fields[] = {
        {CsvColumn::Date, "cboDate", "&Date:"},
        {CsvColumn::Querent, "cboQuerent", "Quere&nt:"},
        {CsvColumn::Question, "cboQuestion", "&Question:"},
        {CsvColumn::Spread, "cboSpread", "&Spread:"},
        {CsvColumn::Cards, "cboCards", "C&ards:"},
    };
    for (const Field &field : fields) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(field.name));
        combo->addItem(QStringLiteral("(none)"), -1);
        for (qsizetype i = 0; i < header.size(); ++i) {
            const QString title = header.at(i).trimmed();
            combo->addItem(title.isEmpty() ? QStringLiteral("Column %1").arg(i + 1)
                                           : QStringLiteral("%1 (column %2)").arg(title).arg(i + 1),
                           int(i));
        }
        combo->setProperty("field", int(field.column));
        // guessed is indexed by column, so indexOf finds the first column guessed for this part;
        // the combo index is one more because (none) comes first, so a guess of column 2 selects
        // item 3.
        const qsizetype guess = guessed.indexOf(field.column);
        combo->setCurrentIndex(guess >= 0 ? int(guess) + 1 : 0);
        auto *label = new QLabel(QString::fromLatin1(field.caption), this);
        label->setBuddy(combo);
        form->addRow(label, combo);
        m_fields.append(combo);
        // Each change of a combo maps the whole table again.
        connect(combo, &QComboBox::currentIndexChanged, this, &CsvImportDialog::remap);
    }

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);

    auto *rowsLabel = new QLabel(QStringLiteral("The first &rows, as they were understood:"), this);
    tblRows = new QTableWidget(this);
    tblRows->setObjectName(QStringLiteral("tblRows"));
    tblRows->setAccessibleName(QStringLiteral("The first rows, as they were understood"));
    tblRows->setColumnCount(6);
    tblRows->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Date"), QStringLiteral("Querent"),
                                        QStringLiteral("Question"), QStringLiteral("Spread"),
                                        QStringLiteral("Cards as understood")});
    tblRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblRows->setTabKeyNavigation(false);
    tblRows->verticalHeader()->hide();
    tblRows->horizontalHeader()->setStretchLastSection(true);
    rowsLabel->setBuddy(tblRows);

    lblNotUnderstood = new QLabel(QStringLiteral("Rows that cannot be &understood:"), this);
    lstNotUnderstood = new QListWidget(this);
    lstNotUnderstood->setObjectName(QStringLiteral("lstNotUnderstood"));
    lstNotUnderstood->setAccessibleName(QStringLiteral("Rows that cannot be understood"));
    // The list is held to six text lines high so the rows table keeps the spare room.
    lstNotUnderstood->setMaximumHeight(lstNotUnderstood->fontMetrics().height() * 6);
    lblNotUnderstood->setBuddy(lstNotUnderstood);
    chkLeaveOut = new QCheckBox(this);
    chkLeaveOut->setObjectName(QStringLiteral("chkLeaveOut"));

    buttons = new QDialogButtonBox(this);
    QPushButton *import = buttons->addButton(QStringLiteral("&Import"), QDialogButtonBox::AcceptRole);
    import->setObjectName(QStringLiteral("cmdImport"));
    import->setDefault(true);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Which column holds each part of a reading:"), this));
    layout->addLayout(form);
    layout->addWidget(lblSummary);
    layout->addWidget(rowsLabel);
    layout->addWidget(tblRows, 1);
    layout->addWidget(lblNotUnderstood);
    layout->addWidget(lstNotUnderstood);
    layout->addWidget(chkLeaveOut);
    layout->addWidget(buttons);

    // Ticking Leave out only re-evaluates the summary and the Import button, not the mapping.
    connect(chkLeaveOut, &QCheckBox::toggled, this, &CsvImportDialog::showPreview);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    resize(px(this, 12900), px(this, 8400));
    // The first remap fills the table, list and summary once every widget exists.
    remap();
}

bool CsvImportDialog::leaveOutNotUnderstood() const { return chkLeaveOut->isChecked(); }

// Builds one CsvColumn per header column, Ignore unless a combo names it; when two combos name the
// same column, the later combo in field order wins.
void CsvImportDialog::remap()
{
    const qsizetype width = m_table.rows.value(0).size();
    QList<CsvColumn> columns(width, CsvColumn::Ignore);
    for (const QComboBox *combo : std::as_const(m_fields)) {
        const int column = combo->currentData().toInt();
        if (column >= 0 && column < width)
            columns[column] = CsvColumn(combo->property("field").toInt());
    }
    m_preview = PreviewCsv(m_table, columns);
    // Consent is given to the rows in view: a new mapping asks again.
    chkLeaveOut->setChecked(false);

    // Clearing to zero first drops every old item before the new rows are set.
    tblRows->setRowCount(0);
    // At most kShownRows rows are shown, while the summary counts every row.
    const qsizetype shown = std::min<qsizetype>(m_preview.rows.size(), kShownRows);
    tblRows->setRowCount(int(shown));
    for (int r = 0; r < shown; ++r) {
        const CsvRow &row = m_preview.rows.at(r);
        QStringList cards;
        // Each card text is shown with what it was read as, or with "= ?" when that card is not in
        // the catalogue; value(i) lets cards be shorter than cardTexts.
        for (qsizetype i = 0; i < row.cardTexts.size(); ++i) {
            const NamedCard card = row.cards.value(i);
            cards.append(IsCatalogueCard(card.card)
                             ? QStringLiteral("%1 = %2").arg(row.cardTexts.at(i), CardTitle(card.card, card.reversed))
                             : QStringLiteral("%1 = ?").arg(row.cardTexts.at(i)));
        }
        // A row's problem is put before its cards in the last column.
        const QStringList cells{
            QString::number(row.line),
            row.keptAt.isValid() ? QLocale().toString(row.keptAt.toLocalTime(), QLocale::ShortFormat) : QString(),
            row.querent,
            row.question,
            row.spread,
            row.problem.isEmpty() ? cards.join(QStringLiteral("; "))
                                  : row.problem + QStringLiteral(" ") + cards.join(QStringLiteral("; "))};
        for (int c = 0; c < cells.size(); ++c) {
            // Cells show at most 200 characters and tooltips 2000, so one very long field cannot
            // swell the table.
            auto *item = new QTableWidgetItem(cells.at(c).left(200));
            item->setToolTip(cells.at(c).left(2000));
            // Rows with a problem are drawn in the disabled text colour.
            if (!row.problem.isEmpty())
                item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            tblRows->setItem(r, c, item);
        }
    }
    tblRows->resizeColumnsToContents();

    lstNotUnderstood->clear();
    const QList<const CsvRow *> bad = m_preview.notUnderstood();
    for (const CsvRow *row : bad)
        lstNotUnderstood->addItem(QStringLiteral("Line %1: %2").arg(row->line).arg(row->problem));
    chkLeaveOut->setText(bad.size() == 1
                             ? QStringLiteral("&Leave out the row that cannot be understood")
                             : QStringLiteral("&Leave out the %1 rows that cannot be understood").arg(bad.size()));
    showPreview();
}

// Runs after every remap and whenever Leave out is toggled.
void CsvImportDialog::showPreview()
{
    const QList<const CsvRow *> bad = m_preview.notUnderstood();
    const int understood = m_preview.understood();
    // An error from the preview is shown in place of the counts.
    if (!m_preview.error.isEmpty()) {
        lblSummary->setText(m_preview.error);
    } else {
        QString summary = QStringLiteral("%1 rows: %2 understood").arg(m_preview.rows.size()).arg(understood);
        summary += bad.isEmpty() ? QStringLiteral(".")
                                 : QStringLiteral(", %1 cannot be understood and %2 left out only if you agree below.")
                                       .arg(bad.size())
                                       .arg(bad.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
        lblSummary->setText(summary);
    }
    lblNotUnderstood->setVisible(!bad.isEmpty());
    lstNotUnderstood->setVisible(!bad.isEmpty());
    chkLeaveOut->setVisible(!bad.isEmpty());
    // Import is enabled only with no error, at least one understood row, and either no rows that
    // cannot be understood or Leave out ticked: 10 rows with 2 not understood stay blocked until
    // the box is ticked.
    const bool importable = m_preview.error.isEmpty() && understood > 0 && (bad.isEmpty() || chkLeaveOut->isChecked());
    // The button is found by the object name it was given when made.
    buttons->findChild<QPushButton *>(QStringLiteral("cmdImport"))->setEnabled(importable);
}

} // namespace kesto
