/*
 * Turns simple solids into one shared vertex array plus a triangle index list for each group, then
 * streams both as a mesh file. Flat shapes go through addPolygon(), which derives a normal and
 * texture axes from the corners, while the ground grid and ring walls lay their own vertices
 * through faceVertex(). Each triangle lands in the group that is current at that moment, so
 * beginGroup() has to come before the shapes meant for it, and the tiling must be set before them
 * too. The solids check their own facing as they are added and collect complaints in faults;
 * problems() adds a winding check, and write() refuses the mesh while either has something to
 * report.
 */
#include "level_assets/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/mesh/MeshFormat.h"

namespace {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back unchanged instead of dividing by zero. A face without area thus keeps a
// zero normal, which fails the strict comparisons in expectFacing() and problems() and is reported
// there.
Vec3 normalize(Vec3 a) {
    float length = std::sqrt(dot(a, a));
    return length > 0 ? a * (1.0f / length) : a;
}
// Lifts a plan point into space: the plan's y becomes the world's z, and the height is given
// apart.
Vec3 at(Vec2 plan, float y) { return {plan.x, y, plan.y}; }

// The normal of a polygon from all its corners (Newell's method), so a slightly uneven or
// nearly degenerate first corner does not tip it.
Vec3 polygonNormal(const std::vector<Vec3>& corners) {
    // Each edge adds its share, and the sum is twice the area along the normal. The unit square
    // (0,0), (1,0), (1,1), (0,1) in the xy plane sums to z = 2, so counter-clockwise corners give
    // +z.
    Vec3 n;
    for (size_t i = 0; i < corners.size(); ++i) {
        Vec3 a = corners[i], b = corners[(i + 1) % corners.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return normalize(n);
}

const Vec3 up{0, 1, 0};

}  // namespace

// Opens a first group on demand, so shapes can be added without calling beginGroup(). The
// reference holds only until the next beginGroup(), which may move the groups in memory.
MeshBuilder::Group& MeshBuilder::group() {
    if (current < 0) beginGroup();
    return groups[size_t(current)];
}

void MeshBuilder::beginGroup() {
    groups.emplace_back();
    current = int(groups.size()) - 1;
}

// The index counts from the start of the whole mesh, not of the group, since all groups share one
// vertex array.
uint32_t MeshBuilder::addVertex(const Vertex& vertex) {
    vertices.push_back(vertex);
    return uint32_t(vertices.size() - 1);
}

void MeshBuilder::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    std::vector<uint32_t>& indices = group().indices;
    indices.insert(indices.end(), {a, b, c});
}

// Projects the world position on the face's axes, so neighbouring faces in one plane with the same
// axes continue each other's pattern. At the default tiling of 0.5, a point 4 units along uAxis
// gets u = 2. Both axes are expected at unit length; planU and planV stay 0 until write() fills
// them.
MeshBuilder::Vertex MeshBuilder::faceVertex(Vec3 position, Vec3 normal, Vec3 uAxis, Vec3 vAxis) const {
    Vertex vertex;
    vertex.position = position;
    vertex.normal = normal;
    // Texture rows run down the face: v grows against vAxis.
    vertex.u = dot(position, uAxis) * tiling;
    vertex.v = -dot(position, vAxis) * tiling;
    vertex.tangent[0] = uAxis.x;
    vertex.tangent[1] = uAxis.y;
    vertex.tangent[2] = uAxis.z;
    // The handedness that turns normal x tangent into the direction v grows in.
    vertex.tangent[3] = dot(cross(normal, uAxis), vAxis * -1.0f) < 0 ? -1.0f : 1.0f;
    return vertex;
}

// Needs at least three corners and a first edge with length, because that edge sets the direction
// of u. Every polygon gets vertices of its own, so edges between faces stay sharp in the shading.
void MeshBuilder::addPolygon(const std::vector<Vec3>& corners) {
    Vec3 normal = polygonNormal(corners);
    Vec3 uAxis = normalize(corners[1] - corners[0]);
    // Keep u within the face even when the first edge is not exactly in its plane.
    uAxis = normalize(uAxis - normal * dot(uAxis, normal));
    // With the normal toward +z and the first edge along +x this gives +y, so listing the bottom
    // edge first keeps textures upright.
    Vec3 vAxis = cross(normal, uAxis);
    uint32_t first = uint32_t(vertices.size());
    for (Vec3 corner : corners) addVertex(faceVertex(corner, normal, uAxis, vAxis));
    // A fan around the first corner, which covers the polygon exactly only if it is convex. Four
    // corners give the triangles 0 1 2 and 0 2 3.
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) addTriangle(first, first + i, first + i + 1);
}

