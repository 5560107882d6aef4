// The fast form of a cached line (see Expression::FastOp). Every step here
// mirrors what evaluate() and evaluateSeparator() do with the same tokens,
// with the same results, types and error messages; only the values are kept
// in place instead of as records on the operand stack.

#include "Expression/Expression.h"

#include "Functions/SysFunctionList.h"
#include "Functions/UserFunctionList.h"
#include "Global/PublicFunctions.h"
#include "Global/ScriptException.h"
#include "Script/Script.h"
#include "Separator/SysSeparatorList.h"
#include "Shell/ShellItem.h"

#include <charconv>

namespace {

// Throws a ScriptException tagged "Expression" with the given message and never returns, so a step
// that fails needs no value after the call.
[[noreturn]] void fail(const char* message) {
    throw ScriptException("Expression", message);
}

// True only for a built-in function token that is not an implemented function, whose item id is id
// and whose declared parameter count is exactly operands. A wrong token type, a missing item or a
// different count all give false.
bool isKeyword(const TokenItem& token, int id, int operands) {
    const SysFunctionItem* function = token.type == TokenType::getSysFun ? token.sysFunction() : nullptr;
    return function && !function->isImplFunction && function->itemId == id &&
           function->paramerCount == operands;
}

// Number and string tokens are the only literals the fast form copies by pointer. Anything else
// with a literal's case label goes to the general path.
bool isLiteral(const TokenItem& token) {
    return token.type == TokenType::getNum || token.type == TokenType::getStr;
}

} // namespace

