/*
 * Loads and saves the program's settings to an INI file through one key list, Exchange, which runs
 * either with a reader or with a writer. The reader fills each field from its key and keeps the
 * field's current value when the key is absent, so Load first resets the object to its defaults.
 * The writer stores each field. Both carry a compile-time saving flag, which Exchange tests to
 * skip or add keys in one direction and to repair BaseUnit after reading. Save runs the list over
 * a copy, because Exchange needs a mutable object.
 */
#include "base/Settings.h"

#include "base/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

// Reads each key, the current value serving as the default.
struct TSettingsReader
{
    const TIniFile &ini;
    static constexpr bool saving = false;

    void Int(const char *section, const char *key, int &value) { value = ini.ReadInteger(section, key, value); }
    void Byte(const char *section, const char *key, quint8 &value)
    {
        // The integer is narrowed to 8 bits and keeps only its low byte: a stored 300 becomes 44,
        // and a stored -1 becomes 255.
        value = static_cast<quint8>(ini.ReadInteger(section, key, value));
    }
    void Bool(const char *section, const char *key, bool &value) { value = ini.ReadBool(section, key, value); }
    void String(const char *section, const char *key, QString &value) { value = ini.ReadString(section, key, value); }
    void Char(const char *section, const char *key, QChar &value)
    {
        // The stored integer is taken as one UTF-16 code unit, so a ',' saved as 44 reads back as
        // ','.
        value = QChar(static_cast<char16_t>(ini.ReadInteger(section, key, value.unicode())));
    }
};

// Takes each value by copy or const reference, so Exchange can pass it the same fields that the
// reader assigns to.
struct TSettingsWriter
{
    TIniFile &ini;
    static constexpr bool saving = true;

    void Int(const char *section, const char *key, int value) { ini.WriteInteger(section, key, value); }
    void Byte(const char *section, const char *key, quint8 value) { ini.WriteInteger(section, key, value); }
    void Bool(const char *section, const char *key, bool value) { ini.WriteBool(section, key, value); }
    void String(const char *section, const char *key, const QString &value) { ini.WriteString(section, key, value); }
    // A QChar is stored as its numeric code unit, which is the form the reader's Char expects.
    void Char(const char *section, const char *key, QChar value) { ini.WriteInteger(section, key, value.unicode()); }
};

// Both windows share this, so the four keys keep one order and one set of names within a section.
template <class TIo>
void Bounds(TIo &io, const char *section, TWindowBounds &bounds)
{
    io.Int(section, "Left", bounds.Left);
    io.Int(section, "Top", bounds.Top);
    io.Int(section, "Width", bounds.Width);
    io.Int(section, "Height", bounds.Height);
}

} // namespace

// The defaults go into the fields they affect and are also kept in m_defaults, so Load can rebuild
// the same starting point.
TSettings::TSettings(const TDefaults &defaults)
    : m_defaults(defaults)
{
    MainWindow.Bounds = defaults.mainWindow;
    ShellPath = defaults.startFolder;
    Record.DecimalSeparator = defaults.decimalSeparator;
}

TSettings::TDefaults TSettings::SystemDefaults(const TWindowBounds &mainWindow, const QString &startFolder)
{
    TDefaults defaults;
    defaults.startFolder = startFolder;
    defaults.mainWindow = mainWindow;
    const QString point = QLocale::system().decimalPoint();
    // A locale whose decimal point is empty or longer than one character falls back to '.'.
    defaults.decimalSeparator = point.size() == 1 ? point[0] : QChar(u'.');
    return defaults;
}

