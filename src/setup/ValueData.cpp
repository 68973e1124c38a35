/*
 * Maps each control of the ultrasonic parameter-set editor to one field of a TZQDiagramData
 * through a table of TValueData bindings that is built once and kept for the program's life. A
 * binding reads its field out as a QVariant and writes a QVariant back, clamping bytes and cutting
 * texts. Lookups by name or by field and index return positions in that table. DifferingZQFields
 * compares two sets binding by binding.
 */
#include "ValueData.h"

#include <QStringList>

namespace {

// Table order fixes the indices the finders return and the order of DifferingZQFields' names, so
// inserting or moving an entry shifts every later index. Per-domain names carry a 1-based number
// while Index keeps the 0-based one: ClipStart3 has Index 2.
std::vector<TValueData> BuildBindings()
{
    std::vector<TValueData> table;
    // Single fields take the default index 0, which ValueIn and SetValueIn never use for them.
    auto add = [&table](const QString &name, TZQBoundField field, TZQControlKind kind, TZQValueKind valueKind,
                        int index = 0) { table.push_back({name, field, index, kind, valueKind}); };
    // addEach puts all entries of one field next to each other (EchoSelect1, EchoSelect2, ...),
    // unlike the interleaving loops below.
    auto addEach = [&add](const char *name, TZQBoundField field, TZQControlKind kind, TZQValueKind valueKind) {
        for (int i = 0; i < kZQDomainCount; ++i)
            add(QLatin1String(name) + QString::number(i + 1), field, kind, valueKind, i);
    };
    add(QStringLiteral("Range"), bfRange, ckList, vkByte);
    add(QStringLiteral("Optimize"), bfOptimize, ckCheckBox, vkByte);
    add(QStringLiteral("SuppressMultiEchos"), bfSuppressMultiEchos, ckCheckBox, vkByte);
    add(QStringLiteral("CouplingMode"), bfCouplingMode, ckList, vkByte);
    add(QStringLiteral("CouplingTimeMax"), bfCouplingTimeMax, ckField, vkTime);
    add(QStringLiteral("ClipMode"), bfClipMode, ckList, vkByte);
    add(QStringLiteral("PosGlobalClip"), bfPosGlobalClip, ckField, vkPercent);
    add(QStringLiteral("NegGlobalClip"), bfNegGlobalClip, ckField, vkPercent);
    add(QStringLiteral("ExtremaMode"), bfExtremaMode, ckList, vkByte);
    add(QStringLiteral("MinStepHeight"), bfMinStepHeight, ckField, vkPercent);
    // Clip fields are interleaved per domain: ClipEnable1, ClipInvert1, ClipStart1, ClipLevel1,
    // then ClipEnable2 and so on, so the controls of one domain stay together.
    for (int i = 0; i < kZQDomainCount; ++i) {
        const QString n = QString::number(i + 1);
        add(QStringLiteral("ClipEnable") + n, bfClipEnable, ckCheckBox, vkByte, i);
        add(QStringLiteral("ClipInvert") + n, bfClipInvert, ckCheckBox, vkByte, i);
        add(QStringLiteral("ClipStart") + n, bfClipStart, ckField, vkTime, i);
        add(QStringLiteral("ClipLevel") + n, bfClipLevel, ckField, vkPercent, i);
    }
    add(QStringLiteral("Analyse"), bfAnalyse, ckList, vkByte);
    addEach("EchoSelect", bfEchoSelect, ckCheckBox, vkByte);
    // Same per-domain interleaving for the rest group: RestEnable1, RestStart1, RestLevel1,
    // RestEnable2, ...
    for (int i = 0; i < kZQDomainCount; ++i) {
        const QString n = QString::number(i + 1);
        add(QStringLiteral("RestEnable") + n, bfRestEnable, ckCheckBox, vkByte, i);
        add(QStringLiteral("RestStart") + n, bfRestStart, ckField, vkTime, i);
        add(QStringLiteral("RestLevel") + n, bfRestLevel, ckField, vkPercent, i);
    }
    add(QStringLiteral("LayerMax"), bfLayerMax, ckList, vkByte);
    for (int i = 0; i < kZQDomainCount; ++i) {
        const QString n = QString::number(i + 1);
        add(QStringLiteral("ExpEnable") + n, bfExpEnable, ckCheckBox, vkByte, i);
        add(QStringLiteral("ExpStart") + n, bfExpStart, ckField, vkTime, i);
        add(QStringLiteral("ExpEnd") + n, bfExpEnd, ckField, vkTime, i);
    }
    add(QStringLiteral("User"), bfUser, ckField, vkText);
    addEach("Speed", bfSpeed, ckField, vkSpeed);
    addEach("Material", bfMaterial, ckField, vkText);
    return table;
}

// Unchecked std::array access, so index must lie in 0..kZQDomainCount-1. Every binding built above
// meets this because its index comes from the same loop bound.
template <typename T>
T &Pick(std::array<T, kZQDomainCount> &values, int index)
{
    return values[std::size_t(index)];
}

template <typename T>
const T &Pick(const std::array<T, kZQDomainCount> &values, int index)
{
    return values[std::size_t(index)];
}

} // namespace

