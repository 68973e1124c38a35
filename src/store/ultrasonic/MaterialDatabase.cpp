/*
 * Holds the material database in memory as a list sorted by speed and mirrors it to one INI-style
 * file. Load reads and parses the file and remembers the path. Every change through Add, Remove,
 * Edit or Replace updates the list, then saves the whole file at once and reports Done, Refused or
 * NotSaved. Names given to Add and Edit pass through CleanName before they are stored. An
 * unreadable file puts the object into a read-only state that blocks every save until the next
 * Load.
 */
#include "MaterialDatabase.h"

#include "base/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

const QString TMaterialDatabase::FileName = QStringLiteral("Material.DB");

namespace {

// Text that is not valid UTF-8 is read as Latin-1 instead, so each byte becomes one character.
QString DecodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Only the first User key and the first Speed key of a section count, and their names match in any
// case. A User that is a non-zero integer marks the entry as added on the PC; 0, or text that is
// no integer, keeps the Database source. A Speed that is no integer leaves 0.
void ReadKey(TMaterialEntry &entry, const QString &key, const QString &value, bool &userSeen, bool &speedSeen)
{
    int number = 0;
    if (key.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0 && !userSeen) {
        userSeen = true;
        if (TIniFile::ParseInteger(value, number) && number != 0)
            entry.Source = TMaterialSource::PC;
    } else if (key.compare(QLatin1String("Speed"), Qt::CaseInsensitive) == 0 && !speedSeen) {
        speedSeen = true;
        if (TIniFile::ParseInteger(value, number))
            entry.Speed = number;
    }
}

} // namespace

std::vector<TMaterialEntry> TMaterialDatabase::Parse(const QByteArray &bytes)
{
    std::vector<TMaterialEntry> entries;
    bool userSeen = false;
    bool speedSeen = false;
    const QString text = DecodeText(bytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Trimming also removes the "\r" of CRLF lines.
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The name runs to the first "]" or, without one, to the end of the line: "[ Steel ]x"
            // gives "Steel". Each header starts a new entry with speed 0 and the Database source,
            // and resets both key flags.
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            entries.push_back({line.mid(1, end < 0 ? -1 : end - 1).trimmed().toString(), 0,
                               TMaterialSource::Database});
            userSeen = speedSeen = false;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines before the first section are skipped, and so are lines without "=", lines starting
        // with "=" and lines starting with ";". Parsed names are neither cleaned nor sorted here.
        if (entries.empty() || equals <= 0 || line.startsWith(QLatin1Char(';')))
            continue;
        ReadKey(entries.back(), line.left(equals).trimmed().toString(), line.mid(equals + 1).trimmed().toString(),
                userSeen, speedSeen);
    }
    return entries;
}

// Every entry becomes three CRLF lines. User is 0 only for the Database source, so an entry from
// the gauge is written as 1 and reads back as added on the PC. Names are cleaned again so that
// none can break a section header.
QByteArray TMaterialDatabase::Format(const std::vector<TMaterialEntry> &entries)
{
    QString text;
    for (const TMaterialEntry &entry : entries) {
        // Pieces joined, not substituted one after the other: a name may hold "%1".
        text += QLatin1Char('[') + CleanName(entry.Name) + QStringLiteral("]\r\nUser=")
                + QLatin1Char(entry.Source == TMaterialSource::Database ? '0' : '1') + QStringLiteral("\r\nSpeed=")
                + QString::number(entry.Speed) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

// Example: "Cast iron grey  B" keeps its characters, is cut to the 15 characters "Cast iron grey "
// and is trimmed to "Cast iron grey"; "Steel]" becomes "Steel".
QString TMaterialDatabase::CleanName(const QString &name)
{
    QString clean;
    for (QChar c : name) {
        if (c != QLatin1Char(']') && c.category() != QChar::Other_Control)
            clean += c;
    }
    clean = clean.trimmed();
    qsizetype length = qMin(clean.size(), qsizetype(kNameLength));
    // Never half a surrogate pair, which no file could hold.
    if (length < clean.size() && clean[length - 1].isHighSurrogate())
        --length;
    // Trimmed again because the cut can leave a blank at the end.
    return clean.left(length).trimmed();
}

// The sort is stable, so entries of equal speed keep their file order or the order in which they
// were added.
void TMaterialDatabase::SortBySpeed(std::vector<TMaterialEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TMaterialEntry &a, const TMaterialEntry &b) { return a.Speed < b.Speed; });
}

