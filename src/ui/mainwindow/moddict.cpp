#include "ui/mainwindow/moddict.h"

#include "core/dictionary/dictdb.h"
#include "core/dictionary/dictmerge.h"
#include "core/dictionary/dictstore.h"
#include "core/session/session.h"
#include "ui/mainwindow/frmpb.h"
#include "ui/widgets/designfont.h"
#include "ui/widgets/twipsplacement.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

namespace kesto {

namespace {

void addRows(QTreeWidget *list, const QStringList &keys)
{
    QList<QTreeWidgetItem *> rows;
    rows.reserve(keys.size());
    for (const QString &key : keys)
        rows.append(new QTreeWidgetItem(QStringList{key}));
    list->addTopLevelItems(rows);
}

} // namespace

KeywordPanel::KeywordPanel(Session &session, std::unique_ptr<DictionaryBrowsers> browsers, QWidget *parent)
    : DockPanel(QSize(px(parent, kDesignWidth), px(parent, kDesignHeight)), parent),
      m_session(session),
      m_ownBrowsers(std::move(browsers)),
      m_browsers(m_ownBrowsers.get()),
      m_progressTickMs(frmPB::kTickMs),
      m_busyTimeoutMs(MergeOptions().busyTimeoutMs)
{
    setObjectName(QStringLiteral("picLeft"));
    setFixedWidth(px(this, kDesignWidth));
    buildControls();

    connect(txtKey, &QLineEdit::returnPressed, this, [this] { txtKey_KeyPress(13); });
    // Every change of the text, typed or set by a handler.
    connect(txtKey, &QLineEdit::textChanged, this, &KeywordPanel::txtKey_Change);
    connect(cmdSearch, &QPushButton::clicked, this, &KeywordPanel::cmdSearch_Click);
    connect(cmdDisplay, &QPushButton::clicked, this, &KeywordPanel::cmdDisplay_Click);
    // A click or double-click anywhere in the list counts, on a row or not.
    lstKeys->viewport()->installEventFilter(this);
    // For the in-use message, which waits until the window is on screen.
    m_window = window();
    m_window->installEventFilter(this);

    // The keyword under the mouse (or the selected one, from the keyboard's menu key) can be
    // read in Kesto's own article, online or not.
    lstKeys->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstKeys, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTreeWidgetItem *row = lstKeys->itemAt(pos);
        if (!row)
            row = lstKeys->currentItem();
        if (!row)
            return;
        lstKeys->setCurrentItem(row);
        const QString keyword = row->text(0);
        QMenu menu(lstKeys);
        menu.setObjectName(QStringLiteral("mnuKeyContext"));
        QAction *article = menu.addAction(QStringLiteral("Kesto &Article"));
        article->setObjectName(QStringLiteral("mnuKestoArticle"));
        connect(article, &QAction::triggered, this, [this, keyword] { showKestoArticle(keyword); });
        menu.exec(lstKeys->viewport()->mapToGlobal(pos));
    });
}

KeywordPanel::~KeywordPanel() = default;

