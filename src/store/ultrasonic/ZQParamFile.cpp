/*
 * Reads and writes a parameter set. A set is an INI-style ".zqp" file with the diagram's settings,
 * a ".pic" file with the curve as little-endian doubles and, for sets saved as "full", two raw
 * signal files passed to and from the sensor. VisitKeys names every key once: TKeyReader reads
 * each one through a case-insensitive index with defaults and limits, and TKeyWriter writes it, so
 * both sides share one key list. Read takes the .zqp, then the signals, then the curve; Write
 * merges into an existing .zqp first. m_error keeps the last failure, and a null dialog or sensor
 * is skipped.
 */
#include "store/ultrasonic/ZQParamFile.h"

#include "base/IniFile.h"
#include "base/UserDialog.h"
#include "store/tagged/QelTextForms.h"
#include "store/ultrasonic/ZQSensorSignals.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

const QString TZQParamFile::WriteRawErrorText = QStringLiteral("Error write raw values !");
const QString TZQParamFile::ReadRawErrorText = QStringLiteral("Error reading reference data!");
const QString TZQParamFile::ComparisonQuestion = QStringLiteral("Show graph for comparison permanently ?");

namespace {

// The numbered names come from a table made once: every read and every
// write of a parameter file goes through all of them.
QString Numbered(const char *name, int n)
{
    // A name outside these prefixes, or an n outside 1..largest, is built afresh on each call, so
    // Numbered("Layer", 2) gives "Layer2" either way.
    static const char *const prefixes[] = {"Noise", "Echo", "Expected", "Restricted", "Layer",
                                           "Amplitude", "Position", "ArrayPos", "EchoState", "Reading"};
    // One column count serves all three counts; rows for prefixes used with a smaller count leave
    // their later columns unused.
    constexpr int largest = std::max({kZQDomainCount, kZQLayerCount, kZQEchoCount});
    static const auto names = [] {
        std::array<std::array<QString, largest>, std::size(prefixes)> table;
        for (size_t p = 0; p < table.size(); ++p)
            for (int i = 0; i < largest; ++i)
                table[p][size_t(i)] = QLatin1String(prefixes[p]) + QString::number(i + 1);
        return table;
    }();
    // Prefixes are matched by content with strcmp, so a caller's own copy of a prefix string still
    // finds its row.
    for (size_t p = 0; p < names.size(); ++p) {
        if (n >= 1 && n <= largest && std::strcmp(prefixes[p], name) == 0)
            return names[p][size_t(n - 1)];
    }
    return QLatin1String(name) + QString::number(n);
}

// Every key of the parameter file, in the order the writer writes them. The
// visitor reads or writes each one; the defaults are those of a missing key.
template <class TVisitor, class TData>
void VisitKeys(TVisitor &v, TData &d)
{
    const QString head = QStringLiteral("HarmodeltaParameter");
    // Version defaults to 1 here. The parameter-set list leaves out files whose Version reads as 0
    // or less, and Write always stores 1.
    v.Integer(head, QStringLiteral("Version"), d.Version, 1);
    v.Text(head, QStringLiteral("Name"), d.Name, QStringLiteral("---"), kZQTextLength);
    // The default comes from the visitor's SensorVersion. The reader's value is the connected
    // sensor's text or kZQNoSensorVersion, so a file without the key takes the current sensor's
    // version; keep 0 leaves it uncut.
    v.Text(head, QStringLiteral("SensorSWVersion"), d.SensorSWVersion, v.SensorVersion(), 0);

    const QString meas = QStringLiteral("MeasSystem");
    v.Integer(meas, QStringLiteral("Range"), d.Range, 1);
    v.Bool(meas, QStringLiteral("Optimize"), d.Optimize, false);
    v.Bool(meas, QStringLiteral("SuppressMultiEchos"), d.SuppressMultiEchos, false);
    v.Integer(meas, QStringLiteral("CouplingMode"), d.CouplingMode, 0);
    v.Float(meas, QStringLiteral("CouplingTimeMax"), d.CouplingTimeMax, 40);

    const QString noise = QStringLiteral("Noise");
    v.Integer(noise, QStringLiteral("ClipMode"), d.ClipMode, 0);
    v.Integer(noise, QStringLiteral("ExtremaMode"), d.ExtremaMode, 1);
    v.Float(noise, QStringLiteral("PosGlobalClip"), d.PosGlobalClip, 3);
    v.Float(noise, QStringLiteral("NegGlobalClip"), d.NegGlobalClip, -3);
    v.Float(noise, QStringLiteral("MinStepHeight"), d.MinStepHeight, 0.5);
    // There is one section per domain, Noise1 up to Noise kZQDomainCount; a section missing from
    // the file gives each of its fields the default.
    for (int n = 1; n <= kZQDomainCount; ++n) {
        auto &clip = d.Clip[size_t(n - 1)];
        const QString section = Numbered("Noise", n);
        v.Bool(section, QStringLiteral("ClipEnable"), clip.ClipEnable, false);
        v.Bool(section, QStringLiteral("ClipInvert"), clip.ClipInvert, false);
        v.Float(section, QStringLiteral("ClipStart"), clip.ClipStart, 0);
        v.Float(section, QStringLiteral("ClipLevel"), clip.ClipLevel, 0);
    }
    v.Float(meas, QStringLiteral("HeadEchoPos"), d.HeadEchoPos, 0);
    v.Float(meas, QStringLiteral("HeadEchoStart"), d.HeadEchoStart, 0);
    v.Float(meas, QStringLiteral("HeadEchoEnd"), d.HeadEchoEnd, 0);

    const QString expected = QStringLiteral("Expected");
    v.Integer(expected, QStringLiteral("Analyse"), d.Analyse, 0);
    // EchoSelect is a section of its own with keys Echo1, Echo2 and so on, and a missing key
    // selects the echo.
    for (int n = 1; n <= kZQDomainCount; ++n)
        v.Bool(QStringLiteral("EchoSelect"), Numbered("Echo", n), d.EchoSelect[size_t(n - 1)], true);
    v.Integer(expected, QStringLiteral("LayerMax"), d.LayerMax, 0);
    for (int n = 1; n <= kZQDomainCount; ++n) {
        auto &exp = d.Exp[size_t(n - 1)];
        const QString section = Numbered("Expected", n);
        v.Bool(section, QStringLiteral("ExpEnable"), exp.ExpEnable, false);
        v.Float(section, QStringLiteral("ExpStart"), exp.ExpStart, 0);
        v.Float(section, QStringLiteral("ExpEnd"), exp.ExpEnd, 0);
    }
    for (int n = 1; n <= kZQDomainCount; ++n) {
        auto &rest = d.Rest[size_t(n - 1)];
        const QString section = Numbered("Restricted", n);
        v.Bool(section, QStringLiteral("RestEnable"), rest.RestEnable, false);
        v.Float(section, QStringLiteral("RestStart"), rest.RestStart, 0);
        // RestLevel has its own visitor step so that the reader can fall back to the older key
        // name.
        v.RestLevel(section, rest.RestLevel);
    }

    const QString information = QStringLiteral("Information");
    v.Text(information, QStringLiteral("User"), d.User, QString(), kZQTextLength);
    const QString speed = QStringLiteral("Speed");
    // Layer speeds default to 2375 each, and the correction factor defaults to 1.
    for (int n = 1; n <= kZQLayerCount; ++n)
        v.Float(speed, Numbered("Layer", n), d.Speed[size_t(n - 1)], 2375);
    v.Float(speed, QStringLiteral("SpeedCorrectionFactor"), d.SpeedCorrectionFactor, 1);
    for (int n = 1; n <= kZQLayerCount; ++n)
        v.Text(QStringLiteral("Material"), Numbered("Layer", n), d.Material[size_t(n - 1)], QString(), kZQTextLength);
    // The section name is spelled so in every file ever written.
    for (int n = 1; n <= kZQLayerCount; ++n)
        v.Float(QStringLiteral("Thichness"), Numbered("Layer", n), d.Thickness[size_t(n - 1)], 0);

    const QString etc = QStringLiteral("ETC");
    v.Float(etc, QStringLiteral("CouplingEcho"), d.CouplingEcho, 0);
    v.Float(etc, QStringLiteral("CouplingFactor"), d.CouplingFactor, 0);
    // The counters carry limits that match the tables they count into. The reader clamps
    // EchoCounter to 0..kZQEchoCount, ReadingCounter to 0..kZQLayerCount and DiagramCounter to
    // 0..kZQCurveLength; the writer ignores the limits.
    v.Integer(etc, QStringLiteral("EchoCounter"), d.EchoCounter, 0, 0, kZQEchoCount);
    v.Float(etc, QStringLiteral("XMin"), d.XMin, 0);
    v.Float(etc, QStringLiteral("XMax"), d.XMax, 0);
    v.Float(etc, QStringLiteral("YMin"), d.YMin, 0);
    v.Float(etc, QStringLiteral("YMax"), d.YMax, 0);
    v.Float(etc, QStringLiteral("AmplMax"), d.AmplMax, 0);
    for (int n = 1; n <= kZQEchoCount; ++n) {
        auto &echo = d.Echo[size_t(n - 1)];
        v.Float(etc, Numbered("Amplitude", n), echo.Amplitude, 0);
        v.Float(etc, Numbered("Position", n), echo.Position, 0);
        v.Integer(etc, Numbered("ArrayPos", n), echo.ArrayPos, 0);
        v.Integer(etc, Numbered("EchoState", n), echo.EchoState, 0);
    }
    v.Integer(etc, QStringLiteral("ReadingCounter"), d.ReadingCounter, 0, 0, kZQLayerCount);
    for (int n = 1; n <= kZQLayerCount; ++n)
        v.Float(etc, Numbered("Reading", n), d.Reading[size_t(n - 1)], 0);
    v.Integer(etc, QStringLiteral("DiagramCounter"), d.DiagramCounter, 0, 0, kZQCurveLength);
    // Remarks come last and are stored as upper-case hexadecimal of UTF-8 text.
    v.Remarks(information, QStringLiteral("Text"), d.Text);
}

// Passes every key argument on as the const QString reference that Find and TIniFile take, so the
// visitor templates need one code path whatever TKey is.
const QString &Key(const QString &key) { return key; }

// A section or key name as the index holds it: equal to another when they
// compare equal case-insensitively, hashed so that such names meet, and all
// that without folding (and so copying) the name at each look-up.
struct TCaselessName
{
    QString Text;
    bool operator==(const TCaselessName &other) const { return Text.compare(other.Text, Qt::CaseInsensitive) == 0; }
};

// Each code point is case-folded and mixed in with the 64-bit FNV prime. A surrogate pair is
// joined first, so characters outside the basic plane fold as well. Names that differ only in case
// therefore hash alike, without building a folded copy.
size_t qHash(const TCaselessName &name, size_t seed)
{
    size_t hash = seed;
    const QStringView text(name.Text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        hash = (hash ^ QChar::toCaseFolded(code)) * 0x100000001B3ULL;
    }
    return hash;
}

// Reads through an index of the file built once: the first section of a
// name and the first key of a name in it win, names compare case-insensitively.
class TKeyReader
{
public:
    // Sections are indexed caselessly. A second section of the same name adds only the keys the
    // first one lacks, and within a section the first key of a name wins because later ones are
    // skipped.
    TKeyReader(const TIniFile &ini, QString sensorVersion) : m_sensorVersion(std::move(sensorVersion))
    {
        for (const QString &section : ini.Sections()) {
            QHash<TCaselessName, QString> &keys = m_index[TCaselessName{section}];
            for (const auto &[key, value] : ini.SectionValues(section)) {
                const TCaselessName name{key};
                if (!keys.contains(name))
                    keys.insert(name, value);
            }
        }
    }

