#pragma once

#include <QChar>
#include <QStringView>

// Control characters (C0, DEL, C1): never part of a name that is shown,
// printed or used as a file name.
inline bool IsControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

// Characters that cannot stand in a file name on the desktop systems the
// files travel to.
inline constexpr QStringView FileNameReservedCharacters = u"\"*/:<>?\\|";

inline bool IsFileNameCharacter(QChar c)
{
    return !IsControlCharacter(c) && !FileNameReservedCharacters.contains(c);
}
