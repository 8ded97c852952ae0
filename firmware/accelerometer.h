// 3-axis accelerometer at I2C address 0x4C with 6-bit readings: X, Y and Z
// in g on value IDs 0, 1 and 2.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.

const uint8_t ACCELEROMETER_ADDRESS = 0x4C;
const uint8_t ACCELEROMETER_MODE = 0x07;
const uint8_t ACCELEROMETER_SAMPLE_RATE = 0x08;

// Last reading in counts; repeated when the device delivers nothing.
int8_t countX = 0;
int8_t countY = 0;
int8_t countZ = 0;

void writeI2C(uint8_t reg, uint8_t data)
{
    Wire.begin();
    Wire.beginTransmission(ACCELEROMETER_ADDRESS);
    Wire.write(reg);
    Wire.write(data);
    Wire.endTransmission();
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

// Leaves x, y and z unchanged unless all three bytes arrived.
void getXYZ(int8_t &x, int8_t &y, int8_t &z)
{
    while (Wire.available() > 0) {
        Wire.read();
    }
    Wire.requestFrom(ACCELEROMETER_ADDRESS, (uint8_t)3);
    if (Wire.available() >= 3) {
        x = toCounts(Wire.read());
        y = toCounts(Wire.read());
        z = toCounts(Wire.read());
    }
}

void getAcceleration(float &ax, float &ay, float &az)
{
    getXYZ(countX, countY, countZ);
    ax = countX / 21.00;  // counts per g
    ay = countY / 21.00;
    az = countZ / 21.00;
}

void setup()
{
    writeI2C(ACCELEROMETER_MODE, 0x00);         // stand-by, so the rate can be set
    writeI2C(ACCELEROMETER_SAMPLE_RATE, 0x00);  // 120 samples per second
    writeI2C(ACCELEROMETER_MODE, 0x01);         // active
    Serial.begin(9600);
}

void loop()
{
    float ax, ay, az;
    getAcceleration(ax, ay, az);
    Zinto.write(connector, 0, ax);
    Zinto.write(connector, 1, ay);
    Zinto.write(connector, 2, az);
}
