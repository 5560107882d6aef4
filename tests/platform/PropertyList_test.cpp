/*
 * Checks the property list reader and writer: round trips of nested values, and rejection of
 * truncated, damaged, oversized, too deep and non-regular inputs. It also checks the atomic write
 * path and its temporary files. Each fixture test works in its own folder, named after the test,
 * under temporaryDirectory; SetUp empties it and TearDown removes it. Crashes are simulated
 * through setAtomicWriteFaultForTesting, which TearDown always resets so that a failing test
 * cannot leave later writes faulting. PlistValue editing, foreign XML types, binary lists built
 * byte by byte and the escaping of unwritable text are tested without files.
 */
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class PropertyListFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the current test, so no two tests share files.
        m_dir =
            fs::path(temporaryDirectory()) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "options.plist").string();
    }
    void TearDown() override {
        setAtomicWriteFaultForTesting(AtomicWriteFault::None);
        fs::remove_all(m_dir);
    }

    // Sorted so comparisons against expected lists do not depend on directory order.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
    std::string m_path;
};

// Builds values covering every scalar type, nested and empty containers, Chinese text and the XML
// specials <, & and " in one string, so escaping and nesting are both exercised.
PlistValue sampleOptions() {
    auto station = PlistValue::dictionary();
    station.set("name", "火车站");
    station.set("code", "10086");
    auto line = PlistValue::dictionary();
    line.set("name", "1路");
    line.set("loop", PlistValue::boolean(true));

    auto root = PlistValue::dictionary();
    // Keys deliberately out of alphabetical order: the file keeps insertion order.
    root.set("uid", "用户-7");
    root.set("name", "张三 <a&b> \"q\"");
    root.set("password", "");
    root.set("count", PlistValue::integer(-42));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the round trip fails if
    // integers pass through floating point.
    root.set("big", PlistValue::integer(9007199254740993LL));
    // 0.1 has no exact binary form, so equality after reading requires the real to be written with
    // full precision.
    root.set("ratio", PlistValue::real(0.1));
    root.set("off", PlistValue::boolean(false));
    root.set("sites", PlistValue::array({station, line, PlistValue::array()}));
    root.set("empty", PlistValue::dictionary());
    return root;
}

TEST_F(PropertyListFileTest, NestedValuesWithChineseTextSurviveARoundTrip) {
    const auto written = sampleOptions();
    ASSERT_TRUE(writePropertyList(m_path, written));

    auto read = readPropertyList(m_path);
    ASSERT_TRUE(read);
    // Equality covers both the types and the key order.
    EXPECT_EQ(*read, written);
    EXPECT_EQ(read->keys(), (std::vector<std::string>{"uid", "name", "password", "count", "big", "ratio",
                                                      "off", "sites", "empty"}));
    EXPECT_EQ(read->stringForKey("name"), "张三 <a&b> \"q\"");
    EXPECT_EQ(read->find("count")->asInteger(), -42);
    EXPECT_EQ(read->find("sites")->at(1).stringForKey("name"), "1路");
    EXPECT_TRUE(read->find("sites")->at(1).find("loop")->asBoolean());
    EXPECT_TRUE(read->find("empty")->isDictionary());

    // Reading and writing again gives the same bytes: nothing drifts between runs.
    auto firstBytes = readWholeFile(m_path);
    // Writing back what was read must give identical bytes; comparing the optionals also requires
    // both reads to succeed.
    ASSERT_TRUE(writePropertyList(m_path, *read));
    EXPECT_EQ(readWholeFile(m_path), firstBytes);
    // Only the target remains, so the write left no temporary file.
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"options.plist"});
}

