/*
 * Tests TGaugeFileSteps, the logged, retrying steps built on gauge commands. They find, open and
 * close batches, enter and leave PC mode, open, create and remove files, and delete tree entries.
 * TSimSteps runs each step against the full-gauge scenario on a simulator whose Faults list drops,
 * NAKs, mutes or rewrites chosen answers. The model state and the request count then show how a
 * step recovered. TScriptedSteps uses a scripted port instead, with answers queued in request
 * order. Both check the transfer log line by line, and LogLines strips the clock prefix.
 */
#include "comm/steps/GaugeFileSteps.h"

#include "comm/commands/GaugeTestLink.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
// The log without the two clocks at the start of each line.
QStringList LogLines(const TTransferLog &log)
{
    // Strips six or more digits, a space, a bracketed number padded with spaces, a colon and a
    // space, as in "0012345 [  17]: ".
    static const QRegularExpression clocks(QStringLiteral("^\\d{6,} \\[ *\\d+\\]: "));
    // Lines end in CR LF. Empty pieces, such as the one after the last line, are skipped.
    QStringList lines = log.Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line.remove(clocks);
    return lines;
}

QByteArray Word(int value)
{
    return Bytes({value & 0xFF, (value >> 8) & 0xFF});
}

// Counts requests that begin with the given bytes, e.g. 198 'F' 'O' for every open-file request.
int CountRequests(const TScriptedGaugePort &port, const QByteArray &start)
{
    int n = 0;
    for (const QByteArray &request : port.Requests)
        n += request.startsWith(start) ? 1 : 0;
    return n;
}

// What GetInfo('G', "E") sends. The steps send it to read the error byte after a failed command.
const QByteArray InfoE = Bytes({199, 'G', 'E'});

// The full gauge of the scenarios on the loopback, with its steps.
struct TSimSteps
{
    TSimLink link;
    TTransferLog log;
    // Built after link and log, since members are initialised in declaration order.
    TGaugeFileSteps steps{*link.Gauge, log};

    TSimSteps()
    {
        QString error;
        // Replaces the link's simulator with the scenario's, attaches it as the transport and
        // opens the link.
        std::shared_ptr<TGaugeSimulator> sim = TGaugeSimulator::FromScenario(QStringLiteral("full-gauge.json"), &error);
        EXPECT_TRUE(sim) << error.toStdString();
        link.Sim = sim;
        link.Item.AttachTransport(TGaugeSimulator::Attach(sim));
        link.Item.Open(true);
        // Retry count 2, which the tests check each step restores.
        link.Item.SetRetryMax(2);
        log.Start();
    }
    TGaugeModel &Model() { return link.Model(); }
    // The tree index of the first batch other than the active one.
    quint16 OtherBatch()
    {
        // Scans from index 3 for a live batch entry, other than the active one, that has files.
        // Returns 0 if there is none.
        for (size_t i = 3; i < Model().Slots().size(); ++i) {
            if (Model().IsLive(int(i)) && Model().Slots()[i].Type == setBatch && i != Model().ActiveBatch
                && Model().HasBatchFiles(Model().Slots()[i].Handle))
                return quint16(i);
        }
        return 0;
    }
};

struct TScriptedSteps
{
    TScriptedLink link;
    TTransferLog log;
    TGaugeFileSteps steps{*link.Gauge, log};
    // Shortcut to the scripted port on which answers are queued.
    TScriptedGaugePort &gauge = *link.Port;
};
} // namespace

TEST(GaugeFileSteps, ActiveBatchAfterADroppedAnswer)
{
    TSimSteps s;
    // Drops the answer to the first FB request.
    ASSERT_TRUE(s.link.Sim->Faults().Add(QStringLiteral("drop=FB:1")));
    int index = -1;
    ASSERT_TRUE(s.steps.GetActiveBatch(index));
    EXPECT_EQ(index, s.Model().ActiveBatch);
    // The index as four upper-case hex digits, as the log writes it: 13 gives 000D.
    const QString hex = QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(LogLines(s.log), QStringList({QStringLiteral("Get active batch treeindex > OK [ActBatchIndex=0x") + hex
                                            + QLatin1Char(']')}));
    EXPECT_EQ(s.link.Item.RetryMax(), 2u);  // restored after the step
    EXPECT_EQ(s.link.Sim->Faults().Requests(), 3);  // lost answer, ping, repeat
}

