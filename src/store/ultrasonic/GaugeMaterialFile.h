#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The gauge's material list: a file of 18-byte records, the name in 16
// zero-padded bytes (windows-1252) and the speed as a little-endian word;
// 65535 marks an empty slot.
struct TGaugeMaterial
{
    QString Name;
    int Speed = 0;
    bool operator==(const TGaugeMaterial &) const = default;
};

namespace GaugeMaterialFile {

constexpr int kRecordSize = 18;
constexpr int kNameBytes = 16;
constexpr int kEmptySlot = 65535;
constexpr quint8 kFileType = 3;
constexpr quint16 kFileHandle = 13;

// One record: the name up to its zero byte, never beyond the 16 name bytes.
// Nothing for an empty slot or a record that is not 18 bytes.
bool DecodeRecord(const QByteArray &record, TGaugeMaterial &material);
// Every record of a whole file; a trailing part record is ignored.
std::vector<TGaugeMaterial> Decode(const QByteArray &file);
// The name cut to 15 characters and a zero byte; the speed at offset 16.
QByteArray EncodeRecord(const QString &name, int speed);

} // namespace GaugeMaterialFile
