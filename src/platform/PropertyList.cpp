/*
 * Implements the plist value type, its conversion to and from libplist nodes, and guarded reading
 * and writing of plist files. A PlistValue keeps every kind in one object: the type tag decides
 * which member is live. A dictionary reuses m_items for its values, beside a parallel m_keys
 * vector. Parsing first checks the raw bytes: UTF-8, the closing tag and nesting for XML; the
 * trailer, nesting and expanded value count for binary. Only then does libplist build a tree,
 * which fromNode copies into a PlistValue. Writing goes the other way through toNode, replacing
 * text that XML cannot carry.
 */
#include "platform/PropertyList.h"

#include "platform/AtomicFile.h"
#include "platform/TextFile.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>
#include <limits>
#include <memory>

namespace platform {

// --- value ------------------------------------------------------------------

PlistValue::PlistValue(std::string text) : m_string(std::move(text)) {}

// A null pointer gives the empty string instead of constructing a std::string from null.
PlistValue::PlistValue(const char* text) : m_string(text ? text : "") {}

PlistValue PlistValue::integer(int64_t value) {
    PlistValue v;
    v.m_type = Type::Integer;
    v.m_integer = value;
    return v;
}

PlistValue PlistValue::real(double value) {
    PlistValue v;
    v.m_type = Type::Real;
    v.m_real = value;
    return v;
}

PlistValue PlistValue::boolean(bool value) {
    PlistValue v;
    v.m_type = Type::Boolean;
    v.m_boolean = value;
    return v;
}

PlistValue PlistValue::array(std::vector<PlistValue> items) {
    PlistValue v;
    v.m_type = Type::Array;
    v.m_items = std::move(items);
    return v;
}

PlistValue PlistValue::dictionary() {
    PlistValue v;
    v.m_type = Type::Dictionary;
    return v;
}

const std::string& PlistValue::asString() const {
    static const std::string empty;
    // A reference to a function-local empty string, so the result stays valid however long the
    // caller keeps it.
    return m_type == Type::String ? m_string : empty;
}

int64_t PlistValue::asInteger() const {
    if (m_type == Type::Integer)
        return m_integer;
    if (m_type == Type::Real) {
        // Casting an out-of-range double is undefined; clamp first.
        if (!(m_real == m_real))
            return 0;
        // The bounds are plus and minus 2^63. For example, 1e19 answers the int64 maximum, 2.9
        // answers 2 and -2.9 answers -2 by truncation toward zero.
        if (m_real >= 9.2233720368547758e18)
            return std::numeric_limits<int64_t>::max();
        if (m_real <= -9.2233720368547758e18)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(m_real);
    }
    return 0;
}

double PlistValue::asReal() const {
    if (m_type == Type::Real)
        return m_real;
    if (m_type == Type::Integer)
        return static_cast<double>(m_integer);
    return 0;
}

bool PlistValue::asBoolean() const {
    // Any non-boolean answers false, even the integer 1.
    return m_type == Type::Boolean && m_boolean;
}

void PlistValue::append(PlistValue item) {
    // Any earlier content of another type is discarded, including a dictionary's keys and values.
    if (m_type != Type::Array)
        *this = array();
    m_items.push_back(std::move(item));
}

const PlistValue* PlistValue::find(const std::string& key) const {
    if (m_type != Type::Dictionary)
        return nullptr;
    // A linear search; the key's index is also its value's index in m_items.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key)
            return &m_items[i];
    }
    return nullptr;
}

PlistValue* PlistValue::find(const std::string& key) {
    // Reuses the const search; casting the constness away is valid because this object is not
    // const.
    return const_cast<PlistValue*>(static_cast<const PlistValue*>(this)->find(key));
}

void PlistValue::set(const std::string& key, PlistValue value) {
    if (m_type != Type::Dictionary)
        *this = dictionary();
    // An existing key keeps its position, so rewriting a value does not reorder the file.
    if (auto* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    m_keys.push_back(key);
    m_items.push_back(std::move(value));
}

bool PlistValue::remove(const std::string& key) {
    if (m_type != Type::Dictionary)
        return false;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] != key)
            continue;
        // Both vectors erase the same index, which keeps keys and values paired.
        m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(i));
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

std::string PlistValue::stringForKey(const std::string& key, const std::string& fallback) const {
    auto* value = find(key);
    if (!value || !value->isString())
        return fallback;
    return value->m_string;
}

