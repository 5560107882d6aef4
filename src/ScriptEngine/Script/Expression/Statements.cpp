// The keyword statements of the language. Each keyword has its operands
// collected like a function (Expression::getParamerList) and then acts here.

#include "Expression/Expression.h"

#include "Functions/SysFunctionList.h"
#include "Global/PublicFunctions.h"
#include "Global/ScriptException.h"
#include "Script/Script.h"
#include "Shell/ShellItem.h"

namespace {

const char* const kSource = "Expression";

// Throws and never returns, so every guard that calls it stops the statement at that point.
[[noreturn]] void fail(const char* message) {
    throw ScriptException(kSource, message);
}

// Yields the text of operand i, or an empty string when that operand is not a single variable
// item, so a missing operand is read as empty text instead of being dereferenced.
std::string dataOf(const ParamerList& operands, int i) {
    auto item = operands.getSingleVariableItem(i);
    return item ? item->data : std::string();
}

} // namespace

// Dispatches on the keyword's id. A statement that has a value pushes it onto tokenStackData, and
// every error is raised through fail. The hasOperands flag is not used.
void Expression::evaluateKeyword(const SysFunctionItem& entry, ParamerList& operands, bool /*hasOperands*/) {
    using T = SysFunctionItemType;
    VariableList& store = script->variableList;
    // Every statement runs inside a process; a line run without one (by a
    // host that calls the evaluator directly) is refused, never dereferenced.
    if (!script->curPocItem)
        fail("没有运行中的进程");
    switch (entry.itemId) {
    case T::type_object:
    case T::type_objectArray: {
        // An undeclared word arrives named "_unknow_token" with its spelling in data. Any other
        // name here means the word already names a variable or a keyword.
        VariableItemPtr declared = operands.getSingleVariableItem(0);
        if (store.isPublicVariableItem(declared->name)) {
            // A declaration of a public name reuses the public variable.
            tokenStackData->push1(std::move(operands.paramerList[0]));
            return;
        }
        if (declared->name != "_unknow_token")
            fail("变量重复声明或以关键字作为变量名");
        const std::string name = declared->data;
        // The first string ties the new variable to the current level, and the duplicate check
        // looks only within that level.
        const std::string& firstString = script->getCurVariableFirstString();
        if (store.isVariableItem2(name, firstString))
            fail("变量重复声明");
        int at = -1;
        if (entry.itemId == T::type_object) {
            at = store.addVariableItem5(name, "", false, firstString, 0, 0, VariableItemType::getObject);
        } else {
            // The array length comes from operand 1. Negative lengths are refused, and zero is
            // accepted.
            const int length = PublicFunctions::Val(dataOf(operands, 1));
            if (length < 0)
                fail("变量创建失败");
            at = store.addVariableItem_AutoCreateArray1(VariableItem::make(
                name, "", VariableItemType::getObjectArray, length, 0, false, firstString));
        }
        // Both add calls return a store index. Any index outside the store is treated as a failed
        // creation.
        if (at < 0 || at >= store.size())
            fail("变量创建失败");
        // The stored item itself becomes the statement's value, so the rest of the line works on
        // the new variable.
        tokenStackData->push2(store.variableItems[static_cast<size_t>(at)]);
        return;
    }
    case T::type_public: {
        VariableItemPtr variable = operands.getSingleVariableItem(0);
        if (!store.isVariableItem1(variable->name, script->getCurVariableFirstString()))
            fail("变量不存在");
        // An index of 1 or more means the operand names one element of an array, not the whole
        // variable.
        if (variable->arrayItemIndex >= 1)
            fail("不能指定数组单元的生存期");
        const int at = store.indexOfItem(variable.get());
        // The variable may span several consecutive store entries, such as an array with its
        // elements. For example, at = 4 with a count of 3 makes entries 4, 5 and 6 public. When
        // the item is not in the store, only the operand itself is changed.
        const int count = at >= 0 ? store.gatherCount(at) : 1;
        for (int i = 0; i < count; ++i) {
            VariableItem& item = at >= 0 ? *store.variableItems[static_cast<size_t>(at + i)] : *variable;
            item.isPublic = true;
            // With its first string cleared, the variable no longer matches the level key that sub
            // exit uses to delete variables.
            item.firstString.clear();
        }
        // The items were edited in place, so the store is told that it changed.
        store.changed();
        tokenStackData->push2(std::move(variable));
        return;
    }
    case T::scriptCtrl_println:
        script->log("println:" + dataOf(operands, 0));
        return;
    case T::scriptCtrl_printf: {
        std::string text;
        // Joins the data of every item of operand 0 with no separator.
        for (const auto& item : operands.paramerList[0].variableItems)
            text += item->data;
        script->log("printf :" + text);
        return;
    }
    case T::scriptCtrl_if:
        // A zero condition moves the process to the line index given as operand 1. Any other value
        // lets it go on to the next line.
        if (PublicFunctions::Val(dataOf(operands, 0)) == 0)
            script->curPocItem->pocContext.Pi = PublicFunctions::Val(dataOf(operands, 1));
        return;
    case T::scriptCtrl_then: {
        auto shell = script->getCurShellItem();
        // Pi already points at the next line, so Pi - 1 is this statement's own line.
        const int here = script->curPocItem->pocContext.Pi - 1;
        const FindResult5 found =
            shell ? shell->cmdLines.findPairsStrings("if", SubStringLocType::getIsFirst, "endif",
                                                     SubStringLocType::getIsEnd, here)
                  : FindResult5(-1);
        if (!found.isFinded)
            fail("没有找到配对的endif");
        // The statement's value is the index of the matching endif line, as text.
        pushValue("then_result", std::to_string(found.index), VariableItemType::getObject);
        return;
    }
    case T::scriptCtrl_while:
        jumpFromWhile(PublicFunctions::Val(dataOf(operands, 0)));
        return;
    case T::scriptCtrl_wend:
        jumpFromWend();
        return;
    case T::scriptCtrl_sub: {
        PocItem& poc = *script->curPocItem;
        // These are the arguments given to the sub, taken from the process's last parameter list
        // that is marked "@newsub".
        const auto args = poc.getLastParamerListByStackTop("@newsub");
        const std::string& firstString = script->getCurVariableFirstString();
        int next = 0;
        VariableList parameter;
        // The last declared parameter takes the last argument, and so on.
        while (tokenStackData->pop(parameter)) {
            VariableItemPtr item = parameter.getSingleItem();
            if (!item)
                continue;
            // Each non-public parameter is moved into this sub's level, so it is deleted when the
            // sub ends.
            if (!item->isPublic && item->firstString != firstString) {
                item->firstString = firstString;
                store.changed();
            }
            // Parameters beyond the given arguments keep whatever value they have, and extra
            // arguments are ignored.
            if (args && next < args->size()) {
                store.let(item, args->get(next));
                ++next;
            }
        }
        return;
    }
    case T::scriptCtrl_endsub:
        endSubLevel(nullptr, false);
        return;
    case T::scriptCtrl_return:
        // Operand 0 is handed to the caller as the return value.
        endSubLevel(operands.get(0), true);
        return;
    case T::scriptCtrl_addshell: {
        auto shell = script->addShellItem4(dataOf(operands, 0), dataOf(operands, 1));
        // The new shell's ID is pushed as the value, or "0" when no shell was created.
        tokenStackData->push2(VariableItem::make("shellcreateret", std::to_string(shell ? shell->shellID : 0),
                                                 VariableItemType::getObject, 0, 0, false, ""));
        return;
    }
    case T::scriptCtrl_createpoc:
    case T::scriptCtrl_createpocbyshell: {
        // createpoc runs a named function in a new process with no arguments, while
        // createpocbyshell starts a process from a numeric shell ID.
        PocItemPtr poc = entry.itemId == T::scriptCtrl_createpoc
                             ? script->runAtFunctionNameByNewPoc(dataOf(operands, 0), ParamerList())
                             : script->createNewPocWithShellID(PublicFunctions::Val(dataOf(operands, 0)));
        if (!poc)
            fail("创建线程失败");
        pushValue("createpocret", std::to_string(poc->ID()), VariableItemType::getObject);
        return;
    }
    case T::scriptCtrl_call: {
        ParamerList list;
        // The arguments are everything on the stack down to the "@netcall" marker. They are
        // reversed before they are passed to the registered "@call" function.
        if (!tokenStackData->isEmpty())
            list = tokenStackData->getLastParamerList("@netcall");
        list.reverse();
        const FindResult1 id = script->sysFunctionList.getFunctionItemId1("@call");
        if (!id.isFinded)
            fail("没有call方法的实现");
        auto result = script->implFunctions->call(id.index, &list);
        if (!result)
            fail("外部函数无返回值");
        // An error from the external function becomes an empty "errorret" value instead of an
        // exception.
        if (result->isError) {
            pushValue("errorret", "", VariableItemType::getObject);
            return;
        }
        // An empty result leaves nothing on the stack.
        if (!result->resultData.empty())
            tokenStackData->push1(std::move(result->resultData));
        return;
    }
    case T::scriptCtrl_append: {
        VariableItemPtr target = operands.getSingleVariableItem(0);
        // at is -1 when the target is not a store entry, and the in-place path is then skipped.
        const int at = store.indexOfItem(target.get());
        // The common case, an array that is the last thing in the store (an
        // array moves there when it grows), grows in place.
        if (at >= 0 && store.getVariableItemListIndex3(*target, false) == at &&
            store.appendAtEnd(at, operands.paramerList[1])) {
            // A statement's last value is read by nobody when the run loop
            // runs the line: the grown array is not gathered for it.
            if (!m_resultWanted && tokenQueueCmd->isEmpty())
                return;
            // The grown array is the whole rest of the store: no need to
            // gather it element by element again.
            VariableList grown;
            grown.variableItems.assign(store.variableItems.begin() + at, store.variableItems.end());
            tokenStackData->push1(std::move(grown));
            return;
        }
        // Otherwise the array is copied out of the store, or taken from the operand when it is not
        // stored. The new items are added at the end, and the whole list is assigned back through
        // let, whose result becomes the value.
        VariableList joined = at >= 0 ? store.getVariableList2(at) : operands.paramerList[0];
        for (const auto& item : operands.paramerList[1].variableItems)
            joined.variableItems.push_back(item);
        joined.isSingleArray = true;
        tokenStackData->push1(store.let(target, &joined));
        return;
    }
    case T::scriptCtrl_clearallvariable:
        store.clear();
        return;
    case T::scriptCtrl_clearallsubvariable:
        store.removeAllSubItem();
        return;
    case T::scriptCtrl_clearallpublicvariable:
        store.removeAllPublicItem();
        return;
    case T::scriptCtrl_end: {
        // script_kill is optional. When it is registered, it is told this script's id, and the
        // stop below happens either way.
        const FindResult1 id = script->sysFunctionList.getFunctionItemId1("script_kill");
        if (id.isFinded) {
            ParamerList list;
            list.add2(VariableItem::make("id", script->scriptID, VariableItemType::getObject));
            script->implFunctions->call(id.index, &list);
        }
        // "end" ends its own script: every process stops here.
        tokenQueueCmd->clear();
        script->allStop();
        return;
    }
    default:
        return; // registered words without an action of their own
    }
}

