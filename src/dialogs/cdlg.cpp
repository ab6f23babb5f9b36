/*
 * Wraps Qt's file, colour, font, print and page-setup dialogs behind CDLG methods that take
 * options and values by reference, in the caller's units and bit flags. A method builds its flags
 * word from its boolean options, runs a Qt-drawn dialog inside DialogHook so an optional EventSink
 * hears its events, and then copies the dialog's answer back into the reference arguments. The
 * outcome of the last call is kept in m_apiReturn and m_extendedError through succeed(), cancel()
 * or fail(). m_customColors carries the custom colours from one colour dialog to the next, and
 * SelectedPrinterName keeps the printer chosen last.
 */
#include "dialogs/cdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QShowEvent>

#include <type_traits>

namespace kesto {

namespace {

// A Qt dialog that forwards its events to an event sink: initialisation when first shown,
// for a file dialog the selection, folder and file-type changes, the OK button (whose false
// answer keeps the dialog open), and its close. Each call passes the dialog itself.
template<class Dialog>
class DialogHook : public Dialog
{
public:
    using Dialog::Dialog;

    // Connects nothing when the sink is null; accept() and showEvent() then also behave as plain
    // Qt.
    void hook(EventSink *sink)
    {
        m_sink = sink;
        if (!m_sink)
            return;
        // finished is emitted however the dialog ends, with OK or Cancel, so DialogClose is called
        // in both cases.
        QObject::connect(this, &QDialog::finished, this, [this] { m_sink->DialogClose(this); });
        // These signals exist only on QFileDialog, so if constexpr leaves the connections out when
        // the template is built for the other dialogs.
        if constexpr (std::is_base_of_v<QFileDialog, Dialog>) {
            QObject::connect(this, &QFileDialog::currentChanged, this, [this] { m_sink->FileChange(this); });
            QObject::connect(this, &QFileDialog::directoryEntered, this, [this] { m_sink->FolderChange(this); });
            QObject::connect(this, &QFileDialog::filterSelected, this, [this] { m_sink->TypeChange(this); });
        }
    }
    EventSink *sink() const { return m_sink; }

