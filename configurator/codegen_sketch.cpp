/*
 * Returns false from sketch generation and both copy functions, and writes nothing to the streams
 * it is handed. The temporary folder is lent by address: callers must not delete it.
 */
#include "codegen.h"

// Placeholder: the sketch folder and sketch generation are being written.
void Codegen::prepareSketchFolder() {}
bool Codegen::generateCode() { return false; }
void Codegen::generateInclude(QTextStream &, const char *, const QString &, int, int, int) {}
void Codegen::generateSetup(QTextStream &, const char *, const QString &) {}
void Codegen::generateLoop(QTextStream &, const char *, const QString &) {}
QTemporaryDir *Codegen::getTemporaryDir() { return &temporaryDir; }
bool Codegen::copySketchTo(const QString &) { return false; }
bool Codegen::copyDir(const QString &, const QString &) { return false; }
