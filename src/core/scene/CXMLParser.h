#pragma once
// The base of every XML reader: reads a file in chunks through Expat and turns its callbacks
// into three virtual operations, start of an element with its attributes, the text between two
// element events, and end of an element. Text is folded from UTF-8 to one byte per character
// (Latin-1 for the characters up to U+00FF) before a reader sees it; attribute values are not.
//
// Expat cuts text wherever it likes: at line ends, at references and at chunk boundaries (and,
// in the builds that defer large tokens, wherever a token was held back for more input). The
// reader joins those pieces, then hands the text over one line at a time, so a reader sees the
// same calls however the input was chunked.
#include <cstddef>
#include <istream>
#include <map>
#include <string>

class CXMLParser {
public:
    // Bytes handed to the parser at a time, unless a reader sets its own size.
    static constexpr std::size_t defaultChunkSize = 204800;

    CXMLParser() = default;
    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    // The attributes of the element by name, values as the parser delivers them.
    virtual void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes);
    // The text between two element events, joined and folded, then handed over line by line:
    // each line whole without its line feed, each line feed as a piece "\n" of its own. The
    // pieces joined give the text back exactly.
    virtual void onData(const std::string& text);
    virtual void onEndElement(const std::string& name);
    virtual ~CXMLParser();
    // Called before each stream is read, so a reader can let go of what an earlier read left
    // open (a read that stopped at an error closes nothing).
    virtual void onParseStart();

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

    // Bytes read and parsed at a time (at least 1); tests and fuzzing use small sizes so that
    // chunk boundaries fall everywhere.
    void setChunkSize(std::size_t bytes) { chunkSize_ = bytes > 0 ? bytes : 1; }
    std::size_t chunkSize() const { return chunkSize_; }

    // Empty after a successful read, else the error text of the last failed one.
    std::string lastError;
    // Where and why the last read failed, for the debugger output: "<path>: the file cannot be
    // opened", or "<name>:<line>:<column>: <the parser's reason>"; empty after a success.
    std::string lastErrorPlace;

    // While a stream is read, where the reader stands, for its messages about bad data:
    // "<name>:<line>" of the element event being handled (text reaches a reader at the next
    // element event, so a one-line text element gets its own line). Empty between reads.
    std::string currentPlace() const;

private:
    friend struct ExpatCallbacks;

    // Hands the text gathered since the last element event to onData, folded.
    void deliverText();

    std::string pendingText_;
    std::size_t chunkSize_ = defaultChunkSize;
    // The parser of the read in progress (null between reads) and the name it reads.
    void* activeParser_ = nullptr;
    std::string readingName_;
};
