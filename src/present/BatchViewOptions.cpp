/*
 * Gathers edition, brand and the user's view settings into one options value; the thickness format
 * comes from the unit settings.
 */
#include "BatchViewOptions.h"

#include "base/Settings.h"

TBatchViewOptions TBatchViewOptions::From(TEdition edition, TBrand brand, const TSettingsRecord &settings)
{
    TBatchViewOptions options;
    options.Edition = edition;
    options.Brand = brand;
    options.ShowDeleteReadings = settings.ShowDeleteReadings;
    options.CharBlockDescription = settings.CharBlockDescription;
    options.Format = ThicknessFormatFromSettings(settings);
    return options;
}
