/*
 * Holds a script's lines as a list of strings and finds lines in it, including the partner of an
 * opening line among nested pairs. The factories split text or take a vector, and format() then
 * trims each line and drops empty ones and those starting with a single quote. Matching uses one
 * of four kinds: starts with, ends with, contains or equals. Pair searches store their answers per
 * key and starting line in m_pairs, which is emptied whenever the list's size differs from the
 * size it was built for.
 */
#include "CmdLine/CmdLines.h"

#include "Global/MyString.h"
#include "Global/ScriptException.h"

#include <atomic>
#include <fstream>
#include <sstream>

namespace {
// A pair search not made yet for that starting line.
constexpr int kUnknown = -2;
} // namespace

CmdLines CmdLines::initCmdLines3(std::string_view text) {
    CmdLines lines;
    lines.cmdLines = MyString::split(text);
    lines.format();
    return lines;
}

CmdLines CmdLines::initCmdLines2(const std::vector<std::string>& source) {
    CmdLines lines;
    lines.cmdLines = source;
    lines.format();
    return lines;
}

bool CmdLines::createByFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // A failed open or read leaves the list untouched and answers false.
    if (in.bad())
        return false;
    linesChanged();
    // The file's lines are appended as read, without the trimming and dropping that format() does.
    for (auto& line : MyString::split(buffer.str()))
        cmdLines.push_back(std::move(line));
    return true;
}

void CmdLines::format() {
    linesChanged();
    std::vector<std::string> kept;
    kept.reserve(cmdLines.size());
    for (const auto& line : cmdLines) {
        std::string trimmed = MyString::trim(line);
        if (trimmed.empty() || trimmed.front() == '\'')
            continue;
        kept.push_back(std::move(trimmed));
    }
    cmdLines = std::move(kept);
}

const std::string& CmdLines::getOf(int index) const {
    static const std::string empty;
    // An index out of range gives a reference to one static empty string instead of throwing.
    if (index < 0 || index >= size())
        return empty;
    return cmdLines[static_cast<size_t>(index)];
}

unsigned long long CmdLines::nextVersion() {
    // The counter is shared by every instance and never reuses a value; the first call returns 1.
    static std::atomic<unsigned long long> counter{0};
    return ++counter;
}

bool CmdLines::add1(std::string line) {
    linesChanged();
    cmdLines.push_back(std::move(line));
    return true;
}

bool CmdLines::add2(const std::vector<std::string>& lines) {
    linesChanged();
    cmdLines.insert(cmdLines.end(), lines.begin(), lines.end());
    return true;
}

bool CmdLines::set(std::string line, int index) {
    if (index < 0 || index >= size())
        return false;
    cmdLines[static_cast<size_t>(index)] = std::move(line);
    linesChanged();
    return true;
}

bool CmdLines::insert(std::string line, int index) {
    // The index must name an existing line, so insert cannot append at size(); add1 does that.
    if (index < 0 || index >= size())
        return false;
    cmdLines.insert(cmdLines.begin() + index, std::move(line));
    linesChanged();
    return true;
}

bool CmdLines::remove(int index) {
    if (index < 0 || index >= size())
        return false;
    cmdLines.erase(cmdLines.begin() + index);
    linesChanged();
    return true;
}

bool CmdLines::matches(std::string_view line, std::string_view text, int kind) {
    switch (kind) {
    case SubStringLocType::getIsFirst:
        return MyString::startsWith(line, text);
    case SubStringLocType::getIsEnd:
        return MyString::endsWith(line, text);
    case SubStringLocType::getIsIn:
        return MyString::contains(line, text);
    case SubStringLocType::getIsEQ:
        return line == text;
    default:
        return false;
    }
}

