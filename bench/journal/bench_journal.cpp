// Times the reading journal with 10,000 and with 100,000 kept readings, each against a
// baseline timed in the same run:
// - the journal window opened until it shows its first rows, and the store's whole list,
//   against a bare read of every row's listed columns from the same file;
// - one keystroke in the filter box (one frame is 16 ms), against the same bare read;
// - an automatic Celtic Cross from the AutoCast click to the report with keeping on, against
//   the same cast with keeping off: the share keeping adds;
// - a Celtic Cross exported as a PDF sheet, against drawing its ten pictures alone into the
//   same kind of PDF.
#include "core/journal/journalmodel.h"
#include "core/journal/journalstore.h"
#include "core/platform/regularfile.h"
#include "core/reading/deck.h"
#include "core/session/session.h"
#include "ui/journal/frmjournal.h"
#include "ui/journal/readingsheet.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/platform/qtplatform.h"
#include "ui/screens/frmtarot.h"
#include "ui/shell/fonts.h"
#include "ui/shell/shell.h"

#include "castplatform.h"
#include "ratioreporter.h"
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <deque>
#include <memory>

using namespace kesto;
using kesto::bench::kCards;

namespace {

// The smaller journal's size. readingsIn returns it for any folder other than g_hundredThousand.
constexpr int kReadings = 10000;
constexpr int kManyReadings = 100000;

// The cast benchmark's platform, with the journal's keep setting scripted.
class BenchPlatform : public bench::CastPlatform
{
public:
    BenchPlatform() : CastPlatform(QStringLiteral("kesto-bench-journal")) {}

    // Only the Journal/Keep setting is answered, from keep. Every other setting reads as an empty
    // string.
    QString readSetting(const QString &section, const QString &key) override
    {
        return section == QStringLiteral("Journal") && key == QStringLiteral("Keep") ? keep : QString();
    }
    // Writes are dropped but reported as done, so nothing a window saves carries into later
    // iterations.
    bool writeSetting(const QString &, const QString &, const QString &) override { return true; }

    // "1" by default. castCelticCross sets it to "0" for the not-keeping run and puts "1" back
    // afterwards.
    QString keep = QStringLiteral("1");
};

BenchPlatform *g_platform = nullptr;
// Holds both journal folders and the two PDFs. It is created in populate, after main has made the
// QApplication.
std::unique_ptr<QTemporaryDir> g_folder;
// The journal of 10,000 readings and the one of 100,000.
QString g_tenThousand;
QString g_hundredThousand;
std::unique_ptr<Session> g_session;
std::unique_ptr<Shell> g_shell;
JournalReading g_celticCross;

// Whichever store the session's journal points at now; useJournal decides which.
JournalStore &store() { return *g_session->journal.store(); }

// Points the session at one of the two journals (no journal window is open meanwhile).
void useJournal(const QString &folder)
{
    // The folder is only reset when it changes, so consecutive benchmarks on one journal keep the
    // store already open.
    if (g_session->journal.folder() != folder)
        g_session->journal.setFolder(folder);
}

int readingsIn(const QString &folder) { return folder == g_hundredThousand ? kManyReadings : kReadings; }

// A copy of the real cast reading, given a kept time i minutes ago, its own name and question, and
// ten cards from (i * 7 + k * 11) % kCardCount. For i = 1 the values before the modulo are 7, 18,
// 29, and so on. A zero is appended after the ten, and the first and fifth cards are marked
// reversed.
JournalReading keptReading(int i)
{
    JournalReading r = g_celticCross;
    r.keptAt = QDateTime::currentDateTimeUtc().addSecs(-i * 60);
    r.strName = QStringLiteral("Querent %1").arg(i);
    r.strQ = QStringLiteral("What does the coming year %1 hold for my work and my family?").arg(i);
    QList<qint32> cards;
    for (int k = 0; k < 10; ++k)
        cards.append((i * 7 + k * 11) % kCardCount);
    cards.append(0);
    r.drawnCards = cards;
    r.reversedCards = QList<qint32>{cards[0], cards[4]};
    return r;
}

// Selects the same eight columns, in the same newest-first order, that the journal lists, and
// touches every value. It is the floor that the store's list and the window are compared with.
void bareRead(benchmark::State &state, const QString &folder)
{
    useJournal(folder);
    for (auto _ : state) {
        QSqlQuery query(store().database());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT id, kept_at, name, question, spread_name, reversed_count, card_names, note"
                                  " FROM reading ORDER BY kept_at DESC, id DESC"));
        qsizetype rows = 0;
        while (query.next()) {
            for (int c = 0; c < 8; ++c)
                benchmark::DoNotOptimize(query.value(c));
            ++rows;
        }
        // Fewer rows than readingsIn means the wrong file is open or the fill fell short.
        if (rows < readingsIn(folder))
            state.SkipWithError("the bare read did not see every reading");
    }
}