TEST_F(PropertyListFileTest, TruncatedFileReadsAsAbsentAndALaterWriteStillWorks) {
    ASSERT_TRUE(writePropertyList(m_path, sampleOptions()));
    const auto whole = *readWholeFile(m_path);

    // Every cut, from the middle of the header to the last byte of the
    // closing tag, must be noticed.
    for (size_t cut : {size_t{0}, size_t{10}, whole.size() / 2, whole.find("火车站") + 2, whole.size() - 9,
                       whole.size() - 2}) {
        // The cuts include an empty file, one inside the header, the middle, two bytes into a
        // three-byte Chinese character (find + 2), and two near the end.
        SCOPED_TRACE(cut);
        // The file is overwritten directly, bypassing the atomic writer, to put the exact
        // truncated bytes on disk.
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
        EXPECT_FALSE(readPropertyList(m_path));
    }

    auto fresh = PlistValue::dictionary();
    fresh.set("uid", "新用户");
    // A file that read as absent does not block the next write.
    ASSERT_TRUE(writePropertyList(m_path, fresh));
    EXPECT_EQ(readPropertyList(m_path), fresh);
}

TEST_F(PropertyListFileTest, DamagedOrForeignContentReadsAsAbsent) {
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    // Each of these must read as absent, never as a partial value; "bplist00garbage" starts like a
    // binary list, but the rest is not one.
    const std::vector<std::string> damaged{
        "",
        "not a plist at all",
        header + "<dict><key>a</key><string>x</dict></plist>",                 // unclosed string
        header + "<dict><key>a</key><string>\xFF\xFE</string></dict></plist>", // not UTF-8
        std::string("\0\0\0\0</plist>", 12),
        "bplist00garbage",
    };
    for (auto& bytes : damaged) {
        SCOPED_TRACE(bytes);
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_FALSE(readPropertyList(m_path));
    }
    // A file that does not exist also reads as absent.
    EXPECT_FALSE(readPropertyList((m_dir / "missing.plist").string()));
}

TEST_F(PropertyListFileTest, CrashBetweenWriteAndRenameLeavesTheOldFileIntact) {
    const auto old = sampleOptions();
    ASSERT_TRUE(writePropertyList(m_path, old));

    auto replacement = PlistValue::dictionary();
    replacement.set("uid", "半途");
    // With this fault the temporary file is written completely, but the rename does not happen, so
    // the call answers false.
    setAtomicWriteFaultForTesting(AtomicWriteFault::CrashBeforeRename);
    EXPECT_FALSE(writePropertyList(m_path, replacement));
    setAtomicWriteFaultForTesting(AtomicWriteFault::None);

    // The "crash" left its complete temporary file beside the old one.
    auto files = filesInFolder();
    // The two files are the old target and the complete temporary file.
    ASSERT_EQ(files.size(), 2u);
    // Reading ignores the temporary file and returns the old values.
    EXPECT_EQ(readPropertyList(m_path), old);

    // A stray half-written temporary file from an earlier crash does not
    // disturb reading or the next write either.
    std::ofstream(m_dir / "options.plist.tmp.abc123") << "<?xml version=\"1.0\"?><plist><di";
    EXPECT_EQ(readPropertyList(m_path), old);
    // The next write succeeds despite both leftovers beside the target.
    ASSERT_TRUE(writePropertyList(m_path, replacement));
    EXPECT_EQ(readPropertyList(m_path), replacement);
}