bool operator==(const PlistValue& a, const PlistValue& b) {
    // Different types never compare equal, so integer 1 differs from real 1.0. Dictionaries
    // compare in order, so the same pairs inserted in another order are unequal, and a NaN real is
    // unequal to itself.
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case PlistValue::Type::String:
        return a.m_string == b.m_string;
    case PlistValue::Type::Integer:
        return a.m_integer == b.m_integer;
    case PlistValue::Type::Real:
        return a.m_real == b.m_real;
    case PlistValue::Type::Boolean:
        return a.m_boolean == b.m_boolean;
    case PlistValue::Type::Array:
        return a.m_items == b.m_items;
    case PlistValue::Type::Dictionary:
        return a.m_keys == b.m_keys && a.m_items == b.m_items;
    }
    return false;
}

// --- libplist conversion ------------------------------------------------------

namespace {

struct PlistFree {
    // Lets unique_ptr free a libplist tree with plist_free on every return path.
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Text as XML can carry it: every character that XML does not allow (control
// characters other than tab and line ends, a zero byte) and every byte that is
// not part of valid UTF-8 becomes U+FFFD. Values read from a binary list or
// set by code may hold such bytes; written unchanged they would make a file
// that no longer reads, and the whole list would be lost at the next start.
std::string xmlSafeText(const std::string& text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte fixes the length: 0xxxxxxx is 1 byte, 110xxxxx 2, 1110xxxx 3 and 11110xxx
        // 4. Any other lead, such as a stray continuation byte, gives 0 and is invalid.
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        uint32_t cp = length == 1 ? byte : length == 2 ? (byte & 0x1F) : length == 3 ? (byte & 0x0F) : (byte & 0x07);
        // A sequence that would run past the end of the text is invalid as well.
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms using the least code point for each length (C0 80 decodes to 0,
        // below 0x80), values above U+10FFFF, and UTF-16 surrogates.
        valid = valid && cp >= kLeast[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        // Of the characters below 0x20, only tab, line feed and carriage return pass; U+FFFE and
        // U+FFFF are excluded as well.
        const bool allowed = valid && (cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp != 0xFFFE && cp != 0xFFFF));
        if (allowed) {
            out.append(text, i, length);
            i += length;
        } else {
            out += kReplacement;
            // A valid but disallowed character is replaced as a whole. An invalid byte is replaced
            // alone and the scan resumes at the next byte, so "a\xFFb" becomes a, U+FFFD, b.
            i += valid ? length : 1;
        }
    }
    return out;
}

// libplist keeps integers unsigned; negative values travel as their
// two's-complement bit pattern and are written with a minus sign.
plist_t toNode(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::String:
        return plist_new_string(xmlSafeText(value.asString()).c_str());
    case PlistValue::Type::Integer:
        // For example, -1 goes in as 2^64-1, and fromNode's cast turns it back into -1.
        return plist_new_uint(static_cast<uint64_t>(value.asInteger()));
    case PlistValue::Type::Real:
        return plist_new_real(value.asReal());
    case PlistValue::Type::Boolean:
        return plist_new_bool(value.asBoolean() ? 1 : 0);
    case PlistValue::Type::Array: {
        plist_t node = plist_new_array();
        for (auto& item : value.items())
            plist_array_append_item(node, toNode(item));
        return node;
    }
    case PlistValue::Type::Dictionary: {
        plist_t node = plist_new_dict();
        for (size_t i = 0; i < value.keys().size(); ++i)
            plist_dict_set_item(node, xmlSafeText(value.keys()[i]).c_str(), toNode(value.items()[i]));
        return node;
    }
    }
    return plist_new_string("");
}

std::optional<PlistValue> fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        // A string holding a zero byte cannot be one of ours; the library
        // would abort on it, so the whole list is refused instead.
        uint64_t length = 0;
        // The string comes back with its length, which may count bytes past an embedded zero.
        const char* text = plist_get_string_ptr(node, &length);
        if (!text)
            return PlistValue("");
        // For example, "a\0b" reports length 3 but strlen 1, so the whole list is refused.
        if (std::strlen(text) != length)
            return std::nullopt;
        return PlistValue(std::string(text, length));
    }
    case PLIST_UINT: {
        uint64_t n = 0;
        plist_get_uint_val(node, &n);
        // Values above the int64 maximum come back negative, undoing toNode's cast.
        return PlistValue::integer(static_cast<int64_t>(n));
    }
    case PLIST_UID: {
        uint64_t n = 0;
        plist_get_uid_val(node, &n);
        // UIDs read as plain integers, so writing the value back stores an ordinary integer.
        return PlistValue::integer(static_cast<int64_t>(n));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return PlistValue::real(d);
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue::boolean(b != 0);
    }
    case PLIST_DATE: {
        // Plist dates count from 2001-01-01 UTC.
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // For example, sec 0 and usec 500000 give 978307200.5.
        return PlistValue::real(978307200.0 + sec + usec / 1e6);
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // Data bytes become a string, so on writing they come back as a string element, with any
        // bytes XML cannot carry replaced.
        PlistValue v(std::string(bytes ? bytes : "", bytes ? length : 0));
        std::free(bytes);
        return v;
    }
    case PLIST_ARRAY: {
        auto v = PlistValue::array();
        uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            auto item = fromNode(plist_array_get_item(node, i));
            // One unreadable element refuses the whole list instead of being skipped.
            if (!item)
                return std::nullopt;
            v.append(std::move(*item));
        }
        return v;
    }
    case PLIST_DICT: {
        auto v = PlistValue::dictionary();
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        // A dictionary whose iterator cannot be made reads as empty.
        if (!iter)
            return v;
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, iter, &key, &child);
            // A null child marks the end; the key may still have been allocated and is freed.
            if (!child) {
                std::free(key);
                break;
            }
            auto item = fromNode(child);
            std::string name = key ? key : "";
            std::free(key);
            if (!item) {
                std::free(iter);
                return std::nullopt;
            }
            // A repeated key keeps its first position and takes the later value.
            v.set(name, std::move(*item));
        }
        std::free(iter);
        return v;
    }
    default:
        return std::nullopt;
    }
}