    QString SensorVersion() const { return m_sensorVersion; }

    // Counters are kept within their tables; bytes within 0..255.
    template <class TKey, class TInt>
    void Integer(const QString &section, const TKey &key, TInt &field, int defaultValue,
                 int minimum = std::numeric_limits<TInt>::min(), int maximum = std::numeric_limits<TInt>::max())
    {
        // A missing or unparsable value takes the default, and the result is clamped to
        // minimum..maximum, which by default is the range of TInt: a quint8 Range read as "300"
        // becomes 255, and "-4" becomes 0.
        int value = 0;
        const QString *text = Find(section, Key(key));
        if (!text || !TIniFile::ParseInteger(*text, value))
            value = defaultValue;
        field = TInt(std::clamp(value, minimum, maximum));
    }
    template <class TKey>
    void Bool(const QString &section, const TKey &key, bool &field, bool defaultValue)
    {
        int value = 0;
        // Any non-zero integer reads as true; text that is not an integer gives the default.
        Integer(section, key, value, defaultValue ? 1 : 0);
        field = value != 0;
    }
    template <class TKey>
    void Float(const QString &section, const TKey &key, double &field, double defaultValue)
    {
        double value = 0;
        const QString *text = Find(section, Key(key));
        // A value that ParseFloat refuses, a non-finite one included, leaves the key's default.
        field = text && TZQParamFile::ParseFloat(*text, value) ? value : defaultValue;
    }
    template <class TKey>
    void Text(const QString &section, const TKey &key, QString &field, const QString &defaultValue, int keep)
    {
        const QString *text = Find(section, Key(key));
        // The default is cut as well, so keep applies whatever the source; keep 0 leaves the text
        // whole.
        field = text ? *text : defaultValue;
        if (keep > 0)
            field.truncate(keep);
    }
    void RestLevel(const QString &section, double &field)
    {
        // Older files name the level "RestEnd".
        const QString level = QStringLiteral("RestLevel");
        // The newer name wins when both keys exist; with neither, Float gives 0.
        Float(section, Find(section, level) ? level : QStringLiteral("RestEnd"), field, 0);
    }
    void Remarks(const QString &section, const QString &key, QString &field)
    {
        const QString *text = Find(section, Key(key));
        // A missing key gives an empty text.
        field = text ? TZQParamFile::DecodeRemarks(*text) : QString();
    }

private:
    // Both look-ups go through TCaselessName, so "noise1" finds a section stored as "Noise1".
    // nullptr tells callers to use their default. The pointer points into m_index and is valid
    // while the reader lives.
    const QString *Find(const QString &section, const QString &key) const
    {
        const auto keys = m_index.constFind(TCaselessName{section});
        if (keys == m_index.cend())
            return nullptr;
        const auto value = keys->constFind(TCaselessName{key});
        return value == keys->cend() ? nullptr : &*value;
    }