// Walks the postfix program once and simulates the operand stack with isVariable, emitting one
// step per token it understands. Trace "@all x", "@all a", 1, "+", "=": it emits Var (depth 0),
// Var (1), Literal (2), Add (3, leaves 2) and Let (2), which is accepted because isVariable[0] is
// true. At the first token it cannot take, it ends the steps with a General step at that token.
std::vector<Expression::FastOp> Expression::compileFast(const TokenQueueCmd::Program& program) {
    using S = SysSeparatorItemType;
    using F = SysFunctionItemType;
    std::vector<FastOp> ops;
    // Values on the stack, and whether each was read from a variable (an
    // assignment's target must be).
    std::vector<bool> isVariable;
    // Pops count simulated values. It is false when fewer are there, so a token that would read
    // below the line's own values goes to the general path instead of indexing under the stack.
    auto take = [&](size_t count) {
        if (isVariable.size() < count)
            return false;
        isVariable.resize(isVariable.size() - count);
        return true;
    };
    // The general path goes on from the token at k; a line that would start
    // there keeps no fast form.
    auto general = [&](size_t k) {
        // A General step first would only hand the whole line over, so an empty vector is returned
        // and the line keeps no fast form.
        if (ops.empty())
            return std::vector<FastOp>();
        FastOp op;
        op.kind = FastOp::General;
        op.pos = static_cast<int>(k);
        // depth is the number of values under this token. resumeCaller compares it with the
        // caller's stack before resuming at this step.
        op.depth = static_cast<int>(isVariable.size());
        ops.push_back(op);
        return std::move(ops);
    };
    // A sub's own header of plain parameters: "sub f(Object a, Object b)".
    {
        // A header has one or more pairs of (a word token carrying an item, the one-operand
        // "Object" keyword), then a user function token, then "sub" with no operands, and nothing
        // else. For "a Object b Object f sub", k stops at 4, 4 + 2 equals the size 6, and slot
        // becomes 2 parameters.
        size_t k = 0;
        while (k + 1 < program.size() && program[k].type == TokenType::getError && program[k].item &&
               isKeyword(program[k + 1], F::type_object, 1))
            k += 2;
        if (k + 2 == program.size() && program[k].type == TokenType::getUserFun &&
            isKeyword(program[k + 1], F::scriptCtrl_sub, 0)) {
            FastOp op;
            op.kind = FastOp::SubHeader;
            op.slot = static_cast<int>(k / 2);
            // A header is its own single step. It never shares a fast form with other steps.
            return {op};
        }
    }
    for (size_t k = 0; k < program.size(); ++k) {
        const TokenItem& token = program[k];
        FastOp op;
        op.pos = static_cast<int>(k);
        op.depth = static_cast<int>(isVariable.size());
        op.token = &token;
        switch (token.type) {
        // Null tokens take no stack room and add no step.
        case TokenType::getNul:
            continue;
        case TokenType::getCtrl: {
            // Only "@all" directly followed by a bound variable token whose name does not start
            // with '@' becomes a whole-variable read. The pair is consumed as one step by the ++k
            // below.
            if (token.string != "@all" || k + 1 >= program.size())
                return general(k);
            const TokenItem& variable = program[k + 1];
            if (variable.type != TokenType::getVal || variable.slot < 0 || variable.string.empty() ||
                variable.string.front() == '@')
                return general(k);
            op.kind = FastOp::Var;
            op.slot = variable.slot;
            ++k;
            isVariable.push_back(true);
            ops.push_back(op);
            continue;
        }
        case TokenType::getVal:
            // An element read takes the index that is on top and leaves the element in its place,
            // so the depth is unchanged. The result is marked as a variable, so an assignment may
            // target it.
            if (token.slot < 0 || token.string.empty() || token.string.front() == '@' || !take(1))
                return general(k);
            op.kind = FastOp::Element;
            op.slot = token.slot;
            isVariable.push_back(true);
            ops.push_back(op);
            continue;
        case TokenType::getNum:
        case TokenType::getStr:
            // The number is parsed once here with Val. runSteps then marks the literal as known
            // and never parses its text again.
            if (!token.item || !isLiteral(token))
                return general(k);
            op.kind = FastOp::Literal;
            op.literal = static_cast<const VariableItem*>(token.item.get());
            op.number = PublicFunctions::Val(op.literal->data);
            isVariable.push_back(false);
            ops.push_back(op);
            continue;
        case TokenType::getSysSeq: {
            const SysSeparatorItem* separator = token.separator();
            if (!separator)
                return general(k);
            // Every separator handled here takes two operands except "not", which takes one.
            int operands = 2;
            switch (separator->itemId) {
            case S::getAdd:
                op.kind = FastOp::Add;
                break;
            case S::getSub:
                op.kind = FastOp::Sub;
                break;
            case S::getMul:
                op.kind = FastOp::Mul;
                break;
            case S::getDiv:
                op.kind = FastOp::Div;
                break;
            case S::getEq:
                op.kind = FastOp::Eq;
                break;
            case S::getNoteq:
                op.kind = FastOp::Noteq;
                break;
            case S::getAnd:
                op.kind = FastOp::And;
                break;
            case S::getOr:
                op.kind = FastOp::Or;
                break;
            case S::getNot:
                op.kind = FastOp::Not;
                operands = 1;
                break;
            case S::getLet:
                op.kind = FastOp::Let;
                break;
            default:
                return general(k);
            }
            // The separator's own declared operand count must match the count the fast step
            // assumes. Otherwise the general path evaluates it.
            if (separator->paramerCount != operands)
                return general(k);
            // An assignment's target is the value second from the top, and it must have been read
            // from a variable (a Var, an Element or an earlier assignment's result). A computed
            // target goes to the general path, which reports it.
            if (op.kind == FastOp::Let && (isVariable.size() < 2 || !isVariable[isVariable.size() - 2]))
                return general(k);
            if (!take(static_cast<size_t>(operands)))
                return general(k);
            // An assignment leaves its target on the stack, so its result still counts as a
            // variable. Every other operator leaves a computed value.
            isVariable.push_back(op.kind == FastOp::Let);
            ops.push_back(op);
            continue;
        }
        case TokenType::getSysFun: {
            const SysFunctionItem* function = token.sysFunction();
            if (!function || function->isImplFunction)
                return general(k);
            int operands = 0;
            switch (function->itemId) {
            case F::scriptCtrl_while:
                op.kind = FastOp::While;
                operands = 1;
                break;
            case F::scriptCtrl_wend:
                op.kind = FastOp::Wend;
                break;
            case F::scriptCtrl_if:
                op.kind = FastOp::If;
                operands = 2;
                break;
            case F::scriptCtrl_then:
                op.kind = FastOp::Then;
                break;
            case F::scriptCtrl_endif:
                op.kind = FastOp::Endif;
                break;
            case F::scriptCtrl_return:
                op.kind = FastOp::Return;
                operands = 1;
                break;
            default:
                return general(k);
            }
            // While, if and return consume their operands and leave nothing. Then consumes none
            // and pushes the endif line, while wend and endif neither take nor leave a value.
            if (function->paramerCount != operands || !take(static_cast<size_t>(operands)))
                return general(k);
            if (op.kind == FastOp::Then)
                isVariable.push_back(false);
            ops.push_back(op);
            // A return goes on with the caller's line: the rest of this one
            // never runs.
            if (op.kind == FastOp::Return)
                return ops;
            continue;
        }
        case TokenType::getUserFun: {
            // A call: the general path makes it, and a fast return takes
            // the line up again at the step after it.
            const auto function = token.userFunction();
            // A user function followed by "sub" is a header that failed the plain form above and
            // is left to the general path. A call takes as many values as the function has
            // parameters and leaves one for its result.
            const TokenItem* next = k + 1 < program.size() ? &program[k + 1] : nullptr;
            if (!function || (next && isKeyword(*next, F::scriptCtrl_sub, 0)) ||
                !take(static_cast<size_t>(function->paramerCount())))
                return general(k);
            op.kind = FastOp::Call;
            isVariable.push_back(false);
            ops.push_back(op);
            continue;
        }
        default:
            return general(k);
        }
    }
    // The whole program was taken, so there is no General step. runSteps then ends by returning
    // false.
    return ops;
}

// A value owned by a binding or by the store comes back as a list sharing that record. A literal
// shares the token's own item. A computed number or text becomes a new record with its name, its
// text and, for text, the object type.
VariableList Expression::materialize(const FastValue& value) const {
    if (value.owner)
        return VariableList(*value.owner);
    if (value.literalToken)
        return VariableList(std::const_pointer_cast<VariableItem>(
            std::static_pointer_cast<const VariableItem>(value.literalToken->item)));
    // VariableItem::make(name, text, type), without its temporaries.
    char digits[16];
    auto item = std::make_shared<VariableItem>();
    item->name.assign(value.name);
    item->data.assign(fastText(value, digits));
    item->type = value.isText ? VariableItemType::getObject : value.type;
    item->isError = false;
    return VariableList(std::move(item));
}

