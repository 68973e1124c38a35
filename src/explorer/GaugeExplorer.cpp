/*
 * Drives the connected gauge: it reacts to connection events, identifies the gauge and builds the
 * tree root, reads directory levels into TGaugeTreeNode children, and rereads the tree when the
 * gauge's session counter changes. Control runs from the notification handler to GaugeConnected
 * (handshake, Identify, root), then SelectNode to ReadChildren, ReadLevel and AddChildFrom, which
 * recurses into directories; the check timer runs CheckGauge. Commands are repeated through
 * Reliably or OpenFileChecked. The busy counter holds the timer off and delays a reset after a
 * lost link until its end, and every tree change stands inside the model's BeginChange and
 * EndChange.
 */
#include "GaugeExplorer.h"

#include "ExplorerModel.h"
#include "GaugeClassification.h"
#include "TreeLevelWalk.h"

#include "base/UserDialog.h"
#include "comm/TransactionSettingsGuard.h"
#include "comm/ports/GaugePort.h"
#include "store/tagged/QelTextForms.h"

#include <QScopedValueRollback>

#include <utility>

namespace {
const QString StatusConnected = QStringLiteral("Connected");
const QString StatusConnectionError = QStringLiteral("Error gauge connection !");
const QString StatusNotSupported = QStringLiteral("Gauge not supported !");
const QString StatusNoGauge = QStringLiteral("No gauge found !");
const QString StatusReadData = QStringLiteral("Read data ...");
const QString StatusCompleted = QStringLiteral("Completed");
const QString DataOutputMessage = QStringLiteral(
    "Data output via interface is activated! In order to assure uninterrupted operation, data output is deactivated.");
const QString DataOutputError = QStringLiteral("Data output modification error !");
const QString UpdateMessage = QStringLiteral("Operation not possible. Please update the device to version %1");

int ImageOfPort(int port)
{
    switch (port) {
    case portUSB: return niUsb;
    case portIrDA: return niIrDA;
    case portBT: return niBluetooth;
    default: return niSerial;
    }
}

QString ReplyText(const TBuffer &reply)
{
    QByteArray bytes;
    // The reply is indexed from 1 and ends at its count or at its first zero byte, whichever comes
    // first.
    for (int k = 1; k <= reply.Count() && reply[k] != 0; ++k)
        bytes.append(char(reply[k]));
    // The gauge's texts are 8-bit (its unit "µm" is one byte).
    return AnsiToString(bytes);
}

QByteArray NameStart(const QString &name)
{
    // The result is always 16 bytes: at most 15 Latin-1 characters, zero-padded, so "Deck" is
    // followed by 12 zeros.
    QByteArray bytes = name.left(15).toLatin1();
    bytes.resize(16, '\0');
    return bytes;
}
} // namespace

TGaugeExplorer::TGaugeExplorer(TZYKComm2Item &item, bool ultrasonicEdition, IUserDialog &dialog, QObject *parent)
    : QObject(parent), FGauge(item), FSteps(FGauge, FLog), FDialog(dialog), FUltrasonic(ultrasonicEdition),
      FModel(std::make_unique<TExplorerModel>([this] { return FRoot.get(); }))
{
    FCheckTimer.setInterval(CheckIntervalMs);
    connect(&FCheckTimer, &QTimer::timeout, this, [this] { CheckGauge(); });
    ListenToConnection();
    // Cancelling reaches into the item's transactions, so that a gauge that
    // stopped answering does not hold the work up through its retries.
    Connection().SetCancelCheck([this] { return StopRequested(); });
    FSteps.OnCheckTimer = [this](bool on) {
        if (on)
            FCheckTimer.start();
        else
            FCheckTimer.stop();
    };
}

TGaugeExplorer::~TGaugeExplorer()
{
    // Both handlers capture this, so the previous notification handler is put back and the cancel
    // check cleared before the explorer goes.
    Connection().OnNotification = FPreviousNotification;
    Connection().SetCancelCheck({});
}

