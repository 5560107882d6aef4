// tansu-script FILE [--trace] [--max-turns N]
// tansu-script FILE --page OUT.png [--press TAG] [--server URL | --config FILE] [--data-dir DIR]
//
// Runs a shop script the way the client does (a fresh instance, script code,
// caller and user "test") and prints its log lines on standard output:
// "println:…" and "printf :…", with --trace also "run: …" for every command
// line. Built-ins that need the phone, the page or the network print what
// they were asked to do as "host:name(arguments)". On an error it prints
// "error [SOURCE] MESSAGE" and exits 1.
//
// With --page the script builds its page on the real page bridge, headless,
// with net calls and pictures going to the configured server (--server or
// --config, as for the client), and the tool writes the window as a rider
// would see it into OUT.png (320 x 480). --press TAG first presses the
// script button with that element tag and waits for its sub to end.

#include "Helper/Common/AppConfig.h"
#include "Impl/Sys/SysHandlers.h"
#include "Script/ScriptEngine.h"
#include "ScriptEngine/Helper/ScriptHelper.h"
#include "ScriptEngine/Helper/ScriptHostConfig.h"
#include "ScriptEngine/Helper/ScriptHostFunctions.h"
#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/PhoneWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

void printLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// What a stand-in for a host built-in answers: a page element tag for the
// element makers, "" or nothing for the rest.
SysFunctionResult standInResult(const std::string& name) {
    static int nextTag = 1;
    if (name.rfind("ui_create_", 0) == 0 || name == "ui_show_waitting_alert")
        return BaseFunctionHandler::getSingleResult(std::to_string(nextTag++));
    if (name == "ui_show_alert" || name == "@call")
        return BaseFunctionHandler::getSingleResult("");
    if (name == "sys_add_favorite")
        return BaseFunctionHandler::getSingleResult("0");
    return BaseFunctionHandler::getEmptyResult();
}

SysHostFunctions standIns() {
    SysHostFunctions host;
    for (const BuiltinEntry& entry : builtinCatalog()) {
        if (!entry.needsHost)
            continue;
        const std::string name = entry.scriptName;
        host.functions[name] = [name](const Paramers& paramers) -> std::optional<SysFunctionResult> {
            std::string line = "host:" + name + "(";
            for (int i = 0; i < paramers.size(); ++i) {
                if (i > 0)
                    line += ", ";
                line += paramers.getString(i);
            }
            line += ")";
            printLine(line);
            return standInResult(name);
        };
    }
    return host;
}

int usage() {
    std::fprintf(stderr, "usage: tansu-script FILE [--trace] [--max-turns N]\n"
                         "       tansu-script FILE --page OUT.png [--press TAG] [--server URL | --config FILE]"
                         " [--data-dir DIR]\n");
    return 2;
}

struct PageOptions {
    std::string out;
    std::string press;
    std::string server;
    std::string config;
};

// Builds the page with the real bridge and writes the window as a PNG.
int runPage(int argc, char** argv, const std::string& text, const PageOptions& page, ScriptEngineOptions options) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application app(argc, argv);
    AppConfig::load(page.config, page.server);
    ScriptHostConfig host;
    host.scriptServiceUrl = AppConfig::shared().scriptServiceUrl;
    host.webMapHost = AppConfig::shared().webMapHost;
    ScriptHostConfig::set(host);
    installScriptHost(printLine);
    options.handlers = ScriptEngine::options().handlers;
    ScriptEngine::setOptions(options);

    auto& window = platform::ui::PhoneWindow::instance();
    window.show();
    auto engine = ScriptEngine::initScriptEngine("test", "test", "test", "test");
    const ScriptRunReport report = engine->run(text);
    platform::runLoopUntilIdle();
    if (!report.ok) {
        printLine("error [" + report.source + "] " + report.message);
        std::fflush(stdout);
        return 1;
    }
    auto& helper = ScriptHelper::getInstance();
    if (!page.press.empty()) {
        auto button = std::dynamic_pointer_cast<platform::ui::Button>(
            helper.getFromViewDicts(ScriptHelper::readInteger(page.press)));
        if (!button || helper.subNameOfButton(button->tag()).empty()) {
            std::fprintf(stderr, "tansu-script: no script button has the tag %s\n", page.press.c_str());
            return 2;
        }
        button->sendAction();
        // The sub runs on a worker and may wait on the network (seven
        // attempts of ten seconds at most for each net call).
        platform::runLoopUntil([&] { return helper.runningButtonSubs() == 0; }, 600);
        platform::runLoopUntilIdle();
    }
    std::fflush(stdout);
    if (!window.writeScreenshot(page.out)) {
        std::fprintf(stderr, "tansu-script: cannot write %s\n", page.out.c_str());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string file;
    bool trace = false;
    long long maxTurns = -1;
    PageOptions page;
    std::string dataDir;
    const struct {
        const char* name;
        std::string* value;
    } valued[] = {{"--page", &page.out},     {"--press", &page.press}, {"--server", &page.server},
                  {"--config", &page.config}, {"--data-dir", &dataDir}};
    for (int i = 1; i < argc; ++i) {
        bool taken = false;
        for (const auto& option : valued) {
            if (std::strcmp(argv[i], option.name) == 0 && i + 1 < argc) {
                *option.value = argv[++i];
                taken = true;
            }
        }
        if (taken)
            continue;
        if (std::strcmp(argv[i], "--trace") == 0) {
            trace = true;
        } else if (std::strcmp(argv[i], "--max-turns") == 0 && i + 1 < argc) {
            char* end = nullptr;
            maxTurns = std::strtoll(argv[++i], &end, 10);
            if (!end || *end != '\0' || maxTurns < 0)
                return usage();
        } else if (argv[i][0] == '-' || !file.empty()) {
            return usage();
        } else {
            file = argv[i];
        }
    }
    if (file.empty())
        return usage();
    if (page.out.empty() && (!page.press.empty() || !page.server.empty() || !page.config.empty()))
        return usage();

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tansu-script: cannot read %s\n", file.c_str());
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();

    ScriptEngineOptions options;
    options.log = printLine;
    options.trace = trace;
    if (maxTurns >= 0)
        options.budget.maxTurns = maxTurns;
    if (!page.out.empty())
        return runPage(argc, argv, text.str(), page, options);

    const SysHostFunctions host = standIns();
    options.handlers = [host] { return makeSysHandlers(host); };
    ScriptEngine::setOptions(options);

    auto engine = ScriptEngine::initScriptEngine("test", "test", "test", "test");
    const ScriptRunReport report = engine->run(text.str());
    std::fflush(stdout);
    if (!report.ok) {
        printLine("error [" + report.source + "] " + report.message);
        return 1;
    }
    return 0;
}
