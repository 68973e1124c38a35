/*
 * Checks how each TGauge2 command turns a scripted gauge answer into its result fields, for exact,
 * short, long, empty and refused answers. The fixture's link supplies the gauge object g and its
 * scripted port. Answers queued with Answer are used in order, one per Execute, while Then sets
 * how the next transaction fails instead. Word, Dword and DateWord build the little-endian byte
 * layouts the answers are expected in.
 */
#include "GaugeTestLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {
// Two bytes, low byte first: Word(0x0102) gives 02 01.
QByteArray Word(int value)
{
    return Bytes({value & 0xFF, (value >> 8) & 0xFF});
}
// Low word first, so Dword(70000) = 0x00011170 gives 70 11 01 00.
QByteArray Dword(quint32 value)
{
    return Word(int(value & 0xFFFF)) + Word(int(value >> 16));
}
// Packs a timestamp into 32 bits: year-2000 from bit 26, month from bit 22, day from 17, hour from
// 12, minute from 6 and second in the low six bits; 2024-03-05 14:07:09 gives 0x60CAE1C9.
quint32 DateWord(int year, int month, int day, int hour, int minute, int second)
{
    return quint32(year - 2000) << 26 | quint32(month) << 22 | quint32(day) << 17 | quint32(hour) << 12
         | quint32(minute) << 6 | quint32(second);
}

class CommandAnswers : public ::testing::Test
{
protected:
    // g and gauge bind to parts of link, and members are initialised in declaration order, so link
    // must stay declared first.
    TScriptedLink link;
    TGauge2 &g = *link.Gauge;
    TScriptedGaugePort &gauge = *link.Port;
};
} // namespace

TEST_F(CommandAnswers, IdentityAndInfoItems)
{
    // The second, empty answer still succeeds and clears VersionText.
    gauge.Answer("2.15A");
    gauge.Answer({});
    ASSERT_TRUE(g.Version.Execute());
    EXPECT_EQ(g.Version.VersionText, QStringLiteral("2.15A"));
    EXPECT_TRUE(g.Version.Execute());
    EXPECT_TRUE(g.Version.VersionText.isEmpty());

    // Five answers serve the five Executes in turn; the last one, for 'G' "DU", is consumed but
    // sets no field, so GaugeN stays empty.
    gauge.Answer("Solvanta7 Gauge ZT3X");
    gauge.Answer(Bytes({0}));
    // SensorE is expected to take the first byte of {4, 9}, which is 4.
    gauge.Answer(Bytes({4, 9}));
    gauge.Answer("FN 1.5");
    gauge.Answer("unused");
    ASSERT_TRUE(g.GetInfo.Execute('G', "B"));
    ASSERT_TRUE(g.GetInfo.Execute('G', "E"));
    EXPECT_EQ(g.GetInfo.GaugeE, 0);
    ASSERT_TRUE(g.GetInfo.Execute('S', "E"));
    EXPECT_EQ(g.GetInfo.SensorE, 4);
    ASSERT_TRUE(g.GetInfo.Execute('S', "N"));
    EXPECT_TRUE(g.GetInfo.Execute('G', "DU"));  // stored nowhere
    EXPECT_EQ(g.GetInfo.GaugeB, QStringLiteral("Solvanta7 Gauge ZT3X"));
    EXPECT_EQ(g.GetInfo.SensorN, QStringLiteral("FN 1.5"));
    EXPECT_TRUE(g.GetInfo.GaugeN.isEmpty());
}

// A status item answered without its byte must not read as "ready".
TEST_F(CommandAnswers, StatusWithoutByteIsNotReady)
{
    // Unlike the 0 byte in IdentityAndInfoItems, an empty answer is expected to leave GaugeE
    // nonzero.
    gauge.Answer({});
    ASSERT_TRUE(g.GetInfo.Execute('G', "E"));
    EXPECT_NE(g.GetInfo.GaugeE, 0);
}

