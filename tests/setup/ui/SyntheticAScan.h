#pragma once

#include "store/ultrasonic/ZQDiagramData.h"

#include <cmath>
#include <numbers>

// A believable parameter set after a measurement of two layers (60 µm at
// 2375 m/s, 40 µm at 2500 m/s) behind a coupling echo at 60 ns: echoes as
// short pulses under an envelope, a little fixed noise, a run of invalid
// samples, domains of every kind and a discarded echo.
inline TZQDiagramData SyntheticAScan()
{
    TZQDiagramData d;
    d.Reset(QStringLiteral("0.96B186"));
    d.Name = QStringLiteral("Two layers");
    d.User = QStringLiteral("Anna");
    d.Text = QStringLiteral("Primer and top coat\r\non steel");
    d.Range = 0; // 423 ns with this sensor version
    d.Speed[0] = 2375;
    d.Speed[1] = 2500;
    d.Material[0] = QStringLiteral("Primer");
    d.Material[1] = QStringLiteral("Top coat");
    d.CouplingEcho = 60;
    d.CouplingFactor = 0.82;
    d.ReadingCounter = 2;
    d.Reading[0] = 60;
    d.Reading[1] = 40;
    d.ClipMode = 1;
    d.PosGlobalClip = 4;
    d.NegGlobalClip = -4;
    d.Clip[0] = {false, true, 30, 12};
    d.Clip[1] = {true, true, 75, -10};
    d.Rest[0] = {160, 18, true};
    d.Rest[1] = {230, 0, true};
    d.LayerMax = 2;
    d.Exp[0] = {45, 75, true};
    d.Exp[1] = {25, 55, true};

    const double layer1 = d.CouplingEcho + 60 * 2000 / 2375.0;
    const double layer2 = layer1 + 40 * 2000 / 2500.0;
    struct TPulse { double time, amplitude; };
    const TPulse pulses[] = {{18, 35}, {60, 72}, {layer1, -48}, {layer2, 33}, {205, 9}};
    d.EchoCounter = 5;
    d.Echo[0] = {35, 18, 0, kZQEchoUsed};
    d.Echo[1] = {72, 60, 0, kZQEchoUsed};
    d.Echo[2] = {-48, layer1, 0, kZQEchoUsed};
    d.Echo[3] = {33, layer2, 0, kZQEchoUsed};
    d.Echo[4] = {9, 205, 0, 2}; // discarded by the blocked domains
    d.XMin = 45;
    d.XMax = layer2 + 15;
    d.YMin = -48;
    d.YMax = 72;
    d.AmplMax = 72;

    const int count = 2030;
    const double rangeEnd = d.RangeEnd();
    d.DiagramCounter = count;
    d.ReferenceCounter = count;
    unsigned noise = 12345;
    for (int i = 0; i < count; ++i) {
        const double t = rangeEnd * i / count;
        double value = 0, reference = 0;
        for (const TPulse &p : pulses) {
            const double envelope = std::exp(-std::pow((t - p.time) / 6.0, 2));
            const double wave = envelope * std::cos(2 * std::numbers::pi * 0.12 * (t - p.time));
            value += p.amplitude * wave;
            if (&p == &pulses[0])
                reference += p.amplitude * 1.1 * wave;
        }
        noise = noise * 1103515245u + 12345u;
        value += (int(noise >> 16 & 0xFF) - 128) / 100.0;
        d.Diagram[std::size_t(i)] = value;
        d.Reference[std::size_t(i)] = reference;
    }
    for (int i = 1500; i < 1540; ++i)
        d.Diagram[std::size_t(i)] = -999;
    for (std::size_t k = 2; k < 5; ++k)
        d.Echo[k].ArrayPos = int(std::lround(d.Echo[k].Position * count / rangeEnd));
    return d;
}
