/*
 * Feeds a stream to Expat in chunks and passes its events on to the virtual handlers. Character
 * data only piles up in pendingText_; the next element event, a parse error or the end of the
 * stream folds it and hands it over first, so text and element calls keep document order. The
 * gathered text and the active parser belong to the object, so one reader runs one read at a time.
 */
#include "core/scene/CXMLParser.h"

#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

// Expat calls these with the reader as user data.
struct ExpatCallbacks {
    static void XMLCALL startElement(void* user, const XML_Char* name, const XML_Char** pairs) {
        auto* reader = static_cast<CXMLParser*>(user);
        reader->deliverText();
        std::map<std::string, std::string> attributes;
        // Expat lists names and values alternately and ends the list with a null name, hence the
        // step of two.
        for (int i = 0; pairs[i]; i += 2) attributes[pairs[i]] = pairs[i + 1];
        reader->onStartElement(name, attributes);
    }

    static void XMLCALL endElement(void* user, const XML_Char* name) {
        auto* reader = static_cast<CXMLParser*>(user);
        reader->deliverText();
        reader->onEndElement(name);
    }

    static void XMLCALL characterData(void* user, const XML_Char* text, int length) {
        // The text has no terminating zero, so the length has to go along; bytes stay unfolded
        // here because folding works on the joined text.
        static_cast<CXMLParser*>(user)->pendingText_.append(text, static_cast<std::size_t>(length));
    }
};

// The handlers do nothing by default, so a reader overrides only the events it needs.
void CXMLParser::onStartElement(const std::string&, std::map<std::string, std::string>&) {}

void CXMLParser::onData(const std::string&) {}

void CXMLParser::onEndElement(const std::string&) {}

CXMLParser::~CXMLParser() = default;

void CXMLParser::onParseStart() {}

void CXMLParser::deliverText() {
    if (pendingText_.empty()) return;
    // Folding can drop every byte; the loop below then makes no call at all.
    std::string text = foldUtf8(pendingText_.data(), static_cast<int>(pendingText_.size()));
    pendingText_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lineEnd = text.find('\n', start);
        if (lineEnd == std::string::npos) {
            onData(text.substr(start));
            break;
        }
        // An empty line yields only its line feed: "a\n\nb" arrives as "a", "\n", "\n", "b".
        if (lineEnd > start) onData(text.substr(start, lineEnd - start));
        onData("\n");
        start = lineEnd + 1;
    }
}

bool CXMLParser::xmlParseFile(const std::string& path) {
    std::string localPath = path;
    // Only the copy used for opening is changed; the messages keep the path as the caller wrote
    // it.
    std::replace(localPath.begin(), localPath.end(), '\\', '/');
    std::ifstream file(localPath, std::ios::binary);
    // This failure returns before onParseStart, so no handler runs and the reader keeps its state
    // from the read before.
    if (!file) {
        lastError = "XML File " + path + " not found";
        lastErrorPlace = path + ": the file cannot be opened";
        return false;
    }
    return xmlParseStream(file, path.c_str());
}

std::string CXMLParser::currentPlace() const {
    if (!activeParser_) return "";
    const auto line = XML_GetCurrentLineNumber(static_cast<XML_Parser>(activeParser_));
    return readingName_ + ":" + std::to_string(line);
}

bool CXMLParser::xmlParseStream(std::istream& stream, const char* name) {
    lastError = "";
    lastErrorPlace = "";
    pendingText_.clear();
    onParseStart();

    XML_Parser parser = XML_ParserCreate(nullptr);
    activeParser_ = parser;
    readingName_ = name ? name : "<UNNAMED>";
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, ExpatCallbacks::startElement, ExpatCallbacks::endElement);
    XML_SetCharacterDataHandler(parser, ExpatCallbacks::characterData);
    // Builds of Expat that defer large tokens until more input arrives are left as they are:
    // the final chunk flushes whatever was held back, and text is joined before readers see it.

    std::unique_ptr<char[]> buffer(new char[chunkSize_]);
    bool result = false;
    for (;;) {
        stream.read(buffer.get(), static_cast<std::streamsize>(chunkSize_));
        std::streamsize got = stream.gcount();
        // A stream whose size is a multiple of the chunk size ends with an empty final chunk.
        bool final = got < static_cast<std::streamsize>(chunkSize_);
        if (XML_Parse(parser, buffer.get(), static_cast<int>(got), final) == XML_STATUS_ERROR) {
            // Text gathered before the error still reaches the reader. The parser is freed only
            // after the loop, since the reason, line and column are read from it here.
            deliverText();
            const char* reason = XML_ErrorString(XML_GetErrorCode(parser));
            const int line = static_cast<int>(XML_GetCurrentLineNumber(parser));
            char text[1024];
            std::snprintf(text, sizeof text, "XML Parser error '%s' at line %d when processing input stream( %s )\n",
                          reason, line, name ? name : "<UNNAMED>");
            lastError = text;
            // The parser counts columns from 0.
            std::snprintf(text, sizeof text, "%s:%d:%d: %s", name ? name : "<UNNAMED>", line,
                          static_cast<int>(XML_GetCurrentColumnNumber(parser)) + 1, reason);
            lastErrorPlace = text;
            result = false;
            break;
        }
        if (final) {
            deliverText();
            result = true;
            break;
        }
    }
    // Cleared before the parser is freed, so that currentPlace answers with an empty string
    // instead of asking a parser that is gone.
    activeParser_ = nullptr;
    readingName_.clear();
    XML_ParserFree(parser);
    return result;
}

std::string CXMLParser::foldUtf8(const char* data, int length) {
    std::string out;
    // Each sequence gives at most one byte, so the input length is always enough room.
    out.reserve(length > 0 ? static_cast<std::size_t>(length) : 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    int i = 0;
    while (i < length) {
        unsigned lead = bytes[i];
        int following;
        if (lead <= 0x7E) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            following = 3;
        } else if (lead >= 0xF8 && lead <= 0xFB) {
            following = 4;
        } else if (lead >= 0xFC && lead <= 0xFD) {
            following = 5;
        } else {
            ++i;  // 0x7F, a stray continuation byte, 0xFE or 0xFF
            continue;
        }
        if (i + following >= length) break;  // cut off by the end of the data
        unsigned last = bytes[i + following];
        unsigned beforeLast = bytes[i + following - 1];
        // The last two bytes hold all eight low bits of the code point, and their marker bits fall
        // away under the mask. For C3 A9: 195 * 64 + 169 - 128 = 12521, whose low byte is E9. For
        // the three bytes E2 82 AC: 130 * 64 + 172 - 128 = 8364, low byte AC.
        out += static_cast<char>((beforeLast * 64 + last - 128) & 0xFF);
        i += following + 1;
    }
    return out;
}