FindResult5 CmdLines::findString(std::string_view text, int subStringLoc, int startIndex) const {
    // Empty text is checked before the kind, so it answers -1 even with a kind that would
    // otherwise throw. A startIndex equal to size() finds nothing in the loop, and a negative one
    // starts at 0.
    if (text.empty() || startIndex > size())
        return FindResult5(-1);
    if (subStringLoc < SubStringLocType::getIsFirst || subStringLoc > SubStringLocType::getIsEQ)
        throw ScriptException("CmdLines", "subStringLoc:" + std::to_string(subStringLoc));
    for (int i = startIndex < 0 ? 0 : startIndex; i < size(); ++i) {
        if (matches(cmdLines[static_cast<size_t>(i)], text, subStringLoc))
            return FindResult5(i);
    }
    return FindResult5(-1);
}

FindResult5 CmdLines::findPairsStrings(std::string_view opening, int openingLoc, std::string_view closing,
                                       int closingLoc, int startIndex) const {
    const int start = startIndex < 0 ? 0 : startIndex;
    int* known = pairAnswer(opening, openingLoc, closing, closingLoc, false, start);
    // A result of -1 (no partner) is cached too; kUnknown (-2) marks only a starting line not yet
    // searched.
    if (known && *known != kUnknown)
        return FindResult5(*known);
    const FindResult5 found = scanPairs(opening, openingLoc, closing, closingLoc, start);
    if (known)
        *known = found.index;
    return found;
}

FindResult5 CmdLines::scanPairs(std::string_view opening, int openingLoc, std::string_view closing,
                                int closingLoc, int start) const {
    int depth = 0;
    for (int i = start; i < size(); ++i) {
        const std::string& line = cmdLines[static_cast<size_t>(i)];
        if (matches(line, opening, openingLoc)) {
            ++depth;
            continue;
        }
        if (matches(line, closing, closingLoc)) {
            --depth;
            if (depth == 0)
                return FindResult5(i);
        }
    }
    return FindResult5(-1);
}

FindResult5 CmdLines::findPairsStringsBackward(std::string_view opening, int openingLoc,
                                               std::string_view closing, int closingLoc,
                                               int startIndex) const {
    // An index at or past the end starts at the last line. On an empty list that start is -1,
    // which gets no cache slot and scans nothing.
    const int start = startIndex >= size() ? size() - 1 : startIndex;
    int* known = pairAnswer(opening, openingLoc, closing, closingLoc, true, start);
    if (known && *known != kUnknown)
        return FindResult5(*known);
    const FindResult5 found = scanPairsBackward(opening, openingLoc, closing, closingLoc, start);
    if (known)
        *known = found.index;
    return found;
}

FindResult5 CmdLines::scanPairsBackward(std::string_view opening, int openingLoc, std::string_view closing,
                                        int closingLoc, int start) const {
    // Walking upward, each closing raises depth and each opening lowers it. A search started on a
    // closing line returns the opening that brings depth back to 0.
    int depth = 0;
    for (int i = start; i >= 0; --i) {
        const std::string& line = cmdLines[static_cast<size_t>(i)];
        if (matches(line, opening, openingLoc)) {
            --depth;
            if (depth == 0)
                return FindResult5(i);
            continue;
        }
        if (matches(line, closing, closingLoc))
            ++depth;
    }
    return FindResult5(-1);
}

int* CmdLines::pairAnswer(std::string_view opening, int openingLoc, std::string_view closing, int closingLoc,
                          bool backward, int start) const {
    // A start outside the list gets no slot, and the caller then scans without caching.
    if (start < 0 || start >= size())
        return nullptr;
    // The list of lines is public: a change made to it directly is noticed
    // by its size at least.
    if (m_pairsOfSize != cmdLines.size()) {
        // Each cache entry holds one slot per line, so its vector must match the current line
        // count.
        m_pairs.clear();
        m_pairsOfSize = cmdLines.size();
    }
    // The keywords are short enough to stay inside their strings: building the
    // key costs no allocation, and every compiler agrees on the lookup.
    PairKey key(std::string(opening), openingLoc, std::string(closing), closingLoc, backward);
    auto it = m_pairs.find(key);
    if (it == m_pairs.end())
        it = m_pairs.emplace(std::move(key), std::vector<int>(cmdLines.size(), kUnknown)).first;
    // The slot is returned by pointer, and the pair search writes its scanned result into it.
    return &it->second[static_cast<size_t>(start)];
}
