#pragma once

#include "wireformat.h"

#include <cstddef>
#include <functional>
#include <string>

namespace zintoboard {

// A board's name, which the set-up gives it, the sketch carries, the board
// announces and the bridge puts into its addresses ("/zinto/left/A0-Sound").
// Boards without a name keep the addresses of a single board.
constexpr std::size_t boardNameLimit = ZINTO_BOARD_NAME_LIMIT;

// The rule in words, for messages: "1 to 16 characters of ...".
std::string boardNameRule();

// Whether name follows the rule: 1 to boardNameLimit bytes, each an ASCII
// letter, a digit, "-" or "_".
bool isBoardName(const std::string &name);

// The name a board gets on the host when its own (empty: none) is taken by
// another board: the name, "-" and the first number from 2 on that gives a
// name not taken ("left-2"; "board-2" for a board without a name).
std::string unusedBoardName(const std::string &name, const std::function<bool(const std::string &)> &taken);

} // namespace zintoboard
