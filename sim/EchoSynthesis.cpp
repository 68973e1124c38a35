/*
 * Builds simulated sensor signals from a layered specimen. FromJson and ToJson read and write the
 * specimen; Echoes turns it into echo times and amplitudes from the impedance steps, the
 * attenuation and the travel time of each layer. MeasurementSignal places a Gaussian-windowed
 * cosine pulse for each echo on a fixed-length grid whose spacing depends on the range, adds
 * seeded noise and clamps to [-1, 0.999999999]. ReferenceSignal does the same with only the tip
 * echo in air.
 */
#include "EchoSynthesis.h"

#include <QJsonArray>

#include <cmath>
#include <random>

namespace {

constexpr double TipAmplitudeInCouplant = -0.6;
constexpr double TipAmplitudeInAir = -0.9;
constexpr double TransmissionScale = 0.9; // what reaches the couplant from the tip

double Reflection(double from, double to)
{
    // Normal-incidence reflection coefficient, negative when the second medium has the lower
    // impedance; e.g. from 1.5 to 3.0 gives 1.5 / 4.5 ≈ 0.333.
    return (to - from) / (to + from);
}

double Attenuation(const TSimLayer &layer)
{
    // round trip through the layer
    const double db = layer.AttenuationDbPerMm * 2.0 * layer.ThicknessUm / 1000.0;
    return std::pow(10.0, -db / 20.0);
}

} // namespace

TSimSpecimen TSimSpecimen::FromJson(const QJsonObject &json)
{
    TSimSpecimen s;
    s.TipTimeNs = json.value(QStringLiteral("tipTime")).toDouble(s.TipTimeNs);
    s.CouplantTimeNs = json.value(QStringLiteral("couplantTime")).toDouble(s.CouplantTimeNs);
    s.CouplantImpedance = json.value(QStringLiteral("couplantImpedance")).toDouble(s.CouplantImpedance);
    s.SubstrateImpedance = json.value(QStringLiteral("substrateImpedance")).toDouble(s.SubstrateImpedance);
    s.Noise = json.value(QStringLiteral("noise")).toDouble(s.Noise);
    s.FrequencyGHz = json.value(QStringLiteral("frequencyGHz")).toDouble(s.FrequencyGHz);
    s.PulseSigmaNs = json.value(QStringLiteral("pulseSigma")).toDouble(s.PulseSigmaNs);
    s.Seed = quint32(json.value(QStringLiteral("seed")).toInt(int(s.Seed)));
    for (const QJsonValue &value : json.value(QStringLiteral("layers")).toArray()) {
        const QJsonObject o = value.toObject();
        TSimLayer layer;
        layer.ThicknessUm = o.value(QStringLiteral("thickness")).toDouble();
        layer.Velocity = o.value(QStringLiteral("velocity")).toDouble(layer.Velocity);
        layer.Impedance = o.value(QStringLiteral("impedance")).toDouble(layer.Impedance);
        layer.AttenuationDbPerMm = o.value(QStringLiteral("attenuation")).toDouble(0);
        // Layers with non-positive thickness, velocity or impedance are dropped, so Layers may
        // hold fewer entries than the JSON array.
        if (layer.ThicknessUm > 0 && layer.Velocity > 0 && layer.Impedance > 0)
            s.Layers.append(layer);
    }
    return s;
}

QJsonObject TSimSpecimen::ToJson() const
{
    QJsonArray layers;
    for (const TSimLayer &layer : Layers)
        layers.append(QJsonObject{{QStringLiteral("thickness"), layer.ThicknessUm},
                                  {QStringLiteral("velocity"), layer.Velocity},
                                  {QStringLiteral("impedance"), layer.Impedance},
                                  {QStringLiteral("attenuation"), layer.AttenuationDbPerMm}});
    return {{QStringLiteral("tipTime"), TipTimeNs},
            {QStringLiteral("couplantTime"), CouplantTimeNs},
            {QStringLiteral("couplantImpedance"), CouplantImpedance},
            {QStringLiteral("substrateImpedance"), SubstrateImpedance},
            {QStringLiteral("noise"), Noise},
            {QStringLiteral("frequencyGHz"), FrequencyGHz},
            {QStringLiteral("pulseSigma"), PulseSigmaNs},
            {QStringLiteral("seed"), int(Seed)},
            {QStringLiteral("layers"), layers}};
}

