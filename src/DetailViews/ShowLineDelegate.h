// What the line page or a result list hears when the line detail screen it
// opened closes: the screen has removed itself.
#pragma once

class ShowLineDelegate {
public:
    virtual ~ShowLineDelegate() = default;
    virtual void doWithReturn() {}
};