TEST(GaugeFileSteps, OpenBatchRecoversFromANakAndALostAnswer)
{
    TSimSteps s;
    const quint16 other = s.OtherBatch();
    ASSERT_NE(other, 0);
    // "I" refused, then "O" carried out but its answer lost: the error byte
    // confirms it.
    ASSERT_TRUE(s.link.Sim->Faults().Add(QStringLiteral("nak=FB:1")));
    // The NAK hits FB request one and the drop hits FB request three; the pings and the error
    // query between them are not FB requests.
    ASSERT_TRUE(s.link.Sim->Faults().Add(QStringLiteral("drop=FB:3")));
    ASSERT_TRUE(s.steps.OpenBatch(other));
    EXPECT_EQ(s.Model().ActiveBatch, other);
    EXPECT_EQ(s.link.Sim->Faults().Requests(), 6);  // I, ping, I, O, ping, "E"
    EXPECT_EQ(LogLines(s.log), QStringList({QStringLiteral("Open batch [%1] > OK").arg(other)}));
}

TEST(GaugeFileSteps, StepFailsWithErrorAfterThreeAttempts)
{
    TSimSteps s;
    const quint16 active = s.Model().ActiveBatch;
    // All three attempts of the step are refused.
    ASSERT_TRUE(s.link.Sim->Faults().Add(QStringLiteral("nak=FB:1,2,3")));
    int index = -1;
    EXPECT_FALSE(s.steps.GetActiveBatch(index));
    // The failed step leaves index at 0, not at the -1 set before.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(s.link.Sim->Faults().Requests(), 5);  // three attempts, two pings between
    // A fourth FB request is not in the Faults list, so the close goes through.
    ASSERT_TRUE(s.steps.CloseActiveBatch());  // the fourth request goes through
    EXPECT_EQ(s.Model().ActiveBatch, NoEntry);
    EXPECT_NE(active, NoEntry);
    EXPECT_EQ(LogLines(s.log), QStringList({QStringLiteral("Get active batch treeindex > Error"),
                                            QStringLiteral("Close activebatch > OK")}));
}

TEST(GaugeFileSteps, CancelledStepMakesNoFurtherAttempt)
{
    // The gauge falls silent: three attempts with 30 pings between them
    // would take well over a minute.
    TSimSteps s;
    // The first FB request gets no answer at all.
    ASSERT_TRUE(s.link.Sim->Faults().Add(QStringLiteral("mute=FB:1")));
    QElapsedTimer timer;
    timer.start();
    // Cancels 100 ms in, while the step is still waiting for that answer.
    s.link.Item.SetCancelCheck([&] { return timer.elapsed() >= 100; });
    int index = -1;
    EXPECT_FALSE(s.steps.GetActiveBatch(index));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(s.link.Sim->Faults().Requests(), 1);  // no ping, no repeat
    EXPECT_EQ(LogLines(s.log), QStringList{QStringLiteral("Get active batch treeindex > Error")});
    // Settings are restored even when the step is cancelled.
    EXPECT_EQ(s.link.Item.RetryMax(), 2u);
}

TEST(GaugeFileSteps, PCModeClosesAndReopensTheActiveBatch)
{
    TSimSteps s;
    const quint16 active = s.Model().ActiveBatch;
    ASSERT_NE(active, NoEntry);
    QList<bool> timer;
    // Records each switch of the check timer: off on entering PC mode, on when leaving it.
    s.steps.OnCheckTimer = [&](bool on) { timer << on; };

    // Entering PC mode closes the active batch and remembers it for leaving.
    ASSERT_TRUE(s.steps.EnterPCMode(true));
    EXPECT_TRUE(s.Model().PcMode);
    EXPECT_EQ(s.Model().ActiveBatch, NoEntry);
    EXPECT_EQ(s.steps.RememberedActiveBatch(), active);

    ASSERT_TRUE(s.steps.LeavePCMode());
    EXPECT_FALSE(s.Model().PcMode);
    EXPECT_EQ(s.Model().ActiveBatch, active);
    EXPECT_EQ(timer, QList<bool>({false, true}));
    EXPECT_EQ(LogLines(s.log).size(), 3);

    // Nothing was active: nothing is reopened.
    ASSERT_TRUE(s.steps.CloseActiveBatch());
    ASSERT_TRUE(s.steps.EnterPCMode(true));
    EXPECT_EQ(s.steps.RememberedActiveBatch(), NoEntry);
    ASSERT_TRUE(s.steps.LeavePCMode());
    EXPECT_EQ(s.Model().ActiveBatch, NoEntry);
    EXPECT_FALSE(LogLines(s.log).last().startsWith(QLatin1String("Open batch")));
}