// A caller's value taken up by resumeCaller is moved out of m_held[i] when that slot is the only
// holder (use_count 1). Any other shared record, and any literal, is copied, so the call can
// change its arguments without touching variables or cached tokens.
VariableList Expression::ownRecord(const FastValue& value, size_t i) {
    if (value.owner) {
        VariableList own;
        if (i < m_held.size() && !m_held[i].variableItems.empty() &&
            value.owner == &m_held[i].variableItems.front() && value.owner->use_count() == 1)
            own.variableItems = std::move(m_held[i].variableItems);
        else
            own.variableItems.push_back(VariableItem::copyOf(*value.ref));
        return own;
    }
    if (value.literalToken)
        return VariableList(VariableItem::copyOf(*value.ref));
    return materialize(value);
}

// Refuses (returns false, changing nothing) unless the caller's saved stack ends with exactly the
// "@newsub" marker and count single plain records. That is the shape callFast builds for a call.
bool Expression::declareWithArguments(const TokenQueueCmd::Program& program, int count,
                                      const std::string& scope, bool passed) {
    // Only for a call's own arguments, one plain value each, as many as
    // the parameters.
    PocItem& poc = *script->curPocItem;
    if (poc.contextStack.empty())
        return false;
    // The arguments sit on the saved token stack of the caller's context, which is the last one on
    // contextStack.
    std::vector<VariableList>& saved = poc.contextStack.back().tokenStackData->variableListStack;
    const size_t n = static_cast<size_t>(count);
    if (saved.size() < n + 1)
        return false;
    // The marker sits just under the arguments. With 5 saved values and 2 parameters, the marker
    // is at index 2 and the arguments at 3 and 4.
    const size_t marker = saved.size() - n - 1;
    const VariableList& mark = saved[marker];
    if (mark.size() != 1 || mark.variableItems.front()->name != "@newsub")
        return false;
    for (size_t i = marker + 1; i < saved.size(); ++i) {
        const VariableList& arg = saved[i];
        if (arg.size() != 1 || arg.isSingleArray)
            return false;
        const VariableItemPtr& item = arg.variableItems.front();
        // A record held only by the saved stack can be renamed into the parameter in place, with
        // no holder seeing the change. Arrays, records with a length and markers are refused.
        if (item.use_count() != 1 || VariableItem::isArrayType(item->type) || item->arrayLength != 0 ||
            item->name == "@newsub")
            return false;
    }
    // Declaring each parameter and then assigning it its argument fails
    // where this fails, with the same message.
    VariableList& store = script->variableList;
    // With passed, only checkRoom runs for each count. The name checks answered the same under
    // this change count and scope before.
    for (size_t i = 0; i < n && passed; ++i)
        store.checkRoom(i + 1);
    // Each parameter word must still be an unknown token, must not name a variable of this scope,
    // and must not repeat an earlier parameter. Earlier parameters are not in the store yet, so
    // the inner loop compares the header's own words.
    for (size_t i = 0; i < n && !passed; ++i) {
        const auto* word = static_cast<const VariableItem*>(program[2 * i].item.get());
        if (word->name != "_unknow_token")
            fail("变量重复声明或以关键字作为变量名");
        bool twice = store.isVariableItem2(word->data, scope);
        for (size_t j = 0; j < i && !twice; ++j)
            twice = static_cast<const VariableItem*>(program[2 * j].item.get())->data == word->data;
        if (twice)
            fail("变量重复声明");
        store.checkRoom(i + 1);
    }
    // Each argument's record, which only the saved stack holds, becomes its
    // parameter: the same record the declaration and the assignment would
    // make.
    for (size_t i = 0; i < n; ++i) {
        // The argument's record is moved out of the saved stack, given the parameter's name and
        // scope, and reset to a plain local. Parameter i takes argument i, so the last parameter
        // takes the top value.
        VariableItemPtr item = std::move(saved[marker + 1 + i].variableItems.front());
        item->name = static_cast<const VariableItem*>(program[2 * i].item.get())->data;
        item->firstString = scope;
        item->isPublic = false;
        item->arrayItemIndex = 0;
        item->arrayLength = 0;
        item->isError = false;
        item->isDeleted = false;
        item->Level = VariableItem::kDefaultLevel;
        item->positionHint = -1;
        store.addVariableItem1(std::move(item));
    }
    // Drops the marker and the emptied argument slots. With the example above, the saved stack
    // shrinks from 5 values to 2.
    saved.resize(marker);
    return true;
}

