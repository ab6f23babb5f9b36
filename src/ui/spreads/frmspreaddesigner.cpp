/*
 * Edits the user's own spreads beside the read-only built-in ones in one window: a list whose
 * first rows are BuiltInSpreads() and whose later rows are m_spreads, an editor of the chosen
 * spread's name, description and positions, and a canvas of its layout. Every edit builds a new
 * State (all user spreads, the list row and the current position) and pushes an EditCommand whose
 * redo and undo call applyState, so after construction the undo stack is the only path by which
 * m_spreads changes. The m_updating flag keeps the widgets' own signals, fired while the window
 * refills them, from being taken as edits. Nothing reaches the store until save checks every
 * spread and writes them all, and the stack's clean mark tracks what was last saved.
 */
#include "ui/spreads/frmspreaddesigner.h"

#include "core/platform/platform.h"
#include "core/reading/spreadfile.h"
#include "ui/spreads/spreadcanvas.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/twipsplacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace kesto {

namespace {

// The table's columns in display order; ColumnCount, here 3, sizes the table when it is created.
enum Column { TitleColumn, MeaningColumn, InlineColumn, ColumnCount };

// Undo steps that join while the user types in one field.
enum MergeKey { NameKey = 1, DescriptionKey, TitleKey, MeaningKey };

// The filter for the file dialogs: files with the spread suffix first, then any file.
QString spreadFilter()
{
    return QStringLiteral("Kesto spreads (*.%1);;All files (*)").arg(QString::fromUtf16(kSpreadFileSuffix));
}

// Gives the caption as a screen reader should say it. Each & not followed by another & is dropped,
// so "D&uplicate" gives "Duplicate" and "&&" gives "&"; then "..." is removed, so "&Import..."
// gives "Import".
QString visibleCaption(const QString &caption)
{
    QString plain = caption;
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return plain.remove(QStringLiteral("..."));
}

// Auto-default is off on every button made here, so none of them takes the default-button role
// that Enter would press.
QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(visibleCaption(caption));
    button->setAutoDefault(false);
    return button;
}

// A problem label starts hidden, with its text wrapped and in dark red; showProblem reveals it
// only while it has a message.
QLabel *makeProblemLabel(const QString &name, const QString &accessibleName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAccessibleName(accessibleName);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    label->setPalette(palette);
    label->hide();
    return label;
}

// An empty message hides the label, so a spread with no problem leaves no gap in the layout.
void showProblem(QLabel *label, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

// The first free place for a new card on a lattice of ten columns, so that an added position
// never lands on one already there.
QPoint freePlace(const SpreadDefinition &spread)
{
    // stepX leaves 200 twips between columns. stepY rounds the card height plus 190 down to a
    // multiple of the grid and adds one grid step, so the row step is a whole number of grid
    // steps. For instance, with a card 1 000 twips high and a grid of 100, (1 190 / 100) * 100 +
    // 100 puts the rows 1 200 apart.
    const QSize card = SpreadPlace{}.boxTwips().size();
    const int stepX = card.width() + 200;
    const int stepY = (card.height() + 190) / kSpreadGridTwips * kSpreadGridTwips + kSpreadGridTwips;
    // Slots are numbered across and then down: slot 0 is at (200, 200), slot 9 ends the first row,
    // and slot 10 starts the second row stepY lower. The loop has no bound of its own; it ends
    // because the spread's finitely many boxes cannot cover every row of slots.
    for (int slot = 0;; ++slot) {
        const QPoint origin(200 + (slot % 10) * stepX, 200 + (slot / 10) * stepY);
        const QRect box(origin, card);
        // A slot is taken when its card box overlaps any existing position's box, not only when an
        // origin is the same.
        const bool taken = std::any_of(spread.positions.cbegin(), spread.positions.cend(),
                                       [&box](const SpreadPlace &place) { return place.boxTwips().intersects(box); });
        if (!taken)
            return ClampToTable(origin);
    }
}

// The problem of a spread's positions and texts, whatever its name.
SpreadCheck contentProblem(const SpreadDefinition &spread)
{
    // The placeholder name and the cleared builtIn mark, checked against no other spreads, leave
    // CheckSpread nothing to report about the name. What it returns therefore concerns the
    // positions and texts alone.
    SpreadDefinition unnamed = spread;
    unnamed.listName = QStringLiteral("x");
    unnamed.builtIn.reset();
    return CheckSpread(unnamed, {});
}

} // namespace

// One undo step: the window's spreads before and after the change.
class frmSpreadDesigner::EditCommand : public QUndoCommand
{
public:
    // mergeKey becomes the command's id; the two States are whole snapshots, moved in.
    EditCommand(frmSpreadDesigner &window, const QString &text, State before, State after, int mergeKey)
        : QUndoCommand(text),
          m_window(window),
          m_before(std::move(before)),
          m_after(std::move(after)),
          m_mergeKey(mergeKey)
    {}
    // QUndoStack::push runs redo at once, so pushing a command is what applies an edit. Undo and
    // redo each replace all of the window's spreads, its list row and its position.
    void undo() override { m_window.applyState(m_before); }
    void redo() override { m_window.applyState(m_after); }
    // QUndoStack tries mergeWith only between consecutive commands with the same id, and never for
    // an id of -1; the MergeKey values start at 1.
    int id() const override { return m_mergeKey; }
    // Only EditCommands are pushed here, so a command with the same id is always one. Typing
    // merges while it stays on one list row and one position: the kept command holds the State
    // from before the first keystroke and after the last, so one undo takes back the whole run.
    // For example, typing "Sun" into the name sends three textEdited signals but makes a single
    // "Rename spread" step; choosing another spread and typing there starts a new step.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const EditCommand *>(other);
        if (next->m_after.row != m_after.row || next->m_after.position != m_after.position)
            return false;
        m_after = next->m_after;
        return true;
    }

private:
    frmSpreadDesigner &m_window;
    State m_before;
    State m_after;
    int m_mergeKey;
};