TEST(GaugeFileSteps, ErrorCheckDecidesAfterAFailedCommand)
{
    TScriptedSteps s;
    s.link.Item.SetRetryMax(2);
    s.gauge.Then(TScriptedAnswer::saDrop);  // open file: no answer
    s.gauge.Answer(Bytes({0}));             // error byte 0: the file is open after all
    ASSERT_TRUE(s.steps.OpenFile(3, 13, 122));
    EXPECT_EQ(CountRequests(s.gauge, Bytes({198, 'F', 'O'})), 1);  // one attempt, no item retries

    // A NAK, then an error byte of 4. The step repeats the open, and the second attempt answers
    // with a size word of 10.
    s.gauge.Then(TScriptedAnswer::saNakBroadcast);
    s.gauge.Answer(Bytes({4}));             // error byte set: try again
    s.gauge.Answer(Word(10) + Word(0));     // second attempt answers
    ASSERT_TRUE(s.steps.OpenFile(2, 13, 0));
    // The size comes from the answer to the repeated open.
    EXPECT_EQ(s.link.Gauge->FileOpen.FileSize, 10u);

    // Three NAKs, each followed by an empty error answer, so all three attempts fail.
    for (int i = 0; i < 3; ++i) {
        s.gauge.Then(TScriptedAnswer::saNakBroadcast);
        s.gauge.Answer({});  // no error byte: not ready
    }
    EXPECT_FALSE(s.steps.OpenFile(2, 14, 0));
    EXPECT_EQ(LogLines(s.log), QStringList({QStringLiteral("Open file [Typ:3  Hdl:13] > OK"),
                                            QStringLiteral("Open file [Typ:2  Hdl:13] > OK"),
                                            QStringLiteral("Open file [Typ:2  Hdl:14] > Error")}));
    // One error-byte query after each failed attempt: one, one and three.
    EXPECT_EQ(CountRequests(s.gauge, InfoE), 5);
}

TEST(GaugeFileSteps, CreateOrOpenUsesTheAccessTableFirst)
{
    TScriptedSteps s;
    // Access-table answer: a found flag of 1 and the handle.
    s.gauge.Answer(Bytes({1}) + Word(0x0D));  // the file exists
    ASSERT_TRUE(s.steps.CreateOrOpenFile(2, 0x0D, 1));
    EXPECT_EQ(CountRequests(s.gauge, Bytes({198, 'F', 'N'})), 0);

    s.gauge.Answer(Bytes({0}) + Word(0xFFFF));  // missing: created, then closed
    s.gauge.Answer({});
    s.gauge.Answer({});
    // The true argument closes the new file afterwards.
    ASSERT_TRUE(s.steps.CreateOrOpenFile(2, 0x0D, 2, true));
    // mid(1) skips the first call's access-table query. The new file is made with the same type,
    // handle and batch number.
    EXPECT_EQ(s.link.Port->Requests.mid(1),
              QList<QByteArray>({Bytes({198, 'A', 'G', 2, 0x0D, 0, 2}), Bytes({198, 'F', 'N', 2, 0x0D, 0, 2}),
                                 Bytes({198, 'F', 'C'})}));
    EXPECT_EQ(LogLines(s.log), QStringList({QStringLiteral("Create or open new file (Typ=2 Handle=0x000D BatchNum=1 > OK"),
                                            QStringLiteral("Create or open new file (Typ=2 Handle=0x000D BatchNum=2 > OK"),
                                            QStringLiteral("Close file > OK")}));
}

