/*
 * Loads meshes into GPU buffers, draws them whole or by group, and carries their bytes across a
 * device reset. CMesh::load hands readMesh a sink, which creates and locks the buffers once the
 * header and group records have been checked, so the bytes go straight into them. Both draw paths
 * take the stride, vertex format and primitive type from the stored header. Every mesh is listed
 * from construction to destruction, which is how the static release and restore calls find it.
 * Release has to come before the device reset and restore after it, because the one copies the
 * bytes out and the other copies them back.
 */
#include "graphics/mesh/Mesh.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/Application.h"
#include "core/DebugOutput.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/MeshReader.h"
#include "platform/gfx/Effect.h"

namespace gfx = platform::gfx;

namespace {

// Every mesh alive, for the device reset. Never destroyed: meshes owned by caches that the
// runtime destroys at exit still take themselves off it then, whichever goes first.
std::set<CMesh*>& liveMeshes() {
    static auto* meshes = new std::set<CMesh*>;
    return *meshes;
}

// The one skinned declaration, made on the first skinned mesh of a device and kept.
gfx::VertexDeclaration* skinnedDeclaration() {
    static gfx::Device* owner = nullptr;
    static gfx::VertexDeclaration* declaration = nullptr;
    // A declaration is tied to the device that made it, so a different device calls for a new one.
    // A creation that failed left null here and is tried again on the next call.
    if (owner != application.device || !declaration) {
        declaration = nullptr;
        owner = application.device;
        // The offsets are running sums of the element sizes: 12 + 4 + 4 + 8 + 12 + 16 gives 56
        // bytes, the size the format table lists for VertexSkinned. A change to one element has to
        // be carried through to the offsets after it and to that table.
        const gfx::VertexElement elements[] = {
            {0, 0, gfx::DeclFloat3, gfx::DeclMethodDefault, gfx::DeclUsagePosition, 0},
            {0, 12, gfx::DeclUByte4N, gfx::DeclMethodDefault, gfx::DeclUsageBlendWeight, 0},
            {0, 16, gfx::DeclUByte4, gfx::DeclMethodDefault, gfx::DeclUsageBlendIndices, 0},
            {0, 20, gfx::DeclFloat2, gfx::DeclMethodDefault, gfx::DeclUsageTexCoord, 0},
            {0, 28, gfx::DeclFloat3, gfx::DeclMethodDefault, gfx::DeclUsageNormal, 0},
            {0, 40, gfx::DeclFloat4, gfx::DeclMethodDefault, gfx::DeclUsageTexCoord, 1},
            gfx::declEnd(),
        };
        if (owner) owner->createVertexDeclaration(elements, &declaration);
    }
    return declaration;
}

}  // namespace

CMesh::CMesh() { liveMeshes().insert(this); }

// Gives back only the two buffers; the declaration is shared between the skinned meshes and must
// not be released here.
CMesh::~CMesh() {
    liveMeshes().erase(this);
    if (vertexBuffer) vertexBuffer->release();
    if (indexBuffer) indexBuffer->release();
}