void MeshBuilder::addPicture(float width, float height) {
    float half = width / 2;
    addPictureQuad({-half, 0, 0}, {half, 0, 0}, {half, height, 0}, {-half, height, 0});
}

// Adds an ordinary quad, then overwrites the tiled coordinates of its four vertices. This relies
// on addQuad() appending them in the order a, b, c, d. The tangent needs no change, as u still
// runs from a to b.
void MeshBuilder::addPictureQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    uint32_t first = uint32_t(vertices.size());
    addQuad(a, b, c, d);
    // Bottom corners get v = 1 and top ones v = 0, because v grows downward.
    const float corners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        vertices[first + i].u = corners[i][0];
        vertices[first + i].v = corners[i][1];
    }
}

// Compares each normal with the direction from the inside point to the vertex. Callers take
// `first` before adding their faces, so earlier shapes are not measured against this one's inside.
// A failure is only noted; the shape stays in the mesh, and write() turns it down later.
void MeshBuilder::expectFacing(size_t first, Vec3 inside, bool away) {
    for (size_t i = first; i < vertices.size(); ++i) {
        float side = dot(vertices[i].normal, vertices[i].position - inside);
        // Exactly 0 passes neither way, so a zero normal or a face in line with the inside point
        // counts as a fault.
        if (away ? side > 0 : side < 0) continue;
        char text[160];
        std::snprintf(text, sizeof text, "vertex %zu at (%g, %g, %g) faces the wrong way\n", i,
                      double(vertices[i].position.x), double(vertices[i].position.y), double(vertices[i].position.z));
        faults += text;
    }
}

// Expects lo below hi on each axis. If one axis is reversed, the faces turn inward and are
// recorded as faults. Five faces take 20 vertices and the bottom makes it 24.
void MeshBuilder::addBox(Vec3 lo, Vec3 hi, bool bottom) {
    size_t first = vertices.size();
    float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    // Each face from one corner along two edges whose cross product points out.
    auto face = [this](Vec3 a, Vec3 u, Vec3 v) { addQuad(a, a + u, a + u + v, a + v); };
    face({hi.x, lo.y, hi.z}, {0, 0, -dz}, {0, dy, 0});  // +x
    face({lo.x, lo.y, lo.z}, {0, 0, dz}, {0, dy, 0});   // -x
    face({lo.x, lo.y, hi.z}, {dx, 0, 0}, {0, dy, 0});   // +z
    face({hi.x, lo.y, lo.z}, {-dx, 0, 0}, {0, dy, 0});  // -z
    face({lo.x, hi.y, hi.z}, {dx, 0, 0}, {0, 0, -dz});  // +y
    if (bottom) face({lo.x, lo.y, lo.z}, {dx, 0, 0}, {0, 0, dz});  // -y
    expectFacing(first, (lo + hi) * 0.5f, true);
}

