// The sensor's curve stream from anywhere: decoded whole and in pieces, the
// same result, never more than the tables hold.
#include "setup/ZQCurveStream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes set the gain (1 to 8) and the slice length (1 to 64), so one input also
    // varies scaling and chunking; the remaining bytes are the stream.
    const double gain = 1 + data[0] % 8;
    const int piece = 1 + data[1] % 64;
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    TZQCurveStreamDecoder whole(gain);
    whole.Feed(stream);
    TZQCurveStreamDecoder pieces(gain);
    // The same bytes in slices of piece bytes; the last slice may be shorter.
    for (qsizetype at = 0; at < stream.size(); at += piece)
        pieces.Feed(stream.mid(at, piece));

    // Whole and sliced decoding must agree on count, markers and overflow, which fails if state
    // carried between Feed calls loses anything at a split, and the tables may never exceed
    // MaxSamples or MaxMarkers.
    if (whole.Count() > TZQCurveStreamDecoder::MaxSamples || whole.Markers().size() > TZQCurveStreamDecoder::MaxMarkers
        || whole.Count() != pieces.Count() || whole.Markers() != pieces.Markers() || whole.Overflow() != pieces.Overflow())
        __builtin_trap();
    for (int i = 0; i < whole.Count(); ++i)
        if (!std::isfinite(whole.Samples()[size_t(i)]) || whole.Samples()[size_t(i)] != pieces.Samples()[size_t(i)])
            __builtin_trap();
    return 0;
}
