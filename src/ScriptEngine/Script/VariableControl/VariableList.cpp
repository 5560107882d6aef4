#include "VariableControl/VariableList.h"

#include "Global/MyString.h"
#include "Global/ScriptException.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
const char* const kSource = "VariableList";
// From this length on, removing a call level's locals counts the store's
// scopes instead of reading every item.
constexpr size_t kCountScopesFrom = 64;
// Lists at least this long (the variable store) search through a name index.
std::atomic<size_t> g_indexedSize{16};

int elementCount(const VariableItem& first) {
    // An array declared with length 0 still is one item.
    return first.arrayLength > 0 ? first.arrayLength : 1;
}

// Scopes of one sub differ in their last characters (the call level), so
// those are compared before the rest.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a.back() == b.back() && a == b));
}

// A tag of an item's scope for the name index: equal scopes give equal
// tags (the tag is only a filter; the item itself is compared after it).
unsigned long long scopeTag(std::string_view scope, bool isPublic) {
    unsigned long long tail = 0;
    const size_t n = std::min<size_t>(scope.size(), 6);
    if (n > 0)
        std::memcpy(&tail, scope.data() + scope.size() - n, n);
    return (tail << 16) ^ (static_cast<unsigned long long>(scope.size()) << 1) ^ (isPublic ? 1u : 0u);
}

bool sameArray(const VariableItem& a, const VariableItem& b) {
    return a.isPublic == b.isPublic && a.name == b.name && a.firstString == b.firstString;
}

// The number of elements of the array whose element is at index. The first
// element's record is the one kept current (an append in place leaves the
// older elements' records as they were), so it is read there whenever the
// first element is where the element's index says.
int recordedLength(const std::vector<VariableItemPtr>& items, int index) {
    const VariableItem& item = *items[static_cast<size_t>(index)];
    const int at = index - item.arrayItemIndex;
    if (item.arrayItemIndex > 0 && at >= 0) {
        const VariableItem& first = *items[static_cast<size_t>(at)];
        if (first.arrayItemIndex == 0 && sameArray(first, item))
            return elementCount(first);
    }
    return elementCount(item);
}
} // namespace

VariableList::VariableList(VariableItemPtr item) {
    if (!item) {
        isError = true;
        return;
    }
    // A one-item value is an operand or a result, never the store: its
    // bytes are not counted.
    variableItems.push_back(std::move(item));
}

void VariableList::setIndexedSizeForTesting(size_t size) {
    g_indexedSize.store(size);
}

void VariableList::account(const VariableItem& item, bool added) {
    const size_t bytes = item.data.size() + item.name.size() + item.firstString.size() + sizeof(VariableItem);
    if (added)
        m_bytes += bytes;
    else
        m_bytes = m_bytes > bytes ? m_bytes - bytes : 0;
}

unsigned long long VariableList::nextChange() {
    static std::atomic<unsigned long long> counter{0};
    return ++counter;
}

void VariableList::changed() {
    m_changes = nextChange();
    m_pushes.clear();
    // The index's scope tags may be out of date now.
    dropIndex();
}

void VariableList::makeRoom(size_t more) {
    // Room for a run of items at once, growing the way push_back does:
    // reserving exactly what one append needs would move the whole store
    // on every append.
    const size_t wanted = variableItems.size() + more;
    if (wanted > variableItems.capacity())
        variableItems.reserve(std::max(wanted, variableItems.capacity() * 2));
}

size_t VariableList::PushKeyHash::operator()(const PushKeyView& key) const {
    // FNV-1a over the texts, mixed with the count: names and scopes are short.
    unsigned long long h = 1469598103934665603ull ^ (key.changes * 0x9E3779B97F4A7C15ull);
    auto mix = [&h](std::string_view text) {
        for (const char c : text) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        h ^= 0xff;
        h *= 1099511628211ull;
    };
    mix(key.name);
    mix(key.firstString);
    h ^= static_cast<unsigned long long>(static_cast<unsigned int>(key.arrayLength)) << 2;
    h ^= (key.isPublic ? 1u : 0u) | (key.isDeleted ? 2u : 0u);
    return static_cast<size_t>(h ^ (h >> 29));
}

