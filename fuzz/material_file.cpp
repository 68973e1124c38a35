// The two material files: the gauge's list of 18-byte records and the PC's
// material database. Names stay within their record; a database read and
// written again reads back the same.
#include "store/ultrasonic/GaugeMaterialFile.h"
#include "store/ultrasonic/MaterialDatabase.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Each decoded record must keep its name within kNameBytes and its speed from 0 up to below
    // kEmptySlot; re-encoded, it must fill exactly kRecordSize bytes with byte 15 zero and decode
    // to the same speed and the name's first 15 characters.
    for (const TGaugeMaterial &material : GaugeMaterialFile::Decode(bytes)) {
        if (material.Name.size() > GaugeMaterialFile::kNameBytes || material.Speed < 0
            || material.Speed >= GaugeMaterialFile::kEmptySlot)
            __builtin_trap();
        const QByteArray record = GaugeMaterialFile::EncodeRecord(material.Name, material.Speed);
        TGaugeMaterial again;
        if (record.size() != GaugeMaterialFile::kRecordSize || record[15] != 0
            || !GaugeMaterialFile::DecodeRecord(record, again) || again.Speed != material.Speed
            || again.Name != material.Name.left(15))
            __builtin_trap();
    }

    // Parse, format, parse: names may change only as CleanName changes them, while speed and
    // source must survive; a second round trip of the stored list must then give exactly that
    // list.
    const std::vector<TMaterialEntry> parsed = TMaterialDatabase::Parse(bytes);
    const std::vector<TMaterialEntry> stored = TMaterialDatabase::Parse(TMaterialDatabase::Format(parsed));
    if (stored.size() != parsed.size())
        __builtin_trap();
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        if (stored[i].Name != TMaterialDatabase::CleanName(parsed[i].Name) || stored[i].Speed != parsed[i].Speed
            || stored[i].Source != parsed[i].Source)
            __builtin_trap();
    }
    if (TMaterialDatabase::Parse(TMaterialDatabase::Format(stored)) != stored)
        __builtin_trap();
    return 0;
}
