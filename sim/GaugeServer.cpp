/*
 * Turns each request frame (command byte plus data bytes) into a TSimAnswer, reading and changing
 * the TGaugeModel held in FModel. Handle is the entry point: Dispatch splits on bit 7 of the
 * command byte, and starred commands go on to FileCommand, Info, Eeprom, the display or the keys,
 * which parse a letter prefix of the data. Every failure writes its reason into the model's
 * ErrorByte and answers with a NAK, while Handle copies an answer's Error field into ErrorByte for
 * ordinary answers. The open file and the read/write position live in the model, so "FN"/"FO" must
 * come before "FR", "FW", "FP", "FE", value reads, "PW" and "BQ". CommandName and Describe only
 * build readable log text.
 */
#include "GaugeServer.h"

#include "GaugeDisplay.h"
#include "ReadingPacking.h"

using namespace SimPacking;

namespace {

// Kind, Error and the other fields keep TSimAnswer's defaults; only the payload is set.
TSimAnswer Ok(const QByteArray &payload = {})
{
    TSimAnswer answer;
    answer.Payload = payload;
    return answer;
}

// A command the gauge understood but could not carry out: NAK to 255 (the
// PC repeats it and finally gives up) and the reason in the error byte.
TSimAnswer Fail(TGaugeModel &model, TSimError error)
{
    // Set here rather than in Handle, because Handle copies the error byte only for answers of
    // kind akAnswer, so a NAK keeps this reason for a later "*GGE" read.
    model.ErrorByte = error;
    TSimAnswer answer;
    answer.Kind = TSimAnswer::akNakBroadcast;
    answer.NakCode = sncNotCarriedOut;
    return answer;
}

QByteArray Latin1(const QString &text)
{
    // QString::toLatin1 turns characters outside Latin-1 into '?'.
    return text.toLatin1();
}

QString ZeroTerminated(const QByteArray &bytes, int from, int *next = nullptr)
{
    // Reads from `from` up to the next zero byte, or to the end when there is none; next points
    // one past the terminator. Example: "AB\0C" from 0 gives "AB" and next 3; "ABC" gives "ABC"
    // and next 4, past the end.
    const qsizetype zero = bytes.indexOf('\0', from);
    const qsizetype end = zero < 0 ? bytes.size() : zero;
    if (next)
        *next = int(end) + 1;
    return QString::fromLatin1(bytes.mid(from, end - from));
}

bool NeedsEncoding(const QByteArray &payload)
{
    // Bytes 4 and 5 and every byte with the high bit set make the payload need encoding.
    for (char c : payload) {
        const quint8 b = quint8(c);
        if (b == 4 || b == 5 || b >= 0x80)
            return true;
    }
    return false;
}

} // namespace

TSimAnswer TGaugeServer::Handle(quint8 commandByte, const QByteArray &data)
{
    // Starts true; Dispatch clears it for pings, "V", info reads and unknown commands, so those
    // never overwrite the stored error byte.
    bool setsErrorByte = true;
    TSimAnswer answer = Dispatch(commandByte, data, setsErrorByte);
    // Only ordinary answers are touched; NAKs and akNone pass through unchanged. Starred commands
    // are always encoded, unstarred ones only when their payload holds a flagged byte, and pings
    // never: "V" answering "2.15A" goes out plain.
    if (answer.Kind == TSimAnswer::akAnswer) {
        if (setsErrorByte)
            FModel.ErrorByte = answer.Error;
        answer.Encode = !answer.Ping && ((commandByte & 0x80) || NeedsEncoding(answer.Payload));
    }
    return answer;
}

