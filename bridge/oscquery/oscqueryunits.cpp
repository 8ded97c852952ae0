#include "oscqueryunits.h"

#include <map>

std::string oscQueryUnit(const std::string &catalogueUnit)
{
    // Degrees per second is a speed of turning, not an angle: no entry.
    static const std::map<std::string, std::string> units = {
        {"m", "distance.m"},
        {"cm", "distance.cm"},
        {"mm", "distance.mm"},
        {"\u00b0", "angle.degree"},
        {"rad", "angle.radian"},
    };
    const auto found = units.find(catalogueUnit);
    return found == units.end() ? std::string() : found->second;
}
