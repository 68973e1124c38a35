/*
 * Synchronises the material database with the list the gauge keeps as a file of fixed-size
 * records. Run opens the file at the gauge's own receive address and reads every record. It merges
 * them into the entries, asks which PC-only entries to add, erases and rewrites the file, saves
 * the database and closes the file. Each entry carries a Source mark: MergeGaugeList sets it,
 * ChooseEntriesForGauge promotes PC entries, and WriteRecords writes only Gauge entries. The
 * connection's retries are turned off while ReadRecord and WriteRecords repeat each record
 * themselves. Guard objects restore the receive address and transaction settings on every return
 * path.
 */
#include "MaterialSync.h"

#include "comm/TransactionSettingsGuard.h"

#include <algorithm>

using namespace GaugeMaterialFile;

const QString TMaterialSync::SuccessText = QStringLiteral("Transfer data successfully!");
const QString TMaterialSync::WriteErrorText = QStringLiteral("Error writing material database !");

namespace {

constexpr quint8 kGaugeAddress = 53;
constexpr quint8 kOpenMode = 122;
// Tries per record before the whole read or write gives up.
constexpr int kAttempts = 3;

const QString kOpenError = QStringLiteral("The material list of the gauge cannot be opened !");
const QString kReadError = QStringLiteral("Error reading the material list of the gauge !");
const QString kCloseError = QStringLiteral("The material list of the gauge could not be closed !");
const QString kEraseError = QStringLiteral("The material list of the gauge could not be emptied; it is unchanged.");
const QString kEmptiedQuestion =
    QStringLiteral("The material list of the gauge has been emptied and could not be written completely.\r\n"
                   "Try to write it again?");
const QString kEmptiedLeft = QStringLiteral("The material list of the gauge is incomplete now.");

// Puts the connection's receive address back however the work ends.
class TReceiveAddressGuard
{
public:
    // The old address is taken before switching, and the destructor puts it back on every exit,
    // including early returns.
    TReceiveAddressGuard(TZYKComm2Item &item, quint8 address) : FItem(item), FPrevious(item.ReceiveAdr())
    {
        FItem.SetReceiveAdr(address);
    }
    ~TReceiveAddressGuard() { FItem.SetReceiveAdr(FPrevious); }
    TReceiveAddressGuard(const TReceiveAddressGuard &) = delete;
    TReceiveAddressGuard &operator=(const TReceiveAddressGuard &) = delete;

private:
    TZYKComm2Item &FItem;
    quint8 FPrevious;
};

} // namespace

TMaterialSync::TMaterialSync(TGaugeFileSteps &steps, TMaterialDatabase &database, IUserDialog &dialog, TAsk ask)
    : FSteps(steps), FDatabase(database), FDialog(dialog), FAsk(std::move(ask))
{
}

QString TMaterialSync::Question(const TMaterialEntry &entry)
{
    return QStringLiteral("Subsequent entry does not exist on the gauge:\r\n\r\n%1 = %2m/s\r\n\r\nAdd ?")
        .arg(entry.Name, QString::number(entry.Speed));
}

void TMaterialSync::Report(const QString &text)
{
    FDialog.Beep();
    FDialog.ShowMessage(text);
}

bool TMaterialSync::OpenList()
{
    if (!FSteps.OpenFile(kFileType, kFileHandle, kOpenMode)) {
        Report(kOpenError);
        return false;
    }
    return true;
}

bool TMaterialSync::Close(bool reportFailure)
{
    const bool closed = FSteps.CloseFile();
    // ReadGaugeList passes false after a failed read, so the user gets only the read error.
    if (!closed && reportFailure)
        Report(kCloseError);
    return closed;
}

bool TMaterialSync::ReadRecord(int index, TGaugeMaterial &material, bool &empty)
{
    TGauge2 &gauge = FSteps.Gauge();
    // The cancel check comes before each try, so a cancel ends the record at once and counts as a
    // failure.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (gauge.Connection().CancelRequested())
            return false;
        // Positioned before every attempt, so a lost answer never skips a record.
        if (!gauge.FilePosition.Execute(quint32(index * kRecordSize)) || !gauge.FileRead.Execute(kRecordSize))
            continue;
        const TBuffer &data = gauge.FileRead.ReadData;
        // The first byte of the answer is the byte count; a short answer is retried, and the
        // record starts at byte 1.
        if (data[0] != kRecordSize)
            continue;
        const QByteArray record(reinterpret_cast<const char *>(data.Bytes.data() + 1), kRecordSize);
        // A record that does not decode is an empty slot; it is still a successful read.
        empty = !DecodeRecord(record, material);
        return true;
    }
    return false;
}

bool TMaterialSync::ReadRecords(std::vector<TGaugeMaterial> &materials)
{
    TTransactionSettingsGuard settings(FSteps.Gauge().Connection());
    // Retries happen in ReadRecord instead, together with repositioning; the guard restores the
    // former setting.
    FSteps.Gauge().Connection().SetRetryMax(0);
    // The size comes from the open answer; a trailing partial record is not read.
    const int count = int(FSteps.Gauge().FileOpen.FileSize / kRecordSize);
    for (int i = 0; i < count; ++i) {
        TGaugeMaterial material;
        bool empty = false;
        // One record failing after all tries ends the whole read, and Run then merges nothing.
        if (!ReadRecord(i, material, empty))
            return false;
        if (!empty)
            materials.push_back(material);
    }
    return true;
}