TSimAnswer TGaugeServer::Dispatch(quint8 commandByte, const QByteArray &d, bool &setsErrorByte)
{
    // Byte 32 with no data is a ping: an answer marked Ping that leaves the error byte alone.
    if (commandByte == 32 && d.isEmpty()) {
        setsErrorByte = false;
        TSimAnswer answer;
        answer.Ping = true;
        return answer;
    }
    // Bit 7 marks the starred commands (CommandName prefixes them with "*"); the low seven bits
    // are the letter.
    const char letter = char(commandByte & 0x7F);
    if (!(commandByte & 0x80)) {
        if (letter == 'V' && d.isEmpty()) {
            setsErrorByte = false;
            return Ok(Latin1(FModel.Firmware));
        }
        if (letter == 'S' && d.startsWith('P')) {
            // "SP1" switches PC mode on; any text that toInt reads as 0, including non-digits,
            // switches it off.
            FModel.PcMode = d.mid(1).toInt() != 0;
            return Ok();
        }
        if (letter == 'S' && (d == "SSE" || d == "SSD")) {
            FModel.SensorServiceMode = d == "SSE";
            return Ok();
        }
    } else {
        switch (letter) {
        case 'F':
            return FileCommand(d);
        case 'G':
            setsErrorByte = false;
            return Info(d);
        case 'E':
            return Eeprom(d);
        case 'S':
            // "*SSM" needs the mode letter in the third byte; the fourth byte, when present, is
            // the mode value, otherwise 0.
            if (d.startsWith("SM") && d.size() >= 3) {
                FModel.SensorMode = QString(QLatin1Char(d[2]));
                FModel.SensorModeValue = d.size() > 3 ? quint8(d[3]) : 0;
                return Ok();
            }
            if (d.startsWith("GB")) {
                // Only counted; kind akNone means Handle neither sets the error byte nor encodes.
                ++FModel.BaudSwitches;
                TSimAnswer none;
                none.Kind = TSimAnswer::akNone;
                return none;
            }
            break;
        case 'D':
            if (d.size() == 2 && d[0] == 'L') {
                // An empty line from TGaugeDisplay is taken as a line number it does not know.
                const QByteArray line = TGaugeDisplay(FModel).Line(quint8(d[1]));
                return line.isEmpty() ? Fail(FModel, seBadArgument) : Ok(line);
            }
            break;
        case 'K':
            if (!d.isEmpty()) {
                const QString key = QString::fromLatin1(d);
                // Recorded before PressKey changes the display state, so the list shows every key,
                // including ones PressKey ignores.
                FModel.KeysPressed.append(key);
                PressKey(key);
                return Ok();
            }
            break;
        default:
            break;
        }
    }
    // Everything not matched above ends here, including known letters with unexpected data: the
    // NAK goes to the sender only.
    FModel.ErrorByte = seUnknownCommand;
    setsErrorByte = false;
    TSimAnswer nak;
    nak.Kind = TSimAnswer::akNakToSender;
    nak.NakCode = sncUnknownCommand;
    return nak;
}

// "U"/"D" move the menu line, "1".."3" open a page, "E" goes back to the
// reading. "O" takes a reading: the simulator measures after the answer.
void TGaugeServer::PressKey(const QString &key)
{
    if (key == QLatin1String("U")) {
        --FModel.MenuLine;
    } else if (key == QLatin1String("D")) {
        ++FModel.MenuLine;
    } else if (key.size() == 1 && key[0] >= u'1' && key[0] <= u'3') {
        // digitValue turns "1".."3" into page 1..3; opening a page starts at its first menu line.
        FModel.DisplayPage = key[0].digitValue();
        FModel.MenuLine = 0;
    } else if (key == QLatin1String("E") || key == QLatin1String("O")) {
        FModel.DisplayPage = 0;
        FModel.MenuLine = 0;
    }
}

