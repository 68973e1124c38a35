/*
 * Decodes the curve stream byte by byte with a three-state machine: a header byte, then one or two
 * value bytes, then optional three-byte markers. Apply runs once per finished sample. It updates
 * the 16-bit running value, stores the scaled sample, advances the counter and returns the machine
 * to the header state. All state lives in members, so Feed accepts any split of the stream;
 * DecodeCurveStream feeds it in one piece and copies the results out.
 */
#include "ZQCurveStream.h"

namespace {

enum : quint8 {
    hbValid = 0x01,
    hbAdvance = 0x02,
    hbSubtract = 0x04,
    hbAdd = 0x08,
    hbWide = 0x10,
    hbAbsolute = 0x20,
    hbMarkers = 0x40,
};

constexpr int MarkerLength = 3;

} // namespace

TZQCurveStreamDecoder::TZQCurveStreamDecoder(double gain) : FGain(gain > 0 ? gain : 1)
{
}

void TZQCurveStreamDecoder::Feed(const QByteArray &bytes)
{
    Feed(reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()));
}

void TZQCurveStreamDecoder::Feed(const quint8 *bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        const quint8 b = bytes[i];
        switch (FState) {
        case stHeader:
            FHeader = b;
            FValue = 0;
            // Wide or absolute values take two bytes, high byte first: bytes 0x01 0x2C give 300.
            FValueBytes = (b & (hbWide | hbAbsolute)) ? 2 : 1;
            FState = stValue;
            break;
        case stValue:
            FValue = quint16(FValue << 8 | b);
            if (--FValueBytes > 0)
                break;
            if (FHeader & hbMarkers) {
                FMarkerByte = 0;
                FState = stMarker;
            } else {
                Apply();
            }
            break;
        case stMarker:
            // Only the first byte of each marker carries the "more markers" bit; the other two are
            // counted and skipped.
            if (FMarkerByte == 0)
                FMoreMarkers = b & 0x80;
            if (++FMarkerByte < MarkerLength)
                break;
            // Each marker records FCounter, the index this sample is stored at. Markers beyond
            // MaxMarkers only set the overflow flag.
            if (FMarkers.size() < MaxMarkers)
                FMarkers.append(FCounter);
            else
                FMarkerOverflow = true;
            FMarkerByte = 0;
            if (!FMoreMarkers)
                Apply();
            break;
        }
    }
}

void TZQCurveStreamDecoder::Apply()
{
    FState = stHeader;
    // Absolute takes precedence over subtract, and subtract over add; a header with none of them
    // keeps R. The arithmetic wraps at 16 bits.
    if (FHeader & hbAbsolute)
        FRunning = FValue;
    else if (FHeader & hbSubtract)
        FRunning = quint16(FRunning - FValue);
    else if (FHeader & hbAdd)
        FRunning = quint16(FRunning + FValue);
    if (FCounter < MaxSamples)
        FSamples[size_t(FCounter)] = (FHeader & hbValid) ? (1000 - qint16(FRunning)) / 10.0 / FGain : MissingSample;
    // A sample without hbAdvance is overwritten by the next sample at the same index.
    if ((FHeader & hbAdvance) && FCounter <= MaxSamples)
        ++FCounter; // stops one past the table, which marks the overflow
}

TZQDecodedCurve DecodeCurveStream(const QByteArray &stream, double gain)
{
    TZQCurveStreamDecoder decoder(gain);
    decoder.Feed(stream);
    TZQDecodedCurve curve;
    // Count is capped at MaxSamples, so the copy stays within the table.
    curve.Samples = QVector<double>(decoder.Samples().begin(), decoder.Samples().begin() + decoder.Count());
    curve.Markers = decoder.Markers();
    curve.Overflow = decoder.Overflow();
    return curve;
}
