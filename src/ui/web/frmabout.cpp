/*
 * Builds the modal About box: a title, a description, a credit line, two links to the maker's
 * pages and an OK button, stacked in one column at a fixed width. The link labels open their pages
 * through the Platform held by reference, so that Platform must outlive the box. OK accepts and
 * closes it. showModal builds the box on the stack and blocks in exec until it is closed.
 */
#include "ui/web/frmabout.h"

#include "core/online/modhelp.h"
#include "core/platform/maker.h"
#include "core/platform/platform.h"
#include "ui/widgets/designfont.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/twipsplacement.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

frmAbout::frmAbout(Platform &platform, QWidget *parent) : QDialog(parent), m_platform(platform)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Kesto"));
    setModal(true);
    setFont(designFont(9));

    lblTitle = new QLabel(maker::windowTitle(), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(designFont(14, QFont::Bold));
    lblDescription
        = new QLabel(QStringLiteral("Kesto casts tarot readings for a querent with eight spreads, from a single card "
                                    "to the Celtic Cross, and looks up tarot terms in its tarot dictionary."),
                     this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblCredit = new QLabel(QStringLiteral("Card drawings: the Kesto deck, drawn by Kesto's own card painter."), this);
    lblCredit->setObjectName(QStringLiteral("lblCredit"));
    lblCredit->setWordWrap(true);
    lblHomePage = new LinkLabel(QStringLiteral("Click here to visit ") + maker::siteAddress(), this);
    lblHomePage->setObjectName(QStringLiteral("lblHomePage"));
    lblCobrand = new LinkLabel(QStringLiteral("Click here for more details"), this);
    lblCobrand->setObjectName(QStringLiteral("lblCobrand"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // The box opens with the focus on OK, so that Enter closes it; a link is followed by
    // Enter once the Tab key has put the focus on it.
    cmdOK->setFocus(Qt::OtherFocusReason);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblDescription);
    layout->addWidget(lblCredit);
    layout->addWidget(lblHomePage);
    layout->addWidget(lblCobrand);
    layout->addWidget(cmdOK, 0, Qt::AlignRight);
    // Only the width is fixed, from a design width of 6300 twips. The height is left to the
    // layout, so the word-wrapped description and credit take as many lines as they need.
    setFixedWidth(px(this, 6300));

    // The lambdas capture this. Because this is also the connection's context, they are
    // disconnected when the box is destroyed.
    connect(lblHomePage, &LinkLabel::clicked, this, [this] { OpenMakerPage(m_platform, page::home); });
    connect(lblCobrand, &LinkLabel::clicked, this, [this] { OpenMakerPage(m_platform, page::fullyBranded); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmAbout::showModal(Platform &platform, QWidget *parent)
{
    // The box lives on the stack and is destroyed when exec returns, so nothing carries over from
    // one showing to the next.
    frmAbout about(platform, parent);
    about.exec();
}

} // namespace kesto