bool CMesh::load(CDataProvider& in) {
    // The flags record which locks succeeded, so that done() unlocks exactly those, also when
    // reading stops halfway.
    struct Sink : MeshByteSink {
        CMesh& mesh;
        bool vertexLocked = false, indexLocked = false;
        explicit Sink(CMesh& m) : mesh(m) {}
        void* vertexSpace(const MeshHeader& read, size_t) override {
            // The result needs no null check, because readMesh turns away an unknown vertex type
            // before it asks for space.
            const MeshVertexFormat* format = findMeshVertexFormat(read.vertexType);
            mesh.header = read;
            mesh.fvf = format->fvf;
            mesh.declaration = read.vertexType == VertexSkinned ? skinnedDeclaration() : nullptr;
            // createBuffers takes its sizes and fvf from the mesh, so the fields above have to be
            // set first.
            if (!mesh.createBuffers()) return nullptr;
            void* data = nullptr;
            vertexLocked = gfx::succeeded(mesh.vertexBuffer->lock(0, 0, &data, 0));
            return vertexLocked ? data : nullptr;
        }
        void* indexSpace(const MeshHeader&, size_t) override {
            void* data = nullptr;
            indexLocked = mesh.indexBuffer && gfx::succeeded(mesh.indexBuffer->lock(0, 0, &data, 0));
            return indexLocked ? data : nullptr;
        }
        void done() override {
            if (vertexLocked) mesh.vertexBuffer->unlock();
            if (indexLocked) mesh.indexBuffer->unlock();
            // With the flags cleared, a second done() unlocks nothing.
            vertexLocked = indexLocked = false;
        }
    } sink(*this);
    std::string message;
    MeshReadResult result = readMesh(in, header, groups, sink, message);
    if (!message.empty()) debugPrintf("%s", message.c_str());
    // In both cases the bytes are in the buffers and have passed their checks. After a bad trailer
    // the buffers stay, but loaded is false, so load reports failure and restoreBuffers passes
    // this mesh over.
    if (result == MeshReadResult::Ok || result == MeshReadResult::BadTrailer) {
        loaded = result == MeshReadResult::Ok;
        return loaded;
    }
    // A read can fail after buffers were made, for instance when an index lies outside the
    // vertices or when the index buffer could not be created after the vertex buffer was. The
    // pointers are set to null so that the destructor does not release them a second time.
    if (vertexBuffer) vertexBuffer->release();
    if (indexBuffer) indexBuffer->release();
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    return false;
}

bool CMesh::createBuffers() {
    gfx::Device* device = application.device;
    if (!device) return false;
    if (gfx::failed(device->createVertexBuffer(header.vertexCount * header.stride, 0, fvf, gfx::PoolDefault,
                                               &vertexBuffer, nullptr)))
        return false;
    // A mesh without indices gets no index buffer, and the draw calls tell the two kinds apart by
    // that null pointer.
    if (header.indexCount &&
        gfx::failed(device->createIndexBuffer(header.indexCount * meshIndexBytes(header), 0,
                                              header.indexSize == 2 ? gfx::FormatIndex16 : gfx::FormatIndex32,
                                              gfx::PoolDefault, &indexBuffer, nullptr)))
        return false;
    return true;
}

void CMesh::render() {
    gfx::Device* device = application.device;
    if (!device || !vertexBuffer) return;
    device->setStreamSource(0, vertexBuffer, 0, header.stride);
    // Skinned vertices have an fvf of 0 in the format table, so a declaration describes them; the
    // other types go by their fvf.
    if (declaration) device->setVertexDeclaration(declaration);
    else device->setFVF(fvf);
    auto type = gfx::PrimitiveType(header.primitiveType);
    if (!indexBuffer) {
        device->drawPrimitive(type, 0, header.primitiveCount);
    } else {
        device->setIndices(indexBuffer);
        device->drawIndexedPrimitive(type, 0, 0, header.vertexCount, 0, header.primitiveCount);
    }
}

void CMesh::renderGroup(int group) {
    // This comes before the checks, so pending parameters are committed even when the group turns
    // out not to be drawable.
    if (application.effect) application.effect->commitChanges();
    gfx::Device* device = application.device;
    if (!device || !vertexBuffer || group < 0 || size_t(group) >= groups.size()) return;
    const MeshGroup& g = groups[size_t(group)];
    device->setStreamSource(0, vertexBuffer, 0, header.stride);
    if (declaration) device->setVertexDeclaration(declaration);
    else device->setFVF(fvf);
    auto type = gfx::PrimitiveType(header.primitiveType);
    // The group's index count stands for as many primitives as its primitive type makes of it.
    unsigned primitives = primitivesForVertices(header.primitiveType, g.indexCount);
    if (!indexBuffer) {
        // Without indices a group's range counts vertices, so firstIndex is the first vertex to
        // draw.
        device->drawPrimitive(type, g.firstIndex, primitives);
    } else {
        device->setIndices(indexBuffer);
        // Indices count from the start of the vertex buffer in every group; a group only moves the
        // starting place in the index buffer. In a triangle list, firstIndex 6 with indexCount 9
        // draws 3 triangles from indices 6 to 14.
        device->drawIndexedPrimitive(type, 0, 0, header.vertexCount, g.firstIndex, primitives);
    }
}