void TGaugeExplorer::ListenToConnection()
{
    FPreviousNotification = Connection().OnNotification;
    Connection().OnNotification = [this](QObject *sender, TNotificationEvent event, const TDevice &device, int error) {
        // The handler installed before keeps working: it is called first for every event.
        if (FPreviousNotification)
            FPreviousNotification(sender, event, device, error);
        // ConnectHandshake sets this flag: events while it runs are passed on but not acted on, so
        // a connect event then does not start a second connection inside the first.
        if (FHandshakeRunning)
            return;
        if (event == neDeviceRemoved || event == neDisconnect)
            GaugeDisconnected();
        else if (event == neConnect && (error != 0 || Connection().State() != isOpen))
            ConnectFailed();
        else if (event == neConnect)
            GaugeConnected();
    };
}

void TGaugeExplorer::ConnectFailed()
{
    FDialog.ShowStatus(StatusConnectionError);
    // The transport's own reason follows the status, when it gives one.
    const QString reason = Connection().Transport() ? Connection().Transport()->ErrorText() : QString();
    if (!reason.isEmpty())
        FDialog.ShowMessage(reason);
}

bool TGaugeExplorer::Resync()
{
    // The first ping goes at once: after a lost answer the gauge is most
    // likely ready, and every millisecond here is paid per lost answer.
    TResyncPlan plan;
    plan.Pings = 5;
    plan.PauseMs = 20;
    plan.Pause = TResyncPlan::paAfterFailedPing;
    return FGauge.Resynchronise(plan);
}

bool TGaugeExplorer::Reliably(const std::function<bool()> &command)
{
    TAnswerWatch watch(Connection());
    // There are up to three attempts, with a resync before each repeat. An attempt counts only
    // when the command succeeds and no bad answer arrived during it, so a true after a garbled
    // answer is repeated; a stop request ends with false.
    for (int attempt = 0; attempt < 3 && !StopRequested(); ++attempt) {
        if (attempt > 0 && !Resync())
            return false;
        const int bad = watch.BadAnswers();
        if (command() && watch.BadAnswers() == bad)
            return true;
    }
    return false;
}

// ---- connecting

bool TGaugeExplorer::Probe(int pings)
{
    // Pings are spaced 100 ms after each failed one, slower than Resync's 20 ms.
    TResyncPlan plan;
    plan.Pings = pings;
    plan.PauseMs = 100;
    plan.Pause = TResyncPlan::paAfterFailedPing;
    return FGauge.Resynchronise(plan);
}

bool TGaugeExplorer::ConnectHandshake(bool toggleBaud)
{
    FHandshakeRunning = true;
    TZYKComm2Item &item = Connection();
    TTransactionSettingsGuard settings(item, 500, 0);
    const auto otherRate = [&item] { return item.BaudRate() == 57600 ? 115200u : 57600u; };
    bool answered = false;
    int probes = 0;
    // Without toggling there is one probe. With toggling, each unanswered probe switches between
    // 57600 and 115200, and the loop ends once the rate is 57600: starting at 115200 that is one
    // probe, starting at 57600 two, ending back on 57600.
    do {
        answered = Probe(3);
        ++probes;
        if (!answered && toggleBaud)
            item.SetBaudRate(otherRate());
    } while (!answered && toggleBaud && item.BaudRate() != 57600 && probes < 6);

    // A gauge found at 57600 is moved up: when the command is accepted the PC switches to 115200
    // and probes; without an answer it returns to 57600, and that probe decides the result.
    if (answered && toggleBaud && item.BaudRate() == 57600) {
        if (item.SendCommand(EncodeLineCommand(&item, QStringLiteral("*SGB 01"))) == emNone) {
            item.SetBaudRate(115200);
            if (!Probe(3)) {
                item.SetBaudRate(57600);
                answered = Probe(3);
            }
        }
    } else if (answered && !toggleBaud) {
        Probe(1);
    }
    // The flag is cleared on the single way out, so connection events are acted on again.
    FHandshakeRunning = false;
    return answered;
}

