// Test driver: writes 1, 2 and 3 on value IDs 1, 2 and 3 on every pass.
// Included inside a connector namespace that defines connector, PIN_A and PIN_B.

void setup()
{
}

void loop()
{
    Zinto.write(connector, 1, 1.0);
    Zinto.write(connector, 2, 2.0);
    Zinto.write(connector, 3, 3.0);
}
