/*
 * Derives the day-dependent password token and builds both action tables, each once, on first use,
 * from the units' add functions.
 */
#include "Actions.h"

#include "ActionSupport.h"
#include "Digest.h"

#include <cmath>

namespace tansu::demo {

long long dayNumber(long long epochMillis) {
    // Adding 0.5 before floor rounds: 1.4 days gives 1 and 1.5 days gives 2, so the number changes
    // at noon UTC.
    return static_cast<long long>(std::floor(static_cast<double>(epochMillis) / 24 / 60 / 60 / 1000 + 0.5));
}

std::string passwordToken(const std::string& passwordMd5, long long day) {
    return md5Hex(passwordMd5 + std::to_string(day));
}

const ActionTable& backEndActions() {
    static const ActionMap actions = [] {
        ActionMap made;
        addBusActions(made);
        addAccountActions(made);
        addInfoActions(made);
        addShopActions(made);
        return made;
    }();
    return actions;
}

const ActionTable& interactionActions() {
    static const ActionMap actions = [] {
        ActionMap made;
        addInteractionActions(made);
        return made;
    }();
    return actions;
}

} // namespace tansu::demo
