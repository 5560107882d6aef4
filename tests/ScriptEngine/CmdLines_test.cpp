/*
 * Tests CmdLines, which splits script text into lines and searches them, and CmdLine, which splits
 * one line into words. The cases cover how text is normalised into lines, out-of-range reads and
 * edits, plain and nested pair searches in both directions, and remembered pair answers that must
 * follow every kind of edit. They also cover version numbers, file loading that keeps lines raw,
 * and word splitting with its range error.
 */
#include "CmdLine/CmdLine.h"
#include "CmdLine/CmdLines.h"
#include "Global/ScriptException.h"
#include "Separator/SysSeparatorList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

using Lines = std::vector<std::string>;

// Only "\n" splits lines and a single "\r" before it is dropped, so a lone "\r" stays inside a
// line ("a\r\r\nb" keeps "a\r"); lines are trimmed, blank and comment-only lines vanish, a
// trailing comment stays, and empty text gives no lines.
TEST(CmdLines, SplitAndNormalise) {
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\rb", {"a\rb"}},
        {"  \n\t\n   ' note\n'x\n", {}},
        {"x = 1 ' note", {"x = 1 ' note"}},
        {"  sub main()  \r\n\r\n  ' c\r\n  endsub", {"sub main()", "endsub"}},
        {"", {}},
        {"a\r\r\nb", {"a\r", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CmdLines::initCmdLines3(c.text).cmdLines, c.lines) << c.text;
}

// Reads outside 0..size-1 give "" and edits there return false; set at index 2 (equal to the size)
// fails too, and the size stays 2.
TEST(CmdLines, GetOfOutsideIsEmpty) {
    CmdLines lines = CmdLines::initCmdLines3("a\nb");
    EXPECT_EQ(lines.getOf(-1), "");
    EXPECT_EQ(lines.getOf(2), "");
    EXPECT_EQ(lines.getOf(1), "b");
    EXPECT_FALSE(lines.set("x", 2));
    EXPECT_FALSE(lines.insert("x", -1));
    EXPECT_FALSE(lines.remove(5));
    EXPECT_EQ(lines.size(), 2);
}

TEST(CmdLines, FindString) {
    CmdLines lines = CmdLines::initCmdLines3("if (a) then\nx = 1\nendif\nprintln(x)");
    EXPECT_EQ(lines.findString("endif", SubStringLocType::getIsEQ, 0).index, 2);
    EXPECT_EQ(lines.findString("x", SubStringLocType::getIsIn, 2).index, 3);
    EXPECT_EQ(lines.findString("then", SubStringLocType::getIsEnd, 1).index, -1);
    EXPECT_EQ(lines.findString("", SubStringLocType::getIsIn, 0).index, -1);
    EXPECT_EQ(lines.findString("x", SubStringLocType::getIsIn, 9).index, -1);
    EXPECT_FALSE(lines.findString("x", SubStringLocType::getIsIn, 9).isFinded);
    try {
        lines.findString("x", 7, 0);
        FAIL();
    } catch (const ScriptException& e) {
        EXPECT_EQ(e.source, "CmdLines");
        EXPECT_EQ(e.message, "subStringLoc:7");
    }
}

TEST(CmdLines, PairSearch) {
    const struct {
        const char* text;
        int start;
        int found;
    } cases[] = {
        {"if (a) then\nif (b) then\nendif\nendif", 0, 3},
        {"if (a) then\nif (b) then\nendif\nendif", 1, 2},
        {"if (a) then\niffy = 1\nendif\nendif", 0, 3}, // "iffy" opens a pair too
        {"if (a) then\nx = 1", 0, -1},
        {"if (a) then\nx = 1\nxendif", 0, 2}, // a line ending in "endif" closes
    };
    for (const auto& c : cases) {
        CmdLines lines = CmdLines::initCmdLines3(c.text);
        const FindResult5 r = lines.findPairsStrings("if", SubStringLocType::getIsFirst, "endif",
                                                     SubStringLocType::getIsEnd, c.start);
        EXPECT_EQ(r.index, c.found) << c.text;
        EXPECT_EQ(r.isFinded, c.found >= 0);
    }
    // Backward search goes from a closing line to its opener: "wend" at 3 pairs with "while" at 0,
    // and "wend" at 2 with the one at 1.
    CmdLines loop = CmdLines::initCmdLines3("while (a)\nwhile (b)\nwend\nwend");
    EXPECT_EQ(loop.findPairsStringsBackward("while", 0, "wend", 1, 3).index, 0);
    EXPECT_EQ(loop.findPairsStringsBackward("while", 0, "wend", 1, 2).index, 1);
}

// Pair answers are remembered per shell: after every kind of edit they must
// still be what a search over the edited lines gives.
TEST(CmdLines, RememberedPairsFollowEdits) {
    CmdLines lines =
        CmdLines::initCmdLines3("while (a)\nif (b) then\nx = 1\nendif\nwend\nif (c) then\nendif");
    // Asks the three searches from every start from -1 through size, so out-of-range starts are
    // compared as well.
    auto answers = [](const CmdLines& l) {
        std::vector<int> out;
        for (int i = -1; i <= l.size(); ++i) {
            out.push_back(l.findPairsStrings("if", 0, "endif", 1, i).index);
            out.push_back(l.findPairsStrings("while", 0, "wend", 1, i).index);
            out.push_back(l.findPairsStringsBackward("while", 0, "wend", 1, i).index);
        }
        return out;
    };
    // Each edit is made after the answers were asked (and remembered).
    const std::function<void(CmdLines&)> edits[] = {
        [](CmdLines& l) { l.set("endif", 2); },
        [](CmdLines& l) { l.insert("while (d)", 1); },
        [](CmdLines& l) { l.remove(0); },
        [](CmdLines& l) { l.add1("wend"); },
        [](CmdLines& l) {
            l.add2({"if (e) then", "endif"});
        },
        [](CmdLines& l) { l.cmdLines.push_back("endif"); },
        [](CmdLines& l) {
            // This edit and the one before it change cmdLines directly instead of through the
            // editing methods, and the remembered answers must still match.
            l.cmdLines.pop_back();
            l.format();
        },
    };
    // Asking before each edit makes the searches remember their answers; after the edit they must
    // equal those of a freshly built CmdLines over the same lines.
    for (const auto& edit : edits) {
        answers(lines);
        edit(lines);
        EXPECT_EQ(answers(lines), answers(CmdLines::initCmdLines2(lines.cmdLines)))
            << ::testing::PrintToString(lines.cmdLines);
    }
}

// The evaluator remembers a jump's answer by the list's address and version:
// two lists that went through the same edits (one may later sit where the
// other was) never share a version, while a copy answers as its source.
TEST(CmdLines, VersionsAreNeverSharedByListsThatMayDiffer) {
    // Two lists built from different text, then given identical edits, must still differ in
    // version, while a copy keeps both the version and the lines of its source.
    CmdLines first = CmdLines::initCmdLines3("while (a)\nwend");
    CmdLines second = CmdLines::initCmdLines3("while (b)\nx = 1\nwend");
    EXPECT_NE(first.version(), second.version());
    first.add1("x = 2");
    second.add1("x = 2");
    EXPECT_NE(first.version(), second.version());
    const CmdLines copy = first;
    EXPECT_EQ(copy.version(), first.version());
    EXPECT_EQ(copy.cmdLines, first.cmdLines);
}

// createByFile keeps indentation, comment lines and blank lines, dropping only the "\r" of "\r\n";
// once the file is removed, loading it returns false.
TEST(CmdLines, CreateByFileKeepsLinesAsTheyAre) {
    const std::string path = testing::TempDir() + "/cmdlines_test.bas";
    {
        std::ofstream out(path, std::ios::binary);
        out << "  a\r\n' c\n\nb";
    }
    CmdLines lines;
    ASSERT_TRUE(lines.createByFile(path));
    EXPECT_EQ(lines.cmdLines, (Lines{"  a", "' c", "", "b"}));
    std::remove(path.c_str());
    CmdLines missing;
    EXPECT_FALSE(missing.createByFile(path));
}

// The brackets of "b[5]" come out as "(" and ")", giving 12 words, so index 12 is one past the end
// and throws with source "CmdLine".
TEST(CmdLine, WordsWithoutVariables) {
    SysSeparatorList table;
    table.createDefaultList();
    CmdLine line("sub f(Object a, ObjectArray b[5])", table);
    EXPECT_EQ(line.cmdLine,
              (Lines{"sub", "f", "(", "Object", "a", ",", "ObjectArray", "b", "(", "5", ")", ")"}));
    try {
        line.get(12);
        FAIL();
    } catch (const ScriptException& e) {
        EXPECT_EQ(e.source, "CmdLine");
        EXPECT_EQ(e.message, "get:index越界");
    }
}
