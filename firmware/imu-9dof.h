// 9-axis inertial unit: an MPU-6050 motion sensor with the MPU-9150's
// magnetometer behind it. Acceleration in g (value IDs 0 to 2), rotation in
// degrees per second (3 to 5) and magnetic field in microtesla (6 to 8).
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.
//
// Nothing is written while the motion sensor or its magnetometer does not
// answer, and nothing before the first magnetometer reading, so that no
// made-up reading reaches the music software; the initialisation is tried
// again every RETRY_MS, and the unit reports again as soon as it answers.

const uint8_t MPU6050_DEFAULT_ADDRESS = 0x68;
const uint8_t MPU6050_RA_ACCEL_XOUT_H = 0x3B;
const uint8_t MPU6050_RA_PWR_MGMT_1 = 0x6B;
const uint8_t MPU6050_PWR1_SLEEP_BIT = 6;
const uint8_t MPU6050_PWR1_CLKSEL_BIT = 2;
const uint8_t MPU6050_PWR1_CLKSEL_LENGTH = 3;
const uint8_t MPU6050_RA_GYRO_CONFIG = 0x1B;
const uint8_t MPU6050_GCONFIG_FS_SEL_BIT = 4;
const uint8_t MPU6050_GCONFIG_FS_SEL_LENGTH = 2;
const uint8_t MPU6050_RA_ACCEL_CONFIG = 0x1C;
const uint8_t MPU6050_ACONFIG_AFS_SEL_BIT = 4;
const uint8_t MPU6050_ACONFIG_AFS_SEL_LENGTH = 2;
const uint8_t MPU6050_RA_INT_PIN_CFG = 0x37;
const uint8_t MPU9150_RA_MAG_ADDRESS = 0x0C;
const uint8_t MPU9150_RA_MAG_XOUT_L = 0x03;
const uint8_t MPU9150_RA_MAG_CNTL = 0x0A;
const uint8_t MPU6050_CLOCK_PLL_XGYRO = 0x01;
const uint8_t MPU6050_GYRO_FS_2000 = 0x03;
const uint8_t MPU6050_ACCEL_FS_16 = 0x03;
const uint16_t I2CdevreadTimeout = 1000;  // ms
const unsigned long RETRY_MS = 500;

uint8_t devAddr;
uint8_t buffer[14];
int16_t ax, ay, az, gx, gy, gz, mx, my, mz;
float Axyz[3], Gxyz[3], Mxyz[3];
bool present = false;
bool compassRead = false;   // Mxyz holds a reading
long compassStart = -1;     // millis() when the measurement started; -1 idle
unsigned long lastTry = 0;  // millis() of the last initialisation

// Returns the number of bytes read, or -1 when the time-out passed with bytes
// missing. Each request of at most one Wire buffer starts at its own register.
int8_t I2CdevreadBytes(uint8_t device, uint8_t reg, uint8_t length, uint8_t *data,
                       uint16_t timeout = I2CdevreadTimeout)
{
    unsigned long start = millis();
    uint8_t count = 0;
    bool timedOut = false;
    while (count < length && !timedOut) {
        uint8_t chunk = length - count;
        if (chunk > BUFFER_LENGTH) {
            chunk = BUFFER_LENGTH;
        }
        Wire.beginTransmission(device);
        Wire.write((uint8_t)(reg + count));
        if (Wire.endTransmission() != 0) {
            break;
        }
        Wire.requestFrom(device, chunk);
        if (Wire.available() == 0) {
            break;
        }
        while (Wire.available() > 0 && count < length) {
            data[count++] = Wire.read();
        }
        timedOut = millis() - start >= timeout;
    }
    if (timedOut && count < length) {
        return -1;
    }
    return count;
}

int8_t I2CdevreadByte(uint8_t device, uint8_t reg, uint8_t *data)
{
    return I2CdevreadBytes(device, reg, 1, data);
}

bool I2CdevwriteBytes(uint8_t device, uint8_t reg, uint8_t length, const uint8_t *data)
{
    Wire.beginTransmission(device);
    Wire.write(reg);
    for (uint8_t i = 0; i < length; i++) {
        Wire.write(data[i]);
    }
    return Wire.endTransmission() == 0;
}

bool I2CdevwriteByte(uint8_t device, uint8_t reg, uint8_t data)
{
    return I2CdevwriteBytes(device, reg, 1, &data);
}

// Replaces the field of `length` bits whose highest bit is bitStart. A
// register that cannot be read is left alone rather than overwritten.
bool I2CdevwriteBits(uint8_t device, uint8_t reg, uint8_t bitStart, uint8_t length, uint8_t data)
{
    uint8_t value;
    if (I2CdevreadByte(device, reg, &value) != 1) {
        return false;
    }
    uint8_t shift = bitStart - length + 1;
    uint8_t mask = ((1 << length) - 1) << shift;
    value = (value & ~mask) | ((data << shift) & mask);
    return I2CdevwriteByte(device, reg, value);
}

bool I2CdevwriteBit(uint8_t device, uint8_t reg, uint8_t bitNum, bool data)
{
    return I2CdevwriteBits(device, reg, bitNum, 1, data ? 1 : 0);
}

