// The batch write's rules that a run against the gauge does not show at
// once: names, the Hall sensor's missing parameters, the parameter set an
// ultrasonic batch needs.

#include "ExplorerFixture.h"

#include "explorer/BatchUpload.h"
#include "store/batch/BatchObject.h"

#include <QTemporaryDir>

namespace {

// A batch file with what the tests need; the rest keeps its defaults.
QString WriteBatchFile(const QTemporaryDir &dir, const QString &calTypeText = {})
{
    const QString path = dir.filePath(QStringLiteral("batch.dv7"));
    TBatchObject batch(path);
    batch.Reset();
    batch.SetText(TBatchObject::tfBatchName, QStringLiteral("New"));
    batch.SetText(TBatchObject::tfCalTypeText, calTypeText);
    batch.SetInteger(TBatchObject::ifTargetNumber, 1);
    batch.Series(0).SetInput(siUpperLimit, 80);
    EXPECT_TRUE(batch.SetModified(false));
    return path;
}

} // namespace

TEST(BatchUploadNames, OnlyNamesTheGaugeKeepsAsTheyAreArePassed)
{
    EnsureQtApp();
    TTreeData root;
    TGaugeTreeNode parent(root);
    TTreeData sibling;
    sibling.Name = QStringLiteral("Girder 3");
    sibling.ElementType = etBatch;
    parent.AddChild(sibling);
    const struct
    {
        QString name;
        bool accepted;
    } cases[] = {
        {QStringLiteral("Girder 4"), true},
        {QStringLiteral("fifteen chars x"), true},
        {QStringLiteral("Coat (2) +5:a_b"), true},
        {QStringLiteral("Stahl \u00fc\u00df"), false},          // letters the gauge does not show
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("sixteen chars xx"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("\u20ac 5"), false},                     // not Latin-1
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("Girder #3"), false},
        {QStringLiteral("girder 3"), false},                     // a sibling's name
    };
    for (const auto &c : cases)
        EXPECT_EQ(TBatchUpload::NameProblem(c.name, &parent).isEmpty(), c.accepted) << c.name.toStdString();
}

// A Hall sensor has no roughness or NDFT: their writes fail, are noted in
// the log, and the batch is written all the same, its calibration at the
// target's number.
TEST(BatchUploadHall, MissingRoughnessAndNdftDoNotStopTheWrite)
{
    TExplorerFixture f(QStringLiteral("hall-gauge"));
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.E().ReadWholeTree());
    QTemporaryDir dir;
    TBatchObject batch(WriteBatchFile(dir));
    TBatchUpload upload(f.E());
    ASSERT_TRUE(upload.WriteBatch(batch, f.E().Root(), QStringLiteral("Hall batch"))) << f.E().Log().Text().toStdString();
    const QString log = f.E().Log().Text();
    EXPECT_EQ(log.count(QStringLiteral("Error: FH-Sensor -> no exit !!!")), 2) << log.toStdString();  // roughness, NDFT
    const TSimFile *parameters = f.Model().File({3, quint16(upload.NewHandle()), 0});
    ASSERT_TRUE(parameters);
    const TSimParamDef *hiLim = f.Model().ParamByName(QStringLiteral("ParHiLim"));
    ASSERT_TRUE(hiLim);
    EXPECT_EQ(parameters->Params.count({hiLim->Id, 2}), 1u);  // target 1: calibration and series index 2
}

// An ultrasonic batch needs a parameter set on the gauge; a name that only
// matches a set's first 15 characters is another set. Nothing is written.
TEST(BatchUploadUltrasonic, ParameterSetMustBeOnTheGauge)
{
    TExplorerFixture f(QStringLiteral("ultrasonic-gauge"), true);
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.E().ReadWholeTree());
    QTemporaryDir dir;
    {
        TBatchObject stale(WriteBatchFile(dir, QStringLiteral("Lacquer on wood, glossy")));
        TBatchUpload upload(f.E());
        EXPECT_FALSE(upload.WriteBatch(stale, f.E().Root(), QStringLiteral("Stale")));
        EXPECT_TRUE(upload.ErrorText().contains(QLatin1String("Lacquer on wood"))) << upload.ErrorText().toStdString();
    }
    EXPECT_TRUE(f.Model().Changes.isEmpty());

    for (std::size_t i = 2; i < f.Model().Slots().size(); ++i)
        if (f.Model().IsLive(int(i)) && f.Model().Slots()[i].Type == setParamSet)
            f.Model().Delete(quint16(i));
    f.Model().Changes.clear();
    ASSERT_TRUE(f.E().ReadWholeTree());
    TBatchObject batch(WriteBatchFile(dir, QStringLiteral("Lacquer on wood")));
    TBatchUpload upload(f.E());
    EXPECT_FALSE(upload.WriteBatch(batch, f.E().Root(), QStringLiteral("No set")));
    EXPECT_FALSE(upload.ErrorText().isEmpty());
    EXPECT_EQ(f.Dialog.messages.last(), upload.ErrorText());
    EXPECT_TRUE(f.Model().Changes.isEmpty());
}

// Directories go through the same guarded insert: a lost answer does not
// make a second one.
TEST(TreeElementInsert, DirectoryWithALostAnswerIsThereOnce)
{
    TExplorerFixture f(QStringLiteral("demo"));
    ASSERT_TRUE(f.Connect());
    ASSERT_TRUE(f.Sim->Faults().Add(QStringLiteral("drop=FTI:1")));
    TTreeElementInsert insert(f.E().Steps());
    TTreeElementInsert::TPending pending;
    pending.ElementType = etDirectory;
    pending.Reference = 1;
    pending.Name = QStringLiteral("A directory name over 15");
    ASSERT_TRUE(insert.Insert(pending));
    int named = 0;
    for (std::size_t i = 2; i < f.Model().Slots().size(); ++i)
        named += f.Model().IsLive(int(i)) && f.Model().Slots()[i].Name == QLatin1String("A directory nam");
    EXPECT_EQ(named, 1);
    EXPECT_EQ(f.Model().Slots()[std::size_t(insert.NewIndex())].Type, setDirectory);
}
