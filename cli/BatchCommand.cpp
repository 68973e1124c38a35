/*
 * Implements the "batch" command. A dispatcher reads the first argument as a subcommand and passes
 * the context on to show, resave or notes here, or to the export, pictures and report handlers
 * declared in the included headers. Each handler first takes its own flags and options from the
 * context and returns cliUsage on leftovers or a wrong count of file arguments. It then loads the
 * batch through LoadBatch, with a console dialog built on the error stream. show renders the batch
 * either as JSON through the Json builders or as a text summary whose thicknesses follow the saved
 * unit settings, which --unit and --decimals can override. notes prints the notes as text lines,
 * writes the stored RTF bytes, or replaces the notes from a file and saves.
 */
#include "BatchExportCommand.h"
#include "BatchReportCommand.h"
#include "CliCommand.h"
#include "ConsoleDialog.h"
#include "LoadBatch.h"

#include "base/ProgramInfo.h"
#include "base/Settings.h"
#include "base/UserDialog.h"
#include "present/NotesFile.h"
#include "present/RtfPlainText.h"
#include "present/RtfReader.h"
#include "store/batch/BatchObject.h"
#include "store/batch/ThicknessUnits.h"
#include "store/tagged/QelTextForms.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const QString ShowUsage = QStringLiteral("batch show FILE [--json] [--readings] [--unit um|mm|cm|mils|inch|thou] [--decimals N]");
// In the registrar the first six characters ("batch ") are cut from this line and from the other
// handlers' usage lines, leaving for example "notes FILE [...]". ShowUsage alone is kept whole
// there.
const QString NotesUsage = QStringLiteral("batch notes FILE [--rtf | --set NOTES.rtf|NOTES.txt|NOTES.docx|NOTES.doc]");

