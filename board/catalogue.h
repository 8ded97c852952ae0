#pragma once

#include "connectors.h"

#include <string>
#include <vector>

namespace zintoboard {

// One value a module's driver writes, with the range it naturally spans
// (the default input range of the conditioning).
struct Channel
{
    std::string name; // "x", "distance", "latitude"
    std::string unit; // "g", "cm", "" for a plain reading
    double low = 0.0;
    double high = 0.0;
};

// One sensor module of the catalogue.
struct Module
{
    std::string code;      // file name of the firmware driver template
    Kind kind = Kind::Analog;
    std::string letters;   // one value letter per channel ("f", "b", ...)
    std::string name;      // display name, unique within the catalogue
    std::string shortname; // name in generated code and connector names
    std::vector<Channel> channels;
};

// The catalogue document (core/xml/modules.xml) as the library reads it:
//   <modules><device>
//     <code>…</code> <type>analog|digital|i2c|uart</type> <channels>letters</channels>
//     <name>…</name> <shortname>…</shortname> [<output>…</output>]
//     <channel name="…" unit="…" low="…" high="…"/> one per letter
//   </device>…</modules>
// Any other structure is refused. On failure returns false and sets error
// to one line naming the fault and its device.
bool readCatalogue(const std::string &text, std::vector<Module> &modules, std::string &error);

// The shipped catalogue, built into the library and read on first use.
const std::vector<Module> &catalogue();

// The module with this display name (any case), or null.
const Module *moduleForName(const std::string &name);

// The module of this kind with this short name (any case), or null: what a
// connector and the short name its sensor announces tell of the module.
const Module *moduleFor(Kind kind, const std::string &shortname);

// The name a connector holding no module shows in selections and set-up files.
constexpr const char *noDevice = "No Device";

// Whether a selection names a module: anything but noDevice (any case).
bool isDevice(const std::string &selection);

} // namespace zintoboard
