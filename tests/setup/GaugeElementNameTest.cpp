/*
 * Checks the messages from GaugeElementNameError and GaugeUserNameError: too long (over 15
 * characters), containing a slash or backslash, or already in the list, compared without regard to
 * case. An empty message means the name is accepted. Names holding %1 and %2 show that the typed
 * text is inserted as it stands, not expanded as QString::arg placeholders.
 */
#include "setup/GaugeElementName.h"

#include <gtest/gtest.h>

namespace {

TEST(GaugeElementName, MessagesQuoteTheTypedNameAsItStands)
{
    struct TCase
    {
        QString Name;
        QString Message;
    };
    const TCase cases[] = {
        {QStringLiteral("Coat %1 and %2 more"), QStringLiteral("The name \"Coat %1 and %2 more\" is longer than 15 characters.")},
        {QStringLiteral("A/B"), QStringLiteral("The name \"A/B\" must not contain \"/\" or \"\\\".")},
        {QStringLiteral("deck 2"), QStringLiteral("The name you enterd already exists !")},
        {QStringLiteral("Deck 3"), QString()},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(GaugeElementNameError(c.Name, {QStringLiteral("Deck 2")}), c.Message) << c.Name.toStdString();
    EXPECT_EQ(GaugeUserNameError(QStringLiteral("%1%2%3 inspector x")),
              QStringLiteral("The user name \"%1%2%3 inspector x\" is longer than 15 characters."));
}

} // namespace
