/*
 * Checks TMaterialSync, which reads the gauge's material list and merges it into the material
 * database. It then asks about database entries the gauge lacks, empties the gauge list, writes
 * the chosen entries back, and reports through the dialog. The fixture connects a simulated
 * ultrasonic gauge and loads an empty database file from a temporary folder. Questions are
 * answered from the Choices queue and recorded. Simulator faults make the erase, write, close or
 * read step fail.
 */
#include "setup/MaterialSync.h"

#include "explorer/ExplorerFixture.h"

#include <QTemporaryDir>

namespace {

using S = TMaterialSource;
using TChoice = TMaterialSync::TChoice;
using TMaterials = QVector<QPair<QString, int>>;

struct MaterialSyncTest : ::testing::Test
{
    TExplorerFixture F{QStringLiteral("ultrasonic-gauge"), true};
    QTemporaryDir Dir;
    TMaterialDatabase Database;
    QList<TChoice> Choices;
    QStringList Questions;

    void SetUp() override
    {
        ASSERT_TRUE(F.Connect());
        ASSERT_TRUE(Database.Load(Dir.filePath(TMaterialDatabase::FileName)));
    }
    void Add(const char *name, int speed, S source)
    {
        ASSERT_EQ(Database.Add(QLatin1String(name), speed, source), TMaterialDatabase::TResult::Done);
    }
    bool Sync()
    {
        // Each question pops the next scripted choice; once the queue is empty every further
        // question is answered No.
        TMaterialSync sync(F.E().Steps(), Database, F.Dialog, [this](const QString &question) {
            Questions << question;
            return Choices.isEmpty() ? TChoice::No : Choices.takeFirst();
        });
        return sync.Run();
    }
    // The database as the file holds it now.
    std::vector<TMaterialEntry> Stored()
    {
        TMaterialDatabase again;
        again.Load(Dir.filePath(TMaterialDatabase::FileName));
        return again.Entries();
    }
};

} // namespace

TEST_F(MaterialSyncTest, MergesTheGaugeListAndWritesTheChosenEntries)
{
    // A gauge entry matches only on both name and speed, so Lacquer 2400 is asked about while
    // Lacquer 2350 is not. Only PC entries are offered: the two questions cover Lacquer 2400 (Yes)
    // and Oak (No), and Steel, marked Database, is neither asked about nor written. The gauge list
    // comes back ordered by speed.
    Add("Lacquer", 2350, S::Database); // also on the gauge
    Add("Lacquer", 2400, S::PC);       // same name, other speed: not on the gauge
    Add("Oak", 4000, S::PC);
    Add("Steel", 5900, S::Database);
    Choices = {TChoice::Yes, TChoice::No};
    // The receive address is changed before Sync to check that Sync puts it back afterwards.
    F.Item.SetReceiveAdr(99);

    EXPECT_TRUE(Sync());
    EXPECT_EQ(F.Item.ReceiveAdr(), 99);
    ASSERT_EQ(Questions.size(), 2);
    // The question text uses CR LF line breaks.
    EXPECT_EQ(Questions[0], QStringLiteral("Subsequent entry does not exist on the gauge:\r\n\r\n"
                                           "Lacquer = 2400m/s\r\n\r\nAdd ?"));
    EXPECT_EQ(F.Model().Materials(), (TMaterials{{QStringLiteral("Lacquer"), 2350}, {QStringLiteral("PVC"), 2380},
                                                 {QStringLiteral("Lacquer"), 2400}, {QStringLiteral("Epoxy primer"), 2480},
                                                 {QStringLiteral("Epoxy top"), 2560}}));
    const std::vector<TMaterialEntry> expected{
        {QStringLiteral("Lacquer"), 2350, S::Gauge}, {QStringLiteral("PVC"), 2380, S::Gauge},
        {QStringLiteral("Lacquer"), 2400, S::Gauge}, {QStringLiteral("Epoxy primer"), 2480, S::Gauge},
        {QStringLiteral("Epoxy top"), 2560, S::Gauge}, {QStringLiteral("Oak"), 4000, S::PC},
        {QStringLiteral("Steel"), 5900, S::Database}};
    EXPECT_EQ(Database.Entries(), expected);
    EXPECT_EQ(Stored().size(), expected.size()); // saved at once
    EXPECT_EQ(Stored().back().Source, S::Database);
    EXPECT_EQ(F.Dialog.messages, QStringList{TMaterialSync::SuccessText});
}

TEST_F(MaterialSyncTest, AllMarksTheCurrentAndEveryRemainingEntry)
{
    // No skips Ash. All accepts Beech and also Cedar without asking, so only two questions are
    // put.
    Add("Ash", 3000, S::PC);
    Add("Beech", 3100, S::PC);
    Add("Cedar", 3200, S::PC);
    Choices = {TChoice::No, TChoice::All};
    EXPECT_TRUE(Sync());
    EXPECT_EQ(Questions.size(), 2);
    const TMaterials written = F.Model().Materials();
    EXPECT_FALSE(written.contains(qMakePair(QStringLiteral("Ash"), 3000)));
    EXPECT_TRUE(written.contains(qMakePair(QStringLiteral("Beech"), 3100)));
    EXPECT_TRUE(written.contains(qMakePair(QStringLiteral("Cedar"), 3200)));
}

