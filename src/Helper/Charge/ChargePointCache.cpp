/*
 * Keeps each area's charge point names in a file of its own under the temporary folder, as a
 * property-list array of strings that read returns in the same order.
 */
#include "Helper/Charge/ChargePointCache.h"

#include "platform/Paths.h"
#include "platform/PropertyList.h"

namespace ChargePointCache {

std::string path(const std::string& area) {
    return platform::temporaryDirectory() + "charge_point_" + platform::safeFileName(area) + ".txt";
}

std::optional<std::vector<std::string>> read(const std::string& area) {
    auto list = platform::readPropertyList(path(area));
    // A missing or unparsable file, or one that is not an array, counts as no cache; an empty
    // array gives an empty list.
    if (!list || !list->isArray())
        return std::nullopt;
    std::vector<std::string> points;
    for (const auto& item : list->items()) {
        // A file we did not write: fetch the area again rather than show part of it.
        if (!item.isString())
            return std::nullopt;
        points.push_back(item.asString());
    }
    return points;
}

bool write(const std::string& area, const std::vector<std::string>& points) {
    auto list = platform::PlistValue::array();
    for (const auto& point : points)
        list.append(platform::PlistValue(point));
    return platform::writePropertyList(path(area), list);
}

} // namespace ChargePointCache
