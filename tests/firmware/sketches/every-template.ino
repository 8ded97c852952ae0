// Every driver template in the layout of a generated sketch; analog-generic.h,
// accelerometer.h and imu-9dof.h each serve two connectors.

#include "Zinto.h"
#include <Wire.h>

namespace ConA0{
    uint8_t connector = 1;
    uint8_t PIN_A = 18;
    uint8_t PIN_B = 18;
    #include "analog-generic.h"
}

namespace ConA2{
    uint8_t connector = 3;
    uint8_t PIN_A = 20;
    uint8_t PIN_B = 20;
    #include "analog-generic.h"
}

namespace ConD2{
    uint8_t connector = 5;
    uint8_t PIN_A = 2;
    uint8_t PIN_B = 3;
    #include "digital-generic.h"
}

namespace ConD4{
    uint8_t connector = 7;
    uint8_t PIN_A = 4;
    uint8_t PIN_B = 5;
    const bool ECHO_BY_INTERRUPT = false;
    #include "us-ranger.h"
}

namespace ConD6{
    uint8_t connector = 9;
    uint8_t PIN_A = 6;
    uint8_t PIN_B = 7;
    #include "dummy.h"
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

namespace ConI2C3{
    uint8_t connector = 14;
    uint8_t PIN_A = 2;
    uint8_t PIN_B = 3;
    #include "accelerometer.h"
}

namespace ConI2C4{
    uint8_t connector = 15;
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
    Zinto.configSensor(ConA0::connector, "Sound", "f");
    ConA0::setup();
    Zinto.configSensor(ConA2::connector, "Light", "f");
    ConA2::setup();
    Zinto.configSensor(ConD2::connector, "Button", "b");
    ConD2::setup();
    Zinto.configSensor(ConD4::connector, "US Ranger", "b");
    ConD4::setup();
    Zinto.configSensor(ConD6::connector, "Dummy", "fff");
    ConD6::setup();
    Zinto.configSensor(ConI2C1::connector, "Accelerometer", "fff");
    ConI2C1::setup();
    Zinto.configSensor(ConI2C2::connector, "IMU", "fffffffff");
    ConI2C2::setup();
    Zinto.configSensor(ConI2C3::connector, "Accelerometer", "fff");
    ConI2C3::setup();
    Zinto.configSensor(ConI2C4::connector, "IMU", "fffffffff");
    ConI2C4::setup();
    Zinto.configSensor(ConUART::connector, "GPS", "fff");
    ConUART::setup();
}

void loop() {
    ConA0::loop();
    ConA2::loop();
    ConD2::loop();
    ConD4::loop();
    ConD6::loop();
    ConI2C1::loop();
    ConI2C2::loop();
    ConI2C3::loop();
    ConI2C4::loop();
    ConUART::loop();
    Zinto.flush();
    Zinto.pace(10000);
}