bool TGaugeExplorer::Identify(TTreeData &root, bool &accepted)
{
    TGauge2GetInfo &info = FGauge.GetInfo;
    // The seven queries stop at the first that fails even after its repeats; then the designation
    // GaugeB must contain "Gauge".
    const bool identified = Reliably([&] { return FGauge.Version.Execute(); })
        && Reliably([&] { return info.Execute('G', "N"); }) && Reliably([&] { return info.Execute('G', "S"); })
        && Reliably([&] { return info.Execute('G', "B"); }) && Reliably([&] { return info.Execute('S', "N"); })
        && Reliably([&] { return info.Execute('S', "S"); }) && Reliably([&] { return info.Execute('S', "V"); });
    accepted = identified && info.GaugeB.contains(QLatin1String("Gauge"));
    if (!accepted)
        return false;
    // The ultrasonic edition takes only Harmodelta gauges and the other edition none;
    // FNotSupported keeps GaugeConnected from replacing this status.
    if (info.GaugeB.contains(QLatin1String("Harmodelta")) != FUltrasonic) {
        FDialog.ShowStatus(StatusNotSupported);
        FNotSupported = true;
        accepted = false;
        return false;
    }
    if (Reliably([&] { return SessionAnswered(); }))
        root.SessionCounter = FGauge.FileTreeSession.SessionResult;
    if (const TDeviceObject *device = Connection().SelectedDevice())
        root.Device = device->Device;
    root.FirmwareVersion = FGauge.Version.VersionText.left(20);
    root.Name = info.GaugeN.left(TTreeData::NameMax);
    root.GaugeType = info.GaugeB.left(TTreeData::NameMax);
    root.GaugeSerial = info.GaugeS.left(TTreeData::NameMax);
    root.SensorType = info.SensorN.left(TTreeData::NameMax);
    root.SensorSerial = info.SensorS.left(TTreeData::NameMax);
    root.SensorVersion = info.SensorV.left(10);
    root.Port = Connection().Port();
    root.ConnectionName = Connection().DeviceName().left(TTreeData::NameMax);
    root.ChildrenRead = 0;
    root.TreeIndex = 1;
    root.ElementType = etGauge;
    root.SensorFlags = SensorFlagsOf(root.SensorType);
    const TGaugeClass gauge = ClassifyGauge(root.GaugeType);
    root.GaugeGroup = gauge.Group;
    root.ModelCode = gauge.ModelCode;
    // Only group 3 gauges are asked for a unit text.
    if (gauge.Group == 3 && Reliably([&] { return info.Execute('G', "DU"); }))
        root.UnitText = ReplyText(info.Reply).left(10);
    if (gauge.ModelCode == 9 && Reliably([&] { return FGauge.EEPROMGetParam.Execute(QStringLiteral("ConfUnitSys")); })) {
        const QByteArray &v = FGauge.EEPROMGetParam.Value;
        // The unit system is the third byte of the value when it has three or more, else the
        // first; an empty value gives -1. Only systems 7 and 8 set the unit text and
        // BaseUnitOverride.
        const int unitSystem = v.size() >= 3 ? quint8(v[2]) : (v.isEmpty() ? -1 : quint8(v[0]));
        if (unitSystem == 7) {
            root.UnitText = QStringLiteral("BCM/in²");
            BaseUnitOverride = 6;
        } else if (unitSystem == 8) {
            root.UnitText = QStringLiteral("cm³/m²");
            BaseUnitOverride = 7;
        }
    }
    // Identification succeeds only if the parameter table reads too.
    return ReadParamTable(root.ParamList);
}

bool TGaugeExplorer::ReadParamTable(TGauge2ParamList &list)
{
    // Entry by entry, so that one garbled answer costs one repeat.
    list.clear();
    TGauge2FileParamRead &read = FGauge.FileParamRead;
    // A gauge without a parameter directory does not answer the count:
    // that is an empty table, not a failure (a lost link or a cancel is
    // one, though).
    if (!Reliably([&] { return read.ReadParamCount() && read.Reply.Count() == 2; }))
        return Connection().State() == isOpen && !Cancelled();
    list.resize(read.ParamCount);
    for (size_t i = 0; i < list.size(); ++i) {
        // An entry answer needs more than four bytes; a shorter one is repeated like a lost one.
        if (!Reliably([&] { return read.ReadParamEntry(quint8(i)) && read.Reply.Count() > 4; }))
            return false;
        list[i] = {read.ParamTyp, read.ParamCount, read.ParamID, read.ParamName.toUpper().left(TGauge2::MaxParamName)};
    }
    return true;
}