// Every key in the one order in which it is read and written.
template <class TIo>
static void Exchange(TSettings &s, TIo &io, TBrand brand)
{
    TSettingsRecord &r = s.Record;
    io.Int("Setup", "Language", r.Language);
    // State is read before the bounds, so the main window gets its bounds from the file only when
    // its stored state is normal; otherwise the default bounds stay.
    io.Int("Window", "State", s.MainWindow.State);
    if (s.MainWindow.State == wsNormal)
        Bounds(io, "Window", s.MainWindow.Bounds);
    io.Int("Window", "TreeWidth", s.TreeWidth);
    io.Int("Window", "ShellHeight", s.ShellHeight);
    // The editor's bounds are read in any state but written only in the normal one.
    if (!io.saving || s.ParamForm.State == wsNormal)
        Bounds(io, "ParamForm", s.ParamForm.Bounds);
    // When loading, the ParamForm bounds are read before this key, so the test above never depends
    // on the stored state; when saving, the current state decides.
    io.Int("ParamForm", "State", s.ParamForm.State);
    io.String("Setup", "LastDevice", s.LastDevice);
    io.String("Files", "ShellPath", s.ShellPath);
    io.String("Setup", "User", r.User);
    io.Int("Setup", "ActivePort", r.ActivePort);
    io.Byte("Setup", "ViewStyle", r.ViewStyle);
    // For brTarvex this key is not read, so the field keeps its reset value 0 and the repair below
    // turns it into 6; saving always writes the key.
    if (io.saving || brand != brTarvex)
        io.Byte("Setup", "BaseUnit", r.BaseUnit);
    // After reading, brTarvex turns anything other than 6 or 7 into 6, and any other brand turns
    // 6, 7 or a larger byte into 0; for example, a stored 7 loads as 0 for brOther.
    if (!io.saving && brand == brTarvex && r.BaseUnit != 6 && r.BaseUnit != 7)
        r.BaseUnit = 6;
    else if (!io.saving && brand != brTarvex && r.BaseUnit > 5)
        r.BaseUnit = 0; // the units of brand Tarvex, or no unit at all
    io.Bool("Setup", "FixDecimal", r.FixDecimal);
    io.Int("Setup", "Decimal", r.Decimal);
    io.Bool("Setup", "AutoRange", r.AutoRange);
    io.Char("Setup", "DecimalSeparator", r.DecimalSeparator);
    io.Bool("Setup", "UseDefaultNotes", r.UseDefaultNotes);
    io.String("Files", "NotesDefaultDir", r.NotesDefaultDir);
    io.Byte("Setup", "Port", r.Port);
    io.Byte("Setup", "RS232", r.RS232);
    io.Bool("Setup", "AutoSearch", r.AutoSearch);
    io.String("Files", "ExportDir", r.ExportDir);
    io.Bool("Setup", "ReportPreview", r.ReportPreview);
    io.Bool("Setup", "ExportOverview", r.ExportOverview);
    io.Bool("Setup", "ExportStats", r.ExportStats);
    io.Bool("Setup", "ExportReadings", r.ExportReadings);
    io.Bool("Setup", "ExportNotes", r.ExportNotes);
    io.Bool("Setup", "ExportHisto", r.ExportHisto);
    io.Bool("Setup", "ExportTrend", r.ExportTrend);
    io.Bool("Setup", "ExportPicture", r.ExportPicture);
    io.String("Files", "CompanyLogo", r.CompanyLogo);
    io.Bool("Setup", "QuickView", r.QuickView);
    io.Bool("Setup", "ShowDeleteReadings", r.ShowDeleteReadings);
    io.Int("Setup", "ReportOutput", r.ReportOutput);
    io.Bool("Special", "ReadingsOnOneTab", r.ReadingsOnOneTab);
    io.Bool("Special", "CharBlockDescription", r.CharBlockDescription);
    io.Bool("Special", "ShowDemoGauge", r.ShowDemoGauge);
    io.Bool("Special", "CsvByteOrderMark", r.CsvByteOrderMark);
    io.Bool("Special", "CsvBlockRows", r.CsvBlockRows);
    // The Debug switches are only read; a save writes no Debug keys.
    if (!io.saving) {
        io.Bool("Debug", "LogFile", s.LogFile);
        io.Bool("Debug", "RestoreReadings", s.RestoreReadings);
    }
}

// Resetting to the defaults first matters because the reader falls back to each field's current
// value: without the reset, a key missing from the file would keep the value from an earlier load.
void TSettings::Load(const QString &fileName, TBrand brand)
{
    *this = TSettings(m_defaults);
    const TIniFile ini(fileName);
    TSettingsReader reader{ini};
    Exchange(*this, reader, brand);
}

bool TSettings::Save(const QString &fileName) const
{
    // Creates the file's folder, with any missing parents, before the INI file is opened.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    TIniFile ini(fileName);
    TSettingsWriter writer{ini};
    TSettings copy = *this;
    // Exchange needs a non-const object, so it runs over a copy of this const one; the brand
    // matters only when reading.
    Exchange(copy, writer, brOther);
    // The result of writing the file becomes the method's result.
    return ini.Save(fileName);
}
