// Lines run again take the evaluator's fast form (values kept in place, no
// record per value). Each case runs its lines three times in a loop, so the
// second and third runs take that form, and must print and fail exactly as
// the plain evaluation of the same text does.

#include "support/Interp.h"
#include "support/RandomScripts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    const char* body;             // runs three times, k = 0, 1, 2
    std::vector<std::string> log; // what the third turn prints
    std::string error;            // "" when the run ends cleanly
    const char* subs = "";
};

std::string script(const Case& c) {
    return std::string("sub main(ObjectArray args[10])\n"
                       "  Object k\n  Object a\n  Object b\n  Object t\n  Object x\n"
                       "  ObjectArray arr[3]\n"
                       "  Object g\n  g = 0\n  public g\n"
                       "  k = 0\n"
                       "  while (k != 3)\n") +
           c.body +
           "    k = k + 1\n"
           "  wend\n"
           "endsub\n" +
           c.subs;
}

struct Outcome {
    std::vector<std::string> log;
    std::string error;
};

// One run of text with the line cache on or off, after limits has set the
// budgets it needs.
Outcome runText(const std::string& text, bool cached, const std::function<void(RunBudget&)>& limits = {}) {
    Interp interp;
    interp.script->expression->lineCacheEnabled = cached;
    if (limits)
        limits(interp.script->budget);
    Outcome r;
    r.error = interp.runError(text);
    r.log = interp.log;
    return r;
}

Outcome runCase(const Case& c, bool cached) {
    return runText(script(c), cached, [](RunBudget& budget) {
        budget.maxTextLength = 64;
        budget.maxCallDepth = 40;
    });
}

} // namespace