// Neighbouring cells share vertices, unlike the faces of a box: 2 cells a side make 9 vertices and
// 8 triangles. At least 1 cell is needed. Alone in a mesh, 254 is the most that write() accepts,
// with 255 x 255 = 65025 vertices; 255 cells would need 65536.
void MeshBuilder::addGround(float x0, float z0, float x1, float z1, float y, int cells) {
    const Vec3 uAxis{1, 0, 0}, vAxis = cross(up, uAxis);
    uint32_t first = uint32_t(vertices.size());
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            Vec3 p{x0 + (x1 - x0) * float(i) / float(cells), y, z0 + (z1 - z0) * float(j) / float(cells)};
            addVertex(faceVertex(p, up, uAxis, vAxis));
        }
    // Must match the order of the loops above: row by row along z, with cells + 1 vertices in each
    // row.
    auto index = [&](int i, int j) { return first + uint32_t(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // Both triangles wind upward as long as x0 < x1 and z0 < z1. The normals are fixed to
            // up whatever the order, so a rectangle reversed on one axis shows only in the winding
            // check of problems().
            addTriangle(index(i, j), index(i, j + 1), index(i + 1, j + 1));
            addTriangle(index(i, j), index(i + 1, j + 1), index(i + 1, j));
        }
    expectFacing(first, {(x0 + x1) / 2, y - 1, (z0 + z1) / 2}, true);
}

void MeshBuilder::addRingWall(const std::vector<Vec2>& plan, float y0, float y1, bool outward, bool smooth) {
    // The mean of the corners serves as the point inside for the facing check and as the axis the
    // smooth normals spread from, so each wall has to face away from it.
    Vec2 centre;
    for (Vec2 p : plan) {
        centre.x += p.x / float(plan.size());
        centre.y += p.y / float(plan.size());
    }
    const Vec3 vAxis = up;
    size_t firstOfWall = vertices.size();
    float along = 0;  // distance walked around the plan, so the texture runs on without a seam
    for (size_t i = 0; i < plan.size(); ++i) {
        Vec2 p = plan[i], q = plan[(i + 1) % plan.size()];
        float edge = std::hypot(q.x - p.x, q.y - p.y);
        // Seen from the side the wall faces, the wall runs from a to b.
        Vec2 a = outward ? p : q, b = outward ? q : p;
        // An inward wall is seen from the other side, so its u runs backward through negative
        // values. With edges of length 2, the first spans -2 to 0 and the second -4 to -2, and
        // both have -2 at the corner they share. The closing corner matches too when the perimeter
        // times the tiling is a whole number.
        float ua = outward ? along : -(along + edge), ub = ua + edge;
        along += edge;
        Vec3 flatNormal = normalize(cross(at(b, 0) - at(a, 0), vAxis));
        uint32_t first = uint32_t(vertices.size());
        const Vec2 corners[4] = {a, b, b, a};
        const float heights[4] = {y0, y0, y1, y1};
        const float us[4] = {ua, ub, ub, ua};
        for (int k = 0; k < 4; ++k) {
            Vec3 normal = flatNormal;
            if (smooth) {
                // Two walls meeting at a corner compute the same radial normal there, which hides
                // the edge between them.
                normal = normalize(Vec3{corners[k].x - centre.x, 0, corners[k].y - centre.y});
                if (!outward) normal = normal * -1.0f;
            }
            // Taken from each corner's own normal, so on a smooth wall the tangent turns along
            // with the shading.
            Vec3 uAxis = cross(vAxis, normal);
            Vertex vertex = faceVertex(at(corners[k], heights[k]), normal, uAxis, vAxis);
            // The projected u would jump where the wall changes direction, so the distance walked
            // replaces it. The v from the height is kept.
            vertex.u = us[k] * tiling;
            addVertex(vertex);
        }
        addTriangle(first, first + 1, first + 2);
        addTriangle(first, first + 2, first + 3);
    }
    expectFacing(firstOfWall, {centre.x, (y0 + y1) / 2, centre.y}, outward);
}

// Corner i of one plan must lie opposite corner i of the other, since each quad joins the same
// edge of both. The outer plan must not be empty.
void MeshBuilder::addRingTop(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, float y) {
    size_t first = vertices.size();
    for (size_t i = 0; i < outer.size(); ++i) {
        size_t j = (i + 1) % outer.size();
        addQuad(at(outer[i], y), at(outer[j], y), at(inner[j], y), at(inner[i], y));
    }
    // The band is level, so one unit below any of its corners is behind every face.
    expectFacing(first, at(outer[0], y - 1), true);
}

