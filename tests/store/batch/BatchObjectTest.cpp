/*
 * Exercises TBatchObject, which loads a batch of measurement series and header fields from a
 * tagged binary file when constructed. It writes that file through Save, SaveAs,
 * SetModified(false) or its destructor when modified. Tests cover round trips through the file,
 * the exact attribute order, content the batch does not know being kept, and the unsuffixed 1.0
 * layout. They also cover versions whose series are left alone and tolerated odd fields. Finally
 * they check that rejected or truncated files are never overwritten, and which setters mark the
 * batch modified. Raw TQelBinaryStreamData documents are used both to build input files and to
 * inspect output.
 */
#include "store/batch/BatchObject.h"
#include "store/tagged/QelTextForms.h"
#include "support/ScriptedUserDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Gives each test its own temporary folder and a scripted dialog that collects the messages a
// batch shows, so tests can assert on them.
class BatchObjectTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScriptedUserDialog dialog;

    QString PathOf(const QString &name) const { return dir.filePath(name); }

    // An unreadable or missing file reads as an empty array, which lets a test compare it with
    // empty content.
    static QByteArray ReadBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void WriteBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // ASSERT_TRUE in a void helper only leaves the helper on failure; the calling test carries
        // on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArrayList AttributeNames(const TQelBinaryTag &tag)
    {
        QByteArrayList names;
        for (const TQelBinaryAttribute *attribute : tag.Attributes())
            names << attribute->Name();
        return names;
    }
    // Reads the file as a raw tagged document, bypassing TBatchObject, so the written attributes
    // and tags can be checked directly.
    static std::unique_ptr<TQelBinaryStreamData> LoadDocument(const QString &path)
    {
        auto document = std::make_unique<TQelBinaryStreamData>();
        EXPECT_EQ(document->LoadFromFile(path), lrOk);
        return document;
    }
    // A batch with something in every field, three series and pictures.
    static void Fill(TBatchObject &batch)
    {
        // The series count is set first so that Series(1) and Series(2) exist before the loop
        // fills them.
        batch.SetInteger(TBatchObject::ifSeriesCount, 3);
        batch.SetText(TBatchObject::tfBatchName, QStringLiteral("Bridge \u00e9 pier 4"));
        batch.SetText(TBatchObject::tfUser, QStringLiteral("inspector"));
        batch.SetText(TBatchObject::tfGaugeType, QStringLiteral("Gauge 7"));
        batch.SetText(TBatchObject::tfGaugeSerial, QStringLiteral("123456"));
        batch.SetText(TBatchObject::tfProbeType, QStringLiteral("FN 1.5"));
        batch.SetText(TBatchObject::tfProbeSerial, QStringLiteral("P-9"));
        batch.SetText(TBatchObject::tfCalTypeText, QStringLiteral("Zero"));
        batch.SetText(TBatchObject::tfGaugeModelId, QStringLiteral("BL7"));
        batch.SetInteger(TBatchObject::ifBlockSize, 2);
        batch.SetInteger(TBatchObject::ifCalTypeNumber, 8);
        batch.SetInteger(TBatchObject::ifTargetNumber, 2);
        batch.SetInteger(TBatchObject::ifMeasMode, 3);
        batch.SetInteger(TBatchObject::ifGraphic, 4);
        batch.SetInteger(TBatchObject::ifDataLoggingMode, 5);
        batch.SetInteger(TBatchObject::ifMeasuringRate, 6);
        batch.SetDate(TBatchObject::dfCreateDate, 45000.25);
        batch.SetDate(TBatchObject::dfChangeDate, 45001.5);
        batch.SetTimeStamp(true);
        batch.SetNotes(QByteArrayLiteral("{\\rtf1 note}"));
        batch.CalibrationData().SetName(0, QStringLiteral("Steel"));
        batch.CalibrationData().SetAvailable(0, 1);
        batch.CalibrationData().SetPointThickness(8, 5, 123.5f);
        for (int s = 0; s < 3; ++s) {
            TStatData &series = batch.Series(s);
            series.SetInput(siUpperLimit, 100 + s);
            series.SetInput(siLowerLimit, 50 + s);
            series.SetInput(siOffset, 1.5);
            // Only series 2 gets an NDFT; the round-trip test relies on this to check that NDFT
            // replaces its limits.
            series.SetInput(siNDFT, s == 2 ? 80 : NoValue);
            series.AddReading(10.5 + s, true, 1);
            series.AddReading(NoValue, false, 0);
            series.AddReading(20, true, 2);
            // The third reading is left present but not counted, so a non-counted state is
            // round-tripped too.
            series.Readings[2].Flags = rfPresent;
            // The \x0b inside the note text must survive the notes encoding.
            series.Notes.push_back({'M', 0, QStringLiteral("first\x0bsecond column")});
            series.Notes.push_back({'g', 1, QStringLiteral("12.03.2024 10:00:00")});
        }
        // An explicit length keeps the embedded NUL in the picture data; the second picture has no
        // name.
        batch.AddPicture(QStringLiteral("site.jpg"), QByteArray("\xFF\xD8\x00jpeg", 7));
        batch.AddPicture(QString(), QByteArray(3000, '\x01'));
    }
};

} // namespace

