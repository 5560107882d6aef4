// The net call ("@call", reached by the call statement): posts a form to the
// script service and gives the reply text. The form carries "userid",
// "callerID", "functionID" and one "argN" per further argument, whose values
// are joined by ";" after doubling "\" and escaping ";". A call makes at most
// seven attempts and gives "" when all of them fail.
//
//   reply = call(@netcall, "getCoupon", code)
#pragma once

#include "Impl/General/BaseFunctionHandler.h"
#include "platform/Http.h"

#include <optional>
#include <string>
#include <vector>

class NET_CALL : public BaseFunctionHandler {
public:
    NET_CALL() : BaseFunctionHandler("@call", 1) {}
    std::optional<SysFunctionResult> run(const Paramers& paramers) override;

    // The body of the reply, or none when no usable reply arrived.
    static std::optional<std::string> netCall(const Paramers& paramers);
    // The reply text: what follows the first zero byte (up to the next one)
    // or the whole body; none when the bytes are not UTF-8.
    static std::optional<std::string> decodeResult(const std::optional<std::string>& body);
    static platform::HttpFields formFields(const Paramers& paramers);
    static std::string joinArgument(const std::vector<std::string>& values);

    static constexpr unsigned kMaxRetries = 6;
    static constexpr double kTimeoutSeconds = 10.0;

private:
    unsigned m_nRetryCount{0};
};
