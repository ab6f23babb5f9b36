#include "ui/journal/readingsheet.h"

#include "core/journal/journalmodel.h"
#include "core/journal/reportdocument.h"
#include "core/platform/filereplacement.h"
#include "core/platform/platform.h"
#include "core/platform/regularfile.h"
#include "core/reading/cardpicture.h"
#include "core/reading/deck.h"
#include "core/reading/laidreading.h"
#include "core/reading/layouts.h"
#include "core/rotation/cardturner.h"
#include "ui/widgets/designfont.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextTable>

#include <memory>

namespace kesto {

namespace {

const QColor kTableColour(0x1F, 0x4D, 0x36);
const QColor kNumberPlateColour(0x2E, 0x1F, 0x5E);
const QColor kNumberColour(0xF5, 0xD7, 0x6E);
// The number plate of a card box, at its top-left corner.
constexpr int kPlateWidth = kNumberPlateWidthTwips / kPictureTwipsPerPixel;
constexpr int kPlateHeight = kNumberPlateHeightTwips / kPictureTwipsPerPixel;
// The part of the page the card table may take at most.
constexpr double kCardTableShare = 0.6;

QString localTimeText(const QDateTime &time) { return QLocale().toString(time.toLocalTime(), QLocale::LongFormat); }

// Block groups of the report: each ends with a separator rule. A group is a position's
// block (or the banner, or the spread's description) and is kept on one page.
QList<QPair<int, int>> ruleGroups(const QTextDocument &document, int firstBlock)
{
    QList<QPair<int, int>> groups;
    int start = firstBlock;
    for (QTextBlock block = document.findBlockByNumber(firstBlock); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            groups.append({start, block.blockNumber()});
            start = block.blockNumber() + 1;
        }
    }
    if (start < document.blockCount())
        groups.append({start, document.blockCount() - 1});
    return groups;
}

void keepGroupsTogether(QTextDocument &document, int firstBlock, qreal pageHeight)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (const auto &[first, last] : ruleGroups(document, firstBlock)) {
        const QTextBlock head = document.findBlockByNumber(first);
        const QTextBlock tail = document.findBlockByNumber(last);
        const qreal top = layout->blockBoundingRect(head).top();
        const qreal bottom = layout->blockBoundingRect(tail).bottom();
        const bool split = int(top / pageHeight) != int((bottom - 1) / pageHeight);
        if (split && bottom - top < pageHeight * 0.9) {
            QTextBlockFormat format = head.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(head).setBlockFormat(format);
        }
    }
}

