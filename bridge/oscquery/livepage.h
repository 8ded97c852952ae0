#pragma once

// The page a browser gets for "/" (livepage.html, built into the program):
// self-contained, it reads the namespace and follows the values through the
// server's WebSocket.
const char *livePage();
