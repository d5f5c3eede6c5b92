#include "platform/nav/nav_cache_check.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

// The sections of a tile in dtCreateNavMeshData's order, each padded to four bytes. In 64 bits,
// so no count can wrap the total.
struct TileLayout {
    std::uint64_t verts = 0, polys = 0, links = 0, detail_meshes = 0, detail_verts = 0,
                  detail_tris = 0, bv_nodes = 0, off_mesh_cons = 0, end = 0;
};

std::uint64_t align4(std::uint64_t size) { return (size + 3) & ~std::uint64_t{3}; }

TileLayout layout_of(const dtMeshHeader& h) {
    TileLayout at;
    std::uint64_t offset = align4(sizeof(dtMeshHeader));
    const auto section = [&offset](std::uint64_t& start, std::uint64_t item, int count) {
        start = offset;
        offset += align4(item * static_cast<std::uint64_t>(count));
    };
    section(at.verts, sizeof(float) * 3, h.vertCount);
    section(at.polys, sizeof(dtPoly), h.polyCount);
    section(at.links, sizeof(dtLink), h.maxLinkCount);
    section(at.detail_meshes, sizeof(dtPolyDetail), h.detailMeshCount);
    section(at.detail_verts, sizeof(float) * 3, h.detailVertCount);
    section(at.detail_tris, 4, h.detailTriCount);
    section(at.bv_nodes, sizeof(dtBVNode), h.bvNodeCount);
    section(at.off_mesh_cons, sizeof(dtOffMeshConnection), h.offMeshConCount);
    at.end = offset;
    return at;
}

// Far beyond any level, and small enough that Detour's squared distances stay finite: a
// nearest-point search whose every distance is infinite or NaN ends without a point.
constexpr float kMaxCoordinate = 1e7f;  // [Units: m]

bool in_reach(const float* values, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!(std::fabs(values[i]) <= kMaxCoordinate)) return false;
    }
    return true;
}

const char* polygon_fault(const dtMeshHeader& h, const dtPoly& poly, int index,
                          const dtPolyDetail* details, const unsigned char* detail_tris) {
    const bool ground = poly.getType() == DT_POLYTYPE_GROUND;
    if (!ground && poly.getType() != DT_POLYTYPE_OFFMESH_CONNECTION) return "a polygon's type";
    // Queries fan a ground polygon into triangles; a connection is a segment.
    if (poly.vertCount > DT_VERTS_PER_POLYGON || (ground && poly.vertCount < 3) ||
        (!ground && poly.vertCount != 2)) {
        return "a polygon's vertex count";
    }
    for (int k = 0; k < poly.vertCount; ++k) {
        if (poly.verts[k] >= h.vertCount) return "a polygon's vertex index";
        const unsigned short nei = poly.neis[k];
        if ((nei & DT_EXT_LINK) == 0 && nei > h.polyCount) return "a polygon's neighbour";
    }
    if (!ground) return nullptr;
    // Detour finds a ground polygon's detail mesh by the polygon's own index.
    if (index >= h.detailMeshCount) return "a polygon without its detail mesh";
    const dtPolyDetail& detail = details[index];
    if (std::uint64_t{detail.vertBase} + detail.vertCount >
            static_cast<std::uint64_t>(h.detailVertCount) ||
        std::uint64_t{detail.triBase} + detail.triCount >
            static_cast<std::uint64_t>(h.detailTriCount)) {
        return "a detail mesh outside the detail arrays";
    }
    // The nearest point on a polygon is searched on its detail triangles.
    if (detail.triCount == 0) return "a polygon without detail triangles";
    // A detail triangle's corner is a polygon vertex, or after those one of the detail vertices.
    const int corners = poly.vertCount + detail.vertCount;
    for (unsigned t = 0; t < detail.triCount; ++t) {
        const unsigned char* tri = detail_tris + (std::size_t{detail.triBase} + t) * 4;
        for (int k = 0; k < 3; ++k) {
            if (tri[k] >= corners) return "a detail triangle's corner";
        }
    }
    return nullptr;
}

}  // namespace

const char* detour_tile_fault(const unsigned char* data, std::size_t size) {
    if (size < sizeof(dtMeshHeader)) return "shorter than a tile header";
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC) return "not a Detour tile";
    if (h.version != DT_NAVMESH_VERSION) return "a tile of another Detour version";
    // Detour writes the last link's successor before it looks at anything else.
    if (h.polyCount <= 0 || h.vertCount < 0 || h.maxLinkCount <= 0 || h.detailMeshCount < 0 ||
        h.detailVertCount < 0 || h.detailTriCount < 0 || h.bvNodeCount < 0 ||
        h.offMeshConCount < 0) {
        return "a negative or empty count";
    }
    if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount) return "the connections' first polygon";
    // Polygon references hold 16-bit vertex indices and neighbours.
    if (h.vertCount > 0xffff || h.polyCount >= 0xffff) return "more than a tile can index";
    const TileLayout at = layout_of(h);
    if (at.end != size) return "a size other than its counts lay out";
    if (!in_reach(h.bmin, 3) || !in_reach(h.bmax, 3) || h.bmin[0] > h.bmax[0] ||
        h.bmin[1] > h.bmax[1] || h.bmin[2] > h.bmax[2] || !std::isfinite(h.bvQuantFactor)) {
        return "its bounds";
    }

    if (!in_reach(reinterpret_cast<const float*>(data + at.verts),
                  std::uint64_t{3} * static_cast<std::uint64_t>(h.vertCount)) ||
        !in_reach(reinterpret_cast<const float*>(data + at.detail_verts),
                  std::uint64_t{3} * static_cast<std::uint64_t>(h.detailVertCount))) {
        return "a vertex out of reach";
    }
    const auto* polys = reinterpret_cast<const dtPoly*>(data + at.polys);
    const auto* details = reinterpret_cast<const dtPolyDetail*>(data + at.detail_meshes);
    for (int p = 0; p < h.polyCount; ++p) {
        if (const char* fault = polygon_fault(h, polys[p], p, details, data + at.detail_tris))
            return fault;
    }
    // A leaf names its polygon; an inner node how many nodes to skip past its subtree.
    const auto* nodes = reinterpret_cast<const dtBVNode*>(data + at.bv_nodes);
    for (int n = 0; n < h.bvNodeCount; ++n) {
        const int i = nodes[n].i;
        if (i >= 0 ? i >= h.polyCount : -static_cast<std::int64_t>(i) > h.bvNodeCount - n)
            return "a bounding-volume node's index";
    }
    const auto* cons = reinterpret_cast<const dtOffMeshConnection*>(data + at.off_mesh_cons);
    for (int c = 0; c < h.offMeshConCount; ++c) {
        if (cons[c].poly >= h.polyCount) return "a connection's polygon";
    }
    return nullptr;
}

}  // namespace engine
