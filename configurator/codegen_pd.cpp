#include "codegen.h"

// Placeholder: the Pd generators are being written.
int Codegen::makePdFile(int, QFile *) { return 0; }
int Codegen::makePdVanillaFile(int, QFile *) { return 0; }
