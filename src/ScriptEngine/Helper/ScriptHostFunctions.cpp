/*
 * Builds the table of built-ins that the script host gives the interpreter, and the entries that
 * install it. Page built-ins copy their arguments out of Paramers and then run their page
 * operation on the main thread through ScriptUiQueue::perform, which waits for it. Element
 * built-ins answer the new element's tag as text, or "-1" when no element was made. The app_
 * built-ins build an address and pass it through openScriptAddress, which refuses any scheme it
 * does not allow. runScriptItem and installScriptHost connect the table to the engine.
 */
#include "Helper/ScriptHostFunctions.h"

#include "Helper/ScriptHelper.h"
#include "Helper/ScriptHostConfig.h"
#include "Helper/ScriptUiQueue.h"
#include "Impl/Network/NetCall.h"
#include "Script/Script.h"
#include "Script/ScriptBridge.h"
#include "Script/ScriptEngine.h"
#include "platform/Log.h"
#include "platform/ui/View.h"

#include <memory>

namespace {

using Body = FunctionHandler::Body;

std::optional<SysFunctionResult> empty() {
    return BaseFunctionHandler::getEmptyResult();
}

std::optional<SysFunctionResult> single(std::string text) {
    return BaseFunctionHandler::getSingleResult(std::move(text));
}

// An element that was not made answers "-1", the same text that a refused createPanel gives
// through to_string.
std::optional<SysFunctionResult> tagOf(const ScriptHelper::ViewPtr& view) {
    return single(view ? std::to_string(view->tag()) : "-1");
}

ScriptHelper& page() {
    return ScriptHelper::getInstance();
}

// A tag arrives as text. readInteger turns "12abc" into 12, and anything without a leading number
// into 0, so a malformed tag becomes tag 0 instead of an error.
int tagArgument(const Paramers& p, int i) {
    return ScriptHelper::readInteger(p.getString(i));
}

// Splits at every separator; an empty separator splits nothing.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    // With ";" as the separator, "a;b;" gives "a", "b" and a final empty part. Text that contains
    // no separator comes back as its only part.
    std::vector<std::string> parts;
    if (separator.empty())
        return {text};
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// The page built-ins, in registration order. Each carries its page
// operation over to the main thread.
void addPageFunctions(SysHostFunctions& host) {
    using ScriptUiQueue::perform;
    host.functions["ui_add_ctrl_to_panel"] = [](const Paramers& p) {
        const int ctrl = tagArgument(p, 0), panel = tagArgument(p, 1);
        // The locals are captured by reference. perform returns only after the operation has run,
        // so the captured values outlive the closure.
        perform([&] { page().addCtrlToPanel(ctrl, panel); });
        return empty();
    };
    host.functions["ui_add_ctrl_to_toolbar"] = [](const Paramers& p) {
        const int ctrl = tagArgument(p, 0);
        perform([&] { page().addCtrlToToolbar(ctrl); });
        return empty();
    };
    host.functions["ui_add_panel"] = [](const Paramers& p) {
        const int panel = tagArgument(p, 0);
        perform([&] { page().addOnePanel(panel); });
        return empty();
    };
    host.functions["ui_close_alert"] = [](const Paramers& p) {
        const int tag = tagArgument(p, 0);
        perform([&] { page().closeAlert(tag); });
        return empty();
    };
    host.functions["ui_create_button"] = [](const Paramers& p) {
        const std::string title = p.getString(0), sub = p.getString(1);
        return tagOf(perform([&] { return page().createButtonAction(title, sub); }));
    };
    host.functions["ui_create_contactinfo"] = [](const Paramers& p) {
        ScriptHelper::Rows rows;
        const std::string fieldSeparator = p.getString(2);
        // Argument 0 holds the rows, argument 1 separates the rows, and argument 2 separates the
        // fields within a row.
        for (const auto& row : split(p.getString(0), p.getString(1))) {
            rows.push_back(split(row, fieldSeparator));
            // A list shows a bounded number of rows: splitting further is no use.
            if (rows.size() > static_cast<size_t>(ScriptHelper::kMaxListRows))
                break;
        }
        return tagOf(perform([&] { return page().createList(rows); }));
    };
    host.functions["ui_create_email_button"] = [](const Paramers& p) {
        const std::string address = p.getString(0);
        return tagOf(perform([&] { return page().createEmailButton(address); }));
    };
    host.functions["ui_create_favor_button"] = [](const Paramers&) {
        // Takes no arguments: the button adds the script code of the most recently started script,
        // read on the main thread.
        return tagOf(perform([&] { return page().createFavorButton(page().scriptCode()); }));
    };
    host.functions["ui_create_image"] = [](const Paramers& p) {
        // The picture downloads on this thread; the view is made on the main one.
        return tagOf(page().createImage(p.getString(0)));
    };
    host.functions["ui_create_label"] = [](const Paramers& p) {
        const std::string text = p.getString(0);
        return tagOf(perform([&] { return page().createLabel(text); }));
    };
    host.functions["ui_create_map_button"] = [](const Paramers& p) {
        const std::string address = p.getString(0);
        return tagOf(perform([&] { return page().createMapButton(address); }));
    };
    host.functions["ui_create_panel"] = [](const Paramers& p) {
        const std::string title = p.getString(0);
        return single(std::to_string(perform([&] { return page().createPanel(title); })));
    };
    host.functions["ui_create_phone_button"] = [](const Paramers& p) {
        const std::string number = p.getString(0);
        return tagOf(perform([&] { return page().createPhoneButton(number); }));
    };
    host.functions["ui_create_site_button"] = [](const Paramers& p) {
        const std::string address = p.getString(0);
        return tagOf(perform([&] { return page().createSiteButton(address); }));
    };
    host.functions["ui_hide"] = [](const Paramers&) {
        // Not queued, because hideMainView is the one page operation declared callable from any
        // thread.
        page().hideMainView();
        return empty();
    };
    host.functions["ui_show_alert"] = [](const Paramers& p) {
        const std::string title = p.getString(0), message = p.getString(1);
        perform([&] { page().showNormalAlertMsg(title, message); });
        // Answers a result holding an empty string, not an empty result.
        return single("");
    };
    host.functions["ui_show_waitting_alert"] = [](const Paramers& p) {
        const std::string title = p.getString(0);
        // The message is always empty. The answer is the alert's tag, which ui_close_alert takes.
        return single(std::to_string(perform([&] { return page().showLoadingAlertMsg(title, ""); })));
    };
    host.functions["ui_show_tab"] = [](const Paramers&) {
        perform([] { page().showTabbar(); });
        return empty();
    };
    host.functions["ui_show_toolbar"] = [](const Paramers&) {
        perform([] { page().showToolbar(); });
        return empty();
    };
    host.functions["ui_show"] = [](const Paramers&) {
        perform([] { page().showMainView(); });
        return empty();
    };
}

} // namespace