frmSpreadDesigner::frmSpreadDesigner(UserSpreadStore &store, Platform &platform, QWidget *parent)
    : QWidget(parent),
      m_store(store),
      m_platform(platform),
      m_spreads(store.spreads())
{
    // The [*] in the title is where Qt shows the modified mark that the cleanChanged handler sets.
    dressOwnWindow(this, QStringLiteral("frmSpreadDesigner"), QStringLiteral("Design Spreads[*]"));

    // The stack must exist before buildWindow, which makes its undo and redo actions and connects
    // to its signals.
    m_undo = new QUndoStack(this);
    buildWindow();
    refreshList();
    // With none of the user's spreads, row 0 (the first built-in spread) is chosen; otherwise the
    // first of the user's. The list's currentRowChanged handler then sets position 0 and fills the
    // editor.
    m_list->setCurrentRow(m_spreads.isEmpty() ? 0 : userRow(0));
    // Large enough for the list, the table and a fitted layout side by side, within the screen.
    QSize size(px(this, 17400), px(this, 10500));
    // The size is capped at nine tenths of the primary screen's free area: on a 1920 by 1040 area,
    // at most 1728 by 936.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
}

frmSpreadDesigner::~frmSpreadDesigner()
{
    // The commands call back into the window; they go before its widgets do.
    m_undo->clear();
}