// The separator lines are blanks in a paragraph that draws a rule; on paper the rule is
// all that shows, so the sheet's copy keeps the rule and leaves out the blanks.
void clearRuleBlanks(QTextDocument &report)
{
    for (QTextBlock block = report.begin(); block.isValid(); block = block.next()) {
        if (!block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            continue;
        if (block.text().trimmed().isEmpty() && block.length() > 1) {
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
}

void insertPlain(QTextCursor &cursor, const QString &text, const QTextCharFormat &format)
{
    // Plain text, never markup; control characters as blanks.
    cursor.insertText(OneLine(text), format);
}

} // namespace

QPageSize::PageSizeId LocalePaperSize(const QLocale &locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

namespace {

// The pictures a printed or exported sheet shows: the twice-size ones.
constexpr qreal kSheetPictureRatio = 2.0;

// A finished reading's card table ready to paint: each card's picture, turned as it lay,
// at its place in pixels of the plain pictures' own size. The pictures may be the larger
// ones (their device pixel ratio says so); they paint at the same size, only sharper.
struct CardTablePieces
{
    struct Card
    {
        QPoint at;
        QImage picture;
        int number = 0;
    };
    QSize size;
    QList<Card> cards;
};

CardTablePieces cardTablePieces(Platform &platform, const JournalReading &reading, qreal pictureRatio,
                                const QString &pictureFolder)
{
    CardTablePieces pieces;
    CurrentReading cast;
    reading.restoreInto(cast);
    const LaidReading laid = LayReading(cast);
    if (laid.extentTwips.isNull() || laid.cards.isEmpty())
        return pieces;
    const QRect bounds = laid.extentTwips;
    const int margin = 10;
    pieces.size = QSize(bounds.width() / kPictureTwipsPerPixel + 2 * margin,
                        bounds.height() / kPictureTwipsPerPixel + 2 * margin);
    CardTurner turner;
    for (const LaidCard &laidCard : laid.cards) {
        if (!laidCard.originTwips)
            continue;
        CardTablePieces::Card card;
        const QPoint offset = *laidCard.originTwips - bounds.topLeft();
        card.at = QPoint(offset.x() / kPictureTwipsPerPixel + margin, offset.y() / kPictureTwipsPerPixel + margin);
        card.number = laidCard.position;
        card.picture = pictureFolder.isEmpty()
            ? LoadCardPicture(platform, laidCard.card, pictureRatio)
            : ReadPictureForRatio(CardPicturePath(pictureFolder, laidCard.card), pictureRatio);
        if (!card.picture.isNull() && laidCard.angle != CardAngle::Upright) {
            turner.sourcePicture = card.picture;
            card.picture = turner.turn(Degrees(laidCard.angle), [] {});
        }
        pieces.cards.append(card);
    }
    return pieces;
}

// Paints the table into the rectangle, scaled to it: on a PDF each picture stays a picture
// of its own size, the table's colour a filled shape.
void paintCardTable(QPainter &painter, const CardTablePieces &pieces, const QRectF &target)
{
    if (pieces.size.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / pieces.size.width(), target.height() / pieces.size.height());
    painter.fillRect(QRect(QPoint(0, 0), pieces.size), kTableColour);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont numberFont = numberPlateFont();
    numberFont.setPixelSize(18);
    painter.setFont(numberFont);
    for (const CardTablePieces::Card &card : pieces.cards) {
        if (!card.picture.isNull())
            painter.drawImage(card.at, card.picture);
        const QRect plate(card.at, QSize(kPlateWidth, kPlateHeight));
        painter.fillRect(plate, kNumberPlateColour);
        painter.setPen(kNumberColour);
        painter.drawText(plate, Qt::AlignCenter, QString::number(card.number));
    }
    painter.restore();
}

constexpr int kCardTableObject = QTextFormat::UserObject + 1;

// The card table as an object of the sheet's text: laid out like a picture, painted from
// its pieces when the page is drawn.
class CardTableObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    CardTableObject(CardTablePieces pieces, QSizeF size) : m_pieces(std::move(pieces)), m_size(size) {}

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return m_size; }
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &) override
    {
        paintCardTable(*painter, m_pieces, rect);
    }

private:
    CardTablePieces m_pieces;
    QSizeF m_size;
};

} // namespace

QImage DrawCardTable(Platform &platform, const JournalReading &reading, const QString &pictureFolder)
{
    const CardTablePieces pieces = cardTablePieces(platform, reading, 1.0, pictureFolder);
    if (pieces.size.isEmpty())
        return QImage();
    QImage table(pieces.size, QImage::Format_RGB32);
    QPainter painter(&table);
    paintCardTable(painter, pieces, QRectF(QPointF(0, 0), pieces.size));
    return table;
}

QString ReadingSheetTitle(const JournalReading &reading)
{
    const QString name = OneLine(reading.strName).trimmed();
    const QString date = QLocale().toString(reading.keptAt.toLocalTime(), QLocale::ShortFormat);
    return name.isEmpty() ? QStringLiteral("Kesto reading, %1").arg(date)
                          : QStringLiteral("Kesto reading for %1, %2").arg(name, date);
}

QString SuggestedPdfName(const JournalReading &reading)
{
    QString name = OneLine(reading.strName).trimmed();
    // Only what every file system takes.
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char(' ');
    name = name.simplified().replace(QLatin1Char(' '), QLatin1Char('-')).left(40);
    const QString date = reading.keptAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    return QStringLiteral("Kesto-reading-") + (name.isEmpty() ? QString() : name + QLatin1Char('-')) + date
        + QStringLiteral(".pdf");
}

namespace {

// The sheet is laid out once, on a page measured in dots of 1/300 inch, whatever it is then
// painted on: a printer, the print preview and a PDF file get the same pages, with every
// line at the same place on the page. The lengths in the text's formats (margins, padding)
// are in the layout's own unit, 1/96 inch, which it converts to these dots.
constexpr int kSheetDpi = 300;

// A picture that lends the layout its resolution: only its metrics are used.
QImage sheetLayoutDevice()
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(kSheetDpi / 0.0254));
    device.setDotsPerMeterY(qRound(kSheetDpi / 0.0254));
    return device;
}

