/*
 * Tests the TGauge2 facade's compound operations: reading the parameter table, reading and writing
 * parameters by name, waiting for and resynchronising with the gauge, and passing unsolicited
 * telegrams on. Some tests run against a simulated gauge whose model holds the expected table.
 * Others use a scripted port, where answers are queued before the call and consumed in request
 * order, and Then injects a drop or NAK. Word and Entry build answer payloads by hand.
 */
#include "GaugeTestLink.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {
// A 16-bit value, low byte first: 0x0102 gives 2, 1.
QByteArray Word(int value)
{
    return Bytes({value & 0xFF, (value >> 8) & 0xFF});
}
// One parameter-table entry answer: a size word, a type byte, an ID byte, then the name.
QByteArray Entry(int size, int type, int id, const char *name)
{
    return Word(size) + Bytes({type, id}) + name;
}
} // namespace

TEST(Gauge2, ReadsTheSimulatedParameterTable)
{
    TSimLink link;
    TGauge2ParamList list;
    ASSERT_TRUE(link.Gauge->ReadParamList(list));
    const QVector<TSimParamDef> &table = link.Model().ParamTable;
    // The list must hold one entry per simulated parameter, in the same order.
    ASSERT_EQ(list.size(), size_t(table.size()));
    ASSERT_GT(list.size(), 10u);
    for (size_t i = 0; i < list.size(); ++i) {
        // Names come back upper-cased.
        EXPECT_EQ(list[i].Name, table[qsizetype(i)].Name.toUpper());
        EXPECT_EQ(list[i].ID, table[qsizetype(i)].Id);
        EXPECT_EQ(list[i].Typ, table[qsizetype(i)].Type);
        EXPECT_EQ(list[i].Size, table[qsizetype(i)].Size);
    }
    // FindParam ignores case and returns -1 for an unknown name.
    EXPECT_EQ(TGauge2::FindParam(list, QStringLiteral("parblksize")),
              TGauge2::FindParam(list, QStringLiteral("PARBLKSIZE")));
    EXPECT_GE(TGauge2::FindParam(list, QStringLiteral("ParBlkSize")), 0);
    EXPECT_EQ(TGauge2::FindParam(list, QStringLiteral("NoSuchParam")), -1);
}

TEST(Gauge2, ParameterValuesByNameOnTheSimulatedGauge)
{
    TSimLink link;
    link.Model().AddEntry(RootHead, setBatch, QStringLiteral("Bridge 12"), 13, QDateTime::currentDateTime(),
                          QDateTime::currentDateTime());
    // A batch entry and two files under handle 13 give the parameter write a file to act on.
    link.Model().CreateFile({3, 13, 0});
    link.Model().CreateFile({2, 13, 0});
    TGauge2 &g = *link.Gauge;
    TGauge2ParamList list;
    ASSERT_TRUE(g.ReadParamList(list));
    // The parameter write works on the open file, so the model is told which one is open.
    link.Model().OpenFile = TSimFileKey{3, 13, 0};
    // Lower case on the write and mixed case on the read both find the same entry.
    ASSERT_TRUE(g.WriteParamByName(list, QStringLiteral("parblksize"), TBuffer::FromContent({5}), 0));
    TBuffer value;
    ASSERT_TRUE(g.ReadParamByName(list, QStringLiteral("ParBlkSize"), 0, value));
    EXPECT_EQ(Content(value), Bytes({5}));
    EXPECT_TRUE(g.FileClose.Execute());
}