// Deep nesting used to overflow the stack in the reader; it and anything we
// would never write read as absent, at once.
TEST_F(PropertyListFileTest, DeepHugeAndSpecialFilesReadAsAbsent) {
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    // Wraps one string in depth copies of open and then depth copies of close; with "<array>" and
    // depth 254, that makes 256 levels once plist and string are counted.
    auto nested = [&](int depth, const std::string& open, const std::string& close) {
        std::string text = header;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += "<string>x</string>";
        for (int i = 0; i < depth; ++i)
            text += close;
        return text + "</plist>\n";
    };
    struct Case {
        std::string name;
        std::string bytes;
        bool reads;
    };
    // The limit is 256 levels, so depth 254 reads and 255 does not. An attribute whose quoted
    // value holds a quote and '>' must not end the tag early. A comment of 210,000 spaces still
    // reads, because it adds no depth.
    const Case cases[] = {
        {"200 arrays", nested(200, "<array>", "</array>"), true},
        {"256 levels with the plist and string elements", nested(254, "<array>", "</array>"), true},
        {"257 levels", nested(255, "<array>", "</array>"), false},
        {"30,000 arrays", nested(30000, "<array>", "</array>"), false},
        {"30,000 dictionaries", nested(30000, "<dict><key>k</key>", "</dict>"), false},
        {"30,000 arrays with attributes", nested(30000, "<array a=\"'>\">", "</array>"), false},
        {"a long comment", header + "<!--" + std::string(30000 * 7, ' ') + "--><string>x</string></plist>", true},
        {"unclosed tag", header + "<array</plist>", false},
    };
    for (auto& c : cases) {
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(readPropertyList(m_path).has_value(), c.reads) << c.name;
        // Both the file reader and the in-memory parser see each case, so both must apply the same
        // limits.
        EXPECT_EQ(parsePropertyList(c.bytes).has_value(), c.reads) << c.name;
    }

    // Larger than 16 MB: refused without being parsed.
    std::string big = header + "<string>" + std::string(16u << 20, 'a') + "</string></plist>";
    // 16u << 20 is 16 MiB of text alone, so with header and tags the file is over the limit, and
    // readWholeFile itself refuses it.
    std::ofstream(m_path, std::ios::binary | std::ios::trunc) << big;
    EXPECT_FALSE(readPropertyList(m_path));
    EXPECT_FALSE(readWholeFile(m_path));

    // Not a regular file, also behind a link: /dev/zero once read until memory ran out.
    const std::string link = (m_dir / "sites.plist").string();
    // Links to a character device, an empty device and a directory must all be refused by both
    // readers.
    for (const char* target : {"/dev/zero", "/dev/null", "/"}) {
        fs::remove(link);
        fs::create_symlink(target, link);
        EXPECT_FALSE(readPropertyList(link)) << target;
        EXPECT_FALSE(readWholeFile(link)) << target;
    }
    fs::remove(link);
    // A named pipe with mode 0600 and no writer; reading it must answer absent instead of waiting.
    ASSERT_EQ(::mkfifo(link.c_str(), 0600), 0); // a pipe with no writer must not block the read
    EXPECT_FALSE(readPropertyList(link));
    // A link to a good regular file still reads.
    fs::remove(link);
    ASSERT_TRUE(writePropertyList(m_path, sampleOptions()));
    // The refusal depends on the target's type, not on the link: a link to a regular file reads
    // normally.
    fs::create_symlink(m_path, link);
    EXPECT_EQ(readPropertyList(link), sampleOptions());
}

