// Generators of random scripts for the tests that compare two ways of running
// the same text. wordSalad() strings the language's own words, operators and
// broken brackets together (mostly errors, found by the first bad word);
// wellFormed() builds scripts that mostly run: arithmetic and text on
// variables and arrays, appends, if/while blocks and calls of subs with one
// to three parameters, so that the evaluator's results are compared and not
// only its error messages.
//
//   std::mt19937 random(1);
//   std::string text = RandomScripts::wellFormed(random);
#pragma once

#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace RandomScripts {

inline std::string wordSalad(std::mt19937& random) {
    static const char* const words[] = {
        "sub",
        "endsub",
        "main",
        "f",
        "(",
        ")",
        "[",
        "]",
        ",",
        "\"",
        "'",
        "=",
        "==",
        "!=",
        "!",
        "+",
        "-",
        "*",
        "/",
        "&",
        "|",
        ";",
        "{",
        "}",
        "Object",
        "a",
        "b",
        "ObjectArray",
        "public",
        "if",
        "then",
        "endif",
        "while",
        "wend",
        "return",
        "println",
        "printf",
        "append",
        "call",
        "@netcall",
        "@newsub",
        "@all",
        "createpoc",
        "createpocbyshell",
        "addshell",
        "end",
        "clearallvariable",
        "clearallsubvariable",
        "0",
        "1",
        "5",
        "99999999999",
        "-.5",
        "公交",
        "\xff",
        "var1",
        "sysresult",
        "quot",
        "newline",
        "\t",
    };
    std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
    std::uniform_int_distribution<int> length(0, 9);
    // A long store makes the variable lookups go through the name index.
    std::string text = "sub main(ObjectArray args[10])\nObjectArray big[20]\n";
    const int lines = 1 + length(random);
    for (int l = 0; l < lines; ++l) {
        const int count = length(random);
        for (int w = 0; w < count; ++w) {
            text += words[pick(random)];
            text += (random() % 3 == 0) ? "" : " ";
        }
        text += "\n";
    }
    text += "endsub\nsub f(Object a, ObjectArray b[2])\nreturn a\nendsub\n";
    return text;
}

namespace detail {

inline int below(std::mt19937& random, int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
}

inline std::string operand(std::mt19937& random, int depth);

inline std::string expression(std::mt19937& random, int depth) {
    static const char* const operators[] = {" + ", " - ", " * ", " / ", " == ", " != ", " & ", " | ",
                                            "+",   " + ", " - ", " * ", " == ", " + ",  " - ", " * "};
    std::string text = operand(random, depth);
    const int more = depth > 2 ? 0 : below(random, 3);
    for (int i = 0; i < more; ++i) {
        text += operators[below(random, static_cast<int>(std::size(operators)))];
        text += operand(random, depth + 1);
    }
    return text;
}

inline std::string operand(std::mt19937& random, int depth) {
    static const char* const literals[] = {
        "0",           "1",    "2",      "7",       "007",      "\"-3\"",  "10",      "65536",   "2147483647",
        "99999999999", "\"\"", "\"ab\"", "\"007\"", "\"公交\"", "\"-4x\"", "\" 12\"", "\"a, b\""};
    static const char* const variables[] = {"a", "b", "c", "s", "i", "var1", "var3", "pub"};
    int kind = below(random, depth > 2 ? 3 : 8);
    // Array elements joined by "+" make an array value, which a scalar
    // cannot take: keep them rarer than the rest.
    if (kind == 2 && below(random, 2) == 0)
        kind = 1;
    switch (kind) {
    case 0:
        return literals[below(random, static_cast<int>(std::size(literals)))];
    case 1:
        return variables[below(random, static_cast<int>(std::size(variables)))];
    case 2:
        // Mostly inside the arrays (arr has 3 elements, pub 2 until appends).
        if (below(random, 8) == 0)
            return "arr[" + std::to_string(3 + below(random, 3)) + "]";
        return below(random, 2) ? "arr[" + std::to_string(below(random, 3)) + "]"
                                : "pub[" + std::to_string(below(random, 2)) + "]";
    case 3:
        return "(" + expression(random, depth + 1) + ")";
    case 4:
        return "three(" + expression(random, depth + 1) + ", " + expression(random, depth + 1) + ", " +
               expression(random, depth + 1) + ")";
    case 5:
        return "twice(" + expression(random, depth + 1) + ")";
    case 6:
        return "!" + operand(random, depth + 1);
    default:
        return literals[below(random, static_cast<int>(std::size(literals)))];
    }
}

inline void statements(std::mt19937& random, std::string& text, int count, int depth, int& loops) {
    static const char* const targets[] = {"a", "b", "c", "s"};
    for (int n = 0; n < count; ++n) {
        const int kind = below(random, depth > 1 ? 7 : 10);
        const std::string target = targets[below(random, static_cast<int>(std::size(targets)))];
        switch (kind) {
        case 0:
        case 1:
            text += "  " + target + " = " + expression(random, 0) + "\n";
            break;
        case 2:
            text += "  println(" + expression(random, 0) + ")\n";
            break;
        case 3:
            text += below(random, 2) ? "  printf(arr)\n" : "  printf(pub)\n";
            break;
        case 4:
            text += std::string("  append(") + (below(random, 2) ? "arr" : "pub") + ", " +
                    expression(random, 1) + ")\n";
            break;
        case 5:
            text += "  arr[" + std::to_string(below(random, 3)) + "] = " + expression(random, 1) + "\n";
            break;
        case 6:
            text +=
                below(random, 2) ? "  grow(" + expression(random, 1) + ")\n" : "  println(three(a, b, c))\n";
            break;
        case 7:
            text += "  if (" + expression(random, 1) + ") then\n";
            statements(random, text, 1 + below(random, 3), depth + 1, loops);
            text += "  endif\n";
            break;
        default: {
            // A counted loop with its own counter, so that it ends.
            const std::string counter = "k" + std::to_string(loops++);
            text += "  Object " + counter + "\n  " + counter + " = 0\n";
            text += "  while (" + counter + " != " + std::to_string(below(random, 4)) + ")\n";
            statements(random, text, 1 + below(random, 3), depth + 1, loops);
            text += "    " + counter + " = " + counter + " + 1\n  wend\n";
            break;
        }
        }
    }
}

} // namespace detail

