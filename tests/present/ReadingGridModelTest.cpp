/*
 * These tests check TReadingGridModel, which turns one series of a batch into grid rows. The rows
 * are readings and blocks, with labels, mean and deviation, limit signs, tones and editable note
 * cells. The fixture rebuilds the model from series 0 on each Model() call, so each test changes
 * the batch or options first and builds the model afterwards. Row kinds are read back through
 * RowKindRole as letters. Note edits stay in the model until CollectEdits writes them into the
 * series notes.
 */
#include "BatchFixture.h"

#include "present/ReadingGridModel.h"

#include <QFileInfo>

namespace {

class ReadingGridTest : public BatchViewTest
{
protected:
    // Holds the latest model for Cell, RowText and Rows. Each Model() call replaces it.
    std::unique_ptr<TReadingGridModel> model;

    TReadingGridModel &Model()
    {
        // The model is rebuilt on every call, so block size, options and notes set before the call
        // take effect.
        model = std::make_unique<TReadingGridModel>(*batch, 0, options);
        return *model;
    }
    // Reads the DisplayRole text, so Model() must have been called first.
    QString Cell(int row, int column) const { return model->data(model->index(row, column)).toString(); }
    QString RowText(int row) const
    {
        // The row kind comes back as a character code. A block row's text therefore starts with
        // "B", followed by label, value, calibration and sign columns.
        QStringList cells{QString(QChar(model->data(model->index(row, 0), TReadingGridModel::RowKindRole).toInt()))};
        for (int column = 0; column < 4; ++column)
            cells << Cell(row, column);
        return cells.join(QLatin1Char('|'));
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << RowText(row);
        return rows;
    }
    bool Edit(int row, int column, const QString &text)
    {
        return model->setData(model->index(row, column), text);
    }
    // Statistics are recalculated after the size change because the model shows the block means
    // that CalcStatistics computes.
    void SetBlockSize(int size) { batch->SetInteger(TBatchObject::ifBlockSize, size); batch->CalcStatistics(); }
};

// Present without the counted flag: a deleted reading, which still takes a block position.
constexpr std::uint8_t Deleted = rfPresent;
// No flags: the reading was not present.
constexpr std::uint8_t NotPresent = 0;

TEST_F(ReadingGridTest, BlockOfThreeCountsTheDeletedReadingsPosition)
{
    batch->CalibrationData().SetName(0, QStringLiteral("Steel"));
    // Block 1 is 10, 20 and the deleted 30, so its mean is (10 + 20) / 2 = 15, and 40 opens block
    // 2. The deleted row gets no label. The lone reading of block 2 gets no block row.
    AddReadings({{10}, {20}, {30, Deleted}, {40}});
    SetBlockSize(3);
    Model();
    const QString cal = QStringLiteral("Steel");
    EXPECT_EQ(Rows(), (QStringList{
        "M|1/1|" + Thickness(10) + "|" + cal + "|",
        "M|1/2|" + Thickness(20) + "|" + cal + "|",
        "m||" + Thickness(30) + "|" + cal + "|",
        "B||x = " + Thickness(15, 1) + "||",
        "M|2/1|" + Thickness(40) + "|" + cal + "|",
    }));

    // Hiding deleted readings drops only their row. The block still closes after the hidden
    // reading, and its mean stays 15.
    options.ShowDeleteReadings = false;
    Model();
    EXPECT_EQ(Rows(), (QStringList{
        "M|1/1|" + Thickness(10) + "|" + cal + "|",
        "M|1/2|" + Thickness(20) + "|" + cal + "|",
        "B||x = " + Thickness(15, 1) + "||",
        "M|2/1|" + Thickness(40) + "|" + cal + "|",
    }));
}

TEST_F(ReadingGridTest, BlockRowShowsStdDevFromThreeReadingsAndNotPresentReadingsTakeNoPosition)
{
    // The not-present 20 takes no position, so block 1 is 10, 20, 30. That gives mean 20, sample
    // standard deviation 10, and the block row at row 4.
    AddReadings({{10}, {20, NotPresent}, {20}, {30}});
    SetBlockSize(3);
    Model();
    ASSERT_EQ(model->rowCount(), 5);
    // A not-present row shows its value but no label and no calibration.
    EXPECT_EQ(RowText(1), "g||" + Thickness(20) + "||");
    EXPECT_EQ(Cell(4, 1), "x = " + Thickness(20, 1));
    // The block row holds the mean in column 1 and the standard deviation in column 2.
    EXPECT_EQ(Cell(4, 2), QStringLiteral("o\u00B4= ") + Thickness(10, 1));
}

TEST_F(ReadingGridTest, EmptyBlockRowRepeatsTheNumberButTakesNoNote)
{
    // The two deleted readings form a block with no counted value. Its row repeats index 2, and
    // the block of 50 and 60 is also numbered 2, so the note keyed 'B', 2 appears only on the last
    // block row.
    AddReadings({{10}, {20}, {30, Deleted}, {40, Deleted}, {50}, {60}});
    SetBlockSize(2);
    batch->Series(0).Notes = {{'B', 2, QStringLiteral("block two")}};
    Model();
    QStringList blockRows;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->Row(row).IsBlock())
            blockRows << QStringLiteral("%1:%2").arg(model->Row(row).Index).arg(Cell(row, 4));
    }
    EXPECT_EQ(blockRows, (QStringList{"1:", "2:", "2:block two"}));
    const int emptyBlockRow = 5;
    // Row 5 is the block row after the deleted readings at rows 3 and 4.
    ASSERT_TRUE(model->Row(emptyBlockRow).IsEmptyBlock());
    // Column 4 is the note column. An empty block row neither offers it for editing nor accepts
    // text, so nothing is collected and the one note stays.
    EXPECT_FALSE(model->flags(model->index(emptyBlockRow, 4)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Edit(emptyBlockRow, 4, QStringLiteral("x")));
    EXPECT_FALSE(model->CollectEdits());
    EXPECT_EQ(batch->Series(0).Notes.size(), 1u);
}

