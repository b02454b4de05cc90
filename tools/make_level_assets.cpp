// Writes the static meshes of the three levels and the textures their materials name into the
// game's run folder: "data/meshes/<level>/<name>.mesh" and "data/textures/<name>.dds".
// Deterministic. With --bounds it also prints each mesh's bounding box, the numbers a level
// file's "aabb" gives.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/LocalFilePath.h"
#include "graphics/mesh/DataSaver.h"
#include "level_assets/LevelMeshes.h"
#include "level_assets/LevelTextures.h"

namespace fs = std::filesystem;

namespace {

// Builds one mesh in memory, checks it, then saves it. It returns false after printing the reason,
// so the caller can go on to the next mesh.
bool writeMesh(const fs::path& run, const LevelMesh& entry, bool printBounds) {
    MeshBuilder mesh;
    entry.build(mesh);
    // The check comes before the output file is opened, so a mesh that is built wrong leaves an
    // earlier file of that name as it was.
    std::string problems = mesh.problems();
    if (!problems.empty()) {
        std::fprintf(stderr, "make_level_assets: mesh %s\\%s is built wrong:\n%s", entry.folder.c_str(),
                     entry.name.c_str(), problems.c_str());
        return false;
    }
    fs::path path = run / "data/meshes" / entry.folder / (entry.name + ".mesh");
    fs::create_directories(path.parent_path());
    CFileDataSaver out(path.string());
    if (!mesh.write(out)) {
        std::fprintf(stderr, "make_level_assets: cannot write %s\n", path.string().c_str());
        return false;
    }
    // Bounds are printed only for a mesh that was written, as the minimum x y z and then the
    // maximum x y z.
    if (printBounds) {
        Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
        std::printf("%s\\%s: %g %g %g %g %g %g\n", entry.folder.c_str(), entry.name.c_str(), double(lo.x),
                    double(lo.y), double(lo.z), double(hi.x), double(hi.y), double(hi.z));
    }
    return true;
}

bool writeTexture(const fs::path& run, const LevelTexture& entry) {
    fs::path path = run / "data/textures" / (localFilePath(entry.name) + ".dds");
    fs::create_directories(path.parent_path());
    std::vector<unsigned char> bytes = platform::gfx::encodeDds(entry.paint());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A stream that failed to open also fails its write, so this one test covers both.
    if (file) return true;
    std::fprintf(stderr, "make_level_assets: cannot write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path run = fs::current_path();
    bool printBounds = false;
    for (int i = 1; i < argc; ++i) {
        // The flag may stand before or after the folder; any other argument replaces the folder,
        // so the last one given wins.
        if (std::strcmp(argv[i], "--bounds") == 0)
            printBounds = true;
        else
            run = argv[i];
    }
    bool ok = true;
    // The call stands left of && so that it runs even when ok is already false: one bad mesh still
    // lets the others and the textures be written, and the exit code is 1.
    for (const LevelMesh& mesh : levelMeshes()) ok = writeMesh(run, mesh, printBounds) && ok;
    for (const LevelTexture& texture : levelTextures()) ok = writeTexture(run, texture) && ok;
    return ok ? 0 : 1;
}
