// A delivered script: one run under small limits must end, and end either
// normally or with a ScriptException; anything else escapes and is reported.
#include "Global/ScriptException.h"
#include "Script/Script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto script = Script::create(nullptr);
    script->initSelf();
    script->setLogSink([](const std::string&) {});
    script->budget.maxTurns = 20'000;
    script->budget.maxVariables = 20'000;
    script->budget.maxArrayLength = 1'000;
    script->budget.maxCallDepth = 50;
    script->budget.maxTextLength = 16 * 1024;
    script->budget.maxLineLength = 16 * 1024;
    script->budget.maxStoreBytes = 4u << 20;
    script->budget.maxShellBytes = 256 * 1024;
    try {
        script->addShellItem3("fuzz", text, true);
        script->coreStart(nullptr);
    } catch (const ScriptException&) {
    }
    return 0;
}
