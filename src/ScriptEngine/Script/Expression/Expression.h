// The evaluator of an instance. It cuts a command line into words, classifies
// them into tokens, orders them by binding level into postfix order (in the
// manner of the shunting-yard method) and evaluates them on the running
// process's operand stack. Keywords act when they are evaluated, so a line
// may hold an assignment, calls and statements together.
//
//   script->expression->runCmdLine("x = a + 1");
#pragma once

#include "Script/Script.h"
#include "Token/TokenItem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Script;
class SysSeparatorList;
class SysFunctionItem;
class SysSeparatorItem;
class CmdLines;

class Expression {
public:
    explicit Expression(Script* owner);

    std::vector<std::string> expression;
    std::shared_ptr<TokenQueueCmd> tokenQueueCmd;
    std::shared_ptr<TokenStackData> tokenStackData;
    Script* script;

    std::optional<VariableList> runCmdLine(const std::string& line);
    // Runs a line and leaves its values on the operand stack, without
    // copying the last one out; false for a comment line.
    bool runLine(const std::string& line);
    // Reuse the ordered tokens of lines already run (see CachedLine). Off
    // only to compare both ways in tests.
    bool lineCacheEnabled{true};

    // Cuts text into pieces: every separator character is a piece of its
    // own, every run of other characters one piece.
    static void MyStringTokenizer(std::string_view text, const SysSeparatorList& separators,
                                  std::vector<std::string_view>& pieces);
    const std::vector<std::string>& SplitCmdLine(std::string_view line);
    static std::vector<std::string> SplitCmdLineNoVariable(std::string_view line,
                                                           const SysSeparatorList& separators);
    void toRight();
    std::optional<VariableList> getResult();
    // Evaluates the queue; the values are left on the operand stack.
    void evaluate();
    // Collects count operands from the operand stack, first pushed first;
    // none when count is 0.
    bool getParamerList(int count, ParamerList& out);
    static bool isNotConstant2(const TokenItem& token);

private:
    void evaluateSysFunction(const TokenItem& token);
    void evaluateKeyword(const SysFunctionItem& entry, ParamerList& operands, bool hasOperands);
    void evaluateUserFunction(const TokenItem& token);
    void evaluateVariable(const VariableItemPtr& entry);
    // Pushes the whole variable (all) or its element at offset.
    void readVariable(const VariableItemPtr& entry, bool all, int offset, bool firstElementOnly = false);
    // Where a variable is in the store; fails when it is gone.
    int storePlaceOf(const VariableItemPtr& entry) const;
    // The store's element at offset of the array entry names, checked to be
    // the array's own.
    const VariableItemPtr& elementOf(const VariableItemPtr& entry, int offset) const;
    // 32-bit integer arithmetic wraps around like the machine's.
    static int wrapTo32(long long value) {
        return static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(value)));
    }
    // Marks the array reads of a program whose value only names the array
    // that an "append" grows.
    static void markAppendTargets(TokenQueueCmd::Program& program);
    // Whether the caller reads the line's last value (runCmdLine does).
    bool m_resultWanted{false};
    void evaluateSeparator(const TokenItem& token);
    void pushValue(std::string name, std::string data, int type);
    void pushResult(const char* name, std::string_view data, int type);
    void pushText(const char* name, std::string&& data, int type);
    void pushNumber(const char* name, int value);
    void adoptCurrentContext();
    void endSubLevel(const VariableList* value, bool hasValue);
    // The same with the value already copied (records nobody else holds).
    void endSubLevelWith(std::optional<VariableList> value);
    void jumpFromWhile(int conditionValue);
    void jumpFromWend();
    bool currentProcessAlive() const;
    void checkText(const std::string& text) const;

    // The fast form of a cached line: its leading run of variable reads,
    // literals, operators, calls and the statements assignment, while,
    // wend, if, then, endif and return, or a sub's header of plain
    // parameters. It runs on a stack of small values (a record
    // of the store or a literal, a 32-bit number with its type, or a text)
    // without making a record per value, and does exactly what the general
    // evaluation of the same tokens does. At the first token it does not
    // take (a call, any other keyword or built-in), or a value it does not
    // handle (a whole array, an element first in "+", an index reading
    // "@all"), it hands its values over as the records the general path
    // would hold and the general path goes on from that token.
    struct FastOp {
        enum Kind : unsigned char {
            Var,
            Element,
            Literal,
            Add,
            Sub,
            Mul,
            Div,
            Eq,
            Noteq,
            Not,
            And,
            Or,
            Let,
            While,
            Wend,
            If,
            Then,
            Endif,
            Return,
            SubHeader,
            Call,
            General
        };
        Kind kind{Literal};
        // A variable's binding slot; a sub header's number of parameters.
        int slot{-1};
        // Where the step's first token is in the program, and how many
        // values are on the stack before it.
        int pos{0};
        int depth{0};
        const VariableItem* literal{nullptr};
        const TokenItem* token{nullptr};
        int number{0}; // the literal's value as a number
        // Where an assignment's target was last found in the store, kept
        // while the store's lookups stay the same (its change count).
        unsigned long long storeChanges{0};
        int found{-1};
        // A jump's answer from the line at from, kept while the shell's lines
        // are the same list of the same length.
        const CmdLines* lines{nullptr};
        size_t linesSize{0};
        unsigned long long linesVersion{0};
        int from{-1};
    };
    // The ordered tokens of each line already run, reused while nothing they
    // depend on has changed: the registries, and whether each word that
    // could name a variable names one. Which variable it names is bound
    // anew on every run, so a line inside a sub stays valid across calls
    // although every call makes new locals. Lines are keyed by address (a
    // shell's lines never move) and checked by text.
    struct CachedLine {
        std::string text;
        unsigned long long registryVersion{0};
        std::vector<std::string> candidates;
        std::vector<bool> candidateFound;
        // Where each candidate is in the store's name index.
        std::vector<VariableList::NameRef> candidateRefs;
        // For each slot of the program, the candidate whose variable it takes.
        std::vector<int> slotCandidate;
        std::shared_ptr<const TokenQueueCmd::Program> program;
        std::vector<FastOp> fast;
        // The last binding, with the store's change count and the scope it
        // was made under: the same count and scope give the same places.
        unsigned long long boundChanges{0};
        std::string boundScope;
        std::shared_ptr<TokenQueueCmd::Bindings> bound;
        // Where each slot's variable was in the store, and the store's
        // removal count then.
        std::vector<int> boundAt;
        unsigned long long boundRemovals{0};
        // The places found under other change counts (a recursive sub's line
        // runs at every call level in turn), with the scope they were for.
        struct Places {
            unsigned long long changes{0};
            std::string scope;
            std::vector<int> at;
        };
        // kPlaces of them, each count in its own place (a later count that
        // falls in the same place replaces it; the room is reused).
        static constexpr size_t kPlaces = 32;
        std::vector<Places> places;
        // A sub header's: the change counts and scopes under which its
        // parameters' names passed their checks, kept the same way.
        struct Checked {
            unsigned long long changes{0};
            std::string scope;
        };
        std::vector<Checked> checked;
    };
    struct FastValue {
        // A record of the store or a literal: its data and type are the value.
        const VariableItem* ref{nullptr};
        int number{0};
        int type{0};
        // Otherwise a number, or text (a joined text) when isText is set.
        bool isText{false};
        // A literal record whose number is known already.
        bool known{false};
        // Where the record's share is held (a binding or the store), or the
        // literal's token; a computed value's record name otherwise.
        const VariableItemPtr* owner{nullptr};
        const TokenItem* literalToken{nullptr};
        const char* name{nullptr};
        std::string text;
    };
    static std::vector<FastOp> compileFast(const TokenQueueCmd::Program& program);
    // Runs the line's fast form and, after a fast return, the callers'
    // lines that go on in the same turn; hands over to the general path
    // where a step needs it.
    void runFast(CachedLine& line, const std::shared_ptr<const TokenQueueCmd::Bindings>& bindings);
    // Runs the steps of line from step start on, with top values on the
    // stack already; true when a return ended the call and the caller's
    // line is to go on.
    bool runSteps(CachedLine& line, const std::shared_ptr<const TokenQueueCmd::Bindings>& bindings,
                  size_t start, size_t top);
    // After a fast return: when the caller's line has a fast form that goes
    // on after the call, takes the caller's values back and says where.
    bool resumeCaller(CachedLine*& line, std::shared_ptr<const TokenQueueCmd::Bindings>& bindings,
                      size_t& start, size_t& top);
    std::unordered_map<const TokenQueueCmd::Program*, CachedLine*> m_byProgram;
    // The caller's values a resumed line reads in place, and its bindings.
    std::vector<VariableList> m_held;
    std::shared_ptr<const TokenQueueCmd::Bindings> m_resumed;
    // The record list the general path would hold for a value.
    VariableList materialize(const FastValue& value) const;
    // The same as a record nobody else holds, as a call saves it: the i-th
    // value taken up from a caller's saved stack is that record already.
    VariableList ownRecord(const FastValue& value, size_t i);
    // Makes the call at op from the fast values; false when the general
    // path is to make it.
    bool callFast(const FastOp& op, const CachedLine& line,
                  const std::shared_ptr<const TokenQueueCmd::Bindings>& bindings, size_t top);
    // A plain sub header's parameters declared and given their arguments
    // in one step, the arguments' own records becoming the parameters;
    // false (nothing done) when the arguments are not a call's plain values.
    // With passed, the names were checked under the same lookups before.
    bool declareWithArguments(const TokenQueueCmd::Program& program, int count, const std::string& scope,
                              bool passed);
    // A return of a number or text of its own (or a literal like one) to
    // a sub's caller: the value waits in m_returned instead of as a record
    // on the caller's stack. False when the general return is to make it.
    bool returnFast(FastValue& returned);
    // Puts a value waiting in m_returned on the stack as its record.
    void flushReturned();
    FastValue m_returned;
    bool m_hasReturned{false};
    // The marker below a call's arguments on the caller's stack; nobody
    // changes it, so every call shares one.
    VariableItemPtr m_callMarker;
    // Puts the first count values on the operand stack as records and goes
    // on the general way from the token at pos.
    void handOff(const CachedLine& line, const std::shared_ptr<const TokenQueueCmd::Bindings>& bindings,
                 size_t count, int pos);
    // evaluate() without emptying the operand stack first.
    void evaluateRest();
    // The line a while, wend or then jumps to (findPairsStrings' answer),
    // -1 when there is none.
    int fastJump(FastOp& op, bool backward, const char* opening, const char* closing);
    std::string_view fastText(const FastValue& value, char (&digits)[16]) const;
    int fastVal(const FastValue& value) const;
    std::vector<FastValue> m_fast;
    std::vector<VariableItemPtr> m_declared;
    std::vector<int> m_declaredAt;

    // Binds the cached line's slots to the variables visible now; false when
    // some word names a variable now and did not then, or the reverse.
    bool bind(CachedLine& cached, std::shared_ptr<const TokenQueueCmd::Bindings>& bindings);
    void remember(const std::string& line);
    static VariableItemPtr literalValue(const TokenItem& token);
    void afterToken() {
        const auto& result = script->curFunctionResult;
        if (result && !result->empty())
            copyResult();
    }
    void copyResult();
    // An operand of the operator being evaluated whose record only the
    // operand list holds, to carry the result; none when every operand is
    // shared (a variable, a literal of a cached line).
    VariableList* reusableOperand();
    std::vector<int> m_foundAt;
    std::unordered_map<const std::string*, CachedLine> m_lineCache;
    struct RecentLine {
        const std::string* line{nullptr};
        CachedLine* cached{nullptr};
    };
    RecentLine m_recent[64];
    size_t m_lineCacheBytes{0};
    std::vector<std::pair<std::string_view, const VariableItem*>> m_candidates;

    ParamerList m_operands;
    std::vector<std::string_view> m_pieces;
    std::vector<TokenItem> m_operators;
};