TEST(Gauge2, ParameterListStopsAtTheFirstFailedEntry)
{
    TScriptedLink link;
    // A count of three, one full entry, then the next request goes unanswered.
    link.Port->Answer(Word(3));
    // The name is longer than 20 characters; only the first 20 are kept, upper-cased.
    link.Port->Answer(Entry(1, 1, 7, "ParTargetWithAVeryLongName"));
    link.Port->Then(TScriptedAnswer::saDrop);
    TGauge2ParamList list;
    EXPECT_FALSE(link.Gauge->ReadParamList(list));
    // The list keeps the size the count gave, so the failed entry and the unread one stay default:
    // empty name, ID 0.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Name, QStringLiteral("PARTARGETWITHAVERYLO"));
    EXPECT_EQ(list[0].ID, 7);
    EXPECT_TRUE(list[1].Name.isEmpty());
    EXPECT_EQ(list[2].ID, 0);
    EXPECT_EQ(link.Port->Requests.size(), 3);  // the third entry is never asked

    // A refused count: the gauge keeps no parameter table. A count without
    // answer tells nothing.
    link.Port->Then(TScriptedAnswer::saNakToPc);
    // A NAK to the count means the gauge has no table. The call succeeds with an empty list,
    // clearing the entries read before.
    EXPECT_TRUE(link.Gauge->ReadParamList(list));
    EXPECT_TRUE(list.empty());
    link.Port->Then(TScriptedAnswer::saDrop);
    // A lost answer to the count fails.
    EXPECT_FALSE(link.Gauge->ReadParamList(list));
}

TEST(Gauge2, ParametersByNameNeedAKnownName)
{
    TScriptedLink link;
    // The third value of each entry is the ID the request carries: 9 for PARHILIM below.
    const TGauge2ParamList list = {{1, 1, 7, QStringLiteral("PARTARGET")}, {3, 4, 9, QStringLiteral("PARHILIM")}};
    TBuffer value;
    // An unknown name fails without sending anything.
    EXPECT_FALSE(link.Gauge->ReadParamByName(list, QStringLiteral("ParLoLim"), 1, value));
    EXPECT_FALSE(link.Gauge->WriteParamByName(list, QStringLiteral("ParLoLim"), TBuffer::FromContent({1}), 1));
    EXPECT_TRUE(link.Port->Requests.isEmpty());

    // Queued before the call: the four value bytes the read returns.
    link.Port->Answer(Bytes({0, 0, 0x80, 0x3F}));
    EXPECT_TRUE(link.Gauge->ReadParamByName(list, QStringLiteral("parhilim"), 2, value));
    // 198 is 0x80 | 'F', then 'P' 'R', the ID 9, and the 2 passed as the last argument.
    EXPECT_EQ(link.LastRequest(), Bytes({198, 'P', 'R', 9, 2}));
    EXPECT_EQ(Content(value), Bytes({0, 0, 0x80, 0x3F}));
    // An empty answer carries no value, so the read fails.
    link.Port->Answer({});
    EXPECT_FALSE(link.Gauge->ReadParamByName(list, QStringLiteral("ParHiLim"), 2, value));

    EXPECT_TRUE(link.Gauge->WriteParamByName(list, QStringLiteral("ParTarget"), TBuffer::FromContent({2}), 0));
    // The write request carries ID 7, the 0 argument, then the value byte 2.
    EXPECT_EQ(link.LastRequest(), Bytes({198, 'P', 'W', 7, 0, 2}));
}

TEST(Gauge2, WaitForGaugeRestoresTheLinkSettings)
{
    TScriptedLink link;
    // Only the values set last before the call count: timeout 5 and retry 4. The first timeout is
    // overwritten.
    link.Item.SetReceiveTimeout(123);
    link.Item.SetRetryMax(4);
    link.Port->DropPings = true;
    link.Item.SetReceiveTimeout(5);
    // A dropped ping costs the 1000 ms time-out; answer after three.
    link.Port->DropPings = false;
    EXPECT_TRUE(link.Gauge->WaitForGauge(1));
    EXPECT_EQ(link.Port->Pings, 1);
    // WaitForGauge changes the item's settings for its pings and puts them back afterwards.
    EXPECT_EQ(link.Item.ReceiveTimeout(), 5u);
    EXPECT_EQ(link.Item.RetryMax(), 4u);
}

