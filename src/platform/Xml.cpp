/*
 * Wraps libxml2 in two ways of reading a UTF-8 string: a tree-backed XmlDocument whose XmlElement
 * handles walk element children and siblings, and parseXmlRecords, which streams the text once
 * into root, record and field strings. An XmlElement only holds a raw node pointer into its
 * document's tree, so it is usable only while that XmlDocument lives. Both entry points first pass
 * the text through acceptable(), install no-op libxml error handlers and parse with the same
 * option set before touching the content.
 */
#include "platform/Xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <climits>

namespace platform {

namespace {

// Turns the opaque pointer kept in XmlElement back into libxml's node type, which keeps libxml
// types out of the header.
xmlNodePtr node(void* p)
{
    return static_cast<xmlNodePtr>(p);
}

// Builds the name as written, e.g. local name "diffgram" with namespace prefix "diffgr" gives
// "diffgr:diffgram"; a node without a namespace or with an unprefixed one gives the local name
// alone.
std::string qualifiedName(xmlNodePtr n)
{
    std::string name = reinterpret_cast<const char*>(n->name);
    if (n->ns && n->ns->prefix)
        return reinterpret_cast<const char*>(n->ns->prefix) + (":" + name);
    return name;
}

// Starts at n itself and skips text, comment and other non-element nodes, returning null at the
// end of the chain, so whitespace between tags is never handed out as an element.
xmlNodePtr nextElement(xmlNodePtr n)
{
    while (n && n->type != XML_ELEMENT_NODE)
        n = n->next;
    return n;
}

// Installed before every parse so that libxml writes nothing to its default error output.
void silentErrors(void*, const char*, ...) { }
void silentStructuredErrors(void*, xmlErrorPtr) { }

} // namespace

std::string XmlElement::name() const
{
    return m_node ? qualifiedName(node(m_node)) : std::string();
}

std::string XmlElement::text() const
{
    if (!m_node)
        return {};
    // xmlNodeGetContent joins the text of all descendants into a buffer the caller owns, hence the
    // copy followed by xmlFree.
    xmlChar* content = xmlNodeGetContent(node(m_node));
    if (!content)
        return {};
    std::string out(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return out;
}

XmlElement XmlElement::firstChild() const
{
    return XmlElement(m_node ? nextElement(node(m_node)->children) : nullptr);
}

// Linear scan of element children comparing qualified names; a null element, or no match, yields a
// null element.
XmlElement XmlElement::firstChild(std::string_view name) const
{
    for (auto child = firstChild(); child; child = child.nextSibling()) {
        if (child.name() == name)
            return child;
    }
    return {};
}

XmlElement XmlElement::nextSibling() const
{
    return XmlElement(m_node ? nextElement(node(m_node)->next) : nullptr);
}

XmlElement XmlElement::nextSibling(std::string_view name) const
{
    for (auto sibling = nextSibling(); sibling; sibling = sibling.nextSibling()) {
        if (sibling.name() == name)
            return sibling;
    }
    return {};
}

namespace {

// A DTD is never needed by a SOAP answer; refusing it up front closes the
// door on entity expansion and external loads.
bool acceptable(std::string_view text)
{
    // The INT_MAX bound keeps the later cast of the length to int, which libxml takes, from
    // overflowing. The check is a plain substring search, so the marker inside a comment or text
    // also gets the text refused.
    if (text.empty() || text.size() > INT_MAX)
        return false;
    return text.find("<!DOCTYPE") == std::string_view::npos && text.find("<!ENTITY") == std::string_view::npos;
}

// XML_PARSE_NOCDATA turns CDATA sections into ordinary text nodes, so text() and the record reader
// see their content as plain text.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

} // namespace

std::unique_ptr<XmlDocument> XmlDocument::parse(std::string_view text)
{
    if (!acceptable(text))
        return nullptr;
    xmlSetGenericErrorFunc(nullptr, silentErrors);
    xmlSetStructuredErrorFunc(nullptr, silentStructuredErrors);
    const int options = kParseOptions;
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", options);
    if (!doc)
        return nullptr;
    // A document without a root element is refused, so root() on any returned document gives a
    // non-null element.
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return std::unique_ptr<XmlDocument>(new XmlDocument(doc));
}

XmlDocument::~XmlDocument()
{
    xmlFreeDoc(static_cast<xmlDocPtr>(m_doc));
}

XmlElement XmlDocument::root() const
{
    return XmlElement(xmlDocGetRootElement(static_cast<xmlDocPtr>(m_doc)));
}

std::optional<XmlRecordSet> parseXmlRecords(std::string_view text)
{
    if (!acceptable(text))
        return std::nullopt;
    xmlSetGenericErrorFunc(nullptr, silentErrors);
    xmlSetStructuredErrorFunc(nullptr, silentStructuredErrors);
    xmlTextReaderPtr reader = xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions);
    if (!reader)
        return std::nullopt;
    XmlRecordSet set;
    bool rootSeen = false;
    int status = 0;
    // xmlTextReaderRead gives 1 per node, 0 at a clean end and -1 on error; either of the last two
    // ends the loop and status decides the result.
    while ((status = xmlTextReaderRead(reader)) == 1) {
        const int depth = xmlTextReaderDepth(reader);
        switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT: {
            const auto* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
            // Trace for <set><rec><name>Bob</name></rec></set>: set at depth 0 becomes rootName,
            // rec at depth 1 opens an empty record, name at depth 2 adds the field ("name", ""),
            // and "Bob" at depth 3 is appended to that field.
            if (depth == 0) {
                set.rootName = name ? name : "";
                rootSeen = true;
            } else if (depth == 1) {
                set.records.emplace_back();
            } else if (depth == 2 && !set.records.empty()) {
                set.records.back().emplace_back(name ? name : "", std::string());
            }
            break;
        }
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
            // Everything below depth 2 lies inside the last field read.
            if (depth < 3 || set.records.empty() || set.records.back().empty())
                break;
            // Text is appended rather than assigned, so <f>a<b>c</b>d</f> gives the field "acd",
            // matching what XmlElement::text returns.
            if (const auto* value = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)))
                set.records.back().back().second += value;
            break;
        }
        default:
            break;
        }
    }
    xmlFreeTextReader(reader);
    // A reader error even after some records were read gives nothing, so a truncated fragment
    // never yields partial records.
    if (status != 0 || !rootSeen)
        return std::nullopt;
    return set;
}

} // namespace platform
