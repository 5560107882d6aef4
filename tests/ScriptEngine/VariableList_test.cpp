/*
 * Tests the variable store (VariableList) and the argument lists (ParamerList, Paramers) through
 * their public calls. The store is checked for lookups where a scope's locals hide publics, array
 * creation and gathering, assignment that follows the value's type or moves an array, removal by
 * scope, process, place or kind, item and array budgets, byte accounting and the change count.
 * Most tests start from createTestList(), which the first test shows yields three items, so
 * expected places and sizes count those three first. Locals carry a scope string in firstString,
 * such as "sub_900_main_1", and publics carry an empty one.
 */
#include "Global/ScriptException.h"
#include "VariableControl/ParamerList.h"
#include "VariableControl/VariableList.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Runs f and turns a ScriptException into the "[source] message" form the expected strings use. It
// returns an empty string when f returns normally and lets any other exception through.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ScriptException& e) {
        return "[" + e.source + "] " + e.message;
    }
    return "";
}

// One local scope shared by the tests that need only one. Its 900 and "main" parts are what
// delVariableItemOfPoc(900, "main") removes in DeletionByScope.
const std::string kLocal = "sub_900_main_1";

} // namespace

// The test list holds three items: var1 an object array at place 0, data "3" at place 2, and var3
// public. A place past the end (9) reads as empty data rather than throwing.
TEST(VariableList, TestVariables) {
    VariableList store;
    store.createTestList();
    ASSERT_EQ(store.size(), 3);
    EXPECT_EQ(store.getVariableItemName2(0), "var1");
    EXPECT_EQ(store.variableItems[0]->type, VariableItemType::getObjectArray);
    EXPECT_EQ(store.getVariableItemData2(2), "3");
    EXPECT_TRUE(store.isPublicVariableItem("var3"));
    EXPECT_EQ(store.getVariableItemData2(9), "");
}

TEST(VariableList, LocalsHidePublicsAndCreateAsAsked) {
    VariableList store;
    store.createTestList();
    // The same name is pushed twice, first as a public and then as a local of kLocal. findVisible
    // prefers the local only for that scope; any other scope falls back to the public.
    store.addVariableItem5("a", "public", true, "", 0, 0, 0);
    store.addVariableItem5("a", "local", false, kLocal, 0, 0, 0);
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("a", kLocal)), "local");
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("a", "sub_901_main_1")), "public");
    // Creation only for element index 0 or less.
    EXPECT_EQ(store.getVariableItemListIndexEx("b", 1, kLocal, true, false), -1);
    // With creation on and element index 0, a missing name is appended. The last argument false
    // makes it a local tagged with kLocal; true, as for "c" below, makes it public with an empty
    // scope.
    const int local = store.getVariableItemListIndexEx("b", 0, kLocal, true, false);
    ASSERT_GE(local, 0);
    EXPECT_FALSE(store.variableItems[static_cast<size_t>(local)]->isPublic);
    EXPECT_EQ(store.getVariableItemFirstString2(local), kLocal);
    const int pub = store.getVariableItemListIndexEx("c", 0, kLocal, true, true);
    EXPECT_EQ(store.getVariableItemFirstString2(pub), "");
}

TEST(VariableList, ArrayDeclarationGatheringAndErrors) {
    VariableList store;
    store.createTestList();
    // A length-3 array becomes three elements appended after the three test items. The call
    // returns the first element's place (3), and the elements carry arrayItemIndex 0, 1 and 2.
    const int first = store.addVariableItem_AutoCreateArray1(
        VariableItem::make("arr", "", VariableItemType::getObjectArray, 3, 0, false, kLocal));
    ASSERT_EQ(first, 3);
    ASSERT_EQ(store.size(), 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.variableItems[static_cast<size_t>(first + i)]->arrayItemIndex, i);
    store.addVariableItem5("after", "x", true, "", 0, 0, 0);
    // Gathering takes exactly the array's elements, never the next variable.
    EXPECT_EQ(store.getVariableList2(first).size(), 3);
    EXPECT_EQ(store.getVariableList2(first + 1).size(), 2);
    EXPECT_EQ(store.getVariableItem2(0)->name, "var1");
    // Unlike getVariableItemData2, which reads a bad place as "", getVariableItem2 throws on place
    // 99.
    EXPECT_EQ(errorOf([&] { store.getVariableItem2(99); }), "[VariableList] 变量索引超限");
    // A negative length appends nothing.
    EXPECT_EQ(store.addVariableItem_AutoCreateArray1(
                  VariableItem::make("neg", "", VariableItemType::getObjectArray, -1, 0, false, kLocal)),
              store.size());
}

