/*
 * Keeps an INI file as a list of sections, each holding its raw lines, so a save reproduces the
 * file and only rewritten lines differ. Loading decodes the bytes, notes the byte order mark and
 * the encoding, and splits the text into lines. Each line keeps its text, plus a parsed key and
 * value when it is an entry. Lookups trim blanks and tabs, ignore case and take the first match.
 * Writes update the first matching line in place or add a line after the section's last non-blank
 * line. Content rebuilds the bytes with CRLF line ends and the encoding the file was read in,
 * where the text allows it. The first section has a null name and holds the lines before any
 * header; Clear creates it and line parsing relies on it.
 */
#include "base/IniFile.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

// The mark is stripped when loading and put back when saving.
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Blanks and tabs only, as the profile functions trim. Views, because names
// are looked up far more often than they are stored.
QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only spaces and tabs are trimmed; any other white space stays part of names and values.
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

// The text itself (shared, not copied) when there is nothing to trim.
QString TrimBlanks(const QString &text)
{
    const QStringView trimmed = TrimBlanks(QStringView(text));
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

// A value or key may not break the line structure of the file.
QString OneLine(const QString &text)
{
    // Example: "a\r\nb" becomes "a  b".
    QString line = text;
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

// Trimmed, and without one pair of matching quotes around it.
QStringView ValueView(QStringView text)
{
    QStringView value = TrimBlanks(text);
    // Example: ` "abc" ` gives abc. `'x"` keeps its quotes because they differ, and a lone `"` is
    // kept because the size is below 2.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        value = value.mid(1, value.size() - 2);
    return value;
}

QString ValueOf(const QString &text)
{
    const QStringView value = ValueView(text);
    // Equal sizes mean nothing was trimmed or unquoted, so the shared string is returned.
    return value.size() == text.size() ? text : value.toString();
}

bool IsComment(QStringView trimmed)
{
    // Only ';' marks a comment; any other line with '=' is read as an entry.
    return trimmed.startsWith(u';');
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
{
    Load(fileName);
}

bool TIniFile::Load(const QString &fileName)
{
    // The name is kept even when opening fails, so a later Save() without a name writes to it.
    m_fileName = fileName;
    m_error.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        // On failure the content is reset to the single nameless section, so every read returns
        // its default.
        SetContent({});
        return false;
    }
    SetContent(file.readAll());
    return true;
}

bool TIniFile::Save(const QString &fileName)
{
    if (!fileName.isEmpty())
        m_fileName = fileName;
    m_error.clear();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file as it was.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray bytes = Content();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

void TIniFile::SetContent(const QByteArray &bytes)
{
    // Clear leaves the nameless first section, which m_sections.last() below needs when lines come
    // before any header.
    Clear();
    QByteArrayView data(bytes);
    m_byteOrderMark = data.startsWith(kUtf8Mark);
    if (m_byteOrderMark)
        data = data.sliced(kUtf8Mark.size());

    // If any byte sequence is not valid UTF-8, the whole file is decoded again as Latin-1, which
    // accepts every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    m_encoding = TEncoding::Utf8;
    if (utf8.hasError()) {
        text = QString::fromLatin1(data);
        m_encoding = TEncoding::Latin1;
    }

    // One copy per line and none for the pieces looked at only.
    const QStringView all(text);
    // Going up to size visits a last line that has no line break. Trace "a\nb": "a" ends at 1 and
    // start becomes 2; no '\n' follows, so end becomes 3, "b" is read, start becomes 4 and the
    // loop ends. For "a\n" the final empty piece stops the loop, and an empty text gives no lines.
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = all.size();
        QStringView lineView = all.sliced(start, end - start);
        start = end + 1;
        // CRLF line ends lose their CR; a CR inside a line stays.
        if (lineView.endsWith(u'\r'))
            lineView.chop(1);
        if (last && lineView.isEmpty())
            break; // the text after the last line break
        const QString line = lineView.toString();
        const QStringView trimmed = TrimBlanks(QStringView(line));
        // The name runs from '[' to the first ']' or to the line's end. The full original line is
        // kept as the header, so "[ Main ] ;x" gives the name Main and is written back unchanged.
        if (trimmed.startsWith(u'[')) {
            qsizetype close = trimmed.indexOf(u']');
            if (close < 0)
                close = trimmed.size();
            m_sections.append(TSection{TrimBlanks(trimmed.mid(1, close - 1)).toString(), line, {}});
            continue;
        }
        TLine entry{line, {}, {}};
        // The key ends at the first '=' of the line, so "a = b=c" gives key a and value b=c.
        // Comment lines keep a null key and are text only.
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && !IsComment(trimmed)) {
            entry.key = TrimBlanks(QStringView(line).left(equals)).toString();
            entry.value = ValueView(QStringView(line).mid(equals + 1)).toString();
        }
        m_sections.last().lines.append(std::move(entry));
    }
}

QByteArray TIniFile::Content() const
{
    // Lines are always written with CRLF, whatever they ended with when read.
    const QLatin1String lineEnd("\r\n");
    qsizetype length = 0;
    for (const TSection &section : m_sections) {
        length += section.header.size() + lineEnd.size();
        for (const TLine &line : section.lines)
            length += line.text.size() + lineEnd.size();
    }
    QString text;
    text.reserve(length);
    for (const TSection &section : m_sections) {
        // The nameless first section has no header line to write.
        if (!section.name.isNull())
            text.append(section.header).append(lineEnd);
        for (const TLine &line : section.lines)
            text.append(line.text).append(lineEnd);
    }
    // Latin-1 is written only when the file was read as Latin-1 and every character fits in one
    // byte; otherwise this output is UTF-8.
    const bool latin1 = m_encoding == TEncoding::Latin1
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
    QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    // Kept in a Latin-1 file as well: dropped, the bytes after it could
    // read as a mark of their own the next time and hide the line they begin.
    if (m_byteOrderMark)
        bytes.prepend(kUtf8Mark);
    return bytes;
}

QStringList TIniFile::Sections() const
{
    QStringList names;
    for (const TSection &section : m_sections) {
        // A name that appears in several sections is listed once, in the spelling of its first
        // appearance.
        if (!section.name.isNull() && !names.contains(section.name, Qt::CaseInsensitive))
            names.append(section.name);
    }
    return names;
}

QStringList TIniFile::Keys(const QString &section) const
{
    QStringList keys;
    // Only the first section with that name is searched.
    if (const TSection *found = FindSection(section)) {
        for (const TLine &line : found->lines) {
            if (!line.key.isNull() && !keys.contains(line.key, Qt::CaseInsensitive))
                keys.append(line.key);
        }
    }
    return keys;
}

QList<QPair<QString, QString>> TIniFile::SectionValues(const QString &section) const
{
    QList<QPair<QString, QString>> values;
    if (const TSection *found = FindSection(section)) {
        for (const TLine &line : found->lines) {
            // Keys that occur more than once are all returned, in file order.
            if (!line.key.isNull())
                values.append({line.key, line.value});
        }
    }
    return values;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::KeyExists(const QString &section, const QString &key) const
{
    const TSection *found = FindSection(section);
    return found && FindLine(*found, key);
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const TSection *found = FindSection(section);
    const TLine *line = found ? FindLine(*found, key) : nullptr;
    return line ? line->value : defaultValue;
}

// Accepts an optional sign, then '$' or "0x" for hex, then digits only, with no blanks. Traces:
// "$FFFFFFFF" gives -1, "-$10" gives -16, "-2147483648" gives INT_MIN, and "2147483648" fails.
bool TIniFile::ParseInteger(const QString &text, int &value)
{
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.startsWith(u'-');
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return false;
    // Every character must be a digit of the chosen base before conversion; a second sign such as
    // "$-1" fails here.
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const bool decimal = u >= u'0' && u <= u'9';
        const bool hex = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!decimal && !(base == 16 && hex))
            return false;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return false;
    // An unsigned hex value up to 32 bits is taken as its bit pattern; a larger one, or a negative
    // hex value, falls through to the signed range check.
    if (base == 16 && !negative && magnitude <= std::numeric_limits<quint32>::max()) {
        value = static_cast<int>(static_cast<quint32>(magnitude)); // $FFFFFFFF reads as -1
        return true;
    }
    const qlonglong limit = negative ? qlonglong(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    if (magnitude > qulonglong(limit))
        return false;
    // The negative limit of 2147483648 still fits in int once negated.
    value = static_cast<int>(negative ? -qlonglong(magnitude) : qlonglong(magnitude));
    return true;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    int value = 0;
    // A missing key reads as an empty string, which fails to parse and yields the default.
    return ParseInteger(ReadString(section, key), value) ? value : defaultValue;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double defaultValue) const
{
    QString text = ReadString(section, key);
    // "1,5" becomes "1.5"; text that already has a '.' or has several commas is left as it is.
    if (!text.contains(u'.') && text.count(u',') == 1)
        text.replace(u',', u'.'); // written with a comma as decimal separator
    bool ok = false;
    // The C locale makes the result independent of the user's locale.
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any non-zero integer is true; text that is not an integer, such as "true", gives the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // The key is trimmed, but the value only loses its line breaks. The stored value is unquoted
    // as a reload would read it, so " x " is written as "K= x " and reads back as x.
    const QString name = TrimBlanks(OneLine(key));
    const QString text = OneLine(value);
    TSection *found = FindSection(section);
    if (!found) {
        const QString sectionName = TrimBlanks(OneLine(section));
        // A section that is not found is added at the end of the file with a plain "[name]"
        // header.
        m_sections.append(TSection{sectionName, u'[' + sectionName + u']', {}});
        found = &m_sections.last();
    }
    for (TLine &line : found->lines) {
        if (!line.key.isNull() && SameName(line.key, name)) {
            line.value = ValueOf(text);
            // Only the first matching line changes, keeping the spelling of its key; its spacing
            // around '=' is not kept, and later duplicates stay.
            line.text = line.key + u'=' + text;
            return;
        }
    }
    AppendLine(*found, TLine{name + u'=' + text, name, ValueOf(text)});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    // FloatingPointShortest gives the shortest text that reads back as the same double, for
    // example 0.1 as "0.1".
    WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    if (TSection *found = FindSection(section)) {
        for (qsizetype i = 0; i < found->lines.size(); ++i) {
            if (!found->lines[i].key.isNull() && SameName(found->lines[i].key, key)) {
                // Only the first matching key is removed.
                found->lines.removeAt(i);
                return;
            }
        }
    }
}

void TIniFile::EraseSection(const QString &section)
{
    // Every section with that name goes, duplicates included; the nameless first section never
    // matches.
    m_sections.removeIf([&](const TSection &s) { return !s.name.isNull() && SameName(s.name, section); });
}

void TIniFile::Clear()
{
    m_sections = {TSection{}};
    m_byteOrderMark = false;
}

const TIniFile::TSection *TIniFile::FindSection(const QString &section) const
{
    // The null name is skipped, so the nameless section cannot be found, even with an empty name.
    const QStringView name = TrimBlanks(QStringView(section));
    for (const TSection &s : m_sections) {
        if (!s.name.isNull() && SameName(s.name, name))
            return &s;
    }
    return nullptr;
}

TIniFile::TSection *TIniFile::FindSection(const QString &section)
{
    return const_cast<TSection *>(std::as_const(*this).FindSection(section));
}

const TIniFile::TLine *TIniFile::FindLine(const TSection &section, const QString &key)
{
    const QStringView name = TrimBlanks(QStringView(key));
    for (const TLine &line : section.lines) {
        if (!line.key.isNull() && SameName(line.key, name))
            return &line;
    }
    return nullptr;
}

// After the last entry of the section, so that blank lines and comments that
// separate it from the next section stay where they are.
void TIniFile::AppendLine(TSection &section, TLine line)
{
    qsizetype at = section.lines.size();
    // Example: lines [a=1, "", ""] give at = 1, so the new entry follows a=1 and both blank lines
    // stay after it.
    while (at > 0 && TrimBlanks(QStringView(section.lines[at - 1].text)).isEmpty())
        --at;
    section.lines.insert(at, std::move(line));
}
