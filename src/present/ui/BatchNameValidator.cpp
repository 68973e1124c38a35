/*
 * Accepts a name, the empty one included, only when every character passes IsFileNameCharacter.
 */
#include "present/ui/BatchNameValidator.h"

#include "base/FileNameCharacters.h"

#include <algorithm>

QValidator::State TBatchNameValidator::validate(QString &input, int &) const
{
    return std::all_of(input.begin(), input.end(), IsFileNameCharacter) ? Acceptable : Invalid;
}