void MeshBuilder::addPlanCap(const std::vector<Vec2>& plan, float y, bool facingUp) {
    std::vector<Vec3> corners;
    for (Vec2 p : plan) corners.push_back(at(p, y));
    // Reversing the corners reverses the winding, and the normal computed from it turns down.
    if (!facingUp) std::reverse(corners.begin(), corners.end());
    size_t first = vertices.size();
    addPolygon(corners);
    expectFacing(first, at(plan[0], facingUp ? y - 1 : y + 1), true);
}

// Needs z0 below z1, or the ends face inward and are reported. Each profile corner costs 6
// vertices, two for the ends and four for its side.
void MeshBuilder::addExtrusion(const std::vector<Vec2>& profile, float z0, float z1) {
    Vec3 inside{0, 0, (z0 + z1) / 2};
    for (Vec2 p : profile) {
        inside.x += p.x / float(profile.size());
        inside.y += p.y / float(profile.size());
    }
    size_t first = vertices.size();
    std::vector<Vec3> front, back;
    for (Vec2 p : profile) front.push_back({p.x, p.y, z1});
    // The back end is seen from -z, where the profile runs clockwise, so its corners are taken in
    // reverse.
    for (auto p = profile.rbegin(); p != profile.rend(); ++p) back.push_back({p->x, p->y, z0});
    addPolygon(front);
    addPolygon(back);
    for (size_t i = 0; i < profile.size(); ++i) {
        Vec2 p = profile[i], q = profile[(i + 1) % profile.size()];
        addQuad({p.x, p.y, z0}, {q.x, q.y, z0}, {q.x, q.y, z1}, {p.x, p.y, z1});
    }
    expectFacing(first, inside, true);
}

void MeshBuilder::addGableRoof(float x0, float z0, float x1, float z1, float eaveY, float ridgeY, int gableGroup) {
    float zm = (z0 + z1) / 2;
    Vec3 underRidge{(x0 + x1) / 2, eaveY, zm};
    // The two slopes, then their undersides under the eaves.
    size_t first = vertices.size();
    addQuad({x0, eaveY, z1}, {x1, eaveY, z1}, {x1, ridgeY, zm}, {x0, ridgeY, zm});
    addQuad({x1, eaveY, z0}, {x0, eaveY, z0}, {x0, ridgeY, zm}, {x1, ridgeY, zm});
    expectFacing(first, underRidge, true);
    // The undersides repeat the slopes with reversed winding, each with vertices and normals of
    // its own, and are checked to face toward the point under the ridge.
    first = vertices.size();
    addQuad({x0, ridgeY, zm}, {x1, ridgeY, zm}, {x1, eaveY, z1}, {x0, eaveY, z1});
    addQuad({x1, ridgeY, zm}, {x0, ridgeY, zm}, {x0, eaveY, z0}, {x1, eaveY, z0});
    expectFacing(first, underRidge, false);
    // Read after the slopes are added, so a group surely exists by now. gableGroup must be the
    // index of a group already begun, because group() does not check it. Restoring the value puts
    // later shapes back with the roof.
    int roofGroup = current;
    if (gableGroup >= 0) current = gableGroup;
    first = vertices.size();
    addPolygon({{x0, eaveY, z0}, {x0, eaveY, z1}, {x0, ridgeY, zm}});
    addPolygon({{x1, eaveY, z1}, {x1, eaveY, z0}, {x1, ridgeY, zm}});
    expectFacing(first, {underRidge.x, (eaveY + ridgeY) / 2, zm}, true);
    current = roofGroup;
}

// `turn` is in radians. Four corners of radius 1 around the origin come out as (1, 0), (0, -1),
// (-1, 0), (0, 1) in x and z; a turn of a quarter pi makes that square's sides parallel to the
// axes.
std::vector<Vec2> MeshBuilder::circle(float cx, float cz, float radius, int corners, float turn) {
    std::vector<Vec2> plan;
    for (int i = 0; i < corners; ++i) {
        // Counter-clockwise seen from above: from +x toward -z.
        float angle = turn + 2.0f * float(M_PI) * float(i) / float(corners);
        plan.push_back({cx + radius * std::cos(angle), cz - radius * std::sin(angle)});
    }
    return plan;
}