// The fixed words and exact sizes are tested before the generic 'B' and 'A' prefixes at the end,
// so for example "BQ" of size 3 is a quick-info request and any other "BQ" reaches Batch.
TSimAnswer TGaugeServer::FileCommand(const QByteArray &d)
{
    if (d == "TGIF" || d == "TGI")
        return TreeInfo(d.size() == 4);
    // The query is everything between "TG" and the last two bytes, which hold the index word:
    // "TGAF" plus a word gives query "AF".
    if (d.startsWith("TG") && d.size() >= 5)
        return TreeGet(d.mid(2, d.size() - 4), Word(d, int(d.size()) - 2));
    if (d.startsWith("TS")) {
        // Data after "TS" is ignored; TreeChanged moves this counter on and skips 0.
        QByteArray answer;
        answer.append(char(FModel.SessionCounter));
        return Ok(answer);
    }
    if (d.startsWith("TR") && d.size() >= 4) {
        // Index word at bytes 2..3, new name zero-terminated from byte 4.
        const TSimError error = FModel.Rename(Word(d, 2), ZeroTerminated(d, 4));
        return error ? Fail(FModel, error) : Ok();
    }
    if (d.startsWith("TD") && d.size() == 4) {
        QByteArray answer;
        answer.append(char(FModel.Delete(Word(d, 2))));
        return Ok(answer);
    }
    if (d.startsWith("TI"))
        return TreeInsert(d);
    if (d == "FH") {
        const quint16 handle = FModel.FreeHandle();
        // A free handle of 0 is read as no handle left.
        if (!handle)
            return Fail(FModel, seMemoryFull);
        QByteArray answer;
        AppendWord(answer, handle);
        return Ok(answer);
    }
    if (d == "FC") {
        // Closing when nothing is open still succeeds.
        FModel.OpenFile.reset();
        return Ok();
    }
    if (d == "FE") {
        TSimFile *file = FModel.OpenFile ? FModel.File(*FModel.OpenFile) : nullptr;
        if (!file)
            return Fail(FModel, seNoOpenFile);
        // Empties both the plain bytes and the parameter values, and rewinds.
        file->Data.clear();
        file->Params.clear();
        FModel.Position = 0;
        return Ok();
    }
    if (d.startsWith("FP") && d.size() == 6) {
        const TSimFile *file = FModel.OpenFile ? FModel.File(*FModel.OpenFile) : nullptr;
        if (!file)
            return Fail(FModel, seNoOpenFile);
        // The position is clamped to the file size: size 100 and a request for 500 gives 100.
        FModel.Position = qMin<quint32>(Dword(d, 2), quint32(file->Data.size()));
        return Ok();
    }
    if (d.startsWith("FW"))
        return FileWrite(d.mid(2));
    if (d.startsWith("FR") && d.size() == 3)
        return FileRead(quint8(d[2]));
    if (d.startsWith("PR"))
        return ParamRead(d.mid(2));
    if (d.startsWith("PW"))
        return ParamWrite(d.mid(2));
    if (d.startsWith("BQ") && d.size() == 3)
        return QuickInfo(d[2]);
    if (d.size() == 6 && (d.startsWith("FN") || d.startsWith("FO")))
        return FileOpen(d.mid(2), d[1] == 'N');
    if (d.size() == 6 && d.startsWith("FD")) {
        // "FD" puts the handle word first (bytes 2..3), then type and number, unlike "FN"/"FO"
        // which start with the type.
        const TSimFileKey key{quint8(d[4]), Word(d, 2), quint8(d[5])};
        return FModel.RemoveFile(key) ? Ok() : Fail(FModel, seNoFile);
    }
    if (d.size() >= 2 && d[0] == 'B')
        return Batch(d[1], Word(d, 2));
    if (d.size() >= 2 && d[0] == 'A')
        return AccessTable(d[1], d.mid(2));
    TSimAnswer nak;
    nak.Kind = TSimAnswer::akNakToSender;
    nak.NakCode = sncUnknownCommand;
    FModel.ErrorByte = seUnknownCommand;
    return nak;
}

// Non-zero status gives the status byte and 15 zero bytes. Status 0 gives index, type, handle,
// created and changed stamps and the zero-terminated name, plus six link words when links is set.
// When Entry returns null the slot is reported as never used: type setFree, NoHandle, all-ones
// stamps, empty name.
QByteArray TGaugeServer::EntryRecord(quint8 status, quint16 index, bool links) const
{
    QByteArray record;
    record.append(char(status));
    const TSimEntry *entry = status == 0 ? FModel.Entry(index) : nullptr;
    if (status != 0) {
        record.append(QByteArray(15, '\0'));
        return record;
    }
    AppendWord(record, index);
    if (!entry) { // a slot of the pool that was never used
        AppendWord(record, setFree);
        AppendWord(record, NoHandle);
        AppendDword(record, 0xFFFFFFFFu);
        AppendDword(record, 0xFFFFFFFFu);
        record.append('\0');
        return record;
    }
    AppendWord(record, entry->Type);
    AppendWord(record, entry->Handle);
    AppendDword(record, DateTimeWord(entry->Created));
    AppendDword(record, DateTimeWord(entry->Changed));
    record.append(Latin1(entry->Name)).append('\0');
    if (links) {
        // A head's parent is its directory. Another entry's parent is the directory of the head
        // whose list holds it, so a top-level entry (Owner 1) gets the root head's Directory,
        // which is the root head itself.
        const quint16 parent = entry->Head ? entry->Directory
                                           : (entry->Owner ? FModel.Slots()[entry->Owner].Directory : 0);
        // A head's child is its first entry; a directory's child is its list head; every other
        // entry has none.
        const quint16 child = entry->Head ? FModel.Next(index)
                                          : (entry->Type == setDirectory ? entry->ListHead : 0);
        // A head reports next 0, since its first entry is already given as its child; the two zero
        // words are written unconditionally.
        AppendWord(record, entry->Head ? 0 : FModel.Next(index));
        AppendWord(record, 0);
        AppendWord(record, FModel.Previous(index));
        AppendWord(record, 0);
        AppendWord(record, parent);
        AppendWord(record, child);
    }
    return record;
}

