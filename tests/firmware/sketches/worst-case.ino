// The largest sketch a user can program: every connector used except two I2C
// ones, since the configurator refuses the same module on two I2C connectors.

#include "Zinto.h"
#include <Wire.h>

namespace ConA0{
    uint8_t connector = 1;
    uint8_t PIN_A = 18;
    uint8_t PIN_B = 18;
    #include "analog-generic.h"
}

namespace ConA1{
    uint8_t connector = 2;
    uint8_t PIN_A = 19;
    uint8_t PIN_B = 19;
    #include "analog-generic.h"
}

namespace ConA2{
    uint8_t connector = 3;
    uint8_t PIN_A = 20;
    uint8_t PIN_B = 20;
    #include "analog-generic.h"
}

namespace ConA3{
    uint8_t connector = 4;
    uint8_t PIN_A = 21;
    uint8_t PIN_B = 21;
    #include "analog-generic.h"
}

namespace ConD2{
    uint8_t connector = 5;
    uint8_t PIN_A = 2;
    uint8_t PIN_B = 3;
    #include "digital-generic.h"
}

namespace ConD3{
    uint8_t connector = 6;
    uint8_t PIN_A = 3;
    uint8_t PIN_B = 4;
    const bool ECHO_BY_INTERRUPT = false;
    #include "us-ranger.h"
}

namespace ConD4{
    uint8_t connector = 7;
    uint8_t PIN_A = 4;
    uint8_t PIN_B = 5;
    #include "digital-generic.h"
}

namespace ConD5{
    uint8_t connector = 8;
    uint8_t PIN_A = 5;
    uint8_t PIN_B = 6;
    #include "digital-generic.h"
}

namespace ConD6{
    uint8_t connector = 9;
    uint8_t PIN_A = 6;
    uint8_t PIN_B = 7;
    #include "digital-generic.h"
}

namespace ConD7{
    uint8_t connector = 10;
    uint8_t PIN_A = 7;
    uint8_t PIN_B = 8;
    #include "digital-generic.h"
}

namespace ConD8{
    uint8_t connector = 11;
    uint8_t PIN_A = 8;
    uint8_t PIN_B = 9;
    #include "digital-generic.h"
}

namespace ConI2C1{
    uint8_t connector = 12;
    uint8_t PIN_A = 2;
    uint8_t PIN_B = 3;
    #include "accelerometer.h"
}

namespace ConI2C2{
    uint8_t connector = 13;
    uint8_t PIN_A = 2;
    uint8_t PIN_B = 3;
    #include "imu-9dof.h"
}

namespace ConUART{
    uint8_t connector = 16;
    uint8_t PIN_A = 0;
    uint8_t PIN_B = 1;
    #include "gps.h"
}

void setup() {
    Zinto.begin();
    Zinto.configSensor(ConA0::connector, "IR-Reflective", "f");
    ConA0::setup();
    Zinto.configSensor(ConA1::connector, "Temperature", "f");
    ConA1::setup();
    Zinto.configSensor(ConA2::connector, "Electricity", "f");
    ConA2::setup();
    Zinto.configSensor(ConA3::connector, "UV-Proximity", "f");
    ConA3::setup();
    Zinto.configSensor(ConD2::connector, "Interrupter", "b");
    ConD2::setup();
    Zinto.configSensor(ConD3::connector, "US Ranger", "b");
    ConD3::setup();
    Zinto.configSensor(ConD4::connector, "Collision", "b");
    ConD4::setup();
    Zinto.configSensor(ConD5::connector, "Magnetic", "b");
    ConD5::setup();
    Zinto.configSensor(ConD6::connector, "Button", "b");
    ConD6::setup();
    Zinto.configSensor(ConD7::connector, "Motion", "b");
    ConD7::setup();
    Zinto.configSensor(ConD8::connector, "Touch", "b");
    ConD8::setup();
    Zinto.configSensor(ConI2C1::connector, "Accelerometer", "fff");
    ConI2C1::setup();
    Zinto.configSensor(ConI2C2::connector, "IMU", "fffffffff");
    ConI2C2::setup();
    Zinto.configSensor(ConUART::connector, "GPS", "fff");
    ConUART::setup();
}

void loop() {
    ConA0::loop();
    ConA1::loop();
    ConA2::loop();
    ConA3::loop();
    ConD2::loop();
    ConD3::loop();
    ConD4::loop();
    ConD5::loop();
    ConD6::loop();
    ConD7::loop();
    ConD8::loop();
    ConI2C1::loop();
    ConI2C2::loop();
    ConUART::loop();
    Zinto.flush();
    Zinto.pace(10000);
}
