/*
 * Creates a batch on the gauge, set up the way the New batch dialog would set it up. Saved
 * settings give the thickness format and the default user. All options are parsed, and thickness
 * values are checked against the base unit, before the port is opened. An optional --from batch
 * file is loaded next. Then the whole gauge tree is read, and GPATH is resolved to a target and a
 * name. TNewBatchSetup is started, the request is applied over what it offers, and the result is
 * checked against the target's siblings. Finally the batch is built with today's date, written
 * inside PC mode, and its gauge path is printed. Request errors return cliUsage, and gauge errors
 * return cliFailed.
 */
#include "ExplorerSession.h"

#include "base/Settings.h"
#include "explorer/BatchUpload.h"
#include "comm/steps/GaugeFileSteps.h"
#include "explorer/NewBatchTarget.h"
#include "setup/NewBatchSetup.h"
#include "store/batch/BatchObject.h"
#include "store/tagged/QelTextForms.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

const char *const Usage =
    "Usage: --port PORT new-batch GPATH [--from FILE] [--user U] [--mode single|continuous] [--cal NAME]"
    " [--upper V] [--lower V] [--offset V] [--rough V] [--ndft V] [--block-size N]";

// Option keeps the option's spelling for messages; Value keeps the thickness as typed, because it
// is applied as text once the setup exists.
struct TLimitOption
{
    const char *Option;
    TStatInput Which;
    QString Value;
};

// Everything the command line asks for, read before the gauge is touched.
struct TNewBatchRequest
{
    QString Path;
    QString From;
    std::optional<QString> User;
    QString Mode;
    QString Calibration;
    std::vector<TLimitOption> Limits;
    QString BlockSize;
};

bool TakeRequest(TCliContext &context, TNewBatchRequest &request, int baseUnit)
{
    request.From = context.TakeOption(QStringLiteral("--from"));
    // The sentinel default tells a given --user, even an empty one, apart from no --user at all,
    // which leaves the settings' user name in place.
    static const QString Absent = QStringLiteral("\x01");
    const QString user = context.TakeOption(QStringLiteral("--user"), Absent);
    if (user != Absent)
        request.User = user;
    request.Mode = context.TakeOption(QStringLiteral("--mode"));
    request.Calibration = context.TakeOption(QStringLiteral("--cal"));
    request.BlockSize = context.TakeOption(QStringLiteral("--block-size"));
    // Each limit is parsed here only to reject bad thickness text early; whether it applies
    // depends on the calibration mode, which is known later.
    const std::pair<const char *, TStatInput> limits[] = {{"--upper", siUpperLimit}, {"--lower", siLowerLimit},
                                                          {"--offset", siOffset}, {"--rough", siRough}, {"--ndft", siNDFT}};
    for (const auto &[option, which] : limits) {
        const QString value = context.TakeOption(QString::fromLatin1(option));
        if (value.isEmpty())
            continue;
        if (!TNewBatchSetup::ParseValue(value, baseUnit)) {
            context.err << option << ": \"" << value << "\" is not a thickness (e.g. \"150 um\", \"6 mils\")." << Qt::endl;
            return false;
        }
        request.Limits.push_back({option, which, value});
    }
    if (!context.NoUnknownOptions())
        return false;
    // Exactly one positional argument (GPATH) is allowed, and --mode is either absent, "single" or
    // "continuous".
    if (context.args.size() != 1 || (!request.Mode.isEmpty() && request.Mode != QLatin1String("single")
                                     && request.Mode != QLatin1String("continuous"))) {
        context.err << Usage << Qt::endl;
        return false;
    }
    request.Path = context.args.first();
    return true;
}

// The user's choices over what the set-up offers; false with a message for
// a choice it does not offer.
bool ApplyRequest(TCliContext &context, const TNewBatchRequest &request, TNewBatchSetup &setup, const TBatchObject *source)
{
    if (source) {
        // The sensor check comes before copying, so a batch from another sensor changes nothing in
        // the setup.
        if (!setup.IsCompatible(*source)) {
            context.err << request.From << " was measured with another sensor than the gauge's "
                        << PrintableText(setup.Gauge().SensorName) << " (" << PrintableText(setup.Gauge().SensorSerial) << ")." << Qt::endl;
            return false;
        }
        if (!setup.CopyFromBatch(QFileInfo(request.From).fileName(), source)) {
            context.err << setup.Error() << Qt::endl;
            return false;
        }
    }
    // The options below are applied after the copy from --from.
    if (!request.Calibration.isEmpty()) {
        const int position = setup.FindCalibrationMode(request.Calibration);
        // A negative position means the name is not offered; the message lists every offered mode.
        if (position < 0) {
            QStringList offered;
            for (const TCodedChoice &choice : setup.CalibrationModes())
                offered << PrintableText(choice.Text);
            context.err << "--cal: \"" << request.Calibration << "\" is not offered; choose one of: " << offered.join(QStringLiteral(", ")) << Qt::endl;
            return false;
        }
        setup.ChooseCalibrationMode(position);
    }
    if (!request.Mode.isEmpty()) {
        if (!setup.MeasuringModeEnabled()) {
            context.err << "--mode: the measuring mode of this sensor cannot be chosen." << Qt::endl;
            return false;
        }
        // "continuous" sets measuring mode 1; "single" sets 0.
        setup.SetMeasuringMode(request.Mode == QLatin1String("continuous") ? 1 : 0);
    }
    if (request.User)
        setup.UserName = *request.User;
    // The mode text is used only in the messages below; it is empty when calibration modes are not
    // visible.
    const QString mode = setup.CalibrationVisible() ? setup.CalibrationModes()[std::size_t(setup.CalibrationMode())].Text : QString();
    for (const TLimitOption &limit : request.Limits) {
        // A limit is refused unless system parameters are shown and this particular limit is
        // visible in the chosen calibration mode.
        if (!setup.SystemParameterVisible() || !setup.LimitVisible(limit.Which)) {
            context.err << limit.Option << " does not apply to calibration mode " << PrintableText(mode) << "." << Qt::endl;
            return false;
        }
        // Given once, the value holds for every system the sensor has.
        for (int system = 1; system <= 2; ++system) {
            if (setup.System(system).Visible)
                setup.SetLimitText(system, limit.Which, limit.Value);
        }
    }
    if (!request.BlockSize.isEmpty()) {
        bool number = false;
        const int size = request.BlockSize.toInt(&number);
        // The number is parsed first, but "does not apply" is reported before "not a number", so
        // "--block-size abc" in a mode without blocks gets the first message.
        if (!setup.BlockSizeVisible()) {
            context.err << "--block-size does not apply to calibration mode " << PrintableText(mode) << "." << Qt::endl;
            return false;
        }
        // A SetBlockSize call that returns false is reported with the range MinimumBlockSize() to
        // MaxBlockSize.
        if (!number || !setup.SetBlockSize(size)) {
            context.err << "--block-size: " << request.BlockSize << " is not a whole number from " << setup.MinimumBlockSize()
                        << " to " << TNewBatchSetup::MaxBlockSize << "." << Qt::endl;
            return false;
        }
    }
    return true;
}