void KeywordPanel::buildControls()
{
    optWildCard = new QRadioButton(QStringLiteral("Use WildCard (*)"), this);
    optWildCard->setObjectName(QStringLiteral("optWildCard"));
    place(optWildCard, 60, 120, 2805, 285);
    optExact = new QRadioButton(QStringLiteral("Exact Search"), this);
    optExact->setObjectName(QStringLiteral("optExact"));
    place(optExact, 60, 420, 2805, 285);
    optExact->setChecked(true);
    optGoogle = new QRadioButton(QStringLiteral("Google Search"), this);
    optGoogle->setObjectName(QStringLiteral("optGoogle"));
    place(optGoogle, 60, 720, 2805, 285);
    Label5 = new QLabel(QStringLiteral("Type in the Key&word to find:"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    place(Label5, 60, 1080, 2805, 255);
    txtKey = new QLineEdit(this);
    txtKey->setObjectName(QStringLiteral("txtKey"));
    txtKey->setFont(designFont(8));
    place(txtKey, 0, 1365, 2850, 315);
    Label5->setBuddy(txtKey);
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    place(cmdSearch, 0, 1740, 2875, 375);
    lstKeys = new QTreeWidget(this);
    lstKeys->setObjectName(QStringLiteral("lstKeys"));
    lstKeys->setAccessibleName(QStringLiteral("Keywords"));
    lstKeys->setColumnCount(1);
    lstKeys->setHeaderLabels({QStringLiteral("Keywords")});
    lstKeys->setRootIsDecorated(false);
    lstKeys->setUniformRowHeights(true);
    lstKeys->setSelectionMode(QAbstractItemView::SingleSelection);
    lstKeys->header()->setSectionsMovable(false);
    lstKeys->header()->setStretchLastSection(false);
    place(lstKeys, 0, 2220, 2875, 6100);
    cmdDisplay = new QPushButton(QStringLiteral("&Display"), this);
    cmdDisplay->setObjectName(QStringLiteral("cmdDisplay"));
    place(cmdDisplay, 0, 8320, 2875, 500);
}

void KeywordPanel::applyLayoutRule(int frameHeight)
{
    // Docked to the left edge, the panel still runs from the top panels down to the bottom
    // one, so that a taller frame's longer keyword list and the Display button under it stay
    // in view.
    setDesignHeight(px(this, kDesignHeight));
    if (const int height = frameHeight - 5000; height >= 0)
        lstKeys->resize(lstKeys->width(), px(this, height));
    cmdDisplay->setGeometry(cmdDisplay->x(), lstKeys->y() + lstKeys->height(), cmdDisplay->width(), px(this, 500));
    for (QWidget *w : {static_cast<QWidget *>(txtKey), static_cast<QWidget *>(lstKeys),
                       static_cast<QWidget *>(cmdSearch), static_cast<QWidget *>(cmdDisplay)})
        w->move(x(), w->y());
    const int keyWidth = twips(this, width()) - 75;
    const int controlWidth = twips(this, width()) - 50;
    if (keyWidth >= 0 && controlWidth >= 0) {
        txtKey->resize(px(this, keyWidth), txtKey->height());
        for (QWidget *w :
             {static_cast<QWidget *>(lstKeys), static_cast<QWidget *>(cmdSearch), static_cast<QWidget *>(cmdDisplay)})
            w->resize(px(this, controlWidth), w->height());
    }
}

bool KeywordPanel::sizeKeywordColumn()
{
    const int width = twips(this, lstKeys->width()) - 200;
    if (width < 0)
        return false;
    lstKeys->setColumnWidth(0, px(this, width));
    return true;
}

QString KeywordPanel::searchText() const { return txtKey->text(); }

bool KeywordPanel::focusSearchBox()
{
    if (!txtKey->isVisible() || !txtKey->isEnabled())
        return false;
    txtKey->setFocus(Qt::OtherFocusReason);
    return true;
}

void KeywordPanel::showKestoArticle(const QString &keyword)
{
    m_browsers->showArticle(keyword);
    m_browsers->hideWebSearch();
}

void KeywordPanel::setBrowsers(DictionaryBrowsers *browsers) { m_browsers = browsers ? browsers : m_ownBrowsers.get(); }

QString KeywordPanel::dictionaryFolder() const
{
    return m_session.dictionaryStore.dictionaryFolder(m_session.platform.programFolder());
}

bool KeywordPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only the mouse is of interest. Other events also come while the window is being
    // destroyed (each control gets its Destroy event), when the panel is no longer whole and
    // must not be touched.
    const QEvent::Type type = event->type();
    if (watched == m_window) {
        // Told once the window has come on screen, after the screen that opened it has gone.
        if (type == QEvent::Show && m_inUseWhenShown) {
            m_inUseWhenShown = false;
            QTimer::singleShot(0, this, &KeywordPanel::tellInUse);
        }
        return DockPanel::eventFilter(watched, event);
    }
    if ((type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) && watched == lstKeys->viewport()) {
        // The press before a double-click has already selected the row under the mouse.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
            lstKeys_DblClick();
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton
            && lstKeys->viewport()->rect().contains(mouse->position().toPoint()))
            lstKeys_Click();
    }
    return DockPanel::eventFilter(watched, event);
}

DictionaryPanel KeywordPanel::state() const
{
    DictionaryPanel p;
    p.programFolder = dictionaryFolder();
    if (optGoogle->isChecked())
        p.kind = SearchKind::Google;
    else if (optWildCard->isChecked())
        p.kind = SearchKind::WildCard;
    else
        p.kind = SearchKind::Exact;
    p.keyText = txtKey->text();
    p.listedRows = lstKeys->topLevelItemCount();
    const QList<QTreeWidgetItem *> selected = lstKeys->selectedItems();
    if (!selected.isEmpty())
        p.selectedRow = selected.first()->text(0);
    return p;
}

void KeywordPanel::setKeywords(const QStringList &keys)
{
    lstKeys->clear();
    addRows(lstKeys, keys);
}