TEST_F(BatchObjectTest, NewBatchHasDefaults)
{
    // No file exists at the path, so nothing is loaded and no message is shown. MeasMode is 0 for
    // a new batch, against 1 for a field absent from an existing file.
    TBatchObject batch(PathOf("new.dv7"), &dialog);
    EXPECT_FALSE(batch.FileExisted());
    EXPECT_FALSE(batch.IsModified());
    EXPECT_EQ(batch.SeriesCount(), 1);
    EXPECT_EQ(batch.FileType(), "Dalvo7DataBase");
    EXPECT_EQ(batch.FileVersion(), "1.1");
    EXPECT_EQ(batch.BlockSize(), 1);
    EXPECT_EQ(batch.TargetNumber(), 1);
    EXPECT_EQ(batch.MeasMode(), 0);
    EXPECT_EQ(batch.Graphic(), 1);
    EXPECT_EQ(batch.DataLoggingMode(), 1);
    EXPECT_EQ(batch.MeasuringRate(), 1);
    // Calibration defaults: raw -1, thickness NaN at point 0 but 0 at point 1, state 1.
    EXPECT_EQ(batch.CalibrationData().PointRaw(4, 3), -1);
    EXPECT_TRUE(std::isnan(batch.CalibrationData().PointThickness(4, 0)));
    EXPECT_EQ(batch.CalibrationData().PointThickness(4, 1), 0.0f);
    EXPECT_EQ(batch.CalibrationData().PointState(4, 5), 1);
    EXPECT_TRUE(dialog.messages.isEmpty());
}

TEST_F(BatchObjectTest, SavedBatchLoadsBackEqual)
{
    const QString path = PathOf("full.dv7");
    std::vector<TStatData> written;
    QByteArray calibration;
    {
        TBatchObject batch(path, &dialog);
        Fill(batch);
        // On a modified batch, SetModified(false) writes the file and returns whether that worked;
        // LastError gives the reason on failure.
        ASSERT_TRUE(batch.SetModified(false)) << batch.LastError().toStdString();
        // Copies taken before destruction are the reference for the reload.
        written = batch.Series();
        calibration = batch.CalibrationData().Bytes();
    }
    TBatchObject loaded(path, &dialog);
    EXPECT_TRUE(dialog.messages.isEmpty());
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.BatchName(), QStringLiteral("Bridge \u00e9 pier 4"));
    EXPECT_EQ(loaded.User(), "inspector");
    EXPECT_EQ(loaded.GaugeType(), "Gauge 7");
    EXPECT_EQ(loaded.GaugeSerial(), "123456");
    EXPECT_EQ(loaded.ProbeType(), "FN 1.5");
    // The probe class is derived from the probe type text "FN 1.5".
    EXPECT_EQ(loaded.ProbeClass(), pcFN);
    EXPECT_EQ(loaded.ProbeSerial(), "P-9");
    EXPECT_EQ(loaded.CalTypeText(), "Zero");
    EXPECT_EQ(loaded.GaugeModelId(), "BL7");
    EXPECT_EQ(loaded.BlockSize(), 2);
    EXPECT_EQ(loaded.CalTypeNumber(), 8);
    EXPECT_EQ(loaded.TargetNumber(), 2);
    EXPECT_EQ(loaded.MeasMode(), 3);
    EXPECT_EQ(loaded.Graphic(), 4);
    EXPECT_EQ(loaded.DataLoggingMode(), 5);
    EXPECT_EQ(loaded.MeasuringRate(), 6);
    EXPECT_EQ(loaded.CreateDate(), 45000.25);
    EXPECT_EQ(loaded.ChangeDate(), 45001.5);
    EXPECT_TRUE(loaded.TimeStamp());
    EXPECT_EQ(loaded.Notes(), "{\\rtf1 note}");
    EXPECT_EQ(loaded.CalibrationData().Bytes(), calibration);
    EXPECT_EQ(loaded.CalibrationData().Name(0), "Steel");
    ASSERT_EQ(loaded.Pictures().size(), 2u);
    EXPECT_EQ(loaded.Pictures()[0], (TBatchPicture{QStringLiteral("site.jpg"), QByteArray("\xFF\xD8\x00jpeg", 7)}));
    EXPECT_EQ(loaded.Pictures()[1], (TBatchPicture{QString(), QByteArray(3000, '\x01')}));

    ASSERT_EQ(loaded.SeriesCount(), 3);
    for (int s = 0; s < 3; ++s) {
        const TStatData &original = written[static_cast<std::size_t>(s)];
        const TStatData &series = loaded.Series(s);
        EXPECT_EQ(series.ProbeClass, pcFN);
        EXPECT_EQ(series.BlockSize, 2);
        ASSERT_EQ(series.Readings.size(), original.Readings.size());
        // Records compare as raw memory, so values, flags and calibration numbers must match byte
        // for byte, the NoValue reading included.
        EXPECT_EQ(std::memcmp(series.Readings.data(), original.Readings.data(),
                              original.Readings.size() * sizeof(TReadingRecord)), 0);
        EXPECT_EQ(series.Notes, original.Notes);
        // Series 2 is skipped because its NDFT replaces the limits, checked after the loop.
        if (s < 2) {
            EXPECT_EQ(series.UpperLimit, original.UpperLimit);
            EXPECT_EQ(series.LowerLimit, original.LowerLimit);
        }
        EXPECT_EQ(series.Offset, 1.5);
        // Rough was never set, so it stays NoValue.
        EXPECT_TRUE(IsNoValue(series.Rough));
    }
    EXPECT_EQ(loaded.Series(2).NDFT, 80);
    EXPECT_EQ(loaded.Series(2).UpperLimit, 80);      // NDFT mode replaces the limits
    EXPECT_DOUBLE_EQ(loaded.Series(2).LowerLimit, 72);
}

