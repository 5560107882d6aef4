// The rows of the two search popups (stations on the transfer page, lines and
// stations on the line page): a name in a bold 20-point font over a green bar
// that marks where the searched text first occurs in it.
//
//   auto cell = makeHighlightedRow("鼓楼北", "鼓楼"); // bar at x 0, 40 wide
#pragma once

#include "platform/ui/TableView.h"

#include <memory>
#include <optional>
#include <string>

// Where the keywords first occur in the name, in characters: start and length.
struct HighlightSpan {
    size_t start{0};
    size_t length{0};
};
std::optional<HighlightSpan> highlightSpan(const std::string& name, const std::string& keywords);

// A 50-point row; the bar is 21 points high at y 14 and 20 points per character.
std::shared_ptr<platform::ui::TableViewCell> makeHighlightedRow(const std::string& name,
                                                                const std::string& keywords);

constexpr double kHighlightRowHeight = 50;
// The tag of the green bar in a row (absent when the keywords do not occur).
constexpr int kHighlightBarTag = 7301;
