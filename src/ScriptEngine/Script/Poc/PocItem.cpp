/*
 * Implements a running process (PocItem) with its context, the list of processes, and the
 * scheduler that picks the next process to run. The current context holds the token queue and
 * value stack. Calling a user function saves that context onto contextStack and gives the call
 * fresh or recycled ones; contextStackPop restores the saved context and keeps the finished call's
 * queue and stack as spares for the next call. PocList guards its vector with its mutex. Core
 * reads the same vector, and its Locked variants expect the caller to hold that mutex already.
 */
#include "Poc/PocItem.h"

#include "Functions/UserFunctionList.h"
#include "Global/ScriptException.h"
#include "Script/Script.h"
#include "Shell/ShellItem.h"

#include <charconv>

// The process starts with its own empty queue and stack, both tagged with its id.
PocItemContextItem::PocItemContextItem(int id, std::string processName, int shell)
    : ID(id), shellId(shell), name(std::move(processName)),
      tokenQueueCmd(std::make_shared<TokenQueueCmd>(id)),
      tokenStackData(std::make_shared<TokenStackData>(id)) {}

// The member-wise copy shares both pointers, so each is replaced. The queue is copied by value and
// the stack through copyOf, and a missing one becomes a fresh empty one for the same id.
PocItemContextItem PocItemContextItem::deepCopy() const {
    PocItemContextItem copy = *this;
    copy.tokenQueueCmd = std::make_shared<TokenQueueCmd>(tokenQueueCmd ? *tokenQueueCmd : TokenQueueCmd(ID));
    copy.tokenStackData = std::make_shared<TokenStackData>(
        tokenStackData ? TokenStackData::copyOf(*tokenStackData) : TokenStackData(ID));
    return copy;
}

// Example: ID 900, name "main" and curLevel 2 give "sub_900_main_2". The prefix is the one
// PublicFunctions::getSubVariableFirst returns, and 16 bytes hold any int.
std::string PocItemContextItem::firstString() const {
    char number[16];
    std::string text = "sub_";
    text.append(number, static_cast<size_t>(std::to_chars(number, number + sizeof number, ID).ptr - number));
    text += '_';
    text += name;
    text += '_';
    text.append(number,
                static_cast<size_t>(std::to_chars(number, number + sizeof number, curLevel).ptr - number));
    return text;
}

PocItem::PocItem(Script* owner, PocItemContextItem context) : pocContext(std::move(context)), script(owner) {
    // Most methods dereference script, so a process without one is flagged at construction.
    isError = script == nullptr;
}

// Looks up "main" in the current shell's id, or in shell 0 when there is no shell.
bool PocItem::run1(const ParamerList* args) {
    auto shell = getShellItem();
    return gosubUserFunction2("main", shell ? shell->shellID : 0, args);
}

// Starts main with one object-array operand named "args" whose value is empty.
bool PocItem::run2() {
    ParamerList args;
    args.add2(VariableItem::make("args", "", VariableItemType::getObjectArray));
    return run1(&args);
}

// Name, shell id and operand count must all match, and the first match wins; a null list counts as
// zero operands. Without a match it throws.
bool PocItem::gosubUserFunction2(const std::string& name, int shellId, const ParamerList* args) {
    const int count = args ? args->size() : 0;
    for (const auto& function : script->userFunctionList.userFunctionList) {
        if (function->name == name && function->shellId() == shellId && function->paramerCount() == count)
            return gosubUserFunction1(*function, args);
    }
    throw ScriptException("PocItem", "没有找到用户方法:" + name);
}

// The marker and the arguments are pushed onto the caller's stack before enterCall saves it, so
// the saved context ends with them; getLastParamerListByStackTop reads them back from there.
bool PocItem::gosubUserFunction1(const UserFunctionItem& function, const ParamerList* args) {
    checkCallDepth();
    TokenStackData& stack = *pocContext.tokenStackData;
    stack.push2(VariableItem::make("@newsub", "@newsub", VariableItemType::getCtrl));
    if (args) {
        for (const auto& value : args->paramerList)
            stack.push1(value);
    }
    enterCall(function);
    return true;
}

