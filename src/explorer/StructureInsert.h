#pragma once

// Copying a PC folder structure onto a gauge with directories: sub-folders
// become directories, batch files batches and (ultrasonic edition) .zqp
// files parameter sets.
//
//   TStructureInsert insert(explorer);
//   if (!insert.Scan(folder, includeStartFolder, target))   // reads the files, checks every name
//       report(insert.Problems());                          // nothing was written
//   show(insert.Warnings());
//   insert.Insert();                                        // Created(), ErrorText()
//
// Scan computes every final gauge name before anything is written: names
// are cut to 15 characters, and two entries that would get one name in the
// same directory, a file whose name an element of the gauge already has, a
// folder whose place on the gauge holds a batch, and names the gauge cannot
// take are all refused there. An existing directory of a folder's name is
// filled. Folder names are used whole, as path components; nothing is split
// at "\".

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TBatchObject;
class TGaugeExplorer;
class TGaugeTreeNode;

class TStructureInsert
{
public:
    enum TKind { ikDirectory = 1, ikBatch = 2, ikParameterSet = 6 };
    // Deepest level of a directory and of a file below the gauge's top (1).
    static constexpr int MaxDirectoryLevel = 5;
    static constexpr int MaxFileLevel = 6;

    static const QString IncompatibleText;
    static const QString NothingToAddText;
    static const QString TooDeepText;
    static const QString ShortenedText;

    struct TEntry
    {
        TKind Kind = ikDirectory;
        QString PcPath;            // the file or folder on the PC
        QStringList GaugePath;     // final names from the target down, this entry's last
        bool Exists = false;       // a directory the gauge has already
        std::shared_ptr<TBatchObject> Batch;
    };

    explicit TStructureInsert(TGaugeExplorer &explorer);
    ~TStructureInsert();

    // Reads folder (and, with includeStart, makes it the first directory)
    // for an insert under target (a directory or the root). False with
    // Problems() when anything would be refused; the gauge is not written.
    bool Scan(const QString &folder, bool includeStart, TGaugeTreeNode *target);
    const std::vector<TEntry> &Entries() const { return FEntries; }
    const QStringList &Warnings() const { return FWarnings; }
    const QStringList &Problems() const { return FProblems; }
    // Names longer than 15 characters, as "long name -> cut name".
    const QStringList &Shortened() const { return FShortened; }

    // Inserts the scanned entries in PC mode: directories first, then the
    // files, each group from the top level down, parameter sets before
    // batches. Stops at the first failure (ErrorText()); Created() lists the
    // gauge paths made so far.
    bool Insert();
    // Batches are written with their readings (the copy is whole).
    bool WriteReadings = true;
    const QString &ErrorText() const { return FErrorText; }
    const QStringList &Created() const { return FCreated; }

private:
    struct TScanned
    {
        TKind Kind;
        QString PcPath;
        QStringList PcNames;   // folder names from the start, the entry's own last
    };
    void Walk(const QString &folder, const QStringList &names, int baseLevel, std::vector<TScanned> &found);
    bool MakeEntry(const TScanned &scanned, TEntry &entry);
    void CheckNames();
    void CheckAgainstGauge();
    void Order();
    TGaugeTreeNode *Find(const QStringList &path, bool read);
    bool InsertEntry(const TEntry &entry);

    TGaugeExplorer &FExplorer;
    TGaugeTreeNode *FTarget = nullptr;
    QString FTargetPath;      // without the root, for messages
    QString FTargetFullPath;
    std::vector<TEntry> FEntries;
    QStringList FWarnings, FProblems, FShortened, FCreated;
    QString FErrorText;
    int FIncompatible = 0;
    bool FTooDeep = false;
};
