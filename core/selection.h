#pragma once

#include "connectors.h"
#include "module.h"

#include <QString>
#include <QVector>

#include <array>

class Modules;

// One used connector and the module chosen for it.
struct SelectedConnector
{
    int connector; // numbered from 1 in the board's order
    Module module; // empty for a name the catalogue does not know

    // "A0-Sound": the name its values travel under.
    QString connectorName() const;
};

// What every generator takes: the used connectors in connector order.
using Selection = QVector<SelectedConnector>;

// One board's name (empty: the one unnamed board) and the connectors used on it.
struct BoardSelection { QString board; Selection selection; };
using BoardSelections = QVector<BoardSelection>;

// A used connector's address below the root, which the receivers route by
// and show: "A0-Sound", or "left/A0-Sound" on the board "left".
QString addressBelowRoot(const QString &board, const SelectedConnector &used);

// A named board's part of its addresses: its name as the address carries it.
QString boardBelowRoot(const QString &board);

// Whether a receiver routes by board before the connector: when any board
// has a name.
bool routesByBoard(const BoardSelections &boards);

// Sixteen selections in connector order, each a module's display name or
// "No Device" (any case).
using Assignments = std::array<QString, zintoboard::connectorCount>;

// The used connectors among the assignments; a name the catalogue does not
// know counts as used, with an empty module.
Selection selectionOf(const Modules &catalogue, const QString *assignments);

// The assignments a selection stands for, in the catalogue's spelling; a
// module the catalogue did not know reads as an empty name, which counts as
// used and finds no module, as its own name did.
Assignments assignmentsOf(const Selection &selection);
