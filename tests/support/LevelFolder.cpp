/*
 * Builds a game data folder out of links and adds small generated assets to it. The constructor
 * mirrors the build's data first, so that the write functions find real folders to put their files
 * in. Meshes go through the game's own data saver, mostly word by word, while textures are written
 * directly as TGA bytes.
 */
#include "support/LevelFolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/MeshFormat.h"

namespace fs = std::filesystem;

namespace {

void mirror(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        // Left out at every mirrored level; a link would carry a write to this name through to the
        // build's copy.
        if (name == "particle.mesh") continue;
        // Only these folders directly under "data" are recreated; anything deeper, such as a
        // subfolder of meshes, becomes a single link.
        if (to.filename() == "data" && (name == "scenes" || name == "meshes" || name == "textures" || name == "sfx"))
            mirror(entry.path(), to / name);
        else
            fs::create_symlink(entry.path(), to / name);
    }
}

void writeFloat(CDataSaver& out, float value) {
    // The bits are copied unchanged: converting 1.0f to unsigned would give 1, not 0x3F800000.
    unsigned word;
    std::memcpy(&word, &value, 4);
    out.writeWord(word);
}

}  // namespace

LevelFolder::LevelFolder() { mirror(fs::path(DUSKWEND_RUN_DIR) / "data", path() / "data"); }

void LevelFolder::writeScene(const std::string& name, const std::string& xml) const {
    write("data/scenes/" + name + ".xml", xml);
}

void LevelFolder::writePlateMesh(const std::string& relativePath, float h) const {
    const fs::path file = path() / "data/meshes" / relativePath;
    fs::create_directories(file.parent_path());
    CFileDataSaver out(file.string());
    const unsigned header[12] = {MeshMagic, 4, 2, 4, VertexPositionNormalTex, 32, 2, 4, 6, 0, 1, MeshMagic};
    for (unsigned word : header) out.writeWord(word);
    out.writeWord(0);  // first index
    out.writeWord(6);  // index count
    out.writeWord(0);  // no bones
    // Counter-clockwise seen from above, the side the game's culling keeps.
    const float corners[4][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
    for (const auto& corner : corners) {
        // Position, upward normal, then texture coordinates from the sign: for h = 1 the corner
        // (-1, 1) gets (0, 1).
        for (float value : {corner[0], 0.0f, corner[1], 0.0f, 1.0f, 0.0f, corner[0] > 0 ? 1.0f : 0.0f,
                            corner[1] > 0 ? 1.0f : 0.0f})
            writeFloat(out, value);
    }
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    out.write(indices, sizeof indices);
    out.writeWord(MeshMagic);
}

void LevelFolder::writeSolidTexture(const std::string& relativePath, uint32_t argb) const {
    const fs::path file = path() / "data/textures" / relativePath;
    fs::create_directories(file.parent_path());
    unsigned char header[18] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = 4;
    header[14] = 4;
    header[16] = 32;
    header[17] = 8 | 0x20;  // eight alpha bits, rows top first
    std::ofstream image(file, std::ios::binary);
    image.write(reinterpret_cast<const char*>(header), sizeof header);
    // TGA stores blue first: 0xFF102030 goes out as the bytes 30 20 10 FF.
    const unsigned char bgra[4] = {static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 8),
                                   static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 24)};
    for (int i = 0; i < 16; ++i) image.write(reinterpret_cast<const char*>(bgra), 4);
}
