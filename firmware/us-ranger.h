// Ultrasonic ranger on one signal pin: the distance in centimetres on value ID 0.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.

// Longest echo waited for: about 5 m there and back at 29 us per cm. The
// core's default of one second would hold up every other connector of the
// board whenever nothing is in range.
const unsigned long ECHO_TIMEOUT_US = 30000;

void setup()
{
}

void loop()
{
    pinMode(PIN_A, OUTPUT);
    digitalWrite(PIN_A, LOW);
    delayMicroseconds(2);
    digitalWrite(PIN_A, HIGH);
    delayMicroseconds(5);
    digitalWrite(PIN_A, LOW);

    pinMode(PIN_A, INPUT);
    long duration = pulseIn(PIN_A, HIGH, ECHO_TIMEOUT_US);  // 0 without echo
    long distance = duration / 29 / 2;
    Zinto.write(connector, 0, distance);
}
