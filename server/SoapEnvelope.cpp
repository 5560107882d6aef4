/*
 * Reads SOAP 1.1 requests with libxml2 and writes answer and fault envelopes as text.
 * parseSoapRequest checks size and document type first, parses, checks the envelope, its header
 * blocks and its body, then copies the first body element's name, namespace and child texts into a
 * SoapRequest. Handlers build an Answer whose first record is the status, and writeSoapAnswer
 * turns each record into a Table element with one child per field, in insertion order.
 */
#include "SoapEnvelope.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace tansu::demo {

namespace {

constexpr std::string_view kSoapEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view kSoap12EnvelopeNamespace = "http://www.w3.org/2003/05/soap-envelope";
// A header block without an actor, or with this one, is meant for the receiver.
constexpr std::string_view kNextActor = "http://schemas.xmlsoap.org/soap/actor/next";

// Lets unique_ptr free the parsed document on every path out of parseSoapRequest, including the
// faults thrown after parsing.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// An element without a namespace compares as the empty string, so it matches only when ns is
// empty.
bool isElement(const xmlNode* node, std::string_view localName, std::string_view ns) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE)
        return false;
    if (localName != reinterpret_cast<const char*>(node->name))
        return false;
    const char* href = node->ns ? reinterpret_cast<const char*>(node->ns->href) : "";
    return ns == href;
}

// Returns node itself when it is an element; the loops pass next to it to step from one element
// sibling to the following one, skipping text and comments.
const xmlNode* firstElement(const xmlNode* node) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            return node;
    }
    return nullptr;
}

// An absent attribute and an empty one both give the empty string.
std::string attributeOf(const xmlNode* node, const char* name, std::string_view ns) {
    xmlChar* value = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name),
                                  reinterpret_cast<const xmlChar*>(std::string(ns).c_str()));
    if (value == nullptr)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The first block with mustUnderstand "1" or "true" whose actor is absent, empty or the next actor
// raises the fault, since no header is understood here; blocks meant for other actors are passed
// over.
void refuseHeadersToUnderstand(const xmlNode* header) {
    for (const xmlNode* block = firstElement(header->children); block; block = firstElement(block->next)) {
        const std::string mustUnderstand = attributeOf(block, "mustUnderstand", kSoapEnvelopeNamespace);
        if (mustUnderstand != "1" && mustUnderstand != "true")
            continue;
        const std::string actor = attributeOf(block, "actor", kSoapEnvelopeNamespace);
        if (!actor.empty() && actor != kNextActor)
            continue;
        throw SoapFault(SoapFault::Side::MustUnderstand,
                        std::string("the header ") + reinterpret_cast<const char*>(block->name) +
                            " must be understood and is not");
    }
}

// Gives the text of the element and all its descendants joined together, or the empty string.
std::string textOf(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    if (content == nullptr)
        return {};
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

} // namespace

SoapRequest parseSoapRequest(std::string_view body) {
    if (body.size() > kMaxEnvelopeBytes)
        throw SoapFault(SoapFault::Side::Client, "request too large");
    // A document type declaration could declare entities; a SOAP message never has one.
    if (body.find("<!DOCTYPE") != std::string_view::npos || body.find("<!ENTITY") != std::string_view::npos)
        throw SoapFault(SoapFault::Side::Client, "document type declarations are not accepted");
    // NONET keeps the parser off the network, and NOCDATA turns CDATA sections into plain text, so
    // textOf reads them like any other text.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(body.data(), static_cast<int>(body.size()), "request.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    if (!doc)
        throw SoapFault(SoapFault::Side::Client, "the request is not well-formed XML");
    // Checks the parsed tree as well as the raw text, so any declaration the parser recognised is
    // refused.
    if (xmlGetIntSubset(doc.get()) != nullptr)
        throw SoapFault(SoapFault::Side::Client, "document type declarations are not accepted");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // An Envelope in another namespace is a VersionMismatch, with its own message for SOAP 1.2's;
    // any other root is the client's fault.
    if (!isElement(root, "Envelope", kSoapEnvelopeNamespace)) {
        if (root != nullptr && root->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(root->name), "Envelope") == 0)
            throw SoapFault(SoapFault::Side::VersionMismatch,
                            root->ns && kSoap12EnvelopeNamespace == reinterpret_cast<const char*>(root->ns->href)
                                ? "SOAP 1.2 envelopes are not accepted: send SOAP 1.1"
                                : "the envelope is not in the SOAP 1.1 namespace");
        throw SoapFault(SoapFault::Side::Client, "the root element is not a SOAP 1.1 envelope");
    }
    const xmlNode* body_ = nullptr;
    // Only a Header that comes before the Body is checked; the loop stops at the first Body.
    for (const xmlNode* child = firstElement(root->children); child; child = firstElement(child->next)) {
        if (isElement(child, "Header", kSoapEnvelopeNamespace))
            refuseHeadersToUnderstand(child);
        if (isElement(child, "Body", kSoapEnvelopeNamespace)) {
            body_ = child;
            break;
        }
    }
    if (body_ == nullptr)
        throw SoapFault(SoapFault::Side::Client, "the envelope has no body");
    const xmlNode* action = firstElement(body_->children);
    if (action == nullptr)
        throw SoapFault(SoapFault::Side::Client, "the body names no action");

    SoapRequest request;
    request.action = reinterpret_cast<const char*>(action->name);
    if (action->ns != nullptr)
        request.actionNamespace = reinterpret_cast<const char*>(action->ns->href);
    for (const xmlNode* param = firstElement(action->children); param; param = firstElement(param->next)) {
        std::string name = reinterpret_cast<const char*>(param->name);
        // The first element of a name wins, as it does for the client's records.
        request.parameters.emplace(std::move(name), textOf(param));
    }
    return request;
}

