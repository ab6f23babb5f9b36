#pragma once
#include "core/journal/journalstore.h"

#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QString>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace kesto {

class Platform;

// The paper of the user's locale: Letter where US measures are used, A4 elsewhere.
QPageSize::PageSizeId LocalePaperSize(const QLocale &locale = QLocale());

// The card table of a finished reading drawn as one picture at the pictures' own size: each
// card where its layout puts it, turned as it lay (the crossing card a quarter turn, the
// reversed cards upside down) by the card table's rotation, each with its number.
//
// Every function here takes the card pictures from pictureFolder, laid out as the program
// folder is (cards/r<id>.jpg): the folder of the deck the reading was cast with
// (Session::pictureFolderOf); empty for the program folder's own pictures.
QImage DrawCardTable(Platform &platform, const JournalReading &reading, const QString &pictureFolder = QString());

// The sheet a reader hands a querent, painted onto a printer or a PDF: the program's name,
// the date and time, the querent's details and question, the spread's name, the cards in
// the spread's pattern scaled to fit the page, then the report with its headings and rules,
// then the follow-ups by date, page numbers below, and no position's block split over two
// pages where it fits on one.
// The sheet is laid out the same way whatever the device and its resolution, so a printer,
// its preview and a PDF file show the same pages with everything at the same place; its
// text is set without ligatures, so that what a PDF holds is the text as written.
// Gives the number of pages, 0 when nothing could be painted.
int PaintReadingSheet(QPagedPaintDevice &device, Platform &platform, const JournalReading &reading,
                      const QString &pictureFolder = QString());

// "Kesto reading" with the querent and the date: the PDF's title.
QString ReadingSheetTitle(const JournalReading &reading);
// A file name for the sheet, made of the querent's name and the date.
QString SuggestedPdfName(const JournalReading &reading);

// Writes the sheet as a PDF file on the locale's paper, beside the path first and in its place
// once whole; false when it cannot be written, with what went wrong in `trouble`. A file
// already at the path is kept as it was unless the new one is whole.
bool ExportReadingPdf(const QString &path, Platform &platform, const JournalReading &reading,
                      QString *trouble = nullptr, const QString &pictureFolder = QString());
// Asks where to save the sheet (starting in the folder used last, else the documents folder),
// saves it, and tells the user where it went or what went wrong.
void ExportReadingPdfAsked(QWidget *parent, Platform &platform, const JournalReading &reading,
                           const QString &pictureFolder = QString());
// Names the printer's document after the reading and sets the locale's paper and the margins.
void PrepareSheetPrinter(QPrinter &printer, const JournalReading &reading);
// Paints the sheet for the printer: into its preview, onto paper, or into the file it prints
// to, which is written as an export is and told to the user as an export is.
bool PrintReadingSheet(QPrinter &printer, Platform &platform, const JournalReading &reading,
                       const QString &pictureFolder = QString());
// The print dialog's preview of the sheet, from which the user prints it.
void PrintReadingWithPreview(QWidget *parent, Platform &platform, const JournalReading &reading,
                             const QString &pictureFolder = QString());

} // namespace kesto
