#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// The batch files in folder measured with the given sensor (same sensor
// name and serial number), hidden files included, sorted by name. Nothing
// is found when either is unknown. Safe to run on a worker thread; stop
// ends the search early.
QStringList FindCompatibleBatches(const QString &folder, const QString &extension, const QString &sensorName,
                                  const QString &sensorSerial, const std::atomic_bool *stop = nullptr);