inline std::string wellFormed(std::mt19937& random) {
    std::string text = "sub main(ObjectArray args[10])\n"
                       "  Object a\n  Object b\n  Object c\n  Object s\n  Object i\n"
                       "  ObjectArray arr[3]\n  ObjectArray pub[2]\n  public pub\n"
                       "  a = 1\n  b = \"x\"\n  c = 3\n  s = \"\"\n  i = 2\n";
    int loops = 0;
    detail::statements(random, text, 3 + detail::below(random, 8), 0, loops);
    text += "  printf(arr)\n  printf(pub)\nendsub\n"
            "sub three(Object x, Object y, Object z)\n"
            "  return x + y * z\n"
            "endsub\n"
            "sub twice(Object x)\n"
            "  Object t\n  t = x + x\n"
            "  if (t == \"\") then\n    return \"empty\"\n  endif\n"
            "  return t\n"
            "endsub\n"
            "sub grow(Object x)\n"
            "  append(pub, x)\n"
            "  println(pub[1])\n"
            "endsub\n";
    return text;
}

namespace detail {

// An operand inside a sub of withCalls(): the sub's parameters and local,
// the public g, literals, and calls of the subs before it (callable lists
// their names and parameter counts) or of the bounded recursive r.
inline std::string callOperand(std::mt19937& random, const std::vector<std::string>& names,
                               const std::vector<std::pair<std::string, int>>& callable, int depth) {
    static const char* const literals[] = {"0", "1", "7", "007", "\"x\"", "\"12\"", "\"\"", "2147483647"};
    const int kind = below(random, depth > 1 ? 3 : 6);
    if (kind == 0 || (kind == 1 && names.empty()))
        return literals[below(random, static_cast<int>(std::size(literals)))];
    if (kind == 1)
        return names[static_cast<size_t>(below(random, static_cast<int>(names.size())))];
    if (kind == 2)
        return below(random, 2) ? "g" : "arr[" + std::to_string(below(random, 3)) + "]";
    if (kind == 3 || callable.empty()) {
        const char* const ops[] = {" + ", " - ", " * ", " == ", " != ", " + "};
        return "(" + callOperand(random, names, callable, depth + 1) + ops[below(random, 6)] +
               callOperand(random, names, callable, depth + 1) + ")";
    }
    if (kind == 4)
        return "r(" + std::to_string(below(random, 5)) + ")";
    const auto& [name, count] =
        callable[static_cast<size_t>(below(random, static_cast<int>(callable.size())))];
    std::string text = name + "(";
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") + callOperand(random, names, callable, depth + 1);
    return text + ")";
}

} // namespace detail

// Scripts made mostly of calls: subs of zero to three parameters that call
// the subs before them and a bounded recursive one, return literals,
// parameters, locals, elements and computed values, and are called from a
// loop often enough that every line runs many times.
inline std::string withCalls(std::mt19937& random) {
    using detail::below;
    std::vector<std::pair<std::string, int>> callable;
    std::string subs = "sub r(Object n)\n  if (n == 0) then\n    return g\n  endif\n"
                       "  return r(n - 1) + n\nendsub\n";
    for (int f = 0; f < 4; ++f) {
        const int count = below(random, 4);
        std::vector<std::string> names;
        std::string header = "sub s" + std::to_string(f) + "(";
        for (int p = 0; p < count; ++p) {
            names.push_back("p" + std::to_string(p));
            header += (p ? ", Object " : "Object ") + names.back();
        }
        subs += header + ")\n";
        if (below(random, 2)) {
            subs += "  Object t\n  t = " + detail::callOperand(random, names, callable, 0) + "\n";
            names.push_back("t");
        }
        if (below(random, 2))
            subs += "  if (" + detail::callOperand(random, names, callable, 1) + ") then\n    return " +
                    detail::callOperand(random, names, callable, 0) + "\n  endif\n";
        if (below(random, 4))
            subs += "  g = g + 1\n";
        subs += "  return " + detail::callOperand(random, names, callable, 0) + "\nendsub\n";
        callable.emplace_back("s" + std::to_string(f), count);
    }
    std::string text = "sub main(ObjectArray args[10])\n  Object k\n  Object x\n  Object g\n"
                       "  ObjectArray arr[3]\n  g = 0\n  public g\n  k = 0\n"
                       "  while (k != " +
                       std::to_string(4 + below(random, 5)) + ")\n";
    const std::vector<std::string> mainNames = {"k", "x"};
    for (int n = 1 + below(random, 4); n > 0; --n) {
        switch (below(random, 3)) {
        case 0:
            text += "    x = " + detail::callOperand(random, mainNames, callable, 0) + "\n";
            break;
        case 1:
            text += "    arr[k - k / 3 * 3] = " + detail::callOperand(random, mainNames, callable, 0) + "\n";
            break;
        default:
            text += "    println(" + detail::callOperand(random, mainNames, callable, 0) + ")\n";
            break;
        }
    }
    text += "    println(x)\n    k = k + 1\n  wend\n  printf(arr)\nendsub\n";
    return text + subs;
}

} // namespace RandomScripts
