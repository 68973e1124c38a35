/*
 * Gathers the program's identity and per-user setup. It parses the compiled-in version resource,
 * creates the configuration and documents folders, and reads language and owner lines from
 * Settings.ini. It also maps product and company names to an edition, a brand, feature switches
 * and a splash look. Current() builds one instance at its first call, and it copies the folder
 * override only then, so SetFolderRoots works only before that call. Language modules and help
 * files are found by probing the file system beside the program.
 */
#include "base/ProgramInfo.h"

#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

TProgramInfo::TFolderRoots &FolderRootsOverride()
{
    // A function-local static, so the override is ready whenever SetFolderRoots or Current first
    // touches it.
    static TProgramInfo::TFolderRoots roots;
    return roots;
}

QString RootOrSystem(const QString &root, QStandardPaths::StandardLocation location)
{
    return root.isEmpty() ? QStandardPaths::writableLocation(location) : root;
}

// Root + "/" + product + "/", made with all missing parents. A failed
// lookup leaves the root empty; a failed creation is not reported.
QString ProductFolder(const QString &root, const QString &productName)
{
    // A slash is added only when missing, e.g. root "/home/u/.config" and product "P" give
    // "/home/u/.config/P/".
    QString folder = root;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    folder += productName + u'/';
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TVersionResource TVersionResource::Parse(const QByteArray &ini)
{
    TIniFile file;
    file.SetContent(ini);
    TVersionResource version;
    version.productName = file.ReadString("Version", "ProductName");
    version.companyName = file.ReadString("Version", "CompanyName");
    const QStringList numbers = file.ReadString("Version", "FileVersion").split(u'.');
    // A pointer table lets one loop fill the fields in order. "1.2" sets major 1 and minor 2 and
    // leaves release and build 0. Parts past the fourth are ignored, and a part that is not a
    // number gives 0 through toInt.
    int *fields[] = {&version.versionMajor, &version.versionMinor, &version.release, &version.build};
    for (qsizetype i = 0; i < 4 && i < numbers.size(); ++i)
        *fields[i] = numbers[i].trimmed().toInt();
    version.preRelease = file.ReadBool("Version", "PreRelease", false);
    return version;
}

TVersionResource TVersionResource::OfProgram()
{
    QFile resource(QStringLiteral(":/program/version.ini"));
    // Without the resource every field keeps its default: empty names, zero numbers, no
    // pre-release.
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return Parse(resource.readAll());
}

const TProgramInfo &TProgramInfo::Current()
{
    // The lambda runs once, at the first call. An override field set before then wins over its
    // environment variable.
    static const TProgramInfo info = [] {
        TFolderRoots roots = FolderRootsOverride();
        if (roots.config.isEmpty())
            roots.config = qEnvironmentVariable("GAUGE_CONFIG_ROOT");
        if (roots.documents.isEmpty())
            roots.documents = qEnvironmentVariable("GAUGE_DOCUMENTS_ROOT");
        return TProgramInfo(TVersionResource::OfProgram(), roots);
    }();
    return info;
}

void TProgramInfo::SetFolderRoots(const TFolderRoots &roots)
{
    FolderRootsOverride() = roots;
}

TProgramInfo::TProgramInfo(const TVersionResource &version, const TFolderRoots &roots)
    : m_version(version)
{
    m_appDataDir = ProductFolder(RootOrSystem(roots.config, QStandardPaths::GenericConfigLocation), version.productName);
    m_dataDir = ProductFolder(RootOrSystem(roots.documents, QStandardPaths::DocumentsLocation), version.productName);

    // This is read after the configuration folder is created. A missing file reads as empty, so
    // language stays 2057 and the lines stay empty.
    const TIniFile settings(SettingsFile());
    m_language = settings.ReadInteger("Setup", "Language", 2057);
    QStringList lines;
    for (int i = 1; i <= 4; ++i)
        lines << settings.ReadString("User", QStringLiteral("Line%1").arg(i));
    // All four lines are always joined, so empty lines still leave their CR LF separators.
    m_ownerText = lines.join(QStringLiteral("\r\n"));
}

QString TProgramInfo::VersionText() const
{
    return QStringLiteral("%1.%2").arg(VersionMajor()).arg(VersionMinor());
}

TEdition TProgramInfo::Edition() const
{
    return EditionOf(ProductName());
}

TBrand TProgramInfo::Brand() const
{
    return BrandOf(CompanyName());
}

TEditionSwitches TProgramInfo::Switches() const
{
    return EditionSwitches(Edition(), Brand());
}

TSplashBrand TProgramInfo::Splash() const
{
    return SplashBrandOf(CompanyName());
}

QString TProgramInfo::ApplicationTitle() const
{
    return ProductName() + u' ' + EditionText();
}

QString TProgramInfo::MainCaption() const
{
    return PreRelease() ? ApplicationTitle() + QStringLiteral(" - Testversion") : ApplicationTitle();
}

TEdition EditionOf(const QString &productName)
{
    // An exact, case-sensitive comparison; any other product name is the coating-thickness
    // edition.
    return productName == QLatin1String("Kavra 7") ? edUltrasonic : edCoatingThickness;
}

TBrand BrandOf(const QString &companyName)
{
    // Upper-casing makes the brand match ignore case, but spaces still count, so a spaced variant
    // falls to brOther.
    const QString upper = companyName.toUpper();
    if (upper == QLatin1String("KORVENTHALIUM"))
        return brKorventhalium;
    if (upper == QLatin1String("VANTRELL"))
        return brVantrell;
    if (upper == QLatin1String("BELCARONIS"))
        return brBelcaronis;
    if (upper == QLatin1String("TARVEX"))
        return brTarvex;
    return brOther;
}

TEditionSwitches EditionSwitches(TEdition edition, TBrand brand)
{
    const bool ultrasonic = edition == edUltrasonic;
    const bool tarvex = brand == brTarvex;
    TEditionSwitches switches;
    // Direct import needs both conditions, while the other brand-dependent switches depend only on
    // the brand.
    switches.directImport = !ultrasonic && !tarvex;
    switches.aPicture = ultrasonic;
    switches.languageSpanishFrench = !ultrasonic;
    switches.insertTreeStructure = true;
    switches.textExport = !tarvex;
    switches.print = !tarvex;
    switches.quickInfoUser = !tarvex;
    switches.unitSettings = !tarvex;
    switches.batchExtension = ultrasonic ? QStringLiteral("zq7") : QStringLiteral("dv7");
    switches.helpBaseName = ultrasonic ? QStringLiteral("HelpKavra7") : QStringLiteral("HelpDalvo7");
    return switches;
}

TSplashBrand SplashBrandOf(const QString &companyName)
{
    constexpr TRgbColour silver{192, 192, 192};
    constexpr TRgbColour red{255, 0, 0};
    constexpr TRgbColour blue{0, 89, 147};
    constexpr TRgbColour green{0, 110, 61};
    const QString defaultWeb = QStringLiteral("www.korventhalium.example");

    // Brands that show the company name get it without spaces.
    QString manufacturer = companyName;
    manufacturer.remove(u' ');
    switch (BrandOf(companyName)) {
    case brKorventhalium:
        return {manufacturer, QStringLiteral("WordLogo"), silver, red, defaultWeb};
    case brVantrell:
        return {QStringLiteral("Vantrell"), QStringLiteral("ImageVantrell"), blue, green,
                QStringLiteral("www.vantrell.example")};
    case brBelcaronis:
        return {manufacturer, QStringLiteral("ImageBelcaronis"), silver, {17, 137, 204},
                QStringLiteral("www.belcaronis.example")};
    case brTarvex:
        return {QStringLiteral("Tarvex"), QStringLiteral("ImageTarvex"), silver, red,
                QStringLiteral("www.tarvex.example")};
    case brOther:
        break;
    }
    // An unknown brand has no logo and uses the blue-to-green band.
    return {manufacturer, {}, blue, green, defaultWeb};
}

QString LanguageAbbreviation(int languageId)
{
    switch (languageId) {
    case 1031: return QStringLiteral("DEU");
    case 2057: return QStringLiteral("ENG");
    case 1036: return QStringLiteral("FRA");
    case 1034: return QStringLiteral("ESP");
    default: return {};
    }
}

QStringList LanguageModuleCandidates(const QString &programFile, int languageId)
{
    const QString abbreviation = LanguageAbbreviation(languageId);
    const QFileInfo program(programFile);
    // An unmapped language id or a path without a file name yields no candidates.
    if (abbreviation.isEmpty() || program.fileName().isEmpty())
        return {};
    QString stem = program.fileName();
    // dot > 0 keeps a name that starts with its only dot whole. "dir/gauge.exe" with 1031 gives
    // "dir/gauge.DEU", then "dir/gauge.DE".
    const qsizetype dot = stem.lastIndexOf(u'.');
    if (dot > 0)
        stem.truncate(dot);
    const QString base = program.dir().filePath(stem) + u'.';
    return {base + abbreviation, base + abbreviation.left(2)};
}

QString FindLanguageModule(const QString &programFile, int languageId)
{
    for (const QString &candidate : LanguageModuleCandidates(programFile, languageId)) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QString HelpLanguageCode(int languageId)
{
    switch (languageId) {
    case 1031: return QStringLiteral("DEU");
    case 1034: return QStringLiteral("ESP");
    case 1036: return QStringLiteral("FRA");
    // Unlike LanguageAbbreviation, an unmapped id falls back to "ENG" here.
    default: return QStringLiteral("ENG");
    }
}

QString HelpFilePath(const QString &programDir, TEdition edition, int languageId)
{
    // The help base name depends only on the edition, so the brand passed here does not change it.
    const QString name = EditionSwitches(edition, brOther).helpBaseName + HelpLanguageCode(languageId)
        + QStringLiteral(".chm");
    const QString path = QDir(programDir).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}
