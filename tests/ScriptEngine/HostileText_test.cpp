// Scripts arrive over the network: no text may crash the interpreter or end
// it with anything but a ScriptException. Random lines built from the
// language's own words, operators and broken brackets are run under a small
// budget (and under the sanitizers in the test build), each twice: plainly,
// and with the cache of ordered lines and the store's name index, which must
// not change what happens.

#include "support/Interp.h"
#include "support/RandomScripts.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Shell and process numbers come from process-wide counters and differ
// between two runs of the same text: runs of three or more digits become "#".
std::string withoutNumbers(const std::string& text) {
    std::string out;
    size_t digits = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (c >= '0' && c <= '9') {
            ++digits;
            continue;
        }
        if (digits >= 3)
            out += '#';
        else
            out += text.substr(i - digits, digits);
        digits = 0;
        if (i < text.size())
            out += c;
    }
    return out;
}

} // namespace

TEST(HostileText, RandomScriptsEndCleanlyWithAndWithoutCaches) {
    std::mt19937 random(20261211);
    int errors = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string text = RandomScripts::wordSalad(random);
        std::vector<std::string> logs[2];
        std::string endings[2];
        for (int cached = 0; cached < 2; ++cached) {
            Interp interp;
            interp.script->budget.maxTurns = 2000;
            interp.script->budget.maxCallDepth = 50;
            interp.script->budget.maxArrayLength = 1000;
            interp.script->expression->lineCacheEnabled = cached == 1;
            // The plain run walks the store; the other uses the name index.
            VariableList::setIndexedSizeForTesting(cached == 1 ? 16 : static_cast<size_t>(-1));
            try {
                interp.run(text);
            } catch (const ScriptException& e) {
                endings[cached] = withoutNumbers(e.what());
            }
            VariableList::setIndexedSizeForTesting(16);
            EXPECT_FALSE(interp.script->isRunning);
            for (const auto& line : interp.log)
                logs[cached].push_back(withoutNumbers(line));
        }
        EXPECT_EQ(logs[0], logs[1]) << text;
        EXPECT_EQ(endings[0], endings[1]) << text;
        if (!endings[1].empty())
            ++errors;
    }
    // Most random lines are errors; the point is that each one ended.
    EXPECT_GT(errors, 0);
}

// Turns are not a measure of work: one line may cost milliseconds. Scripts
// that never end, cheaply or dearly per turn, end on the processor time
// budget with an error that names it.
TEST(HostileText, EndlessScriptsEndOnTheirProcessorTimeBudget) {
    const std::string longLine = [] {
        std::string text = "    x = 1";
        while (text.size() < 60'000)
            text += " + 1";
        return text;
    }();
    const std::string scripts[] = {
        "sub main(ObjectArray args[10])\n  while (1)\n  wend\nendsub",
        "sub main(ObjectArray args[10])\n  Object x\n  while (1)\n" + longLine + "\n  wend\nendsub",
        "sub main(ObjectArray args[10])\n  f()\nendsub\nsub f()\n  while (1)\n    g()\n  wend\nendsub\n"
        "sub g()\n  return 1\nendsub",
    };
    for (const auto& text : scripts) {
        Interp interp;
        interp.script->budget.maxTurns = 0;
        interp.script->budget.maxCpuMillis = 150;
        EXPECT_EQ(interp.runError(text), "[Script] 运行时间超出限制(150毫秒)") << text.substr(0, 80);
        EXPECT_FALSE(interp.script->isRunning);
    }
}
