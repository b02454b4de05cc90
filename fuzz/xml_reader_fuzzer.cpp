// Feeds arbitrary bytes to the XML reader and checks what it promises: it never crashes, it
// reports failure exactly when it leaves an error text, elements open and close in pairs, text
// arrives line by line (a piece is a line feed alone or holds none, and two lines never follow
// each other without a line feed or an element event between them), folding never grows text,
// and the first byte's chunk size gives the same events and result as one chunk for all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/scene/CXMLParser.h"

namespace {

class CheckingReader : public CXMLParser {
public:
    void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) override {
        if (name.empty()) std::abort();
        for (const auto& entry : attributes)
            if (entry.first.empty()) std::abort();
        ++depth;
        lastWasLine = false;
        events.push_back("<" + name);
    }
    void onData(const std::string& text) override {
        if (text.empty() || depth == 0) std::abort();
        bool lineFeed = text == "\n";
        if (!lineFeed && text.find('\n') != std::string::npos) std::abort();
        if (!lineFeed && lastWasLine) std::abort();
        lastWasLine = !lineFeed;
        events.push_back("t" + text);
    }
    void onEndElement(const std::string& name) override {
        if (depth == 0) std::abort();
        --depth;
        lastWasLine = false;
        events.push_back(">" + name);
    }

    int depth = 0;
    bool lastWasLine = false;
    std::vector<std::string> events;
};

bool parse(CheckingReader& reader, const std::string& input) {
    std::istringstream stream(input);
    bool ok = reader.xmlParseStream(stream, "fuzz");
    if (ok != reader.lastError.empty()) std::abort();
    if (ok && reader.depth != 0) std::abort();
    if (!ok && reader.lastError.rfind("XML Parser error '", 0) != 0) std::abort();
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::size_t chunk = 1 + data[0] % 64;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    // The whole input as one final chunk, without the default size's large buffer per input.
    CheckingReader whole;
    whole.setChunkSize(input.size() + 1);
    bool wholeOk = parse(whole, input);
    CheckingReader chunked;
    chunked.setChunkSize(chunk);
    bool chunkedOk = parse(chunked, input);
    if (wholeOk != chunkedOk) std::abort();
    if (wholeOk && whole.events != chunked.events) std::abort();

    std::string folded = CXMLParser::foldUtf8(input.data(), static_cast<int>(input.size()));
    if (folded.size() > input.size()) std::abort();
    return 0;
}
