/*
 * Makes sheet names a spreadsheet accepts: Cleaned strips forbidden and control characters, edge
 * apostrophes and excess length. Add then appends a counter until the name is unique, ignoring
 * case.
 */
#include "SheetNames.h"

#include "XlsxWriter.h"

namespace {

QString Cleaned(const QString &wanted)
{
    QString name;
    for (QChar c : wanted) {
        if (!QStringView(u"[]:*?/\\").contains(c) && c.unicode() >= 0x20)
            name += c;
    }
    // Leading apostrophes go before the cut. Trailing ones go after it, because the cut may expose
    // one.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = name.left(TXlsxWriter::MaxSheetNameLength);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet") : name;
}

} // namespace

QString TSheetNames::Add(const QString &wanted)
{
    const QString base = Cleaned(wanted);
    QString name = base;
    // For example, a 31-character base that is taken becomes its first 27 characters plus " (2)";
    // the loop continues to " (3)" while that name is taken too.
    for (int number = 2; FTaken.contains(name.toUpper()); ++number) {
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        name = base.left(TXlsxWriter::MaxSheetNameLength - static_cast<int>(suffix.size())) + suffix;
    }
    FTaken.insert(name.toUpper());
    return name;
}