bool Expression::returnFast(FastValue& returned) {
    // endSubLevelWith for a call of a sub (not the process's first level)
    // whose value is a number or text of its own: the caller takes the
    // value up as it is instead of as a record. A literal is the same as
    // such a value when its text is what the number or text gives back.
    PocItem* poc = script->curPocItem.get();
    // A return at the process's first level, or with no caller context, is left to the general
    // return.
    if (!poc || poc->contextStack.empty() || poc->contextStack.back().curLevel == 0)
        return false;
    // A value that is a record of a binding or of the store is not its own, so the general return
    // copies it.
    if (returned.owner)
        return false;
    // A number literal qualifies only when its text is exactly what to_chars writes for its
    // number. That way the record rebuilt later from the number carries the literal's text. A
    // string literal's text is copied into the value.
    if (returned.literalToken) {
        const VariableItem& literal = *returned.ref;
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, returned.number).ptr;
        if (literal.name == "_num" && literal.type == VariableItemType::getNumber &&
            std::string_view(digits, static_cast<size_t>(end - digits)) == literal.data) {
            returned.ref = nullptr;
            returned.literalToken = nullptr;
            returned.type = VariableItemType::getNumber;
            returned.name = "_num";
        } else if (literal.name == "_str" && literal.type == VariableItemType::getObject) {
            returned.text.assign(literal.data);
            returned.ref = nullptr;
            returned.literalToken = nullptr;
            returned.isText = true;
            returned.type = VariableItemType::getObject;
            returned.name = "_str";
        } else {
            return false;
        }
    }
    // The values below it belong to the ending call's line, whose stack
    // nobody reads again.
    m_returned.number = returned.number;
    m_returned.type = returned.type;
    m_returned.isText = returned.isText;
    m_returned.name = returned.name;
    m_returned.text.swap(returned.text);
    m_hasReturned = true;
    // Removes the call's locals by their scope and pops its context. The queue and stack of the
    // caller's context then become the expression's own again.
    script->variableList.delVariableItemWithFirstString(script->getCurVariableFirstString());
    poc->contextStackPop();
    tokenQueueCmd = poc->pocContext.tokenQueueCmd;
    tokenStackData = poc->pocContext.tokenStackData;
    // A function result left pending by the call is copied as the general path does after each
    // token.
    afterToken();
    return true;
}

// Pushes a waiting returned value as a new record. It is used when the caller's line cannot go on
// in fast form.
void Expression::flushReturned() {
    if (!m_hasReturned)
        return;
    m_hasReturned = false;
    if (tokenStackData)
        tokenStackData->push1(materialize(m_returned));
}

bool Expression::callFast(const FastOp& op, const CachedLine& line,
                          const std::shared_ptr<const TokenQueueCmd::Bindings>& bindings, size_t top) {
    // evaluateUserFunction's call with the operands as gosubUserFunctionWith
    // and enterCall would leave them: the values below the arguments, the
    // marker, then the arguments, each a record of its own.
    const auto* function = static_cast<const UserFunctionItem*>(op.token->item.get());
    PocItem* poc = script->curPocItem.get();
    const auto& result = script->curFunctionResult;
    // The fast call is refused when a function result is pending, when the real operand stack
    // already holds values, or when the expression is not on the process's own queue and stack.
    // The general path makes those calls.
    if (!function || !poc || (result && !result->empty()) || !tokenStackData->isEmpty() ||
        tokenStackData.get() != poc->pocContext.tokenStackData.get() ||
        tokenQueueCmd.get() != poc->pocContext.tokenQueueCmd.get())
        return false;
    const size_t argc = static_cast<size_t>(function->paramerCount());
    if (argc > top)
        return false;
    // When the process refuses a deeper call, the general path makes the call and reports it.
    if (!poc->mayCallDeeper())
        return false;
    // The marker record is made once and shared by every call, since nothing changes it.
    if (!m_callMarker)
        m_callMarker = VariableItem::make("@newsub", "@newsub", VariableItemType::getCtrl);
    std::vector<VariableList>& saved = tokenStackData->variableListStack;
    saved.reserve(top + 1);
    // Builds the caller's saved stack in order: the values below the arguments, the marker, then
    // the arguments, each as a record of its own. With top 3 and argc 2 this gives v0, marker, v1,
    // v2. With argc 0 the marker goes last, at i == top.
    for (size_t i = 0; i <= top; ++i) {
        if (i == top - argc)
            saved.emplace_back(m_callMarker);
        if (i < top)
            saved.push_back(ownRecord(m_fast[i], i));
    }
    // The queue keeps this line's program positioned just after the call. resumeCaller finds the
    // Call step by that position when the sub returns.
    tokenQueueCmd->setProgram(line.program, bindings);
    tokenQueueCmd->programPos = static_cast<size_t>(op.pos) + 1;
    poc->gosubWithOwnStack(*function);
    // The call starts on a queue and a stack of its own; this line goes on
    // when it returns.
    adoptCurrentContext();
    return true;
}

// Turns the first count fast values into records in stack order, points the queue at this line's
// program at pos, and lets the general evaluation go on without clearing those records.
void Expression::handOff(const CachedLine& line,
                         const std::shared_ptr<const TokenQueueCmd::Bindings>& bindings, size_t count,
                         int pos) {
    for (size_t i = 0; i < count; ++i)
        tokenStackData->push1(materialize(m_fast[i]));
    tokenQueueCmd->setProgram(line.program, bindings);
    tokenQueueCmd->programPos = static_cast<size_t>(pos);
    evaluateRest();
}

