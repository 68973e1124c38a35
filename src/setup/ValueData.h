#pragma once

#include "store/ultrasonic/ZQDiagramData.h"

#include <QString>
#include <QVariant>

#include <vector>

// The fields of a parameter set that the editor's controls edit.
enum TZQBoundField {
    bfRange, bfOptimize, bfSuppressMultiEchos, bfCouplingMode, bfCouplingTimeMax, bfClipMode,
    bfPosGlobalClip, bfNegGlobalClip, bfExtremaMode, bfMinStepHeight,
    bfClipEnable, bfClipInvert, bfClipStart, bfClipLevel,
    bfAnalyse, bfEchoSelect, bfRestEnable, bfRestStart, bfRestLevel, bfLayerMax,
    bfExpEnable, bfExpStart, bfExpEnd, bfUser, bfSpeed, bfMaterial
};

// How a control shows its value.
enum TZQControlKind { ckField = 0, ckCheckBox = 1, ckList = 2 };
// What the value is, which decides its unit (" %", " ns", " m/s").
enum TZQValueKind { vkByte = 0, vkPercent = 1, vkTime = 2, vkSpeed = 3, vkText = 4 };

// One binding of a control to a field of the set: numbers are doubles,
// check boxes bools, lists ints, texts strings.
struct TValueData
{
    QString Name;        // e.g. "Range", "ClipStart3", "Speed1"
    TZQBoundField Field;
    int Index;           // domain, echo or layer 0..7; 0 for single fields
    TZQControlKind Kind;
    TZQValueKind ValueKind;

    QVariant ValueIn(const TZQDiagramData &set) const;
    void SetValueIn(TZQDiagramData &set, const QVariant &value) const;
    bool SameIn(const TZQDiagramData &a, const TZQDiagramData &b) const { return ValueIn(a) == ValueIn(b); }
};

// Every bound field, in the order of the editor's groups.
const std::vector<TValueData> &ZQValueBindings();
// Index of the binding of that name (case-sensitive), -1 when none.
int FindZQValueBinding(const QString &name);
int FindZQValueBinding(TZQBoundField field, int index = 0);
// Names of the bound fields whose values differ between the two sets.
QStringList DifferingZQFields(const TZQDiagramData &a, const TZQDiagramData &b);