// Binary plists are parsed too; their containers are counted without recursion.
TEST(PlistValueTest, DeepOrExplodingBinaryListsReadAsAbsent) {
    // Object i is an array holding object i+1; the last is an empty array.
    // With shared=true every array holds its successor twice, so the tree
    // expands to 2^n values from n objects.
    auto chain = [](size_t objects, bool shared) {
        // Each object's offset is recorded before its bytes are appended; every reference is the
        // next object's index in four big-endian bytes.
        std::string body = "bplist00";
        std::vector<uint32_t> offsets;
        for (size_t i = 0; i < objects; ++i) {
            offsets.push_back(static_cast<uint32_t>(body.size()));
            if (i + 1 == objects) {
                body += '\xA0';
                continue;
            }
            body += shared ? '\xA2' : '\xA1';
            for (int k = 0; k < (shared ? 2 : 1); ++k)
                for (int b = 3; b >= 0; --b)
                    body += static_cast<char>(((i + 1) >> (8 * b)) & 0xFF);
        }
        // table is where the offset table starts; each entry is an offset in four big-endian
        // bytes.
        const uint64_t table = body.size();
        for (auto offset : offsets)
            for (int b = 3; b >= 0; --b)
                body += static_cast<char>((offset >> (8 * b)) & 0xFF);
        // The trailer is six zero bytes, the two widths, then three eight-byte big-endian values:
        // the object count, zero, and table; the shallow check below shows that object 0 is the
        // value returned.
        std::string trailer(6, '\0');
        trailer += '\x04'; // offset width
        trailer += '\x04'; // reference width
        for (uint64_t value : {uint64_t{objects}, uint64_t{0}, table})
            for (int b = 7; b >= 0; --b)
                trailer += static_cast<char>((value >> (8 * b)) & 0xFF);
        return body + trailer;
    };
    auto shallow = parsePropertyList(chain(3, false));
    ASSERT_TRUE(shallow);
    ASSERT_TRUE(shallow->isArray());
    // The root is an array whose first element is also an array, so references resolve through the
    // offset table.
    EXPECT_TRUE(shallow->at(0).at(0).isArray());
    EXPECT_TRUE(parsePropertyList(chain(200, false)));
    // 30,000 nested arrays exceed the depth limit. With sharing, 60 objects would expand to 2^60
    // values, so the list must be refused rather than walked.
    EXPECT_FALSE(parsePropertyList(chain(30000, false)));
    EXPECT_FALSE(parsePropertyList(chain(60, true)));
    // A trailer that points outside the file.
    auto broken = chain(3, false);
    // For chain(3, false) the body is 19 bytes, the table 12 and the trailer 32, 63 in all. The
    // last byte is the low byte of the table offset 19, and 0x7f turns that offset into 127, past
    // the end.
    broken[broken.size() - 1] = '\x7f';
    EXPECT_FALSE(parsePropertyList(broken));
}

TEST_F(PropertyListFileTest, LeftoverTemporaryFilesOfInterruptedWritesAreRemoved) {
    // Two writes crash before the rename and leave two temporary files; notes.tmp.txt contains
    // ".tmp" but was not made by a write.
    setAtomicWriteFaultForTesting(AtomicWriteFault::CrashBeforeRename);
    EXPECT_FALSE(writePropertyList(m_path, sampleOptions()));
    EXPECT_FALSE(writePropertyList((m_dir / "sites.plist").string(), PlistValue::array()));
    setAtomicWriteFaultForTesting(AtomicWriteFault::None);
    std::ofstream(m_dir / "notes.tmp.txt") << "not ours";
    ASSERT_EQ(filesInFolder().size(), 3u);
    // Moves a file's modification time back one hour so it counts as old.
    auto age = [](const fs::path& file) {
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    removeLeftoverTemporaryFiles(m_dir.string());
    // Recent leftovers are kept, since they may belong to writes still in progress.
    EXPECT_EQ(filesInFolder().size(), 3u); // too recent: may be writes in progress
    for (auto& entry : fs::directory_iterator(m_dir))
        age(entry.path());
    // Once aged, both leftovers go, while notes.tmp.txt stays despite its age, so only names the
    // writer produces are removed.
    removeLeftoverTemporaryFiles(m_dir.string());
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"notes.tmp.txt"});

    // The first write into a folder in a run clears away what earlier runs left.
    const auto folder = m_dir / "Documents";
    fs::create_directories(folder);
    std::ofstream(folder / "options.plist.tmp.a1B2c3") << "<?xml";
    std::ofstream(folder / "sites.plist.tmp.Zz9Yy8") << "<?xml";
    std::ofstream(folder / "fresh.plist.tmp.QQQQQQ") << "a write in progress";
    age(folder / "options.plist.tmp.a1B2c3");
    age(folder / "sites.plist.tmp.Zz9Yy8");
    // Only the two aged leftovers go; fresh.plist.tmp.QQQQQQ, written just now, is kept like a
    // write in progress.
    ASSERT_TRUE(writePropertyList((folder / "options.plist").string(), sampleOptions()));
    std::vector<std::string> left;
    for (auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"fresh.plist.tmp.QQQQQQ", "options.plist"}));
}