TEST(VariableList, AssignmentFollowsTheValueType) {
    VariableList store;
    const int at = store.addVariableItem5("a", "", false, kLocal, 0, 0, VariableItemType::getObject);
    auto a = store.variableItems[static_cast<size_t>(at)];
    // initVariableList4 builds a one-item list from a name, data and type, used here as the value
    // side of let().
    VariableList five = VariableList::initVariableList4("_num", "5", VariableItemType::getNumber);
    // A single-item source copies its data into the target and gives it the source's type: the
    // number 5 makes a getNumber, and the text below turns it back into getObject.
    store.let(a, &five);
    EXPECT_EQ(a->data, "5");
    EXPECT_EQ(a->type, VariableItemType::getNumber);
    VariableList text = VariableList::initVariableList4("_str", "x", VariableItemType::getObject);
    store.let(a, &text);
    EXPECT_EQ(a->type, VariableItemType::getObject);
    // No source changes nothing.
    EXPECT_EQ(store.let(a, nullptr).getSingleItem(), a);
}

TEST(VariableList, AssignmentErrors) {
    VariableList store;
    store.addVariableItem5("s", "", false, kLocal, 0, 0, 0);
    auto s = store.variableItems[0];
    // two has two items but is not marked as an array, so let() rejects it as a multi-type value.
    // array is a copy with isSingleArray set, which a scalar target rejects.
    VariableList two;
    two.addVariableItem1(VariableItem::make("x", "1", 0));
    two.addVariableItem1(VariableItem::make("y", "2", 0));
    VariableList array = VariableList::copyOf(two);
    array.isSingleArray = true;
    VariableList one = VariableList::initVariableList4("v", "1", 0);
    // stranger is made outside the store, so let() cannot find it there and fails.
    auto stranger = VariableItem::make("nobody", "", 0, 0, 0, false, kLocal);
    const struct {
        std::function<void()> f;
        const char* error;
    } cases[] = {
        {[&] { store.let(nullptr, &one); }, "[VariableList] 缺少被赋值的对象"},
        {[&] { store.let(s, &two); }, "[VariableList] 暂不支持多类型的赋值方式"},
        {[&] { store.let(s, &array); }, "[VariableList] 被赋值的变量非数组"},
        {[&] { store.let(stranger, &one); }, "[VariableList] 赋值失败"},
    };
    // Each case must throw exactly its message; a case that returns normally yields "" and fails
    // the comparison.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.f), c.error);
    // A scalar type that records an array length is inconsistent.
    auto odd = VariableItem::make("odd", "", VariableItemType::getObject, 2, 0, true, "");
    // A getObject item built with arrayLength 2 makes isArray() throw with a message that names
    // the item.
    EXPECT_EQ(errorOf([&] { (void)odd->isArray(); }), "[VariableItem] odd不具备数组属性");
}