TEST_F(MaterialSyncTest, RefusedWriteIsReportedWithoutSuccessAndOffersRetry)
{
    Add("Oak", 4000, S::PC);
    Choices = {TChoice::Yes};
    // Every write is refused and the retry question is answered No. The gauge list is left empty
    // but closed, and the database entry keeps its PC mark.
    F.Sim->Faults().Add(QStringLiteral("nak=FFW:*"));
    F.Dialog.answers = {IUserDialog::TAnswer::No};
    EXPECT_FALSE(Sync());
    EXPECT_FALSE(F.Dialog.messages.contains(TMaterialSync::SuccessText));
    EXPECT_TRUE(F.Dialog.messages.contains(TMaterialSync::WriteErrorText));
    ASSERT_EQ(F.Dialog.questions.size(), 1); // the list is empty now: retry?
    EXPECT_TRUE(F.Dialog.questions[0].contains(QStringLiteral("emptied")));
    EXPECT_EQ(F.Dialog.messages.last(), QStringLiteral("The material list of the gauge is incomplete now."));
    EXPECT_TRUE(F.Model().Materials().isEmpty());
    EXPECT_FALSE(F.Model().OpenFile.has_value()); // closed all the same
    EXPECT_EQ(Stored().front().Source, S::PC);    // the marks are kept (stored as User 1)
}

TEST_F(MaterialSyncTest, RetryAfterAFailedWriteCompletesTheList)
{
    Add("Oak", 4000, S::PC);
    Choices = {TChoice::Yes};
    F.Sim->Faults().Add(QStringLiteral("nak=FFW:1,2,3")); // every attempt at the first record
    // The retry is accepted. It writes the whole list again: the four gauge entries plus Oak make
    // five.
    F.Dialog.answers = {IUserDialog::TAnswer::Yes};
    EXPECT_TRUE(Sync());
    EXPECT_EQ(F.Model().Materials().size(), 5);
    EXPECT_EQ(F.Dialog.messages.last(), TMaterialSync::SuccessText);
}

TEST_F(MaterialSyncTest, RefusedEraseWritesNothingAndIsNoSuccess)
{
    Add("Oak", 4000, S::PC);
    Choices = {TChoice::Yes};
    // A refused erase stops the sync before any write, so the gauge keeps its old five entries.
    F.Sim->Faults().Add(QStringLiteral("nakpc=FFE:*"));
    EXPECT_FALSE(Sync());
    EXPECT_FALSE(F.Dialog.messages.contains(TMaterialSync::SuccessText));
    EXPECT_EQ(F.Dialog.messages.last(), QStringLiteral("The material list of the gauge could not be emptied; it is unchanged."));
    EXPECT_EQ(F.Model().Materials().size(), 5); // nothing written over the old list
}

TEST_F(MaterialSyncTest, FailedCloseOrReadIsNoSuccess)
{
    Add("Oak", 4000, S::PC);
    Choices = {TChoice::Yes};
    F.Sim->Faults().Add(QStringLiteral("nak=FFC:*"));
    EXPECT_FALSE(Sync());
    EXPECT_FALSE(F.Dialog.messages.contains(TMaterialSync::SuccessText));
    EXPECT_EQ(F.Dialog.messages.last(), QStringLiteral("The material list of the gauge could not be closed !"));

    // A second fixture makes the read fail through truncated answers. Nothing is asked or erased,
    // and only the read error is shown.
    TExplorerFixture other{QStringLiteral("ultrasonic-gauge"), true};
    ASSERT_TRUE(other.Connect());
    other.Sim->Faults().Add(QStringLiteral("truncate=5@FFR:*"));
    TMaterialSync sync(other.E().Steps(), Database, other.Dialog, [](const QString &) { return TChoice::All; });
    EXPECT_FALSE(sync.Run());
    EXPECT_EQ(other.Dialog.messages, QStringList{QStringLiteral("Error reading the material list of the gauge !")});
    EXPECT_EQ(other.Model().Materials().size(), 5); // nothing erased
}

TEST_F(MaterialSyncTest, SixteenCharacterGaugeNameStaysOutOfTheSpeed)
{
    // A 16-byte name fills its field with no terminator, and the two bytes after it are the speed,
    // low byte first: 0x09*256 + 0x42 = 2370.
    QByteArray record = QByteArray("ABCDEFGHIJKLMNOP") + char(0x42) + char(0x09);
    F.Model().CreateFile({3, MaterialHandle, 0}).Data = record;
    std::vector<TGaugeMaterial> materials;
    TMaterialSync sync(F.E().Steps(), Database, F.Dialog, {});
    ASSERT_TRUE(sync.ReadGaugeList(materials));
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0], (TGaugeMaterial{QStringLiteral("ABCDEFGHIJKLMNOP"), 2370}));
}