unsigned long long VariableList::countAfterPush(const VariableItem& item) {
    // An unknown count (0) says nothing of what the list holds. Only
    // variables and arrays' first elements are worth remembering (a call's
    // locals); an array's further elements, appended one by one, would
    // only fill the table.
    if (m_changes == 0 || item.arrayItemIndex != 0)
        return nextChange();
    const PushKeyView key{m_changes,      item.arrayLength, item.isPublic,
                          item.isDeleted, item.name,        item.firstString};
    if (!m_pushCounts)
        m_pushCounts = std::make_unique<PushCounts>();
    auto found = m_pushCounts->find(key);
    if (found != m_pushCounts->end())
        return found->second;
    // Bounded: forgetting only makes later pushes take new counts.
    if (m_pushCounts->size() >= 4096)
        m_pushCounts->clear();
    const unsigned long long count = nextChange();
    m_pushCounts->emplace(
        PushKey{key.changes, key.arrayLength, key.isPublic, key.isDeleted, item.name, item.firstString},
        count);
    return count;
}

VariableList::NameIndex::ScopeCounts::value_type*
VariableList::NameIndex::scopeEntry(const std::string& scope) {
    if (lastScope && lastScope->first == scope)
        return lastScope;
    auto it = scopes.find(std::string_view(scope));
    if (it == scopes.end()) {
        if (scopes.size() >= 4096) {
            forgetScopes(); // counted again when needed
            return nullptr;
        }
        it = scopes.emplace(scope, 0).first;
    }
    // Elements of an unordered map keep their place when it grows.
    lastScope = &*it;
    return lastScope;
}

void VariableList::countScopes() {
    if (!m_index)
        indexNewItems();
    NameIndex& index = *m_index;
    index.forgetScopes();
    index.scopesCounted = true;
    for (const auto& item : variableItems) {
        if (item->firstString.empty())
            continue;
        auto* entry = index.scopeEntry(item->firstString);
        if (!entry)
            return;
        ++entry->second;
    }
}

void VariableList::pushItem(VariableItemPtr item) {
    if (m_index && m_index->scopesCounted && !item->firstString.empty()) {
        if (auto* entry = m_index->scopeEntry(item->firstString))
            ++entry->second;
    }
    m_pushes.emplace_back(variableItems.size(), m_changes);
    m_changes = countAfterPush(*item);
    account(*item, true);
    variableItems.push_back(std::move(item));
}

void VariableList::setItemData(int index, std::string data) {
    if (index < 0 || index >= size())
        return;
    VariableItem& item = *variableItems[static_cast<size_t>(index)];
    account(item, false);
    item.data = std::move(data);
    account(item, true);
}

VariableList VariableList::copyOf(const VariableList& other) {
    VariableList copy;
    copy.variableItems.reserve(other.variableItems.size());
    for (const auto& item : other.variableItems)
        copy.variableItems.push_back(VariableItem::copyOf(*item));
    copy.isSingleArray = other.isSingleArray;
    copy.isError = other.isError;
    return copy;
}

VariableList VariableList::initVariableList4(std::string name, std::string data, int type) {
    return VariableList(VariableItem::make(std::move(name), std::move(data), type));
}

VariableList VariableList::getDefaultParamerTypeList1(int n) {
    VariableList list;
    for (int i = 0; i < n; ++i)
        list.variableItems.push_back(
            VariableItem::make("arg" + std::to_string(i), "", VariableItemType::getObject));
    return list;
}

VariableItemPtr VariableList::getVariableItem2(int i) const {
    if (variableItems.empty())
        return nullptr;
    if (i < 0 || i >= size())
        throw ScriptException(kSource, "变量索引超限");
    return variableItems[static_cast<size_t>(i)];
}

std::string VariableList::getVariableItemData2(int i) const {
    if (i < 0 || i >= size())
        return {};
    return variableItems[static_cast<size_t>(i)]->data;
}

std::string VariableList::getVariableItemName2(int i) const {
    if (i < 0 || i >= size())
        return {};
    return variableItems[static_cast<size_t>(i)]->name;
}

std::string VariableList::getVariableItemFirstString2(int i) const {
    if (i < 0 || i >= size())
        return {};
    return variableItems[static_cast<size_t>(i)]->firstString;
}

void VariableList::checkRoom(size_t more) const {
    if (maxItems != 0 && variableItems.size() + more > maxItems)
        throw ScriptException(kSource, "变量数量超出限制(" + std::to_string(maxItems) + ")");
}

