#pragma once

#include "selection.h"

#include <QString>
#include <QStringList>

// The layout both Pd receivers share: the chain objects one under the other
// (objects 0 to chain.size() - 1, each feeding the next; the last routes by
// connector name, one outlet per used connector), then a row of number boxes
// and unpack objects under it and a row of number boxes for the unpack
// outlets. A one-value connector's number box is labelled with its connector
// name, an unpack object has a comment with it (written after all other
// objects, so that it takes no object number before them), and the number
// boxes under an unpack carry the channels' names. The canvas opens as wide
// as the widest row.
class PdPatch
{
public:
    static QString text(const QStringList &chain, const Selection &selection);
};
