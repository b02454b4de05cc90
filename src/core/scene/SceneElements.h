#pragma once
// The elements of a level file that the scene loader reads, each with the attributes it reads:
// one list, beside the loader's handlers. The loader reports any other element or attribute
// once per read as skipped, so a new handler adds its element and attributes to the list.
#include <string>

struct SceneElement {
    const char* name;
    // The attributes read, up to eight; the rest of the array is empty.
    const char* attributes[8];
};

// The element the loader reads under that name, or null.
const SceneElement* findSceneElement(const std::string& name);
// Whether the loader reads that attribute of the element.
bool readsAttribute(const SceneElement& element, const std::string& attribute);
