#pragma once
#include "core/journal/journalcsvimport.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QTableWidget;

namespace kesto {

class JournalStore;
class Platform;
struct Session;

// Moving the journal in and out: export as JSON or CSV, import of either, backup and restore,
// as the journal window and the main window's Journal menu offer them. Each command asks for
// its file, shows a long job's progress with Cancel and ends with a message saying what
// happened; a file that cannot be used changes nothing and says why. The files are asked for
// through the platform, so a test hands the paths in.
class JournalTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Format { Json, Csv };

    // window: the window the dialogs belong to.
    JournalTransfer(Session &session, Platform &platform, QWidget *window);

    // Every kept reading, or the readings given (by their ids in the journal, in this order).
    void exportAll(Format format);
    void exportReadings(Format format, const QList<qint64> &ids);
    // A JSON export of Kesto's (merged: only what the journal lacks is added) or a CSV file of
    // readings kept elsewhere, told apart by the file's name and else its first character.
    void importReadings();
    void backUp();
    void restore();

Q_SIGNALS:
    // The journal holds other readings than before: an import added some, or a restore
    // replaced it.
    void journalChanged();

private:
    JournalStore *writableStore(const QString &what);
    void importJson(const QString &path);
    void importCsv(const QString &path);
    QString startFolder();
    void rememberFolder(const QString &path);

    Session &m_session;
    Platform &m_platform;
    QPointer<QWidget> m_window;
};

// The columns of a CSV file mapped to a reading's fields, and how each row is understood with
// that mapping: a choice of column per field (prefilled from the header's words), the first
// rows as they were read, every row that cannot be understood, and the user's consent to
// leave those out. Import is offered only once something can be imported.
class CsvImportDialog : public QDialog
{
    Q_OBJECT
public:
    // How many of the file's rows the table shows.
    static constexpr int kShownRows = 50;

    CsvImportDialog(const CsvTable &table, QWidget *parent = nullptr);

    const CsvPreview &preview() const { return m_preview; }
    bool leaveOutNotUnderstood() const;

private:
    // The mapping the combos make, read afresh into the preview.
    void remap();
    void showPreview();

    CsvTable m_table;
    CsvPreview m_preview;
    QList<QComboBox *> m_fields;
    QLabel *lblSummary = nullptr;
    QTableWidget *tblRows = nullptr;
    QLabel *lblNotUnderstood = nullptr;
    QListWidget *lstNotUnderstood = nullptr;
    QCheckBox *chkLeaveOut = nullptr;
    QDialogButtonBox *buttons = nullptr;
};

} // namespace kesto
