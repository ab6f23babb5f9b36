#include "readingwalk.h"
#include "runtool.h"

#include "core/journal/journal.h"
#include "core/journal/reportdocument.h"
#include "ui/journal/readingsheet.h"
#include "ui/mainwindow/frmmdi.h"
#include "ui/screens/frmtarot.h"

#include <QDir>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kesto;
using namespace kesto::test;
using namespace Qt::StringLiterals;

namespace {

// A word of a PDF as pdftotext finds it: its text, its page (from 0) and its box in points.
struct Word
{
    QString text;
    int page = 0;
    QRectF box;
};

struct PdfWords
{
    QList<QSizeF> pages;
    QList<Word> words;
};

PdfWords readWords(const QString &pdf)
{
    PdfWords result;
    const QString html = runTool(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    static const QRegularExpression tag(
        uR"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            result.pages.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
            continue;
        }
        QString text = m.captured(7);
        text.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&quot;"_s, u"\""_s);
        text.replace(u"&apos;"_s, u"'"_s).replace(u"&amp;"_s, u"&"_s);
        result.words.append({text, int(result.pages.size()) - 1,
                             QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                    QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
    }
    return result;
}

int pageCount(const QString &pdf)
{
    return runTool(u"pdfinfo"_s, {pdf}).section(u"Pages:"_s, 1).simplified().section(u' ', 0, 0).toInt();
}

// Walks an automatic reading of a spread to its end; the cards follow the platform's walk
// from the given step.
JournalReading castReading(ReadingWalk &w, int spread, const QString &name, int walkStart = 0)
{
    w.platform.fallbackStep = walkStart;
    frmTarot *tarot = w.toSpreadScreen(name);
    ReadingWalk::choose(tarot, spread, Deck::Whole, true);
    QTest::mouseClick(child<QPushButton>(tarot, "cmdAuto"), Qt::LeftButton);
    QCoreApplication::processEvents();
    const JournalReading *shown = w.shell.existingMainWindow()->shownReading();
    return shown ? *shown : JournalReading();
}

// The sheet printed as the print dialog's "print to file" does it, through a printer at
// its high resolution.
bool printToFile(const QString &path, Platform &platform, const JournalReading &reading)
{
    QPrinter printer(QPrinter::HighResolution);
    PrepareSheetPrinter(printer, reading);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintReadingSheet(printer, platform, reading);
}

enum class Route { Export, PrintToFile };

// Exported as the user does it, through the save dialog, or printed to a file.
bool writeSheet(Route route, const QString &path, FakePlatform &platform, const JournalReading &reading)
{
    if (route == Route::PrintToFile)
        return printToFile(path, platform, reading);
    platform.fileToSave = path;
    ExportReadingPdfAsked(nullptr, platform, reading);
    return !platform.messages.isEmpty() && platform.messages.last().icon == MessageIcon::Information;
}

// The margins of every sheet, and the band below the text that holds the page number.
constexpr qreal kMarginPoints = 15 / 25.4 * 72;
constexpr qreal kFooterPoints = 0.4 * 72;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Reads a FIFO's other end a few seconds from now, should a writer still wait on it then, so
// that a program that opened it to write goes on; says whether anything was written.
class FifoReader
{
public:
    explicit FifoReader(const QString &path)
        : m_thread([this, name = QFile::encodeName(path)] {
              for (int i = 0; i < 30 && !m_stop; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd < 0)
                  return;
              for (int i = 0; i < 20; ++i) {
                  char buffer[4096];
                  const ssize_t n = ::read(fd, buffer, sizeof buffer);
                  if (n > 0)
                      m_written = true;
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
              ::close(fd);
          })
    {}
    ~FifoReader()
    {
        m_stop = true;
        m_thread.join();
    }
    bool written() const { return m_written; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_written{false};
    std::thread m_thread;
};

// A file size limit for this process while it lives, the earlier one restored after.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before{};
};

} // namespace

class TestReadingSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()
            || QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
            QSKIP("pdftotext and pdfinfo (poppler-utils) are needed");
    }
    void sameSheetOnEveryDevice();
    void wordsComeOutAsWritten();
    void everyLineOnce_data();
    void everyLineOnce();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void saveDialogFolderAndWhereItWent();
};