void KeywordPanel::tell(const QString &text, MessageIcon icon)
{
    QPointer<QLineEdit> box = txtKey;
    m_session.platform.message(text, icon);
    if (box)
        box->setFocus(Qt::OtherFocusReason);
}

void KeywordPanel::runBrowserStep(BrowserStep step, const QString &address)
{
    switch (step) {
    case BrowserStep::None:
        break;
    case BrowserStep::OpenWebSearch:
        m_browsers->openWebSearch();
        break;
    case BrowserStep::ShowDictionary:
        m_browsers->showDictionaryBrowser();
        m_browsers->hideWebSearch();
        break;
    case BrowserStep::Navigate:
        m_browsers->navigateDictionaryBrowser(address);
        break;
    case BrowserStep::NavigateAndShow:
        m_browsers->navigateDictionaryBrowser(address);
        m_browsers->showDictionaryBrowser();
        m_browsers->hideWebSearch();
        break;
    }
}

void KeywordPanel::apply(const DictionaryAction &action, bool automatic)
{
    if (action.message == DictMessage::InUse) {
        // A refill the search box makes by itself says so once per lock, not per keystroke.
        if (!automatic || !m_inUseTold)
            tellInUse();
        return;
    }
    // The dictionary was read: a later lock is a new one.
    if (action.keywords || action.dictionaryLink)
        m_inUseTold = false;

    // Setting the search box runs its change handler at once (a blank text refills the list).
    QPointer<KeywordPanel> self(this);
    if (action.keywords)
        setKeywords(*action.keywords);
    if (action.keyText)
        txtKey->setText(*action.keyText);
    if (!self)
        return;
    if (action.dictionaryLink)
        m_session.dictionaryLink = *action.dictionaryLink;
    if (action.message != DictMessage::None) {
        tell(DictMessageText(action.message));
        return;
    }
    runBrowserStep(action.browser, action.address);
}

void KeywordPanel::FillKeywordList()
{
    bool inUse = false;
    addRows(lstKeys, ReadKeywordList(dictionaryFolder(), &inUse));
    m_listInUse = inUse;
    if (!inUse)
        m_inUseTold = false;
}

void KeywordPanel::reportKeywordListInUse()
{
    if (!m_listInUse)
        return;
    m_listInUse = false;
    if (m_window->isVisible())
        tellInUse();
    else
        m_inUseWhenShown = true;
}

void KeywordPanel::tellInUse()
{
    m_inUseTold = true;
    tell(DictMessageText(DictMessage::InUse));
}

void KeywordPanel::txtKey_KeyPress(int keyAscii)
{
    if (keyAscii != 13)
        return;
    apply(EnterPressed(state()));
}

void KeywordPanel::cmdSearch_Click() { apply(SearchClicked(state())); }

void KeywordPanel::cmdDisplay_Click() { apply(DisplayClicked(state())); }

void KeywordPanel::lstKeys_DblClick() { apply(KeywordDoubleClicked(state())); }

void KeywordPanel::lstKeys_Click()
{
    const QList<QTreeWidgetItem *> selected = lstKeys->selectedItems();
    if (!selected.isEmpty())
        txtKey->setText(selected.first()->text(0));
}

void KeywordPanel::txtKey_Change() { apply(KeyTextChanged(state()), true); }

void KeywordPanel::mnuUpdateKey_Click()
{
    // The progress window is modal, but its wait runs the event loop: a second update
    // cannot start before the first has been reported.
    if (m_updating)
        return;
    Platform &platform = m_session.platform;
    const QString chosen = platform.chooseFileToOpen(QString(), QString());
    if (chosen.isEmpty())
        return;

    m_updating = true;
    MergeOptions options;
    options.busyTimeoutMs = m_busyTimeoutMs;
    const MergeReport report = m_session.dictionaryStore.merge(platform.programFolder(), chosen, options);
    if (report.outcome == MergeOutcome::Cancelled) {
        m_updating = false;
        return;
    }

    QPointer<KeywordPanel> self(this);
    if (report.outcome == MergeOutcome::Updated) {
        QPointer<frmPB> progress = new frmPB(m_session, m_window, m_progressTickMs);
        progress->exec();
        // The program may have ended while the window waited.
        if (!self)
            return;
        delete progress.data();
        // The keyboard comes back to the window, for the focus to go to the search box.
        m_window->activateWindow();
        // The new keywords show once the list is refilled; until then it keeps its rows.
        lstKeys->viewport()->update();
    }
    m_updating = false;
    tell(report.message, report.icon);
}

} // namespace kesto
