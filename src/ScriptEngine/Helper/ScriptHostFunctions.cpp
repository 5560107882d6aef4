#include "Helper/ScriptHostFunctions.h"

#include "Helper/ScriptHostConfig.h"
#include "Impl/Network/NetCall.h"
#include "Script/Script.h"
#include "Script/ScriptBridge.h"
#include "Script/ScriptEngine.h"
#include "platform/Log.h"

#include <memory>

namespace {

using Body = FunctionHandler::Body;

std::optional<SysFunctionResult> empty() {
    return BaseFunctionHandler::getEmptyResult();
}

} // namespace

void runScriptItem(const ScriptItem& item) {
    if (auto goScript = ScriptHostServices::get().goScript) {
        goScript(item);
        return;
    }
    ScriptBridge& bridge = ScriptBridge::current();
    auto engine = ScriptEngine::initScriptEngine(item.scriptId, item.callerId, bridge.userId(), bridge.userName());
    if (!engine)
        return;
    ScriptRunReport report = engine->run(item.strScript);
    if (!report.ok)
        platform::log("script " + report.scriptName + ": [" + report.source + "] " + report.message);
}

SysHostFunctions makeScriptHostFunctions() {
    SysHostFunctions host;
    host.factories["@call"] = [] { return std::make_shared<NET_CALL>(); };
    host.functions["app_go_site"] = [](const Paramers& p) {
        openScriptAddress(p.getString(0));
        return empty();
    };
    host.functions["app_locate"] = [](const Paramers& p) {
        openScriptAddress(webMapSearchUrl(p.getString(0)));
        return empty();
    };
    host.functions["app_phone_call"] = [](const Paramers& p) {
        openScriptAddress("telprompt://" + p.getString(0));
        return empty();
    };
    host.functions["app_send_email"] = [](const Paramers& p) {
        openScriptAddress("mailto://" + p.getString(0));
        return empty();
    };
    host.functions["sys_add_favorite"] = [](const Paramers& p) -> std::optional<SysFunctionResult> {
        auto addFavorite = ScriptHostServices::get().addFavorite;
        const bool added = addFavorite && addFavorite(p.getString(0));
        return BaseFunctionHandler::getSingleResult(added ? "1" : "0");
    };
    host.functions["shell_run_script"] = [](const Paramers& p) {
        ScriptItem item;
        item.strScript = p.getString(0);
        item.callerId = p.getString(1);
        item.scriptId = p.getString(2);
        runScriptItem(item);
        return empty();
    };
    return host;
}

DefaultSysFunction::HandlerProvider scriptHostHandlerProvider() {
    return [] { return makeSysHandlers(makeScriptHostFunctions()); };
}
