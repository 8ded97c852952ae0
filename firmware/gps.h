// GPS module on the UART connector (NMEA 0183 at 9600 baud): the UTC time
// (hhmmss.sss), latitude (ddmm.mmmm) and longitude (dddmm.mmmm) of every
// $GPRMC sentence on value IDs 0, 1 and 2. All bytes are echoed to Serial.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.

// One sentence: at most 80 characters, carriage return and line feed.
const int LINE_SIZE = 82;
uint8_t buffer[LINE_SIZE];
// Next write position; stays at LINE_SIZE while a too long line is dropped.
int count = 0;

void setup()
{
    Serial.begin(115200);
    Serial1.begin(9600);
}

bool isGPRMC()
{
    return memcmp(buffer, "$GPRMC", 6) == 0;
}

// atof stops at the comma that ends the field.
float bufferToFloat(uint8_t start, uint8_t length)
{
    char text[80];
    memcpy(text, buffer + start, length);
    text[length] = 0;
    return atof(text);
}

// Fields 1, 3 and 5 of the sentence that ends at `end`; nothing when the
// sentence has fewer than six commas.
void writeRMC(int end)
{
    uint8_t comma[6];
    uint8_t found = 0;
    for (int i = 0; i < end && found < 6; i++) {
        if (buffer[i] == ',') {
            comma[found++] = i;
        }
    }
    if (found < 6) {
        return;
    }
    Zinto.write(connector, 0, bufferToFloat(comma[0] + 1, comma[1] - comma[0]));
    Zinto.write(connector, 1, bufferToFloat(comma[2] + 1, comma[3] - comma[2]));
    Zinto.write(connector, 2, bufferToFloat(comma[4] + 1, comma[5] - comma[4]));
}

void loop()
{
    while (Serial1.available() > 0) {
        uint8_t c = Serial1.read();
        Serial.write(c);
        if (count < LINE_SIZE) {
            buffer[count] = c;
        }
        if (c == '\n') {
            // A line that outgrew the buffer is dropped; the next starts afresh.
            if (count < LINE_SIZE && isGPRMC()) {
                writeRMC(count);
            }
            count = 0;
        } else if (count < LINE_SIZE) {
            count++;
        }
    }
}
