/*
 * Runs the program's first screen, where the user picks a tarot reading or the dictionary and
 * presses Continue, which hands over to the navigator's next screen. Form_Load checks that the
 * card and picture folders exist and ends the program if either is missing. The two radio buttons
 * share one frame, so at most one is checked, and neither is checked at first. IsModeChosen
 * therefore guards Continue. A journal button and Ctrl+J both open the reading journal.
 */
#include "ui/shell/frmopen.h"

#include "core/online/modhelp.h"
#include "core/platform/platform.h"
#include "core/session/session.h"
#include "ui/shell/screennavigator.h"
#include "ui/widgets/designfont.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/screenwindow.h"
#include "ui/widgets/twipsplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kesto {

frmOpen::frmOpen(Session &session, Platform &platform, ScreenNavigator &navigator, QWidget *parent)
    : ScreenWindow(parent), m_session(session), m_platform(platform), m_nav(navigator)
{
    dressScreen(this, QStringLiteral("frmOpen"), 9);
    // Closing this screen other than by navigation runs the navigator's EndProgram.
    setEndProgram([this] { m_nav.EndProgram(); });
    // Its size is fixed; its controls are laid out inside it.
    setCentring(CentreFit::AsIs);

    lblHeading = new QLabel(QStringLiteral("Make a Choice"), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setFont(designFont(14, QFont::Bold));
    lblHeading->setAlignment(Qt::AlignCenter);

    auto *choices = new QFrame(this);
    choices->setObjectName(QStringLiteral("fraChoice"));
    choices->setFrameShape(QFrame::StyledPanel);
    optReading = new QRadioButton(QStringLiteral("Tarot Reading"), choices);
    optReading->setObjectName(QStringLiteral("optReading"));
    optDictionary = new QRadioButton(QStringLiteral("Tarot Dictionary"), choices);
    optDictionary->setObjectName(QStringLiteral("optDictionary"));
    auto *choiceLayout = new QVBoxLayout(choices);
    choiceLayout->setContentsMargins(24, 12, 24, 12);
    choiceLayout->setSpacing(10);
    choiceLayout->addWidget(optReading);
    choiceLayout->addWidget(optDictionary);

    cmdContd = new QPushButton(QStringLiteral("Continue...."), this);
    cmdContd->setObjectName(QStringLiteral("cmdContd"));
    cmdContd->setDefault(true);

    Label61 = makeForumLink(this);
    Label61->setObjectName(QStringLiteral("Label61"));
    Label61->setAlignment(Qt::AlignCenter);
    Label7 = new LinkLabel(QStringLiteral("Get Kesto branded with your own name and web site"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAlignment(Qt::AlignCenter);

    cmdJournal = new QPushButton(QStringLiteral("Reading &Journal..."), this);
    cmdJournal->setObjectName(QStringLiteral("cmdJournal"));
    cmdJournal->setToolTip(QStringLiteral("The readings kept on this computer (Ctrl+J)"));
    auto *journalKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), this);

    auto *layout = new QVBoxLayout(this);
    // Every margin, the spacing and the fixed window size are given in design units and converted
    // by px for this window.
    layout->setContentsMargins(px(this, 360), px(this, 240), px(this, 360), px(this, 240));
    layout->setSpacing(px(this, 180));
    layout->addWidget(lblHeading);
    layout->addWidget(choices);
    layout->addWidget(cmdContd, 0, Qt::AlignHCenter);
    layout->addWidget(Label61);
    layout->addWidget(Label7);
    layout->addWidget(cmdJournal, 0, Qt::AlignHCenter);

    setFixedSize(px(this, 5400), px(this, 4200));

    connect(cmdContd, &QPushButton::clicked, this, &frmOpen::cmdContd_Click);
    connect(Label61, &LinkLabel::clicked, this, &frmOpen::Label61_Click);
    connect(Label7, &LinkLabel::clicked, this, &frmOpen::Label7_Click);
    connect(cmdJournal, &QPushButton::clicked, this, [this] { m_nav.showJournal(); });
    // The button and the Ctrl+J shortcut both open the journal, and the shortcut works wherever
    // the focus is.
    connect(journalKey, &QShortcut::activated, this, [this] { m_nav.showJournal(); });
}

void frmOpen::keyPressEvent(QKeyEvent *event)
{
    // Only Return or keypad Enter with no modifier other than the keypad flag is taken, and only
    // while Continue is enabled. Other keys go to the base handler.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & ~Qt::KeypadModifier)
        && cmdContd->isEnabled()) {
        event->accept();
        // Enter presses the button that has the focus; from anywhere else it is Continue.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        (focused && focused->isEnabled() ? focused : cmdContd)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmOpen::Form_Load()
{
    Platform &platform = m_platform;
    const QString folder = platform.programFolder();
    const bool cards = QFileInfo(folder + QStringLiteral("/cards/")).isDir();
    const bool pictures = QFileInfo(folder + QStringLiteral("/pic/")).isDir();
    // If either folder is missing, the user is told and the program ends; the reading and
    // dictionary choices are never used.
    if (!cards || !pictures) {
        platform.message(QStringLiteral("Cards or Spread Pictures are missing.\rPlease Reinstall Software."),
                         MessageIcon::Information);
        m_nav.EndProgram();
    }
}

bool frmOpen::IsModeChosen()
{
    if (optReading->isChecked() || optDictionary->isChecked())
        return true;
    m_platform.message(QStringLiteral("Please select an Option between Tartot Reading and Tarot Dictionary"),
                               MessageIcon::Information);
    return false;
}

void frmOpen::cmdContd_Click()
{
    if (!IsModeChosen())
        return;
    Session &session = m_session;
    if (optReading->isChecked()) {
        // The mode flag is set before the querent screen opens, which then closes this one by
        // navigation.
        session.reading.readingMode = FlagTrue;
        m_nav.openQuerentScreen();
        closeForNavigation();
        return;
    }
    // The dictionary flag is set before the file check. A missing tarot.dll leaves the flag set to
    // FlagFalse and this screen open.
    session.reading.readingMode = FlagFalse;
    const QString dictionary = session.platform.programFolder() + QStringLiteral("/tarot.dll");
    if (!QFileInfo::exists(dictionary)) {
        session.platform.message(QStringLiteral("Files Needed To Run Kesto Is Missing\rPlease Reinstall Software."),
                                 MessageIcon::Error);
        return;
    }
    m_nav.openDictionary();
    closeForNavigation();
}

// The two links open the maker's home page and the branding page respectively.
void frmOpen::Label61_Click() { OpenMakerPage(m_platform, page::home); }

void frmOpen::Label7_Click() { OpenMakerPage(m_platform, page::fullyBranded); }

} // namespace kesto
