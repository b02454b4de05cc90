#pragma once
// The base of every XML reader: reads a file in chunks through Expat and turns its callbacks
// into three virtual operations, start of an element with its attributes, the text between two
// element events, and end of an element. Text is folded from UTF-8 to one byte per character
// (Latin-1 for the characters up to U+00FF) before a reader sees it; attribute values are not.
#include <cstddef>
#include <istream>
#include <map>
#include <string>

class CXMLParser {
public:
    // Bytes handed to the parser at a time.
    static constexpr std::size_t chunkSize = 204800;

    CXMLParser() = default;
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    // The attributes of the element by name, values as the parser delivers them.
    virtual void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes);
    // All the text between two element events, joined, then folded: the parser's own pieces
    // (split at line ends, references and chunk boundaries) never reach a reader.
    virtual void onData(const std::string& text);
    virtual void onEndElement(const std::string& name);
    virtual ~CXMLParser();

    // False with lastError "XML File <path> not found" when the file cannot be opened;
    // otherwise the result of xmlParseStream. Backslashes in the path count as folder separators.
    bool xmlParseFile(const std::string& path);
    // Parses the whole stream. On malformed XML: false, with lastError
    // "XML Parser error '<reason>' at line <n> when processing input stream( <name> )\n"
    // (name "<UNNAMED>" when null); the handlers have been called for everything before the
    // error. An empty stream is malformed (no element).
    bool xmlParseStream(std::istream& stream, const char* name);

    // Each UTF-8 sequence becomes the low eight bits of its code point; ASCII up to 0x7E is
    // copied; 0x7F, stray continuation bytes and 0xFE, 0xFF are dropped; a sequence cut off by
    // the end of the data is dropped with everything after it.
    static std::string foldUtf8(const char* data, int length);

    // Empty after a successful read, else the error text of the last failed one.
    std::string lastError;

private:
    friend struct ExpatCallbacks;

    // Hands the text gathered since the last element event to onData, folded.
    void deliverText();

    std::string pendingText_;
};