// A hair of letter spacing: the text is set letter by letter, without ligatures, so that a
// PDF viewer's search and copy see "ff" as the two letters typed, not one joined glyph. The
// spacing is far below anything that shows, and scripts that join their letters (Arabic)
// keep them joined.
void spellOut(QFont &font) { font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02); }

void spellOutEverywhere(QTextDocument &document)
{
    QTextCharFormat spaced;
    spaced.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    spaced.setFontLetterSpacing(0.02);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(spaced);
}

} // namespace

int PaintReadingSheet(QPagedPaintDevice &device, Platform &platform, const JournalReading &reading,
                      const QString &pictureFolder)
{
    const QRectF paper = device.pageLayout().paintRect(QPageLayout::Inch);
    if (paper.isEmpty() || device.logicalDpiX() <= 0 || device.logicalDpiY() <= 0)
        return 0;
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    QImage layoutDevice = sheetLayoutDevice();
    const qreal dpi = kSheetDpi;
    const qreal width = paper.width() * kSheetDpi;
    const qreal footer = dpi * 0.4;
    const qreal pageHeight = paper.height() * kSheetDpi - footer;
    // Block gaps, as the layout's 1/96 inch: about 8 mm.
    const qreal gap = 30;

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&layoutDevice);
    // Widths from the fonts' own design, not from glyphs fitted to a screen's pixels.
    document.setUseDesignMetrics(true);
    document.setDocumentMargin(0);
    QFont body = designFont(10);
    spellOut(body);
    document.setDefaultFont(body);
    document.setPageSize(QSizeF(width, pageHeight));

    QTextCursor cursor(&document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat heading = bold;
    heading.setFontPointSize(18);

    // The program's name and the time of the reading.
    cursor.insertText(QStringLiteral("Kesto"), heading);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Tarot reading of ") + localTimeText(reading.keptAt), plain);

    // The querent.
    QTextTableFormat tableFormat;
    tableFormat.setBorder(0);
    tableFormat.setCellPadding(2);
    tableFormat.setTopMargin(gap);
    const std::pair<QString, QString> details[] = {
        {QStringLiteral("Name"), reading.strName},       {QStringLiteral("Date of Birth"), reading.strDOB},
        {QStringLiteral("Country"), reading.strCountry}, {QStringLiteral("Question"), reading.strQ},
        {QStringLiteral("Spread"), reading.startedByOwnDeck == FlagTrue
                                       ? reading.spreadName + QStringLiteral(", laid from the reader's own deck")
                                       : reading.spreadName},
    };
    QTextTable *table = cursor.insertTable(int(std::size(details)), 2, tableFormat);
    for (int row = 0; row < int(std::size(details)); ++row) {
        QTextCursor cell = table->cellAt(row, 0).firstCursorPosition();
        cell.insertText(details[row].first, bold);
        cell = table->cellAt(row, 1).firstCursorPosition();
        insertPlain(cell, details[row].second, plain);
    }
    cursor.movePosition(QTextCursor::End);

    // The cards in the spread's pattern, as large as the page allows.
    // On paper the table is a few inches wide: the larger pictures keep the cards sharp there.
    CardTablePieces pieces = cardTablePieces(platform, reading, kSheetPictureRatio, pictureFolder);
    std::unique_ptr<CardTableObject> tableObject;
    if (!pieces.size.isEmpty()) {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        centred.setTopMargin(gap);
        centred.setBottomMargin(gap);
        cursor.insertBlock(centred);
        const qreal scale = std::min(width / pieces.size.width(), pageHeight * kCardTableShare / pieces.size.height());
        const QSizeF size(pieces.size.width() * scale, pieces.size.height() * scale);
        tableObject = std::make_unique<CardTableObject>(std::move(pieces), size);
        document.documentLayout()->registerHandler(kCardTableObject, tableObject.get());
        QTextCharFormat object;
        object.setObjectType(kCardTableObject);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    }

    // The report as it was written.
    QTextDocument report;
    DecodeReport(reading.report, report);
    clearRuleBlanks(report);
    cursor.insertBlock(QTextBlockFormat(), plain);
    const int reportStart = cursor.blockNumber();
    cursor.insertFragment(QTextDocumentFragment(&report));

    // What happened afterwards, by date, below the report.
    if (!reading.followUps.isEmpty()) {
        cursor.movePosition(QTextCursor::End);
        QTextBlockFormat spaced;
        spaced.setTopMargin(gap);
        cursor.insertBlock(spaced);
        cursor.insertText(QStringLiteral("Follow-ups"), bold);
        QTextTable *followUps = cursor.insertTable(int(reading.followUps.size()), 2, tableFormat);
        followUps->format().setTopMargin(0);
        for (int row = 0; row < reading.followUps.size(); ++row) {
            const JournalFollowUp &followUp = reading.followUps[row];
            QTextCursor cell = followUps->cellAt(row, 0).firstCursorPosition();
            cell.insertText(QLocale().toString(followUp.date, QLocale::ShortFormat), bold);
            cell = followUps->cellAt(row, 1).firstCursorPosition();
            insertPlain(cell, followUp.text, plain);
        }
        cursor.movePosition(QTextCursor::End);
    }
    spellOutEverywhere(document);

    keepGroupsTogether(document, reportStart, pageHeight);

    const int pages = document.pageCount();
    QFont footerFont(body);
    footerFont.setPointSizeF(8);
    QTextOption footerOption(Qt::AlignCenter);
    footerOption.setUseDesignMetrics(true);
    // From the sheet's dots to the device's. The device starts its pages at the margins
    // rounded to its own pixels; the sheet starts at the margins themselves.
    const qreal toDeviceX = device.logicalDpiX() / dpi;
    const qreal toDeviceY = device.logicalDpiY() / dpi;
    const QPointF origin = QPointF(paper.left() * device.logicalDpiX(), paper.top() * device.logicalDpiY())
        - QPointF(device.pageLayout().paintRectPixels(device.logicalDpiX()).topLeft());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        painter.save();
        painter.translate(origin);
        painter.scale(toDeviceX, toDeviceY);
        painter.save();
        painter.setClipRect(QRectF(0, 0, width, pageHeight));
        painter.translate(0, -page * pageHeight);
        // The layout moves a line that would cross the page's lower edge to the top of the
        // next page, so every line lies on one page. Only those are drawn: a line that starts
        // right at the lower edge would otherwise be drawn here too, out of sight below the
        // page's text but there for copy and search.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * pageHeight + 1, width, pageHeight - 2);
        document.documentLayout()->draw(&painter, context);
        painter.restore();

        QTextLayout number(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages), footerFont, &layoutDevice);
        number.setTextOption(footerOption);
        number.beginLayout();
        QTextLine line = number.createLine();
        line.setLineWidth(width);
        number.endLayout();
        painter.setPen(Qt::black);
        number.draw(&painter, QPointF(0, pageHeight + (footer - line.height()) / 2));
        painter.restore();
    }
    painter.end();
    return pages;
}