bool TGaugeExplorer::GaugeConnected()
{
    return GaugeConnected(Connection().Port() == portUSB);
}

bool TGaugeExplorer::GaugeConnected(bool toggleBaud)
{
    BeginBusy(true);
    if (!ConnectHandshake(toggleBaud)) {
        FDialog.ShowStatus(StatusConnectionError);
        EndBusy();
        return false;
    }
    FDialog.ShowStatus(StatusConnected);
    TTreeData data;
    bool accepted = false;
    FNotSupported = false;
    const bool complete = Identify(data, accepted);
    // A failed or refused identification shows the connection error, unless the edition-mismatch
    // status is already showing.
    if (!(accepted && complete) && !FNotSupported)
        FDialog.ShowStatus(StatusConnectionError);
    if (accepted && complete) {
        FModel->BeginChange();
        // The root is made inside one model reset and points RootNode at itself, so every node,
        // the root included, reaches gauge data through RootNode.
        FRoot = std::make_unique<TGaugeTreeNode>(std::move(data));
        FRoot->Data.RootNode = FRoot.get();
        FRoot->HasCheckBox = false;
        FRoot->Image = ImageOfPort(FRoot->Data.Port);
        FModel->EndChange();
        bool changed = false;
        // Where the program can switch the output, it is turned off on connecting, and the person
        // is told only when it had been on.
        if (HasDataOutputSwitch(FRoot->Data) && DataOutputCheck(false, changed) && changed)
            FDialog.ShowMessage(DataOutputMessage);
    }
    EndBusy();
    // SelectNode ignores calls before the tree is ready, so this has to come first.
    FTreeReady = true;
    if (FRoot) {
        SelectNode(FRoot.get());
    } else {
        // The reason just shown stays; the link going down is no news.
        const QScopedValueRollback closing(FClosingLink, true);
        Connection().Close();
    }
    FDialog.Beep();
    return FRoot != nullptr;
}

bool TGaugeExplorer::DataOutputCheck(bool wantOn, bool &changed)
{
    changed = false;
    TGauge2EEPROMGetParam &param = FGauge.EEPROMGetParam;
    // There are up to three rounds of reading and, if the state differs, writing. A reply counts
    // only with three bytes and a second byte of 1, and a third byte of 2 means on. For example:
    // read on, write " 01", next round reads off, and the result is true with changed set.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!param.Execute(QStringLiteral("ConfExtDataOut")))
            continue;
        const TBuffer &reply = param.Reply;
        if (reply.Count() != 3 || reply[2] != 1)
            continue;
        const bool on = reply[3] == 2;
        if (on == wantOn)
            return true;
        // The write names the parameter by the first reply byte, in two hex digits.
        const QString line = QStringLiteral("*EW ") + HexByte(reply[1]) + (wantOn ? QStringLiteral(" 02") : QStringLiteral(" 01"));
        TBuffer answer;
        const TErrMsg result = Connection().Transact(EncodeLineCommand(&Connection(), line), answer);
        if (result == emNone) {
            changed = true;
            continue;  // read back: only the gauge's own state counts
        }
        FDialog.ShowMessage(DataOutputError);
        if (result == emNAK)
            return false;  // refused: asking again changes nothing
    }
    // Three rounds without a matching read give false, even after successful writes.
    return false;
}

void TGaugeExplorer::GaugeDisconnected()
{
    FCheckTimer.stop();
    // Work in progress holds nodes of the tree: the reset waits for the end
    // of the busy section (the work fails on the closed link meanwhile).
    if (Busy()) {
        FResetPending = true;
        return;
    }
    Reset();
    // A link closed on purpose after a failed connect keeps the status already shown.
    if (!FClosingLink)
        FDialog.ShowStatus(StatusNoGauge);
}

