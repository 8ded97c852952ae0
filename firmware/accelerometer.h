// 3-axis accelerometer at I2C address 0x4C with 6-bit readings: X, Y and Z
// in g on value IDs 0, 1 and 2.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.
//
// A device that does not answer writes nothing, so that no made-up reading
// reaches the music software; its set-up is tried again every RETRY_MS, and
// it reports again as soon as it answers.

const uint8_t ACCELEROMETER_ADDRESS = 0x4C;
const uint8_t ACCELEROMETER_MODE = 0x07;
const uint8_t ACCELEROMETER_SAMPLE_RATE = 0x08;
const unsigned long RETRY_MS = 500;

bool present = false;
unsigned long lastTry = 0;  // millis() of the last set-up

bool writeI2C(uint8_t reg, uint8_t data)
{
    Wire.beginTransmission(ACCELEROMETER_ADDRESS);
    Wire.write(reg);
    Wire.write(data);
    return Wire.endTransmission() == 0;
}

uint8_t read(uint8_t reg)
{
    Wire.beginTransmission(ACCELEROMETER_ADDRESS);
    Wire.write(reg);
    Wire.endTransmission();
    Wire.requestFrom(ACCELEROMETER_ADDRESS, (uint8_t)1);
    uint8_t value = 0;
    while (Wire.available() > 0) {
        value = Wire.read();
    }
    return value;
}

// The low six bits are a two's-complement count from -32 to 31: shifting them
// to the top of a signed byte and dividing by 4 extends the sign and drops
// bits 6 and 7.
int8_t toCounts(uint8_t raw)
{
    return (int8_t)(uint8_t)(raw << 2) / 4;
}

// False, with x, y and z unchanged, unless all three bytes arrived.
bool getXYZ(int8_t &x, int8_t &y, int8_t &z)
{
    while (Wire.available() > 0) {
        Wire.read();
    }
    if (Wire.requestFrom(ACCELEROMETER_ADDRESS, (uint8_t)3) < 3 || Wire.available() < 3) {
        return false;
    }
    x = toCounts(Wire.read());
    y = toCounts(Wire.read());
    z = toCounts(Wire.read());
    return true;
}

bool getAcceleration(float &ax, float &ay, float &az)
{
    int8_t x, y, z;
    if (!getXYZ(x, y, z)) {
        return false;
    }
    ax = x / 21.00;  // counts per g
    ay = y / 21.00;
    az = z / 21.00;
    return true;
}

bool start()
{
    lastTry = millis();
    return writeI2C(ACCELEROMETER_MODE, 0x00)             // stand-by, so the rate can be set
           && writeI2C(ACCELEROMETER_SAMPLE_RATE, 0x00)  // 120 samples per second
           && writeI2C(ACCELEROMETER_MODE, 0x01);        // active
}

void setup()
{
    Wire.begin();
    Wire.setClock(400000);            // fast mode, which the device supports
    Wire.setWireTimeout(3000, true);  // a stuck bus is reset, not waited for
    present = start();
    Serial.begin(9600);
}

void loop()
{
    if (!present) {
        if (millis() - lastTry < RETRY_MS) {
            return;
        }
        present = start();
    }
    float ax, ay, az;
    present = present && getAcceleration(ax, ay, az);
    if (!present) {
        return;
    }
    Zinto.write(connector, 0, ax);
    Zinto.write(connector, 1, ay);
    Zinto.write(connector, 2, az);
}
