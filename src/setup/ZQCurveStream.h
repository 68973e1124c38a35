#pragma once

#include <QByteArray>
#include <QVector>

#include <array>

// Decodes the sensor's compressed curve stream. The stream is a sequence of
// samples, each a header byte, a one- or two-byte value and optional echo
// markers; it arrives split over several replies, so the decoder keeps its
// state between pieces.
//
// Header bits: 0 the sample is valid, 1 advance to the next sample
// afterwards, 2 subtract, 3 add, 5 absolute value, 6 markers follow; bit 4 or
// 5 makes the value two bytes (high byte first). A marker is three bytes (a
// byte D and two unused ones); it gives the current sample index to the next
// echo record; D bit 7 announces another marker.
class TZQCurveStreamDecoder
{
public:
    static constexpr int MaxSamples = 2048;
    static constexpr int MaxMarkers = 10;
    static constexpr double MissingSample = -999;

    // gain divides the samples (limited to 1..8 by the caller; anything not
    // above 0 counts as 1).
    explicit TZQCurveStreamDecoder(double gain = 1);

    void Feed(const QByteArray &bytes);
    void Feed(const quint8 *bytes, int count);

    // Samples decoded, at most MaxSamples.
    int Count() const { return std::min(FCounter, MaxSamples); }
    const std::array<double, MaxSamples> &Samples() const { return FSamples; }
    // Sample indices of the echo records 1.. in marker order, at most MaxMarkers.
    const QVector<int> &Markers() const { return FMarkers; }
    // The stream held more samples or markers than the tables: the rest was dropped.
    bool Overflow() const { return FCounter > MaxSamples || FMarkerOverflow; }

private:
    enum TState { stHeader, stValue, stMarker };
    void Apply();

    double FGain;
    TState FState = stHeader;
    quint8 FHeader = 0;
    int FValueBytes = 0;
    quint16 FValue = 0;
    int FMarkerByte = 0;
    bool FMoreMarkers = false;
    quint16 FRunning = 0; // R, 16 bits
    int FCounter = 0;
    bool FMarkerOverflow = false;
    std::array<double, MaxSamples> FSamples{};
    QVector<int> FMarkers;
};

// The whole stream at once.
struct TZQDecodedCurve
{
    QVector<double> Samples;
    QVector<int> Markers;
    bool Overflow = false;
};
TZQDecodedCurve DecodeCurveStream(const QByteArray &stream, double gain);
