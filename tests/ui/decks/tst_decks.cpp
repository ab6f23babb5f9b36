#include "findchild.h"
#include "readingwalk.h"
#include "runtool.h"

#include "core/decks/deckpictures.h"
#include "core/decks/deckstore.h"
#include "core/journal/journalstore.h"
#include "core/reading/spreads.h"
#include "ui/decks/frmdecks.h"
#include "ui/journal/frmjournal.h"
#include "ui/screens/frmauto.h"
#include "ui/screens/frmmanual.h"

#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

// A deck of the user's own, made from the built pictures but each card showing the next
// card's picture, so that it can never be taken for Kesto's own; named by the cards' names.
void writeShiftedDeck(const QString &folder, int cards = kCardCount)
{
    for (CardId id = 0; id < cards; ++id)
        QVERIFY(QFile::copy(CardPicturePath(qEnvironmentVariable("KESTO_PROGRAM_DIR"), (id + 1) % kCardCount),
                            folder + u'/' + CardName(id) + u".jpg"_s));
}

QImage deckPicture(Session &session, CardId card)
{
    return rgb32(ReadPictureFile(CardPicturePath(session.cardPictureFolder(), card)));
}

// The pictures a PDF holds, as pdfimages writes them out, in the order the file holds them.
QList<QImage> pdfPictures(const QString &pdf, const QString &folder)
{
    runTool(u"pdfimages"_s, {u"-png"_s, pdf, folder + u"/picture"_s});
    QList<QImage> pictures;
    const QStringList files = QDir(folder).entryList({u"picture-*.png"_s}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        pictures.append(rgb32(QImage(folder + u'/' + file)));
    return pictures;
}

// The mean difference of two pictures of one size per colour channel, from 0 to 255: small
// for one picture written twice with lossy compression, large for two cards.
double pictureDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QSize small = a.size() / 4;
    const QImage x = rgb32(a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const QImage y = rgb32(b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// The twice-size pictures a printed Celtic Cross of these cards shows from a folder laid out
// as the program folder is (upright, the crossing card second, turned).
QList<QImage> sheetPictures(const QList<CardId> &cards, const QString &pictureFolder)
{
    QList<QImage> pictures;
    for (int i = 0; i < cards.size(); ++i) {
        const QImage picture = rgb32(ReadPictureForRatio(CardPicturePath(pictureFolder, cards[i]), 2.0));
        pictures.append(i == 1 ? quarterTurn(picture) : picture);
    }
    return pictures;
}

// Checks that the pictures of a printed sheet are `expected`, each one closer to its own
// picture than to any other of `expected` or of `other` (the same cards from another deck).
void checkSheetPictures(const QList<QImage> &printed, const QList<QImage> &expected, const QList<QImage> &other)
{
    QCOMPARE(printed.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const double own = pictureDifference(printed[i], expected[i]);
        QVERIFY2(own < 12, qPrintable(u"position %1 differs by %2"_s.arg(i + 1).arg(own)));
        for (int j = 0; j < expected.size(); ++j) {
            if (j != i)
                QVERIFY(pictureDifference(printed[i], expected[j]) > own);
            QVERIFY(pictureDifference(printed[i], other[j]) > own);
        }
    }
}

} // namespace

class TestDecks : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReadingWalk> w;

    QString importDirectly(const QString &folder, const QString &name)
    {
        DeckStore *store = w->session.decks();
        const DeckImportResult result = store->import(name, folder, SurveyDeckFolder(folder).mapping);
        return result.deckId;
    }

private Q_SLOTS:
    void init() { w = std::make_unique<ReadingWalk>(); }
    void cleanup() { w.reset(); }

    // From the spread screen's Decks menu: a folder mapped and shown before anything is
    // written, a cell given another picture, an import cancelled (nothing left) and then
    // done, the deck renamed and made active; the Celtic Cross cast next shows its pictures.
    void importChooseAndCast()
    {
        QTemporaryDir source, other;
        writeShiftedDeck(source.path());
        const QString fixPicture = other.filePath(u"my-fool.jpg"_s);
        QVERIFY(QFile::copy(CardPicturePath(w->folder.path(), 40), fixPicture));

        frmTarot *tarot = w->toSpreadScreen();
        child<QAction>(tarot, "mnuChooseDecks")->trigger();
        QPointer<frmDecks> decks = w->shell.existingDecks();
        QVERIFY(decks && decks->isVisible());

        w->platform.folderToOpen = source.path();
        QTest::mouseClick(child<QPushButton>(decks, "cmdChooseFolder"), Qt::LeftButton);
        auto *grid = child<QTableWidget>(decks, "tblCards");
        int withPictures = 0;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                withPictures += grid->item(row, column) && !grid->item(row, column)->icon().isNull() ? 1 : 0;
        QCOMPARE(withPictures, kCardCount);
        QVERIFY(child<QPlainTextEdit>(decks, "txtReport")
                    ->toPlainText()
                    .startsWith(u"78 of 78 cards have a picture; no back."_s));
        QVERIFY(!w->session.decks() || w->session.decks()->decks().isEmpty());

        // The first cell is The Fool; it takes the picture chosen for it.
        QCOMPARE(grid->item(0, 0)->text(), u"The Fool"_s);
        grid->setCurrentCell(0, 0);
        w->platform.fileToOpen = fixPicture;
        QTest::mouseClick(child<QPushButton>(decks, "cmdFixCard"), Qt::LeftButton);
        QVERIFY(grid->item(0, 0)->toolTip().endsWith(fixPicture));

        auto *cancel = child<QPushButton>(decks, "cmdCancelImport");
        w->platform.onYield = [&] {
            if (cancel->isEnabled())
                QTest::mouseClick(cancel, Qt::LeftButton);
        };
        QTest::mouseClick(child<QPushButton>(decks, "cmdImport"), Qt::LeftButton);
        w->platform.onYield = nullptr;
        DeckStore *store = w->session.decks();
        QVERIFY(store->decks().isEmpty());
        QCOMPARE(QDir(store->folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());

        QTest::mouseClick(child<QPushButton>(decks, "cmdImport"), Qt::LeftButton);
        QCOMPARE(store->decks().size(), 1);
        const QString id = store->decks().first().id;
        QVERIFY(w->platform.messageTexts().last().contains(u"was imported"_s));
        auto *list = child<QListWidget>(decks, "lstDecks");
        QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), id);
        child<QLineEdit>(decks, "txtDeckName")->setText(u"Shifted"_s);
        QTest::mouseClick(child<QPushButton>(decks, "cmdRenameDeck"), Qt::LeftButton);
        QCOMPARE(store->deck(id)->name, u"Shifted"_s);
        QTest::mouseClick(child<QPushButton>(decks, "cmdUseDeck"), Qt::LeftButton);
        QCOMPARE(store->activeId(), id);
        QCOMPARE(list->currentItem()->text(), u"Shifted (in use)"_s);
        decks->close();

        const QList<CardId> cards{6, 17, 25, 40, 52, 61, 70, 8, 33, 77};
        for (CardId card : cards)
            w->platform.queueFractions({fractionFor(card, subsetOf(Deck::Whole))});
        ReadingWalk::choose(tarot, kCelticCross, Deck::Whole, false);
        QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);
        frmAuto *table = w->shell.existingCardTable();
        QVERIFY(table);
        QCOMPARE(w->session.reading.deckId, id);
        for (int i = 0; i < cards.size(); ++i) {
            const QImage expected
                = i == 1 ? quarterTurn(deckPicture(w->session, cards[i])) : deckPicture(w->session, cards[i]);
            QVERIFY2(boxImage(child<QLabel>(table, qPrintable(u"p_%1"_s.arg(i)))) == expected,
                     qPrintable(QString::number(i)));
        }
        QVERIFY(deckPicture(w->session, 6) != cardImage(w->folder, 6));
    }

    // A deck of the major arcana alone reads only "Major Arcana", saying so otherwise; its
    // own back lies face down in a manual pick.
    void majorsOnlyDeck()
    {
        QTemporaryDir source;
        writeShiftedDeck(source.path(), kMajorArcanaCount);
        QVERIFY(QFile::copy(CardPicturePath(w->folder.path(), 50), source.filePath(u"back.jpg"_s)));
        const QString id = importDirectly(source.path(), u"Trumps"_s);
        QVERIFY(!id.isEmpty());
        QVERIFY(w->session.decks()->setActive(id));

        frmTarot *tarot = w->toSpreadScreen();
        ReadingWalk::choose(tarot, kCelticCross, Deck::Whole, false);
        QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
        QVERIFY(!w->shell.existingManualPickScreen());
        QVERIFY(w->platform.messageTexts().last().startsWith(u"The deck \"Trumps\" holds only the major arcana"_s));

        ReadingWalk::choose(tarot, kCelticCross, Deck::Major, false);
        QTest::mouseClick(child<QPushButton>(tarot, "cmdManual"), Qt::LeftButton);
        frmManual *manual = w->shell.existingManualPickScreen();
        QVERIFY(manual);
        const QImage back = rgb32(ReadPictureFile(w->session.decks()->backPicturePath(id)));
        QCOMPARE(back.size(), kCardBackPictureSize);
        QCOMPARE(boxImage(child<QLabel>(manual, "p_0")), back);
    }

    // A kept reading remembers its deck: reopened with another deck in use it shows its own
    // pictures, on the table and on the PDF the journal window exports; once its deck is
    // deleted it shows Kesto's own, on both, and the reopened reading says so.
    void keptReadingReopensWithItsDeck()
    {
        if (QStandardPaths::findExecutable(u"pdfimages"_s).isEmpty())
            QSKIP("pdfimages (poppler-utils) is needed");
        QTemporaryDir source, out;
        writeShiftedDeck(source.path());
        const QString id = importDirectly(source.path(), u"Shifted"_s);
        QVERIFY(w->session.decks()->setActive(id));
        const QList<CardId> cards{3, 17, 25, 40, 52, 61, 70, 8, 33, 77};
        for (CardId card : cards)
            w->platform.queueFractions({fractionFor(card, subsetOf(Deck::Whole))});
        frmTarot *tarot = w->toSpreadScreen();
        ReadingWalk::choose(tarot, kCelticCross, Deck::Whole, false);
        QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);
        const QList<JournalSummary> kept = w->session.journal.store()->list();
        QCOMPARE(kept.size(), 1);
        const QString deckFolder = w->session.decks()->pictureFolder(id);
        const QString ownFolder = w->folder.path();
        QVERIFY(deckFolder != ownFolder);
        const QList<QImage> deckSheet = sheetPictures(cards, deckFolder);
        const QList<QImage> ownSheet = sheetPictures(cards, ownFolder);

        // The table of a reopened reading, box by box: every card from the given folder.
        const auto checkTable = [&](const QString &pictureFolder) {
            frmAuto *table = w->shell.existingCardTable();
            QVERIFY(table);
            for (int i = 0; i < cards.size(); ++i) {
                const QImage picture = rgb32(ReadPictureFile(CardPicturePath(pictureFolder, cards[i])));
                QVERIFY2(boxImage(child<QLabel>(table, "p", i)) == (i == 1 ? quarterTurn(picture) : picture),
                         qPrintable(u"box %1"_s.arg(i + 1)));
            }
        };
        // Export as PDF from the journal window, for the reading selected there.
        const auto exportFromJournal = [&](const QString &name) {
            w->shell.showJournal();
            frmJournal *journal = w->shell.existingJournal();
            QVERIFY(journal);
            QCOMPARE(journal->selectedId(), kept.first().id);
            w->platform.fileToSave = out.filePath(name + u".pdf"_s);
            QTest::mouseClick(child<QPushButton>(journal, "cmdPdf"), Qt::LeftButton);
            QVERIFY(QFileInfo(w->platform.fileToSave).size() > 0);
            QVERIFY(QDir(out.path()).mkdir(name));
        };

        QVERIFY(w->session.decks()->setActive(QString()));
        QVERIFY(w->shell.reopenReading(kept.first().id));
        QCOMPARE(w->session.reading.deckId, id);
        checkTable(deckFolder);
        exportFromJournal(u"with-deck"_s);
        checkSheetPictures(pdfPictures(out.filePath(u"with-deck.pdf"_s), out.filePath(u"with-deck"_s)), deckSheet,
                           ownSheet);

        QVERIFY(w->session.decks()->remove(id));
        const int messages = w->platform.messages.size();
        QVERIFY(w->shell.reopenReading(kept.first().id));
        QCOMPARE(w->platform.messages.size(), messages + 1);
        QVERIFY(w->platform.messageTexts().last().contains(u"has been deleted"_s));
        QCOMPARE(w->session.reading.deckId, QString());
        checkTable(ownFolder);
        exportFromJournal(u"deck-gone"_s);
        checkSheetPictures(pdfPictures(out.filePath(u"deck-gone.pdf"_s), out.filePath(u"deck-gone"_s)), ownSheet,
                           deckSheet);
    }

    // By keyboard alone: Tab visits each enabled control once, in the window's order, and
    // leaves the grid of 78 cards at once (the arrows move inside it); Esc closes the window.
    void tabOrderAndEscape()
    {
        QTemporaryDir source;
        writeShiftedDeck(source.path(), kMajorArcanaCount);
        w->shell.showDecks();
        QPointer<frmDecks> decks = w->shell.existingDecks();
        w->platform.folderToOpen = source.path();
        QTest::mouseClick(child<QPushButton>(decks, "cmdChooseFolder"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(decks));

        auto *list = child<QListWidget>(decks, "lstDecks");
        list->setFocus(Qt::TabFocusReason);
        QStringList visited;
        for (int i = 0; i < 40 && (visited.isEmpty() || QApplication::focusWidget() != list); ++i) {
            visited.append(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Kesto's own deck is chosen (nothing to rename or delete) and the 22 major arcana
        // can be imported; nothing is being imported.
        QCOMPARE(visited,
                 QStringList({u"lstDecks"_s, u"cmdUseDeck"_s, u"cmdChooseFolder"_s, u"chkSwapStrengthJustice"_s,
                              u"tblCards"_s, u"cmdFixCard"_s, u"txtReport"_s, u"txtImportName"_s, u"cmdImport"_s,
                              u"cmdClose"_s}));

        // The arrows move through the grid: Right to the next card, Down to the card a row on.
        auto *grid = child<QTableWidget>(decks, "tblCards");
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentItem()->text(), grid->item(1, 1)->text());
        QCOMPARE(QApplication::focusWidget(), grid);

        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_VERIFY(!decks);
    }

    // The window opens within the screen's free area, every control of it on screen, also on
    // a screen too small for the whole grid.
    void opensWithinTheScreen()
    {
        w->shell.showDecks();
        frmDecks *decks = w->shell.existingDecks();
        const QRect room = decks->screen()->availableGeometry();
        QVERIFY2(
            room.contains(decks->frameGeometry()),
            qPrintable(
                u"%1 x %2 on %3 x %4"_s.arg(decks->width()).arg(decks->height()).arg(room.width()).arg(room.height())));
        for (auto *button : decks->findChildren<QPushButton *>())
            QVERIFY2(decks->rect().contains(QRect(button->mapTo(decks, QPoint(0, 0)), button->size())),
                     qPrintable(button->objectName()));
    }

    void mnemonicsTakeTheFocus_data()
    {
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("control");
        QTest::newRow("Your decks") << 'Y' << u"lstDecks"_s;
        QTest::newRow("Deck name") << 'N' << u"txtDeckName"_s;
        QTest::newRow("Cards and the pictures they take") << 'T' << u"tblCards"_s;
        QTest::newRow("New deck's name") << 'W' << u"txtImportName"_s;
    }

    // Alt and a caption's letter takes the focus to its control, and no two captions of the
    // window share a letter.
    void mnemonicsTakeTheFocus()
    {
        QFETCH(char, key);
        QFETCH(QString, control);
        QTemporaryDir source;
        writeShiftedDeck(source.path(), kMajorArcanaCount);
        const QString id = importDirectly(source.path(), u"Trumps"_s);
        w->shell.showDecks();
        frmDecks *decks = w->shell.existingDecks();
        QVERIFY(QTest::qWaitForWindowActive(decks));
        child<QListWidget>(decks, "lstDecks")->setCurrentRow(1);
        QCOMPARE(child<QListWidget>(decks, "lstDecks")->currentItem()->data(Qt::UserRole).toString(), id);
        child<QPushButton>(decks, "cmdClose")->setFocus();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), control);

        QSet<QChar> letters;
        const auto mnemonic = [](const QString &caption) {
            const qsizetype at = caption.indexOf(u'&');
            return at >= 0 && at + 1 < caption.size() ? caption.at(at + 1).toUpper() : QChar();
        };
        QStringList captions;
        for (const QAbstractButton *button : decks->findChildren<QAbstractButton *>())
            captions.append(button->text());
        for (const QLabel *label : decks->findChildren<QLabel *>())
            captions.append(label->text());
        for (const QGroupBox *box : decks->findChildren<QGroupBox *>())
            captions.append(box->title());
        for (const QString &caption : captions) {
            const QChar letter = mnemonic(caption);
            if (letter.isNull())
                continue;
            QVERIFY2(!letters.contains(letter), qPrintable(caption));
            letters.insert(letter);
        }
    }

    // A screen reader hears each cell's card and the file it takes, or that it has none: what
    // the picture and the colour show.
    void cellsTellTheirFile()
    {
        QTemporaryDir source;
        writeShiftedDeck(source.path(), kMajorArcanaCount);
        w->shell.showDecks();
        frmDecks *decks = w->shell.existingDecks();
        w->platform.folderToOpen = source.path();
        QTest::mouseClick(child<QPushButton>(decks, "cmdChooseFolder"), Qt::LeftButton);
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(child<QTableWidget>(decks, "tblCards"));
        QVERIFY(grid && grid->tableInterface());
        const auto cellName = [grid](int row, int column) {
            QAccessibleInterface *cell = grid->tableInterface()->cellAt(row, column);
            return cell ? cell->text(QAccessible::Name) : QString();
        };
        // The grid lies as a deck numbered 00 to 77: The Fool first, the Ace of Wands 23rd.
        QCOMPARE(cellName(0, 0), u"The Fool: The Fool.jpg"_s);
        QCOMPARE(cellName(3, 4), u"Ace of Wands: no picture"_s);
    }

    // Delete asks first; the active deck deleted gives Kesto's own deck back.
    void deleteAsks()
    {
        QTemporaryDir source;
        writeShiftedDeck(source.path(), kMajorArcanaCount);
        const QString id = importDirectly(source.path(), u"Trumps"_s);
        DeckStore *store = w->session.decks();
        QVERIFY(store->setActive(id));
        w->shell.showDecks();
        frmDecks *decks = w->shell.existingDecks();
        QSignalSpy changed(decks, &frmDecks::activeDeckChanged);
        auto *list = child<QListWidget>(decks, "lstDecks");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), u"Kesto's own deck"_s);
        list->setCurrentRow(1);
        w->platform.answers = {MessageAnswer::No};
        QTest::mouseClick(child<QPushButton>(decks, "cmdDeleteDeck"), Qt::LeftButton);
        QCOMPARE(w->platform.messages.last().buttons, MessageButtons::YesNoDefaultNo);
        QVERIFY(store->deck(id));
        w->platform.answers = {MessageAnswer::Yes};
        QTest::mouseClick(child<QPushButton>(decks, "cmdDeleteDeck"), Qt::LeftButton);
        QVERIFY(!store->deck(id));
        QCOMPARE(store->activeId(), QString());
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), u"Kesto's own deck (in use)"_s);
        QCOMPARE(changed.size(), 1);
        QVERIFY(QFileInfo::exists(source.filePath(u"Death.jpg"_s)));
    }
};

QTEST_MAIN(TestDecks)
#include "tst_decks.moc"