void MPU6050()
{
    devAddr = MPU6050_DEFAULT_ADDRESS;
}

// Stops at the first register that cannot be set: a device that does not
// answer costs one transaction, not eight.
bool MPU6050initialize()
{
    lastTry = millis();
    return I2CdevwriteBits(devAddr, MPU6050_RA_PWR_MGMT_1, MPU6050_PWR1_CLKSEL_BIT,
                           MPU6050_PWR1_CLKSEL_LENGTH, MPU6050_CLOCK_PLL_XGYRO)
           && I2CdevwriteBits(devAddr, MPU6050_RA_GYRO_CONFIG, MPU6050_GCONFIG_FS_SEL_BIT,
                              MPU6050_GCONFIG_FS_SEL_LENGTH, MPU6050_GYRO_FS_2000)
           && I2CdevwriteBits(devAddr, MPU6050_RA_ACCEL_CONFIG, MPU6050_ACONFIG_AFS_SEL_BIT,
                              MPU6050_ACONFIG_AFS_SEL_LENGTH, MPU6050_ACCEL_FS_16)
           && I2CdevwriteBit(devAddr, MPU6050_RA_PWR_MGMT_1, MPU6050_PWR1_SLEEP_BIT, false);
}

int16_t bigEndian(uint8_t index)
{
    return (int16_t)((buffer[index] << 8) | buffer[index + 1]);
}

int16_t littleEndian(uint8_t index)
{
    return (int16_t)((buffer[index + 1] << 8) | buffer[index]);
}

bool MPU6050getMotion6(int16_t *ax, int16_t *ay, int16_t *az, int16_t *gx, int16_t *gy, int16_t *gz)
{
    if (I2CdevreadBytes(devAddr, MPU6050_RA_ACCEL_XOUT_H, 14, buffer) != 14) {
        return false;
    }
    *ax = bigEndian(0);
    *ay = bigEndian(2);
    *az = bigEndian(4);
    // Bytes 6 and 7 hold the temperature.
    *gx = bigEndian(8);
    *gy = bigEndian(10);
    *gz = bigEndian(12);
    return true;
}

// Scaled in float: on the AVR an int is 16 bits, and raw * 2000 would overflow.
bool getAccelGyro_Data()
{
    if (!MPU6050getMotion6(&ax, &ay, &az, &gx, &gy, &gz)) {
        return false;
    }
    Axyz[0] = (float)ax * 16 / 32768;  // +-16 g
    Axyz[1] = (float)ay * 16 / 32768;
    Axyz[2] = (float)az * 16 / 32768;
    Gxyz[0] = (float)gx * 2000 / 32768;  // +-2000 degrees per second
    Gxyz[1] = (float)gy * 2000 / 32768;
    Gxyz[2] = (float)gz * 2000 / 32768;
    return true;
}

// A measurement is started on one pass and read on the first pass more than
// 10 ms later; in between Mxyz keeps the previous reading. False when the
// magnetometer does not answer.
bool getCompass_Data()
{
    if (compassStart == -1) {
        if (!I2CdevwriteByte(devAddr, MPU6050_RA_INT_PIN_CFG, 0x02)  // bypass: magnetometer on the bus
            || !I2CdevwriteByte(MPU9150_RA_MAG_ADDRESS, MPU9150_RA_MAG_CNTL, 0x01)) {  // one measurement
            return false;
        }
        compassStart = millis();
    }
    if (millis() - compassStart > 10) {
        compassStart = -1;
        if (I2CdevreadBytes(MPU9150_RA_MAG_ADDRESS, MPU9150_RA_MAG_XOUT_L, 6, buffer) != 6) {
            return false;
        }
        mx = littleEndian(0);
        my = littleEndian(2);
        mz = littleEndian(4);
        Mxyz[0] = (float)mx * 1200 / 4096;
        Mxyz[1] = (float)my * 1200 / 4096;
        Mxyz[2] = (float)mz * 1200 / 4096;
        compassRead = true;
    }
    return true;
}

void setup()
{
    Wire.begin();
    Wire.setClock(400000);            // fast mode, which the device supports
    Wire.setWireTimeout(3000, true);  // a stuck bus is reset, not waited for
    MPU6050();
    present = MPU6050initialize();
}

void loop()
{
    // Initialisation can fail right after power-up: repeat it for 100 ms.
    if (millis() < 100) {
        present = MPU6050initialize();
    } else if (!present && millis() - lastTry >= RETRY_MS) {
        present = MPU6050initialize();
    }
    if (present && !(getAccelGyro_Data() && getCompass_Data())) {
        present = false;
    }
    if (!present) {
        // Both start afresh once the unit answers again.
        compassStart = -1;
        compassRead = false;
        return;
    }
    if (!compassRead) {
        return;
    }
    for (uint8_t i = 0; i < 3; i++) {
        Zinto.write(connector, i, Axyz[i]);
    }
    for (uint8_t i = 0; i < 3; i++) {
        Zinto.write(connector, 3 + i, Gxyz[i]);
    }
    for (uint8_t i = 0; i < 3; i++) {
        Zinto.write(connector, 6 + i, Mxyz[i]);
    }
}
