/*
 * Walks a skeleton, animation or mesh file field by field and answers with the first thing found
 * wrong. Each check runs a ByteReader over the caller's bytes, so the order of its reads must
 * follow the file's layout exactly. The skeleton comes first, because the bone count it gives is
 * the limit for bone indexes in the other two checks. Counts are compared with the bytes left
 * before anything is sized or looped by them.
 */
#include "graphics/character/CalFileCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Little-endian reads that never pass the end of the data.
class ByteReader {
public:
    // Keeps a pointer to the caller's bytes without copying them, so they must stay alive and
    // unchanged while the reader is used.
    ByteReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - position_; }
    bool skip(size_t bytes) {
        // The position never passes the size, so remaining cannot wrap below zero, and the request
        // is compared before it is added.
        if (bytes > remaining()) return false;
        position_ += bytes;
        return true;
    }
    bool readInt(int& value) {
        if (remaining() < 4) return false;
        // Built byte by byte, the value depends on neither the machine's byte order nor its
        // alignment: 2C 01 00 00 reads as 300. The copy below keeps the bit pattern, so FF FF FF
        // FF comes out as -1.
        uint32_t word = uint32_t(data_[position_]) | uint32_t(data_[position_ + 1]) << 8 |
                        uint32_t(data_[position_ + 2]) << 16 | uint32_t(data_[position_ + 3]) << 24;
        position_ += 4;
        std::memcpy(&value, &word, 4);
        return true;
    }
    bool readFloat(float& value) {
        int bits;
        if (!readInt(bits)) return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    // Taking an array of exactly four characters lets the closing zero of the magic be compared as
    // well. The position moves only on a match.
    bool readMagic(const char (&magic)[4]) {
        if (remaining() < 4 || std::memcmp(data_ + position_, magic, 4) != 0) return false;
        position_ += 4;
        return true;
    }
    // A string as the library stores it: a length, then that many bytes holding a terminator.
    bool readString() {
        int length;
        // The length includes the terminator, so an empty name is stored with length 1 and a
        // length of 0 is refused. The sign is tested before the conversion to size_t, which would
        // turn a negative length into a huge one.
        if (!readInt(length) || length < 1 || size_t(length) > remaining()) return false;
        bool terminated = std::memchr(data_ + position_, 0, size_t(length)) != nullptr;
        position_ += size_t(length);
        return terminated;
    }
    // A count of records of at least recordBytes bytes each that all fit in what remains.
    bool readCount(int& count, size_t recordBytes) {
        // Dividing the bytes left avoids the overflow that multiplying the count could cause. With
        // 100 bytes left and records of 40, a count of 2 passes and 3 fails.
        return readInt(count) && count >= 0 && (recordBytes == 0 || size_t(count) <= remaining() / recordBytes);
    }

private:
    const unsigned char* data_;
    size_t size_;
    size_t position_ = 0;
};

// Both ends of the version range are accepted.
bool readVersion(ByteReader& in) {
    int version;
    return in.readInt(version) && version >= calEarliestFileVersion && version <= calCurrentFileVersion;
}

// The links of one bone as the file states them; parent is -1 for a root. The two directions are
// stored separately in the file, so they can disagree until checkBoneTree has compared them.
struct BoneLinks {
    int parent;
    std::vector<int> children;
};

// Each bone reached once, from the roots down its children, and each child names its parent.
std::string checkBoneTree(const std::vector<BoneLinks>& bones) {
    // Parent and child indexes must already be inside the list, because they are used here
    // unchecked. The walk keeps its own stack, so a long chain of bones does not deepen the call
    // stack.
    std::vector<bool> reached(bones.size(), false);
    std::vector<int> pending;
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].parent == -1) pending.push_back(int(i));
    if (pending.empty()) return "the skeleton has no root bone";
    while (!pending.empty()) {
        int bone = pending.back();
        pending.pop_back();
        // A child listed twice by its parent is pushed twice and caught here on the second visit.
        if (reached[size_t(bone)]) return "bone " + std::to_string(bone) + " is reached twice";
        reached[size_t(bone)] = true;
        for (int child : bones[size_t(bone)].children) {
            // This also refuses a root listed as a child, since its parent is -1.
            if (bones[size_t(child)].parent != bone)
                return "bone " + std::to_string(child) + " is a child of bone " + std::to_string(bone) +
                       " but names another parent";
            pending.push_back(child);
        }
    }
    // What is left over is a bone that its parent does not list, or a closed ring: bones 1 and 2
    // that name each other as parent and child agree with one another but no root leads to them.
    for (size_t i = 0; i < bones.size(); ++i)
        if (!reached[i]) return "bone " + std::to_string(i) + " hangs below no root";
    return "";
}

}  // namespace