// Exported, printed to a file through a printer at its high resolution, and shown in the print
// preview: the same pages, every word at the same place on the page.
void TestReadingSheet::sameSheetOnEveryDevice()
{
    ReadingWalk w;
    const JournalReading reading = castReading(w, 0, u"Jeff Tiffany"_s);
    QVERIFY(!reading.reportedCards().isEmpty());
    QTemporaryDir out;
    const QString exported = out.filePath(u"exported.pdf"_s);
    const QString printed = out.filePath(u"printed.pdf"_s);
    QVERIFY(ExportReadingPdf(exported, w.platform, reading));
    QVERIFY(printToFile(printed, w.platform, reading));

    const PdfWords a = readWords(exported);
    const PdfWords b = readWords(printed);
    QVERIFY(a.pages.size() >= 2);
    QCOMPARE(b.pages.size(), a.pages.size());
    QCOMPARE(b.pages, a.pages);
    // The cards lie on the first page, below the querent.
    QVERIFY(std::any_of(a.words.begin(), a.words.end(),
                        [](const Word &word) { return word.page == 0 && word.text == u"10"_s; }));
    QCOMPARE(b.words.size(), a.words.size());
    for (qsizetype i = 0; i < a.words.size(); ++i) {
        const Word &x = a.words[i];
        const Word &y = b.words[i];
        const QString where = u"word %1 \"%2\" on page %3"_s.arg(i).arg(x.text).arg(x.page + 1);
        QVERIFY2(y.text == x.text && y.page == x.page, qPrintable(where));
        QVERIFY2(std::abs(y.box.left() - x.box.left()) < 0.05 && std::abs(y.box.top() - x.box.top()) < 0.05
                     && std::abs(y.box.right() - x.box.right()) < 0.05,
                 qPrintable(where));
    }

    // The preview shows as many pages.
    QPrinter printer(QPrinter::HighResolution);
    PrepareSheetPrinter(printer, reading);
    QPrintPreviewWidget preview(&printer);
    connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
            [&](QPrinter *target) { PrintReadingSheet(*target, w.platform, reading); });
    preview.updatePreview();
    QCOMPARE(preview.pageCount(), int(a.pages.size()));
    QVERIFY(w.platform.messages.size() == 1 && w.platform.messages.first().icon == MessageIcon::Information);
}

// Every word of the sheet comes out of the PDF as it was typed: no joined letters ("ff" as one
// glyph), in the querent's details as in the report.
void TestReadingSheet::wordsComeOutAsWritten()
{
    ReadingWalk w;
    JournalReading reading = castReading(w, 0, u"Jeff Tiffany"_s, 11);
    reading.strQ = u"Will the office affair fizzle out?"_s;
    reading.strCountry = u"\u0645\u0635\u0631"_s;
    QTemporaryDir out;
    const QString pdf = out.filePath(u"sheet.pdf"_s);
    QVERIFY(ExportReadingPdf(pdf, w.platform, reading));
    const QString text = runTool(u"pdftotext"_s, {pdf, u"-"_s});
    static const QRegularExpression joined(u"[\uFB00-\uFB06]"_s);
    QVERIFY2(!text.contains(joined), qPrintable(text.mid(text.indexOf(joined) - 40, 80)));
    // Page numbers out, the rest as one run of words.
    static const QRegularExpression footer(u"Page \\d+ of \\d+"_s);
    const QString words = QString(text).remove(footer).simplified();
    QVERIFY(words.contains(u"Name Jeff Tiffany"_s));
    QVERIFY(words.contains(u"Question Will the office affair fizzle out?"_s));
    // Arabic comes out as the letters' joined forms (initial, medial, final), in their order.
    static const QRegularExpression marks(u"[\\s\u200E\u200F\u202A-\u202E]"_s);
    const QString country = words.section(u"Country"_s, 1).section(u"Question"_s, 0, 0).remove(marks);
    QCOMPARE(country, u"\uFEE3\uFEBC\uFEAE"_s);

    // The report paragraph by paragraph, in order; where a line wraps (even inside an
    // address) pdftotext puts a blank, so blanks are left out of the comparison.
    QTextDocument report;
    QVERIFY(DecodeReport(reading.report, report));
    static const QRegularExpression blanks(u"\\s+"_s);
    const QString letters = QString(words).remove(blanks);
    qsizetype from = 0;
    int checked = 0;
    for (QTextBlock block = report.begin(); block.isValid(); block = block.next()) {
        const QString paragraph = block.text().remove(blanks);
        if (paragraph.isEmpty())
            continue;
        const qsizetype at = letters.indexOf(paragraph, from);
        QVERIFY2(at >= 0, qPrintable(block.text()));
        from = at + paragraph.size();
        ++checked;
    }
    QVERIFY(checked > 20);
    QVERIFY(words.contains(QRegularExpression(u"\\b[a-z]*(ff|fi|fl)[a-z]*\\b"_s)));
}

