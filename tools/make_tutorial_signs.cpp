// Writes the tutorial signs' boards into the run folder, "data/textures/tutorial/t001_k.dds" and
// the others, each naming the keys or buttons of its lesson in words. Deterministic; run in the
// game's run folder (or pass it).
#include <cstdio>
#include <filesystem>

#include "core/LocalFilePath.h"
#include "text_images/TutorialSigns.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path run = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    bool ok = true;
    for (const TutorialSign& sign : tutorialSigns()) {
        const fs::path path = run / "data/textures" / (localFilePath(sign.texture) + ".dds");
        if (!writeCanvas(path, paintTutorialSign(sign))) {
            std::fprintf(stderr, "make_tutorial_signs: cannot write %s\n", path.string().c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
