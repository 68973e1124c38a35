#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVector>

#include <optional>

// What the gauge sends through its data output while the output is on, from
// the scenario's "dataOutput" section:
//   "dataOutput": {"intervalMs": 300, "items": [25.4, "7 26.1 um", "27.0", "---"]}
// A number is a measurement (stored in the active batch, numbered by the
// gauge, sent as "NUMBER VALUE UNIT"); a text goes out as it stands, in
// Latin-1, so texts without a number or unit, gaps and "µm" can be sent.
class TDataOutputPlan
{
public:
    struct TItem
    {
        std::optional<double> Reading;
        QByteArray Text;
    };

    // False (and why) when the section is not an object of that shape.
    bool Load(const QJsonValue &section, QString *error);

    bool Empty() const { return FItems.isEmpty(); }
    int IntervalMs() const { return FIntervalMs; }
    // The next item, or null when every item was sent.
    const TItem *Next();

private:
    QVector<TItem> FItems;
    int FNext = 0;
    int FIntervalMs = 500;
};
