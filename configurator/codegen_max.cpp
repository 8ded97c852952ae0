/*
 * Returns a null QString from both patcher functions, whatever they are given, while the
 * connecting and object-making members leave their arguments unused and have no effect.
 */
#include "codegen.h"

// Placeholder: the Max patcher generator is being written.
QString Codegen::makePatcher(int) { return QString(); }
QString Codegen::buildPatcher(int, QVarLengthArray<int, 256>, QVarLengthArray<Module, 256>) { return QString(); }
void Codegen::connect(const QString &, int, const QString &, int) {}
void Codegen::makeComment(int, int, const QString &) {}
void Codegen::makeFlonum(const QString &, int, int) {}
void Codegen::makeToggle(const QString &, int, int) {}
void Codegen::makeUnpack(const QString &, int, int, int) {}