TSimAnswer TGaugeServer::TreeGet(const QByteArray &query, quint16 index)
{
    // Links are wanted when the query has more than the mode letter and ends in 'F', as in "AF".
    const bool links = query.size() > 1 && query.endsWith('F');
    const char mode = query[0];
    // 'A' reads a slot by index (0 means the root head); an index above TreeCapacity answers
    // status 2, an unused slot within it the never-used record.
    if (mode == 'A') {
        if (index == 0)
            index = RootHead;
        if (index > FModel.TreeCapacity)
            return Ok(EntryRecord(2, 0, false));
        return Ok(EntryRecord(0, index, links));
    }
    const TSimEntry *entry = FModel.Entry(index);
    // 'N' answers the entry after index; status 2 for an unknown or deleted index, status 1 at the
    // end of the list.
    if (mode == 'N') {
        if (!entry || entry->Deleted)
            return Ok(EntryRecord(2, 0, false));
        const quint16 next = FModel.Next(index);
        return Ok(next ? EntryRecord(0, next, links) : EntryRecord(1, 0, false));
    }
    // 'D' accepts a list head or a directory and answers the record of its list head, from which
    // the PC goes on with 'N'; status 1 when the list is empty, 2 for anything else.
    if (mode == 'D') {
        if (index == 0)
            index = RootHead, entry = FModel.Entry(RootHead);
        if (!entry || entry->Deleted || !(entry->Head || entry->Type == setDirectory))
            return Ok(EntryRecord(2, 0, false));
        const quint16 head = entry->Head ? index : entry->ListHead;
        if (FModel.Slots()[head].Children.isEmpty())
            return Ok(EntryRecord(1, 0, false));
        return Ok(EntryRecord(0, head, links));
    }
    return Fail(FModel, seBadArgument);
}

// Six words: used slots plus UsageOffset[0], data and physical sectors (both pairs sent twice),
// and old-data sectors.
TSimAnswer TGaugeServer::TreeInfo(bool longForm)
{
    QByteArray answer;
    const quint16 treeUsed = quint16(FModel.FirstFreeIndex() + FModel.UsageOffset[0]);
    AppendWord(answer, treeUsed);
    AppendWord(answer, FModel.DataSectorsUsed());
    AppendWord(answer, FModel.PhysicalSectorsUsed());
    AppendWord(answer, FModel.DataSectorsUsed());
    AppendWord(answer, FModel.PhysicalSectorsUsed());
    AppendWord(answer, FModel.OldDataSectors());
    if (longForm) {
        // The long form derives free counts and next addresses from fixed area bases and the used
        // slot count, without the offset.
        constexpr quint32 treeArea = 0x00010000, nameArea = 0x00020000, dateArea = 0x00028000, endArea = 0x00600000;
        const quint16 used = FModel.FirstFreeIndex();
        // Example: capacity 512 and 40 used slots give 473 here and tree address 0x10000 + 40 * 16
        // = 0x10280; the date area moves 8 bytes per slot, to 0x28140.
        AppendWord(answer, quint16(qMax(0, FModel.TreeCapacity - used + 1)));
        AppendDword(answer, treeArea + used * 16u);
        AppendWord(answer, quint16(qMax(0, FModel.TreeCapacity - used + 1)));
        AppendDword(answer, nameArea + used * 16u);
        AppendWord(answer, quint16(qMax(0, FModel.TreeCapacity - used + 1)));
        AppendWord(answer, 0);
        AppendDword(answer, dateArea + used * 8u);
        AppendDword(answer, endArea);
    }
    return Ok(answer);
}

