/*
 * Builds the kesto: addresses of dictionary pages, and the self-contained HTML of an article page
 * and of the start page. Every address goes through pageUrl, which makes the path absolute and can
 * carry the address of a web page that could not be reached. Card facts come from the catalogue
 * name split into rank and suit, and from the traditional numbers of the majors. ArticlePageHtml
 * and StartPageHtml assemble their main part and pass it to document, which adds the policy, the
 * styles, the unreachable line and the header. Every text taken from an article or the catalogue
 * is HTML-escaped on the way.
 */
#include "core/dictionary/articlepage.h"

#include "core/dictionary/articlemarkup.h"
#include "core/reading/deck.h"

#include <QUrlQuery>
#include <algorithm>
#include <array>

namespace kesto {

namespace {

QUrl pageUrl(const QString &path, const QUrl &unreachable)
{
    QUrl url;
    url.setScheme(ArticleScheme());
    // An absolute path: the engine reads "kesto:card/0" in a page at "kesto:/article/x" as a
    // path relative to the page's own.
    url.setPath(u'/' + path);
    // The unreachable address is added only when it is valid and non-empty. It is percent-encoded
    // as a whole first, so its own '&', '=' or '#' stay inside the one "unreachable" query item.
    if (unreachable.isValid() && !unreachable.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("unreachable"),
                           QString::fromLatin1(QUrl::toPercentEncoding(unreachable.toString(QUrl::FullyEncoded))));
        url.setQuery(query);
    }
    return url;
}

} // namespace

QUrl StartPageUrl(const QUrl &unreachable) { return pageUrl(QStringLiteral("start"), unreachable); }

QUrl ArticleUrl(const QString &topic, const QUrl &unreachable)
{
    return pageUrl(QStringLiteral("article/") + topic, unreachable);
}

QUrl KeywordArticleUrl(const QString &keyword, const QUrl &unreachable)
{
    // Everything after "keyword/" is the keyword, "/" and all.
    return pageUrl(QStringLiteral("keyword/") + keyword, unreachable);
}

// Card picture addresses never carry an unreachable address.
QUrl CardPictureUrl(CardId id) { return pageUrl(QStringLiteral("card/") + QString::number(id), {}); }

// Only the scheme is compared; the path and the query are not looked at.
bool IsArticleUrl(const QUrl &url) { return url.scheme() == ArticleScheme(); }

namespace {

// The traditional numbers of the major arcana, by catalogue id.
constexpr std::array<int, kMajorArcanaCount> kMajorNumbers = {13, 9, 20, 11, 8, 14, 0, 7, 15, 4, 3,
                                                              12, 5, 2, 6, 1, 18, 17, 19, 16, 21, 10};
const QStringList &ranks()
{
    static const QStringList list = {
        QStringLiteral("Ace"),  QStringLiteral("Two"),  QStringLiteral("Three"), QStringLiteral("Four"),
        QStringLiteral("Five"), QStringLiteral("Six"),  QStringLiteral("Seven"), QStringLiteral("Eight"),
        QStringLiteral("Nine"), QStringLiteral("Ten"),  QStringLiteral("Page"),  QStringLiteral("Knight"),
        QStringLiteral("Queen"), QStringLiteral("King"),
    };
    return list;
}
const QStringList &suits()
{
    static const QStringList list = {QStringLiteral("Wands"), QStringLiteral("Cups"), QStringLiteral("Swords"),
                                     QStringLiteral("Pentacles")};
    return list;
}

// Greedy subtraction over the table: 14 gives X then IV, making "XIV", and 21 gives "XXI". Zero
// has no numeral and is written "0". The last {0, ""} entry is never used because of the value > 0
// test.
QString roman(int n)
{
    if (n == 0)
        return QStringLiteral("0");
    static const std::array<std::pair<int, const char *>, 6> parts = {
        {{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}, {0, ""}}};
    QString out;
    for (const auto &[value, letters] : parts) {
        while (value > 0 && n >= value) {
            out += QLatin1String(letters);
            n -= value;
        }
    }
    return out;
}

// A minor card's rank (0 = ace .. 13 = king) and suit (0 = wands .. 3 = pentacles).
std::pair<int, int> rankAndSuit(CardId id)
{
    // A name that is not "<rank> of <suit>" gives -1 for both. A part not found in ranks() or
    // suits() gives -1 for that part alone.
    const QStringList words = CardName(id).split(QStringLiteral(" of "));
    if (words.size() != 2)
        return {-1, -1};
    return {int(ranks().indexOf(words.at(0))), int(suits().indexOf(words.at(1)))};
}

} // namespace