int VariableList::addVariableItem1(VariableItemPtr item) {
    if (!item)
        return -1;
    checkRoom(1);
    pushItem(std::move(item));
    return size() - 1;
}

int VariableList::addVariableItem2(const VariableList& list) {
    checkRoom(list.variableItems.size());
    for (const auto& item : list.variableItems)
        pushItem(item);
    return size() - 1;
}

int VariableList::addVariableItem_AutoCreateArray1(const VariableItemPtr& item) {
    if (!item)
        return -1;
    const int first = size();
    const int n = item->arrayLength;
    if (n == 0) {
        checkRoom(1);
        pushItem(item);
        return first;
    }
    if (n < 0)
        return first;
    if (maxArrayLength > 0 && n > maxArrayLength)
        throw ScriptException(kSource, "数组长度超出限制(" + std::to_string(maxArrayLength) + ")");
    checkRoom(static_cast<size_t>(n));
    makeRoom(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto element = VariableItem::copyOf(*item);
        element->arrayItemIndex = i;
        element->Level = item->Level;
        pushItem(std::move(element));
    }
    return first;
}

int VariableList::addVariableItem4(std::string name, std::string data, bool isPublic, std::string firstString,
                                   int arrayLength, int type) {
    return addVariableItem5(std::move(name), std::move(data), isPublic, std::move(firstString), 0,
                            arrayLength, type);
}

int VariableList::addVariableItem5(std::string name, std::string data, bool isPublic, std::string firstString,
                                   int arrayItemIndex, int arrayLength, int type) {
    return addVariableItem1(VariableItem::make(std::move(name), std::move(data), type, arrayLength,
                                               arrayItemIndex, isPublic, std::move(firstString)));
}

std::string VariableList::toString(std::string_view joiner) const {
    std::string text;
    for (const auto& item : variableItems) {
        text += item->data;
        text += joiner;
    }
    return text;
}

std::string VariableList::toNetCallParamer(std::string_view joiner) const {
    std::string text;
    bool first = true;
    for (const auto& item : variableItems) {
        if (!first)
            text += joiner;
        first = false;
        std::string escaped;
        escaped.reserve(item->data.size());
        for (char c : item->data) {
            if (c == '\\')
                escaped += "\\\\";
            else
                escaped += c;
        }
        if (!joiner.empty()) {
            std::string out;
            size_t i = 0;
            while (i < escaped.size()) {
                if (escaped.compare(i, joiner.size(), joiner) == 0) {
                    out += '\\';
                    out += joiner;
                    i += joiner.size();
                } else {
                    out += escaped[i++];
                }
            }
            escaped = std::move(out);
        }
        text += escaped;
    }
    return text;
}

void VariableList::indexNewItems() const {
    if (!m_index) {
        m_index = std::make_unique<NameIndex>();
        m_indexGeneration = nextGeneration();
    }
    NameIndex& index = *m_index;
    if (index.indexed > variableItems.size()) {
        index.positions.clear();
        index.indexed = 0;
        m_indexGeneration = nextGeneration();
    }
    for (; index.indexed < variableItems.size(); ++index.indexed) {
        const VariableItem& item = *variableItems[index.indexed];
        auto it = index.positions.find(std::string_view(item.name));
        if (it == index.positions.end()) {
            it = index.positions.emplace(item.name, Positions()).first;
            // A name that was absent may be here now.
            m_indexGeneration = nextGeneration();
        }
        it->second.at.push_back(static_cast<int>(index.indexed));
        it->second.scope.push_back(scopeTag(item.firstString, item.isPublic));
    }
}

unsigned long long VariableList::nextGeneration() {
    static std::atomic<unsigned long long> counter{0};
    return ++counter;
}

const VariableList::Positions* VariableList::positionsOf(std::string_view name) const {
    indexNewItems();
    auto it = m_index->positions.find(name);
    return it == m_index->positions.end() ? nullptr : &it->second;
}

int VariableList::find(std::string_view name, int arrayItemIndex, bool isPublic,
                       std::string_view firstString) const {
    // Short lists (operands, results) are searched directly.
    if (variableItems.size() < g_indexedSize.load(std::memory_order_relaxed)) {
        const std::string_view wanted = isPublic ? std::string_view() : firstString;
        for (size_t i = 0; i < variableItems.size(); ++i) {
            const VariableItem& item = *variableItems[i];
            if (item.arrayItemIndex == arrayItemIndex && item.isPublic == isPublic && !item.isDeleted &&
                sameText(item.firstString, wanted) && item.name == name)
                return static_cast<int>(i);
        }
        return -1;
    }
    const Positions* positions = positionsOf(name);
    if (!positions)
        return -1;
    return findIn(*positions, name, arrayItemIndex, isPublic, firstString);
}