TEST_F(PropertyListFileTest, ADamagedFileIsMovedAsideNeverOverwritten) {
    std::ofstream(m_path) << "<?xml version=\"1.0\"?><plist><dict><key>uid</key><string>u-1</str";
    // Each round moves the file aside, checks that the target's name is free and the contents
    // kept, then writes a new damaged file for the next round.
    for (int i = 0; i < 11; ++i) {
        auto moved = moveDamagedFileAside(m_path);
        ASSERT_TRUE(moved);
        EXPECT_FALSE(fs::exists(m_path));
        EXPECT_TRUE(readWholeFile(*moved)->find("u-1") != std::string::npos);
        std::ofstream(m_path) << "<plist>u-1 again";
    }
    // After eleven moves only nine aside names exist, .damaged and then .damaged.2 to .damaged.9,
    // so the number of kept copies is bounded.
    EXPECT_EQ(filesInFolder(),
              (std::vector<std::string>{"options.plist", "options.plist.damaged", "options.plist.damaged.2",
                                        "options.plist.damaged.3", "options.plist.damaged.4",
                                        "options.plist.damaged.5", "options.plist.damaged.6",
                                        "options.plist.damaged.7", "options.plist.damaged.8",
                                        "options.plist.damaged.9"}));
    fs::remove(m_path);
    // With no file there is nothing to move, and the call answers empty.
    EXPECT_FALSE(moveDamagedFileAside(m_path));
}

TEST_F(PropertyListFileTest, FailedWriteAnswersFalseAndCreatesNothing) {
    const auto missingFolder = (m_dir / "no-such-folder" / "sites.plist").string();
    // The write does not create missing parent folders.
    EXPECT_FALSE(writePropertyList(missingFolder, sampleOptions()));
    EXPECT_FALSE(fs::exists(m_dir / "no-such-folder"));

    // A folder in the way of the target: the rename fails and the temporary
    // file is cleaned up.
    fs::create_directories(m_dir / "sites.plist" / "inner");
    EXPECT_FALSE(writePropertyList((m_dir / "sites.plist").string(), sampleOptions()));
    // Only the folder that blocks the target remains, so no temporary file is left.
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"sites.plist"});
}

TEST(PlistValueTest, DictionaryEditingKeepsPositionsAndTypes) {
    auto dict = PlistValue::dictionary();
    dict.set("b", "1");
    dict.set("a", PlistValue::integer(2));
    // Setting an existing key replaces its value but keeps the key in its place.
    dict.set("b", "3"); // replaced in place
    EXPECT_EQ(dict.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(dict.stringForKey("b"), "3");
    // The fallback is returned when the key exists but its value is not a string.
    EXPECT_EQ(dict.stringForKey("a", "fallback"), "fallback"); // not a string
    EXPECT_TRUE(dict.remove("b"));
    // remove answers whether a key was removed, so the second call finds nothing.
    EXPECT_FALSE(dict.remove("b"));
    EXPECT_EQ(dict.keys(), std::vector<std::string>{"a"});

    // Converting a real to an integer saturates and truncates: 1e300 gives INT64_MAX, and -2.9
    // becomes -2.
    EXPECT_EQ(PlistValue::real(1e300).asInteger(), INT64_MAX);
    EXPECT_EQ(PlistValue::real(-2.9).asInteger(), -2);
    // find on a value that is not a dictionary answers null.
    EXPECT_EQ(PlistValue("x").find("x"), nullptr);
    // Equality compares types, so integer 1 and real 1.0 differ.
    EXPECT_NE(PlistValue::integer(1), PlistValue::real(1.0));
}

TEST(PlistValueTest, ParsesBinaryAndForeignXmlTypes) {
    // A plist as other tools write it: <date> and <data> read as a real and bytes.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<plist version=\"1.0\"><dict>"
                            "<key>when</key><date>2001-01-01T00:01:00Z</date>"
                            "<key>blob</key><data>aGk=</data>"
                            "</dict></plist>\n";
    auto value = parsePropertyList(xml);
    ASSERT_TRUE(value);
    // <date> becomes a real, and <data> becomes bytes that stringForKey returns as text.
    EXPECT_DOUBLE_EQ(value->find("when")->asReal(), 978307260.0);
    EXPECT_EQ(value->stringForKey("blob"), "hi");
}

} // namespace