TSimAnswer TGaugeServer::TreeInsert(const QByteArray &d)
{
    // Layout: position byte 2, type byte 3, byte 4 not read, reference word at 5, following word
    // at 7, handle word at 9, name zero-terminated from 11, optional user after it.
    if (d.size() < 13)
        return Fail(FModel, seBadArgument);
    const int position = quint8(d[2]);
    const quint16 kind = quint8(d[3]);
    const quint16 reference = Word(d, 5);
    const quint16 following = Word(d, 7);
    const quint16 handle = Word(d, 9);
    int next = 0;
    const QString name = ZeroTerminated(d, 11, &next);
    const QString user = next < d.size() ? ZeroTerminated(d, next) : QString();
    quint16 index = 0;
    const TSimError error = FModel.Insert(position, kind, reference, following, handle, name, user, index);
    if (error)
        return Fail(FModel, error);
    QByteArray answer;
    AppendWord(answer, index);
    // The handle is read back from the new slot as Insert left it, not echoed from the request.
    AppendWord(answer, FModel.Slots()[index].Handle);
    return Ok(answer);
}

TSimAnswer TGaugeServer::FileOpen(const QByteArray &args, bool create)
{
    const TSimFileKey key{quint8(args[0]), Word(args, 1), quint8(args[3])};
    if (create) {
        // Creating needs a handle other than 0 and NoHandle and file type 2, 3 or 6; an existing
        // file with the same key is emptied.
        if (key.Handle == 0 || key.Handle == NoHandle || (key.Type != 2 && key.Type != 3 && key.Type != 6))
            return Fail(FModel, seBadArgument);
        TSimFile &file = FModel.CreateFile(key);
        file = TSimFile();
        // The series number is logged only for readings files (type 2).
        FModel.Changes.append({QStringLiteral("createFile"), 0, key.Type, key.Handle, quint8(key.Type == 2 ? key.Number : 0), {}});
        FModel.OpenFile = key;
        FModel.Position = 0;
        return Ok();
    }
    const TSimFile *file = FModel.File(key);
    if (!file)
        return Fail(FModel, seNoFile);
    FModel.OpenFile = key;
    // The lookup uses the number as sent, but the key kept as open file carries 0 for every type
    // but readings.
    if (FModel.OpenFile->Type != 2)
        FModel.OpenFile->Number = 0;
    FModel.Position = 0;
    QByteArray answer;
    AppendDword(answer, quint32(file->Data.size()));
    return Ok(answer);
}

TSimAnswer TGaugeServer::FileRead(int count)
{
    const TSimFile *file = FModel.OpenFile ? FModel.File(*FModel.OpenFile) : nullptr;
    if (!file)
        return Fail(FModel, seNoOpenFile);
    // The count is capped at MaxEncodedPayload and the read stops at the end: size 100, position
    // 90, count 32 gives 10 bytes and position 100.
    const QByteArray bytes = file->Data.mid(FModel.Position, qMin(count, MaxEncodedPayload));
    FModel.Position += quint32(bytes.size());
    return Ok(bytes);
}

TSimAnswer TGaugeServer::FileWrite(const QByteArray &bytes)
{
    TSimFile *file = FModel.OpenFile ? FModel.File(*FModel.OpenFile) : nullptr;
    if (!file)
        return Fail(FModel, seNoOpenFile);
    if (file->Data.size() < FModel.Position + bytes.size())
        file->Data.resize(FModel.Position + bytes.size(), '\0');
    file->Data.replace(FModel.Position, bytes.size(), bytes);
    FModel.Position += quint32(bytes.size());
    return Ok();
}

TSimFile *TGaugeServer::OpenParameterFile()
{
    // Only files of type 3 count as parameter files; any other open file yields null and the
    // callers fail with seNoOpenFile.
    if (!FModel.OpenFile || FModel.OpenFile->Type != 3)
        return nullptr;
    return FModel.File(*FModel.OpenFile);
}

