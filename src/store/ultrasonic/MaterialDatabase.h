#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Where an entry of the material database came from.
enum class TMaterialSource {
    Database, // came with the database
    PC,       // added on the PC (stored as User 1)
    Gauge     // found on the gauge or chosen for it in a synchronisation
};

struct TMaterialEntry
{
    QString Name;
    int Speed = 0; // m/s
    TMaterialSource Source = TMaterialSource::Database;
    bool operator==(const TMaterialEntry &) const = default;
};

// The material database "Material.DB": materials with their sound velocity,
// one INI-style section per entry ("User", "Speed"). Every section is one
// entry, in file order, so two entries of the same name stay two entries.
// Each change is written at once, through a temporary file and rename.
class TMaterialDatabase
{
public:
    static constexpr int kMinRows = 20;   // grid rows shown, caption row included
    static constexpr int kNameLength = 15;
    static const QString FileName;        // "Material.DB"

    enum class TResult { Done, Refused, NotSaved };

    // Reads path (a missing file is an empty database) and keeps it as the
    // file every change is written to. False when the file exists but cannot
    // be read; the database is then empty and nothing is written over it.
    bool Load(const QString &path);
    bool Save();
    QString ErrorString() const { return FError; }

    const std::vector<TMaterialEntry> &Entries() const { return FEntries; }
    int Count() const { return int(FEntries.size()); }
    // Grid rows: the caption row, the entries and empty rows up to kMinRows.
    int RowCount() const { return qMax(kMinRows, Count() + 1); }
    // Index of the entry with exactly this name and speed, -1 when none.
    int Find(const QString &name, int speed) const;

    // Adds an entry with its name cleaned. Refused: a name that is empty
    // once cleaned, a speed outside 1..65534, or an entry of the same name
    // and speed. The database is then sorted by speed.
    TResult Add(const QString &name, int speed, TMaterialSource source);
    TResult Remove(int index);
    // Changes name and speed of entry index with the refusals of Add (the
    // same pair in another entry included); the entry then counts as added
    // on the PC. The database is sorted by speed again.
    TResult Edit(int index, const QString &name, int speed);
    // Replaces every entry (the result of a synchronisation) and saves.
    TResult Replace(std::vector<TMaterialEntry> entries);

    // Orders by speed; entries of equal speed keep their order.
    static void SortBySpeed(std::vector<TMaterialEntry> &entries);
    // The name as it can be stored: no "]" (it would end the section name),
    // no control characters, no blanks at the ends, at most 15 characters.
    static QString CleanName(const QString &name);

    static std::vector<TMaterialEntry> Parse(const QByteArray &bytes);
    static QByteArray Format(const std::vector<TMaterialEntry> &entries);

private:
    TResult Saved();

    std::vector<TMaterialEntry> FEntries;
    QString FPath;
    QString FError;
    bool FReadOnly = false;
};