TEST(VariableList, ArrayAssignmentInPlaceAndMoving) {
    VariableList store;
    // The two-element array sits at places 0 and 1 and "other" at place 2.
    store.addVariableItem_AutoCreateArray1(
        VariableItem::make("arr", "", VariableItemType::getObjectArray, 2, 0, false, kLocal));
    store.addVariableItem5("other", "o", true, "", 0, 0, 0);
    auto first = store.variableItems[0];
    VariableList same;
    same.isSingleArray = true;
    same.addVariableItem1(VariableItem::make("_num", "7", VariableItemType::getNumber));
    same.addVariableItem1(VariableItem::make("_str", "b", VariableItemType::getObject));
    // A source of the same length is written in place, element by element. The number turns
    // element 0 into getNumberArray, the text leaves element 1 getObjectArray, and the result
    // holds both elements.
    VariableList result = store.let(first, &same);
    ASSERT_EQ(store.size(), 3);
    EXPECT_EQ(store.getVariableItemData2(0), "7");
    EXPECT_EQ(store.variableItems[0]->type, VariableItemType::getNumberArray);
    EXPECT_EQ(store.variableItems[1]->type, VariableItemType::getObjectArray);
    EXPECT_EQ(result.size(), 2);

    // A different length moves the array to the end of the store.
    VariableList longer = VariableList::copyOf(same);
    // A third element makes the source longer than the array's two.
    longer.addVariableItem1(VariableItem::make("_str", "c", VariableItemType::getObject));
    result = store.let(first, &longer);
    // The old elements are removed and three new ones appended, so "other" drops to place 0 and
    // the elements fill places 1 to 3. The last has arrayLength 3 and arrayItemIndex 2.
    ASSERT_EQ(store.size(), 4);
    EXPECT_EQ(store.getVariableItemName2(0), "other");
    EXPECT_EQ(store.getVariableItemData2(3), "c");
    EXPECT_EQ(store.variableItems[3]->arrayLength, 3);
    EXPECT_EQ(store.variableItems[3]->arrayItemIndex, 2);
    EXPECT_EQ(result.size(), 3);
}

TEST(VariableList, DeletionByScope) {
    VariableList store;
    store.createTestList();
    store.addVariableItem5("a", "", false, "sub_900_main_1", 0, 0, 0);
    store.addVariableItem5("b", "", false, "sub_900_main_2", 0, 0, 0);
    store.addVariableItem5("a", "", false, "sub_901_main_1", 0, 0, 0);
    store.addVariableItem5("c", "", false, "sub_9001_main_1", 0, 0, 0);
    // Store is 3 + 4 = 7 items. Process 900 "main" takes the two sub_900_main locals, leaving 5;
    // the sub_9001 local survives.
    EXPECT_TRUE(store.delVariableItemOfPoc(900, "main"));
    EXPECT_EQ(store.size(), 5); // the other processes' locals stay (9001 is not 900)
    EXPECT_TRUE(store.delVariableItemWithFirstString("sub_901_main_1"));
    EXPECT_EQ(store.size(), 4);
    // After the 901 scope is removed the copy holds 4 items. Removing publics leaves only the
    // sub_9001 local, so the three test items count as public here.
    VariableList copy = VariableList::copyOf(store);
    copy.removeAllPublicItem();
    EXPECT_EQ(copy.size(), 1);
    // Removing sub items takes the one local, leaving the three test items.
    store.removeAllSubItem();
    EXPECT_EQ(store.size(), 3);
    // Place 3 is past the end of three items, so nothing is removed and the call returns false.
    EXPECT_FALSE(store.delVariableItemWithIndex(3, 0, false));
    // One item goes from place 0, so var3 moves from place 2 to place 1.
    EXPECT_TRUE(store.delVariableItemWithIndex(0, 1, false));
    EXPECT_EQ(store.getVariableItemName2(1), "var3");
}

TEST(VariableList, NetCallText) {
    VariableList value;
    value.addVariableItem1(VariableItem::make("x", "a;b", 0));
    value.addVariableItem1(VariableItem::make("y", "c\\d", 0));
    // Each value escapes the separator and backslashes with a backslash, and values are joined by
    // the separator with none at the end. toString instead writes raw data, each followed by a
    // comma.
    EXPECT_EQ(value.toNetCallParamer(";"), "a\\;b;c\\\\d");
    EXPECT_EQ(VariableList().toNetCallParamer(";"), "");
    EXPECT_EQ(value.toString(), "a;b,c\\d,");
}