TSimAnswer TGaugeServer::ParamRead(const QByteArray &args)
{
    QByteArray answer;
    // No arguments: the number of table entries; one byte: the definition at that table position
    // as size word, type, id and the unterminated name; two bytes: id and index of a value in the
    // open parameter file.
    if (args.isEmpty()) {
        AppendWord(answer, quint16(FModel.ParamTable.size()));
        return Ok(answer);
    }
    if (args.size() == 1) {
        const int i = quint8(args[0]);
        if (i >= FModel.ParamTable.size())
            return Fail(FModel, seNoParameter);
        const TSimParamDef &def = FModel.ParamTable[i];
        AppendWord(answer, def.Size);
        answer.append(char(def.Type)).append(char(def.Id)).append(Latin1(def.Name));
        return Ok(answer);
    }
    if (args.size() != 2)
        return Fail(FModel, seBadArgument);
    const TSimFile *file = OpenParameterFile();
    if (!file)
        return Fail(FModel, seNoOpenFile);
    const TSimError error = FModel.ReadParam(*file, quint8(args[0]), quint8(args[1]), answer);
    // This answer is of kind akAnswer, so Handle copies seNoValue into the error byte even though
    // no NAK is sent.
    if (error == seNoValue) { // a definite "no value": empty answer, reason in the error byte
        TSimAnswer empty = Ok();
        empty.Error = error;
        return empty;
    }
    return error ? Fail(FModel, error) : Ok(answer);
}

TSimAnswer TGaugeServer::ParamWrite(const QByteArray &args)
{
    // Id, index and at least one value byte.
    if (args.size() < 3)
        return Fail(FModel, seBadArgument);
    TSimFile *file = OpenParameterFile();
    if (!file)
        return Fail(FModel, seNoOpenFile);
    const TSimError error = FModel.WriteParam(*file, quint8(args[0]), quint8(args[1]), args.mid(2));
    return error ? Fail(FModel, error) : Ok();
}

TSimAnswer TGaugeServer::QuickInfo(char item)
{
    const TSimFile *file = OpenParameterFile();
    if (!file)
        return Fail(FModel, seNoOpenFile);
    // The batch entry whose handle equals the open file's handle supplies dates and user; when
    // several match, the last from index 2 upward wins, and with none the dates are 0 and the user
    // empty.
    const quint16 handle = FModel.OpenFile->Handle;
    const TSimEntry *entry = nullptr;
    for (std::size_t i = 2; i < FModel.Slots().size(); ++i)
        if (FModel.IsLive(int(i)) && FModel.Slots()[i].Type == setBatch && FModel.Slots()[i].Handle == handle)
            entry = &FModel.Slots()[i];
    // Reads index 0 of the named parameter; an unknown name, a failed read or an empty value falls
    // back to the model's text.
    auto text = [&](const char *name, const QString &fallback) {
        const TSimParamDef *def = FModel.ParamByName(QLatin1String(name));
        QByteArray value;
        if (def && FModel.ReadParam(*file, def->Id, 0, value) == seNone && !value.isEmpty())
            return value;
        return Latin1(fallback);
    };
    QByteArray answer;
    // Letters other than 'D', 'S', 'U' and 'V' get an empty answer.
    switch (item) {
    case 'D':
        AppendDword(answer, entry ? DateTimeWord(entry->Created) : 0);
        AppendDword(answer, entry ? DateTimeWord(entry->Changed) : 0);
        break;
    case 'S':
        answer.append(text("ParSensName", FModel.SensorName)).append('\0');
        answer.append(text("ParSerNo", FModel.SensorSerial)).append('\0');
        break;
    case 'U':
        answer = Latin1(entry ? entry->User : QString());
        break;
    case 'V':
        AppendDword(answer, FModel.ReadingCount(handle));
        break;
    default:
        break;
    }
    return Ok(answer);
}

