// Notes come from other programs and word processors: reading any bytes as
// rich text must never crash, and what the writer makes of the result must
// read back to the same text and formats.
#include "present/RtfPlainText.h"
#include "present/RtfReader.h"
#include "present/RtfWriter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const TRtfReadResult read = TRtfReader::Read(input);
    (void)RichTextLines(read.Text);
    const TRtfReadResult again = TRtfReader::Read(TRtfWriter::Write(read.Text));
    if (!again.Ok() || !(again.Text == read.Text))
        std::abort();
    return 0;
}
