#pragma once
#include "core/reading/richtext.h"

#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

class QTextBlock;
class QTextDocument;

namespace kesto {

// The reading display's rich-text operations over a QTextEdit. The document keeps one
// paragraph per line; text() and the caret present the paragraph breaks as CR LF, two
// characters each. A paragraph made only of underlined blanks is drawn as a horizontal rule
// across the box, since Qt draws no underline under blanks at the end of a wrapped line.
// When the QTextEdit is gone every operation does nothing.
//
// Writes can be gathered into one change: between beginBatch() and endBatch() they go to an
// off-screen copy of the document, which then replaces the box's content at once. The box
// lays its text out once, from the top, instead of after every insertion, and a long text
// is laid out further down in the background while the top is already shown.
class TextEditRichText final : public RichTextBox
{
public:
    explicit TextEditRichText(QTextEdit *edit);
    ~TextEditRichText() override;

    QString text() const override;
    int caret() const override;
    void setCaret(int position) override;
    void insert(const QString &text) override;
    void setBold(bool on) override;
    void setUnderline(bool on) override;
    void setAlignment(Alignment alignment) override;

    QTextEdit *edit() const { return m_edit; }

    // Starts gathering writes off screen; nested calls join the batch already open.
    void beginBatch();
    // Sets the gathered text, formats and caret into the box in one change. The box shows the
    // caret as usual; where it stands decides how much is laid out at once.
    void endBatch();

    // The caret and selection of the document written to, for edits beyond the report's own.
    QTextCursor textCursor() const;
    void setTextCursor(const QTextCursor &cursor);

    // A batch for the length of a scope.
    class Batch
    {
    public:
        explicit Batch(TextEditRichText &box) : m_box(box) { m_box.beginBatch(); }
        ~Batch() { m_box.endBatch(); }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        TextEditRichText &m_box;
    };

    // Whether a paragraph shows as a separator rule.
    static bool isRuleBlock(const QTextBlock &block);

private:
    void insertParagraphBreak(QTextCursor &cursor, const QTextCharFormat &format);
    void updateRules(QTextDocument *doc, int firstBlock, int lastBlock);
    // The document written to: the off-screen copy during a batch, else the box's.
    QTextDocument *document() const;

    QPointer<QTextEdit> m_edit;
    std::unique_ptr<QTextDocument> m_batch;
    QTextCursor m_batchCursor;
    int m_batchDepth = 0;
    bool m_bold = false;
    bool m_underline = false;
};

} // namespace kesto
