// Runs a script text through the engine entry with the host's built-ins, as
// the client does, and collects its log lines.
#pragma once

#include "Helper/ScriptHelper.h"
#include "Helper/ScriptHostFunctions.h"
#include "Script/ScriptEngine.h"

#include <mutex>
#include <string>
#include <vector>

struct HostRun {
    // Scripts build their page on the page bridge, as in the client.
    HostRun() { ScriptBridge::install(&ScriptHelper::getInstance()); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex);
        return log;
    }
    ScriptRunReport run(const std::string& text, const std::string& code = "A1") {
        ScriptEngineOptions options;
        options.handlers = scriptHostHandlerProvider();
        options.log = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            log.push_back(line);
        };
        ScriptEngine::setOptions(options);
        auto engine = ScriptEngine::initScriptEngine(code, "C9", "U7", "rider");
        return engine->run(text);
    }
    ~HostRun() {
        ScriptEngine::setOptions({});
        ScriptBridge::install(nullptr);
    }

    mutable std::mutex mutex;
    std::vector<std::string> log;
};
