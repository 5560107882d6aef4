// A value of the script language, and the variable store of an instance.
// A list with one item is a scalar; consecutive items with the same name and
// element indexes 0, 1, 2 ... are an array. The same type is the store, an
// operand on the evaluation stack and a built-in's result; an operand that
// reads a variable holds the store's own items.
//
// Arrays record their number of elements in arrayLength, and declaration,
// gathering, assignment and deletion all use that one convention. The first
// element's record is authoritative: an append in place updates only it
// (older elements may lag behind until the array is assigned as a whole).
//
//   VariableList store;
//   store.createTestList();                                   // var1, var2, var3
//   int i = store.getVariableItemListIndexEx("a", 0, fs, true, false);
#pragma once

#include "Global/FindResult.h"
#include "VariableControl/VariableItem.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class VariableList {
public:
    std::vector<VariableItemPtr> variableItems;
    bool isError{false};
    bool isSingleArray{false};

    VariableList() = default;
    // initVariableList3: - a one-item list that holds the item itself.
    explicit VariableList(VariableItemPtr item);
    // Copies share the items but never the name index, which is rebuilt on
    // the first search.
    VariableList(const VariableList& other)
        : variableItems(other.variableItems), isError(other.isError), isSingleArray(other.isSingleArray),
          maxItems(other.maxItems), maxArrayLength(other.maxArrayLength), m_bytes(other.m_bytes) {
        m_singleRemovals = other.m_singleRemovals;
    }
    // Moves leave the source's count unknown, like a copy's.
    VariableList(VariableList&& other) noexcept
        : variableItems(std::move(other.variableItems)), isError(other.isError),
          isSingleArray(other.isSingleArray), maxItems(other.maxItems), maxArrayLength(other.maxArrayLength),
          m_bytes(other.m_bytes), m_index(std::move(other.m_index)) {
        m_indexGeneration = other.m_indexGeneration;
        other.m_indexGeneration = 0;
        m_singleRemovals = other.m_singleRemovals;
        other.m_changes = 0;
        other.m_pushes.clear();
    }
    VariableList& operator=(VariableList&& other) noexcept {
        if (this != &other) {
            variableItems = std::move(other.variableItems);
            isError = other.isError;
            isSingleArray = other.isSingleArray;
            maxItems = other.maxItems;
            maxArrayLength = other.maxArrayLength;
            m_bytes = other.m_bytes;
            m_index = std::move(other.m_index);
            m_indexGeneration = other.m_indexGeneration;
            other.m_indexGeneration = 0;
            m_singleRemovals = other.m_singleRemovals;
            m_changes = 0;
            other.m_changes = 0;
            m_pushes.clear();
            other.m_pushes.clear();
        }
        return *this;
    }
    VariableList& operator=(const VariableList& other) {
        if (this != &other) {
            variableItems = other.variableItems;
            isError = other.isError;
            isSingleArray = other.isSingleArray;
            maxItems = other.maxItems;
            maxArrayLength = other.maxArrayLength;
            m_bytes = other.m_bytes;
            dropIndex();
            m_singleRemovals = other.m_singleRemovals;
            m_changes = 0;
            m_pushes.clear();
        }
        return *this;
    }

    // initVariableList1: - every item copied.
    static VariableList copyOf(const VariableList& other);
    // A one-item list with a new public item.
    static VariableList initVariableList4(std::string name, std::string data, int type);
    // n Object items named "arg0" .. "arg<n-1>" (operand descriptions).
    static VariableList getDefaultParamerTypeList1(int n);

    int size() const { return static_cast<int>(variableItems.size()); }
    bool empty() const { return variableItems.empty(); }
    void clear() {
        variableItems.clear();
        dropIndex();
        m_bytes = 0;
        changed();
        ++m_removals;
    }

    // A number that changes whenever an item is added or removed or changes
    // what a name lookup matches (name, scope, element index): equal numbers
    // mean equal lookups. 0 means unknown (a copy, or a list that never
    // changed through its own operations). Code that changes an item's name
    // or scope directly calls changed(), which also forgets the name index.
    unsigned long long changeCount() const { return m_changes; }
    // A number that changes whenever items are taken out: while it and the
    // change count stay, the same places hold the same records.
    unsigned long long removalCount() const { return m_removals; }
    void changed();

    // Bytes held by the items of this list (text and records), kept up to
    // date by the store's operations (adding, assigning, removing); the
    // memory budget reads it every turn. One-item values made for operands
    // and their copies are not counted.
    size_t bytesHeld() const { return m_bytes; }
    // Sets the data of the item at index through the list, so the count of
    // bytes held stays right.
    void setItemData(int index, std::string data);

    VariableItemPtr getSingleItem() const { return variableItems.empty() ? nullptr : variableItems.front(); }
    VariableItemPtr getVariableItem2(int i) const;
    VariableItemPtr getVariableItem1(int i, int j) const { return getVariableItem2(i + j); }
    std::string getVariableItemData2(int i) const;
    std::string getVariableItemName2(int i) const;
    std::string getVariableItemFirstString2(int i) const;

    // Fails as adding more items would, when they pass the budget.
    void checkRoom(size_t more) const;
    int addVariableItem1(VariableItemPtr item);
    int addVariableItem2(const VariableList& list);
    int addVariableItem_AutoCreateArray1(const VariableItemPtr& item);
    int addVariableItem4(std::string name, std::string data, bool isPublic, std::string firstString,
                         int arrayLength, int type);
    int addVariableItem5(std::string name, std::string data, bool isPublic, std::string firstString,
                         int arrayItemIndex, int arrayLength, int type);

    std::string toString(std::string_view joiner) const;
    std::string toString() const { return toString(","); }
    std::string toNetCallParamer(std::string_view joiner) const;

    // Lookups answer an index into the list, -1 when not found.
    int getVariableItemListIndex1(std::string_view name, int arrayItemIndex, bool isAutoCreate, bool isPublic,
                                  std::string_view firstString);
    int getVariableItemListIndex3(const VariableItem& item, bool isAutoCreate);
    int getVariableItemListIndex4(std::string_view name, bool isAutoCreate, bool isPublic,
                                  std::string_view firstString);
    int getVariableItemListIndexEx(std::string_view name, int arrayItemIndex, std::string_view firstString,
                                   bool isAutoCreate, bool isCreatePublic);
    // Whether the item at index is one a lookup of item's name, element
    // index and scope takes (getVariableItemListIndex3 answers the first of
    // them).
    bool answersAt(int index, const VariableItem& item) const;
    // Position of this very item in the list, -1 when it is not there.
    int indexOfItem(const VariableItem* item) const;

    // Whether the store holds the name under the given first string (callers pass the instance's current
    // one).
    bool isVariableItem1(std::string_view name, std::string_view firstString) const;
    bool isVariableItem2(std::string_view name, std::string_view firstString) const;
    bool isPublicVariableItem(std::string_view name) const;
    // Index of the visible variable (local of this level first, then public).
    int findVisible(std::string_view name, std::string_view firstString) const;
    // The same for a caller that looks the same name up again and again
    // (the line cache): ref remembers where the name is in the name index
    // and is used while the index still holds that place.
    // The places of one name in the index, ascending, each with a tag of
    // the item's scope there: a search skips the places whose tag differs
    // without reading the item.
    struct Positions {
        std::vector<int> at;
        std::vector<unsigned long long> scope;
    };
    struct NameRef {
        const Positions* positions{nullptr};
        unsigned long long generation{0};
    };
    int findVisible(std::string_view name, std::string_view firstString, NameRef& ref) const;

    VariableList getVariableList1(const VariableItem& item) const;
    VariableList getVariableList2(int index) const;

    VariableList let(const VariableItemPtr& target, const VariableList* source);
    bool letData(const VariableItem& target, const VariableItem& source, bool isAutoCreate);
    // The assignment letData makes once it has found the target at index.
    void letDataAt(int index, const VariableItem& source);
    // The same for a value that is not an array element, given by its text
    // and type.
    void letTextAt(int index, std::string_view data, int sourceType);
    bool letArray(const VariableItem& target, const VariableList& source, bool isAutoCreate);
    // Appends the items of more to the array whose first element is at
    // index, when that array is the last run of the store: the elements stay
    // where they are, the new ones go after them, and only the lengths the
    // elements record change. Gives what assigning the joined array would;
    // false (nothing done) when the array is not at the end.
    bool appendAtEnd(int index, const VariableList& more);

    bool delVariableItemWithIndex(int index, int arrayItemIndex, bool autoDelAll);
    bool delVariableItemWithFirstString(std::string_view firstString);
    // delVariableItem: - every local of the process with this number and name.
    bool delVariableItemOfPoc(int pocId, std::string_view pocName);
    void removeAllPublicItem();
    void removeAllSubItem();
    void createTestList();

    // Budget of the variable store: appending past it raises an error.
    // 0 means no limit (value lists other than the store have none).
    size_t maxItems{0};
    int maxArrayLength{0};

    // Lists from this length on search through the name index (16 unless a
    // test compares the indexed search with the plain walk).
    static void setIndexedSizeForTesting(size_t size);

    // Number of elements of the array whose element is at index, from that
    // element on; 1 for a scalar.
    int gatherCount(int index) const;

