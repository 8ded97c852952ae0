#pragma once

#include "arduinoupload.h"

// The serial ports of this machine with their USB identifiers.
QList<ArduinoUpload::SerialPort> serialPorts();