TEST_F(ReadingGridTest, UltrasonicReadingsWithoutValueAreCountedRows)
{
    // In this edition the not-present reading without value is shown as a counted row at position
    // 1/2. Block 1 therefore has mean 10 from its single value. The calibration column and its
    // header stay empty.
    options.Edition = edUltrasonic;
    batch->SetText(TBatchObject::tfProbeType, QStringLiteral("ZQ 5"));
    AddReadings({{10}, {NoValue, NotPresent}, {30}});
    SetBlockSize(2);
    Model();
    EXPECT_EQ(Rows(), (QStringList{
        "M|1/1|" + Thickness(10) + "||",
        "M|1/2|||",
        "B||x = " + Thickness(10, 1) + "||",
        "M|2/1|" + Thickness(30) + "||",
    }));
    EXPECT_TRUE(model->headerData(2, Qt::Horizontal).toString().isEmpty());
}

TEST(ReadingRows, Labels)
{
    // Block size 1 gives the bare position. Larger blocks give block/position, or the block number
    // with letters; the block size 40 cases use two letters.
    struct Case { int blockSize; bool letters; int block; int position; const char *expected; };
    const Case cases[] = {
        {1, false, 1, 7, "7"}, {1, true, 1, 7, "7"},
        {5, false, 3, 2, "3/2"},
        {5, true, 3, 1, "3a"}, {26, true, 2, 26, "2z"},
        {40, true, 4, 1, "4aa"}, {40, true, 4, 13, "4bc"},
    };
    for (const Case &c : cases) {
        // The first field 0 and the kind rkCounted are fixed; only block and position vary.
        const TReadingRow row{0, c.block, c.position, rkCounted};
        EXPECT_EQ(TReadingRows::Label(row, c.blockSize, c.letters), QString::fromLatin1(c.expected))
            << c.blockSize << " " << c.letters << " " << c.position;
    }
}

