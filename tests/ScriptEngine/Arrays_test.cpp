// Arrays grow by append: the elements must read the same however the store
// keeps them, in main and in subs, with the budgets that bound them, and
// after the statements that clear variables.

#include "support/Interp.h"

#include <gtest/gtest.h>

// Each case runs a whole script through Interp and checks both the logged lines and the exception
// text, so cases that end in an error still check what was logged before it.
TEST(Arrays, AppendIndexAndClearGiveTheSameLinesAndErrors) {
    const struct {
        const char* name;
        const char* script;
        // Copied into script->budget for the case; the cases that do not test a budget leave it at
        // 0.
        int maxArrayLength;
        // The variable budget, set the same way; only the last case gives it a value.
        size_t maxVariables;
        // Expected log lines in order; each print call is recorded with a "printf :" or "println:"
        // prefix followed by its text.
        std::vector<std::string> log;
        // Expected ScriptException text; empty when the script must run to its end without
        // throwing.
        const char* error;
    } cases[] = {
    {"append to an array declared empty, to a long one, and index after",
         "sub main(ObjectArray args[10])\n"
         "  ObjectArray e[0]\n"
         "  append(e, 5)\n"
         "  printf(e)\n"
         "  println(e[1])\n"
         "  ObjectArray big[300]\n"
         "  Object i\n"
         "  i = 0\n"
         "  while (i != 300)\n"
         "    big[i] = i\n"
         "    i = i + 1\n"
         "  wend\n"
         "  append(big, \"x\")\n"
         "  append(big, \"y\")\n"
         "  println(big[299])\n"
         "  println(big[300])\n"
         "  println(big[301])\n"
         "  big[301] = \"z\"\n"
         "  println(big[301])\n"
         "  println(big[0])\n"
         "endsub\n",
     0, 0, {"printf :5", "println:5", "println:299", "println:x", "println:y", "println:z", "println:0"}, ""},
    {"append inside a sub to a public array, then in main after a new local",
         "sub main(ObjectArray args[10])\n"
         "  ObjectArray pub[2]\n"
         "  public pub\n"
         "  pub[0] = \"a\"\n"
         "  grow(\"b\")\n"
         "  grow(\"c\")\n"
         "  printf(pub)\n"
         "  println(pub[3])\n"
         "  Object later\n"
         "  later = 1\n"
         "  append(pub, \"d\")\n"
         "  printf(pub)\n"
         "  println(pub[4])\n"
         "  println(later)\n"
         "endsub\n"
         "sub grow(Object x)\n"
         "  Object local\n"
         "  local = x + x\n"
         "  append(pub, local)\n"
         "  println(pub[2])\n"
         "endsub\n",
     0, 0, {"println:bb", "println:bb", "printf :abbcc", "println:cc", "printf :abbccd", "println:d", "println:1"}, ""},
    {"append after the array's scope was cleared",
         "sub main(ObjectArray args[10])\n"
         "  ObjectArray arr[1]\n"
         "  append(arr, 1)\n"
         "  append(arr, 2)\n"
         "  clearallsubvariable\n"
         "  append(arr, 3)\n"
         "endsub\n",
     0, 0, {}, "[VariableList] 被赋值的变量非数组"},
    {"clearing statements after appends",
         "sub main(ObjectArray args[10])\n"
         "  ObjectArray arr[1]\n"
         "  ObjectArray pub[1]\n"
         "  public pub\n"
         "  append(pub, 1)\n"
         "  append(arr, 2)\n"
         "  append(pub, 3)\n"
         "  clearallpublicvariable\n"
         "  printf(arr)\n"
         "  append(arr, 4)\n"
         "  printf(arr)\n"
         "  println(arr[2])\n"
         "  clearallvariable\n"
         "  println(arr)\n"
         "endsub\n",
     0, 0, {"printf :2", "printf :24", "println:4", "println:arr"}, ""},
    {"append an array to itself and one of its elements",
         "sub main(ObjectArray args[10])\n"
         "  ObjectArray arr[2]\n"
         "  arr[0] = \"p\"\n"
         "  append(arr, arr)\n"
         "  printf(arr)\n"
         "  append(arr, arr[1])\n"
         "  printf(arr)\n"
         "  println(arr[4])\n"
         "endsub\n",
     0, 0, {"printf :pp", "printf :pp", "println:"}, ""},
    {"append a value computed from the array and a loop variable in the same line, and use what append gives",
         "sub main(ObjectArray args[10])\n"
         "  ObjectArray arr[2]\n"
         "  Object i\n"
         "  arr[0] = 3\n"
         "  arr[1] = 4\n"
         "  i = 0\n"
         "  while (i != 3)\n"
         "    append(arr, arr[i] * 10 + i)\n"
         "    i = i + 1\n"
         "  wend\n"
         "  printf(arr)\n"
         "  println(append(arr, \"e\"))\n"
         "  printf(arr)\n"
         "  println(arr[5])\n"
         "endsub\n",
     0, 0, {"printf :343041302", "println:3", "printf :343041302e", "println:e"}, ""},
    {"append to an element of an array grown by appends",
         "sub main(ObjectArray args[10])\n"
         "  ObjectArray arr[1]\n"
         "  arr[0] = \"a\"\n"
         "  append(arr, \"b\")\n"
         "  append(arr, \"c\")\n"
         "  println(arr[2])\n"
         "  append(arr[1], \"z\")\n"
         "  printf(arr)\n"
         "  println(arr[1])\n"
         "endsub\n",
     0, 0, {"println:c", "printf :a"}, "[VariableList] 变量索引超限"},
    {"appends past the array length budget",
         "sub main(ObjectArray args[10])\n"
         "  ObjectArray arr[2]\n"
         "  Object i\n"
         "  i = 0\n"
         "  while (i != 5)\n"
         "    append(arr, i)\n"
         "    i = i + 1\n"
         "  wend\n"
         "  printf(arr)\n"
         "endsub\n",
     6, 0, {}, "[VariableList] 数组长度超出限制(6)"},
    {"appends past the variable budget",
         "sub main(ObjectArray args[10])\n"
         "  ObjectArray arr[2]\n"
         "  Object i\n"
         "  i = 0\n"
         "  while (i != 5)\n"
         "    append(arr, i)\n"
         "    i = i + 1\n"
         "  wend\n"
         "  printf(arr)\n"
         "endsub\n",
     0, 12, {}, "[VariableList] 变量数量超出限制(12)"},
    };
    // Every case runs twice, with the expression line cache on and then off, so appends must read
    // the same whatever the cache holds; the failure message names the mode.
    for (const auto& c : cases) {
        for (const bool cached : {true, false}) {
            // A new Interp for each run, so no variables, budgets or log lines carry over between
            // cases or modes.
            Interp interp;
            interp.script->expression->lineCacheEnabled = cached;
            // The budgets are set before run, so they bound the script from its first statement;
            // in the length case the loop's appends pass the budget of 6 before printf runs, which
            // is why nothing is logged.
            interp.script->budget.maxArrayLength = c.maxArrayLength;
            // The variable budget counts store items rather than array elements, so the same loop
            // is stopped by a cap of 12 here.
            interp.script->budget.maxVariables = c.maxVariables;
            std::string error;
            // The exception is caught instead of failing the test, so a case like the element
            // append, which logs "println:c" and "printf :a" before throwing the index error, is
            // checked on both counts.
            try {
                interp.run(c.script);
            } catch (const ScriptException& e) {
                error = e.what();
            }
            EXPECT_EQ(interp.log, c.log) << c.name << (cached ? " (cached)" : " (plain)");
            // With an empty expected error this also asserts that the script threw nothing.
            EXPECT_EQ(error, c.error) << c.name << (cached ? " (cached)" : " (plain)");
        }
    }
}

