#pragma once

// Sixteen connectors, every one used, for benchmarks with --simulate: four
// analog, seven digital, four accelerometers, the GPS: 26 values, three
// reports a pass.
inline const char *const fullSelection[] = {
    "A0=Sound Sensor", "A1=Light Sensor", "A2=Rotary Angle Sensor", "A3=Temperature Sensor", "D2=Button", "D3=Touch",
    "D4=Switch", "D5=Tilt", "D6=PIR Motion Sensor", "D7=Hall Sensor", "D8=Button",
    "I2C1=3-Axis Digital Accelerometer (1.5g)", "I2C2=3-Axis Digital Accelerometer (1.5g)",
    "I2C3=3-Axis Digital Accelerometer (1.5g)", "I2C4=3-Axis Digital Accelerometer (1.5g)", "UART=GPS"};
