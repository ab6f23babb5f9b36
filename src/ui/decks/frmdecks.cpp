/*
 * Lets the user choose which deck of card pictures the session reads with, rename or delete
 * imported decks, and import a new deck from a folder of pictures. The constructor builds and
 * wires the widgets, then fills the deck list, the card grid and the report. An import runs in
 * stages. Choosing a folder surveys it, mapping files to cards and decoding thumbnails. Pictures
 * chosen by hand are kept in m_fixes and laid over every later survey. Import then hands the
 * mapping to the DeckStore with a progress callback that yields to events and returns false once
 * Cancel is pressed. While m_importing is set, the commands that would change the deck list or the
 * survey are disabled, and closing the window cancels the import instead.
 */
#include "ui/decks/frmdecks.h"

#include "core/decks/deckpictures.h"
#include "core/platform/platform.h"
#include "core/session/session.h"
#include "ui/widgets/screenwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kesto {

namespace {

// Six cards per row. With 78 cards, the row count (78 + 5) / 6 gives 13 full rows.
constexpr int kGridColumns = 6;
// Both the grid's icon size and the bounds each thumbnail is decoded within.
constexpr QSize kThumbnailSize(35, 58);

// The grid lies in the order of a deck numbered 00 to 77: the major arcana, then Wands, Cups,
// Swords and Pentacles, each Ace to King.
CardId cardAtCell(int cell) { return CardOfFileName(QString::number(cell)); }

// Only the deck whose id equals the store's active id gets this suffix in the list.
QString deckLabel(const QString &name, bool active) { return active ? name + QStringLiteral(" (in use)") : name; }

// The label of the entry with the empty id. chosenDeck callers treat that id as the deck that
// cannot be renamed or deleted.
QString builtInDeckName() { return QStringLiteral("Kesto's own deck"); }

} // namespace

