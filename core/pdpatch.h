#pragma once

#include "selection.h"

#include <QString>
#include <QStringList>

#include <functional>

// The layout both Pd receivers share: the chain objects one under the other
// (objects 0 to chain.size() - 1, each feeding the next), then the top route
// under them, which routes by board name for the named boards and by
// connector name for the unnamed board's connectors. Each named board has a
// route by connector name of its own, in a row under the top route. Under
// them a row of number boxes and unpack objects, one per used connector, and
// a row of number boxes for the unpack outlets. A one-value connector's
// number box is labelled with its address below the root ("A0-Sound",
// "left/A0-Sound"), an unpack object has a comment with it (written after all
// other objects, so that it takes no object number before them), and the
// number boxes under an unpack carry the channels' names. The canvas opens as
// wide as the widest row. With one unnamed board there is no row of board
// routes and the top route routes its connectors.
class PdPatch
{
public:
    // The receiver's routing object for a list of keys.
    using Route = std::function<QString(const QStringList &keys)>;

    static QString text(QStringList chain, const BoardSelections &boards, const Route &route);
};
