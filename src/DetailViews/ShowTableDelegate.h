// What a page hears when the result list screen it opened closes: the list
// has removed itself, and the page shows its own widgets again.
#pragma once

class ShowTableDelegate {
public:
    virtual ~ShowTableDelegate() = default;
    virtual void doWithReturn() {}
};