// Builds the three panes in a splitter above a row holding the status, undo, redo, save and close.
// It then sets the tab order and installs the key filters, and connects the signals last, once
// every widget they name exists.
void frmSpreadDesigner::buildWindow()
{
    // The list of spreads and what is done with a whole spread.
    auto *listLabel = new QLabel(QStringLiteral("Spr&eads:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstSpreads"));
    m_list->setAccessibleName(QStringLiteral("Spreads"));
    m_list->setMinimumWidth(px(this, 1800));
    // Long names are cut short with an ellipsis (the whole name is the item's tooltip).
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    // The buddy makes the label's Alt+E mnemonic move focus to the list; the other labels' buddies
    // below do the same for their boxes.
    listLabel->setBuddy(m_list);
    m_new = makeButton(QStringLiteral("cmdNew"), QStringLiteral("&New"), this);
    m_duplicate = makeButton(QStringLiteral("cmdDuplicate"), QStringLiteral("D&uplicate"), this);
    m_rename = makeButton(QStringLiteral("cmdRename"), QStringLiteral("&Rename"), this);
    m_delete = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("De&lete"), this);
    m_import = makeButton(QStringLiteral("cmdImport"), QStringLiteral("&Import..."), this);
    m_export = makeButton(QStringLiteral("cmdExport"), QStringLiteral("E&xport..."), this);
    m_duplicate->setToolTip(QStringLiteral("A copy of this spread to make your own from"));
    m_rename->setToolTip(QStringLiteral("Rename this spread (F2 in the list)"));
    // The Import tooltip names the folder of example spreads found from the program folder,
    // written with the platform's separators.
    m_import->setToolTip(QStringLiteral("Import a spread from a file; example spreads come with Kesto in %1")
                             .arg(QDir::toNativeSeparators(ExampleSpreadsFolder(m_platform.programFolder()))));

    // Six buttons in three rows of two, in the order the tab chain visits them.
    auto *listButtons = new QGridLayout;
    listButtons->addWidget(m_new, 0, 0);
    listButtons->addWidget(m_duplicate, 0, 1);
    listButtons->addWidget(m_rename, 1, 0);
    listButtons->addWidget(m_delete, 1, 1);
    listButtons->addWidget(m_import, 2, 0);
    listButtons->addWidget(m_export, 2, 1);
    auto *listPane = new QWidget(this);
    auto *listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(listLabel);
    listLayout->addWidget(m_list, 1);
    listLayout->addLayout(listButtons);

    // The chosen spread's texts and positions.
    auto *nameLabel = new QLabel(QStringLiteral("Na&me:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    nameLabel->setBuddy(m_name);
    m_nameProblem = makeProblemLabel(QStringLiteral("lblNameProblem"), QStringLiteral("Problem with the name"), this);

    auto *descriptionLabel = new QLabel(QStringLiteral("&Description:"), this);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("txtDescription"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    // Tab moves focus on instead of typing a tab into the description.
    m_description->setTabChangesFocus(true);
    // Undo belongs to the window's steps, not to the box's own.
    m_description->setUndoRedoEnabled(false);
    m_description->setMaximumHeight(px(this, 1500));
    descriptionLabel->setBuddy(m_description);
    m_descriptionProblem = makeProblemLabel(QStringLiteral("lblDescriptionProblem"),
                                            QStringLiteral("Problem with the description"), this);

    auto *positionsLabel = new QLabel(QStringLiteral("P&ositions:"), this);
    // The table is created with no rows; refreshTable sets the row count to the shown spread's
    // card count.
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("tblPositions"));
    m_table->setAccessibleName(QStringLiteral("Positions"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Title"), QStringLiteral("Meaning"), QStringLiteral("Meaning inline")});
    // One whole row is selected at a time, as a row is one position.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // These triggers are the editable ones; refreshTable swaps them for NoEditTriggers while a
    // built-in spread is shown.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the table: arrows move among its cells.
    m_table->setTabKeyNavigation(false);
    // Meaning takes the spare width, Inline is as wide as its check box and word, and Title keeps
    // the width set below.
    m_table->horizontalHeader()->setSectionResizeMode(MeaningColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(InlineColumn, QHeaderView::ResizeToContents);
    m_table->setColumnWidth(TitleColumn, px(this, 2400));
    // Without word wrap a long meaning is cut off in its cell; refreshTable puts the whole of it
    // in the cell's tooltip.
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setMinimumHeight(px(this, 1500));
    positionsLabel->setBuddy(m_table);
    m_positionsProblem
        = makeProblemLabel(QStringLiteral("lblPositionsProblem"), QStringLiteral("Problem with the positions"), this);

    m_addPosition = makeButton(QStringLiteral("cmdAddPosition"), QStringLiteral("&Add Position"), this);
    m_removePosition = makeButton(QStringLiteral("cmdRemovePosition"), QStringLiteral("Remo&ve Position"), this);
    m_moveUp = makeButton(QStringLiteral("cmdMoveUp"), QStringLiteral("Move U&p"), this);
    m_moveDown = makeButton(QStringLiteral("cmdMoveDown"), QStringLiteral("Move Do&wn"), this);
    m_turn = makeButton(QStringLiteral("cmdTurn"), QStringLiteral("&Turn"), this);
    m_moveUp->setToolTip(QStringLiteral("Move the position one place up, renumbering (Ctrl+Up in the table)"));
    m_moveDown->setToolTip(QStringLiteral("Move the position one place down, renumbering (Ctrl+Down in the table)"));
    m_turn->setToolTip(QStringLiteral("Lay the position's card sideways or upright (T on the layout)"));
    auto *positionButtons = new QGridLayout;
    positionButtons->addWidget(m_addPosition, 0, 0);
    positionButtons->addWidget(m_removePosition, 0, 1);
    positionButtons->addWidget(m_turn, 0, 2);
    positionButtons->addWidget(m_moveUp, 1, 0);
    positionButtons->addWidget(m_moveDown, 1, 1);

    auto *editPane = new QWidget(this);
    auto *editLayout = new QVBoxLayout(editPane);
    editLayout->setContentsMargins(0, 0, 0, 0);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    editLayout->addLayout(nameRow);
    editLayout->addWidget(m_nameProblem);
    editLayout->addWidget(descriptionLabel);
    editLayout->addWidget(m_description);
    editLayout->addWidget(m_descriptionProblem);
    editLayout->addWidget(positionsLabel);
    editLayout->addWidget(m_table, 1);
    editLayout->addWidget(m_positionsProblem);
    editLayout->addLayout(positionButtons);

    // The layout.
    auto *canvasLabel
        = new QLabel(QStringLiteral("La&yout (arrows move, Shift ten steps, T turns, Delete removes):"), this);
    canvasLabel->setWordWrap(true);
    // The canvas reports the position clicked and asks for moves, turns and removals; the
    // connections at the end of this method turn those requests into edits.
    m_canvas = new SpreadCanvas(this);
    m_canvas->setMinimumSize(px(this, 2400), px(this, 2400));
    canvasLabel->setBuddy(m_canvas);
    m_fit = makeButton(QStringLiteral("cmdFit"), QStringLiteral("&Fit"), this);
    m_actualSize = makeButton(QStringLiteral("cmdActualSize"), QStringLiteral("Actual Si&ze"), this);
    m_fit->setToolTip(QStringLiteral("Show the whole spread"));
    m_actualSize->setToolTip(QStringLiteral("Show the cards at the size they lie on the table"));
    auto *canvasButtons = new QHBoxLayout;
    canvasButtons->addWidget(m_fit);
    canvasButtons->addWidget(m_actualSize);
    canvasButtons->addStretch(1);
    auto *canvasPane = new QWidget(this);
    auto *canvasLayout = new QVBoxLayout(canvasPane);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    canvasLayout->addWidget(canvasLabel);
    canvasLayout->addWidget(m_canvas, 1);
    canvasLayout->addLayout(canvasButtons);

    // No pane can be dragged shut. On resize the list keeps its width, and the editor and the
    // layout share what is left, starting from the sizes given below.
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splDesigner"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(listPane);
    splitter->addWidget(editPane);
    splitter->addWidget(canvasPane);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({px(this, 3600), px(this, 6600), px(this, 6600)});

    // Undo, redo, save and close.
    m_undoButton = makeButton(QStringLiteral("cmdUndo"), QStringLiteral("Undo"), this);
    m_redoButton = makeButton(QStringLiteral("cmdRedo"), QStringLiteral("Redo"), this);
    m_save = makeButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"), this);
    m_close = makeButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), this);
    m_close->setToolTip(QStringLiteral("Close (Esc)"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    // The stack's own actions follow canUndo and canRedo. Once added to the window, their standard
    // keys work wherever focus is inside it, and eventFilter extends this to the two text boxes.
    QAction *undo = m_undo->createUndoAction(this, QStringLiteral("Undo"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcuts(QKeySequence::Undo);
    QAction *redo = m_undo->createRedoAction(this, QStringLiteral("Redo"));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setShortcuts(QKeySequence::Redo);
    addAction(undo);
    addAction(redo);
    // The buttons' tooltips name the step they undo or redo and the key that does it too.
    const auto tellStep = [](QPushButton *button, const QString &verb, QKeySequence::StandardKey key) {
        return [button, verb, key](const QString &step) {
            const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
            button->setToolTip(step.isEmpty() ? QStringLiteral("%1 (%2)").arg(verb, keys)
                                              : QStringLiteral("%1 %2 (%3)").arg(verb, step.toLower(), keys));
        };
    };
    const auto tellUndo = tellStep(m_undoButton, QStringLiteral("Undo"), QKeySequence::Undo);
    const auto tellRedo = tellStep(m_redoButton, QStringLiteral("Redo"), QKeySequence::Redo);
    // The stack is empty and emits no text change until its first push, so the first tooltips are
    // set by hand.
    tellUndo(QString());
    tellRedo(QString());
    connect(m_undo, &QUndoStack::undoTextChanged, m_undoButton, tellUndo);
    connect(m_undo, &QUndoStack::redoTextChanged, m_redoButton, tellRedo);
    // Both buttons start disabled, as an empty stack can neither undo nor redo; canUndoChanged and
    // canRedoChanged enable them from then on.
    m_undoButton->setEnabled(false);
    m_redoButton->setEnabled(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_undoButton);
    bottom->addWidget(m_redoButton);
    bottom->addWidget(m_save);
    bottom->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    // The tab chain runs through the left pane, then the editor, then the layout, then the bottom
    // row, matching the order on screen.
    setTabOrder(m_list, m_new);
    setTabOrder(m_new, m_duplicate);
    setTabOrder(m_duplicate, m_rename);
    setTabOrder(m_rename, m_delete);
    setTabOrder(m_delete, m_import);
    setTabOrder(m_import, m_export);
    setTabOrder(m_export, m_name);
    setTabOrder(m_name, m_description);
    setTabOrder(m_description, m_table);
    setTabOrder(m_table, m_addPosition);
    setTabOrder(m_addPosition, m_removePosition);
    setTabOrder(m_removePosition, m_turn);
    setTabOrder(m_turn, m_moveUp);
    setTabOrder(m_moveUp, m_moveDown);
    setTabOrder(m_moveDown, m_canvas);
    setTabOrder(m_canvas, m_fit);
    setTabOrder(m_fit, m_actualSize);
    setTabOrder(m_actualSize, m_undoButton);
    setTabOrder(m_undoButton, m_redoButton);
    setTabOrder(m_redoButton, m_save);
    setTabOrder(m_save, m_close);

    // The filters give F2 and Delete to the list, Ctrl+Up and Ctrl+Down to the table, and the
    // window's undo keys to the two text boxes; see eventFilter.
    m_list->installEventFilter(this);
    m_name->installEventFilter(this);
    m_description->installEventFilter(this);
    m_table->installEventFilter(this);

    connect(m_undo, &QUndoStack::canUndoChanged, m_undoButton, &QWidget::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, m_redoButton, &QWidget::setEnabled);
    // Undoing back to the saved step makes the stack clean again, so the modified mark and Save
    // follow what was last saved, not merely whether anything was done.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) {
        setWindowModified(!clean);
        refreshCommands();
    });
    connect(m_undoButton, &QPushButton::clicked, m_undo, &QUndoStack::undo);
    connect(m_redoButton, &QPushButton::clicked, m_undo, &QUndoStack::redo);
    connect(m_save, &QPushButton::clicked, this, &frmSpreadDesigner::save);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // A row change made by the window itself is ignored here; one made by the user shows the new
    // spread with no position chosen.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        if (m_updating)
            return;
        m_position = 0;
        refreshEditor();
    });
    connect(m_new, &QPushButton::clicked, this, &frmSpreadDesigner::cmdNew_Click);
    connect(m_duplicate, &QPushButton::clicked, this, &frmSpreadDesigner::cmdDuplicate_Click);
    connect(m_rename, &QPushButton::clicked, this, &frmSpreadDesigner::cmdRename_Click);
    connect(m_delete, &QPushButton::clicked, this, &frmSpreadDesigner::cmdDelete_Click);
    connect(m_import, &QPushButton::clicked, this, &frmSpreadDesigner::cmdImport_Click);
    connect(m_export, &QPushButton::clicked, this, &frmSpreadDesigner::cmdExport_Click);

    // textEdited fires only for the user's typing, not for setText, and each keystroke joins the
    // step before it through NameKey. The name can thus be empty or clash with another for a
    // while; refreshProblems says so, and save refuses until it is put right.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        editSpread(
            QStringLiteral("Rename spread"), [&text](SpreadDefinition &s) { s.listName = text; }, m_position, NameKey);
    });
    // textChanged also fires for setPlainText while the editor is refilled, hence the guard.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (m_updating)
            return;
        const QString text = m_description->toPlainText();
        editSpread(
            QStringLiteral("Edit description"), [&text](SpreadDefinition &s) { s.description = text; }, m_position,
            DescriptionKey);
    });
    // cellChanged also fires for setText and setCheckState in refreshTable; tableItemChanged
    // ignores those through m_updating.
    connect(m_table, &QTableWidget::cellChanged, this, &frmSpreadDesigner::tableItemChanged);
    // Rows count from 0 and positions from 1, so having no current row (-1) gives position 0,
    // meaning none is chosen.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_updating)
            return;
        showPosition(row + 1);
    });
    connect(m_addPosition, &QPushButton::clicked, this, &frmSpreadDesigner::cmdAddPosition_Click);
    connect(m_removePosition, &QPushButton::clicked, this, &frmSpreadDesigner::cmdRemovePosition_Click);
    connect(m_moveUp, &QPushButton::clicked, this, [this] { movePosition(-1); });
    connect(m_moveDown, &QPushButton::clicked, this, [this] { movePosition(1); });
    connect(m_turn, &QPushButton::clicked, this, &frmSpreadDesigner::cmdTurn_Click);

    connect(m_canvas, &SpreadCanvas::currentPositionChanged, this, &frmSpreadDesigner::showPosition);
    // A move on the canvas has no merge key, so each move is a step of its own.
    connect(m_canvas, &SpreadCanvas::moveRequested, this, [this](int position, QPoint origin) {
        editSpread(
            QStringLiteral("Move position %1").arg(position),
            [position, origin](SpreadDefinition &s) { s.positions[position - 1].originTwips = origin; }, position);
    });
    // Turn and Delete on the canvas act on the position named in the signal: it becomes the
    // current position, and then the button's handler does the rest.
    connect(m_canvas, &SpreadCanvas::turnRequested, this, [this](int position) {
        m_position = position;
        cmdTurn_Click();
    });
    connect(m_canvas, &SpreadCanvas::removeRequested, this, [this](int position) {
        m_position = position;
        cmdRemovePosition_Click();
    });
    connect(m_fit, &QPushButton::clicked, m_canvas, &SpreadCanvas::fitSpread);
    connect(m_actualSize, &QPushButton::clicked, m_canvas, &SpreadCanvas::showActualSize);
}

