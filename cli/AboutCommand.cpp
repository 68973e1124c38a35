/*
 * Registers the "about" command, which prints the program's version information either as one
 * indented JSON object or as aligned text lines. RunAbout rejects any unknown option, fails when
 * there is no product name, and then builds a single table of fields. In that table each key
 * serves the JSON form and each label serves the text form, so both outputs carry the same values.
 * BrandName and EditionKind turn the brand and edition enums into the words shown.
 */
#include "CliCommand.h"

#include "base/ProgramInfo.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString BrandName(TBrand brand)
{
    // Four brands have their own upper-case names. brOther breaks out of the switch, and so does
    // any value not listed, so both reach the "other" return below.
    switch (brand) {
    case brKorventhalium: return QStringLiteral("KORVENTHALIUM");
    case brVantrell: return QStringLiteral("VANTRELL");
    case brBelcaronis: return QStringLiteral("BELCARONIS");
    case brTarvex: return QStringLiteral("TARVEX");
    case brOther: break;
    }
    return QStringLiteral("other");
}

QString EditionKind(TEdition edition)
{
    // Every edition other than edUltrasonic is reported as coating thickness.
    return edition == edUltrasonic ? QStringLiteral("ultrasonic") : QStringLiteral("coating thickness");
}

int RunAbout(TCliContext &context)
{
    if (!context.NoUnknownOptions())
        return cliUsage;
    const TProgramInfo &info = TProgramInfo::Current();
    // An empty product name is taken to mean that no version resource exists, so the command stops
    // with cliFailed before printing any field.
    if (info.ProductName().isEmpty()) {
        context.err << "No version resource in this program." << Qt::endl;
        return cliFailed;
    }

    // The value is a QJsonValue so that the same entry can hold a string, a bool or a number for
    // both output forms.
    struct TField
    {
        const char *key;    // --json
        const char *label;  // text
        QJsonValue value;
    };
    const TField fields[] = {
        {"product", "Product", info.ProductName()},
        {"edition", "Edition", TProgramInfo::EditionText() + QStringLiteral(" (") + EditionKind(info.Edition()) + u')'},
        {"company", "Company", info.CompanyName()},
        {"brand", "Brand", BrandName(info.Brand())},
        {"version", "Version", info.VersionText()},
        {"build", "Build", info.Build()},
        {"preRelease", "Pre-release", info.PreRelease()},
        {"caption", "Caption", info.MainCaption()},
        {"appDataFolder", "Settings folder", info.AppDataDir()},
        {"settingsFile", "Settings file", info.SettingsFile()},
        {"dataFolder", "Data folder", info.DataDir()},
        {"batchExtension", "Batch files", info.BatchExtension()},
        {"helpBaseName", "Help file base", info.HelpBaseName()},
    };

    // QJsonObject keeps its keys sorted, so the JSON output lists them alphabetically rather than
    // in table order.
    if (context.json) {
        QJsonObject object;
        for (const TField &field : fields)
            object.insert(QLatin1String(field.key), field.value);
        context.out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return cliOk;
    }
    for (const TField &field : fields) {
        // Booleans print as yes or no, and any other value goes through QVariant to text. For
        // example, a false preRelease prints "no".
        const QString text = field.value.isBool() ? (field.value.toBool() ? QStringLiteral("yes") : QStringLiteral("no"))
                                                  : field.value.toVariant().toString();
        // The longest label plus its colon, "Settings folder:", is 16 characters, so padding to 17
        // leaves at least one space before every value.
        context.out << (QLatin1String(field.label) + u':').leftJustified(17) << text << '\n';
    }
    context.out << '\n';
    return cliOk;
}

// This object is constructed during static initialization and hands the command name, usage line,
// description and handler to TCliCommandRegistrar.
TCliCommandRegistrar registrar(QStringLiteral("about"), QStringLiteral("about [--json]"),
                               QStringLiteral("Show the program information"), RunAbout);

} // namespace
