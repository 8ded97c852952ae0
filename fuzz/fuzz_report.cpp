// The report decoder and the sensor table: any bytes the board (or a
// device in its place) may send, one read at a time.
#include "finitesink.h"
#include "hidreport.h"
#include "zintoosc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FiniteSink sink;
    ZintoOSC bridge({&sink});
    // The board's reads are 62 bytes: a longer input is several in a row.
    for (std::size_t at = 0; at < size; at += 62) {
        const std::size_t length = size - at < 62 ? size - at : 62;
        bridge.handle(
            {BoardEvent::Kind::Report, 0, decodeReport(data + at, int(length)), BoardEvent::Clock::now(), {}, 0, {}});
    }
    return 0;
}