void Expression::endSubLevel(const VariableList* value, bool hasValue) {
    // The value is taken as a copy before the sub's variables are deleted.
    std::optional<VariableList> copy;
    if (hasValue && value)
        copy = VariableList::copyOf(*value);
    endSubLevelWith(std::move(copy));
}

// Inside a nested call, the value goes to the caller's stack and control returns to the calling
// line. At the outermost level, the value becomes the function result and the process is killed.
void Expression::endSubLevelWith(std::optional<VariableList> value) {
    PocItemPtr poc = script->curPocItem;
    if (!poc)
        return;
    if (!poc->contextStack.empty() && poc->contextStack.back().curLevel != 0) {
        if (value)
            poc->contextStack.back().tokenStackData->push1(std::move(*value));
        // This is done before the pop, while the sub's level is still the current one.
        script->variableList.delVariableItemWithFirstString(script->getCurVariableFirstString());
        poc->contextStackPop();
        // The rest of the calling line goes on in this same turn.
        tokenQueueCmd = poc->pocContext.tokenQueueCmd;
        tokenStackData = poc->pocContext.tokenStackData;
        return;
    }
    if (value)
        script->setCurFunctionResult(std::make_shared<VariableList>(std::move(*value)));
    // Nothing more of this line may run once the process is killed.
    tokenQueueCmd->clear();
    script->killPoc1(*poc);
}

// "while (condition)" tests its condition on its own line: when it is 0 the
// process goes on after the matching "wend"; "wend" goes back to the while
// line. Pairs nest by depth like if/endif.
void Expression::jumpFromWhile(int conditionValue) {
    auto shell = script->getCurShellItem();
    PocItemContextItem& context = script->curPocItem->pocContext;
    const FindResult5 found =
        shell ? shell->cmdLines.findPairsStrings("while", SubStringLocType::getIsFirst, "wend",
                                                 SubStringLocType::getIsEnd, context.Pi - 1)
              : FindResult5(-1);
    if (!found.isFinded)
        fail("没有找到配对的wend");
    if (conditionValue == 0)
        context.Pi = found.index + 1;
}

void Expression::jumpFromWend() {
    auto shell = script->getCurShellItem();
    PocItemContextItem& context = script->curPocItem->pocContext;
    const FindResult5 found =
        shell ? shell->cmdLines.findPairsStringsBackward("while", SubStringLocType::getIsFirst, "wend",
                                                         SubStringLocType::getIsEnd, context.Pi - 1)
              : FindResult5(-1);
    if (!found.isFinded)
        fail("没有找到配对的while");
    context.Pi = found.index;
}
