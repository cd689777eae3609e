/*
 * Finds the byte ranges where property values stand in an XMP packet, then splices new text into a
 * copy at those ranges. One scan, shapeOf, records offsets and namespace scopes;
 * xmpPacketWithChanges turns each change into a replacement or an added attribute, and
 * xmpPacketSized finally adjusts the padding. Offsets refer to the packet as passed in, so they
 * hold only until the text before them changes. A change that cannot be made gives up the whole
 * edit: the result is nothing, never a partly changed packet.
 */
#include "platform/xmptext.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Elements are recognised by this URI rather than by the prefix "rdf", which a packet may bind
// differently.
constexpr char kRdf[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

using Bindings = std::map<QByteArray, QByteArray>;  // prefix -> namespace URI

// Without a colon the result is empty, which is also the key under which the default namespace is
// kept in Bindings.
QByteArray prefixOf(const QByteArray& qname) {
    const qsizetype colon = qname.indexOf(':');
    return colon < 0 ? QByteArray() : qname.left(colon);
}
// Without a colon indexOf gives -1, so mid(0) returns the whole name.
QByteArray localOf(const QByteArray& qname) { return qname.mid(qname.indexOf(':') + 1); }

// Both kinds of quote are escaped because the value may land in an existing attribute quoted
// either way. Going byte by byte is fine in UTF-8: the bytes of a multi-byte character never equal
// one of these ASCII characters.
QByteArray escaped(const QString& value) {
    QByteArray out;
    for (const char c : value.toUtf8()) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// A place where a property's value stands in the text.
struct Occurrence {
    QByteArray uri, local;
    qsizetype from, to;     // the value's bytes (an attribute's without its quotes)
    bool simple = true;     // an element holding text alone
    QByteArray emptyTag, qname;  // an empty element `<p .../>` (up to "/>") is replaced whole
};

// What an edit needs to know of the packet.
struct PacketShape {
    // Repeats are kept as separate entries, so the edit can refuse a property that stands twice.
    std::vector<Occurrence> properties;  // of the top-level descriptions only
    qsizetype firstDescriptionEnd = -1;  // where its start tag's attributes end
    Bindings firstDescriptionScope;
    qsizetype rdfEnd = -1;  // the start of </rdf:RDF>
    QByteArray rdfPrefix;
};

// An element whose end tag has not been reached yet. It owns a copy of its scope, so its
// declarations end with it.
struct Element {
    QByteArray uri, local, qname;
    Bindings scope;
    bool description = false;          // a top-level rdf:Description
    // Held here until the end tag tells where the value stops.
    std::optional<Occurrence> property;  // an element property of a top-level description
    qsizetype contentFrom = -1;
    // Set by comments, instructions and CDATA too, so a value containing one is not overwritten as
    // plain text.
    bool hasChildren = false;
};

bool opens(const QByteArray& text, qsizetype at, const char* with) {
    const qsizetype length = qsizetype(qstrlen(with));
    return at + length <= text.size() && std::memcmp(text.constData() + at, with, std::size_t(length)) == 0;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the packet as XML far enough to find the properties; nothing when it is not well-formed.
std::optional<PacketShape> shapeOf(const QByteArray& text) {
    PacketShape shape;
    std::vector<Element> stack;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    auto skipPast = [&](const char* end) {
        const qsizetype at = text.indexOf(end, pos);
        if (at < 0) return false;
        pos = at + qsizetype(qstrlen(end));
        return true;
    };
    while (pos < n) {
        if (text[pos] != '<') {
            const qsizetype next = text.indexOf('<', pos);
            pos = next < 0 ? n : next;
            continue;
        }
        // Comments, instructions and character data are never a value this edit rewrites.
        const auto skipped = [&](const char* from, const char* close) {
            if (!opens(text, pos, from)) return false;
            if (!stack.empty()) stack.back().hasChildren = true;
            // An unterminated construct still counts as skipped; the -1 makes the loop below give
            // up.
            if (!skipPast(close)) pos = -1;
            return true;
        };
        // The bare "<!" must come last: it also matches comments and CDATA, and would end them at
        // the first ">" inside.
        if (skipped("<!--", "-->") || skipped("<![CDATA[", "]]>") || skipped("<?", "?>") || skipped("<!", ">")) {
            if (pos < 0) return std::nullopt;
            continue;
        }
        if (text.mid(pos, 2) == "</") {
            const qsizetype close = text.indexOf('>', pos);
            if (close < 0 || stack.empty() || text.mid(pos + 2, close - pos - 2).trimmed() != stack.back().qname)
                return std::nullopt;
            Element e = std::move(stack.back());
            stack.pop_back();
            if (e.uri == kRdf && e.local == "RDF" && shape.rdfEnd < 0) shape.rdfEnd = pos;
            if (e.property) {
                // The value runs from behind the start tag to the "<" of the end tag: for
                // <a:b>xy</a:b> at offset 0 that is 5 to 7.
                e.property->from = e.contentFrom;
                e.property->to = pos;
                e.property->simple = e.property->simple && !e.hasChildren;
                shape.properties.push_back(*e.property);
            }
            pos = close + 1;
            continue;
        }
        // A start tag: its name, then attributes up to > or />.
        qsizetype i = pos + 1;
        while (i < n && !isSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
        Element e;
        e.qname = text.mid(pos + 1, i - pos - 1);
        // A child starts from its parent's bindings; "xml" is bound without any declaration.
        e.scope = stack.empty() ? Bindings{{"xml", "http://www.w3.org/XML/1998/namespace"}} : stack.back().scope;
        struct Attribute {
            QByteArray qname;
            qsizetype from, to;
        };
        std::vector<Attribute> attributes;
        for (;;) {
            while (i < n && isSpace(text[i])) ++i;
            if (i >= n) return std::nullopt;
            if (text[i] == '>' || text.mid(i, 2) == "/>") break;
            const qsizetype nameFrom = i;
            while (i < n && !isSpace(text[i]) && text[i] != '=' && text[i] != '>') ++i;
            const QByteArray name = text.mid(nameFrom, i - nameFrom);
            while (i < n && isSpace(text[i])) ++i;
            if (i >= n || text[i] != '=') return std::nullopt;
            ++i;
            while (i < n && isSpace(text[i])) ++i;
            if (i >= n || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
            // Only the same quote character closes the value, so the other kind may stand inside
            // it.
            const qsizetype end = text.indexOf(text[i], i + 1);
            if (end < 0) return std::nullopt;
            attributes.push_back({name, i + 1, end});
            // "xmlns:exif" gives the key "exif"; plain "xmlns" is shorter than six characters and
            // gives the empty key.
            if (name.startsWith("xmlns:") || name == "xmlns") e.scope[name.mid(6)] = text.mid(i + 1, end - i - 1);
            i = end + 1;
        }
        const bool empty = text[i] == '/';
        const qsizetype tagEnd = i + (empty ? 2 : 1);
        // Looked up only after the attributes are read, since a tag's own declarations apply to
        // its own name.
        e.uri = e.scope.count(prefixOf(e.qname)) ? e.scope[prefixOf(e.qname)] : QByteArray();
        e.local = localOf(e.qname);
        Element* parent = stack.empty() ? nullptr : &stack.back();
        if (parent) parent->hasChildren = true;
        // Only a direct child of the RDF element counts; a Description nested inside a property's
        // structure does not.
        e.description =
            parent && parent->uri == kRdf && parent->local == "RDF" && e.uri == kRdf && e.local == "Description";
        if (e.uri == kRdf && e.local == "RDF") shape.rdfPrefix = prefixOf(e.qname);
        const auto resolve = [&](const QByteArray& qname) {  // an attribute's namespace: none without a prefix
            const auto it = prefixOf(qname).isEmpty() ? e.scope.end() : e.scope.find(prefixOf(qname));
            return it == e.scope.end() ? QByteArray() : it->second;
        };
        if (e.description) {
            if (shape.firstDescriptionEnd < 0) {
                shape.firstDescriptionEnd = i;
                shape.firstDescriptionScope = e.scope;
            }
            for (const Attribute& a : attributes) {
                const QByteArray uri = resolve(a.qname);
                if (uri.isEmpty() || uri == kRdf) continue;  // no prefix, a declaration, RDF's own
                shape.properties.push_back({uri, localOf(a.qname), a.from, a.to, true, {}, {}});
            }
        } else if (parent && parent->description) {
            // The offsets are filled in below for an empty element, or at the end tag otherwise.
            Occurrence o{e.uri, e.local, -1, -1, true, {}, e.qname};
            for (const Attribute& a : attributes)
                if (resolve(a.qname) == kRdf) o.simple = false;  // a resource, a structure, a type
            if (empty) {
                // An empty element has no content range, so the whole tag is the range: <a:b/>
                // later becomes <a:b>value</a:b>.
                o.from = pos;
                o.to = tagEnd;
                o.emptyTag = text.mid(pos, i - pos);
                shape.properties.push_back(o);
            } else {
                e.property = o;
            }
        }
        e.contentFrom = tagEnd;
        // An empty element gets no end tag and must not stay on the stack. An empty RDF element
        // therefore leaves rdfEnd at -1.
        if (!empty) stack.push_back(std::move(e));
        pos = tagEnd;
    }
    if (!stack.empty()) return std::nullopt;
    return shape;
}

}  // namespace

std::optional<QByteArray> xmpPacketWithChanges(const QByteArray& packet, const std::vector<XmpTextChange>& changes) {
    const auto shape = shapeOf(packet);
    if (!shape) return std::nullopt;
    struct Edit {
        qsizetype from, to;
        QByteArray with;
    };
    std::vector<Edit> edits;
    QByteArray added;  // attributes for the first description
    // Grows with each prefix declared below, so a second new property of that namespace reuses the
    // declaration.
    Bindings scope = shape->firstDescriptionScope;
    for (const XmpTextChange& c : changes) {
        const QByteArray uri = c.namespaceUri.toUtf8(), local = c.name.toUtf8(), value = escaped(c.value);
        std::vector<const Occurrence*> found;
        for (const Occurrence& o : shape->properties)
            if (o.uri == uri && o.local == local) found.push_back(&o);
        if (found.size() > 1) return std::nullopt;
        if (found.size() == 1) {
            const Occurrence& o = *found.front();
            if (!o.simple) return std::nullopt;
            if (o.emptyTag.isEmpty())
                edits.push_back({o.from, o.to, value});
            else
                edits.push_back({o.from, o.to, o.emptyTag + '>' + value + "</" + o.qname + '>'});
            continue;
        }
        const auto inScope = std::find_if(scope.begin(), scope.end(), [&](const auto& b) { return b.second == uri; });
        QByteArray prefix = c.prefix.toUtf8();
        if (inScope != scope.end()) {
            prefix = inScope->first;
        } else {
            // A prefix already bound to another namespace cannot be declared again here: that
            // would change the meaning of names in the tag that use it.
            if (prefix.isEmpty() || scope.count(prefix)) return std::nullopt;
            scope[prefix] = uri;
            added += " xmlns:" + prefix + "=\"" + escaped(c.namespaceUri) + '"';
        }
        added += ' ' + prefix + ':' + local + "=\"" + value + '"';
    }
    if (!added.isEmpty()) {
        if (shape->firstDescriptionEnd >= 0) {
            // An empty range makes this an insertion, just before the ">" or "/>" of the start
            // tag.
            edits.push_back({shape->firstDescriptionEnd, shape->firstDescriptionEnd, added});
        } else {
            // With no top-level description a new one goes in before the RDF end tag; without that
            // tag there is nowhere to put it.
            if (shape->rdfEnd < 0) return std::nullopt;
            const QByteArray& r = shape->rdfPrefix;
            const QByteArray q = r.isEmpty() ? QByteArray() : r + ':';
            const QByteArray description = '<' + q + "Description " + q + "about=\"\"" + added + "/>\n";
            edits.push_back({shape->rdfEnd, shape->rdfEnd, description});
        }
    }
    // Applied from the back, so a replacement of another length does not shift offsets still to be
    // used: the edit at 40 goes before the one at 10.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from > b.from; });
    QByteArray text = packet;
    for (const Edit& e : edits) text.replace(e.from, e.to - e.from, e.with);
    return xmpPacketSized(text, packet.size());
}

QByteArray xmpPacketSized(QByteArray packet, qsizetype length) {
    // The padding is the whitespace right before the last trailer; without a trailer the packet is
    // returned unchanged.
    const qsizetype end = packet.lastIndexOf("<?xpacket end=");
    if (end < 0 || length <= 0) return packet;
    qsizetype start = end;
    while (start > 0 && isSpace(packet[start - 1])) --start;
    // A packet of 100 bytes wanted at 103 has excess -3 and gets three spaces. Trimming keeps the
    // first whitespace byte, so ten bytes of padding can absorb an excess of nine; with ten,
    // nothing is removed and the packet stays longer than asked.
    const qsizetype excess = packet.size() - length;
    if (excess < 0)
        packet.insert(end, QByteArray(-excess, ' '));
    else if (excess > 0 && end - start - 1 >= excess)
        packet.remove(start + 1, excess);
    return packet;
}
