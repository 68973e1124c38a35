#pragma once

#include "base/UserDialog.h"
#include "comm/steps/GaugeFileSteps.h"
#include "store/ultrasonic/GaugeMaterialFile.h"
#include "store/ultrasonic/MaterialDatabase.h"

#include <functional>

// "Synchronise user values": merges the material database with the
// material list the gauge keeps in a file of its own, and writes the
// entries chosen for the gauge back into that file.
//
// The gauge is addressed directly (address 53) for the duration. Work that
// polls the ultrasonic sensor must be held back meanwhile (the parameter
// editor's busy section).
class TMaterialSync
{
public:
    enum class TChoice { Yes, No, All };
    // Asked for each PC entry the gauge lacks.
    using TAsk = std::function<TChoice(const QString &question)>;

    static const QString SuccessText;     // "Transfer data successfully!"
    static const QString WriteErrorText;  // "Error writing material database !"

    TMaterialSync(TGaugeFileSteps &steps, TMaterialDatabase &database, IUserDialog &dialog, TAsk ask);

    // True when everything went through: the list read, the entries chosen
    // written, the file closed and the database saved. Every failure is
    // reported; the success text only follows a closed file.
    bool Run();
    // Only reads the gauge's list (empty slots left out).
    bool ReadGaugeList(std::vector<TGaugeMaterial> &materials);

    // The question asked for one entry.
    static QString Question(const TMaterialEntry &entry);

private:
    bool OpenList();
    bool ReadRecords(std::vector<TGaugeMaterial> &materials);
    bool ReadRecord(int index, TGaugeMaterial &material, bool &empty);
    void MergeGaugeList(const std::vector<TGaugeMaterial> &materials);
    bool ChooseEntriesForGauge();
    bool WriteList();
    bool WriteRecords();
    bool Close(bool reportFailure);
    bool SaveDatabase();
    void Report(const QString &text);

    TGaugeFileSteps &FSteps;
    TMaterialDatabase &FDatabase;
    IUserDialog &FDialog;
    TAsk FAsk;
    std::vector<TMaterialEntry> FEntries;
};