int VariableList::findIn(const Positions& positions, std::string_view name, int arrayItemIndex, bool isPublic,
                         std::string_view firstString) const {
    const std::string_view wanted = isPublic ? std::string_view() : firstString;
    auto matches = [&](const VariableItem& item) {
        return item.arrayItemIndex == arrayItemIndex && item.isPublic == isPublic && !item.isDeleted &&
               sameText(item.firstString, wanted) && item.name == name;
    };
    const std::vector<int>& at = positions.at;
    const unsigned long long tag = scopeTag(wanted, isPublic);
    for (size_t k = 0; k < at.size();) {
        const int position = at[k];
        if (position >= size())
            break; // never trust a position past the end
        // Another scope's item (a local of another call level): not read.
        if (positions.scope[k] != tag) {
            ++k;
            continue;
        }
        const VariableItem& item = *variableItems[static_cast<size_t>(position)];
        if (matches(item))
            return position;
        // An array is a run of consecutive elements: its element with the
        // wanted index is found by position, and the rest of the run is
        // skipped instead of walked, when the run's last element is where
        // the array's length says it is.
        const int length = item.arrayLength;
        if (item.arrayItemIndex == 0 && length > 1 && position + length - 1 < size()) {
            const VariableItem& last = *variableItems[static_cast<size_t>(position + length - 1)];
            if (last.arrayItemIndex == length - 1 && last.firstString == item.firstString &&
                last.isPublic == item.isPublic) {
                if (arrayItemIndex > 0 && arrayItemIndex < length &&
                    matches(*variableItems[static_cast<size_t>(position + arrayItemIndex)]))
                    return position + arrayItemIndex;
                k = static_cast<size_t>(
                    std::lower_bound(at.begin() + static_cast<long>(k) + 1, at.end(), position + length) -
                    at.begin());
                continue;
            }
        }
        ++k;
    }
    return -1;
}

int VariableList::getVariableItemListIndex1(std::string_view name, int arrayItemIndex, bool isAutoCreate,
                                            bool isPublic, std::string_view firstString) {
    const int found = find(name, arrayItemIndex, isPublic, firstString);
    if (found >= 0)
        return found;
    if (isAutoCreate && arrayItemIndex < 1 && !variableItems.empty())
        return addVariableItem5(std::string(name), "", isPublic, std::string(firstString), 0, 0,
                                VariableItemType::getObject);
    return -1;
}

int VariableList::getVariableItemListIndex3(const VariableItem& item, bool isAutoCreate) {
    return getVariableItemListIndex1(item.name, item.arrayItemIndex, isAutoCreate, item.isPublic,
                                     item.firstString);
}

bool VariableList::answersAt(int index, const VariableItem& item) const {
    if (index < 0 || index >= size())
        return false;
    const VariableItem& at = *variableItems[static_cast<size_t>(index)];
    const std::string_view wanted = item.isPublic ? std::string_view() : std::string_view(item.firstString);
    return at.arrayItemIndex == item.arrayItemIndex && at.isPublic == item.isPublic && !at.isDeleted &&
           sameText(at.firstString, wanted) && at.name == item.name;
}

int VariableList::getVariableItemListIndex4(std::string_view name, bool isAutoCreate, bool isPublic,
                                            std::string_view firstString) {
    return getVariableItemListIndex1(name, 0, isAutoCreate, isPublic, firstString);
}

int VariableList::getVariableItemListIndexEx(std::string_view name, int arrayItemIndex,
                                             std::string_view firstString, bool isAutoCreate,
                                             bool isCreatePublic) {
    int found = find(name, arrayItemIndex, false, firstString);
    if (found >= 0)
        return found;
    found = find(name, arrayItemIndex, true, {});
    if (found >= 0)
        return found;
    if (isAutoCreate && arrayItemIndex <= 0)
        return addVariableItem5(std::string(name), "", isCreatePublic, std::string(firstString), 0, 0,
                                VariableItemType::getObject);
    return -1;
}