// Same steps as gosubUserFunction1, but the values are moved and the caller's list is left empty.
bool PocItem::gosubUserFunctionWith(const UserFunctionItem& function, ParamerList&& args) {
    checkCallDepth();
    TokenStackData& stack = *pocContext.tokenStackData;
    stack.push2(VariableItem::make("@newsub", "@newsub", VariableItemType::getCtrl));
    for (auto& value : args.paramerList)
        stack.push1(std::move(value));
    args.paramerList.clear();
    enterCall(function);
    return true;
}

// A limit of zero or less means no limit. Example: with limit 3, a call is allowed while 0, 1 or 2
// contexts are saved, so at most 3 are ever saved.
bool PocItem::mayCallDeeper() const {
    const int maxDepth = script->budget.maxCallDepth;
    return maxDepth <= 0 || static_cast<int>(contextStack.size()) < maxDepth;
}

void PocItem::checkCallDepth() const {
    const int maxDepth = script->budget.maxCallDepth;
    if (!mayCallDeeper())
        throw ScriptException("PocItem", "调用层数超出限制(" + std::to_string(maxDepth) + ")");
}

void PocItem::enterCall(const UserFunctionItem& function) {
    // The caller's context is kept with copies of its values, and the call
    // starts on an empty queue and stack. The caller's own queue and stack
    // are what is kept: a value only they hold is the same as its copy,
    // while a record someone else holds too (a variable's) is copied, so
    // nothing the call does changes what the caller had computed.
    PocItemContextItem saved = pocContext;
    for (VariableList& value : saved.tokenStackData->variableListStack) {
        bool shared = false;
        for (const auto& item : value.variableItems)
            shared = shared || item.use_count() > 1;
        if (shared) {
            value = VariableList::copyOf(value);
            continue;
        }
        // Rebuilds the list from only its items and its two flags, moving the item pointers
        // instead of copying the records.
        VariableList own;
        own.variableItems = std::move(value.variableItems);
        own.isSingleArray = value.isSingleArray;
        own.isError = value.isError;
        value = std::move(own);
    }
    contextStack.push_back(std::move(saved));
    startCall(function);
}

// Unlike enterCall, nothing is copied and the depth is not checked: the saved entry keeps the
// caller's own queue and stack objects.
void PocItem::gosubWithOwnStack(const UserFunctionItem& function) {
    // The saved context takes the queue and the stack over; the call gets
    // new ones.
    std::shared_ptr<TokenQueueCmd> queue = std::move(pocContext.tokenQueueCmd);
    std::shared_ptr<TokenStackData> stack = std::move(pocContext.tokenStackData);
    // pocContext's pointers are empty at this point, so the copy takes none of them, and the
    // moved-out queue and stack are then handed to the saved entry.
    PocItemContextItem& saved = contextStack.emplace_back(pocContext);
    saved.tokenQueueCmd = std::move(queue);
    saved.tokenStackData = std::move(stack);
    startCall(function);
}

// The call resumes at the function's start index in its own shell. curLevel goes back to the
// caller's value when contextStackPop restores the saved context.
void PocItem::startCall(const UserFunctionItem& function) {
    pocContext.tokenQueueCmd = reuse(m_spareQueue, pocContext.ID);
    pocContext.tokenStackData = reuse(m_spareStack, pocContext.ID);
    pocContext.Pi = function.functionLoc.indexLoc;
    pocContext.shellId = function.shellId();
    pocContext.curLevel += 1;
}

// Only one spare of each kind is kept. A recycled one is cleared and given the new id and a
// cleared error flag; otherwise a new one is made.
template <class T> std::shared_ptr<T> PocItem::reuse(std::shared_ptr<T>& spare, int id) {
    // A queue or stack of a call that ended, once nobody uses it any more.
    if (spare && spare.use_count() == 1) {
        std::shared_ptr<T> taken = std::move(spare);
        taken->clear();
        taken->ID = id;
        taken->isError = false;
        return taken;
    }
    return std::make_shared<T>(id);
}

// The saved copy has its own queue and stack, so later work on the current context does not reach
// it.
bool PocItem::contextStackPush() {
    contextStack.push_back(pocContext.deepCopy());
    return true;
}

// With nothing saved it returns false and changes nothing. Otherwise the finished call's queue and
// stack replace any earlier spares.
bool PocItem::contextStackPop() {
    if (contextStack.empty())
        return false;
    m_spareQueue = std::move(pocContext.tokenQueueCmd);
    m_spareStack = std::move(pocContext.tokenStackData);
    pocContext = std::move(contextStack.back());
    contextStack.pop_back();
    return true;
}