TEST_F(BatchObjectTest, FileLayoutAndAttributeOrder)
{
    const QString path = PathOf("layout.dv7");
    {
        // Built without a dialog; Save must still work.
        TBatchObject batch(path);
        Fill(batch);
        ASSERT_TRUE(batch.Save());
    }
    auto document = LoadDocument(path);
    EXPECT_EQ(document->FileType(), "Dalvo7DataBase");
    EXPECT_EQ(document->FileVersion(), "1.1");
    // Header fields come first. The per-series attributes follow, grouped by kind, with series 0
    // to 2 of one kind before the next kind.
    const QByteArrayList expected = {
        "BatchMax", "BatchName", "User", "CreateDate", "ChangeDate", "GaugeBLName", "GaugeTyp",
        "GaugeSerial", "SensorTyp", "SensorSerial", "MeasMode", "Graphic", "TimeStamp", "TargetNum",
        "DataLoggingMode", "MeasuringRate", "CalTypTxt", "CalTypNum", "CalData", "Notes", "BlockSize",
        "UpperLimit0", "UpperLimit1", "UpperLimit2", "LowerLimit0", "LowerLimit1", "LowerLimit2",
        "Offset0", "Offset1", "Offset2", "Rough0", "Rough1", "Rough2", "NDFT0", "NDFT1", "NDFT2",
        "Readings0", "Readings1", "Readings2", "ReadingNotes0", "ReadingNotes1", "ReadingNotes2"};
    EXPECT_EQ(AttributeNames(*document), expected);

    const auto *rough = document->FindAttributeAs<TQelBinaryDouble>("Rough0");
    ASSERT_TRUE(rough);
    EXPECT_FALSE(rough->IsNull());                    // no value is stored as the NaN
    // The stored double must carry exactly the all-ones bit pattern, not just any NaN.
    EXPECT_EQ(std::bit_cast<quint64>(rough->Value()), ~quint64{0});
    // The calibration blob is written with 936 bytes; FieldFallbacks shows a longer one cut to
    // this size.
    EXPECT_EQ(document->FindAttributeAs<TQelBinaryBlob>("CalData")->Size(), 936);
    // Three readings at 16 bytes per record.
    EXPECT_EQ(document->FindAttributeAs<TQelBinaryBlob>("Readings1")->Size(), 3 * 16);
    // Each note is written as type letter, number, '~', text and CRLF.
    EXPECT_EQ(document->FindAttributeAs<TQelBinaryBlob>("ReadingNotes0")->Value(),
              "M0~first\x0bsecond column\r\ng1~12.03.2024 10:00:00\r\n");

    const TQelBinaryTag *pictures = document->FindTag("Picture");
    ASSERT_TRUE(pictures);
    ASSERT_EQ(pictures->Count(), 2);
    // Picture subtags are named Bild followed by their position.
    EXPECT_EQ(pictures->Tags(1)->Name(), "Bild1");
    EXPECT_EQ(pictures->Tags(0)->FindAttributeAs<TQelBinaryAnsiString>("Name")->Value(), "site.jpg");
}