// Starts from the first vertex rather than from 0, so a mesh lying away from the origin gets its
// true bounds. An empty mesh gives the origin.
Vec3 MeshBuilder::boundsMin() const {
    Vec3 lo = vertices.empty() ? Vec3{} : vertices[0].position;
    for (const Vertex& v : vertices) lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    return lo;
}

Vec3 MeshBuilder::boundsMax() const {
    Vec3 hi = vertices.empty() ? Vec3{} : vertices[0].position;
    for (const Vertex& v : vertices) hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    return hi;
}

// The winding is worked out afresh on each call, after the faults stored while building. Every
// corner's normal must lie on the side the triangle winds toward, and the strict comparison also
// catches triangles without area.
std::string MeshBuilder::problems() const {
    std::string text = faults;
    for (const Group& g : groups)
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
            const Vertex &a = vertices[g.indices[i]], &b = vertices[g.indices[i + 1]], &c = vertices[g.indices[i + 2]];
            Vec3 wound = cross(b.position - a.position, c.position - a.position);
            if (dot(wound, a.normal) > 0 && dot(wound, b.normal) > 0 && dot(wound, c.normal) > 0) continue;
            char line[120];
            std::snprintf(line, sizeof line, "triangle of vertices %u %u %u is wound against its normals\n",
                          g.indices[i], g.indices[i + 1], g.indices[i + 2]);
            text += line;
        }
    return text;
}

bool MeshBuilder::write(CDataSaver& out) const {
    // All refusals come before the first word is written, so a rejected mesh leaves the output
    // untouched.
    if (!out.isValid() || vertices.size() > 65535 || !problems().empty()) return false;
    std::vector<uint32_t> indices;
    // Joined in group order, the same order in which the loop below counts each group's start.
    for (const Group& g : groups) indices.insert(indices.end(), g.indices.begin(), g.indices.end());

    const uint32_t header[12] = {MeshMagic, MeshWrittenVersion, uint32_t(indices.size() / 3), uint32_t(vertices.size()),
                                 VertexPositionNormalTex2Tex4, 56, 2, 4, uint32_t(indices.size()), 0,
                                 uint32_t(groups.size()), MeshMagic};
    for (uint32_t word : header) out.writeWord(word);
    uint32_t first = 0;
    for (const Group& g : groups) {
        // Start and length count indices, not triangles: groups of 36 and 6 indices start at 0 and
        // 36.
        out.writeWord(first);
        out.writeWord(uint32_t(g.indices.size()));
        out.writeWord(0);  // no bones
        first += uint32_t(g.indices.size());
    }

    // The second coordinate spreads the ground plan over 0..1 once.
    Vec3 lo = boundsMin(), hi = boundsMax();
    // A mesh with no extent along an axis, such as a picture standing in the xy plane, divides by
    // 1 and gets 0 there.
    float spanX = hi.x > lo.x ? hi.x - lo.x : 1, spanZ = hi.z > lo.z ? hi.z - lo.z : 1;
    // Works on a copy, since the mesh is const here; the plan coordinates exist only in the
    // output.
    for (Vertex v : vertices) {
        v.planU = (v.position.x - lo.x) / spanX;
        v.planV = (v.position.z - lo.z) / spanZ;
        // The order of these 14 floats, 56 bytes a vertex, is the file's layout.
        const float floats[14] = {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                  v.u, v.v, v.planU, v.planV, v.tangent[0], v.tangent[1], v.tangent[2], v.tangent[3]};
        out.write(floats, sizeof floats);
    }
    for (uint32_t index : indices) {
        // Loses nothing, as the vertex count was checked above and the highest index is at most
        // 65534.
        uint16_t narrow = uint16_t(index);
        out.write(&narrow, 2);
    }
    out.writeWord(MeshMagic);
    return true;
}