int VariableList::indexOfItem(const VariableItem* item) const {
    if (!item)
        return -1;
    // An item sits in one list at most once, so the position where it was
    // last found answers whenever it still holds it.
    const int hint = item->positionHint;
    if (hint >= 0 && hint < size() && variableItems[static_cast<size_t>(hint)].get() == item)
        return hint;
    const int found = searchItem(item);
    if (found >= 0)
        item->positionHint = found;
    return found;
}

int VariableList::searchItem(const VariableItem* item) const {
    if (variableItems.size() >= g_indexedSize.load(std::memory_order_relaxed)) {
        const Positions* positions = positionsOf(item->name);
        if (!positions)
            return -1;
        for (int i : positions->at) {
            if (i < size() && variableItems[static_cast<size_t>(i)].get() == item)
                return i;
        }
        return -1;
    }
    for (size_t i = 0; i < variableItems.size(); ++i) {
        if (variableItems[i].get() == item)
            return static_cast<int>(i);
    }
    return -1;
}

int VariableList::findVisible(std::string_view name, std::string_view firstString) const {
    if (name.empty())
        return -1;
    if (variableItems.size() >= g_indexedSize.load(std::memory_order_relaxed)) {
        const Positions* positions = positionsOf(name);
        return positions ? findVisibleIn(*positions, name, firstString) : -1;
    }
    const int local = find(name, 0, false, firstString);
    if (local >= 0)
        return local;
    return find(name, 0, true, {});
}

int VariableList::findVisibleIn(const Positions& positions, std::string_view name,
                                std::string_view firstString) const {
    const int local = findIn(positions, name, 0, false, firstString);
    if (local >= 0)
        return local;
    return findIn(positions, name, 0, true, {});
}

int VariableList::findVisible(std::string_view name, std::string_view firstString, NameRef& ref) const {
    // Whatever the list's length: a caller that keeps references looks the
    // same names up again and again, which the index answers best.
    if (name.empty())
        return -1;
    // Items added since the last search are indexed first: a name the
    // reference knew as absent may have come meanwhile.
    indexNewItems();
    if (ref.generation != m_indexGeneration) {
        auto it = m_index->positions.find(name);
        ref.positions = it == m_index->positions.end() ? nullptr : &it->second;
        ref.generation = m_indexGeneration;
    }
    return ref.positions ? findVisibleIn(*ref.positions, name, firstString) : -1;
}

bool VariableList::isVariableItem1(std::string_view name, std::string_view firstString) const {
    return findVisible(name, firstString) >= 0;
}

bool VariableList::isVariableItem2(std::string_view name, std::string_view firstString) const {
    return find(name, 0, false, firstString) >= 0;
}

bool VariableList::isPublicVariableItem(std::string_view name) const {
    return find(name, 0, true, {}) >= 0;
}

int VariableList::gatherCount(int index) const {
    const VariableItem& item = *variableItems[static_cast<size_t>(index)];
    if (!item.isArray())
        return 1;
    const int left = recordedLength(variableItems, index) - item.arrayItemIndex;
    // Arrays enter and leave the store whole, so when the element where the
    // recorded length ends is this array's own, every element before it is
    // too; unless single elements were ever taken out of this list.
    if (left > 1 && !m_singleRemovals && index + left - 1 < size()) {
        const VariableItem& last = *variableItems[static_cast<size_t>(index + left - 1)];
        if (last.arrayItemIndex == item.arrayItemIndex + left - 1 && last.isPublic == item.isPublic &&
            last.name == item.name && last.firstString == item.firstString)
            return left;
    }
    int count = 1;
    // Only the consecutive items of the same array belong to it.
    while (count < left && index + count < size()) {
        const VariableItem& next = *variableItems[static_cast<size_t>(index + count)];
        if (next.name != item.name || next.firstString != item.firstString ||
            next.isPublic != item.isPublic || next.arrayItemIndex != item.arrayItemIndex + count)
            break;
        ++count;
    }
    return count;
}

VariableList VariableList::getVariableList2(int index) const {
    VariableList list;
    if (index < 0 || index >= size()) {
        list.isError = true;
        return list;
    }
    const int count = gatherCount(index);
    list.variableItems.assign(variableItems.begin() + index, variableItems.begin() + index + count);
    return list;
}

VariableList VariableList::getVariableList1(const VariableItem& item) const {
    return getVariableList2(indexOfItem(&item));
}