TEST_F(BatchObjectTest, UnknownContentSurvivesLoadAndSave)
{
    const QString path = PathOf("extra.dv7");
    {
        TQelBinaryStreamData document;
        document.SetFileType("Dalvo7DataBase");
        document.SetFileVersion("1.1");
        // Written before BatchName, so the check below also proves an unknown attribute keeps its
        // place.
        document.AddAttribute<TQelBinaryLongint>("FutureField")->SetValue(4711);
        document.AddAttribute<TQelBinaryShortString>("BatchName")->SetValue("old name");
        document.AddTag("Extra")->AddAttribute<TQelBinaryWideString>("Text")->SetValue(QStringLiteral("kept"));
        document.SaveToFile(path);
    }
    {
        TBatchObject batch(path, &dialog);
        EXPECT_EQ(batch.BatchName(), "old name");
        batch.SetText(TBatchObject::tfBatchName, QStringLiteral("new name"));
        ASSERT_TRUE(batch.SetModified(false));
    }
    auto document = LoadDocument(path);
    const QByteArrayList names = AttributeNames(*document);
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names[0], "FutureField");
    // Saving updates BatchName in place and keeps the unknown attribute and tag where they were.
    EXPECT_EQ(names[1], "BatchName");
    EXPECT_EQ(document->FindAttributeAs<TQelBinaryLongint>("FutureField")->Value(), 4711);
    EXPECT_EQ(document->FindAttributeAs<TQelBinaryShortString>("BatchName")->Value(), "new name");
    ASSERT_TRUE(document->FindTag("Extra"));
    EXPECT_EQ(document->FindTag("Extra")->FindAttributeAs<TQelBinaryWideString>("Text")->Value(), "kept");
}

TEST_F(BatchObjectTest, OlderLayoutIsReadAndWrittenBackPlain)
{
    // Version 1.0 stores one series under unsuffixed names such as UpperLimit, Readings and
    // ReadingNotes.
    const QString path = PathOf("old.dv7");
    TReadingRecord reading;
    reading.Value = 42;
    reading.Flags = rfActive;          // active but not present: loads as counted
    {
        TQelBinaryStreamData document;
        document.SetFileType("Dalvo7DataBase");
        document.SetFileVersion("1.0");
        document.AddAttribute<TQelBinaryDouble>("UpperLimit")->SetValue(150);
        document.AddAttribute<TQelBinaryBlob>("Readings")->WriteFrom(&reading, sizeof reading);
        document.AddAttribute<TQelBinaryBlob>("ReadingNotes")->SetValue("M0~plain\r\n");
        document.SaveToFile(path);
    }
    {
        TBatchObject batch(path, &dialog);
        ASSERT_EQ(batch.SeriesCount(), 1);
        EXPECT_EQ(batch.Series(0).UpperLimit, 150);
        ASSERT_EQ(batch.Series(0).Readings.size(), 1u);
        // The active-only reading loads as rfCounted and enters Count.
        EXPECT_EQ(batch.Series(0).Readings[0].Flags, rfCounted);
        EXPECT_EQ(batch.Series(0).Count, 1);
        ASSERT_EQ(batch.Series(0).Notes.size(), 1u);
        batch.Series(0).SetInput(siLowerLimit, 20);
        ASSERT_TRUE(batch.SetModified(false));
    }
    auto document = LoadDocument(path);
    // The file stays 1.0 and keeps the unsuffixed layout: the new LowerLimit appears under its
    // plain name, one 16-byte record is written, and no name ends in 0.
    EXPECT_EQ(document->FileVersion(), "1.0");
    EXPECT_EQ(document->FindAttributeAs<TQelBinaryDouble>("LowerLimit")->Value(), 20);
    EXPECT_EQ(document->FindAttributeAs<TQelBinaryBlob>("Readings")->Size(), 16);
    for (const TQelBinaryAttribute *attribute : document->Attributes())
        EXPECT_FALSE(attribute->Name().endsWith('0')) << attribute->Name().constData();
}