// libplist's XML reader accepts a file cut off inside its closing tag; a file
// that lost any of its end is treated as damaged.
bool hasCompleteXmlEnd(const std::string& bytes) {
    // Whitespace after the closing tag is allowed, so "...</plist>\n" passes while "...</plis"
    // fails.
    auto end = bytes.find_last_not_of(" \t\r\n");
    if (end == std::string::npos)
        return false;
    static const std::string closing = "</plist>";
    // The first test keeps the subtraction from wrapping when the text is shorter than the tag.
    return end + 1 >= closing.size() && bytes.compare(end + 1 - closing.size(), closing.size(), closing) == 0;
}

// Our files nest a handful of levels. The bound keeps libplist's recursive
// readers and fromNode far from the end of the stack, with sanitizers too.
constexpr int kMaxDepth = 256;
// A binary plist may share objects between containers; expanded, a small file
// could name millions of values.
constexpr size_t kMaxBinaryValues = 1u << 20;

// Whether no element of the XML text lies deeper than maxDepth. Tags are
// counted wherever they appear, comments included, so the count is never
// lower than the parser's; an unterminated tag refuses the text.
bool xmlDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    size_t i = 0;
    // For example, "<plist><dict/></plist>" peaks at depth 1, because the self-closing dict adds
    // nothing.
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (i + 1 >= text.size())
            return false;
        char next = text[i + 1];
        // Only "<?" or "<!" is skipped, so the scan goes on through the rest of a comment or
        // declaration.
        if (next == '?' || next == '!') {
            i += 2;
            continue;
        }
        size_t end = i + 1;
        char quote = 0;
        // A '>' inside quotes does not end the tag.
        for (; end < text.size(); ++end) {
            char c = text[end];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end >= text.size())
            return false;
        // A stray closing tag never takes the depth below zero.
        if (next == '/')
            depth = std::max(0, depth - 1);
        else if (text[end - 1] != '/' && ++depth > maxDepth)
            return false;
        i = end + 1;
    }
    return true;
}

