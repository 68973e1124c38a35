/*
 * Derives what the explorer decides from a gauge's identity: the class from its designation,
 * sensor flags from the sensor name, the minimum firmware, whether the data output can be
 * switched, and which actions a node offers. ActionsFor reads the gauge-wide values from the
 * root's data through RootNode, and uses a node's own data when it has none.
 */
#include "GaugeClassification.h"

#include <array>

TGaugeClass ClassifyGauge(const QString &designation)
{
    struct TRule { const char *text; quint8 group; quint8 code; };
    // Order matters: the longer designations first, first match wins.
    static constexpr std::array<TRule, 11> Rules{{
        {"VZT2", 1, 9}, {"VZT7", 2, 9}, {"ZT1X", 3, 6}, {"ZT3X", 3, 7}, {"ZT1", 1, 0}, {"ZT6", 2, 3},
        {"ZT2", 1, 1}, {"ZT7", 2, 4}, {"ZT3", 1, 2}, {"ZT8", 2, 5}, {"Harmodelta", 3, 8},
    }};
    // Matching is by substring, which is why order counts: "VZT2" contains "ZT2" and "ZT1X"
    // contains "ZT1". No match gives group and model code 0.
    for (const TRule &rule : Rules) {
        if (designation.contains(QLatin1String(rule.text)))
            return {rule.group, rule.code};
    }
    return {};
}

quint8 SensorFlagsOf(const QString &sensorName)
{
    quint8 flags = 0;
    if (sensorName.contains(u'F'))
        flags |= sfFerrous;
    if (sensorName.contains(u'N'))
        flags |= sfNonFerrous;
    if (sensorName.contains(u'Q'))
        flags |= sfUltrasonic;
    if (sensorName.contains(u'H'))
        flags = quint8((flags | sfHall) & ~sfFerrous);
    return flags;
}

QString RequiredFirmware(const TGaugeClass &gauge, bool ultrasonicEdition)
{
    switch (gauge.Group) {
    case 1: return QStringLiteral("2.11");
    case 2: return gauge.ModelCode == 9 ? QStringLiteral("2.25") : QStringLiteral("2.21");
    case 3: return ultrasonicEdition ? QStringLiteral("2.14A") : QStringLiteral("2.13D");
    // An unclassified gauge gets an empty requirement, which FirmwareAtLeast lets any version
    // meet.
    default: return {};
    }
}

bool FirmwareAtLeast(const QString &version, const QString &required)
{
    // "2.14A" meets "2.13D" because '4' is above '3' at the first difference.
    return QString::compare(version, required, Qt::CaseSensitive) >= 0;
}

TGaugeActions ActionsFor(const TGaugeTreeNode *node, bool ultrasonicEdition)
{
    TGaugeActions a;
    if (!node)
        return a;
    const TTreeData &d = node->Data;
    const TTreeData &root = d.RootNode ? d.RootNode->Data : d;
    const bool treeEditing = root.ModelCode == 7 || root.ModelCode == 8;
    const bool group12 = root.GaugeGroup == 1 || root.GaugeGroup == 2;
    const bool element = d.ElementType == etDirectory || d.ElementType == etBatch || d.ElementType == etParameterSet;
    const bool noDataFile = node->Overlay == ovNoDataFile;
    const int level = node->Level();

    // A new batch needs tree editing (model codes 7 and 8), or a group 1 or 2 gauge with a node
    // that has no data file.
    a.NewBatch = {true, treeEditing || (group12 && noDataFile)};
    a.NewDir = {treeEditing, level < 5};
    // DirectMode keeps its name whatever the gauge would allow.
    a.Rename = {treeEditing, element && !IsDirectMode(*node)};
    // Delete is available wherever rename is, and on group 1 and 2 elements that have a data file.
    a.Delete = {true, (a.Rename.Visible && a.Rename.Available) || (group12 && element && !noDataFile)};
    a.QuickInfo = {true, d.ElementType == etBatch && !noDataFile};
    a.Download = {true, true};
    a.InsertStructure = {treeEditing, level < 6};
    a.ShowAPicture = {ultrasonicEdition, root.ModelCode == 8};
    a.ZQParameter = a.ShowAPicture;
    a.DirectImport = {!ultrasonicEdition, (root.Port == 1 || root.Port == 2) && (root.ModelCode == 6 || root.ModelCode == 7)};
    return a;
}

QString CalibrationMethodText(int number, bool hallSensor)
{
    static const std::array<const char *, 6> Hall{"Factory", "Zero only", "Zero + 1 Point", "Zero + 2 Points",
                                                  "Zero + 3 Points", "Zero + 4 Points"};
    static const std::array<const char *, 8> Methods{"Factory", "Manual", "Swedish", "Australian", "Rough", "SSPC", "ISO", "PSPC"};
    if (hallSensor)
        return number >= 1 && number <= int(Hall.size()) ? QString::fromLatin1(Hall[size_t(number - 1)]) : QString();
    return number >= 1 && number <= int(Methods.size()) ? QString::fromLatin1(Methods[size_t(number - 1)]) : QString();
}

bool HasDataOutputSwitch(const TTreeData &root)
{
    const QString newestWithout = root.ModelCode == 8 ? QStringLiteral("2.14E") : QStringLiteral("2.13G");
    // This is also a plain string comparison: "2.13H" is above "2.13G", so group 3 gauges have the
    // switch from that version on.
    return root.GaugeGroup == 3 && root.FirmwareVersion > newestWithout;
}

bool IsCompactGauge(const TTreeData &root)
{
    return root.GaugeGroup == 1 || root.GaugeGroup == 2;
}

bool IsDirectMode(const TGaugeTreeNode &node)
{
    // The tree index the gauge gives its direct-mode batch.
    constexpr int DirectModeIndex = 2;
    const TTreeData &d = node.Data;
    // Compact gauges keep no direct-mode batch, and a node without a RootNode is never one.
    if (d.ElementType == etGauge || !d.RootNode || IsCompactGauge(d.RootNode->Data))
        return false;
    return d.TreeIndex == DirectModeIndex || d.Name == QLatin1String("DirectMode");
}
