/*
 * Carries out the net call built-in. formFields builds the POST form from the run's identity and
 * the arguments, netCall sends it and blocks until a reply or the timeout, decodeResult takes the
 * reply text out of the body, and run repeats this until some reply decodes or the retry budget is
 * spent. m_nRetryCount is the only state, and run sets it back to zero on each of its returns, so
 * every call starts with a full budget.
 */
#include "Impl/Network/NetCall.h"

#include "Helper/ScriptHostConfig.h"
#include "Script/ScriptBridge.h"
#include "platform/Log.h"
#include "platform/Utf8.h"

std::string NET_CALL::joinArgument(const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ';';
        for (char c : values[i]) {
            if (c == '\\')
                out += "\\\\";
            else if (c == ';')
                out += "\\;";
            else
                out += c;
        }
    }
    return out;
}

platform::HttpFields NET_CALL::formFields(const Paramers& paramers) {
    ScriptBridge& bridge = ScriptBridge::current();
    platform::HttpFields fields{
        {"userid", bridge.userId()},
        {"callerID", bridge.callerId()},
        {"functionID", paramers.getString(0)},
    };
    // Argument 0 is the function id; arguments from index 1 become arg0, arg1, ..., and a slot
    // that holds no array sends an empty field.
    for (int k = 1; k < paramers.size(); ++k) {
        auto values = paramers.getArray(k);
        fields.emplace_back("arg" + std::to_string(k - 1), values ? joinArgument(*values) : std::string());
    }
    return fields;
}

std::optional<std::string> NET_CALL::netCall(const Paramers& paramers) {
    platform::HttpRequestSpec spec;
    spec.method = "POST";
    spec.url = ScriptHostConfig::get().scriptServiceUrl;
    spec.formFields = formFields(paramers);
    spec.timeoutSeconds = kTimeoutSeconds;
    platform::HttpResponse response = platform::httpSendBlocking(spec);
    // A request that never finished (transport failure or timeout) gives none, which run treats as
    // an attempt to retry.
    if (!response.finished)
        return std::nullopt;
    // An error page of the service is no reply: the call is tried again
    // rather than showing the page's text to the rider.
    if (response.status != 200) {
        platform::log("script net call: status " + std::to_string(response.status));
        return std::nullopt;
    }
    return std::move(response.body);
}

std::optional<std::string> NET_CALL::decodeResult(const std::optional<std::string>& body) {
    if (!body)
        return std::nullopt;
    std::string text = *body;
    // Example: "head\0text\0rest" gives "text". With only one zero byte, everything after it is
    // kept; with none, the whole body is kept.
    if (auto zero = body->find('\0'); zero != std::string::npos) {
        auto next = body->find('\0', zero + 1);
        text = body->substr(zero + 1, next == std::string::npos ? std::string::npos : next - zero - 1);
    }
    if (!platform::utf8::isValid(text))
        return std::nullopt;
    return text;
}

std::optional<SysFunctionResult> NET_CALL::run(const Paramers& paramers) {
    std::optional<std::string> text = decodeResult(netCall(paramers));
    // The first attempt plus up to kMaxRetries (6) retries make seven sends at most; when all of
    // them give nothing usable, the result is "".
    while (!text) {
        if (m_nRetryCount >= kMaxRetries) {
            m_nRetryCount = 0;
            return getSingleResult("");
        }
        ++m_nRetryCount;
        text = decodeResult(netCall(paramers));
    }
    m_nRetryCount = 0;
    return getSingleResult(std::move(*text));
}
