#pragma once
// An XMP packet edited as text: simple properties are set where they stand or added to the
// packet's first description, and every other byte of the packet stays as it was. Parsing the
// packet and writing it anew would drop empty properties, merge repeated ones and replace the
// text of the toolkit that wrote it.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A simple XMP property and its new value.
struct XmpTextChange {
    QString namespaceUri;
    QString name;
    QString value;
    QString prefix;  // the prefix to declare when no prefix of the namespace is in scope
};

// The packet with the properties set, resized within its padding to its old length where it
// fits. A property is set where it stands as an attribute of a top-level description or as an
// element holding only text; one the packet lacks becomes an attribute of its first top-level
// description (so it shares that description's rdf:about). Nothing when the text is not
// well-formed, a property stands twice or holds more than text, or a prefix is taken.
std::optional<QByteArray> xmpPacketWithChanges(const QByteArray& packet, const std::vector<XmpTextChange>& changes);

// Pads (or trims the padding of) a packet towards the given length; the packet is left as it is
// where its padding is too short.
QByteArray xmpPacketSized(QByteArray packet, qsizetype length);