TEST(PlistValueTest, AZeroByteInsideAStringRefusesTheListInsteadOfAborting) {
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    // A NUL written as a decimal or hex character reference inside a string value makes the whole
    // list read as absent.
    EXPECT_FALSE(parsePropertyList(header + "<dict><key>uid</key><string>a&#0;b</string></dict></plist>"));
    EXPECT_FALSE(parsePropertyList(header + "<array><string>&#x0;</string></array></plist>"));
    auto key = parsePropertyList(header + "<dict><key>a&#0;b</key><string>x</string></dict></plist>");
    // For a key, the only requirement is that no NUL reaches it: the list may be refused, have no
    // keys, or keep a key without one.
    EXPECT_TRUE(!key || key->keys().empty() || key->keys()[0].find('\0') == std::string::npos);
    // A stored input under the source tree's fuzz corpus must be refused as well.
    auto found = readWholeFile(std::string(TANSU_SOURCE_DIR) + "/fuzz/corpus/plist/nul_in_string_aborts.xml.plist");
    ASSERT_TRUE(found);
    EXPECT_FALSE(parsePropertyList(*found));
    // Strings without one still read.
    auto fine = parsePropertyList(header + "<dict><key>uid</key><string>a&amp;b</string></dict></plist>");
    // An ordinary entity such as &amp; still parses.
    ASSERT_TRUE(fine);
}

TEST(PlistValueTest, TextXmlCannotCarryIsWrittenSoTheListStillReads) {
    // The texts hold a control byte, a NUL, and byte runs that are not valid UTF-8; each is used
    // both in a key and as a value.
    const std::string bad[] = {std::string("a\x01" "b"), "\xFF\xFE" "x", std::string("z\0z", 3), "\xED\xA0\x80",
                               "\xC0\xAF"};
    auto dict = PlistValue::dictionary();
    for (size_t i = 0; i < std::size(bad); ++i)
        dict.set("k" + std::to_string(i) + bad[i], PlistValue(bad[i]));
    dict.set("中文", PlistValue("公交\t站\n"));
    // propertyListXml must produce text that the parser accepts.
    auto back = parsePropertyList(propertyListXml(dict));
    ASSERT_TRUE(back) << propertyListXml(dict);
    ASSERT_EQ(back->keys().size(), std::size(bad) + 1);
    // Each unwritable byte becomes U+FFFD (EF BF BD): "a\x01b" gives a, U+FFFD, b, and the two
    // bytes \xFF\xFE give two of them.
    EXPECT_EQ(back->keys()[0], "k0a\xEF\xBF\xBD" "b");
    EXPECT_EQ(back->items()[1].asString(), "\xEF\xBF\xBD\xEF\xBF\xBD" "x");
    // Tab and newline are legal in XML text and are kept as they are.
    EXPECT_EQ(back->items()[std::size(bad)].asString(), "公交\t站\n") << "text XML carries stays as it is";

    // A binary list with such a key, read and written again, reads back.
    auto found = readWholeFile(std::string(TANSU_SOURCE_DIR) + "/fuzz/corpus/plist/unwritable_key.bin.plist");
    ASSERT_TRUE(found);
    auto read = parsePropertyList(*found);
    ASSERT_TRUE(read);
    EXPECT_TRUE(parsePropertyList(propertyListXml(*read)));
}
