// The charge points of an area as last received from the server, one
// property-list file per area in the temporary folder, so opening an area
// again shows its points without a request.
//
//   if (auto points = ChargePointCache::read("兴庆区")) show(*points);
//   ChargePointCache::write("兴庆区", points); // after a load from the server
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ChargePointCache {

// "<temporary folder>charge_point_<area>.txt". The area name comes from the
// server: a name that could leave the folder ("../x", "a/b") or that a file
// system refuses is turned into a safe file name, and an ordinary name is
// kept as it is.
std::string path(const std::string& area);

// The cached points; none when there is no file, or the file is damaged,
// truncated or holds anything other than an array of strings.
std::optional<std::vector<std::string>> read(const std::string& area);

// Replaces the area's file atomically; false when it cannot be written.
bool write(const std::string& area, const std::vector<std::string>& points);

} // namespace ChargePointCache
