/*
 * Turns HTML into plain text in three steps: a scan that drops markup and collapses blanks, a pass
 * that decodes entities, and a tidy-up of the lines. The order matters: entities are decoded only
 * after the tags are gone, so "&lt;" comes out as a plain "<" and is not taken for the start of a
 * tag. Input that breaks off inside a comment, a tag or a skipped element loses the rest of its
 * text.
 */
#include "mail/htmltext.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

// The text of an HTML body: markup, comments, scripts and styles dropped, block ends
// as line ends, the common entities decoded. One pass over the text, whatever it holds.
// Qt's text document would need a GUI application, which the agent's workers and the
// command-line tools cannot count on.
QString htmlToPlainText(const QString &html)
{
    static const QSet<QString> kSkipped{QStringLiteral("script"), QStringLiteral("style"),
                                        QStringLiteral("head"), QStringLiteral("title")};
    static const QSet<QString> kBlocks{
        QStringLiteral("p"),     QStringLiteral("div"),        QStringLiteral("tr"),  QStringLiteral("li"),
        QStringLiteral("table"), QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("h1"),
        QStringLiteral("h2"),    QStringLiteral("h3"),         QStringLiteral("h4"),  QStringLiteral("h5"),
        QStringLiteral("h6")};
    // The digit limits keep both number forms within uint, so toUInt cannot overflow: at most
    // 9999999 or 0xFFFFFF.
    static const QRegularExpression entity(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    QString text;
    const int n = html.size();
    int i = 0;
    bool space = false;
    while (i < n) {
        const QChar c = html.at(i);
        if (c != QLatin1Char('<')) {
            if (c.isSpace()) {
                space = true;
            } else {
                // A run of blanks becomes one space, written only when the next visible character
                // arrives. A blank before an inline tag is therefore kept, while blanks at the
                // start of a line or at the end of the text vanish.
                if (space && !text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
                    text += QLatin1Char(' ');
                space = false;
                text += c;
            }
            ++i;
            continue;
        }
        if (html.midRef(i, 4) == QLatin1String("<!--")) {
            const int e = html.indexOf(QLatin1String("-->"), i + 4);
            i = e < 0 ? n : e + 3;
            continue;
        }
        const int e = html.indexOf(QLatin1Char('>'), i + 1);
        if (e < 0)
            break; // an unclosed tag ends the text
        int k = i + 1;
        const bool closing = k < e && html.at(k) == QLatin1Char('/');
        if (closing)
            ++k;
        int nameEnd = k;
        while (nameEnd < e && html.at(nameEnd).isLetterOrNumber())
            ++nameEnd;
        const QString name = html.mid(k, nameEnd - k).toLower();
        i = e + 1;
        if (!closing && kSkipped.contains(name)) {
            // The contents are jumped over rather than scanned, because a script may hold "<" or
            // ">" of its own. With no end tag the rest of the text is dropped.
            const int close = html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            const int closeEnd = close < 0 ? -1 : html.indexOf(QLatin1Char('>'), close);
            i = closeEnd < 0 ? n : closeEnd + 1;
            continue;
        }
        // Only the closing tag of a block breaks the line, so two adjacent paragraphs are parted
        // by one line end, not two.
        if (name == QLatin1String("br") || (closing && kBlocks.contains(name))) {
            text += QLatin1Char('\n');
            space = false;
        }
    }
    QString out;
    int last = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.midRef(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString name = m.captured(1);
        uint code = 0;
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
            code = name.midRef(2).toUInt(nullptr, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = name.midRef(1).toUInt();
        else if (name == QLatin1String("amp"))
            code = '&';
        else if (name == QLatin1String("lt"))
            code = '<';
        else if (name == QLatin1String("gt"))
            code = '>';
        else if (name == QLatin1String("quot"))
            code = '"';
        else if (name == QLatin1String("apos"))
            code = '\'';
        else if (name == QLatin1String("nbsp"))
            code = ' ';
        // Code 0 stands for an unknown name as well as for "&#0;". These, surrogates and values
        // past the Unicode range stay as written, so "&copy;" is left alone.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            out += m.captured(0);
        else
            out += QString::fromUcs4(&code, 1);
    }
    out += text.midRef(last);
    // Layout tables leave runs of empty lines: one is kept.
    QStringList lines;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty() || lines.isEmpty() || !lines.last().isEmpty())
            lines << t;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}
