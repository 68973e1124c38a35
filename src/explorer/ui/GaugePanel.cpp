/*
 * Builds the explorer pane's widgets top to bottom in one vertical layout: caption, gauge list,
 * picture and name row, a row of tool buttons, the gauge tree and the quick-info frame. Every
 * widget is parented to the panel, so Qt deletes them with it. Most widgets get object names, so
 * callers can reach them through the accessors or by name with QuickInfoValue and Button. The
 * buttons only carry actions from the action manager; their icons, tooltips, enabled state and
 * triggers all come from those actions.
 */
#include "explorer/ui/GaugePanel.h"

#include "base/ui/ActionManager.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Button name and the action it carries, left to right.
const QList<QPair<const char *, const char *>> ButtonRow = {
    {"btnZQParameter", "ActionZQParameter"},   {"btnNewDir", "ActionNewDir"},
    {"btnNewBatch", "ActionNewBatch"},         {"btnRename", "ActionRename"},
    {"btnDelete", "ActionDelete"},             {"btnInsertTreeStructure", "ActionInsertStructure"},
    {"btnQuickInfo", "ActionQuickInfo"},       {"btnDownload", "ActionDownload"},
};

// Caption label name, caption, value label name.
struct TQuickInfoLine
{
    const char *Label;
    const char *Caption;
    const char *Value;
};
// Captions are marked with QT_TRANSLATE_NOOP in the TGaugePanel context and translated later by
// tr() in BuildQuickInfo, so the context has to stay the class name or the lookup misses.
const TQuickInfoLine QuickInfoLines[] = {
    {"LabelCreated", QT_TRANSLATE_NOOP("TGaugePanel", "Created:"), "QICreated"},
    {"LabelModified", QT_TRANSLATE_NOOP("TGaugePanel", "Modified:"), "QIModified"},
    {"LabelUser", QT_TRANSLATE_NOOP("TGaugePanel", "User:"), "QIUser"},
    {"LabelReadings", QT_TRANSLATE_NOOP("TGaugePanel", "Readings:"), "QIReadings"},
    {"LabelSensor", QT_TRANSLATE_NOOP("TGaugePanel", "Sensor type:"), "QISensor"},
};

// Shared by the pane caption and the quick-info caption so both headers are styled alike; the
// label belongs to parent.
QLabel *CaptionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("background: #2f4f6f; color: white; font-weight: bold; padding: 4px;"));
    return label;
}

} // namespace

TGaugePanel::TGaugePanel(const TActionManager &actions, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("plGaugeTree"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    layout->addWidget(CaptionLabel(tr("Gauge Explorer"), this));

    FGaugeList = new QListWidget(this);
    FGaugeList->setObjectName(QStringLiteral("GaugeListView"));
    // Capped at 64 pixels so the tree, added below with stretch 1, takes the spare height.
    FGaugeList->setMaximumHeight(64);
    layout->addWidget(FGaugeList);

    auto *gauge = new QWidget(this);
    auto *gaugeLayout = new QHBoxLayout(gauge);
    gaugeLayout->setContentsMargins(4, 0, 4, 0);
    FGaugeImage = new QLabel(gauge);
    FGaugeImage->setObjectName(QStringLiteral("GaugeImage"));
    FGaugeImage->setToolTip(tr("Create hardcopy"));
    // The fixed size equals the pixmap size requested on the next line, so the picture is neither
    // cropped nor padded.
    FGaugeImage->setFixedSize(48, 64);
    FGaugeImage->setPixmap(QIcon(QStringLiteral(":/icons/gauge.svg")).pixmap(48, 64));
    FGaugeName = new QLabel(QStringLiteral("----"), gauge);
    FGaugeName->setObjectName(QStringLiteral("LabelGaugeName"));
    QFont bold = FGaugeName->font();
    bold.setBold(true);
    FGaugeName->setFont(bold);
    gaugeLayout->addWidget(FGaugeImage);
    // Stretch 1 gives the name all the width left beside the picture.
    gaugeLayout->addWidget(FGaugeName, 1);
    layout->addWidget(gauge);

    layout->addWidget(BuildButtonRow(actions));

    FGaugeTree = new QTreeView(this);
    FGaugeTree->setObjectName(QStringLiteral("GaugeTreeView"));
    FGaugeTree->setHeaderHidden(true);
    FGaugeTree->setDragEnabled(true);
    layout->addWidget(FGaugeTree, 1);

    layout->addWidget(BuildQuickInfo());
}

QWidget *TGaugePanel::BuildButtonRow(const TActionManager &actions)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    for (const auto &[name, action] : ButtonRow) {
        auto *button = new QToolButton(row);
        button->setObjectName(QString::fromLatin1(name));
        // The button takes its icon, text and enabled state from the action and triggers it; the
        // panel itself connects nothing.
        button->setDefaultAction(actions.Action(QString::fromLatin1(action)));
        button->setAutoRaise(true);
        button->setIconSize(QSize(22, 22));
        layout->addWidget(button);
    }
    // The trailing stretch keeps the buttons packed to the left at their natural size.
    layout->addStretch(1);
    return row;
}

QWidget *TGaugePanel::BuildQuickInfo()
{
    // FQuickInfo is set here because QuickInfoValue searches under it.
    FQuickInfo = new QFrame(this);
    FQuickInfo->setObjectName(QStringLiteral("plQuickInfo"));
    auto *layout = new QVBoxLayout(FQuickInfo);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(CaptionLabel(tr("Quick info"), FQuickInfo));
    auto *name = new QLabel(QStringLiteral("----"), FQuickInfo);
    name->setObjectName(QStringLiteral("QIName"));
    name->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(name);
    auto *form = new QFormLayout;
    form->setContentsMargins(4, 0, 4, 0);
    for (const TQuickInfoLine &line : QuickInfoLines) {
        auto *caption = new QLabel(tr(line.Caption), FQuickInfo);
        caption->setObjectName(QString::fromLatin1(line.Label));
        // Value labels start empty and are found later by their object name, e.g. "QIUser".
        auto *value = new QLabel(FQuickInfo);
        value->setObjectName(QString::fromLatin1(line.Value));
        form->addRow(caption, value);
    }
    layout->addLayout(form);
    return FQuickInfo;
}

QLabel *TGaugePanel::QuickInfoValue(const QString &name) const
{
    // Recursive findChild under the quick-info frame only; it returns null when no label has that
    // name.
    return FQuickInfo->findChild<QLabel *>(name);
}

QToolButton *TGaugePanel::Button(const QString &name) const
{
    // Searches the whole panel, so any button name such as "btnDelete" works; it returns null for
    // an unknown name.
    return findChild<QToolButton *>(name);
}
