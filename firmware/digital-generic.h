// Digital sensor: the level of PIN_A (0 or 1) on value ID 0.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.

void setup()
{
}

void loop()
{
    Zinto.write(connector, 0, digitalRead(PIN_A));
}