void TestReadingSheet::everyLineOnce_data()
{
    QTest::addColumn<int>("spread");
    QTest::addColumn<int>("walkStart");
    QTest::newRow("Celtic Cross") << 0 << 0;
    QTest::newRow("Celtic Cross, other cards") << 0 << 29;
    QTest::newRow("Celtic Cross, third cards") << 0 << 57;
    QTest::newRow("Seven Card Chakra Layout") << 6 << 3;
}

// Each line of text lies on one page and is in the PDF once: nothing of the next page's first
// line below the last one of a page, nothing of a page's last line above the next page's text.
void TestReadingSheet::everyLineOnce()
{
    QFETCH(int, spread);
    QFETCH(int, walkStart);
    ReadingWalk w;
    const JournalReading reading = castReading(w, spread, u"Ann"_s, walkStart);
    QTemporaryDir out;
    const QString pdf = out.filePath(u"sheet.pdf"_s);
    QVERIFY(ExportReadingPdf(pdf, w.platform, reading));
    const PdfWords sheet = readWords(pdf);
    QVERIFY(sheet.pages.size() >= 2);
    QList<QStringList> footers(sheet.pages.size());
    for (const Word &word : sheet.words) {
        const qreal textBottom = sheet.pages[word.page].height() - kMarginPoints - kFooterPoints;
        const qreal middle = word.box.center().y();
        const QString where = u"\"%1\" on page %2 at %3 pt"_s.arg(word.text).arg(word.page + 1).arg(middle);
        QVERIFY2(middle > kMarginPoints, qPrintable(where));
        QVERIFY2(middle < textBottom + kFooterPoints, qPrintable(where));
        if (middle > textBottom)
            footers[word.page].append(word.text);
    }
    for (qsizetype page = 0; page < footers.size(); ++page)
        QCOMPARE(footers[page].join(u' '), u"Page %1 of %2"_s.arg(page + 1).arg(sheet.pages.size()));
}

void TestReadingSheet::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("told");
    const QString limit = u"larger than this program may write"_s;
    const QString notAFile = u"a folder, a device or a pipe"_s;
    for (Route route : {Route::Export, Route::PrintToFile}) {
        const char *name = route == Route::Export ? "export" : "print to file";
        // Set up in the test itself: "old" is a good sheet already there.
        QTest::addRow("%s: file size limit", name) << route << u"limit:old.pdf"_s << limit;
        QTest::addRow("%s: /dev/full", name) << route << u"/dev/full"_s << notAFile;
        QTest::addRow("%s: FIFO", name) << route << u"fifo:sheet.pdf"_s << notAFile;
        QTest::addRow("%s: folder", name) << route << u"folder:sheet.pdf"_s << notAFile;
        QTest::addRow("%s: read-only file", name) << route << u"readonly:old.pdf"_s << u"read-only"_s;
        QTest::addRow("%s: read-only folder", name)
            << route << u"readonlyfolder:inside/old.pdf"_s << u"folder is read-only"_s;
        QTest::addRow("%s: missing folder", name)
            << route << u"plain:missing/old.pdf"_s << u"No file can be made in that folder"_s;
    }
}

