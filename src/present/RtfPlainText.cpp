/*
 * Converts between the rich-text model and plain lines of text. RichTextLines numbers list items
 * with ListItemNumbers, builds each line from its marker and run texts, and splits it at
 * RichLineBreak. RtfPlainLines first reads the RTF through TRtfReader. PlainTextToRichText goes
 * the other way: it splits text at line ends and strips control characters with
 * WithoutControlCharacters.
 */
#include "RtfPlainText.h"

#include "RtfReader.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Greedy subtraction from the largest value down, so 14 takes "x" for 10 and then "iv" for 4,
// giving "xiv"; zero or a negative number gives an empty string.
QString Roman(int number)
{
    static const std::pair<int, const char *> digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                          {100, "c"}, {90, "xc"}, {50, "l"}, {40, "xl"},
                                                          {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    QString text;
    for (const auto &[value, letters] : digits) {
        for (; number >= value; number -= value)
            text += QLatin1String(letters);
    }
    return text;
}

// Bijective base 26: 1 gives "a" and 26 gives "z". For 27, (27-1)%26 is 0, which prepends "a"; the
// number then becomes 26/26 = 1, which prepends another "a", giving "aa". Zero gives an empty
// string.
QString Letters(int number)
{
    QString text;
    for (; number > 0; number = (number - 1) / 26)
        text.prepend(QChar(u'a' + (number - 1) % 26));
    return text;
}

} // namespace

QString ListMarker(TRichListStyle style, int number)
{
    switch (style) {
    case rlNone: return {};
    case rlBullet: return QStringLiteral("\u2022");
    case rlDecimal: return QString::number(number) + u'.';
    case rlLowerAlpha: return Letters(number) + u'.';
    case rlUpperAlpha: return Letters(number).toUpper() + u'.';
    case rlLowerRoman: return Roman(number) + u'.';
    case rlUpperRoman: return Roman(number).toUpper() + u'.';
    }
    return {};
}

std::vector<int> ListItemNumbers(const TRichText &text)
{
    std::vector<int> numbers;
    // Entry k holds the counter of depth k. Entries deeper than the current item are dropped, so a
    // later sublist restarts at 1.
    std::vector<std::pair<TRichListStyle, int>> levels;   // style and last number of each open level
    for (const TRichParagraph &p : text.Paragraphs) {
        if (p.List == rlNone) {
            levels.clear();
            numbers.push_back(0);
            continue;
        }
        const std::size_t level = static_cast<std::size_t>(p.ListLevel);
        // Returning to a shallower level forgets the deeper counters.
        if (levels.size() > level + 1)
            levels.resize(level + 1);
        // Jumping several levels deeper pads the skipped levels with empty counters.
        if (levels.size() <= level)
            levels.resize(level + 1, {rlNone, 0});
        // A different style at the same level starts a new list, so bullet, decimal, decimal at
        // level 0 numbers 1, 1, 2.
        if (levels[level].first != p.List)
            levels[level] = {p.List, 0};
        numbers.push_back(++levels[level].second);
    }
    return numbers;
}

QStringList RichTextLines(const TRichText &text)
{
    QStringList lines;
    const std::vector<int> numbers = ListItemNumbers(text);
    for (std::size_t i = 0; i < text.Paragraphs.size(); ++i) {
        const TRichParagraph &p = text.Paragraphs[i];
        QString line;
        if (p.List != rlNone)
            line = QString(p.ListLevel, u'\t') + ListMarker(p.List, numbers[i]) + u' ';
        for (const TRichRun &run : p.Runs)
            line += run.Text;
        // A paragraph with line breaks becomes several lines; only the first carries the tabs and
        // marker.
        lines += line.split(QChar(RichLineBreak));
    }
    return lines;
}

QStringList RtfPlainLines(const QByteArray &rtf)
{
    return RichTextLines(TRtfReader::Read(rtf).Text);
}

QString WithoutControlCharacters(const QString &text)
{
    // The tab stays; DEL is removed along with the C0 controls.
    const auto control = [](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; };
    // Returns the input untouched when there is nothing to remove, which avoids a copy.
    if (std::none_of(text.begin(), text.end(), control))
        return text;
    QString kept = text;
    kept.removeIf(control);
    return kept;
}

TRichText PlainTextToRichText(const QString &text)
{
    TRichText rich;
    if (text.isEmpty())
        return rich;
    // "\r\n" comes first in the alternation so CR LF counts as one line end, not two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // "a\n" splits into "a" and "" and keeps one paragraph; "\n" alone yields one empty paragraph,
    // and empty text yields none.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();   // the end of the last line, not an empty paragraph
    for (const QString &line : lines) {
        TRichParagraph paragraph;
        paragraph.Append(WithoutControlCharacters(line), TRichCharFormat());
        rich.Paragraphs.push_back(std::move(paragraph));
    }
    return rich;
}
