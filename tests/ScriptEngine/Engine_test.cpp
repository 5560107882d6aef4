/*
 * Tests the script engine end to end: how Expression splits a line into tokens and orders them in
 * postfix, how a Script instance runs, returns and stops, and how ScriptEngine makes named
 * instances and reports their errors. Further tests cover a netcall reaching a host handler and
 * cached lines binding the variables of each run. Most tests build an Interp and run or evaluate
 * script text through it. The host tests swap in system handlers built from SysHostFunctions. The
 * ScriptEngine tests install global options, and an EngineOptionsGuard resets those options when
 * each test ends.
 */
#include "Expression/Expression.h"
#include "Impl/Sys/SysHandlers.h"
#include "Script/ScriptBridge.h"
#include "Script/ScriptEngine.h"
#include "support/Interp.h"

#include <gtest/gtest.h>

namespace {

// Every run text starts with this header and closes the sub with "endsub".
const char* const kMain = "sub main(ObjectArray args[10])\n";

// The postfix order of a line as the words of its tokens.
std::string postfix(Interp& interp, const std::string& line) {
    interp.eval("'"); // makes the main process without running anything
    // A fresh queue and stack keep tokens left by earlier evaluations out of this line's order;
    // after the split and toRight the queue holds the postfix order, which the loop drains into
    // one space-joined string.
    Expression& e = *interp.script->expression;
    e.tokenQueueCmd = std::make_shared<TokenQueueCmd>();
    e.tokenStackData = std::make_shared<TokenStackData>();
    e.SplitCmdLine(line);
    e.toRight();
    std::string order;
    TokenItem token;
    while (e.tokenQueueCmd->pop(token))
        order += (order.empty() ? "" : " ") + token.string;
    return order;
}

// Resets the options on every exit from a test, including a failed assertion, so a log callback
// that captures a test's local vector is never left installed for later tests.
struct EngineOptionsGuard {
    ~EngineOptionsGuard() { ScriptEngine::setOptions({}); }
};

} // namespace