void BM_BareRead(benchmark::State &state) { bareRead(state, g_tenThousand); }
void BM_BareRead100k(benchmark::State &state) { bareRead(state, g_hundredThousand); }

void BM_StoreList(benchmark::State &state)
{
    useJournal(g_tenThousand);
    for (auto _ : state) {
        const QList<JournalSummary> rows = store().list();
        if (rows.size() < kReadings)
            state.SkipWithError("the list did not hold every reading");
        benchmark::DoNotOptimize(rows);
    }
}

// The window opened and painted with its first rows listed and the journal's size told.
void openJournalWindow(benchmark::State &state, const QString &folder)
{
    useJournal(folder);
    const QString told = QStringLiteral("%1 readings kept in").arg(readingsIn(folder));
    for (auto _ : state) {
        g_shell->showJournal();
        frmJournal *window = g_shell->existingJournal();
        window->repaint();
        state.PauseTiming();
        if (!window || window->findChild<QTreeView *>(QStringLiteral("lstReadings"))->model()->rowCount() == 0
            || !window->findChild<QLabel *>(QStringLiteral("lblStatus"))->text().startsWith(told))
            state.SkipWithError("the journal window did not list the readings");
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_OpenJournalWindow(benchmark::State &state) { openJournalWindow(state, g_tenThousand); }
void BM_OpenJournalWindow100k(benchmark::State &state) { openJournalWindow(state, g_hundredThousand); }

// One keystroke in the filter box, the list repainted: alternately a letter more and one
// less, so that every keystroke changes what the list shows.
void filterKeystroke(benchmark::State &state, const QString &folder)
{
    useJournal(folder);
    // Setup is untimed. The window is opened, the filter gets "querent 1", and processEvents
    // delivers what that change posted, so the first timed keystroke does not also pay for it.
    g_shell->showJournal();
    frmJournal *window = g_shell->existingJournal();
    auto *filter = window->findChild<QLineEdit *>(QStringLiteral("txtFilter"));
    filter->setText(QStringLiteral("querent 1"));
    QCoreApplication::processEvents();
    bool longer = true;
    for (auto _ : state) {
        // "querent 12" and "querent 1" take turns, so every iteration changes the filter and
        // repaints the list.
        filter->setText(longer ? QStringLiteral("querent 12") : QStringLiteral("querent 1"));
        window->repaint();
        longer = !longer;
    }
    // Closed and its deferred deletion delivered, so the next benchmark opens its own window.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_FilterKeystroke(benchmark::State &state) { filterKeystroke(state, g_tenThousand); }
void BM_FilterKeystroke100k(benchmark::State &state) { filterKeystroke(state, g_hundredThousand); }

// Each iteration builds a fresh Shell with the reading mode, name, spread screen and scripted
// platform set up outside the timing. Only the AutoCast click is timed. Any reading kept is
// removed afterwards, so the journal stays at its size for later benchmarks.
void castCelticCross(benchmark::State &state, bool keeping)
{
    useJournal(g_tenThousand);
    g_platform->keep = keeping ? QStringLiteral("1") : QStringLiteral("0");
    for (auto _ : state) {
        state.PauseTiming();
        auto shell = std::make_unique<Shell>(*g_session);
        g_session->reading.readingMode = FlagTrue;
        g_session->reading.strName = QStringLiteral("Ann");
        frmMDI *frame = shell->mainWindow();
        frame->applyReadingArrangement();
        shell->openSpreadScreen();
        frmTarot *tarot = shell->spreadScreen();
        g_platform->scriptCelticCross();
        auto *autoCast = tarot->findChild<QPushButton *>(QStringLiteral("cmdAuto"));
        // Pending events from the setup are delivered before the clock restarts, so they are not
        // counted in the click.
        QCoreApplication::processEvents();
        state.ResumeTiming();

        autoCast->click();

        state.PauseTiming();
        if (!frame->findChild<QTextEdit *>(QStringLiteral("rtbDisp1"))
                 ->toPlainText()
                 .contains(QStringLiteral("Thank You for using Kesto.")))
            state.SkipWithError("the cast did not write its report");
        // Only a kept reading has a nonzero id. Removing it keeps the 10,000 journal from growing
        // by one each iteration.
        if (keeping && frame->shownReading() && frame->shownReading()->id)
            store().remove(frame->shownReading()->id);
        // The shell and its windows are torn down outside the timing.
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    g_platform->keep = QStringLiteral("1");
}

void BM_CastNotKeeping(benchmark::State &state) { castCelticCross(state, false); }
void BM_CastKeeping(benchmark::State &state) { castCelticCross(state, true); }

// Times one save alone. The matching removal is untimed, so the journal's size holds across
// iterations.
void BM_KeepReading(benchmark::State &state)
{
    useJournal(g_tenThousand);
    for (auto _ : state) {
        const auto id = store().add(g_celticCross);
        if (!id)
            state.SkipWithError("the reading was not kept");
        state.PauseTiming();
        store().remove(*id);
        state.ResumeTiming();
    }
}

// An A4 page at 300 dpi with 15 mm margins. The caller owns the returned writer, and
// BM_PdfPicturesOnly wraps it in a unique_ptr.
QPdfWriter *pdfWriter(const QString &path)
{
    auto *writer = new QPdfWriter(path);
    writer->setResolution(300);
    writer->setPageSize(QPageSize(QPageSize::A4));
    writer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    return writer;
}

void BM_PdfPicturesOnly(benchmark::State &state)
{
    const QString path = g_folder->filePath(QStringLiteral("pictures.pdf"));
    for (auto _ : state) {
        std::unique_ptr<QPdfWriter> writer(pdfWriter(path));
        QPainter painter(writer.get());
        int x = 0;
        // The pictures the sheet shows: the twice-size ones, at the plain ones' size.
        for (CardId card : kCards) {
            const QImage picture
                = QImageReader(ScaledPicturePath(CardPicturePath(g_platform->programFolder(), card), 2)).read();
            // Integer division first: a picture 201 wide is drawn 100 * 3 = 300 units wide. x then
            // advances by the same amount, so the ten pictures sit side by side in one row.
            painter.drawImage(QRect(x, 0, picture.width() / 2 * 3, picture.height() / 2 * 3), picture);
            x += picture.width() / 2 * 3;
        }
        // Ending the painter finishes the PDF before the writer is destroyed at the end of the
        // iteration.
        painter.end();
    }
}

void BM_PdfSheet(benchmark::State &state)
{
    const QString path = g_folder->filePath(QStringLiteral("sheet.pdf"));
    for (auto _ : state) {
        if (!ExportReadingPdf(path, *g_platform, g_celticCross))
            state.SkipWithError("the sheet was not written");
    }
}

// Google Benchmark runs these in registration order: the 10,000 journal first, then the 100,000,
// then the saves, casts and PDFs, which go back to the 10,000.
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_StoreList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_OpenJournalWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_BareRead100k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_OpenJournalWindow100k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FilterKeystroke100k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_KeepReading)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_CastNotKeeping)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CastKeeping)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PdfPicturesOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PdfSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// A real Celtic Cross with its real report, cast once, then kept 10,000 times over.
bool populate()
{
    g_folder = std::make_unique<QTemporaryDir>();
    // Needs g_platform already set, which main does before calling populate.
    g_session = std::make_unique<Session>(*g_platform);
    g_tenThousand = g_folder->filePath(QStringLiteral("ten-thousand"));
    g_hundredThousand = g_folder->filePath(QStringLiteral("hundred-thousand"));
    g_session->journal.setFolder(g_tenThousand);
    g_shell = std::make_unique<Shell>(*g_session);
    {
        // A throwaway shell casts the one real Celtic Cross. Its block ends before the filling
        // starts, and only the copied reading outlives it.
        Shell shell(*g_session);
        g_session->reading.readingMode = FlagTrue;
        g_session->reading.strName = QStringLiteral("Ann");
        shell.mainWindow()->applyReadingArrangement();
        shell.openSpreadScreen();
        g_platform->scriptCelticCross();
        shell.spreadScreen()->findChild<QPushButton *>(QStringLiteral("cmdAuto"))->click();
        const JournalReading *shown = shell.mainWindow()->shownReading();
        if (!shown)
            return false;
        g_celticCross = *shown;
        // Zero is the id the cast benchmark treats as not kept, so the copy does not carry the
        // stored reading's id.
        g_celticCross.id = 0;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Filling is not what is timed: no waiting for the disk while 10,000 readings go in.
    QSqlQuery(store().database()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // i runs from 1 to 9,999, each copy kept i minutes before now.
    for (int i = 1; i < kReadings; ++i)
        if (!store().add(keptReading(i)))
            return false;
    // Put back to NORMAL, so that the timed saves wait for the disk as usual.
    QSqlQuery(store().database()).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));

    // The 100,000: the 10,000 copied, then nine more sets of them kept a week apart each,
    // with their own names and questions, written in one go. The words the filter finds them
    // by are written the way the store writes them (these texts are ASCII, so lower() folds
    // them as the store does).
    g_session->journal.setFolder(g_hundredThousand);
    if (!store().open())
        return false;
    QSqlQuery fill(store().database());
    fill.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // The && chain stops at the first failing step, so lastError reports that step. n gives x = 0
    // to 9, making ten copies of each small row, each set a week further back. Source id 5 with x
    // = 3 becomes "Querent 30005", three weeks earlier. The word index is then built from every
    // row, lowercased and joined with newlines.
    const bool filled = fill.exec(QStringLiteral("ATTACH DATABASE '%1' AS small")
                                      .arg(g_tenThousand + QLatin1Char('/') + JournalStore::fileName()))
        && fill.exec(QStringLiteral("BEGIN"))
        && fill.exec(QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 9)"
            " INSERT INTO reading (kept_at, name, country, question, birth_day, birth_month, birth_year,"
            " birth_text, spread_name, card_count, minor_only, major_only, allow_reversed, started_by_autocast,"
            " started_by_manual, is_manual_pick, spread_list_index, drawn_cards, reversed_cards, card_names,"
            " reversed_count, report, note, spread)"
            " SELECT strftime('%Y-%m-%dT%H:%M:%fZ', kept_at, printf('-%d days', 7 * n.x)),"
            " 'Querent ' || (s.id + 10000 * n.x), country,"
            " 'What does the coming year ' || (s.id + 10000 * n.x) || ' hold for my work and my family?',"
            " birth_day, birth_month, birth_year, birth_text, spread_name, card_count, minor_only, major_only,"
            " allow_reversed, started_by_autocast, started_by_manual, is_manual_pick, spread_list_index,"
            " drawn_cards, reversed_cards, card_names, reversed_count, report, note, spread"
            " FROM small.reading s, n ORDER BY n.x, s.id"))
        && fill.exec(QStringLiteral(
            "INSERT INTO reading_words (rowid, words) SELECT id, lower(name || char(10) || question || char(10)"
            " || spread_name || char(10) || card_names || char(10) || note) FROM reading"))
        && fill.exec(QStringLiteral("COMMIT")) && fill.exec(QStringLiteral("DETACH DATABASE small"));
    // Put back whether or not the fill succeeded.
    fill.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // Exactly 100,000 is required: ten copies of a journal that held exactly 10,000.
    if (!filled || store().count() != kManyReadings) {
        std::fprintf(stderr, "could not fill the journal of 100,000: %s\n",
                     qPrintable(fill.lastError().text()));
        return false;
    }
    g_session->journal.setFolder(g_tenThousand);
    return true;
}

