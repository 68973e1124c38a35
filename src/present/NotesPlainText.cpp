#include "NotesPlainText.h"

#include "store/tagged/QelTextForms.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Any group opened by one of these words is hidden until its closing brace, together with all
// groups nested inside it.
bool IsSkippedDestination(const QByteArray &word)
{
    static const QByteArray skipped[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object",
                                         "header", "footer", "listtable", "listoverridetable", "themedata",
                                         "datastore", "latentstyles", "generator", "xmlnstbl", "rsidtbl"};
    for (const QByteArray &name : skipped) {
        if (word == name)
            return true;
    }
    return false;
}

// Reads FRtf once from FPos. Text() may be called only once per object, because FPos and FText are
// not reset.
class TRtfText
{
public:
    explicit TRtfText(const QByteArray &rtf) : FRtf(rtf) {}

    QString Text()
    {
        // This base entry is never popped, because of the size check on '}'. A surplus closing
        // brace therefore cannot empty the stack under FGroups.back().
        FGroups.push_back({false, 1});
        while (FPos < FRtf.size()) {
            const char c = FRtf[FPos++];
            if (c == '{') {
                FGroups.push_back(FGroups.back());
            } else if (c == '}') {
                if (FGroups.size() > 1)
                    FGroups.pop_back();
            } else if (c == '\\') {
                ControlWord();
            } else if (c != '\r' && c != '\n') {
                Append(QChar::fromLatin1(c), c);
            }
        }
        return FText;
    }

private:
    struct TGroup
    {
        bool Skip = false;
        int UnicodeSkip = 1;     // characters that stand for each \u character
    };

    void Append(QChar c, char raw)
    {
        if (FGroups.back().Skip)
            return;
        if (FPendingSkip > 0) {
            --FPendingSkip;
            return;
        }
        FText += static_cast<unsigned char>(raw) >= 0x80 ? AnsiToString(QByteArray(1, raw)) : QString(c);
    }

    void ControlWord()
    {
        if (FPos >= FRtf.size())
            return;
        const char c = FRtf[FPos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++FPos;
            if (c == '\'') {
                HexCharacter();
            } else if (c == '*') {
                // "\*" marks an optional destination, so the rest of the current group is hidden.
                FGroups.back().Skip = true;
            } else if (c == '\\' || c == '{' || c == '}') {
                Append(QChar::fromLatin1(c), c);
            } else if (c == '~') {
                Append(QChar(0xA0), ' ');
            } else if (c == '\r' || c == '\n') {
                // A backslash right before a line break counts as a paragraph break.
                Break();
            }
            return;
        }
        QByteArray word;
        while (FPos < FRtf.size() && std::isalpha(static_cast<unsigned char>(FRtf[FPos])))
            word += FRtf[FPos++];
        bool hasNumber = false;
        int number = 0;
        const bool negative = FPos < FRtf.size() && FRtf[FPos] == '-';
        if (negative)
            ++FPos;
        while (FPos < FRtf.size() && std::isdigit(static_cast<unsigned char>(FRtf[FPos]))) {
            hasNumber = true;
            // The value is capped at 1 << 20 (1048576), so a long run of digits cannot overflow
            // int.
            number = std::min(number * 10 + (FRtf[FPos++] - '0'), 1 << 20);
        }
        if (negative)
            number = -number;
        // A single space after a control word only ends the word and is not text.
        if (FPos < FRtf.size() && FRtf[FPos] == ' ')
            ++FPos;
        Word(word, hasNumber, number);
    }

    void Word(const QByteArray &word, bool hasNumber, int number)
    {
        if (word == "par" || word == "line" || word == "sect" || word == "page")
            Break();
        else if (word == "tab")
            Append(QChar(u'\t'), '\t');
        else if (word == "uc" && hasNumber)
            FGroups.back().UnicodeSkip = std::max(number, 0);
        else if (word == "u" && hasNumber)
            Unicode(number);
        else if (IsSkippedDestination(word))
            FGroups.back().Skip = true;
    }

    void Unicode(int number)
    {
        if (!FGroups.back().Skip) {
            FPendingSkip = 0;
            FText += QChar(static_cast<char16_t>(number < 0 ? number + 65536 : number));
        }
        FPendingSkip = FGroups.back().UnicodeSkip;
    }

    void HexCharacter()
    {
        // A "\'" with fewer than two bytes left is ignored. Two bytes that are not hexadecimal are
        // skipped without adding text.
        if (FPos + 2 > FRtf.size())
            return;
        bool ok = false;
        const int value = FRtf.mid(FPos, 2).toInt(&ok, 16);
        FPos += 2;
        if (ok)
            Append(QChar(value), static_cast<char>(value));
    }

    void Break()
    {
        if (!FGroups.back().Skip)
            FText += u'\n';
    }

    const QByteArray &FRtf;
    qsizetype FPos = 0;
    std::vector<TGroup> FGroups;
    int FPendingSkip = 0;
    QString FText;
};

} // namespace

QStringList NotesPlainLines(const QByteArray &notes)
{
    if (notes.isEmpty())
        return {};
    // Notes without the rich-text header are plain text from older files and are decoded as a
    // whole.
    QString text = notes.startsWith("{\\rtf") ? TRtfText(notes).Text() : AnsiToString(notes);
    // Line ends are unified, and all trailing breaks are removed, so "a\r\nb\n\n" gives ["a",
    // "b"]. Text made only of breaks gives one empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}
