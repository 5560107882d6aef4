/*
 * Implements one interpreter instance and the application-wide registry of instances. coreStart
 * claims the instance through isRunning and drives runTurns. Each turn of runTurns takes the
 * process list's lock to check for the end, enforce the budgets and pick a process, then releases
 * it and runs one command line through the evaluator. Shell loading and sub rescans pause the loop
 * and invalidate the lazily rebuilt word index. The per-level scope text cache serves the
 * evaluator's many variable lookups. The registry is a function-local vector guarded by one static
 * mutex.
 */
#include "Script/Script.h"

#include "Expression/Expression.h"
#include "Global/PublicFunctions.h"
#include "Global/ScriptException.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

// The constructor is private, so make_shared cannot reach it. A null impl falls back to a fresh
// DefaultSysFunction.
std::shared_ptr<Script> Script::create(std::shared_ptr<DefaultSysFunction> impl) {
    std::shared_ptr<Script> script(new Script());
    script->curFunctionResult = std::make_shared<VariableList>();
    script->implFunctions = impl ? std::move(impl) : std::make_shared<DefaultSysFunction>();
    script->variableList.createTestList();
    return script;
}

Script::~Script() = default;

bool Script::initSelf() {
    // A second call changes nothing and answers false. The evaluator is made only after both
    // registries are filled.
    if (isInit)
        return false;
    sysSeparatorList.createDefaultList();
    sysFunctionList.createDefaultList();
    sysFunctionList.add1(implFunctions->getSysFunctionList());
    expression = std::make_unique<Expression>(this);
    invalidateWords();
    refreshUserFunctionList(shellList);
    isInit = true;
    return true;
}

bool Script::refreshUserFunctionList(const ShellList& shells) {
    // Has an effect only while a loop runs; the loop then keeps taking turns without running lines
    // until runContinue.
    runPause();
    PublicFunctions::restUserFunctionId();
    userFunctionList = UserFunctionList::scanShells(shells, sysSeparatorList, sysFunctionList);
    invalidateWords();
    runContinue();
    return true;
}

const Script::WordEntry* Script::lookupWord(std::string_view word) const {
    // Rebuilt on the first lookup after invalidateWords. Each registry fills its own slot of an
    // entry, so one word can name a sub, a built-in and a separator at once.
    if (!m_wordsValid) {
        m_words.clear();
        // The first entry of each name wins, as in the registries' own lookups.
        for (const auto& item : userFunctionList.userFunctionList) {
            auto& entry = m_words[item->name];
            if (!entry.userFunction)
                entry.userFunction = item;
        }
        for (const auto& item : sysFunctionList.sysFunctionList) {
            auto& entry = m_words[item->name];
            if (!entry.sysFunction)
                entry.sysFunction = item;
        }
        for (const auto& item : sysSeparatorList.sysSeparatorList) {
            auto& entry = m_words[item->name];
            if (!entry.separator)
                entry.separator = item;
        }
        m_wordsValid = true;
    }
    // The transparent hash and equal_to<> let a string_view be looked up without building a
    // string. The returned pointer lasts only until the next rebuild clears the map.
    auto it = m_words.find(word);
    return it == m_words.end() ? nullptr : &it->second;
}