// Returns 0 when either result is missing or the baseline is zero. The checks in main need a value
// above 0, so a missing result prints MISSED.
double ratio(const kesto::bench::RatioReporter &reporter, const char *name, const char *base)
{
    const auto *t = reporter.find(name);
    const auto *b = reporter.find(base);
    return t && b && b->real > 0 ? t->real / b->real : 0;
}

double ms(const kesto::bench::RatioReporter &reporter, const char *name)
{
    const auto *t = reporter.find(name);
    return t ? t->real * 1e3 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Set unconditionally, so the windows are created without any display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutions();
    BenchPlatform platform;
    g_platform = &platform;
    // Filling happens before benchmark::Initialize. If it fails, nothing is timed and the program
    // exits with 1.
    if (!populate()) {
        std::fprintf(stderr, "could not fill the journal\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    kesto::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nwith %d kept readings (wall clock; ratios against a baseline of the same run)\n", kReadings);
    std::printf("bare read of the list's rows: %.2f ms\n", ms(reporter, "BM_BareRead"));
    std::printf("the store's list: %.2f ms, %.2f x the bare read\n", ms(reporter, "BM_StoreList"),
                ratio(reporter, "BM_StoreList", "BM_BareRead"));
    const double open = ratio(reporter, "BM_OpenJournalWindow", "BM_BareRead");
    std::printf("journal window opened, list filled: %.2f ms, %.2f x the bare read (target at most 1.5 x: %s)\n",
                ms(reporter, "BM_OpenJournalWindow"), open, open > 0 && open <= 1.5 ? "met" : "MISSED");
    const double key = ms(reporter, "BM_FilterKeystroke");
    std::printf("one filter keystroke: %.2f ms, %.2f x the bare read (target under 16 ms: %s)\n", key,
                ratio(reporter, "BM_FilterKeystroke", "BM_BareRead"), key > 0 && key < 16 ? "met" : "MISSED");
    std::printf("\nwith %d kept readings\n", kManyReadings);
    std::printf("bare read of the list's rows: %.2f ms\n", ms(reporter, "BM_BareRead100k"));
    const double first = ms(reporter, "BM_OpenJournalWindow100k");
    std::printf("journal window opened, first rows shown: %.2f ms, %.2f x the bare read (target within 300 ms: %s)\n",
                first, ratio(reporter, "BM_OpenJournalWindow100k", "BM_BareRead100k"),
                first > 0 && first <= 300 ? "met" : "MISSED");
    const double manyKey = ms(reporter, "BM_FilterKeystroke100k");
    std::printf("one filter keystroke: %.2f ms, %.3f x the bare read (target under 16 ms: %s)\n\n", manyKey,
                ratio(reporter, "BM_FilterKeystroke100k", "BM_BareRead100k"),
                manyKey > 0 && manyKey < 16 ? "met" : "MISSED");
    const double cast = ms(reporter, "BM_CastNotKeeping");
    // The share keeping adds. For example, 100 ms without keeping and 106 ms with it gives 0.06,
    // printed as 6.0 % and met.
    const double added = cast > 0 ? (ms(reporter, "BM_CastKeeping") - cast) / cast : 0;
    std::printf("AutoCast to report: %.2f ms without keeping, %.2f ms keeping; keeping adds %.1f %% "
                "(one save alone %.2f ms; target at most 10 %%: %s)\n",
                cast, ms(reporter, "BM_CastKeeping"), added * 100, ms(reporter, "BM_KeepReading"),
                added <= 0.10 ? "met" : "MISSED");
    const double pdf = ratio(reporter, "BM_PdfSheet", "BM_PdfPicturesOnly");
    std::printf("Celtic Cross as a PDF sheet: %.2f ms, %.2f x its ten pictures alone in a PDF (%.2f ms; target at "
                "most 3 x: %s)\n",
                ms(reporter, "BM_PdfSheet"), pdf, ms(reporter, "BM_PdfPicturesOnly"),
                pdf > 0 && pdf <= 3.0 ? "met" : "MISSED");
    // The shell is released before the session it was built on, and both go while the QApplication
    // still exists.
    g_shell.reset();
    g_session.reset();
    return 0;
}
