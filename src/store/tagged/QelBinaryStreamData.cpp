/*
 * Saves and loads a tree of tags as one binary document: a length-prefixed magic string, a 16-bit
 * format version, the file type and file version strings, then the root tag written depth-first.
 * Each tag is its name, an attribute count with the attributes, and a child count with the
 * children, recursing the same way. Attributes record either a built-in type id or a registered
 * class name, then their name, a null flag and, when not null, their value. Loading tells a
 * missing magic, a wrong version and a broken body apart through its result code. A failed file
 * open or save throws EQelBinaryError instead.
 */
#include "store/tagged/QelBinaryStreamData.h"

#include "store/tagged/QelStreamIO.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <new>

namespace {

const QByteArray &Magic()
{
    static const QByteArray magic = QByteArrayLiteral("TQelBinaryStreamData");
    return magic;
}

// Reading and writing of the tag tree; the document keeps only its header.
class TTreeReader
{
public:
    explicit TTreeReader(TQelStreamReader &reader) : m_reader(reader) {}

    // Fills an existing tag in place, replacing its name, attributes and children. The depth guard
    // stops deeply nested input from recursing without bound; the root is read at depth 0.
    void ReadTag(TQelBinaryTag &tag, int depth)
    {
        if (depth > TQelBinaryStreamData::MaxTagDepth)
            throw TQelReadFault{};
        tag.SetName(m_reader.ReadShortString());
        tag.Attributes().Clear();
        for (quint32 count = m_reader.ReadUInt32(); count > 0; --count)
            ReadAttribute(tag.Attributes());
        // Only the child collection is cleared here; calling Clear() on the tag itself could reach
        // the document's override, which would also drop the header fields read just before.
        tag.TQelCollection<TQelBinaryTag>::Clear();
        for (quint32 count = m_reader.ReadUInt32(); count > 0; --count)
            ReadTag(*tag.AddTag(QByteArray()), depth + 1);
    }

private:
    // A nonzero first byte is the type id of a built-in type. A zero byte is followed by a base
    // type id and a class name. The class registered under that name is used when it exists,
    // otherwise the built-in base type, so a file written with an unknown class still loads as its
    // base type.
    void ReadAttribute(TQelBinaryAttributes &attributes)
    {
        const TQelBinaryAttributeClass *type = nullptr;
        const quint8 prefix = m_reader.ReadByte();
        if (prefix != 0) {
            type = TQelBinaryAttributeClass::ForTypeId(prefix);
        } else {
            const quint8 baseId = m_reader.ReadByte();
            const QByteArray className = m_reader.ReadShortString();
            type = TQelBinaryAttribute::FindBinaryDataType(className);
            if (!type)
                type = TQelBinaryAttributeClass::ForTypeId(baseId);
        }
        if (!type)
            throw TQelReadFault{};
        TQelBinaryAttribute *attribute = attributes.Add(*type, QByteArray());
        attribute->SetName(m_reader.ReadShortString());
        // The flag byte is 0 when a value follows. Any other value leaves the new attribute
        // without a stored value, mirroring WriteTag.
        if (m_reader.ReadByte() == 0)
            attribute->ReadValue(m_reader);
    }

