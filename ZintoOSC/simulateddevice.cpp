/*
 * Answers each request for a simulated board with null and a fixed error text.
 */
#include "simulateddevice.h"

std::unique_ptr<HidDevice> makeSimulatedDevice(const std::vector<std::pair<std::string, std::string>> &, int,
                                               std::string &error)
{
    error = "simulated board not available";
    return nullptr;
}