QJsonValue Number(double value)
{
    // JSON has no literal for NaN or infinity, so any non-finite value goes out as null and every
    // finite value goes out as a number.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QString DateText(double days)
{
    // A non-finite day count gives an empty string. The text summary then prints a blank, and
    // DateValue turns it into null.
    if (!std::isfinite(days))
        return {};
    // The date and time are written without a zone, as in "2020-05-01T13:45:00".
    return DateTimeFromDays(days).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QJsonValue DateValue(double days)
{
    const QString text = DateText(days);
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonArray CalibrationsJson(const TCalibrationData &calibrations)
{
    QJsonArray list;
    // Every record and every point slot is listed, available or not, so the array always has
    // RecordCount entries of PointCount points each.
    for (int record = 0; record < TCalibrationData::RecordCount; ++record) {
        QJsonArray points;
        for (int point = 0; point < TCalibrationData::PointCount; ++point) {
            // Only the thickness passes through Number and can become null. Raw and state values
            // go out as they are.
            points.append(QJsonObject{{"raw", calibrations.PointRaw(record, point)},
                                      {"thickness", Number(calibrations.PointThickness(record, point))},
                                      {"state", calibrations.PointState(record, point)}});
        }
        list.append(QJsonObject{{"name", calibrations.Name(record)},
                                {"available", calibrations.Available(record) != 0},
                                {"type", calibrations.Type(record)},
                                {"points", points}});
    }
    return list;
}

QJsonObject StatsJson(const TStatData &s)
{
    // Counts and the above, within and below texts go out unchanged. Every floating statistic
    // passes through Number, so a statistic that could not be computed as a finite value appears
    // as null.
    return QJsonObject{
        {"count", s.Count}, {"aboveCount", s.AboveCount}, {"withinCount", s.WithinCount},
        {"belowCount", s.BelowCount}, {"abovePercent", Number(s.AbovePercent)},
        {"withinPercent", Number(s.WithinPercent)}, {"belowPercent", Number(s.BelowPercent)},
        {"aboveText", s.AboveText}, {"withinText", s.WithinText}, {"belowText", s.BelowText},
        {"mean", Number(s.Mean)}, {"stdDev", Number(s.StdDev)}, {"cv", Number(s.CV)}, {"cp", Number(s.Cp)},
        {"cpk", Number(s.Cpk)}, {"limitRange", Number(s.LimitRange)}, {"min", Number(s.Min)},
        {"minPos", s.MinPos}, {"max", Number(s.Max)}, {"maxPos", s.MaxPos}, {"range", Number(s.Range)},
        {"median", Number(s.Median)}, {"rule9010", s.Rule9010}};
}

QJsonObject SeriesJson(const TStatData &s, bool withReadings)
{
    // Each note becomes a three-element array: its kind as a one-character string, its reading
    // index and its text. For example, kind 'M' at index 0 gives ["M", 0, "..."].
    QJsonArray notes;
    for (const TReadingNote &note : s.Notes)
        notes.append(QJsonArray{QString(QLatin1Char(note.Kind)), note.Index, note.Text});
    QJsonObject object{{"upperLimit", Number(s.UpperLimit)}, {"lowerLimit", Number(s.LowerLimit)},
                       {"offset", Number(s.Offset)}, {"rough", Number(s.Rough)}, {"ndft", Number(s.NDFT)},
                       {"readingCount", static_cast<qint64>(s.Readings.size())}, {"notes", notes},
                       {"stats", StatsJson(s)}};
    // With --readings each reading adds a [value, flags, calibration number] triple. For large
    // batches this array makes up most of the output.
    if (withReadings) {
        QJsonArray readings;
        for (const TReadingRecord &r : s.Readings)
            readings.append(QJsonArray{Number(r.Value), r.Flags, r.CalNumber});
        object.insert("readings", readings);
    }
    return object;
}

QJsonObject BatchJson(const TBatchObject &batch, bool withReadings)
{
    QJsonArray pictures;
    // Only the name and byte size of each picture are listed, never its data.
    for (const TBatchPicture &picture : batch.Pictures())
        pictures.append(QJsonObject{{"name", picture.Name}, {"size", static_cast<qint64>(picture.Data.size())}});
    QJsonArray series;
    for (const TStatData &s : batch.Series())
        series.append(SeriesJson(s, withReadings));
    // The notes appear only as their byte count. The file type and version fields go through
    // AnsiToString before they become JSON strings.
    return QJsonObject{
        {"file", batch.FileName()}, {"fileType", AnsiToString(batch.FileType())},
        {"fileVersion", AnsiToString(batch.FileVersion())}, {"batchName", batch.BatchName()},
        {"user", batch.User()}, {"createDate", DateValue(batch.CreateDate())},
        {"changeDate", DateValue(batch.ChangeDate())}, {"gaugeModelId", batch.GaugeModelId()},
        {"gaugeType", batch.GaugeType()}, {"gaugeSerial", batch.GaugeSerial()}, {"probeType", batch.ProbeType()},
        {"probeClass", batch.ProbeClass()}, {"probeSerial", batch.ProbeSerial()},
        {"calTypeText", batch.CalTypeText()}, {"calTypeNumber", batch.CalTypeNumber()},
        {"blockSize", batch.BlockSize()}, {"targetNumber", batch.TargetNumber()}, {"measMode", batch.MeasMode()},
        {"timeStamp", batch.TimeStamp()}, {"graphic", batch.Graphic()},
        {"dataLoggingMode", batch.DataLoggingMode()}, {"measuringRate", batch.MeasuringRate()},
        {"notesSize", static_cast<qint64>(batch.Notes().size())}, {"pictures", pictures},
        {"calibrations", CalibrationsJson(batch.CalibrationData())}, {"series", series}};
}

// The unit options and the base-unit index each one selects.
const std::pair<const char *, int> UnitOptions[] = {{"um", tuMicrometre}, {"mm", tuMillimetre}, {"cm", tuCentimetre},
                                                    {"mils", tuMils}, {"inch", tuInch}, {"thou", tuThou}};

// The unit settings of the settings file; --unit shows every value in that
// unit (no automatic range), --decimals N with N decimals.
bool TakeThicknessFormat(TCliContext &context, TThicknessFormat &format)
{
    // Both options are taken here, before RunShow calls NoUnknownOptions, so they are not reported
    // as unknown.
    const QString unit = context.TakeOption(QStringLiteral("--unit"));
    const QString decimals = context.TakeOption(QStringLiteral("--decimals"));
    const TProgramInfo &program = TProgramInfo::Current();
    TSettings settings(TSettings::SystemDefaults());
    settings.Load(program.SettingsFile(), program.Brand());
    // The format starts from the unit settings loaded from the program's settings file for its
    // brand. The options below only override parts of it.
    format = ThicknessFormatFromSettings(settings.Record);
    if (!unit.isEmpty()) {
        // The unit name must match exactly. For example, "MM" or "microns" is rejected with the
        // list of accepted names.
        const auto *option = std::find_if(std::begin(UnitOptions), std::end(UnitOptions),
                                          [&unit](const auto &o) { return unit == QLatin1String(o.first); });
        if (option == std::end(UnitOptions)) {
            context.err << "Unknown unit: " << unit << " (um, mm, cm, mils, inch or thou)" << Qt::endl;
            return false;
        }
        format.BaseUnit = option->second;
        // Turning off the automatic range keeps every value in the chosen unit instead of letting
        // the formatter switch units by size.
        format.AutoRange = false;
    }
    if (!decimals.isEmpty()) {
        bool ok = false;
        const int count = decimals.toInt(&ok);
        // Only whole numbers from 0 to 9 pass. For example, "10", "-1" and "2.5" all give the
        // error and cliUsage.
        if (!ok || count < 0 || count > 9) {
            context.err << "Bad number of decimals: " << decimals << " (0 to 9)" << Qt::endl;
            return false;
        }
        // Every value then gets exactly this many decimals.
        format.FixDecimal = true;
        format.Decimal = count;
    }
    return true;
}

QString Thickness(double value, int extraDecimals, const TThicknessFormat &format)
{
    // A value that the formatter leaves empty is shown as "---".
    const QString text = FormatThickness(value, extraDecimals, format).Text;
    return text.isEmpty() ? QStringLiteral("---") : text;
}

void PrintLine(QTextStream &out, const char *label, const QString &value)
{
    // Labels are padded to 26 columns. The longest label, "  Above / within / below", has 24
    // characters, so every value starts in the same column.
    out << QString::fromLatin1(label).leftJustified(26) << value << '\n';
}

void PrintSummary(QTextStream &out, const TBatchObject &batch, bool withReadings, const TThicknessFormat &format)
{
    PrintLine(out, "File", batch.FileName());
    PrintLine(out, "Layout", AnsiToString(batch.FileVersion()));
    PrintLine(out, "Batch", batch.BatchName());
    PrintLine(out, "User", batch.User());
    PrintLine(out, "Created", DateText(batch.CreateDate()));
    PrintLine(out, "Changed", DateText(batch.ChangeDate()));
    PrintLine(out, "Gauge", QStringLiteral("%1 (%2) serial %3").arg(batch.GaugeType(), batch.GaugeModelId(),
                                                                     batch.GaugeSerial()));
    PrintLine(out, "Probe", QStringLiteral("%1 (class %2) serial %3")
                                .arg(batch.ProbeType()).arg(batch.ProbeClass()).arg(batch.ProbeSerial()));
    PrintLine(out, "Calibration", QStringLiteral("%1 (%2)").arg(batch.CalTypeText()).arg(batch.CalTypeNumber()));
    PrintLine(out, "Block size", QString::number(batch.BlockSize()));
    PrintLine(out, "Target", QString::number(batch.TargetNumber()));
    PrintLine(out, "Measuring mode", QString::number(batch.MeasMode()));
    PrintLine(out, "Time stamps", batch.TimeStamp() ? QStringLiteral("yes") : QStringLiteral("no"));
    PrintLine(out, "Pictures", QString::number(batch.Pictures().size()));
    PrintLine(out, "Notes", QStringLiteral("%1 bytes").arg(batch.Notes().size()));

    for (int i = 0; i < batch.SeriesCount(); ++i) {
        const TStatData &s = batch.Series(i);
        // When there is more than one series, series 0 is titled "Total" and the rest "Series 1",
        // "Series 2" and so on. A lone series is titled "Series 0".
        out << '\n' << (batch.SeriesCount() > 1 && i == 0 ? QStringLiteral("Total") : QStringLiteral("Series %1").arg(i))
            << '\n';
        PrintLine(out, "  Readings", QString::number(s.Readings.size()));
        PrintLine(out, "  Upper limit", Thickness(s.UpperLimit, 0, format));
        PrintLine(out, "  Lower limit", Thickness(s.LowerLimit, 0, format));
        PrintLine(out, "  NDFT", Thickness(s.NDFT, 0, format));
        PrintLine(out, "  Offset", Thickness(s.Offset, 0, format));
        PrintLine(out, "  Roughness", Thickness(s.Rough, 0, format));
        PrintLine(out, "  Count", QString::number(s.Count));
        // The mean, standard deviation and median get one extra decimal. Every statistic that
        // needs readings prints "---" when Count is zero.
        PrintLine(out, "  Mean", s.Count ? Thickness(s.Mean, 1, format) : QStringLiteral("---"));
        PrintLine(out, "  Std. deviation", s.Count ? Thickness(s.StdDev, 1, format) : QStringLiteral("---"));
        PrintLine(out, "  CV", s.Count ? QString::number(s.CV, 'f', 1) + QLatin1String(" %") : QStringLiteral("---"));
        // Cp and Cpk are printed with two decimals unless Cp is NaN. Only Cp is checked, so Cpk is
        // printed whenever Cp exists.
        PrintLine(out, "  Cp / Cpk", std::isnan(s.Cp) ? QStringLiteral("---")
                                                      : QStringLiteral("%1 / %2").arg(s.Cp, 0, 'f', 2).arg(s.Cpk, 0, 'f', 2));
        // MinPos and MaxPos are printed as stored after "#". Unlike the reading list below, they
        // are not shifted.
        PrintLine(out, "  Minimum", s.Count ? QStringLiteral("%1 (#%2)").arg(Thickness(s.Min, 0, format)).arg(s.MinPos)
                                            : QStringLiteral("---"));
        PrintLine(out, "  Maximum", s.Count ? QStringLiteral("%1 (#%2)").arg(Thickness(s.Max, 0, format)).arg(s.MaxPos)
                                            : QStringLiteral("---"));
        PrintLine(out, "  Range", s.Count ? Thickness(s.Range, 0, format) : QStringLiteral("---"));
        PrintLine(out, "  Median", s.Count ? Thickness(s.Median, 1, format) : QStringLiteral("---"));
        PrintLine(out, "  Above / within / below",
                  QStringLiteral("%1 / %2 / %3").arg(s.AboveText, s.WithinText, s.BelowText));
        // The 90/10 rule line appears only when the series has an NDFT value.
        if (!IsNoValue(s.NDFT))
            PrintLine(out, "  90/10 rule", s.Rule9010 ? QStringLiteral("passed") : QStringLiteral("failed"));
        if (withReadings) {
            for (std::size_t r = 0; r < s.Readings.size(); ++r) {
                const TReadingRecord &reading = s.Readings[r];
                // Readings are numbered from 1 in a six-wide column. Flags and calibration number
                // are printed as plain numbers.
                out << "    " << QString::number(r + 1).rightJustified(6) << "  "
                    << Thickness(reading.Value, 0, format).leftJustified(14) << " flags " << reading.Flags << " cal "
                    << reading.CalNumber << '\n';
            }
        }
    }
}

int RunShow(TCliContext &context)
{
    const bool withReadings = context.TakeFlag(QStringLiteral("--readings"));
    // JSON output is chosen either by this subcommand's own --json flag or by the context's global
    // json setting.
    const bool json = context.TakeFlag(QStringLiteral("--json")) || context.json;
    TThicknessFormat format;
    // A bad unit or decimals value ends the command before the file is opened.
    if (!TakeThicknessFormat(context, format))
        return cliUsage;
    // show takes exactly one file argument. Any option left over after the taking steps above
    // counts as an error.
    if (!context.NoUnknownOptions() || context.args.size() != 1) {
        context.err << "Usage: " << ShowUsage << Qt::endl;
        return cliUsage;
    }
    // The dialog is given the error stream, so whatever it writes does not mix with the JSON or
    // summary on the output stream.
    TConsoleDialog dialog(context.err);
    const auto batch = LoadBatch(context, context.args[0], dialog);
    // A null result ends the command with cliFailed and no further message here.
    if (!batch)
        return cliFailed;
    if (json)
        context.out << QJsonDocument(BatchJson(*batch, withReadings)).toJson(QJsonDocument::Indented);
    else
        PrintSummary(context.out, *batch, withReadings, format);
    return cliOk;
}

int RunResave(TCliContext &context)
{
    if (!context.NoUnknownOptions() || context.args.size() != 2) {
        context.err << "Usage: batch resave FILE OUT" << Qt::endl;
        return cliUsage;
    }
    TConsoleDialog dialog(context.err);
    const auto batch = LoadBatch(context, context.args[0], dialog);
    if (!batch)
        return cliFailed;
    // The loaded batch is written under the second argument. Its own last error text is printed on
    // failure.
    if (!batch->SaveAs(context.args[1])) {
        context.err << batch->LastError() << Qt::endl;
        return cliFailed;
    }
    return cliOk;
}

// The stored RTF goes out as it is, bytes and not text; false when it
// could not all be written.
bool WriteRawBytes(TCliContext &context, const QByteArray &bytes)
{
    // The text stream is flushed first so that anything it buffered reaches stdout before the raw
    // bytes and not after them.
    context.out.flush();
    QFile out;
    // The result is false when stdout cannot be opened or when fewer bytes are written than the
    // notes hold.
    return out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered) && out.write(bytes) == bytes.size();
}

// Replaces the notes as the editor's "Open" followed by a save does; the
// batch file is written through a temporary file, so a failure leaves it whole.
int SetNotes(TCliContext &context, TBatchObject &batch, const QString &notesFile)
{
    // NotesUsage names .rtf, .txt, .docx and .doc as the file kinds --set takes. A failed load
    // prints its error and leaves the batch file unchanged.
    const TNotesFileContent content = TNotesFile::Load(notesFile);
    if (!content.Ok()) {
        context.err << content.Error << Qt::endl;
        return cliFailed;
    }
    batch.SetNotes(content.Rtf);
    // The file is saved only when SetNotes marked the batch modified, so setting the same notes
    // again writes nothing.
    if (batch.IsModified() && !batch.Save()) {
        context.err << batch.LastError() << Qt::endl;
        return cliFailed;
    }
    return cliOk;
}

int RunNotes(TCliContext &context)
{
    const bool rtf = context.TakeFlag(QStringLiteral("--rtf"));
    const QString notesFile = context.TakeOption(QStringLiteral("--set"));
    // --rtf and --set cannot be combined, and exactly one batch file must be named.
    if (!context.NoUnknownOptions() || context.args.size() != 1 || (rtf && !notesFile.isEmpty())) {
        context.err << "Usage: " << NotesUsage << Qt::endl;
        return cliUsage;
    }
    TConsoleDialog dialog(context.err);
    const auto batch = LoadBatch(context, context.args[0], dialog);
    if (!batch)
        return cliFailed;
    // --set wins first, then --rtf. Without either, the notes are printed as plain text.
    if (!notesFile.isEmpty())
        return SetNotes(context, *batch, notesFile);
    if (rtf) {
        if (WriteRawBytes(context, batch->Notes()))
            return cliOk;
        context.err << "The notes could not be written out." << Qt::endl;
        return cliFailed;
    }
    const TRtfReadResult read = TRtfReader::Read(batch->Notes());
    // Whatever text the reader produced is printed before the error check, so notes that fail part
    // way still show their readable part before the message and cliFailed.
    for (const QString &line : RichTextLines(read.Text))
        context.out << line << '\n';
    if (!read.Ok()) {
        context.err << read.Error << Qt::endl;
        return cliFailed;
    }
    return cliOk;
}

int RunBatch(TCliContext &context)
{
    // The subcommand is removed from the arguments, so every handler sees only the file and the
    // arguments after it. With no arguments the empty name falls through to the usage message.
    const QString sub = context.args.isEmpty() ? QString() : context.args.takeFirst();
    if (sub == QLatin1String("show"))
        return RunShow(context);
    if (sub == QLatin1String("resave"))
        return RunResave(context);
    if (sub == QLatin1String("notes"))
        return RunNotes(context);
    if (sub == QLatin1String("export"))
        return RunBatchExport(context);
    if (sub == QLatin1String("pictures"))
        return RunBatchPictures(context);
    if (sub == QLatin1String("report"))
        return RunBatchReport(context);
    // An unknown or missing subcommand prints every usage form joined by " | " and returns
    // cliUsage.
    context.err << "Usage: " << ShowUsage << " | batch resave FILE OUT | " << NotesUsage << " | " << BatchExportUsage()
                << " | " << BatchPicturesUsage() << " | " << BatchReportUsage() << Qt::endl;
    return cliUsage;
}

TCliCommandRegistrar registrar(QStringLiteral("batch"),
                               ShowUsage + QStringLiteral(" | resave FILE OUT | ") + NotesUsage.mid(6)
                                   + QStringLiteral(" | ") + BatchExportUsage().mid(6) + QStringLiteral(" | ")
                                   + BatchPicturesUsage().mid(6) + QStringLiteral(" | ")
                                   + BatchReportUsage().mid(6),
                               QStringLiteral("Show a batch file with its statistics, load and save it anew, show or "
                                              "replace its notes, export it to a spreadsheet or CSV file, write "
                                              "out its pictures, or print its report to PDF or text"),
                               RunBatch, BatchReportNeedsWidgets);

} // namespace