TEST(FastLines, GiveWhatThePlainEvaluationGives) {
    const Case cases[] = {
        {"+ adds after a number and joins after text",
         "    a = 5\n    b = \"007\"\n    t = a + \"3\"\n    x = b + 1\n    println(t)\n    println(x)\n"
         "    t = \"5\" + 3\n    println(t)\n",
         {"println:8", "println:0071", "println:53"},
         ""},
        {"a written number stays as written until arithmetic reads it",
         "    x = 007\n    println(x)\n    x = x + 0\n    println(x)\n    x = 007 - 0\n    println(x)\n",
         {"println:007", "println:7", "println:7"},
         ""},
        {"32-bit arithmetic wraps around",
         "    x = 2147483647 + 1\n    println(x)\n    x = 65536 * 65536\n    println(x)\n"
         "    x = 0 - 2147483647 - 2\n    println(x)\n    x = 99999999999 + 0\n    println(x)\n",
         {"println:-2147483648", "println:0", "println:2147483647", "println:2147483647"},
         ""},
        {"comparisons compare texts",
         "    a = 7\n    b = \"007\"\n    println(b == a)\n    println(a == 7)\n    println(b != \"007\")\n"
         "    println(a + 0 == 7)\n",
         // "==" binds tighter than "+": a + (0 == 7)
         {"println:0", "println:1", "println:0", "println:7"},
         ""},
        {"not, and, or read numbers",
         "    println(!0)\n    println(!\"\")\n    println(!k)\n    println(\"ab\" & 1)\n    println(0 | \" "
         "12\")\n",
         {"println:1", "println:0", "println:0", "println:0", "println:1"},
         ""},
        {"a comparison's result is text to +",
         "    t = (k == 2) + 1\n    println(t)\n    t = (k + 1) + 1\n    println(t)\n",
         {"println:11", "println:4"},
         ""},
        {"elements are read, written and summed",
         "    arr[k] = k * 2\n    t = 0 + arr[k]\n    println(t)\n    x = \"n\" + arr[0]\n"
         "    println(x)\n",
         {"println:4", "println:n0"},
         ""},
        {"an element first in + joins the array values, which a scalar refuses",
         "    if (k == 2) then\n      x = arr[0] + 1\n    endif\n",
         {},
         "[VariableList] 暂不支持多类型的赋值方式"},
        {"an index that reads @all takes the whole array",
         "    t = \"@all\"\n    arr[0] = 5\n    println(arr[t])\n",
         {"println:5"},
         ""},
        {"division by zero on the last turn",
         "    a = 6 / (2 - k)\n    println(a)\n",
         {"println:6"},
         "[Expression] 除数不能为零"},
        {"an index past the array", "    println(arr[k + 1])\n", {}, "[VariableList] 变量索引超限"},
        {"a text past its budget",
         "    t = \"0123456789012345678901234567890123456789\"\n    t = t + t\n",
         {},
         "[Script] 文本长度超出限制(64字节)"},
        {"a return gives the caller the value's own type",
         "    println(r(k) + 1)\n    x = r(k)\n    println(x + 1)\n",
         {"println:4", "println:4"},
         "",
         "sub r(Object m)\n  if (m == 0) then\n    return 5\n  endif\n  if (m == 1) then\n    return \"5\"\n"
         "  endif\n  return m + 1\nendsub\n"},
        {"a returned literal keeps its text and its type",
         "    println(z())\n    println(z() + 1)\n    x = z()\n    println(x)\n    println(q() + 1)\n"
         "    println(one() + 1)\n",
         {"println:007", "println:8", "println:007", "println:121", "println:2"},
         "",
         "sub z()\n  return 007\nendsub\nsub q()\n  return \"12\"\nendsub\nsub one()\n  return 1\nendsub\n"},
        {"a text and a comparison returned",
         "    println(r(k) + 1)\n",
         {"println:11"},
         "",
         "sub r(Object m)\n  if (m == 1) then\n    return \"x\" + m\n  endif\n  return m == 2\nendsub\n"},
        {"a call in the middle of a line after reads and arithmetic",
         "    a = k * 10\n    t = a + twice(k + 1) + 1\n    println(t)\n    println(a)\n",
         {"println:27", "println:20"},
         "",
         "sub twice(Object m)\n  Object a\n  a = m + m\n  return a\nendsub\n"},
        {"parameters take their arguments in order on every call",
         "    println(three(k, \"b\", k * 2))\n    println(none() + k)\n",
         {"println:6", "println:92"},
         "",
         "sub three(Object x, Object y, Object z)\n  return x + y + z\nendsub\n"
         "sub none()\n  return \"9\"\nendsub\n"},
        {"a parameter declared twice",
         "    if (k == 2) then\n      println(twin(1, 2))\n    endif\n",
         {},
         "[Expression] 变量重复声明",
         "sub twin(Object p, Object p)\n  return p\nendsub\n"},
        {"a value read before a call is the one the caller had, one read after it sees the change",
         "    x = g + bump() + g\n    println(x)\n",
         {"println:6"},
         "",
         "sub bump()\n  g = g + 1\n  return 1\nendsub\n"},
        {"an argument is the value it had at the call, whatever the sub does to its variable",
         "    x = keep(g, g + 1) + g\n    println(x)\n",
         {"println:4,5,6"},
         "",
         "sub keep(Object v, Object w)\n  g = g + 2\n  return \"\" + v + \",\" + w + \",\"\nendsub\n"},
        {"an element, a literal and a returned value as arguments",
         "    arr[k] = k + 5\n    println(kinds(arr[k], \"7\", kinds(k, 1, arr[0])))\n",
         {"println:22"},
         "",
         "sub kinds(Object p, Object q, Object r)\n  return p + q + r\nendsub\n"},
        {"a call past the depth limit",
         "    if (k == 2) then\n      println(deep(0))\n    endif\n",
         {},
         "[PocItem] 调用层数超出限制(40)",
         "sub deep(Object m)\n  return deep(m + 1)\nendsub\n"},
        {"the caller's line goes on after each of several calls",
         "    t = 10 * twice(k) + twice(1) - 1\n    println(t)\n    arr[twice(k) - k] = k\n    "
         "println(arr[2])\n",
         {"println:41", "println:2"},
         "",
         "sub twice(Object m)\n  return m + m\nendsub\n"},
        {"a sub that ends without a value leaves its caller a value short",
         "    if (k == 2) then\n      x = quiet()\n    endif\n",
         {},
         "[Expression] 缺少参数2",
         "sub quiet()\n  Object q\nendsub\n"},
        {"a computed value's record name is what public looks up",
         "    if (k == 2) then\n      public (k + 1)\n    endif\n",
         {},
         "[Expression] 变量不存在"},
        {"nested ifs jump past their own endif",
         "    if (k == 1) then\n      if (k != 1) then\n        println(\"no\")\n      endif\n"
         "      println(\"one\")\n    endif\n    println(k)\n",
         {"println:2"},
         ""},
    };
    for (const Case& c : cases) {
        const Outcome plain = runCase(c, false);
        const Outcome fast = runCase(c, true);
        EXPECT_EQ(fast.error, c.error) << c.name;
        EXPECT_EQ(plain.error, c.error) << c.name << " (plain)";
        EXPECT_EQ(fast.log, plain.log) << c.name;
        // The last turn's lines end the log (an error may cut them short).
        ASSERT_GE(fast.log.size(), c.log.size()) << c.name;
        const std::vector<std::string> tail(fast.log.end() - static_cast<long>(c.log.size()), fast.log.end());
        EXPECT_EQ(tail, c.log) << c.name;
    }
}

