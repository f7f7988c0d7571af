/*
 * Table-driven checks of two layout helpers. LayOutPickerGrid places items of given widths into a
 * grid that is filled column by column. PlacePicker puts a popup of a given size near a pointer
 * and keeps it inside a screen area. Each case carries its own expected output and a label that
 * goes into failure messages, so one loop covers every scenario.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/PickerGrid.h"

namespace ostrel {
namespace {

// Expected position of one item; left, top and width are compared only when placed is true.
struct Cell {
    bool placed;
    int left, top, width;
};

TEST(PickerGrid, FillsColumnByColumn) {
    struct Case {
        const char* what;
        std::vector<int> widths;
        int rows, columns, height;
        std::vector<Cell> cells;
        int width, gridHeight;
    };
    // The expectations encode a one-pixel gap: each row step is height + 1 and each column step is
    // its width + 1. So one item of width 50, with rows 3 and height 17, gives a grid 51 wide and
    // 3 × 18 = 54 high. A placed cell reports its column's width rather than its own (the 60-wide
    // item reads 80), and the height counts all rows even when the last column is short.
    const Case cases[] = {
        {"one item", {50}, 3, 6, 17, {{true, 0, 0, 50}}, 51, 54},
        {"a short last column keeps a full column's height",
         {80, 60, 95},
         2,
         6,
         17,
         {{true, 0, 0, 80}, {true, 0, 18, 80}, {true, 81, 0, 95}},
         177,
         36},
        {"each column as wide as its widest item",
         {10, 30, 20, 5, 40, 7},
         3,
         2,
         9,
         {{true, 0, 0, 30},
          {true, 0, 10, 30},
          {true, 0, 20, 30},
          {true, 31, 0, 40},
          {true, 31, 10, 40},
          {true, 31, 20, 40}},
         72,
         30},
        {"items beyond rows x columns are not placed",
         {10, 10, 10},
         1,
         2,
         5,
         {{true, 0, 0, 10}, {true, 11, 0, 10}, {false, 0, 0, 0}},
         22,
         6},
        {"no rows: nothing placed", {10}, 0, 6, 5, {{false, 0, 0, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        const PickerGrid grid = LayOutPickerGrid(c.widths, c.rows, c.columns, c.height);
        ASSERT_EQ(grid.cells.size(), c.cells.size()) << c.what;
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            EXPECT_EQ(grid.cells[k].placed, c.cells[k].placed) << c.what << " item " << k;
            if (!c.cells[k].placed)
                continue;
            EXPECT_EQ(grid.cells[k].left, c.cells[k].left) << c.what << " item " << k;
            EXPECT_EQ(grid.cells[k].top, c.cells[k].top) << c.what << " item " << k;
            EXPECT_EQ(grid.cells[k].width, c.cells[k].width) << c.what << " item " << k;
        }
        EXPECT_EQ(grid.width, c.width) << c.what;
        EXPECT_EQ(grid.height, c.gridHeight) << c.what;
    }
}

TEST(PickerGrid, OpensUnderThePointerInsideTheArea) {
    struct Case {
        const char* what;
        int x, y, width, height;
        int areaLeft, areaTop, areaWidth, areaHeight;
        int left, top;
    };
    // The expected origins put the popup 40 left of and 10 below the pointer (500, 300 gives 460,
    // 310). Where that overflows the area, it opens to the left (x − width + 40) or above (y −
    // height − 10) and is then clamped. For example, x 1910 gives 1350, clamped to 1920 − 600 =
    // 1320, and a top of 15 under an area starting at 30 becomes 30.
    const Case cases[] = {
        {"room enough", 500, 300, 600, 330, 0, 0, 1920, 1050, 460, 310},
        {"near the right edge: to the left", 1800, 300, 600, 330, 0, 0, 1920, 1050, 1240, 310},
        {"at the right edge: clamped", 1910, 300, 600, 330, 0, 0, 1920, 1050, 1320, 310},
        {"near the bottom: above", 500, 1000, 600, 330, 0, 0, 1920, 1050, 460, 660},
        {"near the left edge: clamped", 10, 300, 600, 330, 0, 0, 1920, 1050, 0, 310},
        {"a panel above the area", 500, 5, 600, 330, 0, 30, 1920, 1050, 460, 30},
        {"larger than the area: top-left inside", 100, 100, 900, 700, 0, 0, 800, 600, 0, 0},
        {"a second screen", 2000, 100, 600, 330, 1920, 0, 1280, 1024, 1960, 110},
        {"near a second screen's right edge", 3190, 100, 600, 330, 1920, 0, 1280, 1024, 2600, 110},
    };
    for (const Case& c : cases) {
        const PickerOrigin origin = PlacePicker(c.x, c.y, c.width, c.height, c.areaLeft, c.areaTop,
                                                c.areaWidth, c.areaHeight);
        EXPECT_EQ(origin.left, c.left) << c.what;
        EXPECT_EQ(origin.top, c.top) << c.what;
    }
}

}  // namespace
}  // namespace ostrel