    QHash<TCaselessName, QHash<TCaselessName, QString>> m_index;
    QString m_sensorVersion;
};

// Writes each visited field into ini and ignores defaults and limits. Floats go through
// FormatFloat with the separator given, so the file uses that decimal separator.
class TKeyWriter
{
public:
    TKeyWriter(TIniFile &ini, QString separator) : m_ini(ini), m_separator(std::move(separator)) {}

    // Only satisfies the default that VisitKeys passes for SensorSWVersion; the writer never uses
    // defaults.
    QString SensorVersion() const { return {}; }

    template <class TKey, class TInt>
    void Integer(const QString &section, const TKey &key, const TInt &field, int, int = 0, int = 0)
    {
        // Integers are written as int, so a quint8 field is stored as its number.
        m_ini.WriteInteger(section, Key(key), int(field));
    }
    template <class TKey>
    void Bool(const QString &section, const TKey &key, const bool &field, bool)
    {
        m_ini.WriteBool(section, Key(key), field);
    }
    template <class TKey>
    void Float(const QString &section, const TKey &key, const double &field, double)
    {
        m_ini.WriteString(section, Key(key), TZQParamFile::FormatFloat(field, m_separator));
    }
    template <class TKey>
    void Text(const QString &section, const TKey &key, const QString &field, const QString &, int)
    {
        m_ini.WriteString(section, Key(key), field);
    }
    // Always written under the newer name RestLevel.
    void RestLevel(const QString &section, const double &field) { Float(section, QStringLiteral("RestLevel"), field, 0); }
    void Remarks(const QString &section, const QString &key, const QString &field)
    {
        m_ini.WriteString(section, Key(key), TZQParamFile::EncodeRemarks(field));
    }

private:
    TIniFile &m_ini;
    QString m_separator;
};

} // namespace