// Rows match on the name kept in the item's data, not on the displayed text, which may read "(no
// name)" or carry "(built in)". The first matching row in list order wins, and choosing it fires
// currentRowChanged as a click would.
bool frmSpreadDesigner::selectSpread(const QString &listName)
{
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).toString() == listName) {
            m_list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// --- the spreads as edited ---------------------------------------------------------------

const SpreadDefinition *frmSpreadDesigner::shownSpread() const
{
    // Rows below the number of built-in spreads are built-in ones, and the rest index m_spreads:
    // with 5 built-in spreads, row 7 is m_spreads[2]. Returns null when no row is current or the
    // row lies past both.
    const int row = m_list->currentRow();
    if (row < 0)
        return nullptr;
    if (row < BuiltInSpreads().size())
        return &BuiltInSpreads().at(row);
    const int index = row - int(BuiltInSpreads().size());
    return index < m_spreads.size() ? &m_spreads.at(index) : nullptr;
}

// Returns -1 for a built-in row or for no selection (row -1 gives a negative index); the edit
// commands test this before changing anything.
int frmSpreadDesigner::userIndex() const
{
    const int index = m_list->currentRow() - int(BuiltInSpreads().size());
    return index >= 0 && index < m_spreads.size() ? index : -1;
}

// The inverse of userIndex: with 5 built-in spreads, userRow(2) is 7.
int frmSpreadDesigner::userRow(int index) const { return int(BuiltInSpreads().size()) + index; }

// The user's other spreads, for the name clash check; an index out of range removes nothing.
QList<SpreadDefinition> frmSpreadDesigner::othersThan(int index) const
{
    QList<SpreadDefinition> others = m_spreads;
    if (index >= 0 && index < others.size())
        others.removeAt(index);
    return others;
}

// A whole copy of the user's spreads; each edit step keeps two of these.
frmSpreadDesigner::State frmSpreadDesigner::state() const { return State{m_spreads, m_list->currentRow(), m_position}; }

// The before state is read now, so this must be called before anything changes; the push then
// applies after through redo.
void frmSpreadDesigner::pushState(const QString &text, const State &after, int mergeKey)
{
    m_undo->push(new EditCommand(*this, text, state(), after, mergeKey));
}

// Works on a copy of the current State: change edits the shown spread in it, and position becomes
// the current one afterward. No step is pushed while the window refills itself, on a built-in
// spread, or when neither the spreads nor the position differ. A change that leaves the spreads as
// they were but names another position is still a step.
void frmSpreadDesigner::editSpread(const QString &text, const std::function<void(SpreadDefinition &)> &change,
                                   int position, int mergeKey)
{
    if (m_updating)
        return;
    const int index = userIndex();
    if (index < 0)
        return;
    State after = state();
    change(after.spreads[index]);
    after.position = position;
    if (after.spreads == m_spreads && position == m_position)
        return;
    pushState(text, after, mergeKey);
}

// m_updating stays set while the list is refilled and its row set, so currentRowChanged does not
// reset the position to 0; the kept position is restored afterward. The row is clamped to the
// list, so a state whose row lies past the end shows the last row.
void frmSpreadDesigner::applyState(const State &state)
{
    m_spreads = state.spreads;
    m_updating = true;
    refreshList();
    m_list->setCurrentRow(std::clamp(state.row, 0, m_list->count() - 1));
    m_updating = false;
    m_position = state.position;
    refreshEditor();
}

// --- showing them ---------------------------------------------------------------------------

void frmSpreadDesigner::refreshList()
{
    // Keeps the caller's m_updating, so a call from applyState, already inside a refresh, leaves
    // it set on return. Items are reused, with only the surplus removed or the shortfall added.
    const bool was = m_updating;
    m_updating = true;
    const int row = m_list->currentRow();
    const int wanted = int(BuiltInSpreads().size() + m_spreads.size());
    while (m_list->count() > wanted)
        delete m_list->takeItem(m_list->count() - 1);
    while (m_list->count() < wanted)
        m_list->addItem(new QListWidgetItem);
    for (int i = 0; i < wanted; ++i) {
        const bool builtIn = i < BuiltInSpreads().size();
        const SpreadDefinition &spread = builtIn ? BuiltInSpreads().at(i) : m_spreads.at(i - BuiltInSpreads().size());
        QListWidgetItem *item = m_list->item(i);
        // A blank name shows as "(no name)", while the item's data, used by selectSpread, keeps
        // the real one.
        const QString name = spread.listName.trimmed().isEmpty() ? QStringLiteral("(no name)") : spread.listName;
        const QString text = builtIn ? name + QStringLiteral("  (built in)") : name;
        if (item->text() != text)
            item->setText(text);
        item->setData(Qt::UserRole, spread.listName);
        // Built-in rows are italic, and their tooltip says they are read-only.
        if (builtIn) {
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
            item->setToolTip(spread.listName
                             + QStringLiteral(": built in and read-only; Duplicate makes a copy of your own"));
        } else {
            item->setToolTip(spread.listName);
        }
    }
    // The row that was current before is set again when it still exists.
    if (row >= 0 && row < wanted)
        m_list->setCurrentRow(row);
    m_updating = was;
}

// Refills the editor, the table and the canvas from shownSpread, read-only unless the row is one
// of the user's, with m_updating set so the widgets' change signals make no steps. The position is
// clamped to the spread's cards: position 7 on a 3-card spread becomes 3, and no spread at all
// gives 0.
void frmSpreadDesigner::refreshEditor()
{
    const SpreadDefinition *spread = shownSpread();
    const bool editable = userIndex() >= 0;
    m_updating = true;
    const QString name = spread ? spread->listName : QString();
    if (m_name->text() != name)
        m_name->setText(name);
    m_name->setReadOnly(!editable);
    const QString description = spread ? spread->description : QString();
    if (m_description->toPlainText() != description)
        m_description->setPlainText(description);
    m_description->setReadOnly(!editable);
    refreshTable(spread, editable);
    if (spread)
        m_canvas->setSpread(*spread, editable);
    else
        m_canvas->clearSpread();
    m_position = std::clamp(m_position, 0, spread ? spread->cardCount() : 0);
    m_canvas->setCurrentPosition(m_position);
    // The table follows the position but keeps its current column, or takes column 0 when it had
    // none; position 0 leaves no current cell.
    if (m_position > 0 && m_table->currentRow() != m_position - 1)
        m_table->setCurrentCell(m_position - 1, std::max(0, m_table->currentColumn()));
    else if (m_position == 0)
        m_table->setCurrentCell(-1, -1);
    m_updating = false;
    // Problems and commands are refreshed after the guard is lifted, and they read the spreads as
    // now shown.
    refreshProblems();
    refreshCommands();
}

// Items are made when first needed and then reused, and text and flags are set only when they
// differ. For a built-in spread the cells are selectable but neither editable nor checkable, and
// editing is off for the whole table.
void frmSpreadDesigner::refreshTable(const SpreadDefinition *spread, bool editable)
{
    const int count = spread ? spread->cardCount() : 0;
    m_table->setRowCount(count);
    m_table->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int row = 0; row < count; ++row) {
        const SpreadPlace &place = spread->positions.at(row);
        const auto cell = [this, row](int column) {
            QTableWidgetItem *item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            return item;
        };
        const auto setFlags = [](QTableWidgetItem *item, Qt::ItemFlags flags) {
            if (item->flags() != flags)
                item->setFlags(flags);
        };
        QTableWidgetItem *title = cell(TitleColumn);
        if (title->text() != place.title)
            title->setText(place.title);
        setFlags(title, editable ? readOnly | Qt::ItemIsEditable : readOnly);
        QTableWidgetItem *meaning = cell(MeaningColumn);
        if (meaning->text() != place.meaning) {
            meaning->setText(place.meaning);
            meaning->setToolTip(place.meaning);
        }
        setFlags(meaning, editable ? readOnly | Qt::ItemIsEditable : readOnly);
        QTableWidgetItem *join = cell(InlineColumn);
        const bool isInline = place.join == PositionJoin::Inline;
        setFlags(join, editable ? readOnly | Qt::ItemIsUserCheckable : readOnly);
        // The Inline cell carries a check box and a word, "inline" or "below", that says the same
        // thing.
        join->setCheckState(isInline ? Qt::Checked : Qt::Unchecked);
        join->setText(isInline ? QStringLiteral("inline") : QStringLiteral("below"));
    }
}