std::string checkCalSkeleton(const unsigned char* data, size_t size, int* boneCount) {
    ByteReader in(data, size);
    if (!in.readMagic({'C', 'S', 'F', '\0'})) return "not a skeleton file";
    if (!readVersion(in)) return "unsupported file version";
    // Name length and terminator, 14 floats, parent, child count.
    constexpr size_t smallestBone = 4 + 1 + 14 * 4 + 4 + 4;
    int count;
    // The smallest bone takes 69 bytes, so 1000 bytes left allow at most 14 bones. This bounds the
    // vector allocated next.
    if (!in.readCount(count, smallestBone) || count == 0) return "bad bone count";
    std::vector<BoneLinks> bones(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string where = "bone " + std::to_string(i) + ": ";
        if (!in.readString()) return where + "bad name";
        if (!in.skip(14 * 4)) return where + "truncated";
        int parent, children;
        if (!in.readInt(parent)) return where + "truncated";
        // Links may point forward to bones not read yet, so they are compared with the count only;
        // whether they agree is checked once every bone is in.
        if (parent < -1 || parent >= count || parent == i) return where + "parent outside the skeleton";
        if (!in.readCount(children, 4)) return where + "bad child count";
        bones[size_t(i)].parent = parent;
        for (int c = 0; c < children; ++c) {
            int child;
            if (!in.readInt(child)) return where + "truncated";
            if (child < 0 || child >= count || child == i) return where + "child outside the skeleton";
            bones[size_t(i)].children.push_back(child);
        }
    }
    std::string tree = checkBoneTree(bones);
    if (!tree.empty()) return tree;
    // Written only when the whole file has passed; a caller that does not need the count may pass
    // null.
    if (boneCount) *boneCount = count;
    return "";
}

std::string checkCalAnimation(const unsigned char* data, size_t size, int boneCount) {
    ByteReader in(data, size);
    if (!in.readMagic({'C', 'A', 'F', '\0'})) return "not an animation file";
    int version;
    if (!in.readInt(version)) return "truncated";
    // Every keyframe of the versions the library reads holds the bone's translation, so every
    // track carries its own. Later versions may mark a track as carrying none (the bone keeps
    // its core translation): the library cannot read them, so that mark cannot be honoured.
    if (version > calCurrentFileVersion)
        return "file version " + std::to_string(version) + " is newer than the animation library reads (" +
               std::to_string(calEarliestFileVersion) + " to " + std::to_string(calCurrentFileVersion) +
               "); its tracks may carry no translation of their own, which cannot be honoured";
    if (version < calEarliestFileVersion) return "unsupported file version";
    float duration;
    if (!in.readFloat(duration)) return "truncated";
    // The finite test is needed because a NaN would pass the comparison with zero.
    if (!std::isfinite(duration) || duration <= 0.0f) return "bad duration";
    constexpr size_t keyframeBytes = 8 * 4;
    int tracks;
    // The smallest track is 40 bytes: a bone index, a keyframe count and one keyframe of eight
    // 4-byte values.
    if (!in.readCount(tracks, 8 + keyframeBytes)) return "bad track count";
    for (int t = 0; t < tracks; ++t) {
        std::string where = "track " + std::to_string(t) + ": ";
        int bone, keyframes;
        if (!in.readInt(bone)) return where + "truncated";
        if (bone < 0 || bone >= boneCount) return where + "bone outside the skeleton";
        if (!in.readCount(keyframes, keyframeBytes) || keyframes == 0) return where + "bad keyframe count";
        // The count was just checked against the bytes left, so the product cannot overflow, and
        // the skip ends at the next track's bone index.
        if (!in.skip(size_t(keyframes) * keyframeBytes)) return where + "truncated";
    }
    return "";
}