namespace {

const QString kSettingsSection = QStringLiteral("Journal");
const QString kPdfFolderKey = QStringLiteral("PdfFolder");

QString shownPath(const QString &path) { return QDir::toNativeSeparators(path); }

// A PDF is whole when it ends with its cross-reference table's address, "%%EOF" after it, and
// the table stands at that address: a file cut short anywhere lacks one or the other.
bool isWholePdf(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return false;
    const qint64 size = file.size();
    if (size < 64 || !file.seek(std::max<qint64>(0, size - 1024)))
        return false;
    const QByteArray tail = file.readAll().trimmed();
    if (!tail.endsWith("%%EOF"))
        return false;
    const qsizetype mark = tail.lastIndexOf("startxref");
    if (mark < 0)
        return false;
    bool number = false;
    const qint64 table = tail.mid(mark + 9, tail.size() - 5 - mark - 9).trimmed().toLongLong(&number);
    return number && table > 0 && table < size && file.seek(table) && file.read(4) == "xref";
}


// Once the sheet is painted into the new file: whole and on disk, it takes the target's place.
bool finishSheetFile(FileReplacement &file, int pages, QString *trouble)
{
    if (pages > 0 && !isWholePdf(file.writingPath()))
        file.abandonIncomplete();
    if (pages > 0 && file.trouble() == FileReplacement::Trouble::None && file.commit())
        return true;
    if (trouble)
        *trouble = pages > 0 || file.trouble() != FileReplacement::Trouble::None
            ? file.troubleText()
            : QStringLiteral("The sheet could not be drawn.");
    return false;
}

// The folder a save dialog for the sheet starts in: the last one used, else the documents.
QString sheetFolder(Platform &platform)
{
    const QString last = platform.readSetting(kSettingsSection, kPdfFolderKey);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return platform.documentsFolder();
}

void rememberSheetFolder(Platform &platform, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        platform.writeSetting(kSettingsSection, kPdfFolderKey, folder);
}

} // namespace