// The pointer is good only until the next release or restore, which moves the bytes between the
// buffer and the kept copy. Null means that there are no bytes in either place.
const unsigned char* CMesh::getVertexData() const {
    if (vertexBuffer) return vertexBuffer->bytes();
    return keptVertices.empty() ? nullptr : keptVertices.data();
}

const unsigned char* CMesh::getIndexData() const {
    if (indexBuffer) return indexBuffer->bytes();
    return keptIndices.empty() ? nullptr : keptIndices.data();
}

// The bytes belong to the buffer, so they are copied before it is released. Calling this twice is
// harmless: the second call finds null pointers and leaves the kept copies as they are.
void CMesh::releaseBuffers() {
    if (vertexBuffer) {
        keptVertices.assign(vertexBuffer->bytes(), vertexBuffer->bytes() + vertexBuffer->length());
        vertexBuffer->release();
        vertexBuffer = nullptr;
    }
    if (indexBuffer) {
        keptIndices.assign(indexBuffer->bytes(), indexBuffer->bytes() + indexBuffer->length());
        indexBuffer->release();
        indexBuffer = nullptr;
    }
}

bool CMesh::restoreBuffers() {
    // A mesh that never loaded fully, still has its buffer or kept no bytes needs no work, and
    // that counts as success.
    if (!loaded || vertexBuffer || keptVertices.empty()) return true;
    if (!createBuffers()) return false;
    void* data = nullptr;
    if (gfx::succeeded(vertexBuffer->lock(0, 0, &data, 0))) {
        // The header has not changed since the release, so the new buffer is created with the same
        // size and the kept bytes fit it.
        std::copy(keptVertices.begin(), keptVertices.end(), static_cast<unsigned char*>(data));
        vertexBuffer->unlock();
    }
    if (indexBuffer && gfx::succeeded(indexBuffer->lock(0, 0, &data, 0))) {
        std::copy(keptIndices.begin(), keptIndices.end(), static_cast<unsigned char*>(data));
        indexBuffer->unlock();
    }
    // Clearing alone would keep the capacity, leaving a second copy's worth of memory allocated
    // beside the buffers.
    keptVertices.clear();
    keptVertices.shrink_to_fit();
    keptIndices.clear();
    keptIndices.shrink_to_fit();
    return true;
}

void CMesh::releaseAllBuffers() {
    for (CMesh* mesh : liveMeshes()) mesh->releaseBuffers();
}

bool CMesh::restoreAllBuffers() {
    bool ok = true;
    // The call stands before "&& ok" so that one failure does not stop the remaining meshes from
    // being restored.
    for (CMesh* mesh : liveMeshes()) ok = mesh->restoreBuffers() && ok;
    return ok;
}

void writeParticleQuadMesh(CDataSaver& out) {
    // The words follow the order of MeshHeader: 2 triangles need 2 * 3 = 6 indices, and the stride
    // of 20 is five floats. The whole stream is 48 header, 12 group, 80 vertex, 12 index and 4
    // trailer bytes, 156 in all.
    const unsigned header[12] = {MeshMagic, 4, 2, 4, VertexPositionTex, 20, 2, 4, 6, 0, 1, MeshMagic};
    for (unsigned word : header) out.writeWord(word);
    out.writeWord(0);  // first index
    out.writeWord(6);  // index count
    out.writeWord(0);  // bone count
    // Each row is x, y, z, u, v. The v coordinate runs against y, so the upper edge (y = 1) has v
    // = 0.
    const float vertices[4][5] = {{0, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {1, 0, 0, 1, 1}, {0, 0, 0, 0, 1}};
    for (const auto& vertex : vertices)
        for (float value : vertex) {
            unsigned word;
            static_assert(sizeof word == sizeof value, "floats are written as words");
            // Copies the bit pattern; a plain conversion would write 1.0f as the integer 1.
            std::memcpy(&word, &value, 4);
            out.writeWord(word);
        }
    // Two triangles share the diagonal from vertex 0 to vertex 2.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (uint16_t index : indices) {
        unsigned char bytes[2] = {static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8)};
        out.write(bytes, 2);
    }
    out.writeWord(MeshMagic);
}