// The fast form runs only from a line's second run: a loop of many turns
// must end with every variable as the plain evaluation leaves it.
TEST(FastLines, ALongLoopEndsWithThePlainResult) {
    const std::string text = "sub main(ObjectArray args[10])\n"
                             "  Object i\n  Object s\n  Object t\n  i = 0\n  s = 0\n  t = \"\"\n"
                             "  while (i != 500)\n"
                             "    s = s + i * 3 - i / 2\n"
                             "    if ((i / 50 * 50) == i) then\n      t = t + \"x\"\n    endif\n"
                             "    i = i + 1\n"
                             "  wend\n"
                             "  println(s)\n  println(t)\n"
                             "endsub\n";
    const Outcome plain = runText(text, false);
    const Outcome fast = runText(text, true);
    EXPECT_EQ(plain.error, "");
    EXPECT_EQ(fast.error, "");
    EXPECT_EQ(fast.log, plain.log);
    EXPECT_EQ(fast.log, (std::vector<std::string>{"println:312000", "println:xxxxxxxxxx"}));
}

// A chain of returns, each going on with its caller's line, runs in one turn
// without using the native stack for every level.
TEST(FastLines, ADeepChainOfReturnsEndsWithTheValue) {
    const std::string text = "sub main(ObjectArray args[10])\n"
                             "  Object n\n  n = 0\n"
                             "  while (n != 2)\n    println(down(900))\n    n = n + 1\n  wend\n"
                             "endsub\n"
                             "sub down(Object m)\n"
                             "  if (m == 0) then\n    return \"end\"\n  endif\n"
                             "  return down(m - 1)\n"
                             "endsub\n";
    for (const bool cached : {false, true}) {
        const Outcome r = runText(text, cached);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.log, (std::vector<std::string>{"println:end", "println:end"}));
    }
}

// The lines of a recursive sub run at every call level in turn; each level
// must read its own locals, however the levels' lookups are remembered.
// With a long store (an array in main) the locals of a level that ends are
// taken off the end of the store by counting scopes instead of reading it:
// a level's local left behind would make the next call at that level
// declare it twice.
TEST(FastLines, RecursiveSubsReadTheirOwnLevelsLocals) {
    for (const std::string big : {"", "  ObjectArray big[100]\n"}) {
        const std::string text = "sub main(ObjectArray args[10])\n" + big +
                                 "  println(fib(15))\n"
                                 "  println(walk(6))\n"
                                 "  println(fib(12))\n"
                                 "endsub\n"
                                 "sub fib(Object n)\n"
                                 "  if (n == 0) then\n    return 0\n  endif\n"
                                 "  if (n == 1) then\n    return 1\n  endif\n"
                                 "  return fib(n - 1) + fib(n - 2)\n"
                                 "endsub\n"
                                 "sub walk(Object n)\n"
                                 "  Object mine\n"
                                 "  mine = n * 10\n"
                                 "  if (n != 0) then\n    walk(n - 1)\n  endif\n"
                                 "  return mine + n\n"
                                 "endsub\n";
        for (const bool cached : {false, true}) {
            const Outcome r = runText(text, cached);
            EXPECT_EQ(r.error, "") << (cached ? "cached" : "plain");
            EXPECT_EQ(r.log, (std::vector<std::string>{"println:610", "println:66", "println:144"}))
                << (cached ? "cached" : "plain");
        }
    }
}

// A sub's header declares its parameters one by one: the variable budget
// stops it at the same parameter, with the same message, however the
// header runs.
TEST(FastLines, TheVariableBudgetStopsAHeaderAtTheSameParameter) {
    const std::string text = "sub main(ObjectArray args[10])\n"
                             "  Object k\n  ObjectArray grow[1]\n  k = 0\n"
                             "  while (k != 6)\n    append(grow, k)\n    println(pair(k, k + 1))\n"
                             "    k = k + 1\n  wend\n"
                             "endsub\n"
                             "sub pair(Object a, Object b)\n  return a + b\nendsub\n";
    bool stoppedInAHeader = false;
    for (size_t budget = 4; budget < 40; ++budget) {
        auto limits = [budget](RunBudget& b) { b.maxVariables = budget; };
        const Outcome plain = runText(text, false, limits);
        const Outcome fast = runText(text, true, limits);
        EXPECT_EQ(fast.error, plain.error) << budget;
        EXPECT_EQ(fast.log, plain.log) << budget;
        // Past the first turns the header runs its fast form.
        stoppedInAHeader = stoppedInAHeader ||
                           (fast.log.size() >= 2 && fast.error.find("变量数量超出限制") != std::string::npos);
    }
    EXPECT_TRUE(stoppedInAHeader);
}

// Scripts made of calls (subs calling subs, a recursive sub, every kind of
// argument and returned value, calls inside assignments to variables and
// elements) run many times over in a loop: the fast form must print and
// fail exactly as the plain evaluation does.
TEST(FastLines, RandomCallsGiveWhatThePlainEvaluationGives) {
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::mt19937 random(seed);
        const std::string text = RandomScripts::withCalls(random);
        auto limits = [](RunBudget& budget) { budget.maxTextLength = 4096; };
        const Outcome plain = runText(text, false, limits);
        const Outcome fast = runText(text, true, limits);
        EXPECT_EQ(fast.error, plain.error) << text;
        EXPECT_EQ(fast.log, plain.log) << text;
    }
}