// The gauge in PC mode for the write, and out of it again however it went.
bool WriteNewBatch(TExplorerSession &session, const TBatchObject &batch, const TNewBatchPlace &place)
{
    TGaugeExplorer &explorer = *session.Explorer;
    TBatchUpload upload(explorer);
    // The write reports its own failure (message on stderr).
    const bool written = explorer.Steps().InPCMode([&] { return upload.WriteBatch(batch, place.Target, place.Name); });
    // An empty upload error after a failure means the switch into or out of PC mode failed, so
    // that case gets its own message.
    if (!written && upload.ErrorText().isEmpty())
        session.Dialog->ShowMessage(QStringLiteral("The gauge could not be put into PC mode or back out of it."));
    return written;
}

int RunNewBatch(TCliContext &context)
{
    const TProgramInfo &program = TProgramInfo::Current();
    // The settings are loaded here rather than through SavedSettings because the thickness format
    // and the user name both come from the same record.
    TSettings settings(TSettings::SystemDefaults());
    settings.Load(program.SettingsFile(), program.Brand());
    const TThicknessFormat format = ThicknessFormatFromSettings(settings.Record);
    TNewBatchRequest request;
    if (!TakeRequest(context, request, format.BaseUnit))
        return cliUsage;
    std::unique_ptr<TBatchObject> source;
    if (!request.From.isEmpty()) {
        source = std::make_unique<TBatchObject>(request.From);
        if (!source->FileExisted() || source->FileRejected()) {
            context.err << "Cannot read the batch file " << request.From << Qt::endl;
            return cliUsage;
        }
    }
    TExplorerSession session;
    if (!session.Open(context))
        return cliFailed;
    TGaugeExplorer &explorer = *session.Explorer;
    if (!session.ReadWholeTree(context))
        return cliFailed;
    const TNewBatchPlace place = NewBatchPlaceOf(explorer, request.Path);
    if (!place.Error.isEmpty()) {
        context.err << PrintableText(place.Error) << Qt::endl;
        return cliUsage;
    }
    TNewBatchSetup setup(NewBatchGaugeOf(*explorer.Root()), format);
    // The default user name is cut to its first 15 characters.
    if (!setup.Start(place.Name, settings.Record.User.left(15), TargetBallQueryOf(explorer))) {
        context.err << setup.Error() << Qt::endl;
        return cliFailed;
    }
    if (!ApplyRequest(context, request, setup, source.get()))
        return cliUsage;
    const QString problem = setup.Check(place.Siblings);
    if (!problem.isEmpty()) {
        context.err << PrintableText(problem) << Qt::endl;
        return cliUsage;
    }
    std::unique_ptr<TBatchObject> batch = setup.BuildBatch(DaysFromDateTime(QDateTime::currentDateTime()));
    const bool written = WriteNewBatch(session, *batch, place);
    // DiscardChanges runs whether or not the write succeeded, before the exit code is chosen.
    batch->DiscardChanges();
    if (!written)
        return cliFailed;
    // When the target is itself a batch, the printed path is the target's own; otherwise the new
    // batch lies under the target directory, for example "D1" plus name "B2" gives "D1\B2".
    const bool filled = place.Target->Data.ElementType == etBatch;
    context.out << PrintableText(filled ? place.Target->Path() : place.Target->Path() + u'\\' + place.Name) << Qt::endl;
    return cliOk;
}

} // namespace

// mid(7) drops the leading "Usage: " from the usage text.
static TCliCommandRegistrar registrar(QStringLiteral("new-batch"), QString::fromLatin1(Usage).mid(7),
                                      QStringLiteral("Create a batch on the gauge, set up as the New batch dialog would"),
                                      RunNewBatch);
