/*
 * Turns a QTextDocument into compact JSON and back, keeping each paragraph's alignment and
 * trailing horizontal ruler width, and each fragment's text, font weight and underline.
 * EncodeReport walks the blocks and their fragments. DecodeReport rebuilds them through one cursor
 * inside a single edit block, and both rely on the shared key strings below. AppendFollowUps
 * writes a heading and one paragraph per follow-up after the last block.
 */
#include "core/journal/reportdocument.h"

#include "core/journal/journalmodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace kesto {

namespace {

// Keys of the stored JSON, shared by the encoder and the decoder; changing one makes reports
// already kept decode without that field.
const QString kBlocks = QStringLiteral("blocks");
const QString kAlign = QStringLiteral("align");
const QString kRule = QStringLiteral("rule");
const QString kRuns = QStringLiteral("runs");
const QString kWeight = QStringLiteral("weight");
const QString kUnderline = QStringLiteral("underline");
const QString kText = QStringLiteral("text");

// Weight is written only when the fragment sets it explicitly, and underline only when it is on,
// so a plain run carries just its text; other character properties such as italic or colour are
// not kept.
QJsonObject charFormatObject(const QTextCharFormat &format)
{
    QJsonObject object;
    if (format.hasProperty(QTextFormat::FontWeight))
        object.insert(kWeight, format.fontWeight());
    if (format.fontUnderline())
        object.insert(kUnderline, true);
    return object;
}

// A missing weight leaves the property unset, while underline is always set, false when absent.
QTextCharFormat charFormatFrom(const QJsonObject &object)
{
    QTextCharFormat format;
    if (object.contains(kWeight))
        format.setFontWeight(object.value(kWeight).toInt());
    format.setFontUnderline(object.value(kUnderline).toBool());
    return format;
}

} // namespace

QByteArray EncodeReport(const QTextDocument &document)
{
    QJsonArray blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        QJsonObject object;
        // Stored as the integer value of the Qt::Alignment flags.
        object.insert(kAlign, int(format.alignment()));
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            const QTextLength width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
            // The rule becomes a pair [length type, raw value]; DecodeReport restores it only from
            // exactly two elements.
            object.insert(kRule, QJsonArray{int(width.type()), width.rawValue()});
        }
        QJsonArray runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QJsonObject run = charFormatObject(fragment.charFormat());
            run.insert(kText, fragment.text());
            runs.append(run);
        }
        object.insert(kRuns, runs);
        blocks.append(object);
    }
    return QJsonDocument(QJsonObject{{kBlocks, blocks}}).toJson(QJsonDocument::Compact);
}

bool DecodeReport(const QByteArray &report, QTextDocument &document)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(report, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return false;
    // A missing or non-array blocks value yields an empty array, so decoding fails here before the
    // document is touched.
    const QJsonArray blocks = json.object().value(kBlocks).toArray();
    if (blocks.isEmpty())
        return false;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    bool first = true;
    for (const QJsonValue &value : blocks) {
        const QJsonObject object = value.toObject();
        QTextBlockFormat format;
        format.setAlignment(Qt::Alignment(object.value(kAlign).toInt()));
        const QJsonArray rule = object.value(kRule).toArray();
        if (rule.size() == 2)
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                               QTextLength(QTextLength::Type(rule.at(0).toInt()), rule.at(1).toDouble()));
        // A fresh document already has one empty block, so the first stored block reformats it;
        // inserting instead would leave an empty paragraph on top.
        if (first)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        first = false;
        for (const QJsonValue &runValue : object.value(kRuns).toArray()) {
            const QJsonObject run = runValue.toObject();
            cursor.insertText(run.value(kText).toString(), charFormatFrom(run));
        }
    }
    cursor.endEditBlock();
    return true;
}

void AppendFollowUps(const QList<JournalFollowUp> &followUps, QTextDocument &document)
{
    if (followUps.isEmpty())
        return;
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Two new blocks, both with an empty character format: the first stays empty as a gap below
    // the report, and the second takes the heading.
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertText(QStringLiteral("Follow-ups"), bold);
    for (const JournalFollowUp &followUp : followUps) {
        cursor.insertBlock(QTextBlockFormat(), plain);
        // Follow-ups are written in the order given, each date in the locale's short format.
        cursor.insertText(QLocale().toString(followUp.date, QLocale::ShortFormat) + QStringLiteral(": "), bold);
        // One paragraph each: the text's own line breaks shown as blanks.
        cursor.insertText(OneLine(followUp.text), plain);
    }
}

} // namespace kesto