TEST(VariableList, StoreBudget) {
    VariableList store;
    // With maxItems 3, the three test items fill the store, so the next push throws with the limit
    // in its message.
    store.maxItems = 3;
    store.maxArrayLength = 10;
    store.createTestList();
    EXPECT_EQ(errorOf([&] { store.addVariableItem5("x", "", true, "", 0, 0, 0); }),
              "[VariableList] 变量数量超出限制(3)");
    // With maxItems 0 the count limit does not fire, and the error comes from the 11-element array
    // exceeding maxArrayLength 10.
    store.maxItems = 0;
    EXPECT_EQ(errorOf([&] {
                  store.addVariableItem_AutoCreateArray1(
                      VariableItem::make("big", "", VariableItemType::getObjectArray, 11, 0, true, ""));
              }),
              "[VariableList] 数组长度超出限制(10)");
}

TEST(ParamerList, ArgumentsAndTypes) {
    ParamerList args;
    args.addData2("hello");
    args.add2(VariableItem::make("arr", "x", VariableItemType::getObjectArray));
    VariableList many;
    many.addVariableItem1(VariableItem::make("a", "1", 0));
    many.addVariableItem1(VariableItem::make("a", "2", 0));
    // A list added with add1 counts as one argument, so p sees three: the text, the item and the
    // two-value list.
    args.add1(many);
    Paramers p(&args);
    EXPECT_EQ(p.size(), 3);
    EXPECT_EQ(p.getString(0), "hello");
    // Out-of-range reads give "" for getString and std::nullopt for getArray; so does Paramers
    // over nullptr.
    EXPECT_EQ(p.getString(7), "");
    EXPECT_EQ(p.getArray(2), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(p.getArray(5), std::nullopt);
    auto types = args.toParamerTypeList();
    ASSERT_TRUE(types);
    EXPECT_EQ(types->variableItems[1]->type, VariableItemType::getObjectArray);
    // An empty argument list has no type list, while a filled one keeps each argument's type.
    EXPECT_EQ(ParamerList().toParamerTypeList(), std::nullopt);
    // Reversing the three arguments moves "hello" from place 0 to place 2.
    args.reverse();
    EXPECT_EQ(Paramers(&args).getString(2), "hello");
    EXPECT_EQ(Paramers(nullptr).getString(0), "");
}

// Long lists search through a name index; it must follow every append and
// removal exactly like a plain walk would.
TEST(VariableList, LookupsStayRightInALongStore) {
    VariableList store;
    store.createTestList();
    // Thirty locals follow the three test items: v0 to v9 in scopes main_0, main_1 and main_2. i =
    // 23 is v3 in main_2, so its data is "23". No scope main_7 exists and there is no public v3
    // yet, hence -1.
    for (int i = 0; i < 30; ++i)
        store.addVariableItem5("v" + std::to_string(i % 10), std::to_string(i), false,
                               "sub_900_main_" + std::to_string(i / 10), 0, 0, 0);
    store.addVariableItem_AutoCreateArray1(
        VariableItem::make("arr", "", VariableItemType::getObjectArray, 5, 0, true, ""));
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("v3", "sub_900_main_2")), "23");
    EXPECT_EQ(store.findVisible("v3", "sub_900_main_7"), -1);
    // The five array elements follow at places 33 to 37, so element 4 is at 37.
    EXPECT_EQ(store.getVariableItemListIndex1("arr", 4, false, true, ""), 37);

    // Ten items leave from the middle of the store. The index must drop them and shift later
    // places, which indexOfItem checks at place 3.
    store.delVariableItemWithFirstString("sub_900_main_1");
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("v3", "sub_900_main_2")), "23");
    EXPECT_EQ(store.findVisible("v3", "sub_900_main_1"), -1);
    const int moved = store.indexOfItem(store.variableItems[3].get());
    EXPECT_EQ(moved, 3);

    // main_1 has no locals any more, so the new public v3 is what that scope sees.
    store.addVariableItem5("v3", "new", true, "", 0, 0, 0);
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("v3", "sub_900_main_1")), "new");
    auto outsider = VariableItem::make("v3", "", 0);
    EXPECT_EQ(store.indexOfItem(outsider.get()), -1);

    // Ending a process removes its locals; what is added afterwards is found.
    const int before = store.size();
    // Ending process 900 "main" takes the remaining main_0 and main_2 locals. With no locals left,
    // every scope sees the public v3.
    EXPECT_TRUE(store.delVariableItemOfPoc(900, "main"));
    EXPECT_LT(store.size(), before);
    for (int i = 0; i < 30; ++i)
        store.addVariableItem5("late" + std::to_string(i), std::to_string(i), true, "", 0, 0, 0);
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("late29", "")), "29");
    EXPECT_EQ(store.findVisible("v3", "sub_900_main_2"), store.findVisible("v3", ""));

    // The copy is separate: removing its publics leaves late0 findable in the original store.
    VariableList copy = store;
    copy.removeAllPublicItem();
    EXPECT_EQ(copy.findVisible("v3", ""), -1);
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("late0", "")), "0");
    store.clear();
    EXPECT_EQ(store.findVisible("v3", ""), -1);
}

