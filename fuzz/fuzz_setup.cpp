// The set-up file reader: what it accepts it writes back in a form that it
// reads again as the same set-up.
#include "setup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Setup setup;
    QString error;
    if (!setup.fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size)), "fuzz", &error))
        return 0;
    Setup again;
    if (!again.fromJson(setup.toJson(), "written", &error) || again != setup)
        std::abort();
    return 0;
}