TEST(Expression, OrderingByLevels) {
    Interp interp;
    // Registers f, g and h with two, one and three parameters, so their names split as calls.
    interp.script->addShellItem4("subs", "sub f(Object a, Object b)\nendsub\nsub g(Object a)\nendsub\n"
                                         "sub h(Object a, Object b, Object c)\nendsub");
    // Declaring x makes the split rewrite it as a variable reference, which shows as "@all x" in
    // the orders; undeclared words such as a, b and s stay plain. For example, "x = f(1, 2)"
    // orders as "@all x 1 2 f =".
    interp.eval("Object x");
    const struct {
        const char* line;
        const char* order;
    } cases[] = {
        {"x = 1", "@all x 1 ="},
        {"x = f(1, 2)", "@all x 1 2 f ="},
        {"g(g(1))", "1 g g"},
        {"h(1,2,3) == 4", "1 2 3 4 == h"},
        {"x = h(1,2,3) == 4", "@all x 1 2 3 h 4 == ="},
        {"f(1 & 2 + 3, 4)", "1 2 3 + 4 & f"},
        {"if (x == 1) then", "@all x 1 == then if"},
        {"x = 1; x = 2", "@all x 1 = @all x 2 = ;"},
        {"return x + 1", "@all x 1 + return"},
        {"a==1", "a 1 =="},
        {"a = = 1", "a = 1 ="},
        {"a != 1", "a 1 !="},
        {"ObjectArray b[3]", "b 3 ObjectArray"},
        {"s = \"a, b\"", "s \"a, b\" ="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(postfix(interp, c.line), c.order) << c.line;
    // An unmatched closing parenthesis, an unclosed quote and a blank line each fail with their
    // own message.
    EXPECT_EQ(interp.evalError("x = 1)"), "[Expression] 文法错误");
    EXPECT_EQ(interp.evalError("println(\"a)"), "[Expression] 没有配对的引号");
    EXPECT_EQ(interp.evalError(" "), "[TokenItem] 空关键字");
}

TEST(Expression, SplitRewritesVariableReferences) {
    Interp interp;
    interp.eval("ObjectArray arr[3]");
    interp.eval("Object i");
    Expression& e = *interp.script->expression;
    // Brackets become parentheses, and each declared variable is followed by "(@all)".
    EXPECT_EQ(e.SplitCmdLine("arr[i] = 1"),
              (std::vector<std::string>{"arr", "(", "i", "(", "@all", ")", ")", "=", "1"}));
    EXPECT_EQ(e.SplitCmdLine("i"), (std::vector<std::string>{"i", "(", "@all", ")"}));
    // Tabs separate like spaces, and "= =" stays two tokens.
    EXPECT_EQ(e.SplitCmdLine("x\t=\t=1"), (std::vector<std::string>{"x", "=", "=", "1"}));
    // The variable-free split takes the separator list explicitly, leaves the declared i
    // unrewritten, and keeps a non-ASCII word whole.
    EXPECT_EQ(Expression::SplitCmdLineNoVariable("i = 公交", interp.script->sysSeparatorList),
              (std::vector<std::string>{"i", "=", "公交"}));
}

TEST(Script, RunLoopContract) {
    Interp interp;
    // A fresh instance has no run to pause.
    EXPECT_FALSE(interp.script->runPause());
    EXPECT_FALSE(interp.script->runPaused);
    // A run without a top-level return hands back its argument.
    interp.script->addShellItem3("a", std::string(kMain) + "println(1)\nendsub", true);
    auto given = std::make_shared<VariableList>(VariableList::initVariableList4("r", "given", 0));
    // With no top-level return, coreStart hands back the very pointer it was given.
    EXPECT_EQ(interp.script->coreStart(given), given);
    // A top-level return stores its value, which "sysresult" then mirrors.
    interp.script->addShellItem3("b", std::string(kMain) + "return \"done\"\nendsub", true);
    auto result = interp.script->coreStart(nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getSingleItem()->data, "done");
    // After the run ends the instance is idle and has no current command line.
    EXPECT_FALSE(interp.script->isRunning);
    EXPECT_EQ(interp.script->getCmdLine(nullptr), nullptr);
}

TEST(Script, CoreStartOnARunningInstanceReturnsAtOnce) {
    SysHostFunctions host;
    std::shared_ptr<Script> script;
    bool reentered = false;
    // The handler runs while the outer run is still in progress, so coreStart must refuse to
    // re-enter and return null.
    host.functions["ui_show"] = [&](const Paramers&) {
        reentered = script->coreStart(nullptr) == nullptr;
        return BaseFunctionHandler::getEmptyResult();
    };
    // The factory copies host, so the handlers see the function map as it is here; script is
    // captured by reference and is assigned on the next line, before the run calls it.
    Interp interp(std::make_shared<DefaultSysFunction>([host] { return makeSysHandlers(host); }));
    script = interp.script;
    interp.run(std::string(kMain) + "ui_show()\nendsub");
    EXPECT_TRUE(reentered);
}

TEST(Script, ErrorsLeaveTheInstanceIdle) {
    Interp interp;
    EXPECT_EQ(interp.runError(std::string(kMain) + "println(1 / 0)\nendsub"), "[Expression] 除数不能为零");
    EXPECT_FALSE(interp.script->isRunning);
    // The error leaves no current process item behind.
    EXPECT_EQ(interp.script->curPocItem, nullptr);
}

TEST(ScriptEngine, DeliveredTwiceMakesTwoInstances) {
    EngineOptionsGuard guard;
    std::vector<std::string> log;
    ScriptEngineOptions options;
    options.log = [&](const std::string& line) { log.push_back(line); };
    ScriptEngine::setOptions(options);
    // Leaving out the first or second argument gives no engine, while the fourth may be absent, as
    // the next call shows.
    EXPECT_FALSE(ScriptEngine::initScriptEngine("A1", std::nullopt, "u", "n"));
    EXPECT_FALSE(ScriptEngine::initScriptEngine(std::nullopt, "c", "u", "n"));

    const std::string text = std::string(kMain) + "println(sys_get_cur_itemid())\nendsub";
    auto first = ScriptEngine::initScriptEngine("A1", "c", "u", std::nullopt);
    ASSERT_TRUE(first);
    const ScriptRunReport one = first->run(text);
    auto second = ScriptEngine::initScriptEngine("A1", "c", "u", "n");
    const ScriptRunReport two = second->run(text);
    EXPECT_TRUE(one.ok);
    EXPECT_TRUE(two.ok);
    EXPECT_NE(one.scriptName, two.scriptName);
    // The instance name is the id followed by a number of at least 1500, so two deliveries of "A1"
    // get distinct names.
    EXPECT_EQ(one.scriptName.rfind("A1", 0), 0u);
    EXPECT_GE(std::stoi(one.scriptName.substr(2)), 1500);
    EXPECT_TRUE(ScriptList::getScript(one.scriptName));
    EXPECT_TRUE(ScriptList::getScript(two.scriptName));
    EXPECT_EQ(ScriptList::getScript(two.scriptName)->scriptID, "A1");
    // sys_get_cur_itemid prints the instance's id, once for each run.
    EXPECT_EQ(log, (std::vector<std::string>{"println:A1", "println:A1"}));
    // The bridge reports the user of the latest instance created.
    EXPECT_EQ(ScriptBridge::current().userName(), "n");
    // Removing succeeds once; a name already gone gives false.
    EXPECT_TRUE(ScriptList::remove(one.scriptName));
    EXPECT_FALSE(ScriptList::remove(one.scriptName));
    ScriptList::remove(two.scriptName);
}

TEST(ScriptEngine, ErrorsAreReportedAndTheInstanceStopped) {
    EngineOptionsGuard guard;
    ScriptEngineOptions options;
    options.log = [](const std::string&) {};
    ScriptEngine::setOptions(options);
    auto engine = ScriptEngine::initScriptEngine("E1", "c", "u", "n");
    // The quoted literal of 1 MiB makes one command line longer than its 65536-byte limit.
    const ScriptRunReport report =
        engine->run(std::string(kMain) + "createpoc(\"w\")\nObject x\nx = \"" + std::string(1 << 20, 'a') +
                    "\"\nendsub\nsub w()\nprintln(1)\nprintln(2)\nendsub");
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.source, "Script");
    EXPECT_EQ(report.message, "命令行长度超出限制(65536字节)");
    auto script = ScriptList::getScript(report.scriptName);
    ASSERT_TRUE(script);
    // The failure also clears the process started by createpoc and stops the instance.
    EXPECT_EQ(script->pocList.size(), 0);
    EXPECT_FALSE(script->isRunning);
    ScriptList::remove(report.scriptName);
}

TEST(ScriptEngine, ScriptKillStopsTheNamedInstance) {
    EngineOptionsGuard guard;
    ScriptEngineOptions options;
    std::vector<std::string> log;
    options.log = [&](const std::string& line) { log.push_back(line); };
    ScriptEngine::setOptions(options);
    auto engine = ScriptEngine::initScriptEngine("K1", "c", "u", "n");
    // Right after init the bridge names the new instance, so the script kills itself.
    const std::string name = ScriptBridge::current().scriptName();
    const ScriptRunReport report =
        engine->run(std::string(kMain) + "createpoc(\"w\")\nscript_kill(\"" + name +
                    "\")\nprintln(\"after\")\nendsub\nsub w()\nprintln(\"w\")\nendsub");
    // The kill ends the run without an error, and neither w nor the line after the kill prints.
    EXPECT_TRUE(report.ok) << report.message;
    EXPECT_FALSE(ScriptList::getScript(name));
    EXPECT_TRUE(log.empty());
}

TEST(Statements, NetCallReachesTheHostInPushingOrder) {
    // Without a host "@call" handler, a netcall fails.
    EXPECT_EQ(Interp().runError(std::string(kMain) + "call(@netcall, \"f1\")\nendsub"),
              "[Expression] 没有call方法的实现");

    std::vector<std::string> received;
    bool fail = false;
    SysHostFunctions host;
    host.functions["@call"] = [&](const Paramers& p) -> std::optional<SysFunctionResult> {
        received.clear();
        for (int i = 0; i < p.size(); ++i)
            received.push_back(p.getInnerContent()->get(i)->toNetCallParamer(";"));
        if (fail) {
            SysFunctionResult failed;
            failed.isError = true;
            return failed;
        }
        return BaseFunctionHandler::getSingleResult("reply");
    };
    Interp interp(std::make_shared<DefaultSysFunction>([host] { return makeSysHandlers(host); }));
    interp.run(std::string(kMain) + "ObjectArray a[2]\na[0] = \"x;y\"\na[1] = \"z\"\n"
                                    "println(call(@netcall, \"f1\", a, 7))\nendsub");
    // The function name comes first; the array's elements join as "x\;y;z" with the inner ";"
    // escaped; the number comes through as text.
    EXPECT_EQ(received, (std::vector<std::string>{"f1", "x\\;y;z", "7"}));
    EXPECT_EQ(interp.log, (std::vector<std::string>{"println:reply"}));

    fail = true;
    interp.log.clear();
    // A failing handler makes call yield an empty value, so r == "" prints 1, and the received
    // list holds only this call's name.
    interp.run(std::string(kMain) + "Object r\nr = call(@netcall, \"f2\")\nprintln(r == \"\")\nendsub");
    EXPECT_EQ(received, (std::vector<std::string>{"f2"}));
    EXPECT_EQ(interp.log, (std::vector<std::string>{"println:1"}));
}

// A line keeps its ordered tokens across runs, and the variables its words
// name are bound again on every run: each call level sees its own locals,
// a caller resumes its line with its own, and a word that starts or stops
// naming a variable between runs is read afresh.
TEST(Expression, CachedLinesBindTheVariablesOfEachRun) {
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> log;
    } cases[] = {
        {"recursion resumes the caller's line with the caller's local",
         std::string(kMain) + "  println(sum(4))\nendsub\n"
                              "sub sum(Object n)\n  if (n == 0) then\n    return 0\n  endif\n"
                              "  return sum(n - 1) + n\nendsub\n",
         {"println:10"}},
        {"three parameters bound per call",
         std::string(kMain) + "  Object i\n  i = 0\n  while (i != 3)\n    println(f(i, 10, 5))\n"
                              "    i = i + 1\n  wend\nendsub\n"
                              "sub f(Object a, Object b, Object c)\n  return a * b + c\nendsub\n",
         {"println:5", "println:15", "println:25"}},
        {"a word that becomes a public variable between runs",
         std::string(kMain) + "  Object k\n  k = 0\n  while (k != 2)\n    println(w)\n    g()\n"
                              "    k = k + 1\n  wend\nendsub\n"
                              "sub g()\n  Object w\n  w = 7\n  public w\nendsub\n",
         {"println:w", "println:7"}},
        {"a sub declaring a public name reuses the public variable",
         std::string(kMain) + "  Object v\n  v = 1\n  public v\n  show()\n  local()\n  show()\nendsub\n"
                              "sub show()\n  println(v)\nendsub\n"
                              "sub local()\n  Object v\n  v = 2\n  println(v)\nendsub\n",
         {"println:1", "println:2", "println:2"}},
        {"literals stay themselves after the values they made were changed",
         std::string(kMain) + "  Object s\n  Object i\n  i = 0\n  while (i != 2)\n    s = \"007\"\n"
                              "    s = s + \"1\"\n    println(s)\n    i = i + 1\n  wend\nendsub\n",
         {"println:0071", "println:0071"}},
    };
    for (const auto& c : cases) {
        // Each case must log the same lines with the line cache on and off.
        for (const bool cached : {true, false}) {
            Interp interp;
            interp.script->expression->lineCacheEnabled = cached;
            EXPECT_EQ(interp.runError(c.script), "") << c.name;
            EXPECT_EQ(interp.log, c.log) << c.name << (cached ? " (cached)" : " (plain)");
        }
    }
}

// The cache knows a line by its address and checks its text: another text at
// the same address (a line object reused for another line) is read afresh,
// and nothing the first text's runs learned binds the second one's words.
TEST(Expression, AnotherTextAtALinesAddressBindsItsOwnWords) {
    Interp interp;
    for (const char* text : {"Object a", "Object b", "Object x", "a = 1", "b = 2"})
        ASSERT_EQ(interp.evalError(text), "") << text;
    std::string line = "x = a + b";
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(interp.evalError(line), "");
    // The same variable now holds another text; three runs cover its first read and the runs after
    // it. Each run must read b alone, giving 2, not anything bound for "x = a + b".
    line = "x = b";
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(interp.evalError(line), "") << run;
        EXPECT_EQ(interp.eval("x")->getSingleItem()->data, "2") << run;
    }
}
