/*
 * Parses a mesh stream from front to back, checking each count before memory is sized by it.
 * readMesh takes the header and makes sure the rest comes from a stream that knows its remaining
 * size, buffering it if need be. readBody then reads the groups, asks the sink for space, fills it
 * and checks the contents. Once the sink has been asked for space, every way out passes through
 * its done(), so locks are let go on failure too.
 */
#include "graphics/mesh/MeshReader.h"

#include <cstdint>
#include <cstdio>

namespace {

// A short read counts as failure; the buffer may then be partly filled.
bool readExactly(CDataProvider& in, void* buffer, size_t size) { return in.read(buffer, size) == size; }

MeshReadResult invalid(std::string& message, const char* name, const std::string& why) {
    message = std::string("Mesh ") + name + " is invalid: " + why + "\n";
    return MeshReadResult::Invalid;
}

// The bytes of a stream that cannot tell its size, read whole (up to more than any mesh's counts
// could describe), so that its counts are checked against what it really holds.
std::vector<unsigned char> readRest(CDataProvider& in) {
    constexpr size_t chunk = 64 * 1024;
    constexpr uint64_t most = (1ull << 32) + (1ull << 24);
    std::vector<unsigned char> bytes;
    // Each round grows the array by a chunk and cuts it back to what arrived. A stream of exactly
    // two chunks takes a third read, which gets nothing and ends the loop.
    while (bytes.size() < most) {
        size_t at = bytes.size();
        bytes.resize(at + chunk);
        size_t got = in.read(bytes.data() + at, chunk);
        bytes.resize(at + got);
        if (got < chunk) break;
    }
    return bytes;
}

MeshReadResult readBody(CDataProvider& in, MeshHeader& header, std::vector<MeshGroup>& groups, MeshByteSink& sink,
                        std::string& message);

}  // namespace

MeshReadResult readMesh(CDataProvider& in, MeshHeader& header, std::vector<MeshGroup>& groups, MeshByteSink& sink,
                        std::string& message) {
    message.clear();
    const char* name = in.getName();
    // The struct is filled directly from the stream, so its field order is the file format.
    // Versions below 3 are refused, and the header may already be overwritten when this fails.
    if (!in.isValid() || !readExactly(in, &header, sizeof header) || header.magic != MeshMagic || header.version < 3 ||
        header.magic2 != MeshMagic) {
        message = std::string("Header of mesh ") + name + " is invalid\n";
        return MeshReadResult::BadHeader;
    }
    // A negative remaining() means that the size is unknown.
    if (in.remaining() < 0) {
        std::vector<unsigned char> rest = readRest(in);
        // The name is passed on so that messages still name the original stream; rest stays in
        // scope until readBody has returned.
        CMemoryDataProvider held(rest.data(), rest.size(), name);
        return readBody(held, header, groups, sink, message);
    }
    return readBody(in, header, groups, sink, message);
}

namespace {

// Everything after the header, from a stream that tells how many bytes it has left.
MeshReadResult readBody(CDataProvider& in, MeshHeader& header, std::vector<MeshGroup>& groups, MeshByteSink& sink,
                        std::string& message) {
    const char* name = in.getName();
    long long available = in.remaining();
    // From version 4 a group record has a third word, its bone count. 100 groups therefore need at
    // least 1200 bytes, against 800 in version 3.
    uint64_t minimumGroupBytes = header.version > 3 ? 12 : 8;
    // Tested before the assignment below, so a corrupt count cannot ask for a huge array; the
    // fixed cap holds whatever the stream's size.
    if ((available >= 0 && uint64_t(header.groupCount) * minimumGroupBytes > uint64_t(available)) ||
        header.groupCount > (1u << 20))
        return invalid(message, name, "more groups than the file holds");
    groups.assign(header.groupCount, MeshGroup{});
    for (MeshGroup& group : groups) {
        uint32_t words[2];
        if (!readExactly(in, words, sizeof words)) return invalid(message, name, "truncated groups");
        group.firstIndex = words[0];
        group.indexCount = words[1];
        if (header.version > 3) {
            uint32_t boneCount = 0;
            if (!readExactly(in, &boneCount, 4)) return invalid(message, name, "truncated groups");
            // Asked anew for each group, because the records before it have used up part of the
            // stream.
            long long left = in.remaining();
            if ((left >= 0 && uint64_t(boneCount) * 4 > uint64_t(left)) || boneCount > (1u << 20))
                return invalid(message, name, "more bones than the file holds");
            group.bones.resize(boneCount);
            if (boneCount && !readExactly(in, group.bones.data(), size_t(boneCount) * 4))
                return invalid(message, name, "truncated bone list");
        }
    }

    // checkMeshHeader would refuse the type as well, but testing it here gives this case its own
    // result and message.
    if (!findMeshVertexFormat(header.vertexType)) {
        char text[64];
        std::snprintf(text, sizeof text, "Invalid vertex type %d\n", int(header.vertexType));
        message = text;
        return MeshReadResult::BadVertexType;
    }
    // The stream now stands just behind the group records, which is where checkMeshHeader expects
    // its available bytes to be counted from.
    std::string problem = checkMeshHeader(header, in.remaining());
    if (!problem.empty()) return invalid(message, name, problem);

    size_t vertexBytes = size_t(header.vertexCount) * header.stride;
    void* vertices = sink.vertexSpace(header, vertexBytes);
    if (!vertices) {
        sink.done();
        return MeshReadResult::NoSpace;
    }
    void* indices = nullptr;
    // Without indices the sink is not asked for index space, and the null pointer skips both the
    // read and the index check further on.
    if (header.indexCount) {
        indices = sink.indexSpace(header, size_t(header.indexCount) * meshIndexBytes(header));
        if (!indices) {
            sink.done();
            return MeshReadResult::NoSpace;
        }
    }
    bool complete = readExactly(in, vertices, vertexBytes);
    if (complete && indices) complete = readExactly(in, indices, size_t(header.indexCount) * meshIndexBytes(header));
    // The indices are checked before done(), because the sink may unlock the memory they lie in.
    problem = complete ? checkMeshContents(header, groups, indices) : "truncated vertex or index data";
    sink.done();
    if (!problem.empty()) return invalid(message, name, problem);

    uint32_t trailer = 0;
    // By now the data has been delivered and checked, so a sink may hold a usable mesh even though
    // the result is BadTrailer.
    if (!readExactly(in, &trailer, 4) || trailer != MeshMagic) return MeshReadResult::BadTrailer;
    return MeshReadResult::Ok;
}

}  // namespace