    // The sink can veto OK: returning without calling Dialog::accept() keeps the dialog open and
    // exec() still running.
    void accept() override
    {
        if (m_sink && !m_sink->ConfirmOK(this))
            return;
        Dialog::accept();
    }

protected:
    // Qt's own show handling runs first, so the dialog's widgets exist when the sink sees them.
    void showEvent(QShowEvent *event) override
    {
        Dialog::showEvent(event);
        // A dialog can be shown more than once, and m_initialised lets InitDialog run only on the
        // first showing.
        if (m_sink && !m_initialised) {
            m_initialised = true;
            m_sink->InitDialog(this);
        }
    }

private:
    EventSink *m_sink = nullptr;
    bool m_initialised = false;
};

// Red goes in the low byte: pure red (255,0,0) gives 0x0000FF and pure blue gives 0xFF0000.
// fromBgr reverses this and ignores the bits above the lowest 24.
qint32 toBgr(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
QColor fromBgr(qint32 v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Margins in the caller's units (thousandths of an inch or hundredths of a millimetre) to
// millimetres and back; QPageLayout keeps millimetres without rounding them.
double toMillimeters(double value, qint32 units)
{
    // Any units value other than HundredthsOfMillimeters is read as thousandths of an inch. For
    // example, 1000 thousandths gives 1000 / 1000 * 25.4 = 25.4 mm, and 2540 hundredths gives 25.4
    // mm.
    return units == cdlg::HundredthsOfMillimeters ? value / 100.0 : value / 1000.0 * 25.4;
}
double fromMillimeters(double mm, qint32 units)
{
    return units == cdlg::HundredthsOfMillimeters ? mm * 100.0 : mm / 25.4 * 1000.0;
}

} // namespace

// Margins are held as doubles so the int and double entry points can share runPageSetup. The three
// integer fields are references to the caller's own variables, so runPageSetup writes them in
// place.
struct CDLG::PageSetupValues
{
    double left, minLeft, right, minRight, top, minTop, bottom, minBottom;
    qint32 &paperSize;
    qint32 &orientation;
    qint32 &printQuality;
};

// Every custom colour starts as white, which reads the same in either byte order.
CDLG::CDLG() { m_customColors.fill(0xFFFFFF); }

void CDLG::succeed()
{
    m_apiReturn = cdlg::ReturnOk;
    m_extendedError = cdlg::NoError;
}

void CDLG::cancel()
{
    m_apiReturn = cdlg::ReturnCancel;
    m_extendedError = cdlg::NoError;
}

// fail() keeps the error code in m_extendedError, while succeed() and cancel() reset it to
// NoError.
void CDLG::fail(qint32 code)
{
    m_apiReturn = cdlg::ReturnFailed;
    m_extendedError = code;
}

qint32 CDLG::CustomColor(int index)
{
    // An out-of-range index records ErrorInvalidIndex and returns -1. A stored colour cannot be
    // -1, because stored values are masked to 24 bits or come from toBgr.
    if (index < 0 || index >= int(m_customColors.size())) {
        fail(cdlg::ErrorInvalidIndex);
        return -1;
    }
    return m_customColors[size_t(index)];
}

bool CDLG::SetCustomColor(int index, qint32 bgr)
{
    if (index < 0 || index >= int(m_customColors.size())) {
        fail(cdlg::ErrorInvalidIndex);
        return false;
    }
    // Only the three colour bytes are kept: 0x12FF8040 is stored as 0xFF8040.
    m_customColors[size_t(index)] = bgr & 0xFFFFFF;
    return true;
}

QWidget *CDLG::OwnerWindow(qintptr Owner)
{
    // Both -1 and 0 mean no owner, so the dialog gets no parent. Any other value is looked up as a
    // native window id, and QWidget::find gives null when no widget has that id.
    if (Owner == -1 || Owner == 0)
        return nullptr;
    return QWidget::find(WId(Owner));
}

// Turns "Text|*.txt;*.log|All|*.*" into "Text (*.txt *.log)" and "All (*.*)". Entries are read in
// description/pattern pairs, and a trailing description without patterns is dropped.
QStringList CDLG::ToQtFilters(const QString &filter)
{
    QString source = filter.isEmpty() ? DefaultFilter() : filter;
    // A colon counts as a separator too, so "Text:*.txt" reads like "Text|*.txt", and a
    // description containing a colon is split at it.
    source.replace(QLatin1Char(':'), QLatin1Char('|'));
    const QStringList parts = source.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            p = p.trimmed();
        // Patterns that were only spaces become empty after trimming and are removed here. A pair
        // with no patterns left matches everything through "*".
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        const QString joined = patterns.join(QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses; a description that already shows
        // them keeps its wording.
        if (description.endsWith(QStringLiteral("(") + joined + QStringLiteral(")")))
            result << description;
        else
            result << description + QStringLiteral(" (") + joined + QStringLiteral(")");
    }
    // When no complete pair was found (for example "Text" alone), one catch-all filter is used so
    // the dialog always has a filter.
    if (result.isEmpty())
        result << QStringLiteral("All (*.*)");
    return result;
}

QString CDLG::VBGetFileTitle(const QString &sFIle)
{
    // Cuts after the last slash of either kind. When there is none, lastIndexOf gives -1 and the
    // whole string is the title.
    const qsizetype cut = std::max(sFIle.lastIndexOf(QLatin1Char('/')), sFIle.lastIndexOf(QLatin1Char('\\')));
    const QString title = sFIle.mid(cut + 1);
    // The title must be at least one character shorter than FileNameBufferSize; otherwise
    // ErrorBufferTooSmall is recorded and an empty title is returned.
    if (title.size() >= cdlg::FileNameBufferSize) {
        fail(cdlg::ErrorBufferTooSmall);
        return {};
    }
    succeed();
    return title;
}

namespace {

// The fields other than accepted are filled only after OK. filterIndex is 0 when the chosen filter
// is not found in the list, since indexOf's -1 plus 1 gives 0.
struct FileDialogRun
{
    bool accepted = false;
    QStringList files;
    int filterIndex = 0; // 1-based
    bool readOnly = false;
};

} // namespace

static FileDialogRun runFileDialog(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
                                   const QString &initialName, const QStringList &filters, qint32 filterIndex,
                                   const QString &initDir, const QString &title, const QString &defaultExt,
                                   QWidget *owner, bool confirmOverwrite, bool showReadOnly, bool readOnly,
                                   EventSink *sink)
{
    DialogHook<QFileDialog> dialog(owner, title, initDir);
    dialog.setObjectName(QStringLiteral("CDLGFileDialog"));
    // The Qt-drawn dialog has the widget layout the read-only box is added to, and it emits the
    // signals the hook connects.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    dialog.setNameFilters(filters);
    // FilterIndex is 1-based. Zero, a negative value or one past the end leaves Qt's default, the
    // first filter.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(filterIndex - 1));
    if (!defaultExt.isEmpty())
        dialog.setDefaultSuffix(defaultExt);
    // Qt's option is the inverse of the caller's wish, so it is set to !confirmOverwrite.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    if (!initialName.isEmpty())
        dialog.selectFile(initialName);

    QCheckBox *readOnlyBox = nullptr;
    if (showReadOnly) {
        readOnlyBox = new QCheckBox(QStringLiteral("Open as &read-only"), &dialog);
        readOnlyBox->setObjectName(QStringLiteral("chkReadOnly"));
        readOnlyBox->setChecked(readOnly);
        // The box goes on a new row spanning every column. When the layout is not a grid, the box
        // is made but added to no layout.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, grid->columnCount());
    }

    // Hooked after every setting is made, so InitDialog, which runs on first show, sees the dialog
    // as the caller set it up.
    dialog.hook(sink);

    FileDialogRun run;
    run.accepted = dialog.exec() == QDialog::Accepted;
    if (run.accepted) {
        run.files = dialog.selectedFiles();
        // Looks the chosen filter up in the same list given to setNameFilters, turning it back
        // into a 1-based index.
        run.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        // Stays false when the read-only box was not shown.
        run.readOnly = readOnlyBox && readOnlyBox->isChecked();
    }
    return run;
}

// The selected files in the classic buffer form: one path, or for several files the folder
// followed by each name, separated by NUL characters.
static QString bufferFor(const QStringList &files)
{
    // For ["C:/a/x.txt", "C:/a/y.txt"] the result is the folder "C:\a", then NUL "x.txt", then NUL
    // "y.txt", written with native separators. The folder comes from the first file alone.
    if (files.size() == 1)
        return QDir::toNativeSeparators(files.first());
    QString out = QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath());
    for (const QString &f : files)
        out += QChar(0) + QFileInfo(f).fileName();
    return out;
}

bool CDLG::VBGetOpenFileName(QString &Filename, QString &FileTitle, bool FileMustExist, bool MultiSelect,
                             bool &ReadOnly, bool HideReadOnly, QString &Filter, qint32 &FilterIndex,
                             const QString &InitDir, const QString &DlgTitle, const QString &DefaultExt, qintptr Owner,
                             qint32 &flags, bool Hook, EventSink *EventSink)
{
    // The caller's hook and template bits are cleared. EnableHookFlag is set again only when a
    // sink will really be used.
    qint32 f = flags & ~cdlg::HookAndTemplateFlags;
    if (MultiSelect)
        f |= cdlg::AllowMultiSelectFlag;
    if (ReadOnly)
        f |= cdlg::ReadOnlyFlag;
    if (HideReadOnly)
        f |= cdlg::HideReadOnlyFlag;
    if (FileMustExist)
        f |= cdlg::FileMustExistFlag;
    // The parameter named EventSink hides the type's name, so the class keyword is needed to name
    // the type.
    class EventSink *sink = Hook ? EventSink : nullptr;
    if (sink)
        f |= cdlg::EnableHookFlag;

    // A starting name that is too long fails before any dialog opens, and every output keeps its
    // value.
    if (Filename.size() >= cdlg::FileNameBufferSize) {
        fail(cdlg::ErrorBufferTooSmall);
        return false;
    }
    // An empty filter is replaced in the caller's own variable as well, so the caller sees the
    // default that was used.
    if (Filter.isEmpty())
        Filter = DefaultFilter();
    const QStringList filters = ToQtFilters(Filter);
    // MultiSelect decides the mode first; FileMustExist chooses between an existing file and any
    // file only for a single selection.
    const QFileDialog::FileMode mode
        = MultiSelect ? QFileDialog::ExistingFiles : (FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const FileDialogRun run
        = runFileDialog(QFileDialog::AcceptOpen, mode, Filename, filters, FilterIndex, InitDir, DlgTitle, DefaultExt,
                        OwnerWindow(Owner), false, !HideReadOnly, ReadOnly, sink);
    // A cancel clears the names, the filter and flags, and sets FilterIndex to -1; ReadOnly keeps
    // the value it came in with.
    if (!run.accepted || run.files.isEmpty()) {
        cancel();
        Filename.clear();
        FileTitle.clear();
        Filter.clear();
        flags = 0;
        FilterIndex = -1;
        return false;
    }
    const QString chosen = bufferFor(run.files);
    // The joined buffer is checked again, because several names together can pass the limit even
    // when each path is short. On failure the outputs are left untouched.
    if (chosen.size() >= cdlg::FileNameBufferSize) {
        fail(cdlg::ErrorBufferTooSmall);
        return false;
    }
    Filename = chosen;
    FileTitle = QFileInfo(run.files.first()).fileName();
    FilterIndex = run.filterIndex;
    ReadOnly = run.readOnly;
    // The read-only bit follows the box's final state, not the value passed in.
    if (ReadOnly)
        f |= cdlg::ReadOnlyFlag;
    else
        f &= ~cdlg::ReadOnlyFlag;
    flags = f;
    succeed();
    return true;
}

bool CDLG::VBGetSaveFileName(QString &Filename, QString &FileTitle, bool OverWritePrompt, QString &Filter,
                             qint32 &FilterIndex, const QString &InitDir, const QString &DlgTitle,
                             const QString &DefaultExt, qintptr Owner, qint32 &flags, bool Hook, EventSink *EventSink)
{
    qint32 f = flags & ~cdlg::HookAndTemplateFlags;
    if (OverWritePrompt)
        f |= cdlg::OverwritePromptFlag;
    class EventSink *sink = Hook ? EventSink : nullptr;
    if (sink)
        f |= cdlg::EnableHookFlag;
    // As with opening, a starting name that is too long fails before the dialog opens.
    if (Filename.size() >= cdlg::FileNameBufferSize) {
        fail(cdlg::ErrorBufferTooSmall);
        return false;
    }
    if (Filter.isEmpty())
        Filter = DefaultFilter();
    const QStringList filters = ToQtFilters(Filter);
    // A save dialog takes any name and shows no read-only box; overwrite confirmation follows
    // OverWritePrompt.
    const FileDialogRun run
        = runFileDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, Filename, filters, FilterIndex, InitDir,
                        DlgTitle, DefaultExt, OwnerWindow(Owner), OverWritePrompt, false, false, sink);
    if (!run.accepted || run.files.isEmpty()) {
        cancel();
        Filename.clear();
        FileTitle.clear();
        Filter.clear();
        flags = 0;
        FilterIndex = -1;
        return false;
    }
    // Only the first selected path is used, written with native separators.
    const QString chosen = QDir::toNativeSeparators(run.files.first());
    if (chosen.size() >= cdlg::FileNameBufferSize) {
        fail(cdlg::ErrorBufferTooSmall);
        return false;
    }
    Filename = chosen;
    FileTitle = QFileInfo(chosen).fileName();
    FilterIndex = run.filterIndex;
    flags = f;
    succeed();
    return true;
}

bool CDLG::VBChooseColor(qint32 &Color, bool AnyColor, bool FullOpen, bool DisableFullOpen, qintptr Owner,
                         qint32 &flags, bool Hook, EventSink *EventSink)
{
    // RgbInitFlag is always set, because the dialog always starts from Color.
    qint32 f = (flags & ~cdlg::ColorHookFlag) | cdlg::RgbInitFlag;
    if (AnyColor)
        f |= cdlg::AnyColorFlag;
    if (FullOpen)
        f |= cdlg::FullOpenFlag;
    if (DisableFullOpen)
        f |= cdlg::PreventFullOpenFlag;
    class EventSink *sink = Hook ? EventSink : nullptr;
    if (sink)
        f |= cdlg::ColorHookFlag;

    // Qt keeps one set of custom colours for all its colour dialogs; lend it ours.
    std::array<QColor, 16> saved;
    // Qt keeps its custom colours globally. They are saved, replaced by ours for this dialog, and
    // after exec() the edited set is copied back into m_customColors and Qt's own set restored.
    for (int i = 0; i < 16; ++i) {
        saved[size_t(i)] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, fromBgr(m_customColors[size_t(i)]));
    }
    DialogHook<QColorDialog> dialog(fromBgr(Color), OwnerWindow(Owner));
    dialog.setObjectName(QStringLiteral("CDLGColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    dialog.hook(sink);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i) {
        m_customColors[size_t(i)] = toBgr(QColorDialog::customColor(i));
        QColorDialog::setCustomColor(i, saved[size_t(i)]);
    }
    if (!accepted) {
        cancel();
        // A cancel sets Color to 0, which is black.
        Color = 0;
        flags = 0;
        return false;
    }
    // The answer comes back in the same byte order Color was passed in.
    Color = toBgr(dialog.selectedColor());
    flags = f;
    succeed();
    return true;
}

bool CDLG::VBChooseFont(QFont &CurFont, QPrinter *PrinterDC, qintptr Owner, qint32 &Color, int MinSize, int MaxSize,
                        qint32 &flags, bool Hook, EventSink *EventSink)
{
    Q_UNUSED(PrinterDC) // Qt lists the same fonts for screen and printer
    qint32 f = (flags & ~cdlg::FontHookFlag) | cdlg::FontInitFlag | cdlg::FontEffectsFlag;
    // A size of 0 or less means no bound on that side: Min 8 with Max 0 limits the size only from
    // below.
    const bool limited = MinSize > 0 || MaxSize > 0;
    if (limited) {
        // The two bounds are compared only when a maximum is given, and a reversed pair fails
        // before any dialog opens.
        if (MaxSize > 0 && MinSize > MaxSize) {
            fail(cdlg::ErrorFontMaxLessThanMin);
            return false;
        }
        f |= cdlg::FontLimitSizeFlag;
    }
    class EventSink *sink = Hook ? EventSink : nullptr;
    if (sink)
        f |= cdlg::FontHookFlag;

    DialogHook<QFontDialog> dialog(CurFont, OwnerWindow(Owner));
    dialog.setObjectName(QStringLiteral("CDLGFontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    dialog.hook(sink);
    if (dialog.exec() != QDialog::Accepted) {
        cancel();
        flags = 0;
        return false;
    }
    QFont chosen = dialog.selectedFont();
    // Qt's font dialog has no size limits of its own; keep the chosen size inside them.
    if (limited && chosen.pointSize() > 0) {
        // pointSize() is -1 for a font sized in pixels, so the check above leaves such fonts
        // unclamped. For example, 72 points with Max 48 becomes 48.
        int size = chosen.pointSize();
        if (MinSize > 0)
            size = std::max(size, MinSize);
        if (MaxSize > 0)
            size = std::min(size, MaxSize);
        chosen.setPointSize(size);
    }
    CurFont = chosen;
    // The colour is not part of Qt's font dialog: the caller's colour is kept.
    Q_UNUSED(Color)
    flags = f;
    succeed();
    return true;
}

bool CDLG::VBPrintDlg(QPrinter *printer, qint32 &PrintRange, bool DisablePageNumbers, qint32 &FromPage, qint32 &ToPage,
                      bool DisableSelection, qint32 &Copies, bool ShowPrintToFile, bool DisablePrintToFile,
                      bool &PrintToFile, bool &Collate, bool PreventWarning, qintptr Owner, QString &Printer,
                      qint32 &flags, bool Hook, EventSink *EventSink)
{
    qint32 f = flags & ~cdlg::PrintHookFlag;
    if (DisablePageNumbers)
        f |= cdlg::NoPageNumbersFlag;
    if (DisableSelection)
        f |= cdlg::NoSelectionFlag;
    if (!ShowPrintToFile)
        f |= cdlg::HidePrintToFileFlag;
    if (DisablePrintToFile)
        f |= cdlg::DisablePrintToFileFlag;
    if (PrintToFile)
        f |= cdlg::PrintToFileFlag;
    if (Collate)
        f |= cdlg::CollateFlag;
    if (PreventWarning)
        f |= cdlg::NoWarningFlag;
    class EventSink *sink = Hook ? EventSink : nullptr;
    if (sink)
        f |= cdlg::PrintHookFlag;

    // Without a caller's printer, a local one carries the settings, and they last only as far as
    // the values copied out below.
    QPrinter fallback;
    QPrinter *target = printer ? printer : &fallback;
    if (!Printer.isEmpty())
        target->setPrinterName(Printer);
    // Negative pages become 0 and the end is never before the start: From 5, To 2 gives 5 to 5,
    // and From -3, To -1 gives 0 to 0.
    target->setFromTo(std::max(0, FromPage), std::max(0, std::max(FromPage, ToPage)));
    // At least one copy is asked for.
    target->setCopyCount(std::max(1, Copies));
    target->setCollateCopies(Collate);
    // Any PrintRange other than Selection or PageNums is read as all pages.
    target->setPrintRange(PrintRange == cdlg::Selection      ? QPrinter::Selection
                              : PrintRange == cdlg::PageNums ? QPrinter::PageRange
                                                             : QPrinter::AllPages);

    DialogHook<QPrintDialog> dialog(target, OwnerWindow(Owner));
    dialog.setObjectName(QStringLiteral("CDLGPrintDialog"));
    // Collating and paper size are always offered. Page ranges, selection and printing to a file
    // are offered only when the caller has not turned them off.
    QAbstractPrintDialog::PrintDialogOptions options
        = QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize;
    if (!DisablePageNumbers)
        options |= QAbstractPrintDialog::PrintPageRange;
    if (!DisableSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    if (ShowPrintToFile && !DisablePrintToFile)
        options |= QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);
    dialog.hook(sink);
    // A cancel resets every output, including the printer name; SelectedPrinterName keeps its
    // earlier value.
    if (dialog.exec() != QDialog::Accepted) {
        cancel();
        PrintRange = cdlg::AllPages;
        FromPage = ToPage = 0;
        Copies = 0;
        PrintToFile = Collate = false;
        Printer.clear();
        flags = 0;
        return false;
    }
    switch (target->printRange()) {
    case QPrinter::Selection:
        PrintRange = cdlg::Selection;
        break;
    case QPrinter::PageRange:
        PrintRange = cdlg::PageNums;
        break;
    default:
        PrintRange = cdlg::AllPages;
        break;
    }
    FromPage = target->fromPage();
    ToPage = target->toPage();
    Copies = target->copyCount();
    Collate = target->collateCopies();
    // Printing to a file is judged by whether the dialog left an output file name on the printer.
    PrintToFile = !target->outputFileName().isEmpty();
    Printer = target->printerName();
    SelectedPrinterName = Printer;
    // The result bits are cleared and then set again from the dialog's answer, so the values
    // passed in do not linger.
    f &= ~(cdlg::PrintToFileFlag | cdlg::CollateFlag | cdlg::PrintSelectionFlag | cdlg::PrintPageNumbersFlag);
    if (PrintToFile)
        f |= cdlg::PrintToFileFlag;
    if (Collate)
        f |= cdlg::CollateFlag;
    if (PrintRange == cdlg::Selection)
        f |= cdlg::PrintSelectionFlag;
    else if (PrintRange == cdlg::PageNums)
        f |= cdlg::PrintPageNumbersFlag;
    flags = f;
    succeed();
    return true;
}

bool CDLG::runPageSetup(qintptr Owner, bool DisableMargins, bool DisableOrientation, bool DisablePaper,
                        bool DisablePrinter, PageSetupValues &v, qint32 Units, QPrinter *Printer, qint32 &flags,
                        bool Hook, EventSink *sink)
{
    // Both margin flags are always set, because margins and minimum margins are always handed to
    // the dialog.
    qint32 f = (flags & ~cdlg::PageSetupHookFlag) | cdlg::MarginsFlag | cdlg::MinMarginsFlag;
    f |= Units == cdlg::HundredthsOfMillimeters ? cdlg::InHundredthsOfMillimetersFlag : cdlg::InThousandthsOfInchesFlag;
    if (DisableMargins)
        f |= cdlg::DisableMarginsFlag;
    if (DisableOrientation)
        f |= cdlg::DisableOrientationFlag;
    if (DisablePaper)
        f |= cdlg::DisablePaperFlag;
    if (DisablePrinter)
        f |= cdlg::DisablePrinterFlag;
    if (!Hook)
        sink = nullptr;
    if (sink)
        f |= cdlg::PageSetupHookFlag;

    QPrinter fallback;
    QPrinter *target = Printer ? Printer : &fallback;
    QPageLayout layout = target->pageLayout();
    // The paper size is read as a Windows paper id through QPageSize::id. Zero, a negative value
    // or an id Qt does not know leaves the printer's own paper.
    if (v.paperSize > 0) {
        const QPageSize size(QPageSize::id(v.paperSize));
        if (size.isValid())
            layout.setPageSize(size);
    }
    // 1 means portrait and 2 landscape; any other value leaves the printer's orientation.
    if (v.orientation == 1 || v.orientation == 2)
        layout.setOrientation(v.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Millimetres are set before any margin, so the converted numbers are read in the unit they
    // were converted to. Minimum margins go in before the margins themselves.
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMinimumMargins(QMarginsF(toMillimeters(v.minLeft, Units), toMillimeters(v.minTop, Units),
                                       toMillimeters(v.minRight, Units), toMillimeters(v.minBottom, Units)));
    layout.setMargins(QMarginsF(toMillimeters(v.left, Units), toMillimeters(v.top, Units),
                                toMillimeters(v.right, Units), toMillimeters(v.bottom, Units)));
    target->setPageLayout(layout);
    // A positive print quality is taken as a resolution in dots per inch; otherwise the printer
    // keeps its own.
    if (v.printQuality > 0)
        target->setResolution(v.printQuality);

    DialogHook<QPageSetupDialog> dialog(target, OwnerWindow(Owner));
    dialog.setObjectName(QStringLiteral("CDLGPageSetupDialog"));
    dialog.hook(sink);
    if (dialog.exec() != QDialog::Accepted) {
        cancel();
        // A cancel zeroes the margins and the three integer fields; the minimum margins are not
        // read back.
        v.left = v.right = v.top = v.bottom = 0;
        v.paperSize = v.orientation = v.printQuality = 0;
        flags = 0;
        return false;
    }
    const QPageLayout chosen = target->pageLayout();
    const QMarginsF m = chosen.margins(QPageLayout::Millimeter);
    v.left = fromMillimeters(m.left(), Units);
    v.top = fromMillimeters(m.top(), Units);
    v.right = fromMillimeters(m.right(), Units);
    v.bottom = fromMillimeters(m.bottom(), Units);
    // windowsId gives the same kind of paper id QPageSize::id read above, so the value
    // round-trips.
    v.paperSize = chosen.pageSize().windowsId();
    v.orientation = chosen.orientation() == QPageLayout::Landscape ? 2 : 1;
    // Print quality comes back as the printer's resolution in dots per inch.
    v.printQuality = target->resolution();
    SelectedPrinterName = target->printerName();
    flags = f;
    succeed();
    return true;
}

bool CDLG::VBPageSetupDlg(qintptr Owner, bool DisableMargins, bool DisableOrientation, bool DisablePaper,
                          bool DisablePrinter, qint32 &LeftMargin, qint32 MinLeftMargin, qint32 &RightMargin,
                          qint32 MinRightMargin, qint32 &TopMargin, qint32 MinTopMargin, qint32 &BottomMargin,
                          qint32 MinBottomMargin, qint32 &PaperSize, qint32 &Orientation, qint32 &PrintQuality,
                          qint32 Units, QPrinter *Printer, qint32 &flags, bool Hook, EventSink *EventSink)
{
    // Integer margins are widened to doubles so both entry points share runPageSetup. Paper,
    // orientation and quality are passed as the caller's own variables.
    PageSetupValues v{double(LeftMargin), double(MinLeftMargin), double(RightMargin),  double(MinRightMargin),
                      double(TopMargin),  double(MinTopMargin),  double(BottomMargin), double(MinBottomMargin),
                      PaperSize,          Orientation,           PrintQuality};
    const bool ok = runPageSetup(Owner, DisableMargins, DisableOrientation, DisablePaper, DisablePrinter, v, Units,
                                 Printer, flags, Hook, EventSink);
    // Rounded to the nearest whole unit, so 999.6 becomes 1000. This runs after a cancel too, when
    // the values are 0.
    LeftMargin = qint32(std::lround(v.left));
    RightMargin = qint32(std::lround(v.right));
    TopMargin = qint32(std::lround(v.top));
    BottomMargin = qint32(std::lround(v.bottom));
    return ok;
}

bool CDLG::VBPageSetupDlg2(qintptr Owner, bool DisableMargins, bool DisableOrientation, bool DisablePaper,
                           bool DisablePrinter, double &LeftMargin, double MinLeftMargin, double &RightMargin,
                           double MinRightMargin, double &TopMargin, double MinTopMargin, double &BottomMargin,
                           double MinBottomMargin, qint32 &PaperSize, qint32 &Orientation, qint32 &PrintQuality,
                           qint32 Units, QPrinter *Printer, qint32 &flags, bool Hook, EventSink *EventSink)
{
    // The double form passes the margins through unrounded.
    PageSetupValues v{LeftMargin,   MinLeftMargin,   RightMargin, MinRightMargin, TopMargin,   MinTopMargin,
                      BottomMargin, MinBottomMargin, PaperSize,   Orientation,    PrintQuality};
    const bool ok = runPageSetup(Owner, DisableMargins, DisableOrientation, DisablePaper, DisablePrinter, v, Units,
                                 Printer, flags, Hook, EventSink);
    // Written back whether or not the dialog was accepted, so a cancel leaves the margins at 0.
    LeftMargin = v.left;
    RightMargin = v.right;
    TopMargin = v.top;
    BottomMargin = v.bottom;
    return ok;
}

} // namespace kesto