void Script::log(const std::string& line) const {
    if (m_logSink) {
        m_logSink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void Script::checkStoreBudget() {
    // A limit of 0 switches the check off.
    if (budget.maxStoreBytes == 0 || variableList.bytesHeld() <= budget.maxStoreBytes)
        return;
    throw ScriptException("Script", "变量存储超出限制(" + std::to_string(budget.maxStoreBytes) + "字节)");
}

std::shared_ptr<VariableList> Script::coreStart(std::shared_ptr<VariableList> result) {
    // Keep the instance alive for the whole run: script_kill may drop it
    // from the registry while one of its lines runs.
    auto self = shared_from_this();
    // Initialises on first use, so an instance made by create alone can still run.
    if (!isInit)
        initSelf();
    bool idle = false;
    // Answers null when another loop is already running on this instance.
    if (!isRunning.compare_exchange_strong(idle, true))
        return nullptr;
    // An error leaves the loop through here: the instance is idle again.
    struct RunningGuard {
        Script* script;
        bool armed{true};
        ~RunningGuard() {
            if (!armed)
                return;
            script->curPocItem = nullptr;
            script->isRunning = false;
        }
    } guard{this};
    curFunctionResult = std::move(result);
    // The store's limits are refreshed from the budget at each start.
    variableList.maxItems = budget.maxVariables;
    variableList.maxArrayLength = budget.maxArrayLength;

    // Counted across every pass of the loop below, so a rerun for a late process shares one
    // maxTurns budget. The CPU budget is likewise started only once.
    long long turns = 0;
    m_cpuBudget.start(budget.maxCpuMillis);
    for (;;) {
        runTurns(turns);
        curPocItem = nullptr;
        isRunning = false;
        // A page button may have added a process while the loop was
        // ending: run it here, unless another loop has started meanwhile.
        bool stillIdle = false;
        // If the compare-exchange succeeds, this thread owns the instance again and runs another
        // pass. If it fails, another loop took over.
        if (core.isEnd() || !isRunning.compare_exchange_strong(stillIdle, true))
            break;
    }
    guard.armed = false;
    return curFunctionResult;
}

namespace {

long long threadCpuNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Nanoseconds of processor time used by this thread only: for example 2 s and 5 ns gives
    // 2'000'000'005.
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

// Reading the thread's processor time is a system call: it is read only
// when the cheap monotonic clock says a few milliseconds went by. Processor
// time never runs ahead of the clock, so the run ends at most that much
// past its budget (plus the few turns between two looks).
void Script::CpuBudget::start(long long limitMillis) {
    // For example, 3'000 ms gives 3'000'000'000 ns. Zero or a negative limit gives 0, which
    // disables the check and skips the system call.
    limitNanos = limitMillis > 0 ? limitMillis * 1'000'000 : 0;
    startNanos = limitNanos ? threadCpuNanos() : 0;
    nextLook = std::chrono::steady_clock::now() + kLookEvery;
}

bool Script::CpuBudget::exceeded() {
    if (!limitNanos)
        return false;
    // Even the monotonic clock costs as much as a short line: look at it
    // every few turns.
    if (++turns % kTurnsPerLook != 0)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextLook)
        return false;
    nextLook = now + kLookEvery;
    return threadCpuNanos() - startNanos > limitNanos;
}

void Script::runTurns(long long& turns) {
    for (;;) {
        {
            // One look at the process list per turn: whether any process
            // is left, then (within the budgets) which one runs.
            std::lock_guard lock(pocList.mutex());
            // Checked before the turn is counted, so ending the run costs no turn.
            if (core.isEndLocked())
                break;
            // With maxTurns at 10'000'000, the 10'000'001st turn throws. The lock_guard releases
            // the lock, and coreStart's guard marks the instance idle.
            if (budget.maxTurns > 0 && ++turns > budget.maxTurns)
                throw ScriptException("Script", "运行步数超出限制(" + std::to_string(budget.maxTurns) + ")");
            if (m_cpuBudget.exceeded())
                throw ScriptException("Script",
                                      "运行时间超出限制(" + std::to_string(budget.maxCpuMillis) + "毫秒)");
            if (budget.maxStoreBytes != 0 && variableList.bytesHeld() > budget.maxStoreBytes)
                checkStoreBudget();
            // Paused turns are still counted and checked against the budgets before being skipped,
            // so a long pause uses up maxTurns.
            if (runPaused)
                continue;
            // The same process as the last turn keeps its share.
            const PocItemPtr* picked = core.pickLocked();
            // Assigning only on change spares the shared pointer's atomic count on the common
            // same-process turn.
            if (!picked)
                curPocItem.reset();
            else if (curPocItem != *picked)
                curPocItem = *picked;
        }
        // curPocItem keeps the process alive after the lock is dropped, even if the line kills it.
        PocItem* poc = curPocItem.get();
        const ShellItem* shell = poc ? shellList.findShell(poc->pocContext.shellId) : nullptr;
        if (!shell)
            continue;
        const std::string* line = &shell->cmdLines.getOf(poc->pocContext.Pi);
        if (trace)
            log("run: " + *line);
        if (line->empty()) {
            // The position ran past the last line of its shell (or before
            // its first): the process has nothing left to run and ends
            // instead of spinning.
            killPoc1(*poc);
            continue;
        }
        // Advanced before the line runs. A context saved by a call in this line therefore resumes
        // at the following line, and a line that sets Pi itself keeps its new value.
        poc->pocContext.Pi += 1;
        ++linesRun;
        m_turnShell = shell;
        // Clears m_turnShell even when runLine throws.
        struct TurnEnds {
            const ShellItem*& shell;
            ~TurnEnds() { shell = nullptr; }
        } turnEnds{m_turnShell};
        expression->runLine(*line);
    }
}

const std::string* Script::getCmdLine(const PocItem* poc) const {
    if (!poc)
        return nullptr;
    auto shell = shellList.getShellItemWithId(poc->pocContext.shellId);
    if (!shell)
        return nullptr;
    return &shell->cmdLines.getOf(poc->pocContext.Pi);
}

void Script::allStop() {
    // PocList::clear takes the list's lock itself; the variable store is emptied afterwards.
    pocList.clear();
    variableList.clear();
}

bool Script::runPause() {
    // Outside a run, the flag is left unchanged and false is returned.
    if (!isRunning)
        return false;
    runPaused = true;
    return true;
}

bool Script::runContinue() {
    if (!isRunning)
        return false;
    runPaused = false;
    return true;
}

ShellItemPtr Script::getCurShellItem() const {
    if (!curPocItem)
        return nullptr;
    return shellList.getShellItemWithId(curPocItem->pocContext.shellId);
}

std::shared_ptr<TokenQueueCmd> Script::getCurTokenQueueCmd() const {
    return curPocItem ? curPocItem->pocContext.tokenQueueCmd : nullptr;
}

std::shared_ptr<TokenStackData> Script::getCurTokenStackData() const {
    return curPocItem ? curPocItem->pocContext.tokenStackData : nullptr;
}

const std::string& Script::makeFirstString() const {
    if (!curPocItem) {
        m_firstString.clear();
        m_firstStringOf = {};
        return m_firstString;
    }
    const PocItemContextItem& context = curPocItem->pocContext;
    const FirstStringKey key{curPocItem.get(), context.ID, context.curLevel};
    // An empty text means it has not been made yet, so the cache is only trusted when non-empty.
    if (key == m_firstStringOf && !m_firstString.empty())
        return m_firstString;
    // Calls go one level down and back up again and again: each level's
    // text is made once for the process.
    if (key.poc != m_firstStringOf.poc || key.id != m_firstStringOf.id)
        m_firstStringsByLevel.clear();
    m_firstStringOf = key;
    const size_t level = static_cast<size_t>(context.curLevel);
    // Negative levels and levels from 4096 up are built afresh each time and not kept.
    if (context.curLevel < 0 || level >= kLevelsKept) {
        m_firstString = context.firstString();
        return m_firstString;
    }
    if (level >= m_firstStringsByLevel.size())
        m_firstStringsByLevel.resize(level + 1);
    std::string& kept = m_firstStringsByLevel[level];
    if (kept.empty())
        kept = context.firstString();
    m_firstString.assign(kept);
    return m_firstString;
}

ShellItemPtr Script::addShellItem4(const std::string& shellName, const std::optional<std::string>& text) {
    // Answers null for an empty name or absent text.
    if (shellName.empty() || !text)
        return nullptr;
    if (!isInit)
        initSelf();
    runPause();
    // Resumes the loop even when the budget check throws.
    struct ContinueGuard {
        Script* script;
        ~ContinueGuard() { script->runContinue(); }
    } guard{this};
    // The byte count is raised before parsing, so a shell that then fails to parse still uses up
    // its share of maxShellBytes.
    if (budget.maxShellBytes > 0 && m_shellBytes + text->size() > budget.maxShellBytes)
        throw ScriptException("Script", "脚本代码超出限制(" + std::to_string(budget.maxShellBytes) + "字节)");
    m_shellBytes += text->size();
    auto shell = ShellItem::make(shellName, PublicFunctions::getNextCanCreateShellId(),
                                 CmdLines::initCmdLines3(*text), ShellItemType::Enable);
    if (shell->isError)
        return nullptr;
    shellList.addShell(shell);
    // Only the new shell's subs are scanned and appended. invalidateWords then makes lookups see
    // them.
    userFunctionList.add4(UserFunctionList::scanShell(shell, sysSeparatorList, sysFunctionList));
    invalidateWords();
    return shell;
}

PocItemPtr Script::addShellItem3(const std::string& shellName, const std::optional<std::string>& text,
                                 bool runByNewPoc) {
    auto shell = addShellItem4(shellName, text);
    if (!shell || !runByNewPoc)
        return nullptr;
    // addShellItem4's guard has already resumed the loop, so it is paused again while the new
    // process is made.
    runPause();
    struct ContinueGuard {
        Script* script;
        ~ContinueGuard() { script->runContinue(); }
    } guard{this};
    return createNewPocWithShellItem3(shell, nullptr);
}

PocItemPtr Script::createNewPocWithShellItem3(const ShellItemPtr& shell, const ParamerList* args) {
    if (!shell)
        return nullptr;
    const int id = PublicFunctions::getNextCanCreatePocId();
    auto poc = std::make_shared<PocItem>(this, PocItemContextItem(id, shell->shellName, shell->shellID));
    // The process is fully set up before addPoc1, so the run loop never sees it half made.
    if (args)
        poc->run1(args);
    else
        poc->run2();
    pocList.addPoc1(poc);
    return poc;
}

PocItemPtr Script::createNewPocWithShellID(int shellId) {
    auto shell = shellList.getShellItemWithId(shellId);
    if (!shell)
        return nullptr;
    return createNewPocWithShellItem3(shell, nullptr);
}

PocItemPtr Script::runAtFunctionNameByNewPoc(const std::string& functionName, const ParamerList& args) {
    const auto types = args.toParamerTypeList();
    // The sub is chosen by name and argument types; when no type list can be made, null is passed
    // instead.
    auto function = userFunctionList.getFunctionItem3(functionName, types ? &*types : nullptr);
    if (!function)
        return nullptr;
    const int id = PublicFunctions::getNextCanCreatePocId();
    auto poc =
        std::make_shared<PocItem>(this, PocItemContextItem(id, "POC_" + functionName, function->shellId()));
    poc->gosubUserFunction1(*function, &args);
    pocList.addPoc1(poc);
    // Starts the loop on the calling thread when the instance is idle, so this call may throw
    // ScriptException. Otherwise the running loop picks up the new process.
    if (!isRunning)
        coreStart(nullptr);
    return poc;
}

int Script::killPoc1(const PocItem& poc) {
    // The lock can be taken again by its holder, so callers already holding it can kill. The
    // process's variables are removed before the process itself. The answer is the count of
    // processes left, and an unknown ID changes nothing.
    std::lock_guard lock(pocList.mutex());
    const int index = pocList.getPocItemListIndex1(poc.ID());
    if (index < 0)
        return pocList.size();
    variableList.delVariableItemOfPoc(poc.ID(), poc.pocContext.name);
    pocList.killPocWithIndex(index);
    return pocList.size();
}

namespace {
std::mutex g_scriptsMutex;
std::vector<std::shared_ptr<Script>>& scripts() {
    static std::vector<std::shared_ptr<Script>> list;
    return list;
}
int findLocked(const std::string& name) {
    auto& list = scripts();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->name == name)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

int ScriptList::find(const std::string& name) {
    std::lock_guard lock(g_scriptsMutex);
    return findLocked(name);
}

std::shared_ptr<Script> ScriptList::getScript(const std::string& name) {
    std::lock_guard lock(g_scriptsMutex);
    const int index = findLocked(name);
    return index < 0 ? nullptr : scripts()[static_cast<size_t>(index)];
}

std::shared_ptr<Script> ScriptList::createAndInit(const std::string& name,
                                                  std::shared_ptr<DefaultSysFunction> impl) {
    std::lock_guard lock(g_scriptsMutex);
    const int index = findLocked(name);
    // An existing name answers the existing instance, and impl is discarded.
    if (index >= 0)
        return scripts()[static_cast<size_t>(index)];
    auto script = Script::create(std::move(impl));
    script->initSelf();
    script->name = name;
    scripts().push_back(script);
    return script;
}

bool ScriptList::remove(const std::string& name) {
    std::shared_ptr<Script> removed;
    {
        std::lock_guard lock(g_scriptsMutex);
        const int index = findLocked(name);
        if (index < 0)
            return false;
        // Holding the instance here lets its last reference drop outside the registry lock. A
        // running loop keeps its own reference through shared_from_this.
        removed = scripts()[static_cast<size_t>(index)];
        scripts().erase(scripts().begin() + index);
    }
    return true;
}

int ScriptList::size() {
    std::lock_guard lock(g_scriptsMutex);
    return static_cast<int>(scripts().size());
}
