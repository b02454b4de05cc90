// Feeds arbitrary bytes to the ".mesh" reader: it must reject or accept them without reading
// past the data, and an accepted mesh must be consistent with what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/mesh/MeshReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemoryDataProvider in(data, size, "fuzz.mesh");
    MeshHeader header;
    std::vector<MeshGroup> groups;
    MemoryMeshSink sink;
    std::string message;
    if (readMesh(in, header, groups, sink, message) != MeshReadResult::Ok) return 0;
    // What was accepted agrees with itself: sizes within the file, groups and indices in range.
    if (uint64_t(header.vertexCount) * header.stride != sink.vertices.size()) std::abort();
    if (uint64_t(header.indexCount) * meshIndexBytes(header) != sink.indices.size()) std::abort();
    if (!checkMeshContents(header, groups, sink.indices.empty() ? nullptr : sink.indices.data()).empty()) std::abort();
    if (sink.vertices.size() + sink.indices.size() > size) std::abort();
    return 0;
}
