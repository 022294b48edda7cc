/*
 * Feeds documents to the parser and checks both the decoded tree and the refusals. The second
 * argument of parse limits element depth, and a refused document leaves root empty and puts the
 * reason in error. Accepted text has its references resolved and line ends normalised, while
 * entity declarations stop the parse, so a small input cannot grow into a huge one through them.
 */
#include "platform/foundation/Xml.h"

#include <gtest/gtest.h>

namespace {

// The argument is the depth that parse counts, with the outermost element as 1, so nested(8) just
// meets a limit of 8 and nested(9) exceeds it.
std::string nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

} // namespace

TEST(Xml, ReadsTextExactly) {
    Xml::ParseResult parsed = Xml::parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<r><k>a &amp; b &lt;c&gt; &#233;&#x1F600;</k>"
                                         "<k><![CDATA[<raw> & ]]>Ünïcödé<!-- skipped -->\r\nend</k><e/></r>",
                                         4);
    ASSERT_TRUE(parsed.root) << parsed.error;
    const Xml::Element& root = *parsed.root;
    EXPECT_EQ(root.name, "r");
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.children[0].text, "a & b <c> é😀");
    // CDATA is kept literally, the comment vanishes without splitting the text, and CR LF becomes
    // one LF as XML prescribes.
    EXPECT_EQ(root.children[1].text, "<raw> & Ünïcödé\nend");
    EXPECT_EQ(root.child("e")->text, "");
    EXPECT_EQ(root.child("missing"), nullptr);
}

TEST(Xml, EntitiesAndDeepNestingAreRefusedWithoutExpansion) {
    // Ten levels of ten references each: a billion "lol"s if expanded.
    std::string laughs = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><r>&l9;</r>";
    struct Case {
        const char* name;
        std::string xml;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"billion laughs", laughs, "entity declarations are not allowed"},
        {"external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
         "entity declarations are not allowed"},
        {"external parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"http://127.0.0.1:9/p\"> %p;]><r/>",
         "entity declarations are not allowed"},
        {"entity of an unread document type", "<!DOCTYPE r SYSTEM \"r.dtd\"><r>&nbsp;</r>",
         "unknown entity &nbsp;"},
        {"undeclared entity", "<r>&nbsp;</r>", "undefined entity"},
        {"NUL reference", "<r>&#0;</r>", "reference to invalid character number"},
        {"reference beyond Unicode", "<r>&#xFFFFFFFF;</r>", "reference to invalid character number"},
        {"too deep", nested(9), "elements nested too deeply"},
        {"not XML", "plain text", "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Xml::ParseResult parsed = Xml::parse(c.xml, 8);
        EXPECT_FALSE(parsed.root);
        // Only part of the message has to match, so extra detail around it is allowed.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
    EXPECT_TRUE(Xml::parse(nested(8), 8).root) << "nesting at the limit";
}
