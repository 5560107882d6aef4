// The engine must keep printing what it printed when the fixture was made:
// data/golden_outputs.txt holds a few hundred generated scripts (word salad
// that mostly ends in errors, and well-formed scripts with arithmetic, text,
// arrays, appends, loops and calls) with the log lines and the error each
// produced. Every script is run again, with and without the line cache, and
// must give the same lines and the same error byte for byte.
//
// To make the fixture again (only when a change of results is intended):
//   TANSU_RECORD_GOLDEN=1 build/test/bin/script_tests --gtest_filter='GoldenOutputs.*'

#include "Global/PublicFunctions.h"
#include "support/Interp.h"
#include "support/RandomScripts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace {

const std::string kFixture = std::string(TANSU_TEST_DATA_DIR) + "/ScriptEngine/data/golden_outputs.txt";

struct Record {
    std::string script;
    std::vector<std::string> log;
    std::string error;
    bool operator==(const Record&) const = default;
};

// Length of the valid UTF-8 sequence at text[i], 0 when there is none.
size_t utf8Length(const std::string& text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > text.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    return n;
}

// One line of the fixture per text: control bytes, backslashes and bytes
// that are not UTF-8 are written as escapes, readable text as it is.
std::string escape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (const size_t n = c >= 0x80 ? utf8Length(text, i) : 0) {
            out.append(text, i, n);
            i += n - 1;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n') {
            out += '\n';
        } else if (next == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

Record run(const std::string& script, bool cached) {
    // Process and shell numbers can be printed: start them where they started.
    PublicFunctions::resetCountersForTesting();
    Record record{script, {}, {}};
    Interp interp;
    interp.script->budget.maxTurns = 3000;
    interp.script->budget.maxCallDepth = 50;
    interp.script->budget.maxArrayLength = 1000;
    interp.script->expression->lineCacheEnabled = cached;
    try {
        interp.run(script);
    } catch (const ScriptException& e) {
        record.error = e.what();
    }
    record.log = interp.log;
    return record;
}

std::vector<std::string> generate() {
    std::vector<std::string> scripts;
    std::mt19937 salad(20261212);
    for (int i = 0; i < 200; ++i)
        scripts.push_back(RandomScripts::wordSalad(salad));
    std::mt19937 formed(19);
    for (int i = 0; i < 300; ++i)
        scripts.push_back(RandomScripts::wellFormed(formed));
    return scripts;
}

void write(const std::vector<Record>& records) {
    std::ofstream out(kFixture, std::ios::binary);
    out << "# Generated scripts with the log lines (L) and the error (E) each gave.\n"
           "# Made by GoldenOutputs_test.cpp; one script (S) per record, escaped.\n";
    for (const Record& r : records) {
        out << "S " << escape(r.script) << "\n";
        for (const auto& line : r.log)
            out << "L " << escape(line) << "\n";
        if (!r.error.empty())
            out << "E " << escape(r.error) << "\n";
    }
}

std::vector<Record> read() {
    std::vector<Record> records;
    std::ifstream in(kFixture, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[1] != ' ')
            continue;
        const std::string text = unescape(line.substr(2));
        if (line[0] == 'S')
            records.push_back({text, {}, {}});
        else if (records.empty())
            continue;
        else if (line[0] == 'L')
            records.back().log.push_back(text);
        else if (line[0] == 'E')
            records.back().error = text;
    }
    return records;
}

} // namespace

TEST(GoldenOutputs, GeneratedScriptsGiveTheRecordedLinesAndErrors) {
    if (std::getenv("TANSU_RECORD_GOLDEN")) {
        std::vector<Record> records;
        for (const auto& script : generate())
            records.push_back(run(script, true));
        write(records);
        GTEST_SKIP() << "recorded " << records.size() << " scripts into " << kFixture;
    }
    const std::vector<Record> recorded = read();
    ASSERT_GE(recorded.size(), 500u) << kFixture;
    int printed = 0;
    int failed = 0;
    for (const Record& expected : recorded) {
        printed += expected.log.empty() ? 0 : 1;
        failed += expected.error.empty() ? 0 : 1;
        for (const bool cached : {true, false}) {
            const Record actual = run(expected.script, cached);
            EXPECT_EQ(actual.log, expected.log) << (cached ? "cached\n" : "plain\n") << expected.script;
            EXPECT_EQ(actual.error, expected.error) << (cached ? "cached\n" : "plain\n") << expected.script;
        }
    }
    // The fixture must exercise both results and errors to guard anything.
    EXPECT_GT(printed, 150);
    EXPECT_GT(failed, 100);
}