private:
    // Positions of the items by name, ascending. Kept only for long lists (the
    // variable store); appended items are indexed on the next search, and any
    // removal drops the index so the next search rebuilds it.
    struct NameIndex {
        std::unordered_map<std::string, Positions, NameHash, std::equal_to<>> positions;
        size_t indexed{0};
        // How many items have each scope (first string), once counted: the
        // locals of a call level that ended are then known to be the run at
        // the end without reading the whole store. Pushes and removals at
        // the end keep the counts; any other change drops the index with
        // them. The entry last used is kept apart: a call pushes its locals
        // one after another and removes them together.
        using ScopeCounts = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;
        bool scopesCounted{false};
        ScopeCounts scopes;
        ScopeCounts::value_type* lastScope{nullptr};
        // The entry of a scope, made when absent; none (and the counts
        // forgotten) when too many scopes were seen.
        ScopeCounts::value_type* scopeEntry(const std::string& scope);
        void forgetScopes() {
            scopesCounted = false;
            scopes.clear();
            lastScope = nullptr;
        }
    };
    void countScopes();
    const Positions* positionsOf(std::string_view name) const;
    // Brings the name index up to the items added since it was last used.
    void indexNewItems() const;
    // Changes whenever the index is made, dropped or learns a new name: a
    // NameRef taken under another value is looked up again.
    mutable unsigned long long m_indexGeneration{0};
    // Whether a single element was ever removed from this list (arrays are
    // otherwise added and removed whole).
    bool m_singleRemovals{false};
    static unsigned long long nextGeneration();
    void dropIndex() {
        m_index.reset();
        m_indexGeneration = 0;
    }
    void structureChanged() {
        dropIndex();
        changed();
        ++m_removals;
    }
    unsigned long long m_removals{0};
    // Removes the items that match; removing a run at the end (the locals
    // of the call level that just ended) keeps the name index.
    template <class Matches> bool removeMatching(Matches matches);
    // Removes the items from first on.
    void removeTail(size_t first);
    void account(const VariableItem& item, bool added);
    void pushItem(VariableItemPtr item);
    void makeRoom(size_t more);
    size_t m_bytes{0};
    mutable std::unique_ptr<NameIndex> m_index;
    unsigned long long m_changes{0};
    // The length and change count before each push since the last other
    // change (lengths one apart, ascending).
    std::vector<std::pair<size_t, unsigned long long>> m_pushes;
    static unsigned long long nextChange();
    // The change count a push gives: the same item (name, scope, element
    // index) pushed onto a list with the same known count gives the same
    // count again, so a call that makes the same locals as the last call at
    // its level finds its lines' lookups known. Counts are interned per
    // list, so equal counts still mean equal lookups.
    unsigned long long countAfterPush(const VariableItem& item);
    // What a push is known by: the count before it and the item's fields a
    // lookup reads (its element index is 0).
    struct PushKeyView {
        unsigned long long changes;
        int arrayLength;
        bool isPublic;
        bool isDeleted;
        std::string_view name;
        std::string_view firstString;
    };
    struct PushKey {
        unsigned long long changes;
        int arrayLength;
        bool isPublic;
        bool isDeleted;
        std::string name;
        std::string firstString;
        operator PushKeyView() const {
            return {changes, arrayLength, isPublic, isDeleted, name, firstString};
        }
    };
    struct PushKeyHash {
        using is_transparent = void;
        size_t operator()(const PushKeyView& key) const;
        size_t operator()(const PushKey& key) const { return (*this)(PushKeyView(key)); }
    };
    struct PushKeyEqual {
        using is_transparent = void;
        static bool same(const PushKeyView& a, const PushKeyView& b) {
            return a.changes == b.changes && a.arrayLength == b.arrayLength && a.isPublic == b.isPublic &&
                   a.isDeleted == b.isDeleted && a.name == b.name && a.firstString == b.firstString;
        }
        bool operator()(const PushKeyView& a, const PushKeyView& b) const { return same(a, b); }
        bool operator()(const PushKey& a, const PushKeyView& b) const { return same(a, b); }
        bool operator()(const PushKeyView& a, const PushKey& b) const { return same(a, b); }
        bool operator()(const PushKey& a, const PushKey& b) const { return same(a, b); }
    };
    using PushCounts = std::unordered_map<PushKey, unsigned long long, PushKeyHash, PushKeyEqual>;
    std::unique_ptr<PushCounts> m_pushCounts;

    int find(std::string_view name, int arrayItemIndex, bool isPublic, std::string_view firstString) const;
    int searchItem(const VariableItem* item) const;
    int findIn(const Positions& positions, std::string_view name, int arrayItemIndex, bool isPublic,
               std::string_view firstString) const;
    int findVisibleIn(const Positions& positions, std::string_view name, std::string_view firstString) const;
};