VariableList VariableList::let(const VariableItemPtr& targetRef, const VariableList* source) {
    // The caller's reference may point into this very list, which an array
    // assignment grows: hold the target by a share of its own.
    const VariableItemPtr target = targetRef;
    if (!target)
        throw ScriptException(kSource, "缺少被赋值的对象");
    if (!source)
        return VariableList(target);
    if (source->size() >= 2 && !source->isSingleArray)
        throw ScriptException(kSource, "暂不支持多类型的赋值方式");
    if (source->isSingleArray) {
        if (!target->isArray())
            throw ScriptException(kSource, "被赋值的变量非数组");
        if (!letArray(*target, *source, false))
            throw ScriptException(kSource, "赋值失败");
        const int at = getVariableItemListIndex3(*target, false);
        return getVariableList2(at);
    }
    if (source->empty() || !letData(*target, *source->variableItems.front(), false))
        throw ScriptException(kSource, "赋值失败");
    return VariableList(target);
}

bool VariableList::letData(const VariableItem& target, const VariableItem& source, bool isAutoCreate) {
    const int found = getVariableItemListIndex3(target, false);
    if (found < 0) {
        if (!isAutoCreate)
            return false;
        addVariableItem5(target.name, source.data, target.isPublic, target.firstString, 0, 0,
                         source.isArray() ? source.type - 1 : source.type);
        return true;
    }
    letDataAt(found, source);
    return true;
}

void VariableList::letDataAt(int found, const VariableItem& source) {
    VariableItem& stored = *variableItems[static_cast<size_t>(found)];
    int type = source.type;
    if (!source.isArray())
        type += 1;
    if (!stored.isArray())
        type -= 1;
    account(stored, false);
    // The source may be the stored item itself; otherwise its text goes
    // into the room the stored text already has.
    if (&source != &stored)
        stored.data.assign(source.data);
    account(stored, true);
    stored.type = type;
}

void VariableList::letTextAt(int found, std::string_view data, int sourceType) {
    VariableItem& stored = *variableItems[static_cast<size_t>(found)];
    int type = sourceType + 1;
    if (!stored.isArray())
        type -= 1;
    account(stored, false);
    // A counter's new text is rarely longer than its old one: write it over
    // the old one in place.
    if (data.size() <= stored.data.size()) {
        if (!data.empty())
            std::memcpy(stored.data.data(), data.data(), data.size());
        stored.data.resize(data.size());
    } else {
        stored.data.assign(data);
    }
    account(stored, true);
    stored.type = type;
}

bool VariableList::letArray(const VariableItem& target, const VariableList& source, bool /*isAutoCreate*/) {
    const int found = getVariableItemListIndex3(target, false);
    if (found < 0)
        return false;
    const int n = source.size();
    const int have = gatherCount(found);
    if (n == have) {
        // Same length: overwrite in place. Read every source first, since the
        // source may hold the very items being overwritten.
        std::vector<std::pair<std::string, int>> values;
        values.reserve(static_cast<size_t>(n));
        for (const auto& item : source.variableItems)
            values.emplace_back(item->data, item->isArray() ? item->type : item->type + 1);
        for (int i = 0; i < n; ++i) {
            VariableItem& element = *variableItems[static_cast<size_t>(found + i)];
            account(element, false);
            element.data = std::move(values[static_cast<size_t>(i)].first);
            account(element, true);
            element.type = values[static_cast<size_t>(i)].second;
        }
        return true;
    }
    if (maxArrayLength > 0 && n > maxArrayLength)
        throw ScriptException(kSource, "数组长度超出限制(" + std::to_string(maxArrayLength) + ")");
    // Read every source value first: the source usually holds the old
    // elements themselves (append), and those are reused below.
    std::vector<std::pair<std::string, int>> values;
    values.reserve(static_cast<size_t>(n));
    for (const auto& item : source.variableItems)
        values.emplace_back(item->data, item->isArray() ? item->type : item->type + 1);
    const std::vector<VariableItemPtr> old(variableItems.begin() + found,
                                           variableItems.begin() + found + have);
    const VariableItemPtr keep = old.front();
    // Check the room before removing the old elements, so that a refused
    // assignment leaves the array as it was.
    if (maxItems != 0 && variableItems.size() - static_cast<size_t>(have) + static_cast<size_t>(n) > maxItems)
        throw ScriptException(kSource, "变量数量超出限制(" + std::to_string(maxItems) + ")");
    if (!delVariableItemWithIndex(found, 0, true))
        throw ScriptException(kSource, "数组删除错误");
    makeRoom(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& [data, type] = values[static_cast<size_t>(i)];
        if (static_cast<size_t>(i) >= old.size()) {
            pushItem(VariableItem::make(keep->name, std::move(data), type, n, i, keep->isPublic,
                                        keep->firstString));
            continue;
        }
        // The reassigned array moves to the end of the store; its old
        // element records are reused rather than made again.
        const VariableItemPtr& element = old[static_cast<size_t>(i)];
        element->data = std::move(data);
        element->type = type;
        element->arrayLength = n;
        element->arrayItemIndex = i;
        pushItem(element);
    }
    return true;
}

