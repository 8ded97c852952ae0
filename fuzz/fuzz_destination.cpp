// The destination parser (`--to`, the window's destinations): what it
// accepts reads back the same from its own text.
#include "destination.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace zintoboard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Destination destination;
    std::string error;
    if (!parseDestination(std::string(reinterpret_cast<const char *>(data), size), destination, error))
        return 0;
    Destination again;
    if (destination.port < 1 || destination.port > 65535
        || !parseDestination(formatDestination(destination), again, error) || again.host != destination.host
        || again.port != destination.port)
        std::abort();
    return 0;
}
