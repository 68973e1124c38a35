#pragma once

#include <QJsonObject>
#include <QVector>

#include <array>

// The sample the simulated ultrasonic sensor sits on: sensor tip, couplant,
// coating layers and substrate. Times in ns, thicknesses in µm, velocities in
// m/s, amplitudes as fractions of full scale (-1..1).
struct TSimLayer
{
    double ThicknessUm = 0;
    double Velocity = 2375;     // the true sound velocity
    double Impedance = 3.0;     // acoustic impedance, MRayl
    double AttenuationDbPerMm = 0;
};

struct TSimSpecimen
{
    double TipTimeNs = 15;      // the echo of the sensor tip ("Y")
    double CouplantTimeNs = 30; // from the tip echo to the coupling echo ("Z")
    double CouplantImpedance = 1.5;
    double SubstrateImpedance = 17.0;
    QVector<TSimLayer> Layers;
    double Noise = 0.0005;      // standard deviation of the added noise
    double FrequencyGHz = 0.15; // carrier of the pulse
    double PulseSigmaNs = 2.0;  // width of its Gaussian envelope
    quint32 Seed = 1;

    static TSimSpecimen FromJson(const QJsonObject &json);
    QJsonObject ToJson() const;
};

// An echo the synthesis puts into the signal.
struct TSimEchoSource
{
    double TimeNs = 0;
    double Amplitude = 0;
};

// Builds the sensor's raw signals from the specimen.
class TEchoSynthesis
{
public:
    static constexpr int SampleCount = 2048;
    static constexpr double BaseSampleNs = 0.2083333; // sample spacing at range 0

    static double SampleSpacing(int range);

    // The echoes of the specimen: tip, coupling echo, one per layer interface
    // and the first multiple echo inside layer 1.
    static QVector<TSimEchoSource> Echoes(const TSimSpecimen &specimen);
    // The measurement signal; shot numbers the measurement (new noise each).
    static QVector<double> MeasurementSignal(const TSimSpecimen &specimen, int range, int shot);
    // The sensor in air: only the tip echo, stronger.
    static QVector<double> ReferenceSignal(const TSimSpecimen &specimen, int range);

private:
    static void AddPulse(QVector<double> &signal, const TSimSpecimen &specimen, double dt, const TSimEchoSource &echo);
    static void AddNoise(QVector<double> &signal, double sigma, quint32 seed);
};
