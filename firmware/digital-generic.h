// Digital sensor: the level of PIN_A (0 or 1) on value ID 0, in every pass;
// poll() also sends a change at once, between passes.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.

uint8_t level = 0;  // the level written last

void setup()
{
}

void loop()
{
    level = digitalRead(PIN_A);
    Zinto.write(connector, 0, level);
}

void poll()
{
    uint8_t now = digitalRead(PIN_A);
    if (now != level) {
        level = now;
        Zinto.writeEvent(connector, 0, now);
    }
}