TGaugeTreeNode *TGaugeExplorer::FindNode(const QString &path) const
{
    if (!FRoot)
        return nullptr;
    for (TGaugeTreeNode *node : FRoot->Flatten()) {
        // A path matches with or without the root's part, and the first node in Flatten order
        // wins.
        if (node->Path() == path || node->PathWithoutRoot() == path)
            return node;
    }
    return nullptr;
}

// ---- tree

void TGaugeExplorer::RecordExpansion(TGaugeTreeNode *node)
{
    FExpansion.clear();
    bool after = false;
    // Every directory from node onward in Flatten's order is recorded, not only those below node.
    for (TGaugeTreeNode *n : FRoot->Flatten()) {
        after = after || n == node;
        if (after && (n->Image == niDirectoryClosed || n->Image == niDirectoryOpen))
            FExpansion.push_back({n->Path(), NameStart(n->Data.Name), n->Image == niDirectoryOpen});
    }
}

bool TGaugeExplorer::PathWasOpen(const QString &path) const
{
    for (const TTreeElementStatus &entry : FExpansion) {
        if (entry.Path == path)
            return entry.Expanded;
    }
    return false;
}

void TGaugeExplorer::RestoreExpansion(TGaugeTreeNode *node)
{
    // The node just read stays open.
    for (TGaugeTreeNode *n : node->Flatten()) {
        if (n->Data.ElementType != etDirectory || n == node)
            continue;
        for (const TTreeElementStatus &entry : FExpansion) {
            if (entry.Path == n->Path()) {
                n->Expanded = entry.Expanded;
                n->Image = entry.Expanded ? niDirectoryOpen : niDirectoryClosed;
            }
        }
    }
}

bool TGaugeExplorer::ReadChildren(TGaugeTreeNode *node, bool expand)
{
    if (!node)
        return false;
    // ReadChildren recurses through AddChildFrom; only the outermost call records the expansion,
    // enters the busy section and opens the model change, so a whole reread is one reset.
    const bool outermost = FTreeReadNesting == 0;
    ++FTreeReadNesting;
    if (outermost) {
        FDialog.ShowStatus(StatusReadData);
        RecordExpansion(node);
        BeginBusy(true);
        FModel->BeginChange();
    }
    // The selected node may be among the children about to go: it is found
    // again by its path afterwards (or none is selected).
    QString selectedPath;
    // The walk goes up from the selected node: if it, or any of its ancestors, is a child of node,
    // it lies in the part about to be cleared.
    for (const TGaugeTreeNode *n = FSelected; n && selectedPath.isEmpty(); n = n->Parent())
        if (n->Parent() == node)
            selectedPath = FSelected->Path();
    if (!selectedPath.isEmpty())
        FSelected = nullptr;
    // A refresh asked for below node would name a node that goes now.
    for (const TGaugeTreeNode *n = FRefreshTarget; n; n = n->Parent())
        if (n->Parent() == node) {
            FRefreshTarget = node;
            break;
        }
    node->ClearChildren();
    // The node stays marked unread unless the reread ends complete, so an interrupted read is
    // tried again on the next selection.
    node->Data.ChildrenRead = 0;
    const bool complete = ReadLevel(node, expand);
    if (!selectedPath.isEmpty())
        FSelected = FindNode(selectedPath);
    if (complete)
        node->Data.ChildrenRead = 1;
    // A cancel marks the node, while an incomplete read without a cancel leaves its overlay as it
    // was.
    node->Overlay = FCancel ? ovCancelled : (complete ? ovNone : node->Overlay);
    if (outermost) {
        node->Expanded = true;
        if (node->Data.ElementType == etDirectory)
            node->Image = niDirectoryOpen;
        RestoreExpansion(node);
        FExpansion.clear();
        FModel->EndChange();
        EndBusy();
        FDialog.ShowStatus(StatusCompleted);
    }
    --FTreeReadNesting;
    return complete;
}

