#pragma once

#include "selection.h"

#include <QByteArray>
#include <QString>

class Modules;

// The Arduino sketch for a selection: for every used connector a namespace
// named after the connector that defines its number and pins and includes
// its module's driver template, so that one template serves several
// connectors; setup() registers the connectors with the runtime, loop()
// calls their drivers, polls the on/off modules between slow drivers and
// paces the passes to the sample rate.
class SketchGenerator
{
public:
    // The catalogue the rate limit looks the drivers up in.
    explicit SketchGenerator(const Modules &catalogue);

    // sampleRate: passes of the loop per second, one of the board's rates.
    // boardName: the name the board announces (isBoardName's rule, which
    // the caller checks); empty: none, and the sketch of an unnamed board.
    QByteArray text(const Selection &selection, int sampleRate, const QString &boardName = QString()) const;

private:
    const Modules &catalogue;
};