// An append that breaks the variable budget leaves the array as it was,
// whether the array is the last thing in the store or not.
TEST(Arrays, AnAppendPastTheVariableBudgetKeepsTheArray) {
    // The failing append is tried both with the array as the last item in the store and with
    // another variable after it.
    for (const bool atTheEnd : {true, false}) {
        Interp interp;
        // Successive eval calls share one interpreter, so arr and its elements persist between
        // statements.
        interp.eval("ObjectArray arr[2]");
        interp.eval("arr[1] = \"kept\"");
        interp.eval("append(arr, 1)");
        if (!atTheEnd)
            interp.eval("Object later");
        VariableList& store = interp.script->variableList;
        // Capping maxItems at the current size leaves no room for one more item, so the next
        // append must throw; the expected message reports that cap.
        store.maxItems = static_cast<size_t>(store.size()); // no room for one more
        EXPECT_EQ(interp.evalError("append(arr, 2)"),
                  "[VariableList] 变量数量超出限制(" + std::to_string(store.size()) + ")");
        // After the failed append, arr must still be found in the store.
        const int at = store.getVariableItemListIndex4("arr", false, false, interp.script->getCurVariableFirstString());
        ASSERT_GE(at, 0) << atTheEnd;
        // getVariableList2 gathers the array's elements starting from that position.
        const VariableList arr = store.getVariableList2(at);
        // Three elements: the two declared and the one append that fitted; the failed append added
        // nothing.
        ASSERT_EQ(arr.size(), 3) << atTheEnd;
        // "kept" at index 1 and "1" at index 2 show that the earlier contents are intact and in
        // order.
        EXPECT_EQ(arr.variableItems[1]->data, "kept");
        EXPECT_EQ(arr.variableItems[2]->data, "1");
    }
}

// An element taken out on its own leaves a hole: the array reads up to the
// hole, whatever length its first element still records.
TEST(Arrays, AnArrayWithAHoleGathersUpToTheHole) {
    // Built directly on a VariableList: an array "a" of four elements followed by a plain object
    // "b".
    VariableList store;
    store.addVariableItem_AutoCreateArray1(
        VariableItem::make("a", "", VariableItemType::getObjectArray, 4, 0, true, ""));
    store.addVariableItem5("b", "", true, "", 0, 0, VariableItemType::getObject);
    // Store items 0 to 3 are the array's four elements; they get "0" to "3" so the gathered text
    // shows which ones remain.
    for (int i = 0; i < 4; ++i)
        store.setItemData(i, std::to_string(i));
    ASSERT_EQ(store.getVariableList2(0).size(), 4);
    // Removes one item at index 1, leaving a hole right after the first element.
    ASSERT_TRUE(store.delVariableItemWithIndex(0, 1, false));
    // Gathering from 0 now counts just one element, although the first element still records a
    // length of 4.
    EXPECT_EQ(store.gatherCount(0), 1);
    EXPECT_EQ(store.getVariableList2(0).toString(""), "0");
    // The elements after the hole moved down one place and gather on their own from index 1 as
    // "23", without "b".
    EXPECT_EQ(store.getVariableList2(1).toString(""), "23");
}