CardFacts CardFactsOf(CardId id)
{
    CardFacts facts;
    if (!IsCatalogueCard(id))
        return facts;
    // Majors are the catalogue ids below kMajorArcanaCount. Their number is the roman form of the
    // traditional number from the table, not of the id.
    if (id < kMajorArcanaCount) {
        facts.number = roman(kMajorNumbers[size_t(id)]);
        facts.arcana = QStringLiteral("Major Arcana");
        return facts;
    }
    facts.arcana = QStringLiteral("Minor Arcana");
    const auto [rank, suit] = rankAndSuit(id);
    // Page to King (ranks 10 to 13) show the rank's name, and Ace to Ten show 1 to 10, so an ace
    // reads "1". A rank or suit of -1 leaves that fact empty, and cardHtml then skips its row.
    if (rank >= 10)
        facts.number = ranks().at(rank);
    else if (rank >= 0)
        facts.number = QString::number(rank + 1);
    if (suit >= 0)
        facts.suit = suits().at(suit);
    return facts;
}

int TraditionalOrder(CardId id)
{
    // Gives a sort key: majors by their traditional number, then minors suit by suit with fourteen
    // ranks each. The Three of Cups (rank 2, suit 1) gives kMajorArcanaCount + 16. Ids outside the
    // catalogue get 1000.
    if (!IsCatalogueCard(id))
        return 1000;
    if (id < kMajorArcanaCount)
        return kMajorNumbers[size_t(id)];
    const auto [rank, suit] = rankAndSuit(id);
    return kMajorArcanaCount + suit * 14 + rank;
}

QString UnreachableLineText() { return QStringLiteral("The web page could not be reached; Kesto's own article is shown instead."); }

QString TryAgainText() { return QStringLiteral("Try again"); }