TEST_F(BatchObjectTest, OtherLayoutVersionsLeaveSeriesAttributesAlone)
{
    // For version 2.0, series attributes are neither read nor written. UpperLimit0 is ignored on
    // load and keeps 150 although the limit was set to 10, and no Readings0 appears, yet the
    // header field User is saved.
    const QString path = PathOf("future.dv7");
    {
        TQelBinaryStreamData document;
        document.SetFileType("Dalvo7DataBase");
        document.SetFileVersion("2.0");
        document.AddAttribute<TQelBinaryDouble>("UpperLimit0")->SetValue(150);
        document.SaveToFile(path);
    }
    {
        TBatchObject batch(path, &dialog);
        EXPECT_TRUE(IsNoValue(batch.Series(0).UpperLimit));
        batch.Series(0).SetInput(siUpperLimit, 10);
        batch.SetText(TBatchObject::tfUser, QStringLiteral("someone"));
        ASSERT_TRUE(batch.SetModified(false));
    }
    auto document = LoadDocument(path);
    EXPECT_EQ(document->FindAttributeAs<TQelBinaryDouble>("UpperLimit0")->Value(), 150);
    EXPECT_EQ(document->FindAttributeAs<TQelBinaryShortString>("User")->Value(), "someone");
    EXPECT_FALSE(document->FindAttribute("Readings0"));
}

TEST_F(BatchObjectTest, FieldFallbacksAndOddContent)
{
    const QString path = PathOf("odd.dv7");
    TReadingRecord readings[2];
    readings[0].Value = 10;
    readings[0].Flags = rfPresent;     // deleted: stays 2
    readings[1].Value = 20;
    readings[1].Flags = rfCounted;
    QByteArray readingBytes(reinterpret_cast<const char *>(readings), sizeof readings);
    readingBytes += "xyz";             // trailing bytes of a partial record
    {
        TQelBinaryStreamData document;
        document.SetFileType("Dalvo7DataBase");
        document.SetFileVersion("1.1");
        document.AddAttribute<TQelBinaryLongint>("BatchName")->SetValue(5);    // wrong type
        document.AddAttribute<TQelBinaryShortString>("User");                  // null
        // Only the first 936 of these 2000 bytes are taken.
        document.AddAttribute<TQelBinaryBlob>("CalData")->SetValue(QByteArray(2000, '\x07'));
        document.AddAttribute<TQelBinaryBlob>("Readings0")->SetValue(readingBytes);
        // Lines that are empty, lack a number, have a non-numeric or too large number, or lack '~'
        // are dropped. A bare LF also ends a line, and the last line needs no terminator, leaving
        // the two notes checked below.
        document.AddAttribute<TQelBinaryBlob>("ReadingNotes0")->SetValue("\r\nM~x\r\nMabc~y\r\nno tilde\r\nM99999999999~too big\r\ng1~ok\nM0~lf");
        // A picture with a name but no data is dropped.
        document.AddTag("Picture")->AddTag("Bild0")->AddAttribute<TQelBinaryAnsiString>("Name")->SetValue("no data");
        document.SaveToFile(path);
    }
    TBatchObject batch(path, &dialog);
    // Odd content inside a well-formed file brings no message, unlike the rejected files.
    EXPECT_TRUE(dialog.messages.isEmpty());
    EXPECT_EQ(batch.SeriesCount(), 1);            // BatchMax absent
    // BatchName stored as an integer is ignored, as is the null User.
    EXPECT_TRUE(batch.BatchName().isEmpty());
    EXPECT_EQ(batch.MeasMode(), 1);               // absent from a file: 1
    EXPECT_EQ(batch.CalibrationData().Bytes(), QByteArray(936, '\x07'));
    ASSERT_EQ(batch.Series(0).Readings.size(), 2u);
    EXPECT_EQ(batch.Series(0).Readings[0].Flags, rfPresent);
    // The three trailing bytes form no record, and only the counted reading enters Count.
    EXPECT_EQ(batch.Series(0).Count, 1);
    const std::vector<TReadingNote> notes = {{'g', 1, QStringLiteral("ok")}, {'M', 0, QStringLiteral("lf")}};
    EXPECT_EQ(batch.Series(0).Notes, notes);
    EXPECT_TRUE(batch.Pictures().empty());
}