TEST(ReadingRows, LimitSigns)
{
    TStatData series;
    struct Case { double upper; double lower; double ndft; double value; const char *sign; };
    // A sign appears only for values strictly above the upper limit or below the lower one. A
    // value equal to a limit, a limit of NoValue or a value of NoValue gives no sign. With NDFT
    // set, a low value gives "!" instead.
    const Case cases[] = {
        {100, 50, NoValue, 101, ">>>"},
        {100, 50, NoValue, 100, ""},
        {100, 50, NoValue, 49, "<<<"},
        {100, 50, 80, 49, "!"},
        {NoValue, 50, NoValue, 1e6, ""},
        {100, NoValue, NoValue, -5, ""},
        {100, 50, NoValue, NoValue, ""},
    };
    for (const Case &c : cases) {
        series.UpperLimit = c.upper;
        series.LowerLimit = c.lower;
        series.NDFT = c.ndft;
        EXPECT_EQ(TReadingRows::LimitSign(c.value, series), QString::fromLatin1(c.sign)) << c.value;
    }
}

TEST_F(ReadingGridTest, SignsAndTonesOfReadingAndBlockRows)
{
    // No block size is set, so rows map one to one to readings and row 3 is the deleted reading.
    AddReadings({{120}, {60}, {30}, {NoValue, Deleted}});
    SetLimits(100, 50);
    Model();
    EXPECT_EQ(Cell(0, 3), QStringLiteral(">>>"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("<<<"));
    EXPECT_EQ(Cell(3, 3), QString());
    // Columns 1 to 3 take the reading's tone: blue above the upper limit, red below the lower one.
    // The label column stays normal, and a deleted row is grey.
    for (int column = 1; column <= 3; ++column) {
        EXPECT_EQ(model->data(model->index(0, column), TReadingGridModel::ToneRole), TReadingGridModel::ctBlue);
        EXPECT_EQ(model->data(model->index(2, column), TReadingGridModel::ToneRole), TReadingGridModel::ctRed);
    }
    EXPECT_EQ(model->data(model->index(0, 0), TReadingGridModel::ToneRole), TReadingGridModel::ctNormal);
    EXPECT_EQ(model->data(model->index(3, 1), TReadingGridModel::ToneRole), TReadingGridModel::ctGrey);

    // Block rows get signs from their mean. The first block's mean of 90 lies within 50..100 and
    // gets no sign. The last block holds only 30 besides the deleted reading, so it is marked low.
    SetBlockSize(2);
    Model();
    // rows: 120, 60, block mean 90, 30, deleted, block mean 30
    ASSERT_TRUE(model->Row(2).IsBlock());
    EXPECT_EQ(Cell(2, 3), QString());
    EXPECT_EQ(Cell(5, 3), QStringLiteral("<<<"));
    EXPECT_EQ(model->data(model->index(0, 1), TReadingGridModel::ToneRole), TReadingGridModel::ctBlue);
}

TEST_F(ReadingGridTest, GaugeWithThreeNoteColumnsShowsNoSign)
{
    // With this gauge model id, note columns start at column 3. Notes replace the sign column, and
    // the over-limit 120 keeps a normal tone.
    batch->SetText(TBatchObject::tfGaugeModelId, QStringLiteral("x-gauge_lm4"));
    AddReadings({{120}});
    SetLimits(100, 50);
    // Pieces of a note separated by \x0B fill consecutive note columns.
    batch->Series(0).Notes = {{'M', 0, QStringLiteral("first\x0Bsecond")}};
    Model();
    EXPECT_EQ(model->FirstNoteColumn(), 3);
    EXPECT_EQ(Cell(0, 3), QStringLiteral("first"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("second"));
    EXPECT_EQ(model->data(model->index(0, 1), TReadingGridModel::ToneRole), TReadingGridModel::ctNormal);
}

TEST_F(ReadingGridTest, NoteKindsMatchWithoutCase)
{
    AddReadings({{10}, {NoValue, NotPresent}, {30, Deleted}});
    // Note kinds match the row letter regardless of case. Of the two notes keyed to reading 0, the
    // first in the list is shown, and text is shown trimmed. Row 1 is the not-present reading 1
    // and row 2 the deleted reading 2.
    batch->Series(0).Notes = {{'g', 1, QStringLiteral("12.03.2026 10:00:00")},
                              {'M', 2, QStringLiteral(" deleted later ")},
                              {'M', 0, QStringLiteral("first")},
                              {'m', 0, QStringLiteral("second of the same key")}};
    Model();
    EXPECT_EQ(Cell(0, 4), QStringLiteral("first"));
    EXPECT_EQ(Cell(1, 4), QStringLiteral("12.03.2026 10:00:00"));
    EXPECT_EQ(Cell(2, 4), QStringLiteral("deleted later"));
}

TEST_F(ReadingGridTest, NotesTypedAndCleared)
{
    AddReadings({{10}, {NoValue, NotPresent}, {30}, {40}});
    SetBlockSize(2);
    batch->Series(0).Notes = {{'g', 1, QStringLiteral("stamp")}};
    Model();
    // rows: M0, g1, M2, B1, M3 (the reading that was not present takes no position)
    ASSERT_TRUE(model->Row(3).IsBlock());
    // The model holds edits and shows them as typed until CollectEdits. Row 1's retyped note
    // differs only by trailing space, so after trimming it equals the stored one and is left
    // alone.
    ASSERT_TRUE(Edit(0, 4, QStringLiteral("  rust  ")));
    ASSERT_TRUE(Edit(3, 4, QStringLiteral("block")));
    ASSERT_TRUE(Edit(1, 4, QStringLiteral("stamp ")));   // same trimmed text: unchanged
    EXPECT_EQ(Cell(0, 4), QStringLiteral("  rust  "));
    // Only the note column is editable: the sign column has no edit flag, and the value column
    // rejects setData.
    EXPECT_FALSE(model->flags(model->index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Edit(0, 1, QStringLiteral("99")));
    EXPECT_TRUE(model->CollectEdits());

    // Collected notes are trimmed and stored with one trailing space, and new notes are appended
    // in row order. The reading note is keyed by reading index 0 and the block note by block
    // number 1.
    const std::vector<TReadingNote> expected = {{'g', 1, QStringLiteral("stamp")},
                                                {'M', 0, QStringLiteral("rust ")},
                                                {'B', 1, QStringLiteral("block ")}};
    EXPECT_EQ(batch->Series(0).Notes, expected);
    EXPECT_TRUE(batch->IsModified());
    // Once collected, the cell shows the stored note trimmed.
    EXPECT_EQ(Cell(0, 4), QStringLiteral("rust"));

    batch->SetModified(false);
    // An empty or blank text removes the note, so only the block note remains.
    ASSERT_TRUE(Edit(1, 4, QString()));
    ASSERT_TRUE(Edit(0, 4, QStringLiteral("  ")));
    EXPECT_TRUE(model->CollectEdits());
    EXPECT_EQ(batch->Series(0).Notes, (std::vector<TReadingNote>{{'B', 1, QStringLiteral("block ")}}));
    EXPECT_TRUE(batch->IsModified());
}

TEST_F(ReadingGridTest, EditingKeepsPiecesBeyondTheNoteColumnsAndTheStoredKind)
{
    AddReadings({{10}, {20}});
    // This note has kind 'm' on a counted reading and three pieces, but only the first piece has a
    // note column.
    batch->Series(0).Notes = {{'m', 1, QStringLiteral("a\x0B" "b\x0B" "c")}};
    Model();
    // The edit replaces just the first piece, stored with its trailing space, and keeps the hidden
    // pieces and the stored kind 'm'.
    ASSERT_TRUE(Edit(1, 4, QStringLiteral("new")));
    EXPECT_TRUE(model->CollectEdits());
    EXPECT_EQ(batch->Series(0).Notes,
              (std::vector<TReadingNote>{{'m', 1, QStringLiteral("new \x0B" "b\x0B" "c")}}));

    // Clearing the visible piece keeps the note because later pieces still hold text.
    ASSERT_TRUE(Edit(1, 4, QString()));
    EXPECT_TRUE(model->CollectEdits());
    EXPECT_EQ(batch->Series(0).Notes.size(), 1u) << "the hidden pieces still hold text";
}

TEST_F(ReadingGridTest, ViewingNeverChangesTheBatch)
{
    AddReadings({{10}, {20}, {30, Deleted}, {40}});
    SetBlockSize(3);
    // The note keyed to reading 7 has no row; it checks that notes without a row survive too.
    batch->Series(0).Notes = {{'M', 0, QStringLiteral("one")}, {'M', 1, QStringLiteral("a\x0B" "b")},
                              {'B', 1, QStringLiteral("block")}, {'g', 7, QStringLiteral("no row")}};
    const QString path = batch->FileName();
    // The batch is saved and then reloaded, so the model reads exactly what is on disk.
    ASSERT_TRUE(batch->SetModified(false));
    batch.reset();
    const QFileInfo saved(path);
    const QDateTime written = saved.lastModified();
    const qint64 size = saved.size();

    batch = std::make_unique<TBatchObject>(path);
    Model();
    // Reading every cell must neither mark the batch modified nor queue edits.
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            (void)Cell(row, column);
    EXPECT_FALSE(model->CollectEdits());
    EXPECT_FALSE(batch->IsModified());
    const double changeDate = batch->ChangeDate();
    model.reset();
    batch.reset();

    // The time stamp, size, change date and all four notes must be unchanged after model and batch
    // are destroyed.
    const QFileInfo after(path);
    EXPECT_EQ(after.lastModified(), written);
    EXPECT_EQ(after.size(), size);
    TBatchObject reloaded(path);
    EXPECT_EQ(reloaded.ChangeDate(), changeDate);
    EXPECT_EQ(reloaded.Series(0).Notes.size(), 4u);
}

TEST_F(ReadingGridTest, DeleteAndActivateActOnTheRangeInEverySeries)
{
    batch->SetInteger(TBatchObject::ifSeriesCount, 2);
    // Series 0 holds a not-present and a deleted reading. Series 1 holds four counted readings at
    // the same indices.
    AddReadings({{10}, {20}, {30, NotPresent}, {40, Deleted}});
    AddReadings({{11}, {21}, {31}, {41}}, 1);
    SetBlockSize(2);
    Model();
    // rows: M0, M1, B1, g2, m3, B2(empty)
    EXPECT_TRUE(model->SetReadingsActive(5, 1, false));
    EXPECT_EQ(batch->Series(0).Readings[0].Flags, rfCounted);
    EXPECT_EQ(batch->Series(0).Readings[1].Flags, rfPresent);
    EXPECT_EQ(batch->Series(1).Readings[1].Flags, rfPresent);
    EXPECT_EQ(batch->Series(0).Readings[2].Flags, NotPresent);
    EXPECT_EQ(batch->Series(0).Readings[3].Flags, rfPresent) << "a deleted row is not deleted again";

    // Rows 0 to 5 activate reading 3, which the model still lists as deleted, in both series.
    // Reading 1 stays deleted because the model's rows still list it as counted.
    EXPECT_TRUE(model->SetReadingsActive(0, 5, true));
    EXPECT_EQ(batch->Series(0).Readings[3].Flags, rfCounted);
    EXPECT_EQ(batch->Series(1).Readings[3].Flags, rfCounted);
    EXPECT_EQ(batch->Series(0).Readings[1].Flags, rfPresent) << "rows are rebuilt only on reload";
    // Rows 2 and 3 are a block row and a not-present reading, so nothing changes and the call
    // returns false.
    EXPECT_FALSE(model->SetReadingsActive(2, 3, true));
    EXPECT_TRUE(batch->IsModified());
}

TEST_F(ReadingGridTest, TarvexClosesWithTheSeriesMeanAndNamesTheMaterial)
{
    // For this brand the grid has 9 columns and labels are plain numbers. The calibration column
    // names the material by calibration number, 1 steel and 2 aluminium. The series closes with a
    // block row of its mean, (10 + 30) / 2 = 20.
    options.Brand = brTarvex;
    AddReadings({{10}, {30}});
    batch->Series(0).Readings[1].CalNumber = 2;
    Model();
    EXPECT_EQ(model->columnCount(), 9);
    EXPECT_EQ(Rows(), (QStringList{
        "M|1|" + Thickness(10) + "|steel|",
        "M|2|" + Thickness(30) + "|aluminium|",
        "B||x = " + Thickness(20, 1) + "||",
    }));
}

} // namespace