TEST(VariableList, BytesHeldFollowEveryChange) {
    VariableList store;
    // The expected size is each item's data, name and scope lengths plus sizeof(VariableItem),
    // summed over the store.
    auto recount = [&] {
        size_t bytes = 0;
        for (const auto& item : store.variableItems)
            bytes += item->data.size() + item->name.size() + item->firstString.size() + sizeof(VariableItem);
        return bytes;
    };
    store.createTestList();
    store.addVariableItem_AutoCreateArray1(
        VariableItem::make("arr", "", VariableItemType::getObjectArray, 3, 0, false, kLocal));
    store.addVariableItem5("s", "", false, kLocal, 0, 0, 0);
    EXPECT_EQ(store.bytesHeld(), recount());
    VariableList text = VariableList::initVariableList4("_str", std::string(1000, 'x'), 0);
    // The last item is the scalar "s"; 1000 characters of data must show up in bytesHeld.
    store.let(store.variableItems.back(), &text);
    EXPECT_EQ(store.bytesHeld(), recount());
    VariableList longer;
    longer.isSingleArray = true;
    for (int i = 0; i < 5; ++i)
        longer.addVariableItem1(VariableItem::make("_str", std::string(100, 'y'), 0));
    // Place 3 is arr's first element, and five elements against three moves and regrows the array
    // at the end.
    store.let(store.variableItems[3], &longer);
    EXPECT_EQ(store.bytesHeld(), recount());
    store.setItemData(0, "changed");
    store.delVariableItemWithFirstString(kLocal);
    EXPECT_EQ(store.bytesHeld(), recount());
    store.removeAllPublicItem();
    // After kLocal's locals are removed, only publics remain, so removing them empties the store
    // and bytesHeld reaches zero.
    EXPECT_EQ(store.bytesHeld(), 0u);
}

// The locals of the call level that just ended sit at the end of the store;
// removing them keeps the name index, which must still answer rightly.
TEST(VariableList, RemovingTheLastLevelKeepsLookupsRight) {
    VariableList store;
    store.createTestList();
    for (int i = 0; i < 20; ++i)
        store.addVariableItem5("n", std::to_string(i), false, "sub_900_main_" + std::to_string(i), 0, 0, 0);
    // Each pass removes the highest level, which is always the last item at that moment, from 19
    // down to 10.
    for (int level = 19; level >= 10; --level) {
        const std::string scope = "sub_900_main_" + std::to_string(level);
        EXPECT_EQ(store.getVariableItemData2(store.findVisible("n", scope)), std::to_string(level));
        EXPECT_TRUE(store.delVariableItemWithFirstString(scope));
        EXPECT_EQ(store.findVisible("n", scope), -1);
    }
    store.addVariableItem5("m", "new", false, "sub_900_main_10", 0, 0, 0);
    store.addVariableItem5("n", "again", false, "sub_900_main_10", 0, 0, 0);
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("m", "sub_900_main_10")), "new");
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("n", "sub_900_main_10")), "again");
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("n", "sub_900_main_9")), "9");
    EXPECT_TRUE(store.delVariableItemOfPoc(900, "main"));
    // Ending the process takes levels 0 to 10, leaving the three test items.
    EXPECT_EQ(store.size(), 3);
    EXPECT_EQ(store.findVisible("n", "sub_900_main_9"), -1);
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("var3", "")), "3");
}

