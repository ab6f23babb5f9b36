// Times a whole automatic Celtic Cross with every card reversed, from the AutoCast click on
// the spread screen to the written report, against a bare load of the same ten card
// pictures into pixmaps in the same run; the same cast on a screen of device pixel ratio 2
// (the larger pictures, four times the pixels) against the cast at ratio 1; and opening a
// card's close-up against loading its picture alone; and a user's spread of all 78 positions
// cast with the whole deck against loading its 78 pictures; and the same Celtic Cross cast with
// a deck of the user's own, made active just before the AutoCast click, against loading that
// deck's ten pictures and against the same switch and cast back to Kesto's own deck.
//
// The cast runs on the real platform, events and all, except that its three-second pause
// is left out and its random fractions are scripted, so that every card but the crossing
// one lies reversed: nine half turns and one quarter turn.
#include "core/decks/deckstore.h"
#include "core/platform/regularfile.h"
#include "core/reading/deck.h"
#include "core/reading/spreadfile.h"
#include "core/session/session.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/platform/qtplatform.h"
#include "ui/screens/cardcloseup.h"
#include "ui/screens/frmauto.h"
#include "ui/screens/frmtarot.h"
#include "ui/shell/fonts.h"
#include "ui/shell/shell.h"

#include "castplatform.h"
#include "ratioreporter.h"
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace kesto;
using kesto::bench::kCards;