// All state is reset first, FReadOnly included, so a later Load of a readable file allows saving
// again. A missing file leaves an empty database, and its first change creates the file at path.
bool TMaterialDatabase::Load(const QString &path)
{
    FPath = path;
    FEntries.clear();
    FError.clear();
    FReadOnly = false;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        FError = file.errorString();
        FReadOnly = true; // an unreadable database is never replaced by an empty one
        return false;
    }
    FEntries = Parse(file.readAll());
    SortBySpeed(FEntries);
    return true;
}

bool TMaterialDatabase::Save()
{
    // When read-only, the error of the failed Load stays in FError.
    if (FPath.isEmpty() || FReadOnly) {
        FError = FReadOnly ? FError : QStringLiteral("No database file");
        return false;
    }
    // QSaveFile replaces the file only on commit, so a failed save leaves the previous file in
    // place.
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(Format(FEntries)) < 0 || !file.commit()) {
        FError = file.errorString();
        return false;
    }
    return true;
}

// The change stays in memory even when the save fails.
TMaterialDatabase::TResult TMaterialDatabase::Saved()
{
    return Save() ? TResult::Done : TResult::NotSaved;
}

// Names compare case-sensitively, and the first match is returned.
int TMaterialDatabase::Find(const QString &name, int speed) const
{
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        if (FEntries[i].Name == name && FEntries[i].Speed == speed)
            return int(i);
    }
    return -1;
}

TMaterialDatabase::TResult TMaterialDatabase::Add(const QString &name, int speed, TMaterialSource source)
{
    const QString clean = CleanName(name);
    // The upper bound 65534 excludes 65535, the value the gauge's material records use for an
    // empty slot.
    if (clean.isEmpty() || speed < 1 || speed > 65534 || Find(clean, speed) >= 0)
        return TResult::Refused;
    FEntries.push_back({clean, speed, source});
    // Sorting may move the new entry, so callers find it with Find rather than taking the last
    // index.
    SortBySpeed(FEntries);
    return Saved();
}

TMaterialDatabase::TResult TMaterialDatabase::Remove(int index)
{
    if (index < 0 || index >= Count())
        return TResult::Refused;
    // Removing an entry keeps the speed order, so no sort follows.
    FEntries.erase(FEntries.begin() + index);
    return Saved();
}

TMaterialDatabase::TResult TMaterialDatabase::Edit(int index, const QString &name, int speed)
{
    const QString clean = CleanName(name);
    if (index < 0 || index >= Count() || clean.isEmpty() || speed < 1 || speed > 65534)
        return TResult::Refused;
    const int same = Find(clean, speed);
    // The entry's own unchanged pair is allowed; only another entry holding the same pair causes a
    // refusal.
    if (same >= 0 && same != index)
        return TResult::Refused;
    TMaterialEntry &entry = FEntries[std::size_t(index)];
    entry = {clean, speed, TMaterialSource::PC};
    // After sorting, index may name a different entry.
    SortBySpeed(FEntries);
    return Saved();
}

TMaterialDatabase::TResult TMaterialDatabase::Replace(std::vector<TMaterialEntry> entries)
{
    // The entries are taken as given: they are neither cleaned, checked for duplicates nor sorted
    // before saving.
    FEntries = std::move(entries);
    return Saved();
}