bool TMaterialSync::ReadGaugeList(std::vector<TGaugeMaterial> &materials)
{
    TReceiveAddressGuard address(FSteps.Gauge().Connection(), kGaugeAddress);
    if (!OpenList())
        return false;
    const bool read = ReadRecords(materials);
    if (!read)
        Report(kReadError);
    // The file is closed even after a failed read; the result is true only if both succeeded.
    return Close(read) && read;
}

void TMaterialSync::MergeGaugeList(const std::vector<TGaugeMaterial> &materials)
{
    // Every entry not from the database starts as PC and becomes Gauge only if the gauge holds it.
    for (TMaterialEntry &entry : FEntries) {
        if (entry.Source != TMaterialSource::Database)
            entry.Source = TMaterialSource::PC;
    }
    for (const TGaugeMaterial &material : materials) {
        const QString name = TMaterialDatabase::CleanName(material.Name);
        if (name.isEmpty())
            continue;
        // A match needs both name and speed, so the same name with another speed is added as a new
        // gauge entry.
        auto same = std::find_if(FEntries.begin(), FEntries.end(), [&](const TMaterialEntry &entry) {
            return entry.Name == name && entry.Speed == material.Speed;
        });
        if (same != FEntries.end())
            same->Source = TMaterialSource::Gauge;
        else
            FEntries.push_back({name, material.Speed, TMaterialSource::Gauge});
    }
    TMaterialDatabase::SortBySpeed(FEntries);
}

bool TMaterialSync::ChooseEntriesForGauge()
{
    bool write = false;
    bool all = false;
    for (TMaterialEntry &entry : FEntries) {
        if (entry.Source != TMaterialSource::PC)
            continue;
        if (!all) {
            // Without a callback every answer is No. After All, the remaining PC entries are taken
            // without asking.
            const TChoice choice = FAsk ? FAsk(Question(entry)) : TChoice::No;
            if (choice == TChoice::No)
                continue;
            all = choice == TChoice::All;
        }
        entry.Source = TMaterialSource::Gauge;
        write = true;
    }
    return write;
}

bool TMaterialSync::WriteRecords()
{
    TGauge2 &gauge = FSteps.Gauge();
    TTransactionSettingsGuard settings(gauge.Connection());
    gauge.Connection().SetRetryMax(0);
    // Only Gauge entries use a slot, so they fill consecutive records from slot 0 in sorted order.
    int index = 0;
    for (const TMaterialEntry &entry : FEntries) {
        if (entry.Source != TMaterialSource::Gauge)
            continue;
        const QByteArray record = EncodeRecord(entry.Name, entry.Speed);
        bool written = false;
        // Positioned before every attempt, so a lost answer never writes twice.
        for (int attempt = 0; attempt < kAttempts && !written; ++attempt) {
            if (gauge.Connection().CancelRequested())
                return false;
            written = gauge.FilePosition.Execute(quint32(index * kRecordSize)) && gauge.FileWrite.Execute(record);
        }
        if (!written)
            return false;
        ++index;
    }
    return true;
}

bool TMaterialSync::WriteList()
{
    bool erased = false;
    for (;;) {
        // Each pass erases first, so a repeat rewrites the list from slot 0.
        if (!FSteps.Gauge().FileErase.Execute()) {
            // Once emptied, the list stays emptied whatever a repeat says.
            Report(erased ? kEmptiedLeft : kEraseError);
            return false;
        }
        erased = true;
        if (WriteRecords())
            return true;
        Report(WriteErrorText);
        // The repeat is offered only while the link is still open.
        const bool linkOpen = FSteps.Gauge().Connection().State() == isOpen;
        if (!linkOpen || FDialog.AskQuestion(kEmptiedQuestion) != IUserDialog::TAnswer::Yes) {
            FDialog.ShowMessage(kEmptiedLeft);
            return false;
        }
    }
}

bool TMaterialSync::SaveDatabase()
{
    if (FDatabase.Replace(FEntries) == TMaterialDatabase::TResult::Done)
        return true;
    Report(QStringLiteral("The material database could not be saved: %1").arg(FDatabase.ErrorString()));
    return false;
}

bool TMaterialSync::Run()
{
    // The entries are reloaded from the database on each Run.
    FEntries = FDatabase.Entries();
    TReceiveAddressGuard address(FSteps.Gauge().Connection(), kGaugeAddress);
    if (!OpenList())
        return false;
    std::vector<TGaugeMaterial> materials;
    const bool read = ReadRecords(materials);
    if (read)
        MergeGaugeList(materials);
    else
        Report(kReadError);
    // Nothing is chosen or written when the read failed.
    const bool write = read && ChooseEntriesForGauge();
    const bool written = !write || WriteList();
    // Marks made so far stay, also when the gauge failed later.
    const bool saved = SaveDatabase();
    // The close is attempted whatever happened before, and its failure is reported.
    const bool closed = Close(true);
    const bool done = read && written && closed && saved;
    // The success text appears only when something was written.
    if (done && write)
        FDialog.ShowMessage(SuccessText);
    return done;
}
