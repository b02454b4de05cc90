/*
 * Feeds small XML documents to CXMLParser and compares the events, texts and error messages that
 * come out. A recording subclass turns each handler call into one string, so a whole parse is
 * checked as one list, order included. The chunk tests parse a document at the default chunk size,
 * then again at other sizes, and expect the same list, because a boundary may fall inside a tag, a
 * reference or a multi-byte letter. Other tests fix the wording of errors, the place reported
 * while a handler runs, and the folding of UTF-8 text to single bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/scene/CXMLParser.h"
#include "support/TemporaryFolder.h"

namespace {

// Writes every event as one line: "<name a=1 b=2", "text:...", ">name".
class RecordingReader : public CXMLParser {
public:
    // The attributes come in a std::map, so they are recorded in the order of their keys, not of
    // the document. Expected strings must list them alphabetically.
    void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) override {
        std::string line = "<" + name;
        for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
        events.push_back(line);
    }
    void onData(const std::string& text) override { events.push_back("text:" + text); }
    void onEndElement(const std::string& name) override { events.push_back(">" + name); }

    // Calling rfind from position 0 tests only the start of the string. Element events start with
    // < or >, so none of them can pass for a text.
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const std::string& e : events)
            if (e.rfind("text:", 0) == 0) result.push_back(e.substr(5));
        return result;
    }

    std::vector<std::string> events;
};

// The name is what error messages call the input, and nullptr is allowed. Nothing here empties
// reader.events, so a second parse with the same reader adds to the first one's events.
bool parseText(RecordingReader& reader, const std::string& xml, const char* name = "test") {
    std::istringstream stream(xml);
    return reader.xmlParseStream(stream, name);
}

// Writes a file into the folder and gives its full path.
std::string writeFile(const TemporaryFolder& folder, const std::string& name, const std::string& contents) {
    folder.write(name, contents);
    return (folder.path() / name).string();
}

// A level-like document padded with whitespace inside the root to exactly `size` bytes.
std::string documentOfSize(std::size_t size) {
    // The head is 25 bytes and the tail 26, so a size below 51 would wrap around in the unsigned
    // subtraction. A size of 100 gives 49 spaces of padding.
    std::string head = "<scene><entity name=\"a\"/>";
    std::string tail = "<entity name=\"b\"/></scene>";
    return head + std::string(size - head.size() - tail.size(), ' ') + tail;
}

}  // namespace

TEST(CXMLParser, ReportsElementsAttributesAndText) {
    RecordingReader reader;
    ASSERT_TRUE(parseText(reader, "<scene level=\"1\"><entity name=\"door\" type=\"TRIGGER\">open</entity></scene>"));
    EXPECT_EQ(reader.lastError, "");
    EXPECT_EQ(reader.events, (std::vector<std::string>{"<scene level=1", "<entity name=door type=TRIGGER", "text:open",
                                                       ">entity", ">scene"}));
}

TEST(CXMLParser, TextSplitByTheParserArrivesJoinedAndLineByLine) {
    // Expat cuts text at line ends and at every reference; the reader gets each line whole and
    // each line feed by itself.
    RecordingReader reader;
    // XML turns \r\n into a single \n, so one line feed is expected. The second line is made of
    // plain text, two references and a CDATA section, which must all be joined before onData sees
    // them.
    ASSERT_TRUE(parseText(reader,
                          "<cmd>playSound(\"a\")\r\nfadeIn(1) &amp; wait(&#50;)<![CDATA[ <raw> ]]>done</cmd>"));
    EXPECT_EQ(reader.texts(),
              (std::vector<std::string>{"playSound(\"a\")", "\n", "fadeIn(1) & wait(2) <raw> done"}));
}

TEST(CXMLParser, TextBetweenElementEventsArrivesOneLineAtATime) {
    RecordingReader reader;
    // An element tag ends the text collected so far, which is why the indentation before <b/> is
    // an event of its own. A comment does not, so "one" and "two" arrive joined.
    ASSERT_TRUE(parseText(reader, "<a>\n  <b/>one<!-- note -->two\n\n<t>1 0 0\n0 1 0</t></a>"));
    EXPECT_EQ(reader.events, (std::vector<std::string>{"<a", "text:\n", "text:  ", "<b", ">b", "text:onetwo", "text:\n",
                                                       "text:\n", "<t", "text:1 0 0", "text:\n", "text:0 1 0", ">t",
                                                       ">a"}));
}

namespace {

// Every kind of text Expat may cut: long runs, multi-byte letters, references, CDATA, line
// ends of all three kinds, attributes and comments.
const std::string chunkingDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<scene subFile=\"cementerio\">\n"
    "\t<obj>\n"
    "\t\t<name>l\xC3\xA1pida \xE2\x82\xAC grande</name>\n"
    "\t\t<transform>1 0 0 0 1 0 0 0 1 5 0 -3</transform>\n"
    "\t\t<trigger_command>if a &lt; b then f(\"x&amp;y\") end\r\nsecond line\rthird</trigger_command>\n"
    "\t\t<!-- a comment between texts -->\n"
    "\t\t<mesh><![CDATA[raw <text> &amp; here]]>tail</mesh>\n"
    "\t\t<long>" + std::string(300, 'x') + "</long>\n"
    "\t</obj>\n"
    "</scene>\n";

}  // namespace

TEST(CXMLParser, EventsAreTheSameForEveryChunkSize) {
    // Small chunks put a boundary inside every token and every multi-byte letter in turn. Where
    // the library defers large tokens (on by default in the builds that have it), this runs with
    // deferral on.
    RecordingReader whole;
    ASSERT_TRUE(parseText(whole, chunkingDocument)) << whole.lastError;
    ASSERT_GT(whole.events.size(), 20u);
    EXPECT_NE(std::find(whole.events.begin(), whole.events.end(), "text:if a < b then f(\"x&y\") end"),
              whole.events.end());
    // The text arrives folded: the bytes C3 A1 become E1, and the three bytes of the euro sign
    // become AC.
    EXPECT_NE(std::find(whole.events.begin(), whole.events.end(), "text:l\xE1pida \xAC grande"), whole.events.end());

    // The sizes run from one byte at a time to one byte more than the document, which covers both
    // a chunk that the document fills exactly and one that it leaves partly empty.
    for (std::size_t chunk = 1; chunk <= chunkingDocument.size() + 1; ++chunk) {
        RecordingReader reader;
        reader.setChunkSize(chunk);
        ASSERT_TRUE(parseText(reader, chunkingDocument)) << "chunk " << chunk << ": " << reader.lastError;
        ASSERT_EQ(reader.events, whole.events) << "chunk " << chunk;
    }
}

TEST(CXMLParser, ErrorsAreTheSameForEveryChunkSize) {
    // The mismatch is on the third line, after a two-byte letter and several events, so the line
    // count, the column and the events already delivered could each drift with the chunk size.
    const std::string broken = "<scene>\n<obj><name>caf\xC3\xA9</name>\n<mesh>m</obj>\n</scene>";
    RecordingReader whole;
    ASSERT_FALSE(parseText(whole, broken, "broken.xml"));
    for (std::size_t chunk : {1u, 2u, 3u, 7u, 16u}) {
        RecordingReader reader;
        reader.setChunkSize(chunk);
        EXPECT_FALSE(parseText(reader, broken, "broken.xml"));
        EXPECT_EQ(reader.lastError, whole.lastError) << "chunk " << chunk;
        EXPECT_EQ(reader.lastErrorPlace, whole.lastErrorPlace) << "chunk " << chunk;
        EXPECT_EQ(reader.events, whole.events) << "chunk " << chunk;
    }
}

TEST(CXMLParser, TextStraddlingAChunkBoundaryArrivesWhole) {
    // The transform text starts 81 bytes before the end of the first chunk, with a two-byte
    // letter split across the boundary.
    std::string doc = "<scene><n>" + std::string(CXMLParser::defaultChunkSize - 100, ' ') + "</n><pos>";
    // The document so far is 10 + (chunk size - 100) + 9 bytes, which leaves 81 to the boundary.
    // Padding the text to 80 bytes makes the letter's first byte the last one of the chunk.
    std::size_t toBoundary = CXMLParser::defaultChunkSize - doc.size();
    std::string text = "1.5 2.25 -3 ";
    text.resize(toBoundary - 1, '0');
    text += "\xC3\xB3 4 5 6";  // the letter's first byte ends the chunk
    doc += text + "</pos></scene>";
    ASSERT_EQ(static_cast<unsigned char>(doc[CXMLParser::defaultChunkSize - 1]), 0xC3);

    RecordingReader reader;
    ASSERT_TRUE(parseText(reader, doc)) << reader.lastError;
    // Only the letter differs between input and output. The first of the two texts is the run of
    // spaces inside <n>, so the long one is at index 1.
    std::string expected = text;
    expected.replace(expected.find("\xC3\xB3"), 2, "\xF3");
    ASSERT_EQ(reader.texts().size(), 2u);
    EXPECT_EQ(reader.texts()[1], expected);
}

TEST(CXMLParser, FileOfExactlyOneAndTwoChunksIsRead) {
    TemporaryFolder folder;
    // When the size is an exact multiple of the chunk, the last chunk with data is a full one, so
    // the end of the file cannot be told from a short read.
    for (std::size_t size : {CXMLParser::defaultChunkSize, 2 * CXMLParser::defaultChunkSize}) {
        std::string path = writeFile(folder, "exact.xml", documentOfSize(size));
        ASSERT_EQ(std::filesystem::file_size(path), size);
        RecordingReader reader;
        EXPECT_TRUE(reader.xmlParseFile(path)) << reader.lastError;
        EXPECT_EQ(reader.lastError, "");
        // Scene start, start and end of "a", the padding, start and end of "b", scene end: the
        // padding is event 3, and its length is the size less the 51 bytes of markup.
        ASSERT_EQ(reader.events.size(), 7u);
        EXPECT_EQ(reader.events[4], "<entity name=b");
        EXPECT_EQ(reader.events.back(), ">scene");
        // The padding runs across the chunk boundary and still arrives as one text.
        EXPECT_EQ(reader.events[3].size(), std::string("text:").size() + size - 51);
    }
}

TEST(CXMLParser, EmptyFileIsAParserError) {
    TemporaryFolder folder;
    std::string path = writeFile(folder, "empty.xml", "");
    RecordingReader reader;
    EXPECT_FALSE(reader.xmlParseFile(path));
    EXPECT_EQ(reader.lastError,
              "XML Parser error 'no element found' at line 1 when processing input stream( " + path + " )\n");
    EXPECT_TRUE(reader.events.empty());
}

TEST(CXMLParser, BrokenFileReportsReasonLineAndNameAfterHandlingWhatCameBefore) {
    RecordingReader reader;
    EXPECT_FALSE(parseText(reader, "<scene>\n<entity name=\"x\">\nhalf\n</scene>\n<tail/>", "data/scenes/broken.xml"));
    EXPECT_EQ(reader.lastError,
              "XML Parser error 'mismatched tag' at line 4 when processing input stream( data/scenes/broken.xml )\n");
    // The same with the column, counted from 1, for the debugger output.
    EXPECT_EQ(reader.lastErrorPlace, "data/scenes/broken.xml:4:3: mismatched tag");
    EXPECT_EQ(reader.events, (std::vector<std::string>{"<scene", "text:\n", "<entity name=x", "text:\n", "text:half",
                                                       "text:\n"}));

    RecordingReader unnamed;
    EXPECT_FALSE(parseText(unnamed, "<a>", nullptr));
    EXPECT_EQ(unnamed.lastError, "XML Parser error 'no element found' at line 1 when processing input stream( <UNNAMED> )\n");
}

TEST(CXMLParser, MissingFile) {
    RecordingReader reader;
    EXPECT_FALSE(reader.xmlParseFile("data/scenes/nowhere.xml"));
    // Unlike the parser's errors, this text has no line feed at its end.
    EXPECT_EQ(reader.lastError, "XML File data/scenes/nowhere.xml not found");
    EXPECT_EQ(reader.lastErrorPlace, "data/scenes/nowhere.xml: the file cannot be opened");
}

TEST(CXMLParser, BackslashesInAPathAreFolderSeparators) {
    TemporaryFolder folder;
    std::string path = writeFile(folder, "level.xml", "<scene/>");
    std::string windowsStyle = path;
    windowsStyle.replace(windowsStyle.rfind('/'), 1, "\\");
    RecordingReader reader;
    EXPECT_TRUE(reader.xmlParseFile(windowsStyle)) << reader.lastError;
    EXPECT_EQ(reader.events, (std::vector<std::string>{"<scene", ">scene"}));
}

TEST(CXMLParser, AReaderReadsOneFileAfterAnotherWithAFreshErrorText) {
    RecordingReader reader;
    EXPECT_FALSE(parseText(reader, "<a><b></a>"));
    EXPECT_FALSE(reader.lastError.empty());
    EXPECT_FALSE(reader.lastErrorPlace.empty());
    // Both error strings must be reset by a parse that succeeds. The events of the two parses pile
    // up in the same reader, so the text is taken from the back.
    EXPECT_TRUE(parseText(reader, "<a>fine</a>"));
    EXPECT_EQ(reader.lastError, "");
    EXPECT_EQ(reader.lastErrorPlace, "");
    EXPECT_EQ(reader.texts().back(), "fine");
}

// Messages about bad data name the file and line of the element being handled; a reader that
// has another reader read a file from inside a handler (the level reader and its navigation
// file) stands at its own place again afterwards.
TEST(CXMLParser, TheCurrentPlaceIsTheNameAndLineOfTheElementBeingHandled) {
    // Meeting "inner" starts a second parse while the first is still inside its handler. The
    // nested document has no such element, so this goes one level deep. The "back" entry shows
    // that the outer reader's name and line survived.
    class PlaceReader : public CXMLParser {
    public:
        void onStartElement(const std::string& name, std::map<std::string, std::string>&) override {
            places.push_back("<" + name + " " + currentPlace());
            if (name == "inner") {
                PlaceReader other;
                std::istringstream nested("<x/>");
                other.xmlParseStream(nested, "nested.xml");
                places.insert(places.end(), other.places.begin(), other.places.end());
                places.push_back("back " + currentPlace());
            }
        }
        void onData(const std::string& text) override {
            // The indentation between elements aside.
            if (text.find_first_not_of(" \n") != std::string::npos) places.push_back("text " + text + " " + currentPlace());
        }
        std::vector<std::string> places;
    };
    PlaceReader reader;
    EXPECT_EQ(reader.currentPlace(), "");
    std::istringstream level("<scene>\n  <name>gate</name>\n\n  <inner/>\n</scene>\n");
    ASSERT_TRUE(reader.xmlParseStream(level, "data/scenes/patio.xml"));
    EXPECT_EQ(reader.places,
              (std::vector<std::string>{"<scene data/scenes/patio.xml:1", "<name data/scenes/patio.xml:2",
                                        "text gate data/scenes/patio.xml:2", "<inner data/scenes/patio.xml:4",
                                        "<x nested.xml:1", "back data/scenes/patio.xml:4"}));
    // Outside a parse there is no current place, before the first one or after the last.
    EXPECT_EQ(reader.currentPlace(), "");
    std::istringstream unnamed("<a/>");
    reader.places.clear();
    ASSERT_TRUE(reader.xmlParseStream(unnamed, nullptr));
    EXPECT_EQ(reader.places, (std::vector<std::string>{"<a <UNNAMED>:1"}));
}

TEST(CXMLParser, TextIsFoldedButAttributeValuesAreNot) {
    RecordingReader reader;
    // The same letter is sent both ways: in the attribute it keeps its two UTF-8 bytes, while in
    // the text it becomes one.
    ASSERT_TRUE(parseText(reader, "<sub texto=\"canci\xC3\xB3n\">Se\xC3\xB1or, \xE2\x82\xAC</sub>"));
    EXPECT_EQ(reader.events[0], "<sub texto=canci\xC3\xB3n");
    EXPECT_EQ(reader.texts(), (std::vector<std::string>{"Se\xF1or, \xAC"}));
}

struct FoldCase {
    const char* name;
    std::string input;
    std::string output;
};

class FoldUtf8 : public testing::TestWithParam<FoldCase> {};

// The result is the low eight bits of the decoded character. For C3 B3 the payload bits are 3 and
// 33 hex, and 3 * 64 + 33 hex gives F3; the four-byte case decodes to 1F601 hex and leaves 01.
TEST_P(FoldUtf8, FoldsEachSequenceToOneByte) {
    const FoldCase& c = GetParam();
    EXPECT_EQ(CXMLParser::foldUtf8(c.input.data(), static_cast<int>(c.input.size())), c.output);
}

// Bytes that form no complete sequence vanish without a replacement, and so does 7F. Some inputs
// are written as two adjacent literals because a hex escape takes in every hex digit after it:
// "\x7Fb" would be one escape, not a byte and a letter.
INSTANTIATE_TEST_SUITE_P(
    CXMLParser, FoldUtf8,
    testing::Values(FoldCase{"Ascii", "abc 123~", "abc 123~"},
                    FoldCase{"TwoByteLetter", "\xC3\xB3", "\xF3"},
                    FoldCase{"TwoByteLatin1Range", "\xC2\xA1\xC3\x91\xC3\xBF", "\xA1\xD1\xFF"},
                    FoldCase{"ThreeByteKeepsLowBits", "\xE2\x82\xAC", "\xAC"},
                    FoldCase{"FourByte", "x\xF0\x9F\x98\x81y", std::string("x\x01y")},
                    FoldCase{"FiveAndSixByteLeads", "\xF8\x80\x80\x80\x81\xFC\x80\x80\x80\x80\x82", "\x01\x02"},
                    FoldCase{"DeleteDropped", "a\x7F" "b", "ab"},
                    FoldCase{"StrayContinuationDropped", "a\x80\xBF" "b", "ab"},
                    FoldCase{"FeAndFfDropped", "\xFE" "a\xFF", "a"},
                    FoldCase{"CutOffSequenceDropped", "ab\xC3", "ab"},
                    FoldCase{"CutOffThreeByteDropped", "ab\xE2\x82", "ab"},
                    FoldCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });
