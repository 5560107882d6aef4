#include "Expression/Expression.h"

#include "Functions/SysFunctionList.h"
#include "Functions/UserFunctionList.h"
#include "Global/PublicFunctions.h"
#include "Global/ScriptException.h"
#include "Script/Script.h"
#include "Separator/SysSeparatorList.h"
#include "Shell/ShellItem.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <iterator>

namespace {

const char* const kSource = "Expression";

[[noreturn]] void fail(const char* message) {
    throw ScriptException(kSource, message);
}

// Cuts a line into words. isVariable tells whether a piece names a variable
// visible in the running process; such a piece is followed by its index
// part, so that every variable reference reads as a one-operand call.
template <class IsVariable>
void splitWords(std::string_view line, const SysSeparatorList& separators,
                std::vector<std::string_view>& pieces, std::vector<std::string>& words,
                IsVariable isVariable) {
    Expression::MyStringTokenizer(line, separators, pieces);
    words.clear();
    const size_t n = pieces.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string_view piece = pieces[i];
        if (piece == "\"") {
            size_t close = i + 1;
            while (close < n && pieces[close] != "\"")
                ++close;
            if (close >= n)
                fail("没有配对的引号");
            // The pieces lie in the line one after another: the word is the
            // text from the opening to the closing quote, as written.
            const char* begin = piece.data();
            const char* end = pieces[close].data() + 1;
            words.emplace_back(begin, static_cast<size_t>(end - begin));
            i = close;
            continue;
        }
        if (piece == " " || piece == "\t")
            continue;
        // "==" and "!=" are rebuilt only from adjacent characters.
        if ((piece == "=" || piece == "!") && i + 1 < n && pieces[i + 1] == "=") {
            words.emplace_back(piece == "=" ? "==" : "!=");
            ++i;
            continue;
        }
        if (piece == "," || PublicFunctions::isNumber(piece)) {
            words.emplace_back(piece);
            continue;
        }
        if (isVariable(piece)) {
            words.emplace_back(piece);
            if (i + 1 < n && pieces[i + 1] == "[") {
                words.emplace_back("(");
                ++i;
            } else {
                words.emplace_back("(");
                words.emplace_back("@all");
                words.emplace_back(")");
            }
            continue;
        }
        if (piece == "[")
            words.emplace_back("(");
        else if (piece == "]")
            words.emplace_back(")");
        else
            words.emplace_back(piece);
    }
}

bool isWord(const TokenItem& token, std::string_view word) {
    return token.string == word;
}

VariableItemPtr firstItem(const ParamerList& operands, int i) {
    return operands.getSingleVariableItem(i);
}

// The text of operand i without copying it; "" when it is missing.
const std::string& textOf(const ParamerList& operands, int i) {
    static const std::string none;
    const VariableList* value = operands.get(i);
    if (!value || value->empty())
        return none;
    return value->variableItems.front()->data;
}

} // namespace

Expression::Expression(Script* owner) : script(owner) {}

void Expression::MyStringTokenizer(std::string_view text, const SysSeparatorList& separators,
                                   std::vector<std::string_view>& pieces) {
    pieces.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!separators.isSplitChar(static_cast<unsigned char>(text[i])))
            continue;
        if (i > start)
            pieces.push_back(text.substr(start, i - start));
        pieces.push_back(text.substr(i, 1));
        start = i + 1;
    }
    if (start < text.size())
        pieces.push_back(text.substr(start));
}

const std::vector<std::string>& Expression::SplitCmdLine(std::string_view line) {
    const std::string& firstString = script->getCurVariableFirstString();
    const VariableList& store = script->variableList;
    m_candidates.clear();
    splitWords(line, script->sysSeparatorList, m_pieces, expression, [&](std::string_view piece) {
        const int found = store.findVisible(piece, firstString);
        m_candidates.emplace_back(piece, found >= 0 ? store.variableItems[static_cast<size_t>(found)].get()
                                                    : nullptr);
        return found >= 0;
    });
    return expression;
}

std::vector<std::string> Expression::SplitCmdLineNoVariable(std::string_view line,
                                                            const SysSeparatorList& separators) {
    std::vector<std::string_view> pieces;
    std::vector<std::string> words;
    splitWords(line, separators, pieces, words, [](std::string_view) { return false; });
    return words;
}

bool Expression::isNotConstant2(const TokenItem& token) {
    switch (token.type) {
    case TokenType::getError:
    case TokenType::getNum:
    case TokenType::getStr:
    case TokenType::getCtrl:
    case TokenType::getNul:
        return false;
    default:
        return true;
    }
}

void Expression::adoptCurrentContext() {
    const PocItem* poc = script->curPocItem.get();
    if (!poc) {
        tokenQueueCmd.reset();
        tokenStackData.reset();
        return;
    }
    // Usually the same process as the line before: nothing to share anew.
    if (tokenQueueCmd != poc->pocContext.tokenQueueCmd)
        tokenQueueCmd = poc->pocContext.tokenQueueCmd;
    if (tokenStackData != poc->pocContext.tokenStackData)
        tokenStackData = poc->pocContext.tokenStackData;
}

std::optional<VariableList> Expression::runCmdLine(const std::string& line) {
    struct Wanted {
        bool& flag;
        ~Wanted() { flag = false; }
    } wanted{m_resultWanted};
    m_resultWanted = true;
    if (!runLine(line) || !tokenStackData || tokenStackData->isEmpty())
        return std::nullopt;
    return *tokenStackData->top();
}

bool Expression::runLine(const std::string& line) {
    if (!line.empty() && line.front() == '\'')
        return false;
    if (script->budget.maxLineLength > 0 && line.size() > script->budget.maxLineLength)
        throw ScriptException("Script",
                              "命令行长度超出限制(" + std::to_string(script->budget.maxLineLength) + "字节)");
    adoptCurrentContext();
    if (!tokenQueueCmd || !tokenStackData) {
        tokenQueueCmd = std::make_shared<TokenQueueCmd>();
        tokenStackData = std::make_shared<TokenStackData>();
    }
    if (!lineCacheEnabled) {
        SplitCmdLine(line);
        toRight();
        evaluate();
        return true;
    }
    // A loop's lines are found again through a small table by address
    // before the cache's own lookup.
    RecentLine& recent = m_recent[(reinterpret_cast<uintptr_t>(&line) >> 5) % std::size(m_recent)];
    CachedLine* cached = recent.line == &line ? recent.cached : nullptr;
    if (!cached) {
        const auto found = m_lineCache.find(&line);
        cached = found == m_lineCache.end() ? nullptr : &found->second;
        recent = {&line, cached};
    }
    if (cached && cached->text == line) {
        std::shared_ptr<const TokenQueueCmd::Bindings> bindings;
        if (bind(*cached, bindings)) {
            const auto& result = script->curFunctionResult;
            // The fast form leaves no values behind, so it serves the run
            // loop, which reads none, and not runCmdLine.
            if (!cached->fast.empty() && !m_resultWanted && script->curPocItem &&
                !(result && !result->empty())) {
                runFast(*cached, bindings);
                return true;
            }
            tokenQueueCmd->setProgram(cached->program, std::move(bindings));
            evaluate();
            return true;
        }
    }
    SplitCmdLine(line);
    toRight();
    remember(line);
    evaluate();
    return true;
}

void Expression::remember(const std::string& line) {
    // The cache is bounded by the text it holds; a script of many long lines
    // simply starts it again.
    if (m_lineCache.size() >= 4096 || m_lineCacheBytes > (4u << 20)) {
        m_lineCache.clear();
        m_byProgram.clear();
        std::fill(std::begin(m_recent), std::end(m_recent), RecentLine());
        m_lineCacheBytes = 0;
    }
    CachedLine& entry = m_lineCache[&line];
    // The table may know the line as absent.
    m_recent[(reinterpret_cast<uintptr_t>(&line) >> 5) % std::size(m_recent)] = {&line, &entry};
    if (entry.program)
        m_byProgram.erase(entry.program.get());
    entry.fast.clear();
    // What the entry learned of an earlier program (another text at this
    // address, or the same text classified anew) says nothing of this one.
    entry.boundChanges = 0;
    entry.boundScope.clear();
    entry.boundAt.clear();
    entry.bound.reset();
    entry.places.clear();
    entry.checked.clear();
    m_lineCacheBytes += line.size() * 3 + sizeof(CachedLine);
    entry.text = line;
    entry.registryVersion = script->registryVersion();
    entry.candidates.clear();
    entry.candidateFound.clear();
    entry.candidateRefs.assign(m_candidates.size(), VariableList::NameRef());
    entry.slotCandidate.clear();
    for (const auto& [word, variable] : m_candidates) {
        entry.candidates.emplace_back(word);
        entry.candidateFound.push_back(variable != nullptr);
    }
    // The queue holds the tokens last first; the program holds them in
    // evaluation order, each variable token with a slot instead of its
    // variable.
    auto program = std::make_shared<TokenQueueCmd::Program>(tokenQueueCmd->tokenQueue.rbegin(),
                                                            tokenQueueCmd->tokenQueue.rend());
    auto bindings = std::make_shared<TokenQueueCmd::Bindings>();
    for (TokenItem& token : *program) {
        // A literal's value is made once and shared by every run of the
        // line: nothing changes an operand value in place.
        if (token.type == TokenType::getNum || token.type == TokenType::getStr ||
            token.type == TokenType::getCtrl || token.type == TokenType::getError) {
            token.item = literalValue(token);
            continue;
        }
        if (token.type != TokenType::getVal)
            continue;
        int candidate = -1;
        for (size_t i = 0; i < m_candidates.size(); ++i) {
            if (m_candidates[i].second == token.item.get() && m_candidates[i].first == token.string) {
                candidate = static_cast<int>(i);
                break;
            }
        }
        if (candidate < 0) {
            // Not bound through a word of the line: this line is not kept.
            m_lineCache.erase(&line);
            m_recent[(reinterpret_cast<uintptr_t>(&line) >> 5) % std::size(m_recent)] = {};
            return;
        }
        token.slot = static_cast<int>(entry.slotCandidate.size());
        entry.slotCandidate.push_back(candidate);
        bindings->push_back(token.variable());
        token.item.reset();
    }
    markAppendTargets(*program);
    entry.fast = compileFast(*program);
    entry.program = program;
    m_byProgram[program.get()] = &entry;
    tokenQueueCmd->setProgram(std::move(program), std::move(bindings));
}

// "append(arr, value)" reads the whole array as its first operand, but only
// to learn which array to grow: the keyword finds the array in the store
// again. When nothing between the read and the keyword can change the store
// or reach the array's value (only literals, variable reads and
// arithmetic), the read pushes the first element instead of gathering every
// element, which would make each append cost as much as the array is long.
void Expression::markAppendTargets(TokenQueueCmd::Program& program) {
    using S = SysSeparatorItemType;
    for (size_t k = 0; k + 1 < program.size(); ++k) {
        if (program[k].type != TokenType::getCtrl || program[k].string != "@all" ||
            program[k + 1].type != TokenType::getVal)
            continue;
        // Values pushed since the array's own, the array's counted.
        int depth = 1;
        for (size_t j = k + 2; j < program.size(); ++j) {
            const TokenItem& token = program[j];
            if (token.type == TokenType::getNum || token.type == TokenType::getStr ||
                token.type == TokenType::getCtrl || token.type == TokenType::getError) {
                ++depth;
                continue;
            }
            if (token.type == TokenType::getNul)
                continue;
            if (token.type == TokenType::getVal) {
                if (depth < 2)
                    break; // it would take the array as its index
                continue;
            }
            if (token.type == TokenType::getSysSeq && token.separator()) {
                const SysSeparatorItem& op = *token.separator();
                const bool arithmetic =
                    op.itemId == S::getAdd || op.itemId == S::getSub || op.itemId == S::getMul ||
                    op.itemId == S::getDiv || op.itemId == S::getEq || op.itemId == S::getNoteq ||
                    op.itemId == S::getNot || op.itemId == S::getAnd || op.itemId == S::getOr;
                if (!arithmetic || depth - op.paramerCount < 1)
                    break;
                depth += 1 - op.paramerCount;
                continue;
            }
            if (token.type == TokenType::getSysFun && token.sysFunction() &&
                token.sysFunction()->itemId == SysFunctionItemType::scriptCtrl_append &&
                token.sysFunction()->paramerCount == 2 && depth == 2)
                program[k + 1].namesTargetOnly = true;
            break;
        }
    }
}

bool Expression::bind(CachedLine& cached, std::shared_ptr<const TokenQueueCmd::Bindings>& bindings) {
    if (cached.registryVersion != script->registryVersion())
        return false;
    const std::string& firstString = script->getCurVariableFirstString();
    const VariableList& store = script->variableList;
    const unsigned long long changes = store.changeCount();
    bool known = changes != 0 && cached.boundChanges == changes && cached.boundScope == firstString;
    if (!known && changes != 0) {
        const CachedLine::Places* found =
            cached.places.empty() ? nullptr : &cached.places[changes % CachedLine::kPlaces];
        if (found && found->changes == changes && found->scope == firstString) {
            cached.boundAt = found->at;
            cached.boundChanges = changes;
            cached.boundScope = firstString;
            // Other places than the last binding's: its records say nothing.
            cached.boundRemovals = ~0ull;
            known = true;
        }
    }
    if (known) {
        // The same lookups give the same places; a new call's locals are
        // new records there.
        bool same = cached.boundRemovals == store.removalCount();
        if (!same) {
            same = true;
            for (size_t slot = 0; slot < cached.boundAt.size() && same; ++slot)
                same =
                    store.variableItems[static_cast<size_t>(cached.boundAt[slot])] == (*cached.bound)[slot];
        }
        cached.boundRemovals = store.removalCount();
        if (!same) {
            if (cached.bound.use_count() != 1)
                cached.bound = std::make_shared<TokenQueueCmd::Bindings>(cached.boundAt.size());
            for (size_t slot = 0; slot < cached.boundAt.size(); ++slot)
                (*cached.bound)[slot] = store.variableItems[static_cast<size_t>(cached.boundAt[slot])];
        }
        bindings = cached.bound;
        return true;
    }
    m_foundAt.resize(cached.candidates.size());
    for (size_t i = 0; i < cached.candidates.size(); ++i) {
        const int found = store.findVisible(cached.candidates[i], firstString, cached.candidateRefs[i]);
        if ((found >= 0) != cached.candidateFound[i])
            return false;
        m_foundAt[i] = found;
    }
    // The last binding's vector is filled again when nothing else holds it
    // (no saved context reads it).
    std::shared_ptr<TokenQueueCmd::Bindings> bound;
    if (cached.bound && cached.bound.use_count() == 1)
        bound = std::move(cached.bound);
    else
        bound = std::make_shared<TokenQueueCmd::Bindings>();
    bound->resize(cached.slotCandidate.size());
    cached.boundAt.resize(cached.slotCandidate.size());
    for (size_t slot = 0; slot < cached.slotCandidate.size(); ++slot) {
        cached.boundAt[slot] = m_foundAt[static_cast<size_t>(cached.slotCandidate[slot])];
        (*bound)[slot] = store.variableItems[static_cast<size_t>(cached.boundAt[slot])];
    }
    cached.boundChanges = changes;
    cached.boundRemovals = store.removalCount();
    if (cached.boundScope != firstString)
        cached.boundScope = firstString;
    if (changes != 0) {
        if (cached.places.empty())
            cached.places.resize(CachedLine::kPlaces);
        CachedLine::Places& kept = cached.places[changes % CachedLine::kPlaces];
        kept.changes = changes;
        kept.scope.assign(firstString);
        kept.at.assign(cached.boundAt.begin(), cached.boundAt.end());
    }
    cached.bound = bound;
    bindings = std::move(bound);
    return true;
}

void Expression::toRight() {
    TokenQueueCmd& queue = *tokenQueueCmd;
    queue.clear();
    m_operators.clear();
    if (expression.empty())
        throw ScriptException("TokenItem", "空关键字");
    for (std::string& words : expression) {
        TokenItem token = TokenItem::initTokenItem3(std::move(words), script);
        const std::string& word = token.string;
        if (!isNotConstant2(token)) {
            queue.add(std::move(token));
            continue;
        }
        if (m_operators.empty() || word == "(") {
            m_operators.push_back(std::move(token));
            continue;
        }
        if (word == ")") {
            bool opened = false;
            while (!m_operators.empty()) {
                TokenItem top = std::move(m_operators.back());
                m_operators.pop_back();
                if (isWord(top, "(")) {
                    opened = true;
                    break;
                }
                queue.add(std::move(top));
            }
            // A ")" without its "(" would otherwise leave the line unordered.
            if (!opened)
                fail("文法错误");
            if (m_operators.size() >= 2) {
                TokenItem top = std::move(m_operators.back());
                m_operators.pop_back();
                if (!isNotConstant2(top) || isWord(top, "("))
                    m_operators.push_back(std::move(top));
                else if (isWord(top, ")"))
                    fail("文法错误");
                else
                    queue.add(std::move(top));
            }
            continue;
        }
        if (word == ",") {
            if (!isWord(m_operators.back(), "(")) {
                queue.add(std::move(m_operators.back()));
                m_operators.pop_back();
            }
            continue;
        }
        while (!m_operators.empty() && m_operators.back().Level >= token.Level &&
               !isWord(m_operators.back(), "(")) {
            queue.add(std::move(m_operators.back()));
            m_operators.pop_back();
        }
        m_operators.push_back(std::move(token));
    }
    while (!m_operators.empty()) {
        queue.add(std::move(m_operators.back()));
        m_operators.pop_back();
    }
    queue.reverse();
}

void Expression::pushValue(std::string name, std::string data, int type) {
    tokenStackData->push2(VariableItem::make(std::move(name), std::move(data), type));
}

bool Expression::getParamerList(int count, ParamerList& out) {
    out.paramerList.clear();
    if (count <= 0)
        return false;
    TokenStackData& stack = *tokenStackData;
    if (stack.isEmpty())
        fail("缺少参数1");
    if (stack.size() < count)
        fail("缺少参数2");
    const size_t first = stack.variableListStack.size() - static_cast<size_t>(count);
    for (size_t i = first; i < stack.variableListStack.size(); ++i) {
        const VariableList& value = stack.variableListStack[i];
        if (value.empty())
            fail("缺少参数或参数错误");
        const std::string& name = value.variableItems.front()->name;
        if (!name.empty() && name.front() == '@' && (name == "@newline" || name == "@newsub"))
            fail("缺少参数或参数错误");
    }
    out.paramerList.reserve(static_cast<size_t>(count));
    for (size_t i = first; i < stack.variableListStack.size(); ++i)
        out.paramerList.push_back(std::move(stack.variableListStack[i]));
    stack.variableListStack.resize(first);
    return true;
}

// A result the run was given (or a sub of the first level returned) is
// copied to the public "sysresult" after every token.
void Expression::copyResult() {
    VariableList& store = script->variableList;
    int at = store.getVariableItemListIndex4("sysresult", false, true, "");
    if (at < 0)
        at = store.addVariableItem5("sysresult", "", true, "", 0, 0, VariableItemType::getObject);
    store.setItemData(at, script->curFunctionResult->variableItems.front()->data);
}

VariableItemPtr Expression::literalValue(const TokenItem& token) {
    switch (token.type) {
    case TokenType::getError:
        return VariableItem::make("_unknow_token", token.string, VariableItemType::getObject);
    case TokenType::getCtrl:
        return VariableItem::make(token.string, token.string, VariableItemType::getCtrl);
    case TokenType::getNum:
        return VariableItem::make("_num", token.value, VariableItemType::getNumber);
    default:
        return VariableItem::make("_str", token.value, VariableItemType::getObject);
    }
}

std::optional<VariableList> Expression::getResult() {
    evaluate();
    if (!tokenStackData || tokenStackData->isEmpty())
        return std::nullopt;
    return *tokenStackData->top();
}

void Expression::evaluate() {
    tokenStackData->clear();
    evaluateRest();
}

void Expression::evaluateRest() {
    TokenItem owned;
    // Keeps the program being read alive while its token is evaluated: a
    // return may end the very context whose queue holds it.
    std::shared_ptr<const TokenQueueCmd::Program> reading;
    while (tokenQueueCmd && !tokenQueueCmd->isEmpty()) {
        TokenQueueCmd& queue = *tokenQueueCmd;
        const TokenItem* current = nullptr;
        VariableItemPtr variable;
        if (queue.program) {
            if (reading != queue.program)
                reading = queue.program;
            current = &(*reading)[queue.programPos++];
            if (current->type == TokenType::getVal)
                variable = queue.variableOf(*current);
        } else {
            queue.pop(owned);
            current = &owned;
            if (owned.type == TokenType::getVal)
                variable = owned.variable();
        }
        const TokenItem& token = *current;
        if (queue.program && token.type != TokenType::getVal && token.item &&
            (token.type == TokenType::getNum || token.type == TokenType::getStr ||
             token.type == TokenType::getCtrl || token.type == TokenType::getError)) {
            // A variable read without an index ("@all" before the variable)
            // reads the variable straight away instead of pushing the index
            // for the variable to pop again.
            if (token.type == TokenType::getCtrl && queue.programPos < reading->size() &&
                (*reading)[queue.programPos].type == TokenType::getVal && token.string == "@all") {
                afterToken();
                const TokenItem& next = (*reading)[queue.programPos++];
                readVariable(queue.variableOf(next), true, 0, next.namesTargetOnly);
                afterToken();
                continue;
            }
            tokenStackData->push2(std::const_pointer_cast<VariableItem>(
                std::static_pointer_cast<const VariableItem>(token.item)));
            afterToken();
            continue;
        }
        switch (token.type) {
        case TokenType::getNul:
            break;
        case TokenType::getError:
            pushValue("_unknow_token", token.string, VariableItemType::getObject);
            break;
        case TokenType::getCtrl:
            pushValue(token.string, token.string, VariableItemType::getCtrl);
            break;
        case TokenType::getNum:
            pushValue("_num", token.value, VariableItemType::getNumber);
            break;
        case TokenType::getStr:
            pushValue("_str", token.value, VariableItemType::getObject);
            break;
        case TokenType::getSysFun:
            evaluateSysFunction(token);
            break;
        case TokenType::getUserFun:
            evaluateUserFunction(token);
            break;
        case TokenType::getVal:
            evaluateVariable(variable);
            break;
        case TokenType::getSysSeq:
            evaluateSeparator(token);
            break;
        default:
            fail("未定义的符号");
        }
        afterToken();
    }
}

bool Expression::currentProcessAlive() const {
    const auto& poc = script->curPocItem;
    return poc && script->pocList.getPocItemListIndex1(poc->ID()) >= 0;
}

void Expression::checkText(const std::string& text) const {
    const size_t limit = script->budget.maxTextLength;
    if (limit > 0 && text.size() > limit)
        throw ScriptException("Script", "文本长度超出限制(" + std::to_string(limit) + "字节)");
}

void Expression::evaluateSysFunction(const TokenItem& token) {
    // The token holds its registry entry since it was classified (a cached
    // line is dropped when a registry changes), so no lookup by id is needed.
    SysFunctionItemPtr looked;
    const SysFunctionItem* entry = token.sysFunction();
    if (!entry) {
        looked = script->sysFunctionList.getFunctionItemWithItemId(token.itemId);
        entry = looked.get();
    }
    if (!entry)
        fail("未定义的符号");
    ParamerList operands;
    const bool hasOperands = getParamerList(entry->paramerCount, operands);
    if (!entry->isImplFunction) {
        evaluateKeyword(*entry, operands, hasOperands);
        return;
    }
    auto result = script->implFunctions->call(entry->itemId, hasOperands ? &operands : nullptr);
    if (!result)
        fail("外部函数无返回值");
    if (result->isError)
        fail("外部函数执行错误");
    // A built-in may have ended this very process (script_kill on its own
    // instance): the rest of the line has nothing left to run on.
    if (!currentProcessAlive()) {
        tokenQueueCmd->clear();
        return;
    }
    if (!result->resultData.empty())
        tokenStackData->push1(std::move(result->resultData));
}

void Expression::evaluateUserFunction(const TokenItem& token) {
    const TokenItem* next = tokenQueueCmd->readTop();
    if (next && next->type == TokenType::getSysFun && next->itemId == SysFunctionItemType::scriptCtrl_sub)
        return; // the sub's own header line
    auto function = token.userFunction();
    if (!function)
        fail("未定义的符号");
    ParamerList operands;
    getParamerList(function->paramerCount(), operands);
    if (!script->curPocItem)
        fail("未定义的符号");
    script->curPocItem->gosubUserFunctionWith(*function, std::move(operands));
    // The call starts on a queue and a stack of its own; this line goes on
    // when it returns.
    adoptCurrentContext();
}

void Expression::evaluateVariable(const VariableItemPtr& entry) {
    VariableList index;
    if (!tokenStackData->pop(index) || index.empty())
        fail("缺少参数1");
    const std::string& key = index.variableItems.front()->data;
    const bool all = key == "@all";
    readVariable(entry, all, all ? 0 : PublicFunctions::Val(key));
}

void Expression::readVariable(const VariableItemPtr& entry, bool all, int offset, bool firstElementOnly) {
    if (!all) {
        tokenStackData->push2(elementOf(entry, offset));
        return;
    }
    VariableList& store = script->variableList;
    const int at = storePlaceOf(entry);
    const VariableItem& first = *store.variableItems[static_cast<size_t>(at)];
    if (firstElementOnly && first.isArray()) {
        tokenStackData->push2(store.variableItems[static_cast<size_t>(at)]);
        return;
    }
    tokenStackData->push1(store.getVariableList2(at));
}

int Expression::storePlaceOf(const VariableItemPtr& entry) const {
    const VariableList& store = script->variableList;
    int at = store.indexOfItem(entry.get());
    if (at < 0)
        at = script->variableList.getVariableItemListIndex3(*entry, false);
    if (at < 0)
        fail("变量不存在");
    return at;
}

const VariableItemPtr& Expression::elementOf(const VariableItemPtr& entry, int offset) const {
    const VariableList& store = script->variableList;
    const int at = storePlaceOf(entry);
    const VariableItem& first = *store.variableItems[static_cast<size_t>(at)];
    if (!first.isArray())
        fail("不是一个数组");
    // An index outside the array is refused rather than reading whatever
    // variable happens to follow it in the store.
    // The element must be the array's own: inside its recorded length, in
    // the store, and with the same name, scope and the expected index.
    const int length = first.arrayLength > 0 ? first.arrayLength : 1;
    if (offset < 0 || offset >= length - first.arrayItemIndex || offset >= store.size() - at)
        throw ScriptException("VariableList", "变量索引超限");
    const VariableItemPtr& element = store.variableItems[static_cast<size_t>(at + offset)];
    if (element->name != first.name || element->firstString != first.firstString ||
        element->isPublic != first.isPublic || element->arrayItemIndex != first.arrayItemIndex + offset)
        throw ScriptException("VariableList", "变量索引超限");
    if (!element->isArray())
        fail("不是一个数组");
    return element;
}