// Either pointer may be null; every use of m_dialog and m_sensor is checked first.
TZQParamFile::TZQParamFile(IUserDialog *dialog, IZQSensorSignals *sensor)
    : m_dialog(dialog), m_sensor(sensor)
{
}

void TZQParamFile::ReadParameters(const TIniFile &ini, TZQDiagramData &data, const QString &sensorVersion)
{
    // sensorVersion becomes the SensorSWVersion of a file that lacks the key.
    TKeyReader reader(ini, sensorVersion);
    VisitKeys(reader, data);
}

void TZQParamFile::WriteParameters(TIniFile &ini, const TZQDiagramData &data, const QString &decimalSeparator)
{
    TKeyWriter writer(ini, decimalSeparator);
    VisitKeys(writer, data);
}

// Writes up to 15 significant digits without trailing zeros: plain for exponents -5..14, otherwise
// as a mantissa followed by "E" and the exponent. For 1234.5, to_chars gives
// "1.23450000000000e+03"; the digits become "12345" with exponent 3, and the result is "1234.5".
QString TZQParamFile::FormatFloat(double value, const QString &decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Zero gets "0", so a negative zero is written without a sign.
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits: d.dddddddddddddde±x
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const QByteArray text(buffer, int(result.ptr - buffer));
    const bool negative = text.startsWith('-');
    const qsizetype ePos = text.indexOf('e');
    QByteArray digits = text.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0)).replace(".", "");
    const int exponent = text.mid(ePos + 1).toInt();
    // Trailing zeros of the mantissa are dropped, but at least one digit is kept.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QString out = negative ? QStringLiteral("-") : QString();
    const QString d = QString::fromLatin1(digits);
    // Exponents of 15 and above, or below -5, use E notation: 1e20 gives "1E20" and 1e-6 gives
    // "1E-6".
    if (exponent >= 15 || exponent < -5) {
        out += d.left(1);
        if (d.size() > 1)
            out += decimalSeparator + d.mid(1);
        return out + u'E' + QString::number(exponent);
    }
    // Small values get a leading "0", the separator and -exponent-1 zeros: digits "125" with
    // exponent -3 give "0.00125".
    if (exponent < 0)
        return out + u'0' + decimalSeparator + QString(-exponent - 1, u'0') + d;
    // The whole part is padded with zeros when the digits run out: digits "12" with exponent 5
    // give "120000" and no fraction.
    const QString whole = d.left(exponent + 1).leftJustified(exponent + 1, u'0');
    out += whole;
    if (d.size() > exponent + 1)
        out += decimalSeparator + d.mid(exponent + 1);
    return out;
}

