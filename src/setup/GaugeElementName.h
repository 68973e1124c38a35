#pragma once

#include <QString>
#include <QStringList>

// Names of gauge elements (batches, directories) and the user name: the
// gauge keeps at most 15 Latin-1 characters, and the name entry fields allow
// only letters, digits and a few signs. "/" and "\" would read as path
// separators on the PC, so they are refused although the field's alphabet
// has "/".
inline constexpr int GaugeNameMax = 15;

// Whether every character belongs to the name alphabet
// (A-Z a-z 0-9 and "+-* :,.()_").
bool IsGaugeNameText(const QString &text);

// Empty when name can be a new element beside siblings; otherwise why not.
// Siblings are compared with the name after both are cut to 15 characters,
// without regard to case.
QString GaugeElementNameError(const QString &name, const QStringList &siblings);

// Empty when text can be the user name of a batch (may be empty).
QString GaugeUserNameError(const QString &text);
