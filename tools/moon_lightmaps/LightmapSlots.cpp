#include "moon_lightmaps/LightmapSlots.h"

#include "core/scene/CXMLParser.h"

namespace {

// Follows the level reader's own reading: the latest start element takes the text, "obj" starts
// an object, "model" its material list, and each "mat" the next material of it.
class LightmapSlotReader : public CXMLParser {
public:
    explicit LightmapSlotReader(std::vector<LightmapSlot>& found) : slots(found) {}

    void onStartElement(const std::string& name, std::map<std::string, std::string>&) override {
        tag = name;
        if (name == "obj") {
            object.clear();
            materials = 0;
        } else if (name == "model") {
            materials = 0;
        } else if (name == "mat") {
            ++materials;
        }
    }
    void onData(const std::string& text) override {
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
        if (tag == "name") object = text;
        else if (tag == "lightmap" && materials > 0) slots.push_back({object, materials - 1, text});
    }
    void onEndElement(const std::string&) override { tag.clear(); }

private:
    std::vector<LightmapSlot>& slots;
    std::string tag, object;
    int materials = 0;
};

}  // namespace

bool readLightmapSlots(const std::string& levelFile, std::vector<LightmapSlot>& slots, std::string& error) {
    LightmapSlotReader reader(slots);
    if (reader.xmlParseFile(levelFile)) return true;
    error = reader.lastError;
    return false;
}