bool TGaugeExplorer::ReadLevel(TGaugeTreeNode *node, bool expand)
{
    // Levels from MaxReadLevel on are not read and count as complete.
    if (node->Level() >= MaxReadLevel)
        return true;
    TGauge2FileTreeGet &get = FGauge.FileTreeGet;
    const bool isRoot = node->Data.ElementType == etGauge;
    // The root's list is started with "A", a directory's with "D", both by tree index; each next
    // entry is asked for with "N".
    const QString mode = isRoot ? QStringLiteral("A") : QStringLiteral("D");
    const bool started = Reliably([&] { return get.Execute(mode, quint16(node->Data.TreeIndex)); });
    const TTreeLevelWalk::TStep start = TTreeLevelWalk::Start(started, get);
    // Unless the start yields an entry the level ends here, complete only on twEnd.
    if (start != TTreeLevelWalk::twEntry)
        return start == TTreeLevelWalk::twEnd;
    QSet<quint16> visited;
    TTreeLevelWalk walk(get.Index, visited);
    for (;;) {
        // A cancel or a closed link ends the level as incomplete.
        if (FCancel || Connection().State() != isOpen)
            return false;
        // A lost answer is asked again; the end of the list is a status above 0.
        const bool answered = Reliably([&] { return get.Execute(QStringLiteral("N"), walk.Index()); });
        switch (walk.Next(answered, get)) {
        case TTreeLevelWalk::twEnd: return true;
        case TTreeLevelWalk::twBroken: return false;
        case TTreeLevelWalk::twEntry: break;
        }
        if (!AddChildFrom(node, get, expand))
            return false;
    }
}

bool TGaugeExplorer::AddChildFrom(TGaugeTreeNode *parent, const TGauge2FileTreeGet &entry, bool expand)
{
    // The child starts from a copy of its parent's data, which keeps the gauge-wide fields; the
    // element's own fields are cleared or taken from the entry.
    TTreeData data = parent->Data;
    data.ChildrenRead = 0;
    data.ParamList.clear();
    data.ClearQuickInfo();
    data.CreateDateTime = data.ChangeDateTime = QDateTime();
    data.ElementType = quint8(entry.Flags);
    data.TreeIndex = entry.Index;
    data.Handle = entry.Handle;
    data.Name = entry.Name.trimmed().left(TTreeData::NameMax);
    TGaugeTreeNode *child = parent->AddChild(std::move(data));
    child->Image = niUnknown;
    if (expand)
        parent->Expanded = true;

    const quint16 handle = quint16(child->Data.Handle);
    TGauge2FileAccessTable &table = FGauge.FileAccessTable;
    if (child->Data.ElementType == etBatch && child->Data.Handle > 0) {
        bool exists = false;
        // A missing file is an answer too (three bytes); only a lost one is asked again.
        if (!Reliably([&] { exists = table.Execute('G', 2, handle, 0); return exists || table.Reply.Count() == 3; }))
            return false;
        if (!exists)
            child->Overlay = ovNoDataFile;
    }
    if (child->Data.Name == QLatin1String("DirectMode") && child->Data.TreeIndex == 2)
        child->HasCheckBox = false;
    switch (child->Data.ElementType) {
    case etDirectory:
        child->Image = niDirectoryClosed;
        // Directories are read at once in the ultrasonic edition, during ReadWholeTree, or when
        // they were open before the reread; the others wait until they are selected.
        if (FUltrasonic || FReadAll || PathWasOpen(child->Path()))
            return ReadChildren(child, expand);
        return true;
    case etBatch: child->Image = niBatch; return true;
    case etParameterSet:
        child->Image = niParameterSet;
        child->Data.ChildrenRead = 1;
        return true;
    // An unknown element type stays in the tree with the unknown image.
    default: FDialog.Beep(); return true;
    }
}

bool TGaugeExplorer::ReadWholeTree()
{
    if (!FRoot)
        return false;
    FReadAll = true;
    const bool complete = ReadChildren(FRoot.get(), false);
    FReadAll = false;
    return complete;
}

