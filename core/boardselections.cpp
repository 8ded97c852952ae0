/*
 * Pairs each board's name with the connectors used on it, looking its modules up in the catalogue
 * through selectionOf.
 */
#include "boardselections.h"

#include "setup.h"

BoardSelections boardSelections(const Modules &catalogue, const Setup &setup)
{
    BoardSelections boards;
    for (int b = 0; b < setup.boardCount(); ++b) {
        const Setup::Board board = setup.board(b);
        // The temporary vector lives until the end of this statement, so the pointer stays valid
        // throughout the call.
        boards.append({board.name, selectionOf(catalogue, board.modules.toVector().constData())});
    }
    return boards;
}
