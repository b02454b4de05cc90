#pragma once
// Builds the static meshes of the levels out of simple solids, group by group, and writes them
// as ".mesh" files of vertex type 1011: position, normal, a texture coordinate tiled in world
// units, a second one spread once over the mesh's ground plan (for masks and baked light), and
// the tangent with its handedness in the third.
//
// Faces wind counter-clockwise seen from the side their normal points to.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/mesh/DataSaver.h"

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
struct Vec2 {
    float x = 0, y = 0;
};

class MeshBuilder {
public:
    struct Vertex {
        Vec3 position, normal;
        float u = 0, v = 0;
        float planU = 0, planV = 0;
        float tangent[4] = {1, 0, 0, 1};
    };

    // Shapes added after this go into a new mesh group (one material each).
    void beginGroup();
    // How many texture repeats one world unit gets; for the shapes added next.
    void setTiling(float repeatsPerUnit) { tiling = repeatsPerUnit; }

    // A flat convex polygon, corners counter-clockwise seen from the front.
    void addPolygon(const std::vector<Vec3>& corners);
    void addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) { addPolygon({a, b, c, d}); }
    // An upright rectangle facing +z, its bottom edge centred on the origin, with the whole
    // texture spread over it once (left to right, top to bottom) whatever the tiling: a picture.
    void addPicture(float width, float height);
    // A flat quad, corners counter-clockwise seen from the front starting at the bottom left,
    // with the whole texture spread over it once, as on a picture.
    void addPictureQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
    // An axis-aligned box; without a bottom face when it stands on something.
    void addBox(Vec3 min, Vec3 max, bool bottom = false);
    // A flat grid at height y over the rectangle, cells x cells.
    void addGround(float x0, float z0, float x1, float z1, float y, int cells);
    // A vertical wall along a closed ground plan (counter-clockwise seen from above), facing out
    // or in; smooth shades it as a curved surface.
    void addRingWall(const std::vector<Vec2>& plan, float y0, float y1, bool outward, bool smooth);
    // The flat band between two plans of the same corner count, facing up.
    void addRingTop(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, float y);
    // A polygon of the plan at height y, facing up or down.
    void addPlanCap(const std::vector<Vec2>& plan, float y, bool up);
    // A prism: a convex profile in the xy plane (counter-clockwise seen from +z) pushed from
    // z0 to z1, with both ends closed.
    void addExtrusion(const std::vector<Vec2>& profile, float z0, float z1);
    // A gable roof over the rectangle, ridge along x at ridgeY, eaves at eaveY; the gable
    // triangles go into gableGroup (the walls' material) when it is not negative.
    void addGableRoof(float x0, float z0, float x1, float z1, float eaveY, float ridgeY, int gableGroup);

    // The corners of a regular polygon around (cx, cz), counter-clockwise seen from above.
    static std::vector<Vec2> circle(float cx, float cz, float radius, int corners, float turn = 0);

    // Writes the mesh (header, groups, vertices, 16-bit indices, trailer). False, writing
    // nothing, when the saver is not valid, the mesh outgrows 16-bit indices or a shape came
    // out facing the wrong way (see problems()).
    bool write(CDataSaver& out) const;
    // What is wrong with the shapes added so far: a face turned toward the inside of its solid,
    // or a triangle wound against its normals. Empty when all is well.
    std::string problems() const;

    const std::vector<Vertex>& getVertices() const { return vertices; }
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;

private:
    struct Group {
        std::vector<uint32_t> indices;
    };
    Group& group();
    uint32_t addVertex(const Vertex& vertex);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Texture coordinates and tangent from the face's own axes (u along the first edge, v down
    // the face).
    Vertex faceVertex(Vec3 position, Vec3 normal, Vec3 uAxis, Vec3 vAxis) const;
    // Checks that the vertices added since `first` face away from (or, for inner faces, toward)
    // a point inside the shape.
    void expectFacing(size_t first, Vec3 inside, bool away);

    std::vector<Vertex> vertices;
    std::vector<Group> groups;
    // Groups in the order they were begun; a triangle goes to the group current when added.
    int current = -1;
    float tiling = 0.5f;
    std::string faults;
};