uint64_t readBigEndian(std::string_view bytes, size_t at, size_t width, bool& ok) {
    // Rejects widths outside 1 to 8 and any read past the end; the check subtracts, so it cannot
    // overflow.
    if (width == 0 || width > 8 || at > bytes.size() || bytes.size() - at < width) {
        ok = false;
        return 0;
    }
    uint64_t value = 0;
    for (size_t k = 0; k < width; ++k)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

// Walks a binary plist's containers from its top object without recursion:
// whether it nests no deeper than maxDepth and expands to at most maxValues.
bool binaryWithinBounds(std::string_view bytes, int maxDepth, size_t maxValues) {
    constexpr size_t kTrailer = 32;
    if (bytes.size() < 8 + kTrailer)
        return false;
    const size_t trailer = bytes.size() - kTrailer;
    bool ok = true;
    // Reads the binary trailer: the byte widths of table offsets and object references, then the
    // object count, the top object and the offset table start, each as 8 big-endian bytes.
    const size_t offsetWidth = static_cast<unsigned char>(bytes[trailer + 6]);
    const size_t refWidth = static_cast<unsigned char>(bytes[trailer + 7]);
    const uint64_t objects = readBigEndian(bytes, trailer + 8, 8, ok);
    const uint64_t top = readBigEndian(bytes, trailer + 16, 8, ok);
    const uint64_t table = readBigEndian(bytes, trailer + 24, 8, ok);
    // The offset table must end before the trailer with one entry per object; the division keeps
    // objects times offsetWidth from overflowing.
    if (!ok || offsetWidth == 0 || offsetWidth > 8 || refWidth == 0 || refWidth > 8 || top >= objects ||
        table > trailer || objects > (trailer - table) / offsetWidth)
        return false;

    // An explicit stack of (object index, depth) pairs, starting with the top object at depth 1. A
    // shared object is pushed once per reference, so visited counts the expanded size.
    std::vector<std::pair<uint64_t, int>> pending{{top, 1}};
    size_t visited = 0;
    while (!pending.empty()) {
        auto [index, depth] = pending.back();
        pending.pop_back();
        if (++visited > maxValues || depth > maxDepth)
            return false;
        // index is below objects, so the checks above keep this entry inside the table.
        uint64_t offset = readBigEndian(bytes, table + index * offsetWidth, offsetWidth, ok);
        if (!ok || offset >= table)
            return false;
        auto marker = static_cast<unsigned char>(bytes[offset]);
        unsigned type = marker >> 4;
        // Objects whose high nibble is not 0xA to 0xD are counted but hold no references to
        // follow.
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD)
            continue;
        uint64_t count = marker & 0x0F;
        size_t at = offset + 1;
        // A low nibble of 0xF means the count follows as an integer object whose low nibble gives
        // its width as a power of two; for example, 0x11 means a 2-byte count.
        if (count == 0x0F) {
            if (at >= table)
                return false;
            auto sizeMarker = static_cast<unsigned char>(bytes[at]);
            size_t width = size_t{1} << (sizeMarker & 0x0F);
            if ((sizeMarker >> 4) != 0x1 || width > 8)
                return false;
            count = readBigEndian(bytes, at + 1, width, ok);
            at += 1 + width;
        }
        // A dictionary lists its key references and then its value references, twice its count.
        uint64_t refs = type == 0xD ? count * 2 : count;
        // count > table also bounds the doubling for dictionaries. The last test refuses a
        // container whose references, together with the objects visited or pending, would pass
        // maxValues.
        if (!ok || count > table || at > table || refs > (table - at) / refWidth ||
            refs > maxValues - visited - pending.size())
            return false;
        for (uint64_t r = 0; r < refs; ++r) {
            uint64_t child = readBigEndian(bytes, at + r * refWidth, refWidth, ok);
            if (!ok || child >= objects)
                return false;
            pending.emplace_back(child, depth + 1);
        }
    }
    return true;
}

} // namespace

std::optional<PlistValue> parsePropertyList(const std::string& bytes) {
    // Empty input is refused, and the length must fit libplist's 32-bit size parameter.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    const auto length = static_cast<uint32_t>(bytes.size());
    const bool binary = plist_is_binary(bytes.data(), length) != 0;
    // XML must be valid UTF-8, end with its closing tag and stay within the depth before libplist
    // sees it.
    if (!binary && (!isValidUtf8(bytes) || !hasCompleteXmlEnd(bytes) || !xmlDepthWithin(bytes, kMaxDepth)))
        return std::nullopt;
    if (binary && !binaryWithinBounds(bytes, kMaxDepth, kMaxBinaryValues))
        return std::nullopt;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), length, &root);
    else
        plist_from_xml(bytes.data(), length, &root);
    if (!root)
        return std::nullopt;
    // The owner frees the libplist tree after fromNode has copied it.
    PlistPtr owner(root);
    return fromNode(root);
}

std::string propertyListXml(const PlistValue& value) {
    PlistPtr root(toNode(value));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    // A null result gives the empty string, which writePropertyList treats as failure.
    std::string out(xml ? xml : "", xml ? length : 0);
    plist_to_xml_free(xml);
    return out;
}

std::optional<PlistValue> readPropertyList(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    return parsePropertyList(*bytes);
}

bool writePropertyList(const std::string& path, const PlistValue& value, FileAccess access) {
    auto xml = propertyListXml(value);
    // An empty conversion writes nothing, so the old file stays in place.
    if (xml.empty())
        return false;
    return writeFileAtomically(path, xml, access);
}

} // namespace platform
