#pragma once

#include "store/ultrasonic/ZQDiagramData.h"

#include <QString>

#include <array>

// The sound-velocity calibration without its window: the true layer
// thicknesses of a reference sample, the measurements averaged per layer,
// and the velocities that would have given the true thicknesses.
class TZQSpeedCalibration
{
public:
    static constexpr double kMinSpeed = 300;  // m/s; a velocity outside is refused
    static constexpr double kMaxSpeed = 9999;

    // Why a layer's reading was not taken: hint texts of its marks.
    struct TCheck
    {
        bool Accepted = false;
        std::array<QString, kZQLayerCount> WrongCount{};
        std::array<QString, kZQLayerCount> Deviation{};
    };

    // Starts over with the thicknesses the set holds.
    void Start(const TZQDiagramData &set);

    void SetThickness(int layer, double um) { FThickness.at(std::size_t(layer)) = um; }
    double Thickness(int layer) const { return FThickness.at(std::size_t(layer)); }

    // A measurement arrived: the set's ReadingCounter and Reading 1..8, its
    // LayerMax and speeds. Rejected measurements change nothing.
    TCheck AddMeasurement(const TZQDiagramData &set);

    int Count() const { return FCount; }
    double Mean(int layer) const;
    // 0 while unknown: no readings yet, no true thickness, or a result
    // outside kMinSpeed..kMaxSpeed.
    double Velocity(int layer) const;
    // The computed value, also when it is out of bounds.
    double RawVelocity(int layer) const { return FVelocity.at(std::size_t(layer)); }
    bool OutOfBounds(int layer) const;
    // "=> %4d m/s" of the velocity shown.
    QString VelocityText(int layer) const;

    // OK: the velocities above 0 become the set's speeds and the entered
    // thicknesses its Thickness values.
    void TakeInto(TZQDiagramData &set) const;

private:
    bool CheckLayerCount(const TZQDiagramData &set, TCheck &check) const;
    bool CheckDeviation(const TZQDiagramData &set, TCheck &check) const;

    std::array<double, kZQLayerCount> FThickness{};
    std::array<double, kZQLayerCount> FSum{};
    std::array<double, kZQLayerCount> FVelocity{};
    int FCount = 0;
    int FFirstCount = 0;
};
