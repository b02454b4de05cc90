#pragma once
// Reads a ".mesh" stream: header, groups, vertex and index bytes and trailer, checking every
// count against the vertex type and the bytes the stream holds before anything is read or made.
// Where the bytes go is up to the caller, so a GPU mesh reads them straight into its buffers.
#include <string>
#include <vector>

#include "graphics/mesh/DataProvider.h"
#include "graphics/mesh/MeshFormat.h"

// The space a reader fills: asked for once the header and groups have passed their checks.
class MeshByteSink {
public:
    virtual ~MeshByteSink() = default;
    // Room for the vertex bytes and (when the mesh has indices) the index bytes; null when none
    // can be had.
    virtual void* vertexSpace(const MeshHeader& header, size_t bytes) = 0;
    virtual void* indexSpace(const MeshHeader& header, size_t bytes) = 0;
    // Called after the bytes were read (or the read failed), so locks can be let go.
    virtual void done() {}
};

enum class MeshReadResult {
    Ok,
    BadHeader,      // "Header of mesh %s is invalid\n"
    BadVertexType,  // "Invalid vertex type %d\n"
    Invalid,        // the message says why
    NoSpace,        // the sink had no room: no message
    BadTrailer,     // no message
};

// On anything but Ok, `message` holds the text for the debugger output (empty for the silent
// failures).
MeshReadResult readMesh(CDataProvider& in, MeshHeader& header, std::vector<MeshGroup>& groups, MeshByteSink& sink,
                        std::string& message);

// A sink that keeps the bytes in memory.
class MemoryMeshSink : public MeshByteSink {
public:
    void* vertexSpace(const MeshHeader&, size_t bytes) override {
        vertices.resize(bytes);
        return vertices.data();
    }
    void* indexSpace(const MeshHeader&, size_t bytes) override {
        indices.resize(bytes);
        return indices.data();
    }
    std::vector<unsigned char> vertices, indices;
};