// Problems are shown only for a user spread. Name problems come from checking the spread against
// the user's other spreads; the rest come from contentProblem, where a too-long text at position 0
// means the description and anything else goes under the positions. The name's and the table's
// problems are also their accessible descriptions, so a screen reader gives them with the box.
void frmSpreadDesigner::refreshProblems()
{
    const int index = userIndex();
    QString nameProblem, descriptionProblem, positionsProblem;
    if (index >= 0) {
        const SpreadDefinition &spread = m_spreads.at(index);
        const SpreadCheck named = CheckSpread(spread, othersThan(index));
        if (named.problem == SpreadProblem::EmptyName || named.problem == SpreadProblem::NameTooLong
            || named.problem == SpreadProblem::NameTaken)
            nameProblem = named.message;
        const SpreadCheck content = contentProblem(spread);
        if (content.problem == SpreadProblem::TextTooLong && content.position == 0)
            descriptionProblem = content.message;
        else if (!content.ok())
            positionsProblem = content.message;
    }
    showProblem(m_nameProblem, nameProblem);
    showProblem(m_descriptionProblem, descriptionProblem);
    showProblem(m_positionsProblem, positionsProblem);
    if (!nameProblem.isEmpty())
        m_name->setAccessibleDescription(nameProblem);
    else
        m_name->setAccessibleDescription(QString());
    m_table->setAccessibleDescription(positionsProblem);
}