void Expression::evaluateSeparator(const TokenItem& token) {
    using T = SysSeparatorItemType;
    SysSeparatorItemPtr looked;
    const SysSeparatorItem* entry = token.separator();
    if (!entry) {
        looked = script->sysSeparatorList.getSeparatorItemWithItemId(token.itemId);
        entry = looked.get();
    }
    if (!entry)
        fail("未定义的符号");
    // Operators never run script code, so one operand list serves them all;
    // it is emptied on the way out so it keeps no value alive.
    ParamerList& operands = m_operands;
    struct Emptied {
        ParamerList& list;
        ~Emptied() { list.paramerList.clear(); }
    } emptied{operands};
    getParamerList(entry->paramerCount, operands);
    switch (entry->itemId) {
    case T::getLet: {
        VariableItemPtr target = firstItem(operands, 0);
        VariableList result = script->variableList.let(target, operands.get(1));
        // The usual result is the assigned variable alone, which is what the
        // first operand already holds: push that list again.
        VariableList& first = operands.paramerList[0];
        if (result.size() == 1 && !result.isSingleArray && first.size() == 1 &&
            first.getSingleItem() == target && result.getSingleItem() == target && first.maxItems == 0) {
            first.isError = false;
            first.isSingleArray = false;
            tokenStackData->push1(std::move(first));
            return;
        }
        tokenStackData->push1(std::move(result));
        return;
    }
    case T::getEq:
    case T::getNoteq: {
        const bool equal = textOf(operands, 0) == textOf(operands, 1);
        const bool yes = entry->itemId == T::getEq ? equal : !equal;
        pushResult("arg0", yes ? "1" : "0", VariableItemType::getObject);
        return;
    }
    case T::getNot:
        pushResult("arg0", textOf(operands, 0) == "0" ? "1" : "0", VariableItemType::getObject);
        return;
    case T::getAdd: {
        // A plain pointer: holding a share of the record would keep it from
        // carrying the result.
        const VariableItem* left = operands.paramerList[0].variableItems.front().get();
        if (left->isArray()) {
            VariableList joined = std::move(operands.paramerList[0]);
            for (const auto& item : operands.paramerList[1].variableItems)
                joined.variableItems.push_back(item);
            tokenStackData->push1(std::move(joined));
            return;
        }
        const std::string& right = textOf(operands, 1);
        if (left->type == VariableItemType::getNumber) {
            const long long sum = static_cast<long long>(left->val()) + PublicFunctions::Val(right);
            pushNumber("_tempvalue_add", wrapTo32(sum));
            return;
        }
        std::string text;
        text.reserve(left->data.size() + right.size());
        text += left->data;
        text += right;
        checkText(text);
        pushText("_tempvalue_add", std::move(text), VariableItemType::getObject);
        return;
    }
    case T::getSub:
    case T::getMul:
    case T::getDiv: {
        const long long a = PublicFunctions::Val(textOf(operands, 0));
        const long long b = PublicFunctions::Val(textOf(operands, 1));
        long long value = 0;
        if (entry->itemId == T::getSub) {
            value = a - b;
        } else if (entry->itemId == T::getMul) {
            value = a * b;
        } else {
            if (b == 0)
                fail("除数不能为零");
            value = a / b;
        }
        const char* name = entry->itemId == T::getSub   ? "_tempvalue_sub"
                           : entry->itemId == T::getMul ? "_tempvalue_mul"
                                                        : "_tempvalue_div";
        pushNumber(name, wrapTo32(value));
        return;
    }
    case T::getAnd:
    case T::getOr: {
        const bool a = PublicFunctions::Val(textOf(operands, 0)) != 0;
        const bool b = PublicFunctions::Val(textOf(operands, 1)) != 0;
        const bool yes = entry->itemId == T::getAnd ? (a && b) : (a || b);
        pushResult(entry->itemId == T::getAnd ? "_tempvalue_and" : "_tempvalue_or", yes ? "1" : "0",
                   VariableItemType::getObject);
        return;
    }
    default:
        return; // brackets, ",", ";" and the like take their operands and give nothing
    }
}

// An operator's result takes the place of its first operand when that
// operand is a temporary nobody else holds (the result of an earlier step of
// the line): its record and its list are reused, so a step of arithmetic
// makes no new record. The record is set up exactly as a new one would be.
VariableList* Expression::reusableOperand() {
    for (VariableList& operand : m_operands.paramerList) {
        if (operand.size() == 1 && operand.maxItems == 0 && operand.variableItems.front().use_count() == 1)
            return &operand;
    }
    return nullptr;
}

void Expression::pushResult(const char* name, std::string_view data, int type) {
    VariableList* reused = reusableOperand();
    if (!reused) {
        pushValue(name, std::string(data), type);
        return;
    }
    VariableItem& item = *reused->variableItems.front();
    item.name.assign(name);
    item.data.assign(data);
    item.firstString.clear();
    item.type = type;
    item.arrayLength = 0;
    item.arrayItemIndex = 0;
    item.isPublic = true;
    item.isError = false;
    item.isDeleted = false;
    item.Level = VariableItem::kDefaultLevel;
    item.positionHint = -1;
    reused->isError = false;
    reused->isSingleArray = false;
    tokenStackData->push1(std::move(*reused));
}

void Expression::pushText(const char* name, std::string&& data, int type) {
    if (reusableOperand()) {
        pushResult(name, std::string_view(), type);
        tokenStackData->top()->variableItems.front()->data = std::move(data);
        return;
    }
    pushValue(name, std::move(data), type);
}

void Expression::pushNumber(const char* name, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    pushResult(name, std::string_view(digits, static_cast<size_t>(end - digits)),
               VariableItemType::getNumber);
}
