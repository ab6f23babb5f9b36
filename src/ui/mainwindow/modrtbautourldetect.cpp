#include "ui/mainwindow/modrtbautourldetect.h"

#include "core/online/textlinks.h"
#include "core/platform/platform.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

namespace kesto {

namespace {

// Shows the links of every block underlined in the link colour. The formats live in the
// layout only: the document's text and its own character formats stay as they are.
class LinkHighlighter : public QSyntaxHighlighter
{
public:
    LinkHighlighter(QTextDocument *document, const QColor &colour, QObject *parent)
        : QSyntaxHighlighter(parent),
          m_colour(colour)
    {
        setDocument(document);
        // setDocument only schedules the first pass; the links show at once.
        rehighlight();
    }

protected:
    void highlightBlock(const QString &text) override
    {
        const QList<DetectedLink> links = FindLinks(text);
        for (const DetectedLink &link : links) {
            QTextCharFormat format;
            format.setFontUnderline(true);
            format.setForeground(m_colour);
            setFormat(int(link.start), int(link.length), format);
        }
    }

private:
    QColor m_colour;
};

// Serves one rich-text box: the highlighter for the look, and a watch on the box's viewport
// for left-button presses on a link. It lives as a child of the box, so detection ends by
// itself if the box goes away.
class UrlDetector : public QObject
{
public:
    UrlDetector(Platform &platform, QTextEdit *richText) : QObject(richText), m_platform(platform), m_richText(richText)
    {
        new LinkHighlighter(richText->document(), richText->palette().color(QPalette::Link), this);
        // The watch ends with this object: Qt drops a destroyed event filter by itself.
        richText->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a left-button press opens a link; everything reaches the box unchanged.
        if (event->type() == QEvent::MouseButtonPress && m_richText && watched == m_richText->viewport()) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                const QString link = linkAt(mouse->position().toPoint());
                if (!link.isEmpty() && IsOpenableLink(link))
                    m_platform.openAddress(link);
            }
        }
        return false;
    }

private:
    // The link under a point of the viewport, or an empty text.
    QString linkAt(const QPoint &viewportPoint) const
    {
        QTextDocument *document = m_richText->document();
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        const QPointF point(viewportPoint.x() + m_richText->horizontalScrollBar()->value(),
                            viewportPoint.y() + m_richText->verticalScrollBar()->value());
        const int position = layout->hitTest(point, Qt::FuzzyHit);
        if (position < 0)
            return {};
        const QTextBlock block = document->findBlock(position);
        const QTextLayout *textLayout = block.layout();
        if (!block.isValid() || !textLayout)
            return {};
        const QPointF local = point - layout->blockBoundingRect(block).topLeft();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            if (local.y() < line.y() || local.y() >= line.y() + line.height())
                continue;
            if (local.x() < line.x() || local.x() >= line.x() + line.naturalTextWidth())
                return {};
            const int index = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
            const QString text = block.text();
            const QList<DetectedLink> links = FindLinks(text);
            for (const DetectedLink &link : links) {
                if (index >= link.start && index < link.start + link.length)
                    return text.mid(link.start, link.length);
            }
            return {};
        }
        return {};
    }

    Platform &m_platform;
    QPointer<QTextEdit> m_richText;
};

// The one box served in this process; detection is on while it exists.
QPointer<UrlDetector> g_detector;

} // namespace

void EnableUrlDetection(Platform &platform, QTextEdit *richText)
{
    if (g_detector || !richText)
        return;
    g_detector = new UrlDetector(platform, richText);
}

void DisableUrlDetection()
{
    if (!g_detector)
        return;
    delete g_detector.data();
    g_detector.clear();
}

bool IsUrlDetectionOn() { return !g_detector.isNull(); }

} // namespace kesto