// spread is dereferenced only where editable holds, and editable means a user spread is shown, so
// it is not null there. Move Up needs a position above 1, Move Down a position below the last, and
// Add Position a card count below kMaxSpreadPositions.
void frmSpreadDesigner::refreshCommands()
{
    const SpreadDefinition *spread = shownSpread();
    const bool editable = userIndex() >= 0;
    const bool position = editable && m_position > 0;
    m_duplicate->setEnabled(spread != nullptr);
    m_rename->setEnabled(editable);
    m_delete->setEnabled(editable);
    m_export->setEnabled(spread != nullptr);
    m_addPosition->setEnabled(editable && spread->cardCount() < kMaxSpreadPositions);
    m_removePosition->setEnabled(position);
    m_turn->setEnabled(position);
    m_moveUp->setEnabled(position && m_position > 1);
    m_moveDown->setEnabled(position && m_position < spread->cardCount());
    m_save->setEnabled(!m_undo->isClean());

    // The status counts the user's spreads, in the singular for exactly one: three with unsaved
    // changes give "3 spreads of your own, changes not saved yet".
    QString status = m_spreads.size() == 1 ? QStringLiteral("1 spread of your own")
                                           : QStringLiteral("%1 spreads of your own").arg(m_spreads.size());
    if (!m_undo->isClean())
        status += QStringLiteral(", changes not saved yet");
    if (spread && !editable)
        status += QStringLiteral(". The built-in spreads are read-only: Duplicate one to start your own.");
    m_status->setText(status);
}

// Changes only which position is current, never the spreads, so it makes no step. m_updating is
// set while the table's current cell moves, so the currentCellChanged that follows does not call
// back here.
void frmSpreadDesigner::showPosition(int position)
{
    if (m_updating)
        return;
    m_position = position;
    m_updating = true;
    m_canvas->setCurrentPosition(position);
    if (position > 0 && m_table->currentRow() != position - 1)
        m_table->setCurrentCell(position - 1, std::max(0, m_table->currentColumn()));
    else if (position == 0)
        m_table->setCurrentCell(-1, -1);
    m_updating = false;
    refreshCommands();
}

// --- commands -----------------------------------------------------------------------------

