/*
 * Builds every data folder path from one process-wide root string, guarded by a mutex. The root is
 * chosen from the environment on first use unless setDataRoot set it first. Each data folder
 * function rebuilds its path from that root and creates the folder on every call. safeFileName
 * turns arbitrary text into a single path component. The resource functions ignore the root and
 * point at the shipped files.
 */
#include "platform/Paths.h"

#include "platform/Md5.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::mutex g_mutex;
std::string g_root;

std::string defaultRoot()
{
    // The first set, non-empty variable wins: TANSU_DATA_DIR as given, then XDG_DATA_HOME or HOME
    // with the tansu folder appended, and otherwise the system temporary folder.
    if (const char* env = std::getenv("TANSU_DATA_DIR"); env && *env)
        return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tansu";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tansu";
    return (fs::temp_directory_path() / "tansu").string();
}

std::string ensureDir(const std::string& path)
{
    // Creation errors are swallowed and the path is returned anyway, so a failure shows up only at
    // the first file operation in that folder.
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}

} // namespace

std::string dataRoot()
{
    std::lock_guard lock(g_mutex);
    // An empty root, including one passed to setDataRoot, falls back to the environment default on
    // the next call.
    if (g_root.empty())
        g_root = defaultRoot();
    return ensureDir(g_root);
}

void setDataRoot(const std::string& path)
{
    std::lock_guard lock(g_mutex);
    // Only later calls see the new root; paths already handed out keep the old one.
    g_root = path;
}

std::string documentsDirectory()
{
    return ensureDir(dataRoot() + "/Documents");
}

std::string temporaryDirectory()
{
    // Unlike the other folders this one ends with "/", so a caller appends a bare file name.
    return ensureDir(dataRoot() + "/tmp") + "/";
}

std::string documentsPath(const std::string& name)
{
    return documentsDirectory() + "/" + name;
}

std::string cachesDirectory()
{
    return ensureDir(dataRoot() + "/Caches");
}

std::string safeFileName(const std::string& text)
{
    // Far below the usual limit of 255 bytes, leaving room for a prefix and an extension.
    constexpr size_t kMaxKept = 96;
    std::string name;
    name.reserve(std::min(text.size(), kMaxKept));
    bool altered = false;
    for (size_t i = 0; i < text.size() && name.size() < kMaxKept; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // A dot is unsafe only while nothing has been kept yet, so "..x" becomes "_.x" (and then
        // gets the hash suffix, since it was altered).
        bool unsafe = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || (name.empty() && c == '.');
        altered = altered || unsafe;
        name += unsafe ? '_' : static_cast<char>(c);
    }
    if (text.size() > name.size()) {
        // Cut on a character boundary, not inside a UTF-8 sequence.
        size_t lead = name.size();
        // Walks back over continuation bytes to the lead byte; if that lead announces more bytes
        // than were kept, the partial character is dropped, e.g. a three-byte character with two
        // bytes kept loses both.
        while (lead > 0 && (static_cast<unsigned char>(name[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            auto first = static_cast<unsigned char>(name[lead - 1]);
            size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (name.size() - (lead - 1) < length)
                name.resize(lead - 1);
        }
        altered = true;
    }
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) about
    // operator+ of a literal and a temporary string in optimised builds.
    if (name.empty() && text.empty())
        return "_";
    // A changed or cut name gets "~" and the first 12 hex digits of the MD5 of the whole original
    // text; a name emptied by the cut starts with "_" instead of "~".
    if (name.empty() || altered)
        name.append(1, name.empty() ? '_' : '~').append(md5Hex(text), 0, 12);
    return name;
}

std::string resourceDirectory()
{
    if (const char* env = std::getenv("TANSU_RESOURCE_DIR"); env && *env)
        return env;
    return TANSU_SOURCE_RESOURCE_DIR;
}

std::string resourcePath(const std::string& name)
{
    return resourceDirectory() + "/" + name;
}

bool fileExists(const std::string& path)
{
    std::error_code ec;
    // Directories and missing paths answer false; an error is reported through ec instead of being
    // thrown.
    return fs::is_regular_file(path, ec);
}

} // namespace platform
