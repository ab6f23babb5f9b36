/*
 * Shows one card of the card table in a non-modal dialog that deletes itself when closed. showCard
 * takes the card from the table by box index, reads its picture for the screen's pixel ratio,
 * fills the labels from CloseUpTextFor, and looks up the card's dictionary link and article to
 * enable or disable their buttons. neighbour walks the table's boxes past empty ones, so that
 * Previous, Next and the arrow keys move between cards. event() redraws the shown card when the
 * window reaches a screen of another pixel ratio. The entry and article actions close the dialog
 * first, then drive the main window's web windows.
 */
#include "ui/screens/cardcloseup.h"

#include "core/dictionary/articles.h"
#include "core/dictionary/dictsearch.h"
#include "core/platform/platform.h"
#include "core/platform/regularfile.h"
#include "core/reading/deck.h"
#include "core/reading/layouts.h"
#include "core/reading/spreads.h"
#include "core/session/session.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/frmauto.h"
#include "ui/shell/shell.h"
#include "ui/web/webmodule.h"
#include "ui/widgets/pixelratio.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QVBoxLayout>

namespace kesto {

namespace {

// A word-wrapped label aligned top-left; plain text, so a meaning containing '<' is shown as
// written rather than taken as markup.
QLabel *makeText(const QString &name, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

// Empty when the spread has no text for the position. The loop strips stacked separators as well:
// "Card 1 - :" trims to "Card 1 -", then to "Card 1".
QString PositionTitleShown(const QString &spreadName, int position)
{
    const SpreadPosition *text = PositionText(spreadName, position);
    if (!text)
        return {};
    QString title = text->title.trimmed();
    // Titles that run on into their meaning end in a separator ("Card 1:", "Card 1 -").
    while (title.endsWith(QLatin1Char(':')) || title.endsWith(QLatin1Char('-')))
        title = title.chopped(1).trimmed();
    return title;
}

// Works on the title already stripped of its trailing separator. The pattern removes a leading
// "Card <number>" and an optional ':' or '-' after it: "Card 2: The Crossing" gives "The
// Crossing", and "Card 3" gives "".
QString PositionName(const QString &spreadName, int position)
{
    static const QRegularExpression number(QStringLiteral("^Card\\s+\\d+\\s*[:\\-]?\\s*"));
    QString name = PositionTitleShown(spreadName, position);
    name.remove(number);
    return name.trimmed();
}

// A box with no card gives every text empty. Of the three lie texts, only the built-in sideways
// one names card 1.
CloseUpText CloseUpTextFor(const TableCard &card)
{
    CloseUpText text;
    if (!card.isCard())
        return text;
    const LaidCard &laid = card.laid;
    text.name = CardName(laid.card);
    if (card.sideways() && card.userSpread) {
        // A user's sideways position crosses whatever lies under it, not necessarily card 1.
        text.lie = laid.reversed ? QStringLiteral("Laid sideways; the reading takes it reversed")
                                 : QStringLiteral("Laid sideways; the reading takes it upright");
    } else if (card.sideways()) {
        text.lie = laid.reversed ? QStringLiteral("Laid sideways across card 1; the reading takes it reversed")
                                 : QStringLiteral("Laid sideways across card 1; the reading takes it upright");
    } else {
        text.lie = laid.reversed ? QStringLiteral("Reversed") : QStringLiteral("Upright");
    }
    // A user's spread supplies its own title and meaning. userPlace() is null when the position
    // lies outside that spread's list, and the built-in lookup by spread name is then used
    // instead.
    if (const SpreadPlace *place = card.userPlace()) {
        text.positionTitle = place->title.trimmed();
        text.positionMeaning = place->meaning.trimmed();
    } else {
        text.positionTitle = PositionTitleShown(card.spreadName, laid.position);
        if (const SpreadPosition *position = PositionText(card.spreadName, laid.position))
            text.positionMeaning = position->meaning.trimmed();
    }
    // " (drawn)" marks the heading that matches the lie: a reversed card gives "Upright" and
    // "Reversed (drawn)".
    const QString drawn = QStringLiteral(" (drawn)");
    text.uprightHeading = QStringLiteral("Upright") + (laid.reversed ? QString() : drawn);
    text.uprightMeaning = CardMeaning(laid.card, false);
    text.reversedHeading = QStringLiteral("Reversed") + (laid.reversed ? drawn : QString());
    text.reversedMeaning = CardMeaning(laid.card, true);
    return text;
}

QImage CloseUpPicture(const QString &programFolder, const TableCard &card, qreal devicePixelRatio)
{
    if (!card.isCard())
        return {};
    // Since pictureSize() is twice kCardPictureSize, the enlargement is 2, and a screen of ratio
    // 1.5 asks for a picture fit for ratio 3.
    const qreal enlargement = qreal(CardCloseUp::pictureSize().width()) / kCardPictureSize.width();
    QImage image
        = ReadPictureForRatio(CardPicturePath(programFolder, card.laid.card), devicePixelRatio * enlargement, 4);
    if (image.isNull())
        return image;
    // Upside down is an exact half turn: the same pixels in reverse order.
    if (card.laid.reversed)
        image = image.mirrored(true, true);
    return image;
}

QSize CardCloseUp::pictureSize() { return kCardPictureSize * 2; }

CardCloseUp::CardCloseUp(frmAuto &table, QWidget *parent) : QDialog(parent), m_table(table)
{
    setObjectName(QStringLiteral("cardCloseUp"));
    // Non-modal, so the table stays usable; WA_DeleteOnClose frees the dialog once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("closeUpPicture"));
    picture->setFixedSize(pictureSize());
    picture->setAlignment(Qt::AlignCenter);

    // The name is bold and 1.5 times the label's usual point size.
    lblName = makeText(QStringLiteral("lblName"), this, true);
    {
        QFont font = lblName->font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        lblName->setFont(font);
    }
    lblLie = makeText(QStringLiteral("lblLie"), this);
    lblPosition = makeText(QStringLiteral("lblPosition"), this, true);
    lblPositionMeaning = makeText(QStringLiteral("lblPositionMeaning"), this);
    lblUpright = makeText(QStringLiteral("lblUpright"), this, true);
    lblUprightMeaning = makeText(QStringLiteral("lblUprightMeaning"), this);
    lblReversed = makeText(QStringLiteral("lblReversed"), this, true);
    lblReversedMeaning = makeText(QStringLiteral("lblReversedMeaning"), this);

    cmdPrevious = new QPushButton(QStringLiteral("< &Previous"), this);
    cmdPrevious->setObjectName(QStringLiteral("cmdPrevious"));
    cmdPrevious->setToolTip(QStringLiteral("The previous position (Left)"));
    cmdNext = new QPushButton(QStringLiteral("&Next >"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setToolTip(QStringLiteral("The next position (Right)"));
    cmdEntry = new QPushButton(QStringLiteral("Dictionary &Entry"), this);
    cmdEntry->setObjectName(QStringLiteral("cmdEntry"));
    cmdArticle = new QPushButton(QStringLiteral("Kesto &Article"), this);
    cmdArticle->setObjectName(QStringLiteral("cmdArticle"));
    // Close is the only default button, so Enter closes the dialog whichever of the other buttons
    // has the focus.
    cmdArticle->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Close (Esc)"));
    cmdClose->setDefault(true);
    for (QPushButton *button : {cmdPrevious, cmdNext, cmdEntry})
        button->setAutoDefault(false);

    auto *texts = new QVBoxLayout;
    texts->addWidget(lblName);
    texts->addWidget(lblLie);
    texts->addSpacing(8);
    texts->addWidget(lblPosition);
    texts->addWidget(lblPositionMeaning);
    texts->addSpacing(8);
    texts->addWidget(lblUpright);
    texts->addWidget(lblUprightMeaning);
    texts->addWidget(lblReversed);
    texts->addWidget(lblReversedMeaning);
    texts->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    buttons->addStretch(1);
    buttons->addWidget(cmdEntry);
    buttons->addWidget(cmdArticle);
    buttons->addWidget(cmdClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // The texts get room for the longest meanings beside the picture.
    const int textWidth = pictureSize().width() * 3 / 2;
    for (QLabel *label : {lblName, lblLie, lblPosition, lblPositionMeaning, lblUpright, lblUprightMeaning, lblReversed,
                          lblReversedMeaning})
        label->setMinimumWidth(textWidth);

    // Shortcuts rather than key handlers: the buttons would take the arrows to move focus.
    auto *previous = new QShortcut(QKeySequence(Qt::Key_Left), this);
    auto *next = new QShortcut(QKeySequence(Qt::Key_Right), this);
    connect(previous, &QShortcut::activated, this, &CardCloseUp::showPrevious);
    connect(next, &QShortcut::activated, this, &CardCloseUp::showNext);
    connect(cmdPrevious, &QPushButton::clicked, this, &CardCloseUp::showPrevious);
    connect(cmdNext, &QPushButton::clicked, this, &CardCloseUp::showNext);
    connect(cmdEntry, &QPushButton::clicked, this, &CardCloseUp::openDictionaryEntry);
    connect(cmdArticle, &QPushButton::clicked, this, &CardCloseUp::openKestoArticle);
    // Close rejects the dialog, as Esc does through QDialog.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

CardCloseUp::~CardCloseUp() = default;

bool CardCloseUp::event(QEvent *event)
{
    // Skipped until a card has been shown. Showing the card again reads the screen's ratio anew
    // and redraws the picture for it.
    if (m_index >= 0 && ShowsAtAnotherRatio(event, this, m_pictureRatio))
        showCard(m_index);
    return QDialog::event(event);
}

bool CardCloseUp::showCard(int index)
{
    const TableCard card = m_table.cardAt(index);
    // m_index and every label keep their previous values, so the card already shown stays in view.
    if (!card.isCard())
        return false;
    m_index = index;

    Shell &shell = m_table.shell();
    // Stored before the picture is read, so event() compares later ratios against the one this
    // picture was drawn for.
    m_pictureRatio = ScreenPixelRatio(this);
    const QImage image = CloseUpPicture(shell.session().cardPictureFolder(), card, m_pictureRatio);
    if (image.isNull())
        picture->clear();
    else
        picture->setPixmap(PixmapForRatio(image, pictureSize(), m_pictureRatio));

    const CloseUpText text = CloseUpTextFor(card);
    lblName->setText(text.name);
    picture->setAccessibleName(text.name + QStringLiteral(", ") + text.lie);
    lblLie->setText(text.lie);
    lblPosition->setText(text.positionTitle);
    lblPositionMeaning->setText(text.positionMeaning);
    lblUpright->setText(text.uprightHeading);
    lblUprightMeaning->setText(text.uprightMeaning);
    lblReversed->setText(text.reversedHeading);
    lblReversedMeaning->setText(text.reversedMeaning);
    setWindowTitle(text.positionTitle + QStringLiteral(" - ") + text.name);

    Session &session = shell.session();
    const QString folder = session.dictionaryStore.dictionaryFolder(session.platform.programFolder());
    // The dictionary is searched by the lower-cased card name. With no link found, m_link is
    // empty, which disables Entry and makes openDictionaryEntry do nothing.
    m_link = FindLinkOfKey(folder, text.name.toLower()).value_or(QString());
    cmdEntry->setEnabled(!m_link.isEmpty());
    cmdEntry->setToolTip(m_link.isEmpty() ? QStringLiteral("The dictionary has no entry for this card")
                                          : QStringLiteral("Open the dictionary's entry for ") + text.name);
    // The topic is kept for openKestoArticle; with no article it stays empty and the button is
    // disabled.
    const std::optional<Article> article
        = ArticleLibrary::forFolders(session.platform.programFolder(), folder).forCard(card.laid.card);
    m_articleTopic = article ? article->topic : QString();
    cmdArticle->setEnabled(article.has_value());
    cmdArticle->setToolTip(article ? QStringLiteral("Read Kesto's own article on ") + text.name
                                   : QStringLiteral("The dictionary has no article on this card"));
    // Runs after m_index is updated, since neighbour() counts from it.
    updateButtons();
    return true;
}

int CardCloseUp::neighbour(int step) const
{
    // Steps from the current box, skipping boxes that hold no card. From box 2 with step +1, an
    // empty box 3 and a card in box 4 give 4. The table's ends give -1, so Previous on the first
    // card finds nothing.
    for (int i = m_index + step; i >= 0 && i < m_table.boxCount(); i += step) {
        if (m_table.cardAt(i).isCard())
            return i;
    }
    return -1;
}

void CardCloseUp::updateButtons()
{
    cmdPrevious->setEnabled(neighbour(-1) >= 0);
    cmdNext->setEnabled(neighbour(+1) >= 0);
}

void CardCloseUp::showPrevious()
{
    if (const int i = neighbour(-1); i >= 0)
        showCard(i);
}

void CardCloseUp::showNext()
{
    if (const int i = neighbour(+1); i >= 0)
        showCard(i);
}

void CardCloseUp::openKestoArticle()
{
    if (m_articleTopic.isEmpty())
        return;
    // Without the main window or its web windows nothing happens, and the dialog stays open.
    frmMDI *frame = m_table.shell().existingMainWindow();
    if (!frame || !frame->webWindows())
        return;
    // The topic and the web pointer are taken before close(), which with WA_DeleteOnClose
    // schedules the dialog's deletion.
    const QString topic = m_articleTopic;
    WebWindowsInterface *web = frame->webWindows();
    close();
    web->showTopic(topic);
    // Activating the frame brings it in front, so the dictionary browser can then take the focus.
    frame->activateWindow();
    web->focusDictionaryBrowser();
}

void CardCloseUp::openDictionaryEntry()
{
    if (m_link.isEmpty())
        return;
    frmMDI *frame = m_table.shell().existingMainWindow();
    if (!frame)
        return;
    WebWindowsInterface *web = frame->webWindows();
    if (!web)
        return;
    // Closed first: the focus goes back to the table, and the entry then comes in front of it
    // and takes the focus, so that the main window, active again, shows the entry and not
    // the card the focus was on.
    const QString link = m_link;
    close();
    // When the browser cannot go to the link, the dialog is already closed and nothing else
    // happens.
    if (!web->navigateDictionaryBrowser(link))
        return;
    web->showDictionaryBrowser();
    // The browser is checked after it is shown, and only an existing one is given the focus.
    if (!web->dictionaryBrowser())
        return;
    frame->activateWindow();
    web->focusDictionaryBrowser();
}

} // namespace kesto