// Byte fields are widened to int, so list controls get ints. Every other value goes out unchanged,
// so SameIn compares doubles exactly.
QVariant TValueData::ValueIn(const TZQDiagramData &set) const
{
    switch (Field) {
    case bfRange: return int(set.Range);
    case bfOptimize: return set.Optimize;
    case bfSuppressMultiEchos: return set.SuppressMultiEchos;
    case bfCouplingMode: return int(set.CouplingMode);
    case bfCouplingTimeMax: return set.CouplingTimeMax;
    case bfClipMode: return int(set.ClipMode);
    case bfPosGlobalClip: return set.PosGlobalClip;
    case bfNegGlobalClip: return set.NegGlobalClip;
    case bfExtremaMode: return int(set.ExtremaMode);
    case bfMinStepHeight: return set.MinStepHeight;
    case bfClipEnable: return Pick(set.Clip, Index).ClipEnable;
    case bfClipInvert: return Pick(set.Clip, Index).ClipInvert;
    case bfClipStart: return Pick(set.Clip, Index).ClipStart;
    case bfClipLevel: return Pick(set.Clip, Index).ClipLevel;
    case bfAnalyse: return int(set.Analyse);
    case bfEchoSelect: return Pick(set.EchoSelect, Index);
    case bfRestEnable: return Pick(set.Rest, Index).RestEnable;
    case bfRestStart: return Pick(set.Rest, Index).RestStart;
    case bfRestLevel: return Pick(set.Rest, Index).RestLevel;
    case bfLayerMax: return int(set.LayerMax);
    case bfExpEnable: return Pick(set.Exp, Index).ExpEnable;
    case bfExpStart: return Pick(set.Exp, Index).ExpStart;
    case bfExpEnd: return Pick(set.Exp, Index).ExpEnd;
    case bfUser: return set.User;
    case bfSpeed: return Pick(set.Speed, Index);
    case bfMaterial: return Pick(set.Material, Index);
    }
    // Reached only for a Field outside the enumeration. The empty QVariant then compares equal for
    // both sets in SameIn.
    return {};
}

void TValueData::SetValueIn(TZQDiagramData &set, const QVariant &value) const
{
    // All three conversions are made up front whatever the field, and each case uses only its own.
    // Byte fields are clamped rather than wrapped: 300 becomes 255 and -4 becomes 0. A non-numeric
    // text gives 0.
    const double number = value.toDouble();
    const bool flag = value.toBool();
    const auto byte = quint8(qBound(0, value.toInt(), 255));
    switch (Field) {
    case bfRange: set.Range = byte; break;
    case bfOptimize: set.Optimize = flag; break;
    case bfSuppressMultiEchos: set.SuppressMultiEchos = flag; break;
    case bfCouplingMode: set.CouplingMode = byte; break;
    case bfCouplingTimeMax: set.CouplingTimeMax = number; break;
    case bfClipMode: set.ClipMode = byte; break;
    case bfPosGlobalClip: set.PosGlobalClip = number; break;
    case bfNegGlobalClip: set.NegGlobalClip = number; break;
    case bfExtremaMode: set.ExtremaMode = byte; break;
    case bfMinStepHeight: set.MinStepHeight = number; break;
    case bfClipEnable: Pick(set.Clip, Index).ClipEnable = flag; break;
    case bfClipInvert: Pick(set.Clip, Index).ClipInvert = flag; break;
    case bfClipStart: Pick(set.Clip, Index).ClipStart = number; break;
    case bfClipLevel: Pick(set.Clip, Index).ClipLevel = number; break;
    case bfAnalyse: set.Analyse = byte; break;
    case bfEchoSelect: Pick(set.EchoSelect, Index) = flag; break;
    case bfRestEnable: Pick(set.Rest, Index).RestEnable = flag; break;
    case bfRestStart: Pick(set.Rest, Index).RestStart = number; break;
    case bfRestLevel: Pick(set.Rest, Index).RestLevel = number; break;
    case bfLayerMax: set.LayerMax = byte; break;
    case bfExpEnable: Pick(set.Exp, Index).ExpEnable = flag; break;
    case bfExpStart: Pick(set.Exp, Index).ExpStart = number; break;
    case bfExpEnd: Pick(set.Exp, Index).ExpEnd = number; break;
    // Longer texts are cut to kZQTextLength rather than rejected, so a later ValueIn returns the
    // shortened text.
    case bfUser: set.User = value.toString().left(kZQTextLength); break;
    case bfSpeed: Pick(set.Speed, Index) = number; break;
    case bfMaterial: Pick(set.Material, Index) = value.toString().left(kZQTextLength); break;
    }
}

// A function-local static is built on the first call, and the same vector is returned from then
// on, so indices from the finders stay valid.
const std::vector<TValueData> &ZQValueBindings()
{
    static const std::vector<TValueData> table = BuildBindings();
    return table;
}

// Linear search that returns the first exact match.
int FindZQValueBinding(const QString &name)
{
    const std::vector<TValueData> &table = ZQValueBindings();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].Name == name)
            return int(i);
    }
    return -1;
}

// Example: (bfClipStart, 2) finds the entry named ClipStart3. A single field is found only with
// index 0; any other index gives -1.
int FindZQValueBinding(TZQBoundField field, int index)
{
    const std::vector<TValueData> &table = ZQValueBindings();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].Field == field && table[i].Index == index)
            return int(i);
    }
    return -1;
}

// Names come in table order. An empty list means the sets agree on every bound field, but fields
// without a binding are never compared.
QStringList DifferingZQFields(const TZQDiagramData &a, const TZQDiagramData &b)
{
    QStringList names;
    for (const TValueData &binding : ZQValueBindings()) {
        if (!binding.SameIn(a, b))
            names << binding.Name;
    }
    return names;
}
