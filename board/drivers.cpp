/*
 * Looks up a driver by its exact file name; an unknown one yields a static empty entry.
 */
#include "drivers.h"

namespace zintoboard {

const Driver &driverFor(const std::string &file)
{
    static constexpr Driver none{"", 0, 0, false, false, SimulatedKind::None};
    for (const Driver &driver : drivers)
        if (file == driver.file)
            return driver;
    return none;
}

} // namespace zintoboard