// Searches from Pi - 1 for the matching pair, forward or backward. Only found answers are
// remembered in op, and they are reused while the same line list keeps its size and version and
// the search starts from the same line.
int Expression::fastJump(FastOp& op, bool backward, const char* opening, const char* closing) {
    const int from = script->curPocItem->pocContext.Pi - 1;
    ShellItemPtr held;
    // A shell found through getCurShellItem is kept in held so it stays alive while its lines are
    // searched.
    const ShellItem* shell = script->turnShell();
    if (!shell) {
        held = script->getCurShellItem();
        shell = held.get();
    }
    if (!shell)
        return -1;
    const CmdLines& lines = shell->cmdLines;
    if (op.lines == &lines && op.linesSize == lines.cmdLines.size() && op.linesVersion == lines.version() &&
        op.from == from)
        return op.found;
    const FindResult5 found = backward
                                  ? lines.findPairsStringsBackward(opening, SubStringLocType::getIsFirst,
                                                                   closing, SubStringLocType::getIsEnd, from)
                                  : lines.findPairsStrings(opening, SubStringLocType::getIsFirst, closing,
                                                           SubStringLocType::getIsEnd, from);
    if (!found.isFinded)
        return -1;
    op.lines = &lines;
    op.linesSize = lines.cmdLines.size();
    op.linesVersion = lines.version();
    op.from = from;
    op.found = found.index;
    return found.index;
}

// A record gives its data, a joined value gives its text, and a number is written into digits.
// Sixteen characters hold any int, for example "-2147483648" uses 11.
std::string_view Expression::fastText(const FastValue& value, char (&digits)[16]) const {
    if (value.ref)
        return value.ref->data;
    if (value.isText)
        return value.text;
    const auto end = std::to_chars(digits, digits + sizeof digits, value.number).ptr;
    return {digits, static_cast<size_t>(end - digits)};
}

// A literal marked known gives its number parsed at compile time. Other records and texts are
// parsed with Val on each read.
int Expression::fastVal(const FastValue& value) const {
    if (value.ref)
        return value.known ? value.number : PublicFunctions::Val(value.ref->data);
    if (value.isText)
        return PublicFunctions::Val(value.text);
    return value.number;
}

// Starts from empty stack and queue. Each time runSteps reports a return, the caller's line is
// resumed in fast form if it can be. Otherwise the waiting value is pushed and the caller goes on
// the general way.
void Expression::runFast(CachedLine& first, const std::shared_ptr<const TokenQueueCmd::Bindings>& bound) {
    tokenStackData->clear();
    tokenQueueCmd->clear();
    m_hasReturned = false;
    CachedLine* line = &first;
    const std::shared_ptr<const TokenQueueCmd::Bindings>* bindings = &bound;
    size_t start = 0;
    size_t top = 0;
    // A return goes on with the caller's line in the same turn: fast when
    // that line has a fast form after the call, the general way otherwise.
    while (runSteps(*line, *bindings, start, top)) {
        // From here on, the bindings are the ones resumeCaller fills in m_resumed for the caller's
        // line.
        bindings = &m_resumed;
        if (!resumeCaller(line, m_resumed, start, top)) {
            flushReturned();
            evaluateRest();
            return;
        }
    }
}

bool Expression::resumeCaller(CachedLine*& line, std::shared_ptr<const TokenQueueCmd::Bindings>& bindings,
                              size_t& start, size_t& top) {
    const auto& result = script->curFunctionResult;
    if (!script->curPocItem || (result && !result->empty()) || !tokenQueueCmd || !tokenStackData)
        return false;
    TokenQueueCmd& queue = *tokenQueueCmd;
    if (!queue.program || !queue.bindings)
        return false;
    // Only a caller whose program has a cached fast form can be resumed here.
    const auto found = m_byProgram.find(queue.program.get());
    if (found == m_byProgram.end())
        return false;
    CachedLine& caller = *found->second;
    // Finds the step after the Call whose position plus one equals the queue's position. A call at
    // pos 4 left programPos 5, so the step after that Call is chosen.
    size_t step = 1;
    while (step < caller.fast.size() &&
           !(caller.fast[step - 1].kind == FastOp::Call &&
             static_cast<size_t>(caller.fast[step - 1].pos) + 1 == queue.programPos))
        ++step;
    if (step >= caller.fast.size())
        return false;
    // The caller's values: what it had before the call, and the value
    // returned, each one record as the fast steps hold them.
    std::vector<VariableList>& values = tokenStackData->variableListStack;
    // The caller's saved values plus the returned one must be exactly the depth the next step
    // expects. Each must also be a single plain record, or the general path resumes.
    if (values.size() + (m_hasReturned ? 1 : 0) != static_cast<size_t>(caller.fast[step].depth))
        return false;
    for (const VariableList& value : values) {
        if (value.size() != 1 || value.isSingleArray || value.isError || value.maxItems != 0)
            return false;
    }
    // The two vectors trade their room instead of giving it up.
    m_held.swap(values);
    values.clear();
    for (size_t i = 0; i < m_held.size(); ++i) {
        if (i == m_fast.size())
            m_fast.emplace_back();
        FastValue& value = m_fast[i];
        // Each value points at its own slot in m_held. ownRecord can then move a record no one
        // else holds into the next call instead of copying it.
        value.owner = &m_held[i].variableItems.front();
        value.ref = value.owner->get();
        value.literalToken = nullptr;
        value.isText = false;
        value.known = false;
    }
    top = m_held.size();
    // The returned value becomes the top value, keeping its number or text as returnFast left it.
    if (m_hasReturned) {
        m_hasReturned = false;
        if (top == m_fast.size())
            m_fast.emplace_back();
        FastValue& value = m_fast[top++];
        value.ref = nullptr;
        value.owner = nullptr;
        value.literalToken = nullptr;
        value.known = false;
        value.number = m_returned.number;
        value.type = m_returned.type;
        value.isText = m_returned.isText;
        value.name = m_returned.name;
        value.text.swap(m_returned.text);
    }
    // The queue's bindings are taken before the queue is cleared. The fast steps drive the rest of
    // the line.
    bindings = queue.bindings;
    queue.clear();
    line = &caller;
    start = step;
    return true;
}

