/*
 * Lists the gauge's material list, or synchronises it with the PC's material database, for the
 * ultrasonic edition only. RunMaterials picks the sync path when "sync" is the first argument, and
 * RunList otherwise. Listing reads the gauge list through TMaterialSync with an empty database and
 * no question callback. Sync loads the database from the program's data folder and opens the
 * gauge. It then runs the sync with a callback that answers every question with All under
 * --to-gauge and No otherwise, and prints the resulting database. Both paths print either aligned
 * text or indented JSON, and report a failure caused by Ctrl+C as cliInterrupted.
 */
#include "ExplorerSession.h"

#include "setup/MaterialSync.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char *const Usage = "--port PORT materials [--json] | materials sync [--to-gauge|--from-gauge] [--json]";

QString SourceName(TMaterialSource source)
{
    switch (source) {
    case TMaterialSource::PC: return QStringLiteral("pc");
    case TMaterialSource::Gauge: return QStringLiteral("gauge");
    // Any source other than PC or Gauge is written as "database".
    default: return QStringLiteral("database");
    }
}

int UsageError(TCliContext &context)
{
    context.err << "Usage: " << Usage << Qt::endl;
    return cliUsage;
}

int RunList(TCliContext &context)
{
    TExplorerSession session;
    if (!session.Open(context))
        return cliFailed;
    // Only ReadGaugeList is used here, so the sync gets an empty database and an empty question
    // callback.
    TMaterialDatabase unused;
    TMaterialSync sync(session.Explorer->Steps(), unused, *session.Dialog, {});
    std::vector<TGaugeMaterial> materials;
    if (!sync.ReadGaugeList(materials))
        return InterruptRequested() ? cliInterrupted : cliFailed;
    if (context.json) {
        QJsonArray list;
        for (const TGaugeMaterial &m : materials)
            list.append(QJsonObject{{QStringLiteral("name"), m.Name}, {QStringLiteral("speed"), m.Speed}});
        context.out << QJsonDocument(list).toJson(QJsonDocument::Indented);
        return cliOk;
    }
    for (const TGaugeMaterial &m : materials)
        context.out << qSetFieldWidth(17) << Qt::left << PrintableText(m.Name) << qSetFieldWidth(0) << m.Speed
                    << " m/s\n";
    return cliOk;
}

void PrintDatabase(TCliContext &context, const TMaterialDatabase &database, const QStringList &notOnGauge)
{
    if (context.json) {
        QJsonArray list;
        for (const TMaterialEntry &e : database.Entries())
            list.append(QJsonObject{{QStringLiteral("name"), e.Name}, {QStringLiteral("speed"), e.Speed},
                                    {QStringLiteral("source"), SourceName(e.Source)}});
        context.out << QJsonDocument(list).toJson(QJsonDocument::Indented);
        return;
    }
    for (const TMaterialEntry &e : database.Entries()) {
        context.out << qSetFieldWidth(17) << Qt::left << PrintableText(e.Name) << qSetFieldWidth(0) << e.Speed
                    << " m/s";
        // Entries taken from the PC or from the gauge carry the "(User value)" mark.
        if (e.Source != TMaterialSource::Database)
            context.out << "  (User value)";
        context.out << '\n';
    }
    for (const QString &entry : notOnGauge)
        context.out << "Not on the gauge: " << PrintableText(entry) << '\n';
}

int RunSync(TCliContext &context)
{
    const bool toGauge = context.TakeFlag(QStringLiteral("--to-gauge"));
    const bool fromGauge = context.TakeFlag(QStringLiteral("--from-gauge"));
    // The two flags exclude each other. --from-gauge leads to the same callback answer (No) and
    // the same listing as giving neither flag.
    if (!context.NoUnknownOptions() || !context.args.isEmpty() || (toGauge && fromGauge))
        return UsageError(context);
    const QString path = QDir(TProgramInfo::Current().DataDir()).filePath(TMaterialDatabase::FileName);
    TMaterialDatabase database;
    // The database must load before the gauge is opened, so an unreadable file fails without
    // touching the port.
    if (!database.Load(path)) {
        context.err << "The material database " << path << " cannot be read: " << database.ErrorString() << Qt::endl;
        return cliFailed;
    }
    TExplorerSession session;
    if (!session.Open(context))
        return cliFailed;
    // --to-gauge answers "All"; otherwise every PC entry missing on the gauge
    // is only listed.
    QStringList notOnGauge;
    TMaterialSync sync(session.Explorer->Steps(), database, *session.Dialog,
                       [&](const QString &) {
                           if (toGauge)
                               return TMaterialSync::TChoice::All;
                           return TMaterialSync::TChoice::No;
                       });
    // The database is printed even when Run fails, so whatever the sync did get is still shown.
    const bool done = sync.Run();
    // Without --to-gauge, every entry whose source is still PC is listed as missing on the gauge,
    // for example "Brass = 4430 m/s".
    if (!toGauge) {
        for (const TMaterialEntry &e : database.Entries()) {
            if (e.Source == TMaterialSource::PC)
                notOnGauge << QStringLiteral("%1 = %2 m/s").arg(e.Name, QString::number(e.Speed));
        }
    }
    PrintDatabase(context, database, notOnGauge);
    if (!done)
        return InterruptRequested() ? cliInterrupted : cliFailed;
    return cliOk;
}

int RunMaterials(TCliContext &context)
{
    if (TProgramInfo::Current().Edition() != edUltrasonic) {
        context.err << "The material list belongs to the ultrasonic edition (kavra7-cli)." << Qt::endl;
        // A wrong edition counts as a usage error, not a gauge failure.
        return cliUsage;
    }
    // "sync" is recognised only as the first positional argument.
    if (!context.args.isEmpty() && context.args.first() == QLatin1String("sync")) {
        context.args.removeFirst();
        return RunSync(context);
    }
    if (!context.NoUnknownOptions() || !context.args.isEmpty())
        return UsageError(context);
    return RunList(context);
}

} // namespace

static TCliCommandRegistrar registrar(QStringLiteral("materials"), QString::fromLatin1(Usage),
                                      QStringLiteral("List the gauge's material list, or synchronise it with the "
                                                     "material database of the PC"),
                                      RunMaterials);
