#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One entry of the parameter-set list: the texts the list lets the person
// change without opening the set.
struct TParameterObject
{
    QString Name;          // at most 15 characters
    QString User;          // at most 15 characters
    QStringList Information;
    bool Modified = false;
};

// The parameter-set files (".zqp") of a folder. Entry 0 is the placeholder
// "-----"; entries 1 onwards are the listed files with their texts.
class TParameterSetList
{
public:
    static const QString Placeholder; // "-----"

    struct TEntry
    {
        QString FileName; // without folder; the placeholder's text for entry 0
        TParameterObject Object;
    };

    // Lists the files of folder whose "HarmodeltaParameter" "Version" is
    // above 0, by file name, and selects the placeholder.
    void Fill(const QString &folder);
    QString Folder() const { return FFolder; }
    const std::vector<TEntry> &Entries() const { return FEntries; }
    // Full path of an entry; empty for the placeholder.
    QString PathOf(int index) const;

    // The entry chosen in the list; OK is possible only while it names a file.
    void Select(int index);
    int Selected() const { return FSelected; }
    QString SelectedPath() const { return PathOf(FSelected); }
    bool CanAccept() const { return !SelectedPath().isEmpty(); }

    // Takes the fields into entry index (the placeholder never changes):
    // it is marked modified when a text differs or the information was edited.
    void Commit(int index, const QString &name, const QString &user, const QStringList &information,
                bool informationEdited);
    // Writes the texts of every modified entry into its file. False when a
    // file could not be written (the others still are); see ErrorString().
    bool WriteBack();
    // Deletes the file of entry index (only that file) and lists again with
    // the placeholder selected. The texts committed for the other entries
    // are written first, so listing again loses none of them.
    bool Delete(int index);

    QString ErrorString() const { return FError; }

private:
    QString FFolder;
    std::vector<TEntry> FEntries;
    int FSelected = 0;
    QString FError;
};
