// Analog sensor: the 10-bit reading of PIN_A (0 to 1023) on value ID 0.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.

void setup()
{
}

void loop()
{
    Zinto.write(connector, 0, analogRead(PIN_A));
}