bool TGaugeExplorer::ReadQuickInfo(TGaugeTreeNode *node)
{
    TTreeData &d = node->Data;
    if (d.Handle <= 0) {
        // Without a handle there is no data file to ask: every field shows NotRead, and that
        // counts as done.
        d.CreateDate = d.ChangeDate = d.User = d.Readings = d.SensorType = d.SensorSerial = TTreeData::NotRead;
        return true;
    }
    int active = 0;
    // When this batch is the gauge's active one, it is closed and opened again before its file is
    // opened.
    if (FSteps.GetActiveBatch(active) && active == d.TreeIndex) {
        FSteps.CloseActiveBatch();
        FSteps.OpenBatch(d.TreeIndex);
    }
    if (!OpenFileChecked(3, quint16(d.Handle), 0)) {
        FSteps.CloseFile();
        return false;
    }
    TGauge2FileBatchQuickInfo &q = FGauge.FileBatchQuickInfo;
    // Each of the four queries runs only after the one before succeeded; a failure anywhere clears
    // all quick info, so no part of it stays shown.
    bool done = Reliably([&] { return q.Execute('D'); });
    if (done) {
        d.CreateDate = q.CreateDateText;
        d.ChangeDate = q.ChangeDateText;
        d.CreateDateTime = q.CreateDate;
        d.ChangeDateTime = q.ChangeDate;
    }
    done = done && Reliably([&] { return q.Execute('U'); });
    if (done)
        d.User = q.User;
    done = done && Reliably([&] { return q.Execute('V'); });
    if (done)
        d.Readings = q.ReadingsText;
    done = done && Reliably([&] { return q.Execute('S'); });
    if (done) {
        d.SensorType = q.SensorTyp;
        d.SensorSerial = q.SensorSerial;
    }
    FSteps.CloseFile();
    if (!done)
        d.ClearQuickInfo();
    return done;
}

bool TGaugeExplorer::OpenFileChecked(quint8 type, quint16 handle, quint8 mode)
{
    TAnswerWatch watch(Connection());
    // Unlike Reliably, a false from OpenFile ends at once. An answer counts only with a four-byte
    // reply and no bad answer meanwhile; otherwise a resync comes before the next of three
    // attempts.
    for (int attempt = 0; attempt < 3 && !StopRequested(); ++attempt) {
        const int bad = watch.BadAnswers();
        if (!FSteps.OpenFile(type, handle, mode))
            return false;
        if (watch.BadAnswers() == bad && FGauge.FileOpen.Reply.Count() == 4)
            return true;
        if (!Resync())
            return false;
    }
    return false;
}

void TGaugeExplorer::ComputeActions(TGaugeTreeNode *node)
{
    FActions = ActionsFor(node, FUltrasonic);
}

void TGaugeExplorer::SelectNode(TGaugeTreeNode *node, bool fromTree)
{
    if (Busy() || !FTreeReady || !node)
        return;
    BeginBusy(true);
    FSelected = node;
    const TTreeData &root = node->Data.RootNode ? node->Data.RootNode->Data : node->Data;
    // The firmware is checked against the root's class on each selection; below that version no
    // action is offered and nothing is read.
    const QString required = RequiredFirmware({root.GaugeGroup, root.ModelCode}, FUltrasonic);
    FFirmwareAccepted = FirmwareAtLeast(root.FirmwareVersion, required);
    if (!FFirmwareAccepted) {
        FActions = TGaugeActions{};
        FDialog.Beep();
        FDialog.ShowMessage(UpdateMessage.arg(required));
        FDialog.ShowStatus(UpdateMessage.arg(required));
        EndBusy();
        return;
    }
    ComputeActions(node);
    FDialog.ShowStatus(StatusCompleted);
    const TTreeData &d = node->Data;
    // A gauge or directory is read when its children are not. A batch gets quick info only with
    // QuickView, when it has none yet and no overlay, such as a missing data file.
    if ((d.ElementType == etGauge || d.ElementType == etDirectory) && !d.ChildrenRead) {
        const bool complete = ReadChildren(node, fromTree);
        FModel->BeginChange();
        if (FCancel) {
            node->Overlay = ovCancelled;
            node->Data.ChildrenRead = 0;
        } else if (complete) {
            node->Overlay = ovNone;
            node->Data.ChildrenRead = 1;
            node->Expanded = true;
        }
        FModel->EndChange();
    } else if (d.ElementType == etBatch && QuickView && !d.HasQuickInfo() && node->Overlay == ovNone) {
        // The nested BeginBusy only counts up; the EndBusy at the end of the method closes the
        // section.
        BeginBusy(true);
        ReadQuickInfo(node);
        EndBusy();
    }
    EndBusy();
}