TSimAnswer TGaugeServer::Batch(char item, quint16 value)
{
    QByteArray answer;
    // 'I' answers active index, handle, reading count capped at 0xFFFF and series count; with no
    // live active batch, NoEntry, NoHandle, 0, 0.
    if (item == 'I') {
        const TSimEntry *active = FModel.IsLive(FModel.ActiveBatch) ? FModel.Entry(FModel.ActiveBatch) : nullptr;
        AppendWord(answer, active ? FModel.ActiveBatch : NoEntry);
        AppendWord(answer, active ? active->Handle : NoHandle);
        AppendWord(answer, active ? quint16(qMin<quint32>(FModel.ReadingCount(active->Handle), 0xFFFF)) : 0);
        AppendWord(answer, active ? quint16(FModel.SeriesCount(active->Handle)) : 0);
        return Ok(answer);
    }
    if (item == 'O') {
        // 'O' first takes the value as a tree index; if that is no live batch, the value is
        // searched as a handle from slot 2 and the first match is used. Example: value 7 where
        // slot 7 is a directory and slot 12 a batch with handle 7 opens slot 12.
        int index = value;
        auto isBatch = [this](int i) { return FModel.IsLive(i) && FModel.Slots()[std::size_t(i)].Type == setBatch; };
        if (!isBatch(index))
            for (std::size_t i = 2; i < FModel.Slots().size() && !isBatch(index); ++i)
                if (isBatch(int(i)) && FModel.Slots()[i].Handle == value)
                    index = int(i);
        if (!isBatch(index))
            return Fail(FModel, seNoEntry);
        const quint16 handle = FModel.Slots()[std::size_t(index)].Handle;
        // A batch counts as openable only when its parameter file (type 3) exists.
        if (!FModel.HasBatchFiles(handle))
            return Fail(FModel, seNoBatch);
        FModel.ActiveBatch = quint16(index);
        AppendWord(answer, handle);
        return Ok(answer);
    }
    // 'C' closes; any other letter is answered without change.
    if (item == 'C')
        FModel.ActiveBatch = NoEntry;
    return Ok();
}

TSimAnswer TGaugeServer::AccessTable(char item, const QByteArray &args)
{
    if (item == 'R') {
        FModel.RebuildAccessTable();
        return Ok();
    }
    // Only 'R' and 'G' do anything; other letters are answered with an empty Ok.
    if (item != 'G')
        return Ok();
    // a, then the handle word when it is not 0, then b when a is not 0
    quint8 type = 0, number = 0;
    quint16 handle = 0;
    const int n = int(args.size());
    // One byte gives the type, two bytes type and number, three type and handle, four all three.
    if (n >= 1)
        type = quint8(args[0]);
    if (n == 2)
        number = quint8(args[1]);
    if (n >= 3)
        handle = Word(args, 1);
    if (n >= 4)
        number = quint8(args[3]);
    QByteArray answer;
    // The answer is a found flag and the handle, or NoHandle when no file has that key.
    const bool found = FModel.File({type, handle, number}) != nullptr;
    answer.append(char(found ? 1 : 0));
    AppendWord(answer, found ? handle : NoHandle);
    return Ok(answer);
}

TSimAnswer TGaugeServer::Info(const QByteArray &d)
{
    // Ball numbers beyond the list answer "---".
    if (d.size() == 3 && d.startsWith("ST")) { // "*GST nn": name of target ball nn
        const int i = quint8(d[2]);
        return Ok(Latin1(i < FModel.TargetBalls.size() ? FModel.TargetBalls[i] : QStringLiteral("---")));
    }
    if (d.size() < 2)
        return Ok();
    const QString item = QString::fromLatin1(d.mid(1));
    QByteArray answer;
    // The first byte names the group ('G' gauge, 'S' sensor), the rest the item; unknown items
    // answer empty text through QMap::value, and other groups an empty answer.
    if (d[0] == 'G') {
        if (item == QLatin1String("B"))
            answer = Latin1(FModel.ModelText);
        else if (item == QLatin1String("N"))
            answer = Latin1(FModel.GaugeName);
        else if (item == QLatin1String("S"))
            answer = Latin1(FModel.GaugeSerial);
        else if (item == QLatin1String("E"))
            answer.append(char(FModel.ErrorByte));
        else if (item == QLatin1String("DU"))
            answer = Latin1(FModel.GaugeInfo.value(item, FModel.UnitText));
        else
            answer = Latin1(FModel.GaugeInfo.value(item));
    } else if (d[0] == 'S') {
        if (item == QLatin1String("N"))
            answer = Latin1(FModel.SensorName);
        else if (item == QLatin1String("S"))
            answer = Latin1(FModel.SensorSerial);
        else if (item == QLatin1String("V"))
            answer = Latin1(FModel.SensorVersion);
        else if (item == QLatin1String("E"))
            answer.append('\0');
        else
            answer = Latin1(FModel.SensorInfo.value(item));
    }
    return Ok(answer);
}