TEST(GaugeFileSteps, RemoveFileOnlyWhenTheTableHasIt)
{
    TScriptedSteps s;
    s.gauge.Answer(Bytes({0}) + Word(0xFFFF));  // already gone
    ASSERT_TRUE(s.steps.RemoveFile(3, 0x0D));
    EXPECT_EQ(CountRequests(s.gauge, Bytes({198, 'F', 'D'})), 0);

    // Found: the delete request carries the handle low byte first, then the type and the batch
    // number.
    s.gauge.Answer(Bytes({1}) + Word(0x0D));
    ASSERT_TRUE(s.steps.RemoveFile(2, 0x0D, 1));
    EXPECT_EQ(s.link.LastRequest(), Bytes({198, 'F', 'D', 0x0D, 0, 2, 1}));

    // A lost answer says nothing about the file: the step tries again.
    s.gauge.Then(TScriptedAnswer::saDrop);
    // Answers go in request order. The first access-table query loses its answer, the repeat finds
    // the file, and a second delete is sent in all.
    s.gauge.Answer(Bytes({1}) + Word(0x0D));
    ASSERT_TRUE(s.steps.RemoveFile(3, 0x0D));
    EXPECT_EQ(CountRequests(s.gauge, Bytes({198, 'F', 'D'})), 2);
}

TEST(GaugeFileSteps, DeleteTreeEntryOnlyWhenItIsUsed)
{
    TScriptedSteps s;
    // The two entry answers differ only in the words after index 5: 0 and 0xFFFF in the free one,
    // 2 and 0x0D in the used one.
    const QByteArray freeEntry = Bytes({0}) + Word(5) + Word(0) + Word(0xFFFF) + QByteArray(8, '\0') + "x" + '\0';
    const QByteArray usedEntry = Bytes({0}) + Word(5) + Word(2) + Word(0x0D) + QByteArray(8, '\0') + "x" + '\0';
    s.gauge.Answer(freeEntry);
    ASSERT_TRUE(s.steps.DeleteTreeEntry(5));
    // A free entry is not deleted; the read is the only request.
    EXPECT_EQ(s.gauge.Requests.size(), 1);

    // Used entry: the delete is answered 0, and the read after it shows the entry free.
    s.gauge.Answer(usedEntry);
    s.gauge.Answer(Bytes({0}));
    s.gauge.Answer(freeEntry);
    ASSERT_TRUE(s.steps.DeleteTreeEntry(5));
    // 198 'T' 'D' is the starred tree-delete request.
    EXPECT_EQ(CountRequests(s.gauge, Bytes({198, 'T', 'D'})), 1);
    EXPECT_EQ(LogLines(s.log).last(), QStringLiteral("Delete treepool entry > OK"));
}

// "done" counts only when the entry is then gone; "refused" ends the step
// at once instead of counting the exchange as success.
TEST(GaugeFileSteps, DeleteTreeEntryNeedsDoneAndAGoneEntry)
{
    TSimSteps refused;
    // The first delete is answered 01. The step fails, reports the refusal, and the entry stays.
    ASSERT_TRUE(refused.link.Sim->Faults().Add(QStringLiteral("reply=01@FTD:1")));
    EXPECT_FALSE(refused.steps.DeleteTreeEntry(9));
    EXPECT_TRUE(refused.steps.DeleteRefused());
    EXPECT_TRUE(refused.Model().IsLive(9));

    TSimSteps busyThenLost;
    // A first reply of 02, then a lost answer to the second delete. This still ends in success,
    // because the entry is gone.
    ASSERT_TRUE(busyThenLost.link.Sim->Faults().AddAll({QStringLiteral("reply=02@FTD:1"), QStringLiteral("drop=FTD:2")}));
    EXPECT_TRUE(busyThenLost.steps.DeleteTreeEntry(9));
    EXPECT_FALSE(busyThenLost.Model().IsLive(9));

    TSimSteps doneButStays;  // the gauge claims done but keeps the entry
    // Every delete is answered 00 while the entry remains, so the step fails.
    ASSERT_TRUE(doneButStays.link.Sim->Faults().Add(QStringLiteral("reply=00@FTD:*")));
    EXPECT_FALSE(doneButStays.steps.DeleteTreeEntry(9));
    EXPECT_TRUE(doneButStays.Model().IsLive(9));
}
