/*
 * Converts the gauge's material records between 18-byte slots and name-and-speed pairs. Decode
 * walks a whole file slot by slot through DecodeRecord, which drops slots holding the empty
 * marker, and EncodeRecord builds one slot.
 */
#include "GaugeMaterialFile.h"

#include "store/tagged/QelTextForms.h"

namespace GaugeMaterialFile {

bool DecodeRecord(const QByteArray &record, TGaugeMaterial &material)
{
    if (record.size() != kRecordSize)
        return false;
    const int speed = quint8(record[16]) | quint8(record[17]) << 8;
    if (speed == kEmptySlot)
        return false;
    const QByteArray name = record.left(kNameBytes);
    const qsizetype zero = name.indexOf('\0');
    material = {AnsiToString(zero < 0 ? name : name.left(zero)), speed};
    return true;
}

std::vector<TGaugeMaterial> Decode(const QByteArray &file)
{
    std::vector<TGaugeMaterial> materials;
    for (qsizetype at = 0; at + kRecordSize <= file.size(); at += kRecordSize) {
        TGaugeMaterial material;
        if (DecodeRecord(file.mid(at, kRecordSize), material))
            materials.push_back(material);
    }
    return materials;
}

QByteArray EncodeRecord(const QString &name, int speed)
{
    // At most 15 name bytes are kept, so one zero byte always ends the name; the speed is clamped
    // to 0..65535, so 70000 is stored as 65535.
    QByteArray record = StringToAnsi(name).left(kNameBytes - 1);
    record.resize(kNameBytes, '\0');
    const auto word = quint16(qBound(0, speed, 0xFFFF));
    record.append(char(word & 0xFF)).append(char(word >> 8));
    return record;
}

} // namespace GaugeMaterialFile
