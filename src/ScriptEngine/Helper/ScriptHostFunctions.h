// The built-ins that the script host gives the interpreter: the page
// operations, the phone's handlers (browser, mail, dialler, web map), the
// net call, favourites and starting another script. The client installs them
// once for every engine it makes:
//
//   ScriptEngineOptions options;
//   options.handlers = scriptHostHandlerProvider();
//   ScriptEngine::setOptions(options);
#pragma once

#include "Impl/General/DefaultSysFunction.h"
#include "Impl/Sys/SysHandlers.h"

#include <functional>
#include <string>

struct ScriptItem;

SysHostFunctions makeScriptHostFunctions();
// What the client and the script runner do once at start: the page bridge
// becomes the engine's bridge, and every engine made afterwards gets the
// host's built-ins and writes its log lines to log.
void installScriptHost(std::function<void(const std::string&)> log);
DefaultSysFunction::HandlerProvider scriptHostHandlerProvider();

// Starts a script item as a delivery does: through the application's
// goScript when it has one, else straight through the engine entry with the
// current rider. Runs the item's loop to its end on this thread.
void runScriptItem(const ScriptItem& item);