namespace {

class BenchPlatform : public bench::CastPlatform
{
public:
    BenchPlatform() : CastPlatform(QStringLiteral("kesto-bench-cast")) {}
};

BenchPlatform *g_platform = nullptr;
// The user's data folder of the benchmarks that need one: it holds the user's spreads and
// decks, and the journal keeps each cast there as it would the user's.
QTemporaryDir *g_userData = nullptr;
// The deck of the user's own imported before the benchmarks run; empty when the import failed.
QString g_ownDeck;

// The ten pictures of the cast loaded into pixmaps from a folder laid out as the program
// folder is.
void loadCastPictures(benchmark::State &state, const QString &pictureFolder)
{
    for (auto _ : state) {
        for (CardId card : kCards) {
            QPixmap pixmap = QPixmap::fromImage(QImageReader(CardPicturePath(pictureFolder, card)).read());
            benchmark::DoNotOptimize(pixmap);
        }
    }
}

void BM_PictureLoading(benchmark::State &state) { loadCastPictures(state, g_platform->programFolder()); }

void BM_OwnDeckPictureLoading(benchmark::State &state)
{
    if (g_ownDeck.isEmpty()) {
        state.SkipWithError("no deck of the user's own was imported");
        return;
    }
    loadCastPictures(state, DeckStore(*g_platform, g_userData->path()).pictureFolder(g_ownDeck));
}

// The screen of the given device pixel ratio (the benchmark runs offscreen on two screens,
// of ratio 1 and 2).
QScreen *screenOfRatio(qreal ratio)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

// The whole cast as the user meets it: the main window comes on screen with the card table.
// With frameShown the main window is already on screen, which leaves the card table's own
// work: the draw, the pictures, the turns, the layout and the report. The main window opens
// on the screen of the given device pixel ratio.
//
// With a deck given (an own deck's id, or empty for Kesto's own deck), the user's data folder
// holds the user's decks and the other deck (Kesto's own, or the own deck) is the active one
// until the timing starts; the timing then takes in making the given deck active as the Decks
// window's Use This Deck does, before the click. Keeping in the journal is off for the while,
// as in the other casts, which have no journal.
void castCelticCross(benchmark::State &state, bool frameShown, qreal ratio = 1.0,
                     const std::optional<QString> &deck = std::nullopt)
{
    QScreen *screen = screenOfRatio(ratio);
    if (!screen) {
        state.SkipWithError("no screen of that device pixel ratio");
        return;
    }
    if (deck && g_ownDeck.isEmpty()) {
        state.SkipWithError("no deck of the user's own was imported");
        return;
    }
    std::optional<bool> wasKeeping;
    for (auto _ : state) {
        state.PauseTiming();
        // The way to the spread screen: the querent's Next made the main window in its
        // reading arrangement (not yet on screen) and opened the spread screen.
        auto session = std::make_unique<Session>(*g_platform);
        DeckStore *decks = nullptr;
        if (deck) {
            session->journal.setFolder(g_userData->path());
            if (!wasKeeping)
                wasKeeping = session->journal.keeping();
            session->journal.setKeeping(false);
            decks = session->decks();
            decks->setActive(deck->isEmpty() ? g_ownDeck : QString());
        }
        auto shell = std::make_unique<Shell>(*session);
        session->reading.readingMode = FlagTrue;
        session->reading.strName = QStringLiteral("Ann");
        frmMDI *frame = shell->mainWindow();
        frame->setScreen(screen);
        frame->applyReadingArrangement();
        shell->openSpreadScreen();
        frmTarot *tarot = shell->spreadScreen();
        g_platform->scriptCelticCross();
        if (frameShown)
            frame->showFrame();
        auto *autoCast = tarot->findChild<QPushButton *>(QStringLiteral("cmdAuto"));
        QCoreApplication::processEvents();
        state.ResumeTiming();

        if (decks && !decks->setActive(*deck))
            state.SkipWithError("the deck could not be made active");
        autoCast->click();

        state.PauseTiming();
        const CurrentReading &r = session->reading;
        if (r.deckId != deck.value_or(QString()))
            state.SkipWithError("the cast was not laid with the deck made active");
        const bool complete = r.reversedCards && r.reversedCards->size() == 9
            && frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1"))
                   ->toPlainText()
                   .contains(QStringLiteral("Thank You for using Kesto."));
        if (!complete)
            state.SkipWithError("the cast did not lay out and report nine reversed cards");
        frmAuto *table = shell->existingCardTable();
        if (!table || table->findChild<QLabel *>(QStringLiteral("p_0"))->pixmap().devicePixelRatio() != ratio)
            state.SkipWithError("the cards were not laid at the screen's pixel ratio");
        shell.reset();
        session.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (wasKeeping) {
        Journal(*g_platform).setKeeping(*wasKeeping);
        DeckStore(*g_platform, g_userData->path()).setActive(QString());
    }
}

void BM_WholeDeckPictureLoading(benchmark::State &state)
{
    for (auto _ : state) {
        for (CardId card = 0; card < kCardCount; ++card) {
            QPixmap pixmap
                = QPixmap::fromImage(QImageReader(CardPicturePath(g_platform->programFolder(), card)).read());
            benchmark::DoNotOptimize(pixmap);
        }
    }
}

// A user's spread of 78 positions (13 to a row) cast automatically with the whole deck, every
// card upright, from the AutoCast click to the written report, the main window already shown.
void BM_WholeDeckSpreadCast(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>(*g_platform);
        session->journal.setFolder(g_userData->path());
        auto shell = std::make_unique<Shell>(*session);
        session->reading.readingMode = FlagTrue;
        session->reading.strName = QStringLiteral("Ann");
        frmMDI *frame = shell->mainWindow();
        frame->applyReadingArrangement();
        shell->openSpreadScreen();
        frmTarot *tarot = shell->spreadScreen();
        tarot->findChild<QListWidget *>(QStringLiteral("lstOption"))->setCurrentRow(kSpreadCount);
        g_platform->fractions.clear();
        for (CardId card = 0; card < kCardCount; ++card)
            g_platform->fractions.push_back(float((((card * 7) + 3) % kCardCount + 0.5) / 78.0));
        for (CardId card = 0; card < kCardCount; ++card)
            g_platform->fractions.push_back(0.2f);
        frame->showFrame();
        auto *autoCast = tarot->findChild<QPushButton *>(QStringLiteral("cmdAuto"));
        QCoreApplication::processEvents();
        state.ResumeTiming();

        autoCast->click();

        state.PauseTiming();
        frmAuto *table = shell->existingCardTable();
        const bool complete = table && table->boxCount() == kCardCount
            && table->findChild<QLabel *>(QStringLiteral("p_") + QString::number(kCardCount - 1))->isVisible()
            && frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1"))
                   ->toPlainText()
                   .contains(QStringLiteral("Thank You for using Kesto."));
        if (!complete)
            state.SkipWithError("the cast did not lay out and report all 78 positions");
        shell.reset();
        session.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_AutomaticCast(benchmark::State &state) { castCelticCross(state, false); }
void BM_CastOnShownWindow(benchmark::State &state) { castCelticCross(state, true); }
void BM_CastOnShownWindowAtRatio2(benchmark::State &state) { castCelticCross(state, true, 2.0); }
void BM_OwnDeckMadeActiveAndCast(benchmark::State &state) { castCelticCross(state, false, 1.0, g_ownDeck); }
void BM_KestoDeckMadeActiveAndCast(benchmark::State &state) { castCelticCross(state, false, 1.0, QString()); }

// Making the own deck active alone, as Use This Deck does (Kesto's own deck made active again
// outside the timing): the share of the switch in the cast above.
void BM_OwnDeckMadeActive(benchmark::State &state)
{
    DeckStore decks(*g_platform, g_userData->path());
    for (auto _ : state) {
        state.PauseTiming();
        decks.setActive(QString());
        state.ResumeTiming();
        if (!decks.setActive(g_ownDeck))
            state.SkipWithError("the deck could not be made active");
    }
    decks.setActive(QString());
}

// The close-up's own picture read as it is shown on a standard screen: the card at twice its
// size, upside down for a reversed card, into a pixmap.
void BM_CloseUpPictureLoading(benchmark::State &state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        TableCard card;
        card.laid.card = kCards[i++ % kCards.size()];
        card.laid.reversed = true;
        QPixmap pixmap = QPixmap::fromImage(CloseUpPicture(g_platform->programFolder(), card));
        benchmark::DoNotOptimize(pixmap);
    }
}

// Opening the close-up of a card of a laid Celtic Cross as Enter on the card opens it: the
// window made, its picture, texts and dictionary entry, and shown; then closed again.
void BM_OpenCloseUp(benchmark::State &state)
{
    auto session = std::make_unique<Session>(*g_platform);
    auto shell = std::make_unique<Shell>(*session);
    session->reading.readingMode = FlagTrue;
    session->reading.strName = QStringLiteral("Ann");
    frmMDI *frame = shell->mainWindow();
    frame->applyReadingArrangement();
    shell->openSpreadScreen();
    g_platform->scriptCelticCross();
    frame->showFrame();
    shell->spreadScreen()->findChild<QPushButton *>(QStringLiteral("cmdAuto"))->click();
    frmAuto *table = shell->existingCardTable();
    if (!table || !table->cardAt(9).isCard()) {
        state.SkipWithError("the cast laid no Celtic Cross");
        return;
    }
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        CardCloseUp *closeUp = table->openCloseUp(i++ % 10);
        if (!closeUp || closeUp->findChild<QLabel *>(QStringLiteral("closeUpPicture"))->pixmap().isNull()) {
            state.SkipWithError("the close-up did not open with its picture");
            break;
        }
        state.PauseTiming();
        closeUp->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    shell.reset();
    session.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

BENCHMARK(BM_PictureLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_AutomaticCast)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);
BENCHMARK(BM_CastOnShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);
BENCHMARK(BM_CastOnShownWindowAtRatio2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);
BENCHMARK(BM_CloseUpPictureLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_OpenCloseUp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WholeDeckPictureLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WholeDeckSpreadCast)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);
BENCHMARK(BM_OwnDeckPictureLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_OwnDeckMadeActiveAndCast)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);
BENCHMARK(BM_OwnDeckMadeActive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_KestoDeckMadeActiveAndCast)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

} // namespace

