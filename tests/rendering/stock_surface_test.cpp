// The in-process stock's surface: the triangles of the top and of the side walls a grid gives,
// holes where it is cut through, and the placement of its nodes.
#include <gtest/gtest.h>

#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS.hxx>

#include "app/rendering/cam_presenter.h"

namespace cad::ui {
namespace {

Handle(Poly_Triangulation) meshOf(const TopoDS_Shape& shape)
{
    TopLoc_Location location;
    return BRep_Tool::Triangulation(TopoDS::Face(shape), location);
}

const auto kAll = [](int, int) { return true; };

TEST(StockSurface, TopAndWallsOfAGrid)
{
    // Too narrow grids give nothing.
    EXPECT_TRUE(stockSurface(cam::StockGrid::forBox({0, 0, 0}, {1, 10, 5}, 1.0), {}, kAll).IsNull());
    EXPECT_TRUE(stockSurface(cam::StockGrid::forBox({0, 0, 0}, {10, 1, 5}, 1.0), {}, kAll).IsNull());

    struct Case {
        int nx;
        int ny;
    };
    for (const Case c : {Case{2, 2}, Case{5, 4}, Case{30, 7}}) {
        const cam::StockGrid grid = cam::StockGrid::forBox({0, 0, -3}, {c.nx * 1.0, c.ny * 1.0, 2}, 1.0);
        const TopoDS_Shape surface = stockSurface(grid, {}, kAll);
        ASSERT_FALSE(surface.IsNull());
        const Handle(Poly_Triangulation) mesh = meshOf(surface);
        const int ring = 2 * (c.nx + c.ny) - 4;
        EXPECT_EQ(mesh->NbTriangles(), 2 * (c.nx - 1) * (c.ny - 1) + 2 * ring) << c.nx << " x " << c.ny;
        EXPECT_EQ(mesh->NbNodes(), c.nx * c.ny + ring);
        EXPECT_TRUE(mesh->HasNormals());
        // Without walls: the top alone.
        EXPECT_EQ(meshOf(stockSurface(grid, {}, [](int x, int) { return x >= 0; }))->NbTriangles(),
                  2 * (c.nx - 1) * (c.ny - 1));
    }
}

TEST(StockSurface, ThroughCutsAreHolesAndNodesArePlaced)
{
    cam::StockGrid grid = cam::StockGrid::forBox({0, 0, -3}, {5, 5, 2}, 1.0);
    // The middle column cut down to the bottom: the quads whose four corners are all at the
    // bottom are left out; none of the 4 x 4 quads has all four there.
    for (int y = 0; y < 5; ++y) {
        grid.heights[static_cast<std::size_t>(y) * 5 + 2] = -3.0F;
    }
    EXPECT_EQ(meshOf(stockSurface(grid, {}, [](int x, int) { return x >= 0; }))->NbTriangles(), 32);
    // Two columns at the bottom: the quads between them are holes, and the wall segments along the
    // border between two bottom nodes fall away.
    for (int y = 0; y < 5; ++y) {
        grid.heights[static_cast<std::size_t>(y) * 5 + 3] = -3.0F;
    }
    EXPECT_EQ(meshOf(stockSurface(grid, {}, kAll))->NbTriangles(), 24 + 2 * (16 - 2));

    // Everything at the bottom: no triangle, no surface.
    grid.heights.assign(grid.heights.size(), -3.0F);
    EXPECT_TRUE(stockSurface(grid, {}, kAll).IsNull());

    // Nodes sit at the cell centres, the top at the height (never below the bottom), the wall
    // feet at the bottom, all carried by the placement.
    cam::StockGrid small = cam::StockGrid::forBox({10, 20, -3}, {12, 22, 2}, 1.0);
    small.heights[3] = -9.0F;
    gp_Trsf placement;
    placement.SetTranslation(gp_Vec(100, 0, 0));
    const Handle(Poly_Triangulation) mesh = meshOf(stockSurface(small, placement, kAll));
    EXPECT_LT(mesh->Node(1).Distance(gp_Pnt(110.5, 20.5, 2)), 1e-12);
    EXPECT_LT(mesh->Node(4).Distance(gp_Pnt(111.5, 21.5, -3)), 1e-12);
    EXPECT_LT(mesh->Node(5).Distance(gp_Pnt(110.5, 20.5, -3)), 1e-12);
}

}  // namespace
}  // namespace cad::ui