TEST(Gauge2, WaitForGaugeGivesUpAfterThirtyPings)
{
    TScriptedLink link;
    link.Item.SetReceiveTimeout(77);
    link.Item.SetRetryMax(2);
    link.Port->NakPings = true;  // each ping fails at once
    EXPECT_FALSE(link.Gauge->WaitForGauge(1));
    // Thirty failed pings end the wait, and the saved settings still come back.
    EXPECT_EQ(link.Port->Pings, 30);
    EXPECT_EQ(link.Item.ReceiveTimeout(), 77u);
    EXPECT_EQ(link.Item.RetryMax(), 2u);
}

TEST(Gauge2, ResynchronisePingsAsThePlanSays)
{
    TScriptedLink link;
    link.Port->NakPings = true;  // each ping fails at once: the pauses are the time taken
    // Three pings with a 30 ms pause after each failure take at least 90 ms.
    TResyncPlan plan;
    plan.Pings = 3;
    plan.PauseMs = 30;
    plan.Pause = TResyncPlan::paAfterFailedPing;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(link.Gauge->Resynchronise(plan));
    EXPECT_EQ(link.Port->Pings, 3);
    EXPECT_GE(timer.elapsed(), 90);

    // Cancelling ends the pause it falls into and sends no further ping.
    plan.PauseMs = 2000;
    plan.Pause = TResyncPlan::paBeforeEveryPing;
    link.Port->Pings = 0;
    timer.restart();
    // The cancel check turns true 50 ms into the first 2000 ms pause, so no ping is ever sent.
    link.Item.SetCancelCheck([&] { return timer.elapsed() >= 50; });
    EXPECT_FALSE(link.Gauge->Resynchronise(plan));
    EXPECT_EQ(link.Port->Pings, 0);
    EXPECT_LT(timer.elapsed(), 1000);
    link.Item.SetCancelCheck({});

    // A closed link ends it at once, whatever pauses the plan asks for.
    link.Item.Close();
    plan.PauseMs = 600;
    timer.restart();
    // Closed link: returns well before even one 600 ms pause would end.
    EXPECT_FALSE(link.Gauge->Resynchronise(plan));
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(Gauge2, TelegramsReachTheHandlerInstalledBefore)
{
    TScriptedLink link;
    // Dropping the fixture's facade lets the test install the handler first and build facades on
    // top of it.
    link.Gauge.reset();
    QList<QByteArray> seen;
    // The handler installed before any facade. It records each telegram's payload.
    link.Item.OnTelegram = [&](QObject *, const TTelegramData &telegram, TBuffer &) {
        seen << telegram.Data.Content();
    };
    // Builds a request frame as the gauge would, with its own addresses and the payload after an
    // 'M'. It then feeds the frame to the item as received bytes.
    auto sendFromGauge = [&](const QByteArray &payload) {
        TCodecState gauge;
        gauge.TransmitAdr = 53;
        gauge.ReceiveAdr = 127;
        TBuffer request = TBuffer::FromContent({'M'});
        request.Append(payload);
        TBuffer frame;
        ASSERT_EQ(BuildFrame(gauge, fkRequest, 0, request, frame), emNone);
        link.Item.ReceiveBytes(frame.ContentData(), frame.Count());
    };
    {
        // While this facade lives, telegrams still reach the earlier handler, with the 'M' no
        // longer in the data.
        TGauge2 facade(link.Item);
        sendFromGauge("12 25.4 um");
    }
    // After the facade is destroyed, the earlier handler is still in place.
    sendFromGauge("13 30.0 um");
    EXPECT_EQ(seen, QList<QByteArray>({"12 25.4 um", "13 30.0 um"}));

    link.Item.OnTelegram = nullptr;
    TGauge2 facade(link.Item);
    sendFromGauge("ignored");  // no earlier handler: nothing to pass on
    // With no earlier handler, the new facade passes nothing on, so seen stays at two.
    EXPECT_EQ(seen.size(), 2);
}