bool TZQParamFile::ParseFloat(const QString &text, double &value)
{
    QString number = text.trimmed();
    // A locale separator other than "." or "," is mapped to "."; for those two, the comma rule
    // below does the work.
    const QString localSeparator = QLocale().decimalPoint();
    if (localSeparator != QLatin1String(".") && localSeparator != QLatin1String(","))
        number.replace(localSeparator, QStringLiteral("."));
    // A file may come from a PC with either separator; never both in one value.
    if (number.contains(u',')) {
        // "1,5" becomes "1.5", while "1,234.5" and "1,2,3" are refused.
        if (number.contains(u'.') || number.count(u',') > 1)
            return false;
        number.replace(u',', u'.');
    }
    // The C locale reads "." as the only decimal separator, and RejectGroupSeparator refuses any
    // thousands separator.
    static const QLocale c = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    const double parsed = c.toDouble(number, &ok);
    // Non-finite results are refused, so callers keep their default.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// The text is split into lines the way TZQDiagramData::TextLines splits it and joined with CRLF,
// then stored as the upper-case hexadecimal of its UTF-8 bytes. Line breaks and any character thus
// fit one INI value; "AB" becomes "4142".
QString TZQParamFile::EncodeRemarks(const QString &text)
{
    TZQDiagramData holder;
    holder.Text = text;
    return QString::fromLatin1(holder.TextLines().join(QStringLiteral("\r\n")).toUtf8().toHex().toUpper());
}

QString TZQParamFile::DecodeRemarks(const QString &hex)
{
    // Both cases of hexadecimal digit are accepted.
    const auto digit = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return int(u - u'0');
        if (u >= u'a' && u <= u'f')
            return int(u - u'a' + 10);
        if (u >= u'A' && u <= u'F')
            return int(u - u'A' + 10);
        return -1;
    };
    // Up to the first pair that is no hexadecimal byte.
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // Pairs are read from the start. A trailing odd digit is dropped, and the first bad pair ends
    // the bytes, so "41Z242" gives only the byte 0x41.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.append(char(high * 16 + low));
    }
    // The whole buffer is decoded at once; any invalid UTF-8 sequence sends the whole text to the
    // ANSI fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? AnsiToString(bytes) : text; // older files hold ANSI text
}

