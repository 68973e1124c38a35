/*
 * Prints the gauge's tree, read in full through an explorer session, either as indented text or as
 * nested JSON. RunTree opens the session, reads the whole tree and then walks down from the root.
 * NodeJson and PrintNode both recurse depth-first over children. Both treat the parentless root as
 * the gauge itself, showing model, serial and firmware, while other nodes get their path or type
 * marks. Nodes flagged ovNoDataFile are marked empty in both forms.
 */
#include "ExplorerSession.h"

#include "explorer/GaugeTreeNode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString TypeName(const TGaugeTreeNode &node)
{
    // Element types other than the four named become "unknown".
    switch (node.Data.ElementType) {
    case etGauge: return QStringLiteral("gauge");
    case etDirectory: return QStringLiteral("directory");
    case etBatch: return QStringLiteral("batch");
    case etParameterSet: return QStringLiteral("parameter set");
    default: return QStringLiteral("unknown");
    }
}

QJsonObject NodeJson(const TGaugeTreeNode &node)
{
    QJsonObject object{{QStringLiteral("name"), node.Data.Name},
                       {QStringLiteral("type"), TypeName(node)},
                       {QStringLiteral("treeIndex"), node.Data.TreeIndex}};
    // Only the root lacks a parent, so path and handle are given for every element below the
    // gauge.
    if (node.Parent()) {
        object[QStringLiteral("path")] = node.PathWithoutRoot();
        object[QStringLiteral("handle")] = node.Data.Handle;
        if (node.Overlay == ovNoDataFile)
            object[QStringLiteral("empty")] = true;
    } else {
        object[QStringLiteral("model")] = node.Data.GaugeType;
        object[QStringLiteral("serial")] = node.Data.GaugeSerial;
        object[QStringLiteral("firmware")] = node.Data.FirmwareVersion;
        object[QStringLiteral("sensor")] = node.Data.SensorType;
    }
    if (node.ChildCount() > 0) {
        QJsonArray children;
        for (const auto &child : node.Children())
            children.append(NodeJson(*child));
        object[QStringLiteral("children")] = children;
    }
    return object;
}

void PrintNode(QTextStream &out, const TGaugeTreeNode &node, int depth)
{
    // Two spaces per depth level, with the root at depth 0.
    out << QString(depth * 2, u' ') << PrintableText(node.Data.Name);
    if (!node.Parent())
        out << " (" << PrintableText(node.Data.GaugeSerial) << ") " << PrintableText(node.Data.GaugeType) << ", firmware "
            << PrintableText(node.Data.FirmwareVersion);
    else if (node.Data.ElementType == etDirectory)
        out << '\\';
    else if (node.Data.ElementType == etParameterSet)
        out << "  [parameter set]";
    if (node.Overlay == ovNoDataFile)
        out << "  [empty]";
    out << '\n';
    for (const auto &child : node.Children())
        PrintNode(out, *child, depth + 1);
}

// Takes no positional arguments; any argument ends as a usage error before the port is opened.
int RunTree(TCliContext &context)
{
    if (!context.NoUnknownOptions())
        return cliUsage;
    if (!context.args.isEmpty()) {
        context.err << "Usage: --port PORT tree [--json]" << Qt::endl;
        return cliUsage;
    }
    TExplorerSession session;
    if (!session.Open(context))
        return cliFailed;
    if (!session.ReadWholeTree(context))
        return cliFailed;
    const TGaugeTreeNode &root = *session.Explorer->Root();
    if (context.json)
        context.out << QJsonDocument(NodeJson(root)).toJson(QJsonDocument::Indented);
    else
        PrintNode(context.out, root, 0);
    return cliOk;
}

} // namespace

static TCliCommandRegistrar registrar(QStringLiteral("tree"), QStringLiteral("--port PORT tree [--json]"),
                                      QStringLiteral("Show the gauge's tree of directories, batches and parameter sets"),
                                      RunTree);