namespace {

// The look of the sample entry page the screenshots show: a dark violet band for the title,
// serif text on warm paper. Sizes are relative, so the pages follow the browser's zoom.
const char *const kStyle = R"(
body { font-family: 'DejaVu Serif', serif; margin: 0; background: #fbf8f1; color: #222; }
header { background: #3b2a5a; color: #f5e9c8; padding: 14px 24px; }
header h1 { margin: 0; font-size: 1.625em; }
header p { margin: 4px 0 0; font-size: .8125em; opacity: .8; }
main { padding: 8px 24px 24px; max-width: 760px; }
h2 { color: #3b2a5a; font-size: 1.125em; border-bottom: 1px solid #d8cfe6; }
p, li, td, th { font-size: .875em; line-height: 1.5; }
a { color: #5a3a8a; }
.unreachable { margin: 0; padding: 6px 24px; background: #f3e7c4; color: #5a4a1a; font-size: .8125em; }
.unreachable a { margin-left: .5em; }
figure.card { float: right; margin: 12px 0 12px 24px; text-align: center; }
figure.card img { display: block; max-width: 180px; height: auto; border: 1px solid #d8cfe6; }
table.facts { border-collapse: collapse; margin: 6px auto 0; }
table.facts th { text-align: left; padding: 0 8px 0 0; color: #3b2a5a; font-weight: normal; }
table.facts td { padding: 0; }
ul.topics { columns: 2; padding-left: 1.2em; }
.note { font-size: .75em; color: #777; margin-top: 24px; clear: both; }
@media print { .unreachable, .note { display: none; } }
)";

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// Text and emphasis are escaped, so every character shows as it is. A link is written only when
// its topic is a valid topic name. The parser keeps links whose target it reported, and these show
// as their text alone.
QString inlineHtml(const QList<ArticleInline> &parts)
{
    QString html;
    for (const ArticleInline &part : parts) {
        switch (part.kind) {
        case ArticleInline::Kind::Text:
            html += escaped(part.text);
            break;
        case ArticleInline::Kind::Emphasis:
            html += QStringLiteral("<em>") + escaped(part.text) + QStringLiteral("</em>");
            break;
        case ArticleInline::Kind::Link:
            if (IsTopicName(part.topic))
                html += QStringLiteral("<a href=\"") + ArticleUrl(part.topic).toString(QUrl::FullyEncoded)
                    + QStringLiteral("\">") + escaped(part.text) + QStringLiteral("</a>");
            else
                html += escaped(part.text);
            break;
        }
    }
    return html;
}

QString bodyHtml(const QString &body)
{
    QString html;
    bool inList = false;
    for (const ArticleBlock &block : ParseArticleMarkup(body).blocks) {
        const bool item = block.kind == ArticleBlock::Kind::Item;
        // Consecutive items share one <ul>: the list opens at the first item and closes at the
        // first block that is not an item, or after the last block. Markup errors are not shown;
        // the blocks are rendered as parsed.
        if (item != inList) {
            html += item ? QStringLiteral("<ul>\n") : QStringLiteral("</ul>\n");
            inList = item;
        }
        const QString content = inlineHtml(block.inlines);
        switch (block.kind) {
        case ArticleBlock::Kind::Paragraph:
            html += QStringLiteral("<p>") + content + QStringLiteral("</p>\n");
            break;
        case ArticleBlock::Kind::Heading:
            html += QStringLiteral("<h2>") + content + QStringLiteral("</h2>\n");
            break;
        case ArticleBlock::Kind::Item:
            html += QStringLiteral("<li>") + content + QStringLiteral("</li>\n");
            break;
        }
    }
    if (inList)
        html += QStringLiteral("</ul>\n");
    return html;
}

QString unreachableHtml(const QUrl &unreachable)
{
    // Without a valid, non-empty address there is no line at all.
    if (!unreachable.isValid() || unreachable.isEmpty())
        return QString();
    QString html = QStringLiteral("<p class=\"unreachable\" id=\"unreachable\">") + escaped(UnreachableLineText());
    // Any other address, such as a file: one or a web address without a host, gets the line
    // without the try-again link.
    const QString scheme = unreachable.scheme();
    // Only a web page can be tried again from here.
    if ((scheme == u"http" || scheme == u"https") && !unreachable.host().isEmpty())
        html += QStringLiteral("<a id=\"try-again\" href=\"") + escaped(unreachable.toString(QUrl::FullyEncoded))
            + QStringLiteral("\">") + escaped(TryAgainText()) + QStringLiteral("</a>");
    return html + QStringLiteral("</p>\n");
}

// The unreachable line sits at the top of the body, above the header. The title is used both for
// <title> and for the visible heading, with the subtitle under it.
QString document(const QString &title, const QString &subtitle, const QString &main, const QUrl &unreachable)
{
    // The policy lets the page show its own styles and Kesto's card pictures, and nothing
    // else: no script runs and nothing is fetched from the network.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                          "img-src kesto:; style-src 'unsafe-inline'\">\n<title>")
        + escaped(title) + QStringLiteral("</title>\n<style>") + QLatin1String(kStyle)
        + QStringLiteral("</style></head><body>\n") + unreachableHtml(unreachable) + QStringLiteral("<header><h1>")
        + escaped(title) + QStringLiteral("</h1><p>") + escaped(subtitle) + QStringLiteral("</p></header>\n<main>\n")
        + main + QStringLiteral("</main></body></html>\n");
}

// The picture is loaded by its kesto: card address, which the page's img-src policy allows. The
// facts table and then the Upright and Reversed meanings follow it.
QString cardHtml(CardId id)
{
    const CardFacts facts = CardFactsOf(id);
    QString html = QStringLiteral("<figure class=\"card\"><img id=\"card-picture\" src=\"")
        + CardPictureUrl(id).toString(QUrl::FullyEncoded) + QStringLiteral("\" alt=\"") + escaped(CardName(id))
        + QStringLiteral("\">\n<table class=\"facts\">");
    // Adds a row only for a non-empty value, so a major card has no Suit row. The name and the
    // element id go in unescaped; the calls below pass only fixed literals.
    auto row = [&html](const QString &name, const QString &id, const QString &value) {
        if (!value.isEmpty())
            html += QStringLiteral("<tr><th>") + name + QStringLiteral("</th><td id=\"") + id + QStringLiteral("\">")
                + escaped(value) + QStringLiteral("</td></tr>");
    };
    row(QStringLiteral("Number"), QStringLiteral("card-number"), facts.number);
    row(QStringLiteral("Arcana"), QStringLiteral("card-arcana"), facts.arcana);
    row(QStringLiteral("Suit"), QStringLiteral("card-suit"), facts.suit);
    html += QStringLiteral("</table></figure>\n");
    html += QStringLiteral("<h2>Upright</h2>\n<p id=\"upright\">") + escaped(CardMeaning(id, false))
        + QStringLiteral("</p>\n<h2>Reversed</h2>\n<p id=\"reversed\">") + escaped(CardMeaning(id, true))
        + QStringLiteral("</p>\n");
    return html;
}

QString startLink()
{
    return QStringLiteral("<p class=\"note\"><a href=\"") + StartPageUrl().toString(QUrl::FullyEncoded)
        + QStringLiteral("\">All of Kesto's articles</a></p>\n");
}

} // namespace

// The card section comes first, so its right-floated figure sits beside the start of the body. The
// article's group is the subtitle.
QString ArticlePageHtml(const Article &article, const QUrl &unreachable)
{
    QString main;
    if (article.card)
        main += cardHtml(*article.card);
    main += bodyHtml(article.text) + startLink();
    return document(article.title, article.group, main, unreachable);
}

// Groups are shown in the order given, each as a heading over a two-column list of its topics by
// title. An empty list of groups gets one sentence instead.
QString StartPageHtml(const QList<ArticleGroup> &groups, const QUrl &unreachable)
{
    QString main;
    if (groups.isEmpty())
        main += QStringLiteral("<p>This dictionary holds no articles of Kesto's own.</p>\n");
    for (const ArticleGroup &group : groups) {
        main += QStringLiteral("<h2>") + escaped(group.name) + QStringLiteral("</h2>\n<ul class=\"topics\">\n");
        for (const ArticleTopic &topic : group.topics)
            main += QStringLiteral("<li><a href=\"") + ArticleUrl(topic.topic).toString(QUrl::FullyEncoded)
                + QStringLiteral("\">") + escaped(topic.title) + QStringLiteral("</a></li>\n");
        main += QStringLiteral("</ul>\n");
    }
    return document(QStringLiteral("Tarot Dictionary"), QStringLiteral("Kesto's own articles, by subject"), main,
                    unreachable);
}

} // namespace kesto