TEST_F(BatchObjectTest, RejectedFilesAreReportedAndNeverWrittenOver)
{
    struct Case {
        const char *name;
        QByteArray content;
    };
    // A well-formed document of another file type, with no version set.
    TQelBinaryStreamData other;
    other.SetFileType("SomethingElse");
    other.AddAttribute<TQelBinaryShortString>("BatchName")->SetValue("x");
    QByteArray valid;
    {
        // An empty path, so the batch is only written through SaveAs.
        TBatchObject batch(QString{});
        Fill(batch);
        batch.SaveAs(PathOf("source.dv7"));
        valid = ReadBytes(PathOf("source.dv7"));
    }
    const Case cases[] = {
        {"garbage.dv7", QByteArray("not a batch file at all")},
        {"empty.dv7", QByteArray()},
        {"othertype.dv7", other.SaveToBytes()},
        {"truncated.dv7", valid.left(valid.size() - 5)},
        {"version.dv7", valid.left(21) + QByteArray("\x02\x00", 2) + valid.mid(23)},
    };
    for (const Case &c : cases) {
        const QString path = PathOf(c.name);
        WriteBytes(path, c.content);
        ScriptedUserDialog caseDialog;
        {
            TBatchObject batch(path, &caseDialog);
            // Each refused file leaves defaults and shows exactly this message. Neither Save nor
            // destroying the now modified batch may write over it, which is checked by reading the
            // bytes back after the block.
            EXPECT_TRUE(batch.FileRejected()) << c.name;
            EXPECT_EQ(caseDialog.messages, QStringList{QStringLiteral("Unknown File Format !!!")}) << c.name;
            EXPECT_TRUE(batch.BatchName().isEmpty());
            EXPECT_EQ(batch.SeriesCount(), 1);
            batch.SetText(TBatchObject::tfUser, QStringLiteral("edited"));
            EXPECT_FALSE(batch.Save()) << c.name;
            EXPECT_FALSE(batch.LastError().isEmpty());
        }
        EXPECT_EQ(ReadBytes(path), c.content) << c.name;
    }
}

TEST_F(BatchObjectTest, EveryTruncationLoadsWithoutHarm)
{
    const QString source = PathOf("source.dv7");
    {
        TBatchObject batch(source);
        Fill(batch);
        ASSERT_TRUE(batch.Save());
    }
    const QByteArray bytes = ReadBytes(source);
    const QString path = PathOf("cut.dv7");
    // Every prefix in steps of 7 bytes, from empty to one byte short, must be refused with exactly
    // one message rather than loaded in part.
    for (qsizetype length = 0; length < bytes.size(); length += 7) {
        WriteBytes(path, bytes.left(length));
        ScriptedUserDialog caseDialog;
        TBatchObject batch(path, &caseDialog);
        EXPECT_TRUE(batch.FileRejected()) << length;
        EXPECT_EQ(caseDialog.messages.size(), 1) << length;
    }
}

TEST_F(BatchObjectTest, SaveErrorsAreReportedAndKeepTheModifiedFlag)
{
    // The folder does not exist, so every write to it fails.
    TBatchObject batch(PathOf("missing-folder/batch.dv7"), &dialog);
    batch.SetText(TBatchObject::tfUser, QStringLiteral("someone"));
    EXPECT_FALSE(batch.Save());
    EXPECT_FALSE(batch.LastError().isEmpty());
    // A failed save through SetModified(false) reports false and leaves the batch modified.
    EXPECT_FALSE(batch.SetModified(false));
    EXPECT_TRUE(batch.IsModified());
    EXPECT_FALSE(batch.SaveAs(PathOf("missing-folder/other.dv7")));
    EXPECT_TRUE(batch.IsModified());
    EXPECT_EQ(batch.FileName(), PathOf("missing-folder/batch.dv7")) << "a failed save as keeps the batch's own file";
    // A successful SaveAs moves the batch to the new file and clears the flag, so destruction
    // writes nothing more.
    ASSERT_TRUE(batch.SaveAs(PathOf("other.dv7")));
    EXPECT_FALSE(batch.IsModified());
    EXPECT_TRUE(QFileInfo::exists(PathOf("other.dv7")));
}

