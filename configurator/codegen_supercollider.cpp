#include "codegen.h"

// Placeholder: the SuperCollider generator is being written.
QString Codegen::makeSupercollider(int) { return QString(); }