// The answer splits at each "<>" mark into at most five parts: text after the last mark is dropped
// ("F<>N" keeps only "F"), and a sixth part is ignored.
TEST_F(CommandAnswers, SensorTextPartsEndAtTheirMarks)
{
    struct TCase
    {
        QByteArray answer;
        QStringList parts;
    };
    const TCase cases[] = {
        {"F<>N<>", {"F", "N", "", "", ""}},
        {"F<>N", {"F", "", "", "", ""}},
        {"", {"", "", "", "", ""}},
        {"<>x<>", {"", "x", "", "", ""}},
        {"1<>2<>3<>4<>5<>6<>", {"1", "2", "3", "4", "5"}},
    };
    for (const TCase &c : cases) {
        // Seeding SensorT3 with "stale" shows that each Execute resets all five parts, even when
        // the answer is empty.
        g.GetInfo.SensorT3 = QStringLiteral("stale");
        gauge.Answer(c.answer);
        ASSERT_TRUE(g.GetInfo.Execute('S', "T"));
        const QStringList got = {g.GetInfo.SensorT1, g.GetInfo.SensorT2, g.GetInfo.SensorT3, g.GetInfo.SensorT4,
                                 g.GetInfo.SensorT5};
        EXPECT_EQ(got, c.parts) << c.answer.constData();
    }
}

TEST_F(CommandAnswers, EepromValueKeepsAtMostSixteenBytes)
{
    // The layout is a type byte, a length byte, then the value: {1, 1, 7} gives type 1, length 1
    // and value 7.
    gauge.Answer(Bytes({1, 1, 7}));
    ASSERT_TRUE(g.EEPROMGetParam.Execute(QStringLiteral("ConfUnitSys")));
    EXPECT_EQ(g.EEPROMGetParam.ValueType, 1);
    EXPECT_EQ(g.EEPROMGetParam.ValueLength, 1);
    EXPECT_EQ(g.EEPROMGetParam.Value, Bytes({7}));

    // A declared length of 20 with 20 bytes present keeps only the first 16.
    gauge.Answer(Bytes({4, 20}) + QByteArray(20, 'v'));
    ASSERT_TRUE(g.EEPROMGetParam.Execute(QStringLiteral("X")));
    EXPECT_EQ(g.EEPROMGetParam.Value, QByteArray(16, 'v'));

    gauge.Answer(Bytes({4, 9, 1}));  // claims more than it carries
    ASSERT_TRUE(g.EEPROMGetParam.Execute(QStringLiteral("X")));
    EXPECT_EQ(g.EEPROMGetParam.Value, Bytes({1}));

    // A single byte is too short for the header, so nothing is decoded: ValueType resets to 0 and
    // Value is empty.
    gauge.Answer(Bytes({4}));
    ASSERT_TRUE(g.EEPROMGetParam.Execute(QStringLiteral("X")));
    EXPECT_EQ(g.EEPROMGetParam.ValueType, 0);
    EXPECT_TRUE(g.EEPROMGetParam.Value.isEmpty());
}

TEST_F(CommandAnswers, TreeInformationShortAndLong)
{
    // Six counter words 0x101 … 0x606 make 12 bytes: FreeSector is the first, UsedPhysicalSectors
    // the fifth and OldDataSectors the sixth.
    QByteArray counters;
    for (int i = 1; i <= 6; ++i)
        counters += Word(i * 0x101);
    // The long form adds 24 bytes: tree free and address, name free and address, date free, a
    // 0xEEEE word not checked here, then the date address and end address.
    const QByteArray extended = Word(7) + Dword(0x10020) + Word(8) + Dword(0x20030) + Word(9) + Word(0xEEEE)
                              + Dword(0x28040) + Dword(0x600000);
    gauge.Answer(counters + extended);
    ASSERT_TRUE(g.FileTreeGetInfo.Execute(true));
    const TGauge2FileTreeGetInfo &info = g.FileTreeGetInfo;
    EXPECT_EQ(info.FreeSector, 0x101);
    EXPECT_EQ(info.OldDataSectors, 0x606);
    EXPECT_EQ(info.ActTreeFree, 7);
    EXPECT_EQ(info.ActTreeAdr, 0x10020u);
    EXPECT_EQ(info.ActNameFree, 8);
    EXPECT_EQ(info.ActNameAdr, 0x20030u);
    EXPECT_EQ(info.ActDateFree, 9);
    EXPECT_EQ(info.ActDateAdr, 0x28040u);
    EXPECT_EQ(info.ActEndAdr, 0x600000u);

    // The short form with exactly 12 bytes resets the long-form fields to 0.
    gauge.Answer(counters);
    ASSERT_TRUE(g.FileTreeGetInfo.Execute(false));
    EXPECT_EQ(info.UsedPhysicalSectors, 0x505);
    EXPECT_EQ(info.ActTreeFree, 0);
    EXPECT_EQ(info.ActEndAdr, 0u);

    gauge.Answer(counters + Bytes({1}));  // 13 bytes: nothing decoded
    // Execute still returns true here; only the zeroed fields show that the length was rejected.
    ASSERT_TRUE(g.FileTreeGetInfo.Execute(false));
    EXPECT_EQ(info.FreeSector, 0);
}

