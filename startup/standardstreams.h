#pragma once

// A program started with standard input, output or error closed ("2>&-")
// would hand that descriptor to the next file or socket it opens, and its
// error lines or status would then be written into a recording or sent as a
// datagram. Opens /dev/null on each of 0 to 2 that is closed; call it first
// thing in main(), before anything is opened.
void openClosedStandardStreams();