void runScriptItem(const ScriptItem& item) {
    // goScript is taken from a copy of the services, so a set() on another thread during the run
    // leaves it unchanged.
    if (auto goScript = ScriptHostServices::get().goScript) {
        goScript(item);
        return;
    }
    ScriptBridge& bridge = ScriptBridge::current();
    // With no goScript installed, the item runs under the identity of the rider that the bridge
    // currently holds.
    auto engine = ScriptEngine::initScriptEngine(item.scriptId, item.callerId, bridge.userId(), bridge.userName());
    // An engine that could not be made runs nothing and logs nothing here.
    if (!engine)
        return;
    ScriptRunReport report = engine->run(item.strScript);
    // Only a failed run writes a log line, naming the script, the error's source and its message.
    if (!report.ok)
        platform::log("script " + report.scriptName + ": [" + report.source + "] " + report.message);
}

SysHostFunctions makeScriptHostFunctions() {
    SysHostFunctions host;
    addPageFunctions(host);
    // Each use of @call gets its own NET_CALL.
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
        // With no addFavorite installed the answer is "0", the same as a refusal.
        const bool added = addFavorite && addFavorite(p.getString(0));
        return BaseFunctionHandler::getSingleResult(added ? "1" : "0");
    };
    host.functions["shell_run_script"] = [](const Paramers& p) {
        ScriptItem item;
        // The arguments come in order: script text, caller id, script id. The run ends before the
        // built-in returns.
        item.strScript = p.getString(0);
        item.callerId = p.getString(1);
        item.scriptId = p.getString(2);
        runScriptItem(item);
        return empty();
    };
    return host;
}

DefaultSysFunction::HandlerProvider scriptHostHandlerProvider() {
    // Each call of the provider builds a fresh table.
    return [] { return makeSysHandlers(makeScriptHostFunctions()); };
}

void installScriptHost(std::function<void(const std::string&)> log) {
    // The options are read, changed and written back, so every field other than handlers and log
    // keeps its value.
    ScriptBridge::install(&ScriptHelper::getInstance());
    ScriptEngineOptions options = ScriptEngine::options();
    options.handlers = scriptHostHandlerProvider();
    options.log = std::move(log);
    ScriptEngine::setOptions(std::move(options));
}