TEST_F(BatchObjectTest, FileDeletedSinceLoadingIsNotCreatedAgain)
{
    const QString path = PathOf("gone.dv7");
    {
        TBatchObject batch(path);
        ASSERT_TRUE(batch.SaveAs(path));
    }
    // The file existed at load; once it is removed, SetModified(false) reports success and clears
    // the flag without creating it again.
    TBatchObject batch(path);
    ASSERT_TRUE(batch.FileExisted());
    QFile::remove(path);
    batch.SetText(TBatchObject::tfUser, QStringLiteral("someone"));
    EXPECT_TRUE(batch.SetModified(false));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(BatchObjectTest, DestructionSavesOnlyModifiedBatches)
{
    const QString clean = PathOf("clean.dv7");
    { TBatchObject batch(clean); }
    EXPECT_FALSE(QFileInfo::exists(clean));

    const QString path = PathOf("modified.dv7");
    {
        TBatchObject batch(path);
        // Adding a reading marks the batch modified, so the destructor writes the file.
        batch.Series(0).AddReading(12, true, 1);
        EXPECT_TRUE(batch.IsModified());
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    const QByteArray saved = ReadBytes(path);
    {
        TBatchObject batch(path);
        ASSERT_EQ(batch.Series(0).Readings.size(), 1u);
        // Saving stamps ChangeDate with the current time in days, so the age must lie between zero
        // and one hour, 1/24 of a day.
        const double age = DaysFromDateTime(QDateTime::currentDateTime()) - batch.ChangeDate();
        EXPECT_GE(age, 0);
        EXPECT_LT(age, 1.0 / 24);
    }
    EXPECT_EQ(ReadBytes(path), saved);    // loading and freeing a clean batch writes nothing
}

TEST_F(BatchObjectTest, SettersMarkModifiedOnlyOnChange)
{
    struct Case {
        const char *what;
        std::function<void(TBatchObject &)> change;
        bool modified;
    };
    // Each case starts from a fresh batch. Setting a value equal to its default (block size 1,
    // graphic 1, series count 1, date 0, empty text) leaves it unmodified; any other value, a NaN
    // date included, marks it.
    const Case cases[] = {
        {"same block size", [](TBatchObject &b) { b.SetInteger(TBatchObject::ifBlockSize, 1); }, false},
        {"block size", [](TBatchObject &b) { b.SetInteger(TBatchObject::ifBlockSize, 5); }, true},
        {"same graphic", [](TBatchObject &b) { b.SetInteger(TBatchObject::ifGraphic, 1); }, false},
        {"measuring rate", [](TBatchObject &b) { b.SetInteger(TBatchObject::ifMeasuringRate, 2); }, true},
        {"same series count", [](TBatchObject &b) { b.SetInteger(TBatchObject::ifSeriesCount, 1); }, false},
        {"series count", [](TBatchObject &b) { b.SetInteger(TBatchObject::ifSeriesCount, 2); }, true},
        {"same date", [](TBatchObject &b) { b.SetDate(TBatchObject::dfCreateDate, 0); }, false},
        {"date", [](TBatchObject &b) { b.SetDate(TBatchObject::dfChangeDate, 1); }, true},
        {"date to NaN", [](TBatchObject &b) { b.SetDate(TBatchObject::dfChangeDate, NoValue); }, true},
        {"same text", [](TBatchObject &b) { b.SetText(TBatchObject::tfUser, QString()); }, false},
        {"text", [](TBatchObject &b) { b.SetText(TBatchObject::tfGaugeModelId, QStringLiteral("x")); }, true},
        {"reading flag", [](TBatchObject &b) { b.SetReadingFlag(0, false, rfActive); }, true},
        {"picture", [](TBatchObject &b) { b.AddPicture(QStringLiteral("a"), "b"); }, true},
        {"no pictures to clear", [](TBatchObject &b) { b.ClearPictures(); }, false},
        {"gauge reading", [](TBatchObject &b) { b.AddGaugeReading(0, false, {0x00, 0x90, 0x4E, 0, 0, 0, 0}); }, true},
    };
    for (const Case &c : cases) {
        TBatchObject batch(QString{});
        c.change(batch);
        EXPECT_EQ(batch.IsModified(), c.modified) << c.what;
    }

    TBatchObject batch(QString{});
    batch.SetDate(TBatchObject::dfChangeDate, NoValue);
    ASSERT_TRUE(batch.SetModified(false));
    batch.SetDate(TBatchObject::dfChangeDate, NoValue);
    EXPECT_FALSE(batch.IsModified());      // two NaNs are the same date
}

TEST_F(BatchObjectTest, SeriesFollowCountBlockSizeAndProbeClass)
{
    TBatchObject batch(QString{});
    // The test expects probe type "ZQ 5" to give the ultrasonic class.
    batch.SetText(TBatchObject::tfProbeType, QStringLiteral("ZQ 5"));
    batch.Series(0).AddReading(1, true, 1);
    // Changing the count rebuilds every series empty, so series 0 loses its reading. Each series
    // takes the batch's probe class and block size and starts without limits.
    batch.SetInteger(TBatchObject::ifSeriesCount, 3);
    ASSERT_EQ(batch.SeriesCount(), 3);
    for (const TStatData &series : batch.Series()) {
        EXPECT_TRUE(series.Readings.empty());
        EXPECT_EQ(series.ProbeClass, pcUltrasonic);
        EXPECT_EQ(series.BlockSize, 1);
        EXPECT_TRUE(IsNoValue(series.UpperLimit));
    }
    // A block size change reaches every existing series.
    batch.SetInteger(TBatchObject::ifBlockSize, 4);
    for (const TStatData &series : batch.Series())
        EXPECT_EQ(series.BlockSize, 4);
    // A count of 0 is raised to 1.
    batch.SetInteger(TBatchObject::ifSeriesCount, 0);
    EXPECT_EQ(batch.SeriesCount(), 1);
}

TEST_F(BatchObjectTest, GaugeReadingsAndTimeStampNotes)
{
    TBatchObject batch(QString{});
    batch.SetInteger(TBatchObject::ifSeriesCount, 2);
    batch.Series(1).Notes.push_back({'M', 0, QStringLiteral("earlier remark")});
    EXPECT_TRUE(batch.AddGaugeReading(1, true, {0x01, 0x90, 0x4E, 0, 0, 0, 0}));
    EXPECT_TRUE(batch.AddGaugeReading(1, true, {0xFF, 0x7F, 0x5B, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(batch.AddGaugeReading(0, false, {0x01, 0x90, 0x4E, 0, 0, 0, 0}));
    // Series 2 does not exist with a count of 2, so the reading is refused.
    EXPECT_FALSE(batch.AddGaugeReading(2, false, {0x01, 0x90, 0x4E, 0, 0, 0, 0}));

    const TStatData &layer = batch.Series(1);
    ASSERT_EQ(layer.Readings.size(), 2u);
    EXPECT_EQ(layer.Readings[0].Value, 100);
    EXPECT_EQ(layer.Readings[0].CalNumber, 2);
    EXPECT_TRUE(IsNoValue(layer.Readings[1].Value));
    // After the earlier remark, series 1, filled with true, gains an 'M' 0 and a 'g' 1 note with
    // the stamp text built below. Series 0, filled with false, gains none and keeps calibration
    // number 0.
    ASSERT_EQ(layer.Notes.size(), 3u);
    const QString june2011 = TimeStampNoteText(QDateTime(QDate(2011, 6, 1), QTime(0, 0)));
    EXPECT_EQ(layer.Notes[1], (TReadingNote{'M', 0, june2011}));
    EXPECT_EQ(layer.Notes[2], (TReadingNote{'g', 1, june2011}));
    EXPECT_EQ(batch.Series(0).Readings[0].CalNumber, 0);
    EXPECT_TRUE(batch.Series(0).Notes.empty());
}

TEST_F(BatchObjectTest, ReadingFlagsChangeInEverySeries)
{
    TBatchObject batch(QString{});
    batch.SetInteger(TBatchObject::ifSeriesCount, 2);
    batch.Series(0).AddReading(1, true, 1);
    batch.Series(0).AddReading(2, true, 1);
    batch.Series(1).AddReading(3, true, 1);
    ASSERT_TRUE(batch.SetModified(false));
    // SetReadingFlag acts on reading 1 of every series. Clearing rfActive leaves a counted reading
    // present, and series 1, which has no reading 1, is still marked modified.
    batch.SetReadingFlag(1, false, rfActive);
    EXPECT_EQ(batch.Series(0).Readings[1].Flags, rfPresent);
    EXPECT_EQ(batch.Series(0).Readings[0].Flags, rfCounted);
    EXPECT_TRUE(batch.Series(1).Modified);
    // Setting rfActive again makes the reading counted.
    batch.SetReadingFlag(1, true, rfActive);
    EXPECT_EQ(batch.Series(0).Readings[1].Flags, rfCounted);
}

TEST_F(BatchObjectTest, ResetRestoresDefaults)
{
    TBatchObject batch(QString{});
    Fill(batch);
    // Reset returns fields, series, pictures, notes, probe class and calibration to new-batch
    // defaults and clears the modified flag.
    batch.Reset();
    EXPECT_FALSE(batch.IsModified());
    EXPECT_EQ(batch.SeriesCount(), 1);
    EXPECT_TRUE(batch.BatchName().isEmpty());
    EXPECT_EQ(batch.ProbeClass(), pcUnknown);
    EXPECT_EQ(batch.BlockSize(), 1);
    EXPECT_EQ(batch.MeasMode(), 0);
    EXPECT_FALSE(batch.TimeStamp());
    EXPECT_TRUE(batch.Pictures().empty());
    EXPECT_TRUE(batch.Notes().isEmpty());
    EXPECT_EQ(batch.CalibrationData(), TCalibrationData());
    EXPECT_EQ(batch.Series(0).Count, 0);
}