bool VariableList::appendAtEnd(int index, const VariableList& more) {
    if (index < 0 || index >= size() || more.empty())
        return false;
    const VariableItem& first = *variableItems[static_cast<size_t>(index)];
    if (!first.isArray() || first.arrayItemIndex != 0)
        return false;
    const int have = gatherCount(index);
    if (index + have != size())
        return false;
    const int n = have + more.size();
    if (maxArrayLength > 0 && n > maxArrayLength)
        throw ScriptException(kSource, "数组长度超出限制(" + std::to_string(maxArrayLength) + ")");
    if (maxItems != 0 && static_cast<size_t>(size() - have + n) > maxItems)
        throw ScriptException(kSource, "变量数量超出限制(" + std::to_string(maxItems) + ")");
    // Read the new values first: more may hold the array's own elements.
    std::vector<std::pair<std::string, int>> values;
    values.reserve(more.variableItems.size());
    for (const auto& item : more.variableItems)
        values.emplace_back(item->data, item->isArray() ? item->type : item->type + 1);
    const VariableItemPtr keep = variableItems[static_cast<size_t>(index)];
    // Only the first element's length is brought up to date (see
    // recordedLength), so an append costs the same however long the array.
    // A list that lost single elements may have runs whose first element
    // is gone: there every element keeps its own length current.
    if (m_singleRemovals) {
        for (int i = 0; i < have; ++i)
            variableItems[static_cast<size_t>(index + i)]->arrayLength = n;
    } else {
        keep->arrayLength = n;
    }
    makeRoom(values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        auto& [data, type] = values[k];
        pushItem(VariableItem::make(keep->name, std::move(data), type, n, have + static_cast<int>(k),
                                    keep->isPublic, keep->firstString));
    }
    return true;
}

bool VariableList::delVariableItemWithIndex(int index, int arrayItemIndex, bool autoDelAll) {
    if (variableItems.empty() || index < 0 || index >= size() || arrayItemIndex < 0 ||
        index + arrayItemIndex >= size())
        return false;
    if (!autoDelAll) {
        // The element taken out may be an array's first, which holds the
        // length the other elements may be behind on: write it into every
        // element of every array first.
        if (!m_singleRemovals) {
            for (size_t i = 0; i < variableItems.size();) {
                const VariableItem& first = *variableItems[i];
                size_t next = i + 1;
                if (first.arrayItemIndex == 0 && VariableItem::isArrayType(first.type)) {
                    for (; next < variableItems.size(); ++next) {
                        VariableItem& element = *variableItems[next];
                        if (element.arrayItemIndex != static_cast<int>(next - i) ||
                            !sameArray(first, element))
                            break;
                        element.arrayLength = first.arrayLength;
                    }
                }
                i = next;
            }
        }
        m_singleRemovals = true;
        account(*variableItems[static_cast<size_t>(index + arrayItemIndex)], false);
        variableItems.erase(variableItems.begin() + index + arrayItemIndex);
        structureChanged();
        return true;
    }
    const int length = gatherCount(index);
    if (length < arrayItemIndex || index + length > size())
        return false;
    for (int i = index + arrayItemIndex; i < index + length; ++i)
        account(*variableItems[static_cast<size_t>(i)], false);
    variableItems.erase(variableItems.begin() + index + arrayItemIndex,
                        variableItems.begin() + index + length);
    structureChanged();
    return true;
}

