// The window's reader of the bridge's status stream: any bytes, delivered in
// two pieces cut where the first byte says, as a pipe may cut them.
#include "statusreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int cut = data[0] % (bytes.size() + 1);
    StatusReader stream;
    stream.feed(bytes.left(cut));
    stream.feed(bytes.mid(cut));
    return 0;
}
