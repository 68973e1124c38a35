/*
 * Checks names typed for gauge elements, and the user name, against the gauge's alphabet and
 * length. An element name is refused when blank, too long, holding a slash or backslash, outside
 * the alphabet, or equal to a sibling. The user name is held only to length and alphabet and may
 * be empty.
 */
#include "GaugeElementName.h"

#include <QCoreApplication>

bool IsGaugeNameText(const QString &text)
{
    // Space is among the signs, so a name of spaces passes here; GaugeElementNameError refuses it
    // through trimmed().
    static const QString Signs = QStringLiteral("+-* :,.()_");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Letters are tested by code range, so accented and other non-ASCII letters fail.
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        const bool digit = u >= u'0' && u <= u'9';
        if (!letter && !digit && !Signs.contains(c))
            return false;
    }
    return true;
}

QString GaugeElementNameError(const QString &name, const QStringList &siblings)
{
    if (name.trimmed().isEmpty())
        return QCoreApplication::translate("GaugeElementName", "The name must not be empty.");
    if (name.size() > GaugeNameMax)
        return QCoreApplication::translate("GaugeElementName", "The name \"%1\" is longer than %2 characters.").arg(name, QString::number(GaugeNameMax));
    // Checked before the alphabet so that slashes get their own message.
    if (name.contains(u'/') || name.contains(u'\\'))
        return QCoreApplication::translate("GaugeElementName", "The name \"%1\" must not contain \"/\" or \"\\\".").arg(name);
    if (!IsGaugeNameText(name))
        return QCoreApplication::translate("GaugeElementName",
                                           "The name \"%1\" may hold only letters A-Z, digits and \"+-* :,.()_\".").arg(name);
    // The name is at most GaugeNameMax long by now; a longer sibling matches on its first 15
    // characters, e.g. a 20-character sibling beginning with the name.
    const QString cut = name.left(GaugeNameMax);
    for (const QString &sibling : siblings) {
        if (sibling.left(GaugeNameMax).compare(cut, Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate("GaugeElementName", "The name you enterd already exists !");
    }
    return {};
}

QString GaugeUserNameError(const QString &text)
{
    if (text.size() > GaugeNameMax)
        return QCoreApplication::translate("GaugeElementName", "The user name \"%1\" is longer than %2 characters.").arg(text, QString::number(GaugeNameMax));
    if (!IsGaugeNameText(text))
        return QCoreApplication::translate("GaugeElementName",
                                           "The user name \"%1\" may hold only letters A-Z, digits and \"+-* :,.()_\".").arg(text);
    return {};
}
