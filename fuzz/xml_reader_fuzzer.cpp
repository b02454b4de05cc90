// Feeds arbitrary bytes to the XML reader and checks what it promises: it never crashes, it
// reports failure exactly when it leaves an error text, elements open and close in pairs, two
// texts never arrive without an element event between them, and folding never grows text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/scene/CXMLParser.h"

namespace {

class CheckingReader : public CXMLParser {
public:
    void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) override {
        if (name.empty()) std::abort();
        for (const auto& entry : attributes)
            if (entry.first.empty()) std::abort();
        ++depth;
        textSinceLastElement = false;
    }
    void onData(const std::string&) override {
        if (textSinceLastElement || depth == 0) std::abort();
        textSinceLastElement = true;
    }
    void onEndElement(const std::string&) override {
        if (depth == 0) std::abort();
        --depth;
        textSinceLastElement = false;
    }

    int depth = 0;
    bool textSinceLastElement = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);

    CheckingReader reader;
    std::istringstream stream(input);
    bool ok = reader.xmlParseStream(stream, "fuzz");
    if (ok != reader.lastError.empty()) std::abort();
    if (ok && reader.depth != 0) std::abort();
    if (!ok && reader.lastError.rfind("XML Parser error '", 0) != 0) std::abort();

    std::string folded = CXMLParser::foldUtf8(input.data(), static_cast<int>(input.size()));
    if (folded.size() > input.size()) std::abort();
    return 0;
}
