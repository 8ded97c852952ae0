// Ultrasonic ranger on one signal pin: the distance in centimetres on value ID 0.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.
//
// Waiting for the echo holds up the whole board, so a ranger measures at
// most once per measuring cycle, and only in a pass where the runtime gives
// it the turn (one such wait per pass, whatever the number of rangers), and
// sends the records the pass has gathered before it starts to wait. In
// the passes between it reports the last distance it measured; before the
// first measurement it reports nothing.

// Longest echo waited for: about 5 m there and back at 29 us per cm. The
// core's default of one second would hold up every other connector of the
// board whenever nothing is in range.
const unsigned long ECHO_TIMEOUT_US = 30000;
// These modules need about 60 ms between pings, or a late echo of one ping
// is taken for the next.
const unsigned long MEASURING_CYCLE_MS = 60;

long distance = 0;
bool measured = false;
unsigned long lastPing = 0;  // millis() of the last ping

void setup()
{
    measured = false;
}

long measure()
{
    pinMode(PIN_A, OUTPUT);
    digitalWrite(PIN_A, LOW);
    delayMicroseconds(2);
    digitalWrite(PIN_A, HIGH);
    delayMicroseconds(5);
    digitalWrite(PIN_A, LOW);

    pinMode(PIN_A, INPUT);
    long duration = pulseIn(PIN_A, HIGH, ECHO_TIMEOUT_US);  // 0 without echo
    return duration / 29 / 2;
}

void loop()
{
    bool due = !measured || millis() - lastPing >= MEASURING_CYCLE_MS;
    if (due && Zinto.takeTurn(connector)) {
        // What the pass has read so far leaves now, not after the wait.
        Zinto.flush();
        lastPing = millis();
        distance = measure();
        measured = true;
    }
    if (measured) {
        Zinto.write(connector, 0, distance);
    }
}