TEST_F(CommandAnswers, TreeEntriesWithAndWithoutLinks)
{
    // The head is 15 bytes: a status byte, the index, flags and handle words, then the create and
    // change date words. The zero-terminated name and six link words follow it.
    const QByteArray head = Bytes({0}) + Word(12) + Word(2) + Word(0x0D) + Dword(DateWord(2024, 3, 5, 14, 7, 9))
                          + Dword(0);
    QByteArray links;
    for (int i = 1; i <= 6; ++i)
        links += Word(i);
    gauge.Answer(head + "Tank 4 shell" + '\0' + links);
    ASSERT_TRUE(g.FileTreeGet.Execute(QStringLiteral("AF"), 12));
    const TGauge2FileTreeGet &e = g.FileTreeGet;
    EXPECT_EQ(e.EntryStatus, 0);
    EXPECT_EQ(e.Index, 12);
    EXPECT_EQ(e.Flags, 2);
    EXPECT_EQ(e.Handle, 13);
    EXPECT_EQ(e.CreateDate, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // The all-zero change date word is expected to decode to this fixed date rather than to an
    // invalid one.
    EXPECT_EQ(e.ChangeDate, QDateTime(QDate(2011, 6, 1), QTime(0, 0)));
    EXPECT_EQ(e.Name, QStringLiteral("Tank 4 shell"));
    // The links are read in the order FwdLnk1, FwdLnk2, BckLnk1, BckLnk2, Parent, Child.
    EXPECT_EQ(QList<int>({e.FwdLnk1, e.FwdLnk2, e.BckLnk1, e.BckLnk2, e.Parent, e.Child}),
              QList<int>({1, 2, 3, 4, 5, 6}));

    gauge.Answer(head + "Tank 4 shell");  // name runs to the end: no links
    ASSERT_TRUE(g.FileTreeGet.Execute(QStringLiteral("A"), 12));
    EXPECT_EQ(e.Name, QStringLiteral("Tank 4 shell"));
    EXPECT_EQ(e.FwdLnk1 + e.Child, 0);

    gauge.Answer(head.left(15));  // 15 bytes: nothing decoded, still true
    ASSERT_TRUE(g.FileTreeGet.Execute(QStringLiteral("A"), 12));
    // head.left(15) is the whole head with no name byte after it, so Index resets to 0 and
    // CreateDate is invalid.
    EXPECT_EQ(e.Index, 0);
    EXPECT_TRUE(e.Name.isEmpty());
    EXPECT_FALSE(e.CreateDate.isValid());
}

TEST_F(CommandAnswers, FixedLengthAnswersAndTheirFailureValues)
{
    // Right length first, then a wrong one: the transaction still counts.
    gauge.Answer(Bytes({3}));
    // Each pair below queues the right length and then a wrong one; the second Execute still
    // returns true but yields the failure value, which is -1 for SessionResult.
    gauge.Answer(Bytes({3, 4}));
    ASSERT_TRUE(g.FileTreeSession.Execute(-1));
    EXPECT_EQ(g.FileTreeSession.SessionResult, 3);
    ASSERT_TRUE(g.FileTreeSession.Execute(-1));
    EXPECT_EQ(g.FileTreeSession.SessionResult, -1);

    gauge.Answer(Bytes({2}));
    gauge.Answer({});
    ASSERT_TRUE(g.FileTreeDelete.Execute(9));
    EXPECT_EQ(g.FileTreeDelete.DeleteResult, 2);
    // An empty answer gives DeleteResult -1.
    ASSERT_TRUE(g.FileTreeDelete.Execute(9));
    EXPECT_EQ(g.FileTreeDelete.DeleteResult, -1);

    gauge.Answer(Word(40) + Word(0x0D));
    // Three bytes instead of two words set both NewIndex and NewHandle to -1.
    gauge.Answer(Word(40) + Bytes({0x0D}));
    ASSERT_TRUE(g.FileTreeInsert.Execute(0, 2, 1, 3, 0, 0xFFFF, QStringLiteral("B"), QStringLiteral("PC")));
    EXPECT_EQ(g.FileTreeInsert.NewIndex, 40);
    EXPECT_EQ(g.FileTreeInsert.NewHandle, 13);
    ASSERT_TRUE(g.FileTreeInsert.Execute(0, 2, 1, 3, 0, 0xFFFF, QStringLiteral("B"), QStringLiteral("PC")));
    EXPECT_EQ(g.FileTreeInsert.NewIndex, -1);
    EXPECT_EQ(g.FileTreeInsert.NewHandle, -1);

    gauge.Answer(Word(0x1234));
    // Three bytes instead of one word give FileHandleValue 0.
    gauge.Answer(Bytes({1, 2, 3}));
    ASSERT_TRUE(g.FileHandle.Execute());
    EXPECT_EQ(g.FileHandle.FileHandleValue, 0x1234);
    ASSERT_TRUE(g.FileHandle.Execute());
    EXPECT_EQ(g.FileHandle.FileHandleValue, 0);

    gauge.Answer(Dword(70000));
    // A word instead of a dword gives FileSize 0.
    gauge.Answer(Word(7));
    ASSERT_TRUE(g.FileOpen.Execute(2, 13, 0));
    EXPECT_EQ(g.FileOpen.FileSize, 70000u);
    ASSERT_TRUE(g.FileOpen.Execute(2, 13, 0));
    EXPECT_EQ(g.FileOpen.FileSize, 0u);

    gauge.Answer(QByteArray(30, 'r'));
    ASSERT_TRUE(g.FileRead.Execute(30));
    EXPECT_EQ(Content(g.FileRead.ReadData), QByteArray(30, 'r'));
    // An empty read answer leaves ReadData with a count of 0.
    gauge.Answer({});
    ASSERT_TRUE(g.FileRead.Execute(30));
    EXPECT_EQ(g.FileRead.ReadData.Count(), 0);
}

TEST_F(CommandAnswers, FailedTransactionsReturnFalse)
{
    // A dropped answer makes Execute return false and leaves FileSize 0; it does not count as a
    // refusal.
    gauge.Then(TScriptedAnswer::saDrop);
    EXPECT_FALSE(g.FileOpen.Execute(2, 13, 0));
    EXPECT_EQ(g.FileOpen.FileSize, 0u);
    EXPECT_FALSE(g.FileOpen.Refused());
    // A NAK to the broadcast address also makes Version fail here.
    gauge.Then(TScriptedAnswer::saNakBroadcast);
    EXPECT_FALSE(g.Version.Execute());

    // A NAK to the PC is a refusal: every command fails on it, writes and
    // reads alike, and says it was refused rather than unanswered.
    const QByteArray chunk(4, 'w');
    // The name is streamed into the failure message to show which command returned true.
    const std::pair<const char *, std::function<bool()>> commands[] = {
        {"file new", [&] { return g.FileNew.Execute(2, 13, 0); }},
        {"file position", [&] { return g.FilePosition.Execute(30); }},
        {"file write", [&] { return g.FileWrite.Execute(chunk); }},
        {"file close", [&] { return g.FileClose.Execute(); }},
        {"file delete", [&] { return g.FileDelete.Execute(13, 2, 0); }},
        {"file open", [&] { return g.FileOpen.Execute(2, 13, 0); }},
        {"file read", [&] { return g.FileRead.Execute(30); }},
        {"parameter read", [&] { return g.FileParamRead.ReadParamValue(7, 0); }},
        {"parameter write", [&] { return g.FileParamWrite.Execute(7, 0, TBuffer::FromContent("x")); }},
        {"PC mode", [&] { return g.PCMode.Execute(1); }},
        {"batch close", [&] { return g.FileBatch.Execute('C'); }},
        {"access table", [&] { return g.FileAccessTable.Execute('R'); }},
        {"quick info", [&] { return g.FileBatchQuickInfo.Execute('U'); }},
        {"tree session", [&] { return g.FileTreeSession.Execute(1); }},
    };
    for (const auto &[name, execute] : commands) {
        // The NAK mode is set again before each command.
        gauge.Then(TScriptedAnswer::saNakToPc);
        EXPECT_FALSE(execute()) << name;
    }
    gauge.Then(TScriptedAnswer::saNakToPc);
    EXPECT_FALSE(g.FileWrite.Execute(chunk));
    EXPECT_TRUE(g.FileWrite.Refused());
}

TEST_F(CommandAnswers, ParameterDirectoryAnswers)
{
    // ParamCount takes a two-byte answer, here 0x0102; a one-byte answer gives 0.
    gauge.Answer(Word(0x0102));
    gauge.Answer(Bytes({5}));
    ASSERT_TRUE(g.FileParamRead.ReadParamCount());
    EXPECT_EQ(g.FileParamRead.ParamCount, 0x0102);
    ASSERT_TRUE(g.FileParamRead.ReadParamCount());
    EXPECT_EQ(g.FileParamRead.ParamCount, 0);

    // An entry is a count word, a type byte, an ID byte, then the name running to the end.
    gauge.Answer(Word(4) + Bytes({3, 17}) + "ParHiLim");
    ASSERT_TRUE(g.FileParamRead.ReadParamEntry(2));
    EXPECT_EQ(g.FileParamRead.ParamCount, 4);
    EXPECT_EQ(g.FileParamRead.ParamTyp, 3);
    EXPECT_EQ(g.FileParamRead.ParamID, 17);
    EXPECT_EQ(g.FileParamRead.ParamName, QStringLiteral("ParHiLim"));

    // ParamValue keeps the whole answer, while ParamCount reads it as a number only for one or two
    // bytes: 9, then 0x0203, and 0 for four bytes.
    gauge.Answer(Bytes({9}));
    ASSERT_TRUE(g.FileParamRead.ReadParamValue(17, 1));
    EXPECT_EQ(g.FileParamRead.ParamCount, 9);
    EXPECT_EQ(Content(g.FileParamRead.ParamValue), Bytes({9}));
    gauge.Answer(Word(0x0203));
    ASSERT_TRUE(g.FileParamRead.ReadParamValue(17, 1));
    EXPECT_EQ(g.FileParamRead.ParamCount, 0x0203);
    gauge.Answer(Bytes({1, 2, 3, 4}));
    ASSERT_TRUE(g.FileParamRead.ReadParamValue(17, 1));
    EXPECT_EQ(g.FileParamRead.ParamCount, 0);
    EXPECT_EQ(Content(g.FileParamRead.ParamValue), Bytes({1, 2, 3, 4}));
}

TEST_F(CommandAnswers, QuickInformationItems)
{
    // Two date words: create 2024-03-05 00:00 and change 2024-03-06 09:30.
    gauge.Answer(Dword(DateWord(2024, 3, 5, 0, 0, 0)) + Dword(DateWord(2024, 3, 6, 9, 30, 0)));
    ASSERT_TRUE(g.FileBatchQuickInfo.Execute('D'));
    EXPECT_EQ(g.FileBatchQuickInfo.CreateDate, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // CreateDateText is expected to be the short locale date alone, and ChangeDateText that date
    // followed by a space and more.
    EXPECT_EQ(g.FileBatchQuickInfo.CreateDateText, QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat));
    EXPECT_TRUE(g.FileBatchQuickInfo.ChangeDateText.startsWith(
        QLocale().toString(QDate(2024, 3, 6), QLocale::ShortFormat) + QLatin1Char(' ')));

    // The sensor type and serial come as two zero-terminated strings.
    gauge.Answer(QByteArray("FN 1.5") + '\0' + "123456" + '\0');
    ASSERT_TRUE(g.FileBatchQuickInfo.Execute('S'));
    EXPECT_EQ(g.FileBatchQuickInfo.SensorTyp, QStringLiteral("FN 1.5"));
    EXPECT_EQ(g.FileBatchQuickInfo.SensorSerial, QStringLiteral("123456"));

    gauge.Answer("Inspector B");
    // 'V' reads a dword and shows it as decimal text.
    gauge.Answer(Dword(10000));
    ASSERT_TRUE(g.FileBatchQuickInfo.Execute('U'));
    ASSERT_TRUE(g.FileBatchQuickInfo.Execute('V'));
    EXPECT_EQ(g.FileBatchQuickInfo.User, QStringLiteral("Inspector B"));
    EXPECT_EQ(g.FileBatchQuickInfo.ReadingsText, QStringLiteral("10000"));

    // The next batch's items never show this one's values: an empty answer
    // is an empty item, a failed read leaves the item empty too.
    gauge.Answer({});
    ASSERT_TRUE(g.FileBatchQuickInfo.Execute('U'));
    EXPECT_TRUE(g.FileBatchQuickInfo.User.isEmpty());
    gauge.Then(TScriptedAnswer::saNakToPc);
    EXPECT_FALSE(g.FileBatchQuickInfo.Execute('V'));
    EXPECT_TRUE(g.FileBatchQuickInfo.ReadingsText.isEmpty());
}

TEST_F(CommandAnswers, AccessTableAndActiveBatch)
{
    struct TCase
    {
        QByteArray answer;
        bool result;
        int handle;
    };
    // Each answer is a status byte and a handle word; of these cases only status 1 with exactly
    // three bytes succeeds, and the others return false with AccessHandle 65535.
    const TCase cases[] = {
        {Bytes({1}) + Word(0x0D), true, 0x0D},
        {Bytes({0}) + Word(0x0D), false, 65535},
        {Bytes({1}) + Word(0x0D) + Bytes({0}), false, 65535},
        {{}, false, 65535},
    };
    for (const TCase &c : cases) {
        gauge.Answer(c.answer);
        EXPECT_EQ(g.FileAccessTable.Execute('G', 2, 0x0D), c.result) << c.answer.toHex().constData();
        EXPECT_EQ(g.FileAccessTable.AccessHandle, c.handle) << c.answer.toHex().constData();
    }
    gauge.Answer({});
    // 'R' accepts an empty answer.
    EXPECT_TRUE(g.FileAccessTable.Execute('R'));

    // Four words: 0xFFFF in the first means no open batch, and BatchInfo4 is the fourth word, 3.
    gauge.Answer(Word(0xFFFF) + Word(1) + Word(2) + Word(3));
    ASSERT_TRUE(g.FileBatch.Execute('I'));
    EXPECT_EQ(g.FileBatch.OpenHandle, TGauge2FileBatch::NoBatch);
    EXPECT_EQ(g.FileBatch.BatchInfo4, 3);
    // A lone word is too short, so Execute returns false and OpenHandle is 0.
    gauge.Answer(Word(5));
    EXPECT_FALSE(g.FileBatch.Execute('I'));
    EXPECT_EQ(g.FileBatch.OpenHandle, 0);
    gauge.Answer(Word(0x0D));
    // 'O' takes a word answer as OpenResult and fails on an empty one, while 'C' accepts an empty
    // answer.
    EXPECT_TRUE(g.FileBatch.Execute('O', 5));
    EXPECT_EQ(g.FileBatch.OpenResult, 0x0D);
    gauge.Answer({});
    EXPECT_FALSE(g.FileBatch.Execute('O', 5));
    gauge.Answer({});
    EXPECT_TRUE(g.FileBatch.Execute('C'));
}

TEST_F(CommandAnswers, DisplayLines)
{
    // 16 bytes give 128 one-bit pixels with format "7X0", and 0x80 blackens only pixel 0.
    gauge.Answer(Bytes({128}) + QByteArray(15, '\0'));
    ASSERT_TRUE(g.DisplayLine.Execute(0));
    EXPECT_EQ(g.DisplayLine.LineFormat, QStringLiteral("7X0"));
    EXPECT_EQ(g.DisplayLine.Pixels[0], pxBlack);
    for (int p = 1; p < 128; ++p)
        ASSERT_EQ(g.DisplayLine.Pixels[size_t(p)], pxWhite) << p;

    // 40 bytes give 160 two-bit pixels with format "7X00". The expected result shows the four
    // shades at pixels 0–3 from the 0 and 27 bytes, and the trailing 0xFF bytes blacken pixel 159
    // but not pixel 151.
    gauge.Answer(Bytes({0, 27}) + QByteArray(36, '\0') + Bytes({0xFF, 0xFF}));
    ASSERT_TRUE(g.DisplayLine.Execute(1));
    EXPECT_EQ(g.DisplayLine.LineFormat, QStringLiteral("7X00"));
    const std::array<uint32_t, 8> first = {pxWhite, pxLightGrey, pxDarkGrey, pxBlack,
                                           pxWhite, pxWhite,     pxWhite,    pxWhite};
    EXPECT_TRUE(std::equal(first.begin(), first.end(), g.DisplayLine.Pixels.begin()));
    EXPECT_EQ(g.DisplayLine.Pixels[159], pxBlack);
    EXPECT_EQ(g.DisplayLine.Pixels[151], pxWhite);

    // 20 bytes match neither the 16-byte nor the 40-byte form, so the format and pixels stay as
    // they were.
    const auto before = g.DisplayLine.Pixels;
    gauge.Answer(QByteArray(20, '\xFF'));
    ASSERT_TRUE(g.DisplayLine.Execute(2));
    EXPECT_EQ(g.DisplayLine.LineFormat, QStringLiteral("7X00"));
    EXPECT_EQ(g.DisplayLine.Pixels, before);
}