TSimAnswer TGaugeServer::Eeprom(const QByteArray &d)
{
    // "EG<name>" matches names case-insensitively and answers address, the byte 1 and the value.
    if (d.startsWith('G') && d.size() > 1) {
        const QString name = QString::fromLatin1(d.mid(1));
        for (auto it = FModel.Eeprom.cbegin(); it != FModel.Eeprom.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                QByteArray answer;
                answer.append(char(it->Address)).append(char(1)).append(char(it->Value));
                return Ok(answer);
            }
        return Fail(FModel, seNoParameter);
    }
    // "EW" with address and value bytes changes the first entry in map order with that address;
    // bytes after the value are ignored.
    if (d.startsWith('W') && d.size() >= 3) {
        for (auto it = FModel.Eeprom.begin(); it != FModel.Eeprom.end(); ++it)
            if (it->Address == quint8(d[1])) {
                it->Value = quint8(d[2]);
                return Ok();
            }
        return Fail(FModel, seNoParameter);
    }
    return Fail(FModel, seBadArgument);
}

QString TGaugeServer::CommandName(quint8 commandByte, const QByteArray &d)
{
    if (commandByte == 32 && d.isEmpty())
        return QStringLiteral("PING");
    const QChar letter = QLatin1Char(char(commandByte & 0x7F));
    if (!(commandByte & 0x80)) {
        if (letter == QLatin1Char('V'))
            return QStringLiteral("V");
        if (letter == QLatin1Char('S') && d.startsWith('P'))
            return QStringLiteral("SP");
        if (letter == QLatin1Char('S') && (d == "SSE" || d == "SSD"))
            return QStringLiteral("S") + QString::fromLatin1(d);
        return QStringLiteral("?");
    }
    const QString star = QStringLiteral("*") + letter;
    if (letter == QLatin1Char('F')) {
        // Order matters: "TGIF" and "TGI" must precede "TG". Words of three or more letters match
        // only the whole data, shorter ones as a prefix.
        static const char *words[] = {"TGIF", "TGI", "TG", "TS", "TR", "TD", "TI", "FH", "FC", "FE", "FP",
                                      "FW",   "FR",  "FN", "FO", "FD", "PR", "PW", "BQ"};
        for (const char *word : words)
            if (d.startsWith(word) && (qstrlen(word) < 3 || d == word))
                return star + QLatin1String(word);
        if (!d.isEmpty() && (d[0] == 'B' || d[0] == 'A'))
            return star + QLatin1Char(d[0]);
        return QStringLiteral("?");
    }
    if (letter == QLatin1Char('G'))
        return d.size() == 3 && d.startsWith("ST") ? QStringLiteral("*GST") : QStringLiteral("*G");
    // "*E" and "*D" are named by their first data byte, "*S" by its first two.
    if (!d.isEmpty() && (letter == QLatin1Char('E') || letter == QLatin1Char('D')))
        return star + QLatin1Char(d[0]);
    if (d.size() >= 2 && letter == QLatin1Char('S'))
        return star + QLatin1String(d.left(2));
    return star;
}

QString TGaugeServer::Describe(quint8 commandByte, const QByteArray &d)
{
    const QString name = CommandName(commandByte, d);
    // Unrecognised frames show the command byte and the data in hexadecimal; a ping is shown by
    // its name alone.
    if (name == QLatin1String("PING") || name == QLatin1String("?"))
        return name == QLatin1String("?") ? QStringLiteral("? %1 %2").arg(commandByte, 2, 16, QLatin1Char('0'))
                                                  .arg(QString::fromLatin1(d.toHex(' ')))
                                          : name;
    // Skips the command word already in the name: "*FTG" drops "*F" and skips the 2 bytes "TG";
    // "SP" skips 1, "*G" skips nothing.
    const int wordLength = int(name.size()) - (name.startsWith(QLatin1Char('*')) ? 2 : 1);
    // Parameters: a leading printable run as quoted text, the rest in hexadecimal.
    QString text = name;
    const QByteArray rest = d.mid(wordLength);
    qsizetype printable = 0;
    // Example: rest "AB" plus bytes 1 and 2 becomes ` "AB" 01 02`.
    while (printable < rest.size() && rest[printable] >= 32 && rest[printable] < 127)
        ++printable;
    if (printable > 0)
        text += QStringLiteral(" \"%1\"").arg(QString::fromLatin1(rest.left(printable)));
    if (printable < rest.size())
        text += QLatin1Char(' ') + QString::fromLatin1(rest.mid(printable).toHex(' ')).toUpper();
    return text;
}
