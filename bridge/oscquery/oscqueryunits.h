#pragma once

#include <string>

// The OSCQuery unit of a catalogue channel's unit ("cm" -> "distance.cm"),
// or empty where the proposal's vocabulary has none that means exactly the
// same ("g", "°/s", "µT", the GPS's formats): such a unit is said in the
// node's description instead. The one place where the two vocabularies meet.
std::string oscQueryUnit(const std::string &catalogueUnit);
