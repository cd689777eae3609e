/*
 * Checks xmpPacketWithChanges, which sets a property in the text of an XMP packet. Packets are put
 * together from a shared opening and closing with descriptions between them, and each test asks
 * for the same change, kOriginal. Three outcomes are covered: a packet edited in its own layout
 * and compared byte for byte, a packet refused with an empty result, and a packet whose trailing
 * padding takes up the added text.
 */
#include "platform/xmptext.h"

#include "platform/xmpfiles.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kRdfOpen = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
const QByteArray kRdfClose = "</rdf:RDF></x:xmpmeta>";
// Written with single quotes, while the edit adds double ones, so the expected texts show which
// parts were the packet's own and which were inserted.
const QByteArray kExif = "xmlns:exif='http://ns.adobe.com/exif/1.0/'";

// The last member is the prefix used when the property has to be added; a packet that already
// holds it under another prefix keeps that one.
const std::vector<XmpTextChange> kOriginal{{kXmpNsExif, "DateTimeOriginal", "2021-06-01T12:00:00", "exif"}};

}  // namespace

// The date lands where the packet holds it, in whatever form and under whatever prefix, and a
// date it lacks joins its first description; no other byte changes.
TEST(XmpText, TheDateIsSetInThePacketsOwnLayout) {
    struct Case {
        const char* what;
        // Only the part between kRdfOpen and kRdfClose; the loop puts these around both texts.
        QByteArray before, after;
    };
    // The property is found by its namespace, so ex: counts as well as exif:, while a mention
    // inside an XML comment does not count and the date is still added. An empty element becomes a
    // start and an end tag: its slash goes, but the space before it stays.
    const Case cases[] = {
        {"an attribute, its quotes kept",
         "<rdf:Description rdf:about='' " + kExif + " exif:DateTimeOriginal='2001-01-01T00:00:00.50+02:00' exif:Flash='1'/>",
         "<rdf:Description rdf:about='' " + kExif + " exif:DateTimeOriginal='2021-06-01T12:00:00' exif:Flash='1'/>"},
        {"an element holding text",
         "<rdf:Description rdf:about='' " + kExif + ">\n <exif:DateTimeOriginal\n>2001-01-01</exif:DateTimeOriginal\n>\n</rdf:Description>",
         "<rdf:Description rdf:about='' " + kExif + ">\n <exif:DateTimeOriginal\n>2021-06-01T12:00:00</exif:DateTimeOriginal\n>\n</rdf:Description>"},
        {"an empty element",
         "<rdf:Description rdf:about='' " + kExif + "><exif:DateTimeOriginal /></rdf:Description>",
         "<rdf:Description rdf:about='' " + kExif + "><exif:DateTimeOriginal >2021-06-01T12:00:00</exif:DateTimeOriginal></rdf:Description>"},
        {"a prefix of the packet's own",
         "<rdf:Description rdf:about='' xmlns:ex='http://ns.adobe.com/exif/1.0/' ex:DateTimeOriginal=''/>",
         "<rdf:Description rdf:about='' xmlns:ex='http://ns.adobe.com/exif/1.0/' ex:DateTimeOriginal='2021-06-01T12:00:00'/>"},
        {"missing: added to the first description, whose uuid about it shares",
         "<rdf:Description about='uuid:56' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n<!-- exif:DateTimeOriginal='x' -->"
         "</rdf:Description>\n<rdf:Description about='uuid:56' " + kExif + " exif:Flash='1'/>",
         "<rdf:Description about='uuid:56' xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
         "exif:DateTimeOriginal=\"2021-06-01T12:00:00\">\n<!-- exif:DateTimeOriginal='x' --></rdf:Description>\n"
         "<rdf:Description about='uuid:56' " + kExif + " exif:Flash='1'/>"},
        {"no description yet",
         "",
         "<rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:DateTimeOriginal=\"2021-06-01T12:00:00\"/>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto edited = xmpPacketWithChanges(kRdfOpen + c.before + kRdfClose, kOriginal);
        // Stops the test on a refusal, since the result is dereferenced next.
        ASSERT_TRUE(edited);
        EXPECT_EQ(edited->toStdString(), (kRdfOpen + c.after + kRdfClose).toStdString());
    }
}

// Where the text cannot take the date without other changes, nothing is made of it.
TEST(XmpText, APacketItCannotEditAloneIsRefused) {
    struct Case {
        const char* what;
        QByteArray packet;
    };
    // Two dates leave no single place for the value, and a structure or resource would have to be
    // removed to make room for text. With exif bound to another namespace, the declaration to be
    // added would clash with the one there. The last three packets are not well-formed XML.
    const Case cases[] = {
        {"the date twice", kRdfOpen + "<rdf:Description rdf:about='' " + kExif + " exif:DateTimeOriginal='1'/>" +
                               "<rdf:Description rdf:about='' " + kExif + " exif:DateTimeOriginal='2'/>" + kRdfClose},
        {"the date as a structure", kRdfOpen + "<rdf:Description rdf:about='' " + kExif + "><exif:DateTimeOriginal>"
                                        "<rdf:Seq><rdf:li>1</rdf:li></rdf:Seq></exif:DateTimeOriginal></rdf:Description>" + kRdfClose},
        {"the date as a resource", kRdfOpen + "<rdf:Description rdf:about='' " + kExif +
                                       "><exif:DateTimeOriginal rdf:resource='x'/></rdf:Description>" + kRdfClose},
        {"the prefix taken by another namespace",
         kRdfOpen + "<rdf:Description rdf:about='' xmlns:exif='http://example.com/other/'/>" + kRdfClose},
        {"a tag left open", kRdfOpen + "<rdf:Description rdf:about=''>" + kRdfClose},
        {"an end tag of another element", kRdfOpen + "<rdf:Description rdf:about=''></rdf:Descriptio>" + kRdfClose},
        {"an attribute without quotes", kRdfOpen + "<rdf:Description rdf:about=x/>" + kRdfClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(xmpPacketWithChanges(c.packet, kOriginal));
    }
}

// The edited packet keeps its length where its padding has room, and grows only where it has not.
TEST(XmpText, ThePaddingTakesTheChange) {
    // The description already declares the exif namespace, so the edit adds the one attribute and
    // no declaration.
    const QByteArray body = kRdfOpen + "<rdf:Description rdf:about='' " + kExif + "/>" + kRdfClose;
    // No padding, too little for the attribute, and more than enough.
    for (const int padding : {0, 10, 200}) {
        SCOPED_TRACE(padding);
        const QByteArray packet = body + QByteArray(padding, ' ') + "\n<?xpacket end='w'?>";
        const auto edited = xmpPacketWithChanges(packet, kOriginal);
        ASSERT_TRUE(edited);
        EXPECT_TRUE(edited->contains("exif:DateTimeOriginal=\"2021-06-01T12:00:00\""));
        // This comes to 44 characters, counting the space before the name.
        const qsizetype added = qsizetype(qstrlen(" exif:DateTimeOriginal=\"2021-06-01T12:00:00\""));
        // Padding is used in full or not at all: with 200 spaces, 44 of them give way and the size
        // stays, but with 10 the packet grows by the whole 44 and not by 34.
        EXPECT_EQ(edited->size(), padding > added ? packet.size() : packet.size() + added);
        EXPECT_TRUE(edited->endsWith("\n<?xpacket end='w'?>"));
    }
}