// buildWindow must run before the refreshes, because they read the widgets it creates. With no
// folder surveyed yet, refreshGrid disables Import and Choose Picture, and refreshReport asks for
// a folder.
frmDecks::frmDecks(Session &session, Platform &platform, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_session(session),
      m_platform(platform)
{
    dressOwnWindow(this, QStringLiteral("frmDecks"), QStringLiteral("Decks"));
    buildWindow();
    refreshDecks();
    refreshGrid();
    refreshReport();
}

frmDecks::~frmDecks() = default;

void frmDecks::buildWindow()
{
    // The decks box takes one part of the width and the import box three, by the stretches given
    // when each is added.
    auto *layout = new QHBoxLayout(this);

    // The decks Kesto can read with.
    // Its title's mnemonic takes the focus to the list.
    auto *decksBox = new QGroupBox(QStringLiteral("&Your decks"), this);
    auto *decksLayout = new QVBoxLayout(decksBox);
    // Each item keeps the deck id under Qt::UserRole and the listed name under Qt::UserRole + 1.
    // chosenDeck and the delete prompt read them back.
    lstDecks = new QListWidget(decksBox);
    lstDecks->setObjectName(QStringLiteral("lstDecks"));
    lstDecks->setAccessibleName(QStringLiteral("Decks"));
    decksLayout->addWidget(lstDecks);
    auto *lblDeckName = new QLabel(QStringLiteral("Deck &name:"), decksBox);
    lblDeckName->setObjectName(QStringLiteral("lblDeckName"));
    decksLayout->addWidget(lblDeckName);
    txtDeckName = new QLineEdit(decksBox);
    txtDeckName->setObjectName(QStringLiteral("txtDeckName"));
    txtDeckName->setAccessibleName(QStringLiteral("Deck name"));
    lblDeckName->setBuddy(txtDeckName);
    decksLayout->addWidget(txtDeckName);
    auto *deckButtons = new QHBoxLayout;
    cmdUseDeck = new QPushButton(QStringLiteral("&Use This Deck"), decksBox);
    cmdUseDeck->setObjectName(QStringLiteral("cmdUseDeck"));
    cmdRenameDeck = new QPushButton(QStringLiteral("&Rename"), decksBox);
    cmdRenameDeck->setObjectName(QStringLiteral("cmdRenameDeck"));
    cmdDeleteDeck = new QPushButton(QStringLiteral("&Delete..."), decksBox);
    cmdDeleteDeck->setObjectName(QStringLiteral("cmdDeleteDeck"));
    deckButtons->addWidget(cmdUseDeck);
    deckButtons->addWidget(cmdRenameDeck);
    deckButtons->addWidget(cmdDeleteDeck);
    decksLayout->addLayout(deckButtons);
    layout->addWidget(decksBox, 1);

    // A new deck from a folder of pictures.
    auto *importBox = new QGroupBox(QStringLiteral("Import a deck"), this);
    auto *importLayout = new QGridLayout(importBox);
    cmdChooseFolder = new QPushButton(QStringLiteral("Choose &Folder..."), importBox);
    cmdChooseFolder->setObjectName(QStringLiteral("cmdChooseFolder"));
    lblFolder = new QLabel(QStringLiteral("No folder chosen."), importBox);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    importLayout->addWidget(cmdChooseFolder, 0, 0);
    importLayout->addWidget(lblFolder, 0, 1, 1, 3);
    // Its state is passed to SurveyDeckFolder, so toggling it re-surveys the chosen folder (see
    // the connection below).
    chkSwapStrengthJustice = new QCheckBox(QStringLiteral("&Strength is 11 and Justice 8 in this deck"), importBox);
    chkSwapStrengthJustice->setObjectName(QStringLiteral("chkSwapStrengthJustice"));
    importLayout->addWidget(chkSwapStrengthJustice, 1, 0, 1, 4);
    auto *lblCards = new QLabel(QStringLiteral("Cards and the pictures they &take:"), importBox);
    lblCards->setObjectName(QStringLiteral("lblCards"));
    importLayout->addWidget(lblCards, 2, 0, 1, 4);
    // The row count is rounded up. Any cells past the last card get disabled, empty items in
    // refreshGrid.
    tblCards = new QTableWidget((kCardCount + kGridColumns - 1) / kGridColumns, kGridColumns, importBox);
    tblCards->setObjectName(QStringLiteral("tblCards"));
    tblCards->setAccessibleName(QStringLiteral("Cards of the deck"));
    tblCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCards->setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrows move from card to card; Tab moves on to the next control rather than
    // through all 78 cells.
    tblCards->setTabKeyNavigation(false);
    tblCards->setIconSize(kThumbnailSize);
    tblCards->horizontalHeader()->hide();
    tblCards->verticalHeader()->hide();
    // Wide enough for the longest card name beside its picture, and as tall as the picture or
    // the name, in the window's font at any DPI.
    int nameWidth = 0;
    // Each card name is measured, so the widest one sets the column width.
    for (CardId id = 0; id < kCardCount; ++id)
        nameWidth = std::max(nameWidth, tblCards->fontMetrics().horizontalAdvance(CardName(id)));
    // Three average characters of slack separate the picture from the name and keep the name clear
    // of the cell's edge.
    const int cellWidth = kThumbnailSize.width() + nameWidth + 3 * tblCards->fontMetrics().averageCharWidth();
    // Six pixels of padding. For example, with a 58 px picture and a 17 px font, cells are 64 px
    // tall.
    const int cellHeight = std::max(kThumbnailSize.height(), tblCards->fontMetrics().height()) + 6;
    tblCards->horizontalHeader()->setDefaultSectionSize(cellWidth);
    tblCards->verticalHeader()->setDefaultSectionSize(cellHeight);
    // At the least two cards of three rows, so that the window fits a small screen at a large
    // DPI; the window opens larger where the screen has room (see below).
    const int scrollBar = tblCards->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tblCards);
    const int frame = 2 * tblCards->frameWidth();
    // For example, with 200 × 64 cells, a 16 px scroll bar and a 1 px frame, the minimum is
    // 2·200+16+2 = 418 by 3·64+16+2 = 210.
    tblCards->setMinimumSize(2 * cellWidth + scrollBar + frame, 3 * cellHeight + scrollBar + frame);
    lblCards->setBuddy(tblCards);
    importLayout->addWidget(tblCards, 3, 0, 1, 4);
    cmdFixCard = new QPushButton(QStringLiteral("Choose &Picture..."), importBox);
    cmdFixCard->setObjectName(QStringLiteral("cmdFixCard"));
    cmdFixCard->setToolTip(QStringLiteral("Gives the chosen card another picture"));
    importLayout->addWidget(cmdFixCard, 4, 0);
    txtReport = new QPlainTextEdit(importBox);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setAccessibleName(QStringLiteral("Import report"));
    txtReport->setReadOnly(true);
    // Read by keyboard too: Tab reaches it and the arrows move through its lines.
    txtReport->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The report is capped at seven lines and scrolls beyond them.
    txtReport->setMaximumHeight(txtReport->fontMetrics().lineSpacing() * 7);
    importLayout->addWidget(txtReport, 5, 0, 1, 4);
    auto *lblImportName = new QLabel(QStringLiteral("Ne&w deck's name:"), importBox);
    lblImportName->setObjectName(QStringLiteral("lblImportName"));
    importLayout->addWidget(lblImportName, 6, 0, 1, 4);
    txtImportName = new QLineEdit(importBox);
    txtImportName->setObjectName(QStringLiteral("txtImportName"));
    txtImportName->setAccessibleName(QStringLiteral("Name of the new deck"));
    txtImportName->setPlaceholderText(QStringLiteral("Name of the new deck"));
    cmdImport = new QPushButton(QStringLiteral("&Import"), importBox);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    prgImport = new QProgressBar(importBox);
    prgImport->setObjectName(QStringLiteral("prgImport"));
    // This range only holds until the first progress callback, which resets it to the total the
    // store reports.
    prgImport->setRange(0, kCardCount);
    prgImport->setValue(0);
    cmdCancelImport = new QPushButton(QStringLiteral("Cancel"), importBox);
    cmdCancelImport->setObjectName(QStringLiteral("cmdCancelImport"));
    cmdCancelImport->setToolTip(QStringLiteral("Cancel the import (Esc)"));
    // Enabled only between the start and the end of cmdImport_Click's import.
    cmdCancelImport->setEnabled(false);
    lblImportName->setBuddy(txtImportName);
    importLayout->addWidget(txtImportName, 7, 0);
    importLayout->addWidget(cmdImport, 7, 1);
    importLayout->addWidget(prgImport, 7, 2);
    importLayout->addWidget(cmdCancelImport, 7, 3);
    cmdClose = new QPushButton(QStringLiteral("&Close"), importBox);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Close (Esc)"));
    importLayout->addWidget(cmdClose, 8, 3);
    layout->addWidget(importBox, 3);

    // The window opens large enough for the whole grid, or as large as nine tenths of the
    // screen's free area, which leaves room for the window's frame and title.
    const QSize wholeGrid(kGridColumns * cellWidth + scrollBar + frame,
                          tblCards->rowCount() * cellHeight + scrollBar + frame);
    // The window's hint grows by whatever the whole grid needs beyond the table's own hint.
    // expandedTo(0, 0) stops a dimension from shrinking when the table's hint is already larger.
    // For example, a 600 × 500 hint, a 1300 × 850 grid and a 256 × 192 table hint give 1644 ×
    // 1158.
    const QSize wanted = sizeHint() + (wholeGrid - tblCards->sizeHint()).expandedTo(QSize(0, 0));
    // screen() can be null before the window is placed. The wanted size is then not capped.
    const QSize room = screen() ? screen()->availableGeometry().size() * 0.9 : wanted;
    // expandedTo comes last, so on a very small screen the minimum size wins over the nine-tenths
    // cap.
    resize(wanted.boundedTo(room).expandedTo(minimumSizeHint()));

    // Keeps Use, Rename, Delete and the name box in step with the selected deck.
    connect(lstDecks, &QListWidget::currentRowChanged, this, [this] { refreshDeckCommands(); });
    connect(cmdUseDeck, &QPushButton::clicked, this, &frmDecks::cmdUseDeck_Click);
    // A double-click, or Enter on a deck, uses it at once.
    connect(lstDecks, &QListWidget::itemActivated, this, [this] { cmdUseDeck_Click(); });
    connect(cmdRenameDeck, &QPushButton::clicked, this, &frmDecks::cmdRenameDeck_Click);
    // Enter in the name box renames the chosen deck.
    connect(txtDeckName, &QLineEdit::returnPressed, this, &frmDecks::cmdRenameDeck_Click);
    connect(cmdDeleteDeck, &QPushButton::clicked, this, &frmDecks::cmdDeleteDeck_Click);
    connect(cmdChooseFolder, &QPushButton::clicked, this, &frmDecks::cmdChooseFolder_Click);
    // Re-surveys only once a folder has been chosen. Hand-picked pictures survive, because survey
    // lays m_fixes over the new mapping.
    connect(chkSwapStrengthJustice, &QCheckBox::toggled, this, [this] {
        if (!m_survey.folder.isEmpty())
            survey();
    });
    connect(cmdFixCard, &QPushButton::clicked, this, &frmDecks::cmdFixCard_Click);
    connect(tblCards, &QTableWidget::cellActivated, this, [this] { cmdFixCard_Click(); });
    connect(cmdImport, &QPushButton::clicked, this, &frmDecks::cmdImport_Click);
    // Only sets the flag. The import's progress callback reads it at its next call and stops the
    // store's import.
    connect(cmdCancelImport, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    // Esc closes the window wherever the focus is in it, as it closes the journal; during an
    // import the close cancels the import instead.
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // A QShortcut's default context is the window, so Esc works from any child. It goes through
    // close(), so closeEvent's import handling applies.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void frmDecks::closeEvent(QCloseEvent *event)
{
    // An import in progress is cancelled first; it leaves nothing behind.
    if (m_importing) {
        m_cancelRequested = true;
        // Ignoring the event keeps the window open. The user can close it again once
        // cmdImport_Click has returned.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Returns nullopt when no row is current, and an empty string for the built-in deck. Callers
// therefore test has_value and isEmpty separately.
std::optional<QString> frmDecks::chosenDeck() const
{
    const QListWidgetItem *item = lstDecks->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(Qt::UserRole).toString();
}

// Rebuilds the list from the store. It keeps the user's selection by id across the rebuild, falls
// back to the active deck, and then to row 0. With no store, only the built-in deck is listed, and
// it is marked in use because its empty id equals the empty active id.
void frmDecks::refreshDecks()
{
    DeckStore *store = m_session.decks();
    // Read before clear(), which drops the current item.
    const std::optional<QString> chosen = chosenDeck();
    const QString active = store ? store->activeId() : QString();
    if (store) {
        // A non-empty note from the store is shown to the user before the list is rebuilt.
        if (const QString note = store->takeNote(); !note.isEmpty())
            m_platform.message(note, MessageIcon::Information);
    }
    lstDecks->clear();
    auto add = [&](const QString &id, const QString &name) {
        auto *item = new QListWidgetItem(deckLabel(name, id == active), lstDecks);
        item->setData(Qt::UserRole, id);
        item->setData(Qt::UserRole + 1, name);
        if (id == active) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        // A chosen deck that no longer exists matches nothing here, so the fallback to row 0 below
        // selects the built-in deck.
        if (chosen ? *chosen == id : id == active)
            lstDecks->setCurrentItem(item);
    };
    add(QString(), builtInDeckName());
    if (store) {
        for (const DeckInfo &deck : store->decks())
            add(deck.id, deck.majorsOnly ? deck.name + QStringLiteral(" - major arcana") : deck.name);
    }
    if (!lstDecks->currentItem())
        lstDecks->setCurrentRow(0);
    refreshDeckCommands();
}

void frmDecks::refreshDeckCommands()
{
    const std::optional<QString> chosen = chosenDeck();
    // "Own" means an imported deck: a selected row with a non-empty id.
    const bool own = chosen && !chosen->isEmpty();
    // The built-in deck can be used but not renamed or deleted.
    cmdUseDeck->setEnabled(chosen.has_value() && !m_importing);
    cmdRenameDeck->setEnabled(own && !m_importing);
    cmdDeleteDeck->setEnabled(own && !m_importing);
    txtDeckName->setEnabled(own && !m_importing);
    // The name box is filled from the store's record rather than the list label, so it carries
    // neither " (in use)" nor the major-arcana suffix.
    const std::optional<DeckInfo> info = own && m_session.decks() ? m_session.decks()->deck(*chosen) : std::nullopt;
    txtDeckName->setText(info ? info->name : QString());
}

void frmDecks::cmdUseDeck_Click()
{
    const std::optional<QString> chosen = chosenDeck();
    DeckStore *store = m_session.decks();
    if (!chosen || !store)
        return;
    // A false return is treated as the deck having gone from the store. The rebuild then drops it
    // from the list, and no signal is sent.
    if (!store->setActive(*chosen)) {
        m_platform.message(QStringLiteral("That deck is no longer there."), MessageIcon::Error);
        refreshDecks();
        return;
    }
    refreshDecks();
    // Emitted after the rebuild, so the list already shows the new deck in bold.
    Q_EMIT activeDeckChanged(*chosen);
}

void frmDecks::cmdRenameDeck_Click()
{
    const std::optional<QString> chosen = chosenDeck();
    DeckStore *store = m_session.decks();
    if (!chosen || chosen->isEmpty() || !store)
        return;
    QString error;
    // The store's error text is shown as is. The rebuild below runs either way, and it resets the
    // name box to the stored name after a failed rename.
    if (!store->rename(*chosen, txtDeckName->text(), &error))
        m_platform.message(error, MessageIcon::Error);
    refreshDecks();
}

void frmDecks::cmdDeleteDeck_Click()
{
    const std::optional<QString> chosen = chosenDeck();
    DeckStore *store = m_session.decks();
    if (!chosen || chosen->isEmpty() || !store)
        return;
    // currentItem is non-null here, because chosenDeck returned a value.
    const QString name = lstDecks->currentItem()->data(Qt::UserRole + 1).toString();
    const MessageAnswer answer = m_platform.message(
        QStringLiteral("Delete the deck \"%1\"? Its pictures in Kesto are removed; the folder you imported it "
                       "from is not touched.")
            .arg(name),
        MessageIcon::Question, MessageButtons::YesNoDefaultNo);
    if (answer != MessageAnswer::Yes)
        return;
    // Read before removal, while the store still reports the deck as active.
    const bool wasActive = store->activeId() == *chosen;
    QString error;
    if (!store->remove(*chosen, &error))
        m_platform.message(error, MessageIcon::Error);
    // Selecting row 0 before the rebuild makes chosenDeck return the built-in id, so the rebuild
    // selects the built-in deck.
    lstDecks->setCurrentRow(0);
    refreshDecks();
    if (wasActive)
        Q_EMIT activeDeckChanged(QString());
}

void frmDecks::cmdChooseFolder_Click()
{
    const QString folder = m_platform.chooseFolder(QStringLiteral("Choose the folder of your deck's pictures"));
    // A cancelled dialog returns an empty path and leaves the earlier survey and fixes untouched.
    if (folder.isEmpty())
        return;
    // Fixes belong to the previous folder, so they are dropped before the new survey.
    m_fixes.clear();
    m_survey.folder = folder;
    // The folder's last path component is suggested as the new deck's name.
    txtImportName->setText(QFileInfo(folder).fileName());
    survey();
}

void frmDecks::survey()
{
    // Copied first, because the assignment below replaces all of m_survey, folder included.
    const QString folder = m_survey.folder;
    m_survey = SurveyDeckFolder(folder, chkSwapStrengthJustice->isChecked());
    for (auto it = m_fixes.cbegin(); it != m_fixes.cend(); ++it)
        m_survey.mapping.files[it.key()] = it.value();
    lblFolder->setText(QDir::toNativeSeparators(folder));
    // Small pictures for the grid, decoded within bounds; the window keeps answering meanwhile.
    const QDir dir(folder);
    for (CardId id = 0; id < kCardCount; ++id) {
        const QString &file = m_survey.mapping.files[id];
        m_thumbnails[id] = file.isEmpty() ? QImage() : ReadPictureBounded(dir.filePath(file), kThumbnailSize).image;
        // Yields after every eighth card (ids 7, 15, 23, …), so a large folder does not freeze the
        // window.
        if (id % 8 == 7)
            m_platform.yieldToEvents();
    }
    refreshGrid();
    refreshReport();
}

void frmDecks::refreshGrid()
{
    // Every cell's item is replaced on each call. Spare cells past the last card get items with no
    // flags, so they cannot be selected or activated.
    for (int cell = 0; cell < tblCards->rowCount() * kGridColumns; ++cell) {
        const int row = cell / kGridColumns, column = cell % kGridColumns;
        if (cell >= kCardCount) {
            tblCards->setItem(row, column, new QTableWidgetItem);
            tblCards->item(row, column)->setFlags(Qt::NoItemFlags);
            continue;
        }
        // The grid's order differs from the CardId order. files and m_thumbnails are indexed by
        // the card the cell maps to.
        const CardId card = cardAtCell(cell);
        const QString &file = m_survey.mapping.files[card];
        auto *item = new QTableWidgetItem(CardName(card));
        // cmdFixCard_Click reads the card from this role. Spare cells lack it and are ignored
        // there.
        item->setData(Qt::UserRole, card);
        if (file.isEmpty()) {
            // Dark red marks a card without a picture. The tooltip and accessible text say the
            // same in words.
            item->setForeground(Qt::darkRed);
            item->setToolTip(CardName(card) + QStringLiteral(": no picture"));
        } else {
            item->setToolTip(CardName(card) + QStringLiteral(": ") + file);
            if (!m_thumbnails[card].isNull())
                item->setIcon(QIcon(QPixmap::fromImage(m_thumbnails[card])));
        }
        // A screen reader hears what the colour and the picture show: which file the card
        // takes, or that it has none.
        item->setData(Qt::AccessibleTextRole, item->toolTip());
        tblCards->setItem(row, column, item);
    }
    const bool surveyed = !m_survey.folder.isEmpty();
    cmdFixCard->setEnabled(surveyed && !m_importing);
    // Import needs a complete mapping, and no import may be already running.
    cmdImport->setEnabled(surveyed && m_survey.mapping.complete() && !m_importing);
}

void frmDecks::refreshReport()
{
    QStringList lines;
    // Before any folder is chosen, the report holds only this prompt.
    if (m_survey.folder.isEmpty()) {
        txtReport->setPlainText(QStringLiteral("Choose a folder of pictures: Kesto shows which card each one becomes "
                                               "before anything is written."));
        return;
    }
    if (!m_survey.note.isEmpty())
        lines.append(m_survey.note);
    const DeckMapping &mapping = m_survey.mapping;
    // %2 adds whether a back picture was found.
    lines.append(QStringLiteral("%1 of 78 cards have a picture%2.")
                     .arg(mapping.mappedCount())
                     .arg(mapping.back.isEmpty() ? QStringLiteral("; no back") : QStringLiteral(", and the back")));
    const QList<CardId> missing = mapping.missing();
    // A deck of the major arcana alone skips the missing list, since the other cards are not
    // expected.
    if (mapping.majorsOnly())
        lines.append(QStringLiteral("A deck of the major arcana alone: it reads only \"Major Arcana\"."));
    else if (!missing.isEmpty()) {
        QStringList names;
        for (CardId id : missing)
            names.append(CardName(id));
        lines.append(QStringLiteral("Missing: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    for (const DeckFileProblem &problem : m_survey.problems)
        lines.append(problem.file + QLatin1Char(' ') + problem.problem + QLatin1Char('.'));
    if (!mapping.duplicates.isEmpty())
        lines.append(QStringLiteral("Not used, their card already has a picture: ")
                     + mapping.duplicates.join(QStringLiteral(", ")) + QLatin1Char('.'));
    if (!mapping.unmapped.isEmpty())
        lines.append(QStringLiteral("Not used, their names name no card: ")
                     + mapping.unmapped.join(QStringLiteral(", ")) + QLatin1Char('.'));
    // This closing line appears exactly when Import is disabled for want of cards.
    if (!mapping.complete())
        lines.append(QStringLiteral("A deck needs all 78 cards, or the 22 major arcana alone."));
    txtReport->setPlainText(lines.join(QLatin1Char('\n')));
}

void frmDecks::cmdFixCard_Click()
{
    const QTableWidgetItem *item = tblCards->currentItem();
    // Ignores spare cells, which carry no card in Qt::UserRole, and does nothing before a survey
    // or during an import.
    if (m_survey.folder.isEmpty() || m_importing || !item || !item->data(Qt::UserRole).isValid())
        return;
    const CardId card = item->data(Qt::UserRole).toInt();
    const QString path
        = m_platform.chooseFileToOpen(QStringLiteral("Choose the picture for %1").arg(CardName(card)),
                                      QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif *.webp)"));
    if (path.isEmpty())
        return;
    // CheckDeckPicture returns an empty string for an acceptable picture, and otherwise a phrase
    // that follows the file name.
    if (const QString problem = CheckDeckPicture(path); !problem.isEmpty()) {
        m_platform.message(QFileInfo(path).fileName() + QLatin1Char(' ') + problem + QLatin1Char('.'),
                           MessageIcon::Error);
        return;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Kept in m_fixes so the choice survives a re-survey when the Strength/Justice box is toggled.
    // It is also written straight into the mapping, so no re-survey is needed now.
    m_fixes.insert(card, absolute);
    m_survey.mapping.files[card] = absolute;
    m_thumbnails[card] = ReadPictureBounded(absolute, kThumbnailSize).image;
    refreshGrid();
    refreshReport();
}

void frmDecks::cmdImport_Click()
{
    DeckStore *store = m_session.decks();
    if (!store) {
        m_platform.message(QStringLiteral("Your decks cannot be kept: Kesto has no folder of yours to keep them in."),
                           MessageIcon::Error);
        return;
    }
    // m_importing stops a second import from starting while the first one is yielding to events.
    if (m_importing || !m_survey.mapping.complete())
        return;
    m_importing = true;
    m_cancelRequested = false;
    cmdCancelImport->setEnabled(true);
    cmdChooseFolder->setEnabled(false);
    chkSwapStrengthJustice->setEnabled(false);
    // These refreshes read m_importing, so they must run after it is set to disable Import, Choose
    // Picture and the deck commands.
    refreshGrid();
    refreshDeckCommands();
    const QString name
        = txtImportName->text().trimmed().isEmpty() ? QFileInfo(m_survey.folder).fileName() : txtImportName->text();
    // The callback sets the range from the store's total and yields so that Cancel, Esc and close
    // are handled. It returns false to stop once cancellation is requested.
    const DeckImportResult result = store->import(name, m_survey.folder, m_survey.mapping, [this](int done, int total) {
        prgImport->setRange(0, total);
        prgImport->setValue(done);
        m_platform.yieldToEvents();
        return !m_cancelRequested;
    });
    // The controls are restored whatever the outcome, before any message is shown.
    m_importing = false;
    cmdCancelImport->setEnabled(false);
    cmdChooseFolder->setEnabled(true);
    chkSwapStrengthJustice->setEnabled(true);
    prgImport->setValue(0);
    if (result.ok) {
        refreshDecks();
        // Selects the new deck by the id the store returned, so Use This Deck acts on it.
        for (int row = 0; row < lstDecks->count(); ++row) {
            if (lstDecks->item(row)->data(Qt::UserRole).toString() == result.deckId)
                lstDecks->setCurrentRow(row);
        }
        m_platform.message(
            QStringLiteral("The deck \"%1\" was imported. Choose Use This Deck to read with it.").arg(name.trimmed()),
            MessageIcon::Information);
    } else if (!result.cancelled) {
        m_platform.message(result.message, MessageIcon::Error);
    }
    refreshGrid();
    refreshDeckCommands();
}

} // namespace kesto