bool soapActionAgrees(std::string_view header, std::string_view action) {
    if (header.size() >= 2 && header.front() == '"' && header.back() == '"')
        header = header.substr(1, header.size() - 2);
    if (header.empty())
        return true;
    if (header == action)
        return true;
    return header.size() > action.size() && header.substr(header.size() - action.size()) == action &&
           header[header.size() - action.size() - 1] == '/';
}

Record& Record::set(std::string_view name, std::string_view value) {
    // Appends, so setting a name twice keeps both fields, written in order, and get returns the
    // first.
    m_fields.emplace_back(std::string(name), std::string(value));
    return *this;
}

Record& Record::set(std::string_view name, long long value) {
    return set(name, std::to_string(value));
}

std::optional<std::string> Record::get(std::string_view name) const {
    for (const auto& [key, value] : m_fields) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

Answer Answer::success(std::string_view message) {
    Answer answer;
    answer.m_records.emplace_back();
    answer.m_records.back().set("code", "200").set("msg", message);
    return answer;
}

Answer Answer::refusal(std::string_view message) {
    Answer answer;
    answer.m_records.emplace_back();
    // A refusal travels as a normal answer, not a fault; only its code differs from success, 999
    // against 200.
    answer.m_records.back().set("code", "999").set("msg", message);
    return answer;
}

Answer& Answer::useDocumentElement() {
    m_root = Root::DocumentElement;
    return *this;
}

Record& Answer::addItem() {
    // The first call returns the status record, so the first item shares it; later calls append.
    // The returned reference is invalidated by the next append, so it is used at once, as the set
    // chains do.
    if (!m_statusHoldsItem) {
        m_statusHoldsItem = true;
        return m_records.front();
    }
    return m_records.emplace_back();
}

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    // Single quotes are left as they are, and every attribute written here uses double quotes. For
    // example, 'a<b & "c"' gives 'a&lt;b &amp; &quot;c&quot;'.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control characters other than tab and line breaks are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                continue;
            out += c;
        }
    }
    return out;
}

std::string writeSoapAnswer(std::string_view action, std::string_view actionNamespace, const Answer& answer) {
    const char* root = answer.root() == Answer::Root::NewDataSet ? "NewDataSet" : "DocumentElement";
    std::string out;
    out.reserve(512);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    out += "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
    out += '<';
    out += action;
    // The response element takes the request's namespace as its default, and xmlns="" on the
    // dataset root takes the records back out of it.
    out += "Response xmlns=\"";
    out += xmlEscape(actionNamespace);
    out += "\"><";
    out += action;
    out += "Result><";
    out += root;
    out += " xmlns=\"\">";
    // Each record becomes one Table element with a child per field; field names are written as
    // given, and values are escaped.
    for (const Record& record : answer.records()) {
        out += "<Table>";
        for (const auto& [name, value] : record.fields()) {
            out += '<';
            out += name;
            out += '>';
            out += xmlEscape(value);
            out += "</";
            out += name;
            out += '>';
        }
        out += "</Table>";
    }
    out += "</";
    out += root;
    out += "></";
    out += action;
    out += "Result></";
    out += action;
    out += "Response></soap:Body></soap:Envelope>\n";
    return out;
}

std::string writeSoapFault(SoapFault::Side side, std::string_view message) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">";
    // A client of a later version learns from the upgrade header which envelope is understood here.
    if (side == SoapFault::Side::VersionMismatch)
        out += "<soap:Header><upg:Upgrade xmlns:upg=\"http://www.w3.org/2003/05/soap-envelope\">"
               "<upg:SupportedEnvelope qname=\"soap:Envelope\"/></upg:Upgrade></soap:Header>";
    out += "<soap:Body><soap:Fault><faultcode>";
    // Each side maps to its SOAP 1.1 faultcode, using the soap prefix declared on the envelope.
    switch (side) {
    case SoapFault::Side::Client: out += "soap:Client"; break;
    case SoapFault::Side::Server: out += "soap:Server"; break;
    case SoapFault::Side::VersionMismatch: out += "soap:VersionMismatch"; break;
    case SoapFault::Side::MustUnderstand: out += "soap:MustUnderstand"; break;
    }
    out += "</faultcode><faultstring>";
    out += xmlEscape(message);
    out += "</faultstring></soap:Fault></soap:Body></soap:Envelope>\n";
    return out;
}

} // namespace tansu::demo
