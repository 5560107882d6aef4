/*
 * Checks the XML reader. XmlDocument::parse builds a tree walked through root, firstChild,
 * nextSibling, name and text, and gives an empty result for malformed text, entity-expansion bombs
 * and external entities. parseXmlRecords reads a root's children as records of name and text
 * fields in one streaming pass. The last test holds it to the answer recordsFromTree derives from
 * the tree for the same text.
 */
#include "platform/Xml.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;

TEST(XmlTest, FragmentWithUndeclaredPrefixesParses)
{
    // The diffgr and soap prefixes are never declared, yet the element names keep them as written.
    const char* text = "<NewDataSet><diffgr:row soap:x=\"1\"><code>200</code><msg /></diffgr:row>"
                       "<Table><name>人民广场</name></Table></NewDataSet>";
    auto doc = XmlDocument::parse(text);
    ASSERT_TRUE(doc);
    auto root = doc->root();
    EXPECT_EQ(root.name(), "NewDataSet");
    auto first = root.firstChild();
    EXPECT_EQ(first.name(), "diffgr:row");
    EXPECT_EQ(first.firstChild("code").text(), "200");
    EXPECT_EQ(first.firstChild("msg").text(), "");
    // A missing child yields a handle that tests false, as does stepping past the last sibling.
    EXPECT_FALSE(first.firstChild("missing"));
    EXPECT_EQ(first.nextSibling().firstChild("name").text(), "人民广场");
    EXPECT_FALSE(first.nextSibling().nextSibling());
}

TEST(XmlTest, EntitiesAndCharacterReferencesAreDecoded)
{
    // Decimal and hexadecimal character references both decode to UTF-8, here to 中 and 文.
    auto doc = XmlDocument::parse("<r><f>a &amp; b &lt;c&gt; &quot;&apos; &#20013;&#x6587;</f></r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().firstChild("f").text(), "a & b <c> \"' 中文");
}

TEST(XmlTest, RefusesMalformedAndEmptyText)
{
    // Empty text, a mismatched closing tag, text with no element and bytes that are not UTF-8 each
    // give no document.
    for (const char* text : { "", "<a><b></a>", "not xml", "<a>\xff\xfe</a>" })
        EXPECT_FALSE(XmlDocument::parse(text)) << text;
}

TEST(XmlTest, RefusesEntityBombQuickly)
{
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    // Nine levels each hold ten references to the level below, so lol9 would expand to 10^9 copies
    // of lol. The parse must fail, and within two seconds.
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        bomb += "\">";
    }
    bomb += "]><lolz>&lol9;</lolz>";
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(XmlDocument::parse(bomb));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(XmlTest, RefusesExternalEntity)
{
    EXPECT_FALSE(XmlDocument::parse("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"));
}

namespace {

// The same reading done on the document tree, for comparison.
std::optional<platform::XmlRecordSet> recordsFromTree(std::string_view text)
{
    auto doc = platform::XmlDocument::parse(text);
    if (!doc)
        return std::nullopt;
    platform::XmlRecordSet set;
    set.rootName = doc->root().name();
    // Each child of the root is one record, and each of that child's children is a field of name
    // and text. Text lying directly in the root or in a record is not read here.
    for (auto record = doc->root().firstChild(); record; record = record.nextSibling()) {
        set.records.emplace_back();
        for (auto field = record.firstChild(); field; field = field.nextSibling())
            set.records.back().emplace_back(field.name(), field.text());
    }
    return set;
}

} // namespace

// Result fragments are read in one streaming pass; whatever the text, the
// outcome is the one the document tree gives.
TEST(XmlRecordsTest, StreamingReadGivesWhatTheDocumentTreeGives)
{
    // Three hundred x elements that are never closed nest deeper than any other case, and the text
    // never ends its elements.
    std::string deep = "<r><t><f>";
    for (int i = 0; i < 300; ++i)
        deep += "<x>";
    const std::vector<std::string> cases {
        "<NewDataSet><T><code>200</code><msg>成功</msg></T><T><code>201</code><msg/></T></NewDataSet>",
        "<diffgr:diffgram><NewDataSet><Table diffgr:id=\"Table1\"><a>1</a></Table></NewDataSet></diffgr:diffgram>",
        "<DocumentElement><R><x:a>&lt;b&gt; &amp; &#20013;</x:a><b><![CDATA[<raw>]]></b></R></DocumentElement>",
        "<r><t><f>one<i>two</i><i><j>three</j></i> four</f><g>  </g></t></r>",
        "<r>\n  <t>\n    <f>\n x \n</f>\n  </t>\n  text in the root\n  <t/>\n</r>",
        "<r><t>text in a record<f>v</f>more</t></r>",
        "<r/>",
        "<r><t><f>unclosed</t></r>",
        "<r></r><second/>",
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r><t><f>&e;</f></t></r>",
        "<r><t><f>&undefined;</f></t></r>",
        "not xml",
        "",
        deep,
    };
    for (auto& text : cases) {
        auto streamed = platform::parseXmlRecords(text);
        auto tree = recordsFromTree(text);
        // The two readers must first agree on failure; root names and records are compared only
        // when both succeed.
        ASSERT_EQ(streamed.has_value(), tree.has_value()) << text;
        if (!tree)
            continue;
        EXPECT_EQ(streamed->rootName, tree->rootName) << text;
        EXPECT_EQ(streamed->records, tree->records) << text;
    }
    auto simple = platform::parseXmlRecords(cases[0]);
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->records.size(), 2u);
    // The second field of the first record is msg, with its text.
    EXPECT_EQ(simple->records[0][1], (std::pair<std::string, std::string> { "msg", "成功" }));
}
