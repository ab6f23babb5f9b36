#include "ui/mainwindow/texteditrichtext.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace kesto {

namespace {

// The offset in CR LF terms of a block's first character: every earlier paragraph break
// counts twice there and once in the document.
int textOffsetOfBlock(const QTextBlock &block) { return block.position() + block.blockNumber(); }

// A paragraph of underlined blanks only (at least one).
bool underlinedBlanksOnly(const QTextBlock &block)
{
    const QString text = block.text();
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid() && !fragment.charFormat().fontUnderline())
            return false;
    }
    return true;
}

// Whether a text would need at least twice the box's height, reckoned from its length and
// paragraphs in average characters of the box's font, without laying it out.
bool clearlyTallerThanBox(const QTextDocument &doc, const QTextEdit &edit)
{
    const QFontMetrics metrics(doc.defaultFont());
    const int width = qMax(1, edit.viewport()->width());
    const qint64 lines = qint64(doc.characterCount()) * metrics.averageCharWidth() / width + doc.blockCount();
    return lines * metrics.lineSpacing() > 2 * qint64(edit.viewport()->height());
}

} // namespace

TextEditRichText::TextEditRichText(QTextEdit *edit) : m_edit(edit) {}

TextEditRichText::~TextEditRichText() = default;

QTextDocument *TextEditRichText::document() const { return m_batch ? m_batch.get() : m_edit->document(); }

QTextCursor TextEditRichText::textCursor() const { return m_batch ? m_batchCursor : m_edit->textCursor(); }

void TextEditRichText::setTextCursor(const QTextCursor &cursor)
{
    if (m_batch)
        m_batchCursor = cursor;
    else
        m_edit->setTextCursor(cursor);
}

void TextEditRichText::beginBatch()
{
    if (m_batchDepth++ > 0 || !m_edit)
        return;
    m_batch.reset(m_edit->document()->clone());
    const QTextCursor shown = m_edit->textCursor();
    m_batchCursor = QTextCursor(m_batch.get());
    m_batchCursor.setPosition(shown.anchor());
    m_batchCursor.setPosition(shown.position(), QTextCursor::KeepAnchor);
}

void TextEditRichText::endBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    const std::unique_ptr<QTextDocument> batch = std::move(m_batch);
    const QTextCursor written = m_batchCursor;
    m_batchCursor = QTextCursor();
    if (!m_edit || !batch)
        return;

    // Emptying the document and filling it again within one edit block makes one change
    // that covers the whole document, which the box lays out from the top in steps.
    QTextDocument *doc = m_edit->document();
    QTextCursor target(doc);
    target.beginEditBlock();
    doc->clear();
    // A text clearly taller than the box goes in with the vertical scroll bar already standing,
    // so that it is laid out at the width it is shown at, not once without the bar and again
    // with it; once the text is in, the bar stays only if the text needs it.
    const Qt::ScrollBarPolicy scrollBarPolicy = m_edit->verticalScrollBarPolicy();
    if (scrollBarPolicy == Qt::ScrollBarAsNeeded && clearlyTallerThanBox(*batch, *m_edit))
        m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    target.insertFragment(QTextDocumentFragment(batch.get()));
    target.endEditBlock();
    m_edit->setVerticalScrollBarPolicy(scrollBarPolicy);

    QTextCursor caret(doc);
    caret.setPosition(written.anchor());
    caret.setPosition(written.position(), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(caret);
}

QString TextEditRichText::text() const
{
    if (!m_edit)
        return {};
    QString result;
    const QTextDocument *doc = document();
    result.reserve(doc->characterCount() + doc->blockCount());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin())
            result += QStringLiteral("\r\n");
        result += block.text();
    }
    return result;
}

int TextEditRichText::caret() const
{
    if (!m_edit)
        return 0;
    const int position = textCursor().selectionStart();
    const QTextBlock block = document()->findBlock(position);
    return block.isValid() ? position + block.blockNumber() : position;
}

void TextEditRichText::setCaret(int position)
{
    // A negative offset is refused, as the original box refuses it; the caret stays put.
    if (!m_edit || position < 0)
        return;
    const QTextDocument *doc = document();
    int documentPosition = doc->characterCount() - 1; // beyond the text: the end
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int start = textOffsetOfBlock(block);
        if (position < start) {
            // Between the CR and the LF of the previous break: before that break.
            documentPosition = block.position() - 1;
            break;
        }
        if (position <= start + block.length() - 1) {
            documentPosition = block.position() + (position - start);
            break;
        }
    }
    QTextCursor moved = textCursor();
    moved.setPosition(documentPosition);
    setTextCursor(moved);
}

void TextEditRichText::insert(const QString &text)
{
    if (!m_edit)
        return;
    QTextCharFormat format;
    format.setFontWeight(m_bold ? QFont::Bold : QFont::Normal);
    format.setFontUnderline(m_underline);

    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    const int firstBlock = cursor.blockNumber();

    // CR LF, a lone CR or a lone LF each start a new paragraph.
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        if (i > runStart)
            cursor.insertText(text.mid(runStart, i - runStart), format);
        insertParagraphBreak(cursor, format);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        runStart = i + 1;
    }
    if (runStart < text.size())
        cursor.insertText(text.mid(runStart), format);

    updateRules(cursor.document(), firstBlock, cursor.blockNumber());
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void TextEditRichText::insertParagraphBreak(QTextCursor &cursor, const QTextCharFormat &format)
{
    // The new paragraph keeps the alignment of the one it splits from, but not its rule:
    // whether a paragraph is a rule depends on its own text.
    QTextBlockFormat blockFormat = cursor.blockFormat();
    blockFormat.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    cursor.insertBlock(blockFormat, format);
}

void TextEditRichText::updateRules(QTextDocument *doc, int firstBlock, int lastBlock)
{
    for (int n = firstBlock; n <= lastBlock; ++n) {
        const QTextBlock block = doc->findBlockByNumber(n);
        if (!block.isValid())
            break;
        const bool rule = underlinedBlanksOnly(block);
        if (rule == isRuleBlock(block))
            continue;
        QTextBlockFormat blockFormat = block.blockFormat();
        if (rule)
            blockFormat.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                                    QTextLength(QTextLength::PercentageLength, 100));
        else
            blockFormat.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        QTextCursor(block).setBlockFormat(blockFormat);
    }
}

bool TextEditRichText::isRuleBlock(const QTextBlock &block)
{
    return block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

void TextEditRichText::setBold(bool on) { m_bold = on; }

void TextEditRichText::setUnderline(bool on) { m_underline = on; }

void TextEditRichText::setAlignment(Alignment alignment)
{
    if (!m_edit)
        return;
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(alignment == Alignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
    QTextCursor cursor = textCursor();
    cursor.mergeBlockFormat(blockFormat);
    setTextCursor(cursor);
}

} // namespace kesto