// A write that fails, or a target that is no file, is told; a sheet already there stays as it
// was, and nothing else is left beside it. A pipe is refused at once, never waited on.
void TestReadingSheet::failedWriteKeepsTheOldFile()
{
    QFETCH(Route, route);
    QFETCH(QString, target);
    QFETCH(QString, told);
    ReadingWalk w;
    const JournalReading reading = castReading(w, 1, u"Ann"_s);
    QTemporaryDir out;
    const QString kind = target.section(u":"_s, 0, 0);
    QString path = target.startsWith(u'/') ? target : out.filePath(target.section(u":"_s, 1));
    const QString folder = QFileInfo(path).absolutePath();
    QByteArray old;
    if (kind == u"limit"_s || kind == u"readonly"_s || kind == u"readonlyfolder"_s) {
        QDir().mkpath(folder);
        QVERIFY(ExportReadingPdf(path, w.platform, reading));
        old = readAll(path);
    }
    std::unique_ptr<FifoReader> reader;
    if (kind == u"fifo"_s) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        reader = std::make_unique<FifoReader>(path);
    }
    if (kind == u"folder"_s)
        QVERIFY(QDir().mkpath(path));
    if (kind == u"readonly"_s)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (kind == u"readonlyfolder"_s)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    w.platform.messages.clear();

    bool written = false;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (kind == u"limit"_s)
            limit = std::make_unique<FileSizeLimit>(old.size() / 3);
        written = writeSheet(route, path, w.platform, reading);
    }
    if (kind == u"readonlyfolder"_s)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!written);
    QCOMPARE(w.platform.messages.size(), 1);
    const FakePlatform::Message &message = w.platform.messages.first();
    QCOMPARE(message.icon, MessageIcon::Error);
    const QString opening = route == Route::Export ? u"The reading could not be saved as %1.\r"_s
                                                   : u"The reading could not be printed to %1.\r"_s;
    QVERIFY2(message.text.startsWith(opening.arg(path)), qPrintable(message.text));
    QVERIFY2(message.text.contains(told), qPrintable(message.text));
    if (!old.isEmpty())
        QVERIFY(readAll(path) == old);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    if (reader)
        QVERIFY(!reader->written());
    if (kind == u"fifo"_s) {
        struct stat status;
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
    }
}

// The save dialog starts in the documents folder, then in the folder used last; the user is
// told where the sheet went, or why it did not, and a good sheet replaces an old one whole.
void TestReadingSheet::saveDialogFolderAndWhereItWent()
{
    ReadingWalk w;
    const JournalReading reading = castReading(w, 2, u"Zoe Quinn"_s);
    QTemporaryDir home;
    w.platform.documents = home.filePath(u"Documents"_s);
    QVERIFY(QDir().mkpath(w.platform.documents));
    QVERIFY(QDir().mkpath(home.filePath(u"Readings"_s)));

    w.platform.fileToSave = home.filePath(u"Readings/zoe.pdf"_s);
    ExportReadingPdfAsked(nullptr, w.platform, reading);
    QCOMPARE(QFileInfo(w.platform.saveStartPaths.last()).absolutePath(), w.platform.documents);
    QVERIFY(QFileInfo(w.platform.saveStartPaths.last()).fileName().startsWith(u"Kesto-reading-Zoe-Quinn-"_s));
    QCOMPARE(w.platform.messageTexts(), QStringList{u"The reading was saved as %1."_s.arg(w.platform.fileToSave)});
    QCOMPARE(w.platform.messages.last().icon, MessageIcon::Information);
    QVERIFY(pageCount(w.platform.fileToSave) >= 1);

    // The next dialog starts where the last sheet went; a sheet there is replaced whole.
    QFile old(w.platform.fileToSave);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate) && old.write("an older sheet") > 0);
    old.close();
    ExportReadingPdfAsked(nullptr, w.platform, reading);
    QCOMPARE(QFileInfo(w.platform.saveStartPaths.last()).absolutePath(), home.filePath(u"Readings"_s));
    QVERIFY(pageCount(w.platform.fileToSave) >= 1);
    QCOMPARE(QDir(home.filePath(u"Readings"_s)).entryList(QDir::Files), QStringList{u"zoe.pdf"_s});

    // A failure is told as one; the folder of that choice is still where the next one starts.
    w.platform.messages.clear();
    w.platform.fileToSave = home.filePath(u"Documents/missing/x.pdf"_s);
    ExportReadingPdfAsked(nullptr, w.platform, reading);
    QCOMPARE(w.platform.messages.size(), 1);
    QCOMPARE(w.platform.messages.first().icon, MessageIcon::Error);
    QVERIFY(w.platform.messages.first().text.startsWith(
        u"The reading could not be saved as %1.\r"_s.arg(w.platform.fileToSave)));
    ExportReadingPdfAsked(nullptr, w.platform, reading);
    QCOMPARE(QFileInfo(w.platform.saveStartPaths.last()).absolutePath(), home.filePath(u"Readings"_s));

    // Printed to a file: told like an export.
    w.platform.messages.clear();
    const QString printed = home.filePath(u"Documents/printed.pdf"_s);
    QVERIFY(printToFile(printed, w.platform, reading));
    QCOMPARE(w.platform.messageTexts(), QStringList{u"The reading was printed to %1."_s.arg(printed)});
    QVERIFY(pageCount(printed) >= 1);
    QCOMPARE(QDir(w.platform.documents).entryList(QDir::Files), QStringList{u"printed.pdf"_s});
}

QTEST_MAIN(TestReadingSheet)
#include "tst_readingsheet.moc"