// The name index tags each place with its item's scope and skips places of
// other scopes without reading them: scopes that end alike must still be
// told apart, the first of two equal locals must still win, and a scope
// changed in place (then changed() called) must be followed.
TEST(VariableList, ScopeTagsOnlyFilterTheSearch) {
    VariableList store;
    store.createTestList();
    // Twenty locals named x, one per scope sub_1_f_0 to sub_1_f_19, at places 3 to 22.
    for (int i = 0; i < 20; ++i)
        store.addVariableItem5("x", std::to_string(i), false, "sub_1_f_" + std::to_string(i), 0, 0, 0);
    // The same last characters and length as "sub_1_f_12".
    store.addVariableItem5("x", "alike", false, "sub_1_g_12", 0, 0, 0);
    store.addVariableItem5("x", "first", false, "sub_1_h_1", 0, 0, 0);
    store.addVariableItem5("x", "second", false, "sub_1_h_1", 0, 0, 0);
    store.addVariableItem5("x", "public", true, "", 0, 0, 0);
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("x", "sub_1_f_12")), "12");
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("x", "sub_1_g_12")), "alike");
    // Two locals of one scope share a name; the earlier one wins.
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("x", "sub_1_h_1")), "first");
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("x", "sub_1_other")), "public");

    VariableList::NameRef ref;
    // The same ref is passed to later lookups, which must still follow scopes changed in place
    // after changed().
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("x", "sub_1_f_3", ref)), "3");
    VariableItem& moved = *store.variableItems[static_cast<size_t>(store.findVisible("x", "sub_1_f_3"))];
    moved.firstString = "sub_1_k_1";
    store.changed();
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("x", "sub_1_k_1", ref)), "3");
    // With its local renamed to sub_1_k_1, scope sub_1_f_3 falls back to the public x.
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("x", "sub_1_f_3", ref)), "public");
    moved.isPublic = true;
    moved.firstString.clear();
    store.changed();
    // Now two publics named x exist: the moved item at place 6 and the one pushed at place 26. The
    // earlier one wins.
    EXPECT_EQ(store.getVariableItemData2(store.findVisible("x", "sub_1_other", ref)), "3");
}

// Removing from the end exactly what was pushed since some length gives the
// list back the change count it had at that length; any other change in
// between gives a new one.
TEST(VariableList, ChangeCountComesBackAfterTheLastPushesAreRemoved) {
    VariableList store;
    store.createTestList();
    // The count is taken with only the three test items in the store.
    const unsigned long long before = store.changeCount();
    store.addVariableItem5("a", "1", false, "sub_1_f_2", 0, 0, 0);
    store.addVariableItem5("b", "2", false, "sub_1_f_2", 0, 0, 0);
    EXPECT_NE(store.changeCount(), before);
    EXPECT_TRUE(store.delVariableItemWithFirstString("sub_1_f_2"));
    // Removing exactly the two pushed items from the end restores the earlier count.
    EXPECT_EQ(store.changeCount(), before);

    store.addVariableItem5("a", "1", false, "sub_1_f_2", 0, 0, 0);
    store.changed(); // say, a scope changed in place
    EXPECT_TRUE(store.delVariableItemWithFirstString("sub_1_f_2"));
    // changed() in between means the removal cannot restore the earlier count.
    EXPECT_NE(store.changeCount(), before);
    const unsigned long long after = store.changeCount();
    store.addVariableItem5("c", "3", false, "sub_1_f_2", 0, 0, 0);
    EXPECT_TRUE(store.delVariableItemWithFirstString("sub_1_f_2"));
    // From the new count, one push and its removal restore it again.
    EXPECT_EQ(store.changeCount(), after);
}