double TEchoSynthesis::SampleSpacing(int range)
{
    // Each range step doubles the spacing; range is clamped to 0..4, so the factor runs from 1 to
    // 16.
    return BaseSampleNs * double(1 << std::clamp(range, 0, 4));
}

QVector<TSimEchoSource> TEchoSynthesis::Echoes(const TSimSpecimen &s)
{
    QVector<TSimEchoSource> echoes;
    echoes.append({s.TipTimeNs, TipAmplitudeInCouplant});
    if (s.Layers.isEmpty())
        return echoes;
    const double zCoupling = Reflection(s.CouplantImpedance, s.Layers[0].Impedance);
    double t = s.TipTimeNs + s.CouplantTimeNs;
    echoes.append({t, TransmissionScale * zCoupling});
    // Only the part not reflected at the couplant passes into layer 1: 1 − r² of it.
    double transmitted = TransmissionScale * (1 - zCoupling * zCoupling);
    for (int k = 0; k < s.Layers.size(); ++k) {
        const TSimLayer &layer = s.Layers[k];
        const double below = k + 1 < s.Layers.size() ? s.Layers[k + 1].Impedance : s.SubstrateImpedance;
        const double r = Reflection(layer.Impedance, below);
        transmitted *= Attenuation(layer);
        // Round trip in ns: 2000 × µm ÷ m/s; e.g. 50 µm at 2000 m/s gives 50 ns.
        const double layerTime = 2000.0 * layer.ThicknessUm / layer.Velocity;
        t += layerTime;
        echoes.append({t, transmitted * r});
        if (k == 0) {
            // once more through layer 1: reflected at its top (from inside) and bottom
            const double multiple = transmitted * r * (-zCoupling) * r * Attenuation(layer);
            echoes.append({t + layerTime, multiple});
        }
        // Each interface passes on 1 − r² of the amplitude to the layers below.
        transmitted *= 1 - r * r;
    }
    return echoes;
}

void TEchoSynthesis::AddPulse(QVector<double> &signal, const TSimSpecimen &s, double dt, const TSimEchoSource &echo)
{
    // The pulse is computed only within five sigma of its centre, clipped to the signal's ends.
    const double reach = 5 * s.PulseSigmaNs;
    const int first = std::max(0, int(std::floor((echo.TimeNs - reach) / dt)));
    const int last = std::min(int(signal.size()) - 1, int(std::ceil((echo.TimeNs + reach) / dt)));
    const double omega = 2 * M_PI * s.FrequencyGHz;
    for (int i = first; i <= last; ++i) {
        const double u = i * dt - echo.TimeNs;
        signal[i] += echo.Amplitude * std::exp(-u * u / (2 * s.PulseSigmaNs * s.PulseSigmaNs)) * std::cos(omega * u);
    }
}

void TEchoSynthesis::AddNoise(QVector<double> &signal, double sigma, quint32 seed)
{
    if (sigma <= 0)
        return;
    // A fixed seed gives the same noise for the same seed on every run.
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (double &v : signal)
        v += noise(generator);
}

QVector<double> TEchoSynthesis::MeasurementSignal(const TSimSpecimen &s, int range, int shot)
{
    QVector<double> signal(SampleCount, 0.0);
    const double dt = SampleSpacing(range);
    for (const TSimEchoSource &echo : Echoes(s))
        AddPulse(signal, s, dt, echo);
    // The shot number varies the noise between measurements of one specimen while keeping each
    // shot repeatable; the reference uses a different multiplier.
    AddNoise(signal, s.Noise, s.Seed * 7919u + quint32(shot));
    for (double &v : signal)
        v = std::clamp(v, -1.0, 0.999999999);
    return signal;
}

QVector<double> TEchoSynthesis::ReferenceSignal(const TSimSpecimen &s, int range)
{
    QVector<double> signal(SampleCount, 0.0);
    AddPulse(signal, s, SampleSpacing(range), {s.TipTimeNs, TipAmplitudeInAir});
    AddNoise(signal, s.Noise, s.Seed * 104729u);
    for (double &v : signal)
        v = std::clamp(v, -1.0, 0.999999999);
    return signal;
}