std::optional<ParamerList> PocItem::getLastParamerListByStackTop(const std::string& marker) {
    if (contextStack.empty())
        return std::nullopt;
    return contextStack.back().tokenStackData->getLastParamerList(marker);
}

bool PocItem::clearTokenStack() {
    pocContext.tokenQueueCmd->clear();
    pocContext.tokenStackData->clear();
    return true;
}

// Example: wait(2) makes the scheduler count the timer down on two visits, mark the process Ready
// on the third, and pick it no earlier than the fourth.
bool PocItem::wait(int turns) {
    pocContext.pocRunningType = PocItemRunningType::Wait;
    pocContext.waitTimer = turns;
    return true;
}

// Null without an owning script; otherwise the shell is looked up by the context's current shell
// id.
std::shared_ptr<ShellItem> PocItem::getShellItem() const {
    return script ? script->shellList.getShellItemWithId(pocContext.shellId) : nullptr;
}

void PocList::addPoc1(PocItemPtr poc) {
    std::lock_guard lock(m_mutex);
    pocList.push_back(std::move(poc));
}

// Null for an index outside the list.
PocItemPtr PocList::getPocItem2(int index) const {
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(pocList.size()))
        return nullptr;
    return pocList[static_cast<size_t>(index)];
}

// Index of the first process with that id, or -1 when none has it.
int PocList::getPocItemListIndex1(int id) const {
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < pocList.size(); ++i) {
        if (pocList[i]->ID() == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool PocList::killPoc(int id) {
    std::lock_guard lock(m_mutex);
    return killPocWithIndex(getPocItemListIndex1(id));
}

// An index of -1, as an unknown id gives, returns false.
bool PocList::killPocWithIndex(int index) {
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(pocList.size()))
        return false;
    pocList.erase(pocList.begin() + index);
    return true;
}

int PocList::size() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(pocList.size());
}

void PocList::clear() {
    std::lock_guard lock(m_mutex);
    pocList.clear();
}

// Takes the list's mutex itself; getCanRunPocLocked is for callers that already hold it.
PocItemPtr Core::getCanRunPoc() {
    std::lock_guard lock(pocList.mutex());
    const PocItemPtr* picked = pickLocked();
    return picked ? *picked : nullptr;
}

PocItemPtr Core::getCanRunPocLocked() {
    const PocItemPtr* picked = pickLocked();
    return picked ? *picked : nullptr;
}

// Round-robin search from curPocIndex over every process. It returns the first Ready one and sets
// curPocIndex just past it, so the next search starts after that process.
const PocItemPtr* Core::pickLocked() {
    const int count = static_cast<int>(pocList.pocList.size());
    if (count == 0)
        return nullptr;
    int i = curPocIndex;
    if (i >= count || i < 0)
        i = 0;
    int visited = 0;
    while (visited < count) {
        const PocItemPtr& poc = pocList.pocList[static_cast<size_t>(i)];
        PocItemContextItem& context = poc->pocContext;
        switch (context.pocRunningType) {
        case PocItemRunningType::Ready:
            curPocIndex = i + 1;
            return &poc;
        // TempPause becomes Ready without counting as a visit, so it yields to the processes after
        // it but is still picked in this same search if none of them is ready.
        case PocItemRunningType::TempPause:
            context.pocRunningType = PocItemRunningType::Ready;
            ++i;
            break;
        // Each visit lowers the timer by one until it is below 1; that visit marks the process
        // Ready, and it is picked on a later visit.
        case PocItemRunningType::Wait:
            if (context.waitTimer < 1)
                context.pocRunningType = PocItemRunningType::Ready;
            else
                context.waitTimer -= 1;
            ++visited;
            ++i;
            break;
        default: // Nul, Paused
            ++visited;
            ++i;
            break;
        }
        if (i >= count)
            i = 0;
    }
    // After a full circle with nothing ready, the search stops and the next one resumes from this
    // position.
    curPocIndex = i;
    return nullptr;
}

bool Core::isEnd() const {
    std::lock_guard lock(pocList.mutex());
    return isEndLocked();
}

// True only when every process is Nul, and also for an empty list.
bool Core::isEndLocked() const {
    for (const auto& poc : pocList.pocList) {
        if (poc->pocContext.pocRunningType != PocItemRunningType::Nul)
            return false;
    }
    return true;
}