    TQelStreamReader &m_reader;
};

// Mirrors TTreeReader::ReadTag byte for byte; any change to the order of fields here must be made
// there too.
void WriteTag(TQelStreamWriter &writer, const TQelBinaryTag &tag)
{
    writer.WriteShortString(tag.Name());
    writer.WriteUInt32(static_cast<quint32>(tag.Attributes().Count()));
    for (const TQelBinaryAttribute *attribute : tag.Attributes()) {
        const TQelBinaryAttributeClass &type = attribute->ClassType();
        if (type.Typed) {
            writer.WriteByte(type.TypeId);
        } else {
            // An untyped class is found again on load only by its name, so it must be the class
            // registered under that name. Otherwise the file could not be read back as this class.
            if (TQelBinaryAttribute::FindBinaryDataType(type.Name) != &type)
                throw EQelBinaryError(QStringLiteral("Die Klasse \"%1\" muss mit "
                                                     "TQelBinaryAttribute.RegisterBinaryDataType registriert werden.")
                                          .arg(QString::fromLatin1(type.Name)));
            writer.WriteByte(0);
            writer.WriteByte(type.TypeId);
            writer.WriteShortString(type.Name);
        }
        writer.WriteShortString(attribute->Name());
        const bool isNull = attribute->IsNull();
        writer.WriteByte(isNull ? 1 : 0);
        if (!isNull)
            attribute->WriteValue(writer);
    }
    writer.WriteUInt32(static_cast<quint32>(tag.Count()));
    for (const TQelBinaryTag *child : tag)
        WriteTag(writer, *child);
}

} // namespace

void TQelBinaryStreamData::SetFileType(const QByteArray &fileType)
{
    // The header strings are written as short strings with a one-byte length, so they are cut to
    // 255 bytes here to match what a save and reload would give.
    m_fileType = fileType.left(255);
}

void TQelBinaryStreamData::SetFileVersion(const QByteArray &fileVersion)
{
    m_fileVersion = fileVersion.left(255);
}

void TQelBinaryStreamData::Clear()
{
    TQelBinaryTag::Clear();
    m_fileType.clear();
    m_fileVersion.clear();
}

TQelLoadResult TQelBinaryStreamData::LoadFromStream(QIODevice &stream)
{
    TQelStreamReader reader(stream);
    TQelLoadResult result = lrOk;
    try {
        // Any read fault while still reading the magic counts as "not this format" rather than as
        // a broken file, so an empty or short stream gives lrNoMagic.
        if (reader.ReadShortString() != Magic())
            result = lrNoMagic;
    } catch (const TQelReadFault &) {
        result = lrNoMagic;
    }
    if (result == lrOk) {
        try {
            if (reader.ReadUInt16() != FormatVersion) {
                result = lrWrongVersion;
            } else {
                m_fileType = reader.ReadShortString();
                m_fileVersion = reader.ReadShortString();
                // The document is itself the root tag, so the tree is read straight into this
                // object.
                TTreeReader(reader).ReadTag(*this, 0);
            }
        } catch (const TQelReadFault &) {
            result = lrReadError;
        } catch (const std::bad_alloc &) {
            result = lrReadError;
        }
    }
    // Always runs, on success or failure, so the device ends up just after the bytes actually
    // consumed.
    reader.Finish();
    return result;
}

TQelLoadResult TQelBinaryStreamData::LoadFromBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromStream(buffer);
}

TQelLoadResult TQelBinaryStreamData::LoadFromFile(const QString &path)
{
    QFile file(path);
    // Unlike a broken body, which only gives a result code, a file that cannot be opened throws.
    if (!file.open(QIODevice::ReadOnly))
        throw EQelBinaryError(
            QStringLiteral("Cannot open the file \"%1\". %2").arg(path, file.errorString()));
    return LoadFromStream(file);
}

void TQelBinaryStreamData::SaveToStream(QIODevice &stream) const
{
    TQelStreamWriter writer(stream);
    writer.WriteShortString(Magic());
    writer.WriteUInt16(FormatVersion);
    writer.WriteShortString(m_fileType);
    writer.WriteShortString(m_fileVersion);
    WriteTag(writer, *this);
    writer.Flush();
}

QByteArray TQelBinaryStreamData::SaveToBytes() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    return buffer.data();
}

void TQelBinaryStreamData::SaveToFile(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a save that
    // throws part-way leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EQelBinaryError(
            QStringLiteral("Cannot create the file \"%1\". %2").arg(path, file.errorString()));
    SaveToStream(file);
    if (!file.commit())
        throw EQelBinaryError(
            QStringLiteral("Cannot write the file \"%1\". %2").arg(path, file.errorString()));
}