// Removing a scope's locals reads only the run at the end of the store when
// that run holds every item of the scope, which the store counts. Whatever
// the mix of pushes, removals by scope and by place, array growth and
// scopes changed in place, what is left must be exactly the items of the
// other scopes, in order.
TEST(VariableList, RemovingAScopeLeavesExactlyTheOtherScopes) {
    // main_1, main_2 and main_12 share a prefix, main_2 and w_2 share an ending, and the empty
    // scope means public.
    const std::string scopes[] = {"sub_7_main_1", "sub_7_main_2", "sub_7_main_12", "sub_8_w_2", ""};
    std::mt19937 random(5);
    // Uniform enough for choosing; n must be above zero.
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int round = 0; round < 40; ++round) {
        VariableList store;
        store.createTestList();
        // Long enough that removals count the scopes instead of reading
        // every item.
        for (int i = 0; i < 70; ++i)
            store.addVariableItem5("p" + std::to_string(i), "", true, "", 0, 0, 0);
        // The model: each item's name and scope, in order.
        std::vector<std::pair<std::string, std::string>> model;
        for (const auto& item : store.variableItems)
            model.emplace_back(item->name, item->firstString);
        for (int step = 0; step < 200; ++step) {
            const std::string& scope = scopes[below(std::size(scopes))];
            switch (below(7)) {
            case 0:
            case 1: {
                const std::string name = "v" + std::to_string(below(4));
                // An empty scope makes the pushed item public, matching the model's empty scope.
                store.addVariableItem5(name, "x", scope.empty(), scope, 0, 0, 0);
                model.emplace_back(name, scope);
                break;
            }
            case 2: {
                if (scope.empty())
                    break;
                // The result must be true exactly when the model held items of that scope.
                const bool removed = store.delVariableItemWithFirstString(scope);
                const auto left =
                    std::erase_if(model, [&](const auto& item) { return item.second == scope; });
                EXPECT_EQ(removed, left > 0);
                break;
            }
            case 3: {
                const int at = static_cast<int>(below(model.size()));
                // Array elements are skipped, so each case 3 removal takes one plain item and the
                // model drops one entry.
                if (store.variableItems[static_cast<size_t>(at)]->isArray())
                    break;
                store.delVariableItemWithIndex(at, 0, false);
                model.erase(model.begin() + at);
                break;
            }
            case 4: {
                // A local made public in place, as "public" does.
                const size_t at = below(model.size());
                VariableItem& item = *store.variableItems[at];
                // Only plain locals are made public; arrays and items that are already public are
                // left as they are.
                if (item.firstString.empty() || item.isArray())
                    break;
                item.isPublic = true;
                item.firstString.clear();
                store.changed();
                model[at].second.clear();
                break;
            }
            case 5: {
                // An item put into a scope in place, as a sub's header does
                // with a parameter it finds declared under another scope.
                const size_t at = below(model.size());
                VariableItem& item = *store.variableItems[at];
                if (scope.empty() || item.isArray())
                    break;
                item.isPublic = false;
                item.firstString = scope;
                store.changed();
                model[at].second = scope;
                break;
            }
            default: {
                // An array of the scope, grown at the end.
                const std::string name = "arr" + std::to_string(below(3));
                // The array's first element lands at the current end.
                const int first = store.size();
                store.addVariableItem_AutoCreateArray1(VariableItem::make(
                    name, "", VariableItemType::getObjectArray, 2, 0, scope.empty(), scope));
                VariableList more;
                more.variableItems.push_back(VariableItem::make("e", "y", VariableItemType::getObject));
                // The added element takes the array's name and scope, as the model's third entry
                // expects.
                store.appendAtEnd(first, more);
                for (int i = 0; i < 3; ++i)
                    model.emplace_back(name, scope);
                break;
            }
            }
            // After every step the size and each item's name and scope must match the model, and
            // round and step are reported on failure.
            ASSERT_EQ(static_cast<size_t>(store.size()), model.size()) << round << " " << step;
            for (size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(store.variableItems[i]->name, model[i].first) << round << " " << step;
                ASSERT_EQ(store.variableItems[i]->firstString, model[i].second) << round << " " << step;
            }
        }
    }
}