bool Expression::runSteps(CachedLine& line, const std::shared_ptr<const TokenQueueCmd::Bindings>& bound,
                          size_t start, size_t top) {
    VariableList& store = script->variableList;
    const TokenQueueCmd::Bindings& bindings = *bound;
    // Reuses the slots of m_fast, clearing their flags. The vector grows only when top reaches its
    // size, so its text buffers keep their room from line to line.
    auto push = [&]() -> FastValue& {
        if (top == m_fast.size())
            m_fast.emplace_back();
        FastValue& value = m_fast[top++];
        value.ref = nullptr;
        value.isText = false;
        value.known = false;
        value.owner = nullptr;
        value.literalToken = nullptr;
        return value;
    };
    auto setNumber = [](FastValue& value, int number, int type, const char* name) {
        value.ref = nullptr;
        value.isText = false;
        value.owner = nullptr;
        value.literalToken = nullptr;
        value.number = number;
        value.type = type;
        value.name = name;
    };
    // Two scratch buffers let both operands be written as text at once.
    char a[16];
    char b[16];
    for (size_t step = start; step < line.fast.size(); ++step) {
        FastOp& op = line.fast[step];
        switch (op.kind) {
        case FastOp::Var: {
            const VariableItemPtr& item = bindings[static_cast<size_t>(op.slot)];
            // A whole array (or a record that claims a length it cannot
            // have, which the general path reports) is gathered there.
            if (!item || VariableItem::isArrayType(item->type) || item->arrayLength >= 1) {
                handOff(line, bound, top, op.pos);
                return false;
            }
            FastValue& value = push();
            value.ref = item.get();
            value.owner = &item;
            break;
        }
        case FastOp::Element: {
            // The index on top is replaced by the element it selects. A text or record index is
            // parsed with Val unless it is "@all", which goes to the general path. A computed
            // number is used as it is.
            FastValue& index = m_fast[top - 1];
            int offset = 0;
            if (index.ref || index.isText) {
                const std::string_view key = fastText(index, a);
                if (key == "@all") {
                    handOff(line, bound, top, op.pos);
                    return false;
                }
                offset = PublicFunctions::Val(key);
            } else {
                offset = index.number;
            }
            const VariableItemPtr& element = elementOf(bindings[static_cast<size_t>(op.slot)], offset);
            index.ref = element.get();
            index.owner = &element;
            index.literalToken = nullptr;
            index.isText = false;
            index.known = false;
            break;
        }
        case FastOp::Literal: {
            FastValue& value = push();
            value.ref = op.literal;
            value.literalToken = op.token;
            value.number = op.number;
            value.known = true;
            break;
        }
        // The left operand's type picks the operation: a number adds, anything else joins texts.
        // 2147483647 + 1 wraps to -2147483648, and "ab" + 3 gives "ab3". An array on the left goes
        // to the general path.
        case FastOp::Add: {
            FastValue& left = m_fast[top - 2];
            const FastValue& right = m_fast[top - 1];
            int leftType = VariableItemType::getObject;
            if (left.ref) {
                // An array's "+" joins the arrays: the general path's.
                if (VariableItem::isArrayType(left.ref->type) || left.ref->arrayLength >= 1) {
                    handOff(line, bound, top, op.pos);
                    return false;
                }
                leftType = left.ref->type;
            } else if (!left.isText) {
                leftType = left.type;
            }
            if (leftType == VariableItemType::getNumber) {
                const long long sum = static_cast<long long>(fastVal(left)) + fastVal(right);
                setNumber(left, wrapTo32(sum), VariableItemType::getNumber, "_tempvalue_add");
            } else {
                const std::string_view tail = fastText(right, b);
                // A value that is already joined text grows in place. Otherwise the left side's
                // text is copied first and it becomes joined text.
                if (left.isText) {
                    left.text += tail;
                } else {
                    const std::string_view head = fastText(left, a);
                    left.text.reserve(head.size() + tail.size());
                    left.text.assign(head);
                    left.text += tail;
                    left.ref = nullptr;
                    left.owner = nullptr;
                    left.literalToken = nullptr;
                    left.isText = true;
                }
                left.type = VariableItemType::getObject;
                left.name = "_tempvalue_add";
                checkText(left.text);
            }
            --top;
            break;
        }
        // Computed in 64 bits, then wrapped to 32. Division truncates toward zero, so 7 / -2 gives
        // -3, and -2147483648 / -1 wraps back to -2147483648. A zero divisor fails before
        // dividing.
        case FastOp::Sub:
        case FastOp::Mul:
        case FastOp::Div: {
            FastValue& left = m_fast[top - 2];
            const long long x = fastVal(left);
            const long long y = fastVal(m_fast[top - 1]);
            long long value = 0;
            const char* name = "_tempvalue_sub";
            if (op.kind == FastOp::Sub) {
                value = x - y;
            } else if (op.kind == FastOp::Mul) {
                value = x * y;
                name = "_tempvalue_mul";
            } else {
                if (y == 0)
                    fail("除数不能为零");
                value = x / y;
                name = "_tempvalue_div";
            }
            setNumber(left, wrapTo32(value), VariableItemType::getNumber, name);
            --top;
            break;
        }
        // Two plain numbers compare by value, which matches comparing their to_chars texts.
        // Anything else compares as text, so "01" and 1 differ. The result is 1 or 0, of object
        // type, named "arg0".
        case FastOp::Eq:
        case FastOp::Noteq: {
            FastValue& left = m_fast[top - 2];
            const FastValue& right = m_fast[top - 1];
            bool equal = false;
            if (!left.ref && !left.isText && !right.ref && !right.isText)
                equal = left.number == right.number; // both as written by to_chars
            else
                equal = fastText(left, a) == fastText(right, b);
            const bool yes = op.kind == FastOp::Eq ? equal : !equal;
            setNumber(left, yes ? 1 : 0, VariableItemType::getObject, "arg0");
            --top;
            break;
        }
        // Gives 1 only when the value's text is exactly "0". An empty text or "00" gives 0.
        case FastOp::Not: {
            FastValue& value = m_fast[top - 1];
            setNumber(value, fastText(value, a) == "0" ? 1 : 0, VariableItemType::getObject, "arg0");
            break;
        }
        // Each operand counts as true when Val gives nonzero. The result is 1 or 0, of object
        // type.
        case FastOp::And:
        case FastOp::Or: {
            FastValue& left = m_fast[top - 2];
            const bool x = fastVal(left) != 0;
            const bool y = fastVal(m_fast[top - 1]) != 0;
            const bool both = op.kind == FastOp::And;
            setNumber(left, (both ? (x && y) : (x || y)) ? 1 : 0, VariableItemType::getObject,
                      both ? "_tempvalue_and" : "_tempvalue_or");
            --top;
            break;
        }
        case FastOp::Let: {
            const FastValue& target = m_fast[top - 2];
            const FastValue& source = m_fast[top - 1];
            // letData's lookup, remembered: under the same change count a
            // target the item found then answers to (an element of another
            // index does not) finds it again, and so does that item itself.
            // The target's address alone does not say which it is: a copy
            // made at a call may have the address of an earlier copy of
            // another element.
            const unsigned long long changes = store.changeCount();
            // A change count of zero is never trusted. A cached place is reused only under the
            // same nonzero count, when it is still in range and holds the target or answers to it.
            const bool same = changes != 0 && op.storeChanges == changes && op.found >= 0 &&
                              op.found < store.size() &&
                              (store.variableItems[static_cast<size_t>(op.found)].get() == target.ref ||
                               store.answersAt(op.found, *target.ref));
            if (!same) {
                op.found = store.getVariableItemListIndex3(*target.ref, false);
                if (op.found < 0) {
                    // A failed lookup forgets the cached place, so the next run searches again.
                    op.storeChanges = 0;
                    throw ScriptException("VariableList", "赋值失败");
                }
                op.storeChanges = changes;
            }
            // A record source is copied in with letDataAt. A computed value is written as text
            // with its type, object for joined text.
            if (source.ref)
                store.letDataAt(op.found, *source.ref);
            else
                store.letTextAt(op.found, fastText(source, a),
                                source.isText ? VariableItemType::getObject : source.type);
            // The assignment's value is its target, which stays.
            --top;
            break;
        }
        // The matching wend is looked up even when the condition holds, so a missing wend fails
        // either way. A zero condition continues after the wend line.
        case FastOp::While: {
            const int condition = fastVal(m_fast[top - 1]);
            const int wend = fastJump(op, false, "while", "wend");
            if (wend < 0)
                fail("没有找到配对的wend");
            if (condition == 0)
                script->curPocItem->pocContext.Pi = wend + 1;
            --top;
            break;
        }
        // Sets Pi to the matching while line, so that line runs again and re-tests its condition.
        case FastOp::Wend: {
            const int start = fastJump(op, true, "while", "wend");
            if (start < 0)
                fail("没有找到配对的while");
            script->curPocItem->pocContext.Pi = start;
            break;
        }
        // The operands are the condition and the endif line left by Then. A zero condition moves
        // Pi to that line, and both values are consumed.
        case FastOp::If:
            if (fastVal(m_fast[top - 2]) == 0)
                script->curPocItem->pocContext.Pi = fastVal(m_fast[top - 1]);
            top -= 2;
            break;
        // Pushes the matching endif line's index for the following If step to jump to.
        case FastOp::Then: {
            const int endif = fastJump(op, false, "if", "endif");
            if (endif < 0)
                fail("没有找到配对的endif");
            setNumber(push(), endif, VariableItemType::getObject, "then_result");
            break;
        }
        case FastOp::Endif:
            break;
        case FastOp::Return: {
            // The caller gets a copy of the value; a computed value's record
            // is new already and nobody else holds it.
            FastValue& returned = m_fast[top - 1];
            // A value the fast return can keep waiting in m_returned ends the call here without
            // making a record.
            if (returnFast(returned))
                return true;
            // The general return copies a record of the store or a literal, so the caller never
            // shares it. A computed value is new already.
            std::optional<VariableList> value = materialize(returned);
            if (returned.owner || returned.literalToken)
                value = VariableList::copyOf(*value);
            // The values below it belong to the ending call's line.
            for (size_t i = 0; i + 1 < top; ++i)
                tokenStackData->push1(materialize(m_fast[i]));
            endSubLevelWith(std::move(value));
            afterToken();
            return true;
        }
        case FastOp::SubHeader: {
            // Each "Object" declares its parameter as a local of the call
            // level, then "sub" gives the parameters the arguments the call
            // left above its marker, the last parameter the last argument.
            // A public variable named like an unknown word would make a
            // declaration give the word back instead: the general path's.
            const auto& program = *line.program;
            const int count = op.slot;
            const std::string& scope = script->getCurVariableFirstString();
            // The lookups below answer the same under the same change count
            // and scope: a header that passed them there passes again.
            const unsigned long long changes = store.changeCount();
            // Passed checks live in 32 slots indexed by change count modulo 32. Count 70 uses slot
            // 6, and a later count of 38 replaces it there.
            CachedLine::Checked* checked = nullptr;
            if (changes != 0) {
                if (line.checked.empty())
                    line.checked.resize(CachedLine::kPlaces);
                checked = &line.checked[changes % CachedLine::kPlaces];
            }
            const bool passed = checked && checked->changes == changes && checked->scope == scope;
            // When the first parameter word's record name is also a public variable's, the whole
            // header goes to the general path from its first token with no values handed over.
            if (!passed && count > 0 &&
                store.isPublicVariableItem(static_cast<const VariableItem*>(program[0].item.get())->name)) {
                handOff(line, bound, 0, 0);
                return false;
            }
            if (declareWithArguments(*line.program, count, scope, passed)) {
                if (checked && !passed) {
                    checked->changes = changes;
                    checked->scope.assign(scope);
                }
                // A header leaves no value. False means the line is done, with nothing to resume.
                return false;
            }
            // Fallback: each parameter is declared one by one with the same checks and messages,
            // and both the record and its store index are kept for the assignments below.
            m_declared.clear();
            m_declaredAt.clear();
            for (int i = 0; i < count; ++i) {
                const auto* word =
                    static_cast<const VariableItem*>(program[static_cast<size_t>(2 * i)].item.get());
                if (word->name != "_unknow_token")
                    fail("变量重复声明或以关键字作为变量名");
                if (store.isVariableItem2(word->data, scope))
                    fail("变量重复声明");
                const int at =
                    store.addVariableItem5(word->data, "", false, scope, 0, 0, VariableItemType::getObject);
                if (at < 0 || at >= store.size())
                    fail("变量创建失败");
                m_declared.push_back(store.variableItems[static_cast<size_t>(at)]);
                m_declaredAt.push_back(at);
            }
            // The arguments are the values above the call's marker on the
            // caller's saved stack (getLastParamerListByStackTop's answer,
            // read in place): the last parameter takes the top one.
            PocItem& poc = *script->curPocItem;
            std::vector<VariableList>* saved =
                poc.contextStack.empty() ? nullptr
                                         : &poc.contextStack.back().tokenStackData->variableListStack;
            size_t marker = saved ? saved->size() : 0;
            size_t argc = 0;
            if (saved && !saved->empty()) {
                // An empty top entry is dropped and no argument is taken. Otherwise the scan goes
                // down to the nearest "@newsub" marker, and an empty entry or reaching the bottom
                // without one throws.
                if (saved->back().empty()) {
                    saved->pop_back();
                    marker = saved->size();
                } else {
                    for (marker = saved->size(); marker-- > 0;) {
                        const VariableList& value = (*saved)[marker];
                        if (value.empty())
                            throw ScriptException("TokenStackData", "批量获取参数失败");
                        if (value.variableItems.front()->name == "@newsub")
                            break;
                        if (marker == 0)
                            throw ScriptException("TokenStackData", "批量获取参数失败");
                    }
                    argc = saved->size() - marker - 1;
                }
            }
            size_t next = 0;
            // Parameters are filled from the last one. For parameters a, b, c and arguments 1, 2:
            // c takes 2, b takes 1, and a keeps its empty declaration.
            for (size_t i = m_declared.size(); i-- > 0;) {
                const VariableItemPtr& item = m_declared[i];
                // A non-public parameter whose scope differs is moved into this call's scope, and
                // the store is told of the change so cached lookups are not reused.
                if (!item->isPublic && item->firstString != scope) {
                    item->firstString = scope;
                    store.changed();
                }
                if (next < argc) {
                    const VariableList& arg = (*saved)[saved->size() - 1 - next];
                    // A plain value goes straight into the parameter the
                    // header has just made: the only local of its name in
                    // this scope, where it was put (only pushes came after).
                    if (arg.size() == 1 && !arg.isSingleArray)
                        store.letDataAt(m_declaredAt[i], *arg.variableItems.front());
                    else
                        store.let(item, &arg);
                    ++next;
                }
            }
            // Drops the marker and the arguments from the caller's saved stack, as the general
            // header would.
            if (saved && marker < saved->size())
                saved->resize(marker);
            m_declared.clear();
            return false;
        }
        // A call refused by callFast is made by the general path from the call token, with the
        // values so far handed over.
        case FastOp::Call:
            if (callFast(op, line, bound, top))
                return false;
            handOff(line, bound, top, op.pos);
            return false;
        case FastOp::General:
            handOff(line, bound, top, op.pos);
            return false;
        }
    }
    // Every step ran with no return and no handoff, so the line has ended.
    return false;
}