void frmSpreadDesigner::cmdNew_Click()
{
    // The new spread is appended and its row chosen in the same step, so undo removes it and
    // selects the row before. Focus then goes to the name with all of it selected, so typing
    // replaces it.
    State after = state();
    SpreadDefinition spread;
    spread.listName = FreeSpreadName(QStringLiteral("New Spread"), m_spreads);
    after.spreads.append(spread);
    after.row = userRow(int(after.spreads.size()) - 1);
    after.position = 0;
    pushState(QStringLiteral("New spread"), after);
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

// A built-in spread can be duplicated too: the copy drops the builtIn mark and takes a name from
// FreeSpreadName, given the shown spread's name.
void frmSpreadDesigner::cmdDuplicate_Click()
{
    const SpreadDefinition *shown = shownSpread();
    if (!shown)
        return;
    SpreadDefinition copy = *shown;
    copy.builtIn.reset();
    copy.listName = FreeSpreadName(shown->listName, m_spreads);
    State after = state();
    after.spreads.append(copy);
    after.row = userRow(int(after.spreads.size()) - 1);
    after.position = 0;
    pushState(QStringLiteral("Duplicate spread"), after);
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

// Only puts focus in the name box; the renaming itself is the name box's edit step.
void frmSpreadDesigner::cmdRename_Click()
{
    if (userIndex() < 0)
        return;
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

// Only a user spread can be deleted, and only after Yes; the removal is a step that undo takes
// back.
void frmSpreadDesigner::cmdDelete_Click()
{
    const int index = userIndex();
    if (index < 0)
        return;
    const QString name = m_spreads.at(index).listName.trimmed();
    const QString question = name.isEmpty() ? QStringLiteral("Delete this spread?")
                                            : QStringLiteral("Delete the spread \"%1\"?").arg(name);
    // A question whose Yes destroys: Enter (or Esc) on the box keeps the spread.
    if (m_platform.message(question, MessageIcon::Question, MessageButtons::YesNoDefaultNo) != MessageAnswer::Yes)
        return;
    // With 5 built-in spreads and 3 of the user's (rows 5 to 7): deleting row 6 leaves 2 and gives
    // min(6, 6) = 6, the one that followed; deleting row 7 gives min(7, 6) = 6, the one before;
    // deleting the only user spread gives min(5, 4) = 4, the last built-in one.
    State after = state();
    after.spreads.removeAt(index);
    // The next of the user's spreads takes the deleted one's place; after the last, the one
    // before it (a built-in one when none is left).
    after.row = std::min(userRow(index), userRow(int(after.spreads.size())) - 1);
    after.position = 0;
    pushState(QStringLiteral("Delete spread"), after);
    // Focus returns to the list, where Delete can be pressed again.
    m_list->setFocus(Qt::OtherFocusReason);
}

// A cancelled dialog gives an empty path, and nothing happens. A file that yields no spread is
// reported with its path, followed by the reader's error. A file that does yield one is added as a
// step, its name trimmed and passed through FreeSpreadName, and it is kept only once saved.
void frmSpreadDesigner::cmdImport_Click()
{
    const QString path = m_platform.chooseFileToOpen(QStringLiteral("Import Spread"), spreadFilter());
    if (path.isEmpty())
        return;
    const SpreadFileRead read = ReadSpreadFile(path);
    if (!read.spread) {
        m_platform.message(QStringLiteral("No spread was imported from %1.").arg(QDir::toNativeSeparators(path))
                               + QLatin1Char('\r') + read.error,
                           MessageIcon::Error);
        return;
    }
    SpreadDefinition spread = *read.spread;
    spread.builtIn.reset();
    const QString asRead = spread.listName.trimmed();
    spread.listName = FreeSpreadName(asRead, m_spreads);
    State after = state();
    after.spreads.append(spread);
    after.row = userRow(int(after.spreads.size()) - 1);
    after.position = 0;
    pushState(QStringLiteral("Import spread"), after);
    // The status says when the name was changed on the way in, comparing against the trimmed name
    // that was read.
    if (spread.listName != asRead)
        m_status->setText(QStringLiteral("Imported \"%1\" as \"%2\": a spread of that name is already here.")
                              .arg(asRead, spread.listName));
    else
        m_status->setText(QStringLiteral("Imported \"%1\"; Save keeps it.").arg(spread.listName));
}

// Built-in spreads can be exported too, without their builtIn mark; exporting writes a file and
// leaves the undo stack alone. A spread with a content problem or a blank name is refused, with
// the problem or a request for a name.
void frmSpreadDesigner::cmdExport_Click()
{
    const SpreadDefinition *shown = shownSpread();
    if (!shown)
        return;
    SpreadDefinition spread = *shown;
    spread.builtIn.reset();
    const SpreadCheck check = contentProblem(spread);
    if (!check.ok() || spread.listName.trimmed().isEmpty()) {
        m_platform.message(QStringLiteral("This spread cannot be exported yet.") + QLatin1Char('\r')
                               + (check.ok() ? QStringLiteral("Give the spread a name.") : check.message),
                           MessageIcon::Information);
        return;
    }
    QString fileName = spread.listName.trimmed();
    // Each backslash, slash, colon, star, question mark, double quote, angle bracket or bar
    // becomes an underscore, so "Past/Future" is offered as "Past_Future" with the spread suffix,
    // in the documents folder.
    fileName.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    const QString path = m_platform.chooseFileToSave(
        QStringLiteral("Export Spread"), spreadFilter(),
        QDir(m_platform.documentsFolder())
            .filePath(fileName + QLatin1Char('.') + QString::fromUtf16(kSpreadFileSuffix)));
    if (path.isEmpty())
        return;
    // WriteSpreadFile gives an error text on failure and nothing on success.
    if (const auto error = WriteSpreadFile(path, spread)) {
        m_platform.message(QStringLiteral("The spread could not be exported to %1.").arg(QDir::toNativeSeparators(path))
                               + QLatin1Char('\r') + *error,
                           MessageIcon::Error);
        return;
    }
    m_status->setText(QStringLiteral("Exported \"%1\" to %2.").arg(spread.listName, QDir::toNativeSeparators(path)));
}

// Refused on a built-in spread or at kMaxSpreadPositions. The new position comes last and becomes
// the current one: on a 3-card spread it is position 4, titled "Card 4", at the first free lattice
// place found by freePlace.
void frmSpreadDesigner::cmdAddPosition_Click()
{
    const int index = userIndex();
    if (index < 0 || m_spreads.at(index).cardCount() >= kMaxSpreadPositions)
        return;
    const int position = m_spreads.at(index).cardCount() + 1;
    editSpread(
        QStringLiteral("Add position"),
        [position](SpreadDefinition &s) {
            SpreadPlace place;
            place.title = QStringLiteral("Card %1").arg(position);
            place.originTwips = freePlace(s);
            s.positions.append(place);
        },
        position);
}

// After removal, the current position keeps the same number when one follows, and is otherwise the
// new last one: removing 2 of 4 leaves 2 (the old third), removing 4 of 4 leaves 3, and removing
// the only card leaves 0.
void frmSpreadDesigner::cmdRemovePosition_Click()
{
    const int index = userIndex();
    const int position = m_position;
    if (index < 0 || position < 1 || position > m_spreads.at(index).cardCount())
        return;
    const int next = std::min(position, m_spreads.at(index).cardCount() - 1);
    editSpread(
        QStringLiteral("Remove position %1").arg(position),
        [position](SpreadDefinition &s) { s.positions.removeAt(position - 1); }, next);
}

// by is -1 or 1, and a move past either end is refused. The positions renumber through the list
// move, and the current position follows the card: moving 3 up moves index 2 to index 1 and makes
// it position 2.
void frmSpreadDesigner::movePosition(int by)
{
    const int index = userIndex();
    const int from = m_position;
    const int to = from + by;
    if (index < 0 || from < 1 || to < 1 || to > m_spreads.at(index).cardCount())
        return;
    editSpread(
        QStringLiteral("Move position %1 to %2").arg(from).arg(to),
        [from, to](SpreadDefinition &s) { s.positions.move(from - 1, to - 1); }, to);
}

// Each press flips sideways and is a step of its own, as no merge key is given.
void frmSpreadDesigner::cmdTurn_Click()
{
    const int index = userIndex();
    const int position = m_position;
    if (index < 0 || position < 1 || position > m_spreads.at(index).cardCount())
        return;
    editSpread(
        QStringLiteral("Turn position %1").arg(position),
        [position](SpreadDefinition &s) {
            SpreadPlace &place = s.positions[position - 1];
            place.sideways = !place.sideways;
        },
        position);
}

// Changes made while refilling, on a built-in spread, or on a row past the cards are ignored. A
// title or meaning edit joins the step just before it when that step was an edit of the same
// column and position; each click of the check box is its own step.
void frmSpreadDesigner::tableItemChanged(int row, int column)
{
    if (m_updating || userIndex() < 0 || row < 0 || row >= m_spreads.at(userIndex()).cardCount())
        return;
    const QTableWidgetItem *item = m_table->item(row, column);
    if (!item)
        return;
    const int position = row + 1;
    if (column == TitleColumn) {
        const QString text = item->text();
        editSpread(
            QStringLiteral("Edit title of position %1").arg(position),
            [row, &text](SpreadDefinition &s) { s.positions[row].title = text; }, position, TitleKey);
    } else if (column == MeaningColumn) {
        const QString text = item->text();
        editSpread(
            QStringLiteral("Edit meaning of position %1").arg(position),
            [row, &text](SpreadDefinition &s) { s.positions[row].meaning = text; }, position, MeaningKey);
    } else if (column == InlineColumn) {
        const PositionJoin join = item->checkState() == Qt::Checked ? PositionJoin::Inline : PositionJoin::Below;
        editSpread(
            QStringLiteral("Join meaning of position %1").arg(position),
            [row, join](SpreadDefinition &s) { s.positions[row].join = join; }, position);
    }
    // A change that changed nothing (or was refused) shows the spread as it is.
    if (!m_updating)
        refreshEditor();
}

// Checks the spread in front of the user first, then the others in list order. The first one with
// a problem is shown, focus goes to the box holding it, and nothing is written; only when every
// spread passes are all of them written at once. Success marks the stack clean and emits
// spreadsChanged, through which the shell has an open spread screen read the spreads again; the
// result tells closeEvent whether the window may close.
bool frmSpreadDesigner::save()
{
    // The spread in front of the user is checked first, so that a clash of two names is shown
    // on the one being edited.
    QList<int> order;
    if (userIndex() >= 0)
        order.append(userIndex());
    for (int i = 0; i < m_spreads.size(); ++i)
        if (i != userIndex())
            order.append(i);
    for (const int i : order) {
        const SpreadCheck check = CheckSpread(m_spreads.at(i), othersThan(i));
        if (check.ok())
            continue;
        // Choosing the row fires currentRowChanged, which shows that spread before focus moves
        // into it.
        m_list->setCurrentRow(userRow(i));
        // The same split as in refreshProblems: name problems go to the name box, a too-long text
        // at position 0 to the description, and the rest to the table.
        if (check.problem == SpreadProblem::EmptyName || check.problem == SpreadProblem::NameTooLong
            || check.problem == SpreadProblem::NameTaken)
            m_name->setFocus(Qt::OtherFocusReason);
        else if (check.problem == SpreadProblem::TextTooLong && check.position == 0)
            m_description->setFocus(Qt::OtherFocusReason);
        else
            m_table->setFocus(Qt::OtherFocusReason);
        m_platform.message(QStringLiteral("Your spreads were not saved.") + QLatin1Char('\r') + check.message,
                           MessageIcon::Information);
        return false;
    }
    // A failed write leaves the stack unclean, so the changes stay marked unsaved and saving can
    // be tried again.
    if (!m_store.save(m_spreads)) {
        const QString why = m_store.problemMessage();
        m_platform.message(why.isEmpty() ? QStringLiteral("Your spreads could not be saved.") : why,
                           MessageIcon::Error);
        return false;
    }
    m_undo->setClean();
    refreshCommands();
    Q_EMIT spreadsChanged();
    return true;
}

// --- keys and closing -----------------------------------------------------------------------

void frmSpreadDesigner::closeEvent(QCloseEvent *event)
{
    // The question is asked only when there are unsaved steps. No closes and drops them; Yes
    // saves, and if saving fails, the window stays open with its changes. There is no Cancel, so a
    // failed save is the only way the question keeps the window open.
    if (!m_undo->isClean()) {
        const MessageAnswer answer = m_platform.message(QStringLiteral("Save the changes to your spreads?"),
                                                        MessageIcon::Question, MessageButtons::YesNo);
        if (answer == MessageAnswer::Yes && !save()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void frmSpreadDesigner::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window, as it closes a dialog, from wherever it comes unused.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // close() goes through closeEvent, so unsaved changes are asked about just as for the
        // Close button.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmSpreadDesigner::eventFilter(QObject *watched, QEvent *event)
{
    // A ShortcutOverride that the box accepted would send the key to the box for its own editing.
    // Ignored here and filtered out, the key is left to the window's Undo or Redo action instead,
    // so the box's own undo does not run.
    if (event->type() == QEvent::ShortcutOverride && (watched == m_name || watched == m_description)) {
        // Undo and Redo are the window's, not the text box's own.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // F2 in the list renames, as its tooltip says; Delete deletes only a user spread and
        // otherwise reaches the list as usual.
        if (watched == m_list && key->key() == Qt::Key_F2) {
            cmdRename_Click();
            return true;
        }
        if (watched == m_list && key->key() == Qt::Key_Delete && userIndex() >= 0) {
            cmdDelete_Click();
            return true;
        }
        // Ctrl+Up and Ctrl+Down in the table move the current position and are eaten, so the table
        // does not also move its current cell.
        if (watched == m_table && key->modifiers() == Qt::ControlModifier
            && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            movePosition(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kesto
