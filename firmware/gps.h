// GPS module on the UART connector (NMEA 0183 at 9600 baud): the UTC time
// (hhmmss.sss), latitude (ddmm.mmmm) and longitude (dddmm.mmmm) of every
// $GPRMC sentence on value IDs 0, 1 and 2. All bytes are echoed to Serial.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.
//
// Only a whole sentence counts: a "$" at its start and nowhere else, the
// checksum "*hh" (the exclusive or of every character between "$" and "*")
// right, and the fields in the RMC layout. Bytes lost to a full serial
// buffer glue pieces of two sentences together; such a line, like any
// broken one, writes nothing, and so does a sentence without a position.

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

int hexValue(uint8_t c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The position of the "*" of a sentence ending before `end` (its line feed)
// whose checksum is right, or -1.
int checkedSentence(int end)
{
    if (end > 0 && buffer[end - 1] == '\r') {
        end--;
    }
    int star = end - 3;
    if (star < 1 || buffer[0] != '$' || buffer[star] != '*') {
        return -1;
    }
    uint8_t sum = 0;
    for (int i = 1; i < star; i++) {
        if (buffer[i] == '$' || buffer[i] == '*') {
            return -1;
        }
        sum ^= buffer[i];
    }
    int high = hexValue(buffer[star + 1]);
    int low = hexValue(buffer[star + 2]);
    return high >= 0 && low >= 0 && sum == high * 16 + low ? star : -1;
}

// `whole` digits, then nothing or a point and at least one digit; with
// `point` the fraction must be there.
bool isNumber(int start, int end, int whole, bool point)
{
    int i = start;
    for (; i < start + whole; i++) {
        if (i >= end || buffer[i] < '0' || buffer[i] > '9') {
            return false;
        }
    }
    if (i == end) {
        return !point;
    }
    if (buffer[i] != '.' || i + 1 == end) {
        return false;
    }
    for (i++; i < end; i++) {
        if (buffer[i] < '0' || buffer[i] > '9') {
            return false;
        }
    }
    return true;
}

bool isLetter(int start, int end, char a, char b)
{
    return end == start + 1 && (buffer[start] == a || buffer[start] == b);
}

// Fields 1, 3 and 5 of the RMC sentence whose "*" is at `star`, when all
// fields have their form: time hhmmss[.s], status A or V, ddmm.m N or S,
// dddmm.m E or W, and 11 fields (12 since NMEA 2.3) in all.
void writeRMC(int star)
{
    uint8_t comma[13];
    uint8_t found = 0;
    for (int i = 6; i < star; i++) {
        if (buffer[i] == ',') {
            if (found == 13) {
                return;
            }
            comma[found++] = i;
        }
    }
    if ((found != 11 && found != 12) || comma[0] != 6) {
        return;
    }
    if (!isNumber(comma[0] + 1, comma[1], 6, false) || !isLetter(comma[1] + 1, comma[2], 'A', 'V')
        || !isNumber(comma[2] + 1, comma[3], 4, true) || !isLetter(comma[3] + 1, comma[4], 'N', 'S')
        || !isNumber(comma[4] + 1, comma[5], 5, true) || !isLetter(comma[5] + 1, comma[6], 'E', 'W')) {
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
                int star = checkedSentence(count);
                if (star > 0) {
                    writeRMC(star);
                }
            }
            count = 0;
        } else if (count < LINE_SIZE) {
            count++;
        }
    }
}
