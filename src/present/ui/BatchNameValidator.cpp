#include "present/ui/BatchNameValidator.h"

#include "present/OverviewTexts.h"

#include <algorithm>

QValidator::State TBatchNameValidator::validate(QString &input, int &) const
{
    return std::all_of(input.begin(), input.end(), TOverviewTexts::IsBatchNameCharacter) ? Acceptable : Invalid;
}