bool ExportReadingPdf(const QString &path, Platform &platform, const JournalReading &reading, QString *trouble,
                      const QString &pictureFolder)
{
    FileReplacement file(path);
    if (!file.begin()) {
        if (trouble)
            *trouble = file.troubleText();
        return false;
    }
    int pages = 0;
    {
        QPdfWriter writer(file.writingPath());
        writer.setTitle(ReadingSheetTitle(reading));
        writer.setCreator(QStringLiteral("Kesto"));
        writer.setResolution(300);
        writer.setPageSize(QPageSize(LocalePaperSize()));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pages = PaintReadingSheet(writer, platform, reading, pictureFolder);
    }
    return finishSheetFile(file, pages, trouble);
}

void ExportReadingPdfAsked(QWidget *, Platform &platform, const JournalReading &reading, const QString &pictureFolder)
{
    const QString path = platform.chooseFileToSave(QStringLiteral("Export as PDF"), QStringLiteral("PDF files (*.pdf)"),
                                                   QDir(sheetFolder(platform)).filePath(SuggestedPdfName(reading)));
    if (path.isEmpty())
        return;
    rememberSheetFolder(platform, path);
    QString trouble;
    if (!ExportReadingPdf(path, platform, reading, &trouble, pictureFolder)) {
        platform.message(QStringLiteral("The reading could not be saved as %1.").arg(shownPath(path))
                             + QLatin1Char('\r') + trouble,
                         MessageIcon::Error);
        return;
    }
    platform.message(QStringLiteral("The reading was saved as %1.").arg(shownPath(path)), MessageIcon::Information);
}

void PrepareSheetPrinter(QPrinter &printer, const JournalReading &reading)
{
    printer.setDocName(ReadingSheetTitle(reading));
    printer.setCreator(QStringLiteral("Kesto"));
    printer.setPageSize(QPageSize(LocalePaperSize()));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

bool PrintReadingSheet(QPrinter &printer, Platform &platform, const JournalReading &reading,
                       const QString &pictureFolder)
{
    // The preview draws into pictures of its own; what it shows is printed later.
    const bool preview = printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
    const QString target = printer.outputFileName();
    if (preview || target.isEmpty()) {
        if (PaintReadingSheet(printer, platform, reading, pictureFolder) > 0)
            return true;
        if (!preview)
            platform.message(QStringLiteral("The reading could not be printed."), MessageIcon::Error);
        return false;
    }
    // Printing to a file: written beside it as an export is, the printer's own settings kept.
    FileReplacement file(target);
    QString trouble;
    bool printed = false;
    if (!file.begin()) {
        trouble = file.troubleText();
    } else {
        printer.setOutputFileName(file.writingPath());
        const int pages = PaintReadingSheet(printer, platform, reading, pictureFolder);
        printer.setOutputFileName(target);
        printed = finishSheetFile(file, pages, &trouble);
    }
    if (!printed) {
        platform.message(QStringLiteral("The reading could not be printed to %1.").arg(shownPath(target))
                             + QLatin1Char('\r') + trouble,
                         MessageIcon::Error);
        return false;
    }
    rememberSheetFolder(platform, target);
    platform.message(QStringLiteral("The reading was printed to %1.").arg(shownPath(target)), MessageIcon::Information);
    return true;
}

void PrintReadingWithPreview(QWidget *parent, Platform &platform, const JournalReading &reading,
                             const QString &pictureFolder)
{
    QPrinter printer(QPrinter::HighResolution);
    PrepareSheetPrinter(printer, reading);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("dlgPrintPreview"));
    preview.setWindowTitle(QStringLiteral("Print Reading"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&platform, &reading, &pictureFolder](QPrinter *target) {
                         PrintReadingSheet(*target, platform, reading, pictureFolder);
                     });
    preview.exec();
}

} // namespace kesto

#include "readingsheet.moc"
