/*
 * Fills the plan from the scenario's JSON "dataOutput" section and hands its items out one at a
 * time in order. Load appends to the items already held and Next never restarts, so Load runs once
 * before the first Next.
 */
#include "DataOutputPlan.h"

#include <QJsonArray>
#include <QJsonObject>

bool TDataOutputPlan::Load(const QJsonValue &section, QString *error)
{
    // A missing section leaves the plan empty with a 500 ms interval and is not an error.
    if (section.isUndefined())
        return true;
    auto fail = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("dataOutput: ") + why;
        return false;
    };
    if (!section.isObject())
        return fail(QStringLiteral("not an object"));
    const QJsonObject object = section.toObject();
    // A missing or non-numeric intervalMs gives 500.
    FIntervalMs = object.value(QStringLiteral("intervalMs")).toInt(500);
    if (FIntervalMs < 1)
        return fail(QStringLiteral("intervalMs must be at least 1"));
    for (const QJsonValue &value : object.value(QStringLiteral("items")).toArray()) {
        // Numbers become readings; texts of up to 200 characters are stored as Latin-1 bytes. On
        // failure, items read before the bad one stay appended.
        if (value.isDouble())
            FItems.append(TItem{value.toDouble(), {}});
        else if (value.isString() && value.toString().size() <= 200)
            FItems.append(TItem{std::nullopt, value.toString().toLatin1()});
        else
            return fail(QStringLiteral("an item is neither a number nor a text of up to 200 characters"));
    }
    return true;
}

const TDataOutputPlan::TItem *TDataOutputPlan::Next()
{
    return FNext < FItems.size() ? &FItems[FNext++] : nullptr;
}