std::string checkCalMesh(const unsigned char* data, size_t size, int boneCount) {
    ByteReader in(data, size);
    if (!in.readMagic({'C', 'M', 'F', '\0'})) return "not a mesh file";
    if (!readVersion(in)) return "unsupported file version";
    int submeshes;
    // A submesh takes at least its six header integers, which are 24 bytes.
    if (!in.readCount(submeshes, 6 * 4)) return "bad submesh count";
    for (int s = 0; s < submeshes; ++s) {
        std::string where = "submesh " + std::to_string(s) + ": ";
        int material, vertices, faces, lods, springs, maps;
        if (!in.readInt(material) || !in.readInt(vertices) || !in.readInt(faces) || !in.readInt(lods) ||
            !in.readInt(springs) || !in.readInt(maps))
            return where + "truncated";
        // The signs are settled before the counts are converted to unsigned types below, where a
        // negative one would become huge.
        if (vertices < 0 || faces < 0 || lods < 0 || springs < 0 || maps < 0) return where + "negative count";
        // The library makes room for every texture coordinate set before it reads a vertex.
        if (uint64_t(maps) > in.remaining() / 8 + 16) return where + "more texture coordinate sets than bytes";
        // Position, normal, collapse id and count, the texture coordinates and the influence count.
        uint64_t vertexBytes = 6 * 4 + 2 * 4 + uint64_t(maps) * 8 + 4 + (springs > 0 ? 4 : 0);
        // With one texture coordinate set and no springs a vertex takes at least 24 + 8 + 8 + 4 =
        // 44 bytes, so 10 vertices need 440. Influences come on top and are checked vertex by
        // vertex.
        if (uint64_t(vertices) * vertexBytes > in.remaining()) return where + "more vertices than bytes";
        if (lods > vertices) return where + "more collapses than vertices";
        for (int v = 0; v < vertices; ++v) {
            std::string vertex = where + "vertex " + std::to_string(v) + ": ";
            int collapse, collapseFaces, influences;
            if (!in.skip(6 * 4) || !in.readInt(collapse) || !in.readInt(collapseFaces)) return vertex + "truncated";
            // A collapse id of -1 is accepted besides the indexes of the submesh's own vertices.
            if (collapse < -1 || collapse >= vertices) return vertex + "collapses outside the submesh";
            if (collapseFaces < 0 || collapseFaces > faces) return vertex + "bad collapse face count";
            if (!in.skip(size_t(maps) * 8)) return vertex + "truncated";
            // Each influence is a bone index and another 4 bytes.
            if (!in.readCount(influences, 8)) return vertex + "bad influence count";
            for (int i = 0; i < influences; ++i) {
                int bone;
                if (!in.readInt(bone) || !in.skip(4)) return vertex + "truncated";
                if (bone < 0 || bone >= boneCount) return vertex + "influence on a bone outside the skeleton";
            }
            // Vertices hold this extra value only in a submesh with springs; reading it in the
            // wrong case would shift every later field by 4 bytes.
            if (springs > 0 && !in.skip(4)) return vertex + "truncated";
        }
        // A spring takes 16 bytes: two vertex indexes and 8 bytes that are skipped. The 64-bit
        // product cannot overflow for any int count.
        if (uint64_t(springs) * 16 > in.remaining()) return where + "more springs than bytes";
        for (int sp = 0; sp < springs; ++sp) {
            int a, b;
            if (!in.readInt(a) || !in.readInt(b) || !in.skip(8)) return where + "truncated";
            if (a < 0 || a >= vertices || b < 0 || b >= vertices) return where + "spring outside the submesh";
        }
        // A face is three 4-byte vertex indexes.
        if (uint64_t(faces) * 12 > in.remaining()) return where + "more faces than bytes";
        for (int f = 0; f < faces; ++f)
            for (int corner = 0; corner < 3; ++corner) {
                int index;
                if (!in.readInt(index)) return where + "truncated";
                if (index < 0 || index >= vertices) return where + "face outside the submesh";
            }
    }
    return "";
}

// Binary mode keeps the bytes as stored. When the file does not open, the caller's vector is left
// as it was; an empty file gives an empty vector and true, and the checks then refuse it for its
// missing magic.
bool readWholeFile(const std::string& fileName, std::vector<unsigned char>& bytes) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}