int main(int argc, char **argv)
{
    // Two offscreen screens side by side, of device pixel ratio 1 and 2.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KESTO_TWO_SCREENS);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutions();
    BenchPlatform platform;
    g_platform = &platform;
    QTemporaryDir userData;
    g_userData = &userData;
    {
        SpreadDefinition wholeDeck;
        wholeDeck.listName = QStringLiteral("Whole Deck");
        wholeDeck.description = QStringLiteral("Every card of the deck, thirteen to a row.");
        for (int i = 0; i < kCardCount; ++i)
            wholeDeck.positions.append(SpreadPlace{QStringLiteral("Card %1").arg(i + 1),
                                                   QStringLiteral("What this place holds."), PositionJoin::Below,
                                                   QPoint((i % 13) * 2300, (i / 13) * 3700), false});
        UserSpreadStore store(userData.path());
        if (!store.save({wholeDeck}))
            std::fprintf(stderr, "the whole-deck spread could not be saved: %s\n", qPrintable(store.problemMessage()));
    }
    {
        // A deck of the user's own, imported once: the program's largest pictures, each card
        // showing the next card's picture so that it is no copy of Kesto's own deck, named
        // by the cards' names as a reader's scans often are.
        QTemporaryDir scans;
        for (CardId card = 0; card < kCardCount; ++card)
            QFile::copy(QStringLiteral(KESTO_PROGRAM_DIR "/cards/r%1@4x.jpg").arg((card + 1) % kCardCount),
                        scans.filePath(CardName(card) + QStringLiteral(".jpg")));
        const DeckImportResult imported
            = DeckStore(platform, userData.path())
                  .import(QStringLiteral("Bench Deck"), scans.path(), SurveyDeckFolder(scans.path()).mapping);
        if (imported.ok)
            g_ownDeck = imported.deckId;
        else
            std::fprintf(stderr, "the own deck could not be imported: %s\n", qPrintable(imported.message));
    }

    benchmark::Initialize(&argc, argv);
    kesto::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const kesto::bench::RatioReporter::Times *base = reporter.find("BM_PictureLoading");
    if (!base)
        return 0;
    const double baseReal = base->real;
    const double baseCpu = base->cpu;
    std::printf("\nten card pictures loaded into pixmaps: %.3f ms wall clock, %.3f ms CPU\n", baseReal * 1e3,
                baseCpu * 1e3);
    std::printf("%-44s %9s %9s %11s %10s\n", "Celtic Cross, every card reversed", "wall ms", "CPU ms", "wall ratio",
                "CPU ratio");
    const std::pair<const char *, const char *> rows[] = {
        {"BM_AutomaticCast", "AutoCast click to report"},
        {"BM_CastOnShownWindow", "the same, main window already on screen"},
    };
    for (const auto &[name, label] : rows) {
        const kesto::bench::RatioReporter::Times *t = reporter.find(name);
        if (!t)
            continue;
        std::printf("%-44s %9.3f %9.3f %11.2f %10.2f\n", label, t->real * 1e3, t->cpu * 1e3, t->real / baseReal,
                    t->cpu / baseCpu);
    }
    if (const kesto::bench::RatioReporter::Times *t = reporter.find("BM_AutomaticCast"))
        std::printf("target: the whole cast at most 3 x the picture loading %s\n",
                    t->real / baseReal <= 3.0 ? "(met)" : "(MISSED)");

    // A ratio of one measured pair to another, wall clock and CPU, against its target.
    const auto compare = [&reporter](const char *label, const char *name, const char *baseline, double target) {
        const kesto::bench::RatioReporter::Times *t = reporter.find(name);
        const kesto::bench::RatioReporter::Times *b = reporter.find(baseline);
        if (!t || !b)
            return;
        std::printf("%s: %.3f ms against %.3f ms wall clock, ratio %.2f (CPU %.2f); target at most %.1f x %s\n", label,
                    t->real * 1e3, b->real * 1e3, t->real / b->real, t->cpu / b->cpu, target,
                    t->real / b->real <= target ? "(met)" : "(MISSED)");
    };
    std::printf("\n");
    compare("the cast on a shown window at device pixel ratio 2 against 1", "BM_CastOnShownWindowAtRatio2",
            "BM_CastOnShownWindow", 2.5);
    compare("opening a card's close-up against loading its picture", "BM_OpenCloseUp", "BM_CloseUpPictureLoading", 3.0);
    compare("a user's spread of 78 positions cast against loading its 78 pictures", "BM_WholeDeckSpreadCast",
            "BM_WholeDeckPictureLoading", 3.0);
    compare("own deck made active and the Celtic Cross cast against loading that deck's ten pictures",
            "BM_OwnDeckMadeActiveAndCast", "BM_OwnDeckPictureLoading", 3.0);
    compare("own deck made active and cast against Kesto's own deck made active and cast",
            "BM_OwnDeckMadeActiveAndCast", "BM_KestoDeckMadeActiveAndCast", 1.5);
    if (const auto *own = reporter.find("BM_OwnDeckMadeActiveAndCast"))
        if (const auto *choice = reporter.find("BM_OwnDeckMadeActive"))
            if (const auto *base = reporter.find("BM_OwnDeckPictureLoading"))
                std::printf("of which making the deck active (the settings written): %.3f ms wall clock, %.3f ms "
                            "CPU; the cast without it against loading the deck's ten pictures: ratio %.2f (CPU "
                            "%.2f)\n",
                            choice->real * 1e3, choice->cpu * 1e3, (own->real - choice->real) / base->real,
                            (own->cpu - choice->cpu) / base->cpu);
    return 0;
}