bool TGaugeExplorer::CheckGauge()
{
    if (FCancel || Busy() || !FRoot || Connection().State() != isOpen)
        return true;
    FCheckRunning = true;
    FCheckTimer.stop();
    bool answered = false;
    {
        TAnswerWatch watch(Connection());
        // An answer counts only when no bad answer came with it.
        answered = SessionAnswered() && watch.BadAnswers() == 0;
    }
    if (answered) {
        FCheckFailures = 0;
        // A changed session counter means the tree changed on the gauge: the refresh target, else
        // the root, is read again, and the node at FRefreshPath is selected.
        if (FGauge.FileTreeSession.SessionResult != FRoot->Data.SessionCounter) {
            FRoot->Data.SessionCounter = FGauge.FileTreeSession.SessionResult;
            FTreeReady = true;
            TGaugeTreeNode *target = FRefreshTarget ? FRefreshTarget : FRoot.get();
            FRefreshTarget = nullptr;
            ReadChildren(target, true);
            if (TGaugeTreeNode *node = FindNode(FRefreshPath))
                FSelected = node;
        }
    } else if (++FCheckFailures >= 2) {
        FCheckFailures = 0;
        Reset();
    }
    FTreeReady = true;
    FCheckRunning = false;
    // Back to the regular pace, whatever quicker check brought us here.
    if (FRoot)
        FCheckTimer.start(CheckIntervalMs);
    return answered;
}

bool TGaugeExplorer::SessionAnswered()
{
    // A NAK to the PC or a garbled answer leaves no session counter
    // (SessionResult -1); taken as one it would look like a changed tree.
    return FGauge.FileTreeSession.Execute(-1) && FGauge.FileTreeSession.Reply.Count() == 1;
}

void TGaugeExplorer::RequestRefresh(TGaugeTreeNode *node, const QString &path)
{
    // With FTreeReady false, SelectNode is held off until the check has reread the tree; that
    // check comes after CheckAfterTreeChangeMs instead of the regular interval.
    FRefreshTarget = node;
    FRefreshPath = path;
    FTreeReady = false;
    FCheckTimer.start(CheckAfterTreeChangeMs);
}

// ---- busy section

void TGaugeExplorer::BeginBusy(bool waitBar)
{
    Q_UNUSED(waitBar)
    if (FBusy++ > 0)
        return;
    FCheckTimer.stop();
    FCheckTimer.setInterval(CheckIntervalMs);
    FCancel = false;
    emit busyChanged(true);
}

void TGaugeExplorer::EndBusy()
{
    if (FBusy == 0 || --FBusy > 0)
        return;
    FDialog.ShowProgress(0, 0);
    emit busyChanged(false);
    // A reset put off by GaugeDisconnected happens now that no work holds nodes, and the timer
    // then stays off.
    if (std::exchange(FResetPending, false)) {
        Reset();
        FDialog.ShowStatus(StatusNoGauge);
        return;
    }
    if (FRoot)
        FCheckTimer.start(CheckAfterBusyMs);
}

void TGaugeExplorer::Reset()
{
    FModel->BeginChange();
    // Pointers into the tree are cleared before the root is freed, inside one model reset.
    FSelected = nullptr;
    FRefreshTarget = nullptr;
    FRoot.reset();
    FModel->EndChange();
    FActions = TGaugeActions{};
    FFirmwareAccepted = false;
    FCheckTimer.stop();
}