// Reads at most CurveFileSize bytes and fills curve from index 0 with one little-endian double per
// 8 bytes. Entries past the samples read keep their values, a trailing part of a double is
// ignored, and -1 means the file could not be opened.
int TZQParamFile::ReadCurve(const QString &fileName, TZQCurve &curve)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.read(CurveFileSize);
    const int samples = int(bytes.size() / 8);
    for (int i = 0; i < samples; ++i)
        curve[size_t(i)] = qFromLittleEndian<double>(bytes.constData() + 8 * i);
    return samples;
}

bool TZQParamFile::WriteCurve(const QString &fileName, const TZQCurve &curve, QString *error)
{
    // The buffer is CurveFileSize bytes, with kZQCurveLength doubles written from the start; any
    // remainder stays zero.
    QByteArray bytes(CurveFileSize, '\0');
    for (int i = 0; i < kZQCurveLength; ++i)
        qToLittleEndian(curve[size_t(i)], bytes.data() + 8 * i);
    // QSaveFile replaces fileName only on commit, so a failed write leaves the old curve, and
    // cancelWriting discards the temporary file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = fileName + QStringLiteral(": ") + file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

// Replaces only the last suffix and keeps the folder text as given: "data/set.v2.zqp" with "pic"
// gives "data/set.v2.pic", and "data/set" gives "data/set.pic".
QString TZQParamFile::WithExtension(const QString &fileName, const QString &extension)
{
    const QFileInfo info(fileName);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString folder = fileName.left(fileName.size() - info.fileName().size());
    return folder + base + u'.' + extension;
}

// Falls back to a case-insensitive match in the folder, so "Set.ZQP" is found when "set.zqp" is
// asked for. With no match, the exact path is returned even though it names no file, so callers
// still test it.
QString TZQParamFile::ExistingWithExtension(const QString &fileName, const QString &extension)
{
    const QString exact = WithExtension(fileName, extension);
    if (QFileInfo(exact).isFile())
        return exact;
    // Compared by hand: a name filter would read "[" or "*" in a file name
    // as a pattern.
    const QFileInfo wanted(exact);
    for (const QString &name : wanted.dir().entryList(QDir::Files | QDir::Hidden))
        if (name.compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return wanted.dir().filePath(name);
    return exact;
}

// The steps run in order: parameters, raw signals, curve, comparison question. A missing .zqp only
// sets m_error and leaves the parameter fields as they were, while the signals and the curve are
// still tried. The result tells only whether the .zqp was read.
bool TZQParamFile::Read(TZQDiagramData &data, const QString &fileName, bool withSignals)
{
    m_error.clear();
    m_comparisonKept = false;
    // Kept before ReadParameters overwrites Range, so LoadSignals switches the sensor's range only
    // when the file changed it.
    const quint8 previousRange = data.Range;
    const QString zqpName = ExistingWithExtension(fileName, QStringLiteral("zqp"));

    TIniFile ini;
    const bool found = QFileInfo(zqpName).isFile() && ini.Load(zqpName);
    if (found) {
        QString sensorVersion;
        if (m_sensor && m_sensor->IsSensorConnected())
            sensorVersion = m_sensor->SensorVersionText();
        // Without a connected sensor, or when it gives no version text, kZQNoSensorVersion becomes
        // the default for SensorSWVersion.
        ReadParameters(ini, data, sensorVersion.isEmpty() ? kZQNoSensorVersion : sensorVersion);
        data.SignalFlag = 1;
        data.ReferenceCounter = 0;
        data.ComparisonCounter = 0;
    } else {
        // The INI error takes precedence; without one, the file is reported as missing.
        m_error = ini.ErrorString().isEmpty() ? zqpName + QStringLiteral(": no such file") : ini.ErrorString();
    }

    if (withSignals)
        LoadSignals(data, fileName, previousRange);

    // Example: a DiagramCounter of 500 from the file with 300 samples read gives 300; a .pic that
    // cannot be opened gives 0.
    const int samples = ReadCurve(ExistingWithExtension(fileName, QStringLiteral("pic")), data.Diagram);
    // A short curve file cannot supply more points than it holds.
    data.DiagramCounter = samples < 0 ? 0 : std::min(data.DiagramCounter, samples);

    // The comparison copy is offered only when signals were asked for, more than one echo was
    // counted and a dialog can ask; m_comparisonKept tells the caller the answer was yes.
    if (withSignals && data.EchoCounter > 1 && m_dialog
        && m_dialog->AskQuestion(ComparisonQuestion) == IUserDialog::TAnswer::Yes) {
        data.Comparison = data.Diagram;
        data.ComparisonCounter = data.DiagramCounter;
        m_comparisonKept = true;
    }
    return found;
}

// Nothing happens unless both raw files exist and a sensor is connected. The reference is sent
// before the measurement. The first file that cannot be opened, parsed or sent shows a message and
// stops the loop, so FinishSignals is called only after both went through.
void TZQParamFile::LoadSignals(const TZQDiagramData &data, const QString &fileName, quint8 previousRange)
{
    const QString names[] = {ExistingWithExtension(fileName, TZQRawSignalFile::Extension(TZQSignal::Reference)),
                             ExistingWithExtension(fileName, TZQRawSignalFile::Extension(TZQSignal::Measurement))};
    if (!QFileInfo(names[0]).isFile() || !QFileInfo(names[1]).isFile() || !m_sensor || !m_sensor->IsSensorConnected())
        return;
    // A failed range switch only beeps; the signals are still sent.
    if (data.Range != previousRange && !m_sensor->SelectRange(data.Range) && m_dialog)
        m_dialog->Beep();
    for (TZQSignal signal : {TZQSignal::Reference, TZQSignal::Measurement}) {
        QFile file(names[signal == TZQSignal::Reference ? 0 : 1]);
        if (!file.open(QIODevice::ReadOnly)) {
            Message(file.fileName() + QStringLiteral(": ") + file.errorString());
            return;
        }
        const TZQRawSignalFile::TParseResult parsed = TZQRawSignalFile::Parse(file.readAll());
        if (!parsed.Ok) {
            Message(TZQRawSignalFile::ExtractErrorText);
            return;
        }
        if (!m_sensor->WriteSignal(signal, parsed.Samples)) {
            Message(WriteRawErrorText);
            return;
        }
    }
    m_sensor->FinishSignals();
}

// Works on a copy, so the caller's data keeps its Name and Version. The name becomes the file's
// base name cut to kZQTextLength, so "sets/Steel.zqp" gives "Steel", and Version is always 1.
bool TZQParamFile::Write(const TZQDiagramData &data, const QString &fileName)
{
    m_error.clear();
    TZQDiagramData set = data;
    set.Name = QFileInfo(fileName).completeBaseName().left(kZQTextLength);
    set.Version = 1;

    const QString zqpName = WithExtension(fileName, QStringLiteral("zqp"));
    TIniFile ini;
    if (QFileInfo::exists(zqpName) && !ini.Load(zqpName))
        return Fail(ini.ErrorString()); // keys of the old file must not be lost
    // Written with the current locale's decimal separator; ParseFloat accepts either separator
    // when reading back.
    WriteParameters(ini, set, QLocale().decimalPoint());
    if (!ini.Save(zqpName))
        return Fail(zqpName + QStringLiteral(": ") + ini.ErrorString());

    // Signals are saved only when the file's suffix contains "full" in any case. A signal failure
    // still lets the curve be written and only changes the result.
    bool ok = true;
    if (QFileInfo(fileName).suffix().toLower().contains(QLatin1String("full")))
        ok = SaveSignals(set, fileName);
    QString error;
    if (!WriteCurve(WithExtension(fileName, QStringLiteral("pic")), set.Diagram, &error))
        return Fail(error);
    return ok;
}

bool TZQParamFile::SaveSignals(const TZQDiagramData &data, const QString &fileName)
{
    // Begin and End bracket the reading of both signals; the end call and the closing beep come
    // even after a failure.
    if (m_sensor)
        m_sensor->BeginReadSignals();
    // One date serves both headers, so the reference and measurement files carry the same time.
    const QString date = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    bool ok = true;
    for (TZQSignal signal : {TZQSignal::Reference, TZQSignal::Measurement}) {
        const QString name = WithExtension(fileName, TZQRawSignalFile::Extension(signal));
        QStringList lines = TZQRawSignalFile::HeaderLines(
            signal, QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()), data.User, date, data.TextLines());
        bool complete = false;
        QVector<double> samples;
        if (m_sensor)
            samples = m_sensor->ReadSignal(signal, complete);
        if (!complete) {
            Message(ReadRawErrorText); // the file keeps the samples read so far
            ok = false;
        }
        lines += TZQRawSignalFile::SampleLines(samples, data.RangeEnd());
        QString error;
        // Fail keeps the last error in m_error and sets ok to false, and the loop goes on to the
        // other signal.
        if (!TZQRawSignalFile::Save(name, lines, &error))
            ok = Fail(error);
    }
    if (m_sensor)
        m_sensor->EndReadSignals();
    if (m_dialog)
        m_dialog->Beep();
    return ok;
}

// Unlike Fail, this also shows the text through the dialog when there is one.
void TZQParamFile::Message(const QString &text)
{
    m_error = text;
    if (m_dialog)
        m_dialog->ShowMessage(text);
}

// Lets failing paths set m_error and return false in one statement.
bool TZQParamFile::Fail(const QString &error)
{
    m_error = error;
    return false;
}
