// setupshot OUTDIR: renders the parameter-set list, the material database
// and the sound-velocity calibration offscreen into PNG files, filled with
// sample data, so their layout can be looked at without a gauge.
#include "setup/ZQEditorModel.h"
#include "setup/ui/FormCalSpeed.h"
#include "setup/ui/FormMaterialDB.h"
#include "setup/ui/FormParameterSelect.h"
#include "store/ultrasonic/ZQParamFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <deque>

namespace {

// Writes messages to stderr and answers Yes to every question, so nothing waits for a person.
class TSilentDialog : public IUserDialog
{
public:
    void ShowMessage(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    TAnswer AskQuestion(const QString &, bool) override { return TAnswer::Yes; }
    void ShowStatus(const QString &) override {}
    void ShowProgress(qint64, qint64) override {}
    void Beep() override {}
};

// Readings of a two-layer sample as a sensor set to 2375 m/s reports them.
class TSampleSensor : public IZQParameterSensor
{
public:
    // Each Measure call takes the front pair off this queue; the four pairs give four readings.
    std::deque<std::array<double, 2>> Readings{{47.3, 118.0}, {47.7, 119.2}, {47.5, 118.6}, {61.0, 118.9}};
    int ReadParameters(TZQDiagramData &) override { return 0; }
    int WriteParameters(const TZQDiagramData &, const TZQDiagramData *) override { return 0; }
    // Fills the first two readings from the front pair and drops it from the queue.
    int Measure(TZQDiagramData &set, bool) override
    {
        set.ReadingCounter = 2;
        set.Reading = {};
        set.Reading[0] = Readings.front()[0];
        set.Reading[1] = Readings.front()[1];
        Readings.pop_front();
        return 0;
    }
    int LoadCurve(TZQDiagramData &) override { return 0; }
    bool ReadStatus(TZQSensorStatus &) override { return true; }
};

// Shows the window, runs the event loop for about 400 ms in steps of up to 50 ms, then grabs the
// window into the PNG file.
bool Save(QWidget &window, const QString &path)
{
    window.show();
    QElapsedTimer settle; // lets the reading counter's flash end
    settle.start();
    while (settle.elapsed() < 400)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool saved = window.grab().save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

bool ShotParameterSelect(const QString &out, IUserDialog &dialog)
{
    // The sample sets live in a temporary folder that is removed when the function returns.
    QTemporaryDir dir;
    for (const char *name : {"Epoxy 2 layers", "Lacquer wood", "Powder steel"}) {
        TZQDiagramData set;
        set.Reset();
        set.User = QStringLiteral("M. Keller");
        set.Text = QStringLiteral("Reference plate 7\r\nChecked with cross-section");
        TZQParamFile().Write(set, dir.filePath(QLatin1String(name) + QStringLiteral(".zqp")));
    }
    TFormParameterSelect form(dialog);
    // A hook must be set, because SelectEntry enables Edit and New only when OpenEditor is set.
    form.OpenEditor = [](const QString &) {};
    form.ShowFolder(dir.path());
    // Changing the row goes through currentRowChanged to SelectEntry, so fields, preview and
    // buttons show that entry.
    form.findChild<QListWidget *>(QStringLiteral("ParameterList"))->setCurrentRow(2);
    return Save(form, out + QStringLiteral("/parameter-select.png"));
}

bool ShotMaterialDB(const QString &out, IUserDialog &dialog)
{
    QTemporaryDir dir;
    TMaterialDatabase database;
    database.Load(dir.filePath(TMaterialDatabase::FileName));
    database.Add(QStringLiteral("Steel"), 5900, TMaterialSource::Database);
    database.Add(QStringLiteral("Epoxy"), 2500, TMaterialSource::Database);
    database.Add(QStringLiteral("Lacquer"), 2375, TMaterialSource::PC);
    database.Add(QStringLiteral("Powder coating"), 2240, TMaterialSource::Gauge);
    database.Add(QStringLiteral("Glass"), 5640, TMaterialSource::Database);
    TFormMaterialDB form(database, dialog);
    // An empty hook is enough to fill the window for the picture.
    form.SetSynchronisation([] {});
    form.SelectRow(2);
    return Save(form, out + QStringLiteral("/material-database.png"));
}

bool ShotCalSpeed(const QString &out, IUserDialog &dialog)
{
    QTemporaryDir dir;
    TSampleSensor sensor;
    TZQEditorModel model(sensor, dialog, dir.path());
    model.OnPause = [](int) {};
    // Automatic transfer is switched off, so each measurement only reads the sample sensor.
    model.SetAutoTransfer(false);
    model.SetSensorConnected(true, QStringLiteral("0.96B185"));
    TZQDiagramData set;
    set.Reset();
    set.LayerMax = 2;
    set.Thickness[0] = 50;
    set.Thickness[1] = 125;
    model.ReplaceSet(set);
    TFormCalSpeed form(model, dialog);
    form.show();
    // Measures until the four sample readings are used up, handing events to the window after each
    // one.
    while (!sensor.Readings.empty()) {
        model.Measure();
        QApplication::processEvents();
    }
    return Save(form, out + QStringLiteral("/sound-velocity.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: setupshot OUTDIR\n");
        // Exit code 2 means wrong usage and 1 means at least one picture could not be written.
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    TSilentDialog dialog;
    // The non-short-circuit & makes every shot run even when an earlier one fails.
    const bool all = ShotParameterSelect(out, dialog) & ShotMaterialDB(out, dialog) & ShotCalSpeed(out, dialog);
    return all ? 0 : 1;
}