template <class Matches> bool VariableList::removeMatching(Matches matches) {
    const size_t count = variableItems.size();
    size_t first = 0;
    while (first < count && !matches(*variableItems[first]))
        ++first;
    if (first == count)
        return false;
    bool atTheEnd = true;
    for (size_t i = first + 1; i < count && atTheEnd; ++i)
        atTheEnd = matches(*variableItems[i]);
    if (!atTheEnd) {
        std::erase_if(variableItems, [&](const VariableItemPtr& item) {
            const bool gone = matches(*item);
            if (gone)
                account(*item, false);
            return gone;
        });
        structureChanged();
        return true;
    }
    removeTail(first);
    return true;
}

void VariableList::removeTail(size_t first) {
    const size_t count = variableItems.size();
    for (size_t i = count; i-- > first;) {
        const VariableItem& item = *variableItems[i];
        account(item, false);
        if (m_index && m_index->scopesCounted && !item.firstString.empty()) {
            auto* entry = m_index->scopeEntry(item.firstString);
            if (entry && entry->second > 0)
                --entry->second;
            else
                m_index->forgetScopes();
        }
        if (!m_index || i >= m_index->indexed)
            continue;
        auto it = m_index->positions.find(std::string_view(item.name));
        if (it != m_index->positions.end() && !it->second.at.empty() &&
            it->second.at.back() == static_cast<int>(i)) {
            it->second.at.pop_back();
            it->second.scope.pop_back();
        } else {
            dropIndex(); // not what the index says: rebuild it on the next search
        }
    }
    if (m_index)
        m_index->indexed = std::min(m_index->indexed, first);
    variableItems.resize(first);
    ++m_removals;
    // When only pushes happened since the list was this long (the locals of
    // a call that just ended), it is again what it was then: so is its
    // change count, and lookups remembered under it hold again.
    if (!m_pushes.empty() && first >= m_pushes.front().first &&
        first - m_pushes.front().first < m_pushes.size() &&
        m_pushes[first - m_pushes.front().first].first == first) {
        const size_t at = first - m_pushes.front().first;
        m_changes = m_pushes[at].second;
        m_pushes.resize(at);
    } else {
        m_changes = nextChange();
        m_pushes.clear();
    }
}

bool VariableList::delVariableItemWithFirstString(std::string_view firstString) {
    auto matches = [&](const VariableItem& item) { return sameText(item.firstString, firstString); };
    // A short store is read through as fast as its scopes are counted.
    if (firstString.empty() || variableItems.size() < kCountScopesFrom)
        return removeMatching(matches);
    // The usual case, the locals of the call level that just ended, is the
    // run at the end: when it holds every item of the scope, nothing else
    // is read.
    if (!m_index || !m_index->scopesCounted)
        countScopes();
    NameIndex& index = *m_index;
    if (!index.scopesCounted)
        return removeMatching(matches);
    size_t scoped = 0;
    if (index.lastScope && index.lastScope->first == firstString) {
        scoped = index.lastScope->second;
    } else {
        const auto it = index.scopes.find(firstString);
        scoped = it == index.scopes.end() ? 0 : it->second;
    }
    if (scoped == 0)
        return false;
    const size_t count = variableItems.size();
    size_t first = count;
    while (first > 0 && count - first < scoped && matches(*variableItems[first - 1]))
        --first;
    if (count - first != scoped || (first > 0 && matches(*variableItems[first - 1])))
        return removeMatching(matches);
    removeTail(first);
    return true;
}

bool VariableList::delVariableItemOfPoc(int pocId, std::string_view pocName) {
    std::string prefix = "sub_" + std::to_string(pocId) + "_";
    prefix += pocName;
    return removeMatching(
        [&](const VariableItem& item) { return MyString::startsWith(item.firstString, prefix); });
}

void VariableList::removeAllPublicItem() {
    std::erase_if(variableItems, [&](const VariableItemPtr& item) {
        const bool gone = item->firstString.empty();
        if (gone)
            account(*item, false);
        return gone;
    });
    structureChanged();
}

void VariableList::removeAllSubItem() {
    std::erase_if(variableItems, [&](const VariableItemPtr& item) {
        const bool gone = !item->firstString.empty();
        if (gone)
            account(*item, false);
        return gone;
    });
    structureChanged();
}

void VariableList::createTestList() {
    pushItem(VariableItem::make("var1", "1", VariableItemType::getObjectArray));
    pushItem(VariableItem::make("var2", "2", VariableItemType::getObjectArray));
    pushItem(VariableItem::make("var3", "3", VariableItemType::getObject));
}
