// Ultrasonic ranger on one signal pin: the distance in centimetres on value ID 0.
// Included inside a connector namespace that defines connector, PIN_A and
// PIN_B, and ECHO_BY_INTERRUPT: whether the signal pin's interrupt times
// the echo (see Zinto_::attachEcho for the pins that have one).
//
// With the interrupt, a ping starts the echo and the pass goes on; the
// interrupt notes when the echo rises and falls, and a later pass takes the
// distance. Without it, waiting for the echo holds up the pass (only the
// on/off modules' changes still leave, see waitForEcho), so such a ranger
// measures only in a pass where the runtime gives it the turn (one such
// wait per pass, whatever the number of rangers), and sends the records the
// pass has gathered before it starts to wait. Either way a
// ranger pings at most once per measuring cycle and reports its last
// distance in every pass; before the first measurement it reports nothing.

// Longest echo taken: about 5 m there and back at 29 us per cm. The core's
// default of one second would hold up every other connector of the board
// whenever nothing is in range.
const unsigned long ECHO_TIMEOUT_US = 30000;
// These modules need about 60 ms between pings, or a late echo of one ping
// is taken for the next.
const unsigned long MEASURING_CYCLE_MS = 60;

long distance = 0;
bool measured = false;
unsigned long lastPing = 0;  // millis() of the last ping

// Written by the interrupt: whether and when (micros()) the echo rose, its
// length once it fell (0 while none); edges count only while listening,
// not during the ping.
volatile bool echoRisen = false;
volatile unsigned long echoRise = 0;
volatile unsigned long echoLength = 0;
volatile bool listening = false;
bool pinged = false;  // a ping waits for its echo

void onEdge()
{
    if (!listening) {
        return;
    }
    if (digitalRead(PIN_A) == HIGH) {
        echoRise = micros();
        echoRisen = true;
    } else if (echoRisen) {
        echoLength = micros() - echoRise;
        listening = false;
    }
}

void setup()
{
    measured = false;
    pinged = false;
    if (ECHO_BY_INTERRUPT) {
        Zinto.attachEcho(PIN_A, onEdge);
    }
}

void ping()
{
    listening = false;
    pinMode(PIN_A, OUTPUT);
    digitalWrite(PIN_A, LOW);
    delayMicroseconds(2);
    digitalWrite(PIN_A, HIGH);
    delayMicroseconds(5);
    digitalWrite(PIN_A, LOW);
    pinMode(PIN_A, INPUT);
}

// 58 us of echo per cm, rounded: the edges are noticed a few microseconds
// late each, which must not tip an exact distance to the one below.
long centimetres(unsigned long echoMicros)
{
    return echoMicros > ECHO_TIMEOUT_US ? 0 : (echoMicros + 29) / 58;
}

// The interrupt's way: no pass waits. An echo that has not ended when the
// next ping is due counts as none, as the time-out does below.
void measureByInterrupt()
{
    if (pinged) {
        noInterrupts();
        const unsigned long length = echoLength;
        interrupts();
        if (length != 0) {
            distance = centimetres(length);
            measured = true;
            pinged = false;
        } else if (millis() - lastPing >= MEASURING_CYCLE_MS) {
            distance = 0;
            measured = true;
            pinged = false;
        }
    }
    if (!pinged && (!measured || millis() - lastPing >= MEASURING_CYCLE_MS)) {
        ping();
        lastPing = millis();
        echoRisen = false;
        echoLength = 0;
        listening = true;
        pinged = true;
    }
}

// The length of the echo, 0 without one within the time-out. Unlike the
// core's pulseIn() it polls the on/off modules while it waits, so that their
// changes leave during the wait too; a poll delays the noticing of an edge
// by its own length (about 40 us with seven on/off modules: under 1 cm).
unsigned long waitForEcho()
{
    const unsigned long start = micros();
    while (digitalRead(PIN_A) == LOW) {
        if (micros() - start >= ECHO_TIMEOUT_US) {
            return 0;
        }
        Zinto.poll();
    }
    const unsigned long rise = micros();
    while (digitalRead(PIN_A) == HIGH) {
        if (micros() - start >= ECHO_TIMEOUT_US) {
            return 0;
        }
        Zinto.poll();
    }
    return micros() - rise;
}

void measureByWaiting()
{
    bool due = !measured || millis() - lastPing >= MEASURING_CYCLE_MS;
    if (due && Zinto.takeTurn(connector)) {
        // What the pass has read so far leaves now, not after the wait.
        Zinto.flush();
        lastPing = millis();
        ping();
        distance = centimetres(waitForEcho());
        measured = true;
    }
}

void loop()
{
    if (ECHO_BY_INTERRUPT) {
        measureByInterrupt();
    } else {
        measureByWaiting();
    }
    if (measured) {
        Zinto.write(connector, 0, distance);
    }
}
