#pragma once

#include "base/ProgramInfo.h"
#include "base/Settings.h"

// The settings the desktop program saved for this edition, over the
// system defaults: commands follow what the person chose there.
inline TSettingsRecord SavedSettings()
{
    const TProgramInfo &program = TProgramInfo::Current();
    TSettings settings(TSettings::SystemDefaults());
    settings.Load(program.SettingsFile(), program.Brand());
    return settings.Record;
}
