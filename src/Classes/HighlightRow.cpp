/*
 * Builds the rows of the search popups. highlightSpan turns the first byte match of the keywords
 * into a character start and length, and makeHighlightedRow lays a green bar of 20 points per
 * character under a bold label at that span.
 */
#include "Classes/HighlightRow.h"

#include "platform/Utf8.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kPointsPerCharacter = 20;
constexpr double kBarY = 14;
constexpr double kBarHeight = 21;
constexpr double kNameWidth = 280;
// A bold 20-point character is about 20 points wide, so the bar counted from
// the row's left edge lies under the matched characters of the name.
constexpr double kNameX = 0;

} // namespace

std::optional<HighlightSpan> highlightSpan(const std::string& name, const std::string& keywords) {
    if (keywords.empty())
        return std::nullopt;
    auto at = name.find(keywords);
    if (at == std::string::npos)
        return std::nullopt;
    // The byte offset becomes a character count: in "北鼓楼" with "鼓楼" the match starts at byte 3,
    // one character in, so the span is start 1, length 2, a bar from x 20 that is 40 wide.
    return HighlightSpan{utf8::length(std::string_view(name).substr(0, at)), utf8::length(keywords)};
}

std::shared_ptr<TableViewCell> makeHighlightedRow(const std::string& name, const std::string& keywords) {
    auto cell = TableViewCell::create(TableViewCellStyle::Default);
    cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    auto content = cell->contentView();
    if (auto span = highlightSpan(name, keywords)) {
        auto bar = View::create(Rect{kNameX + kPointsPerCharacter * static_cast<double>(span->start), kBarY,
                                     kPointsPerCharacter * static_cast<double>(span->length), kBarHeight});
        bar->setBackgroundColor(Color::rgb(120, 200, 90));
        bar->setTag(kHighlightBarTag);
        content->addSubview(bar);
    }
    auto label = Label::create(Rect{kNameX, 0, kNameWidth, kHighlightRowHeight});
    label->setText(name);
    label->setFont(Font::boldSystemFont(20));
    label->setAdjustsFontSizeToFitWidth(true, 10);
    label->setBackgroundColor(Color::clear());
    content->addSubview(label);
    return cell;
}
