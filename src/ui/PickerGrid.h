#pragma once

// The language pickers' grid: items fill it column by column, each column as wide as its
// widest item, columns one pixel apart, rows one pixel apart at the first item's height.
// Plain arithmetic, no Qt.
//
//   PickerGrid grid = LayOutPickerGrid({80, 60, 95}, /*rows=*/2, /*columns=*/6, /*height=*/17);
//   // items 0 and 1 in column 0 (80 wide), item 2 in column 1 at left 81; size 177 x 36

#include <vector>

namespace ostrel {

struct PickerCell {
    bool placed = false;  // false beyond rows x columns
    int left = 0;
    int top = 0;
    int width = 0;  // the column's width
};

struct PickerGrid {
    std::vector<PickerCell> cells;  // one per item, in the order the items were added
    int width = 0;
    int height = 0;  // a full column's height, also when the last column is short
};

PickerGrid LayOutPickerGrid(const std::vector<int>& itemWidths, int rows, int columns,
                            int firstItemHeight);

}  // namespace ostrel

namespace ostrel {

// Where a picker of `width` x `height` opens for the pointer at (x, y): 40 pixels left of it
// and 10 below, kept inside the available area [areaLeft, areaLeft + areaWidth) x [areaTop,
// areaTop + areaHeight). Near the right edge it opens to the left of the pointer, near the
// bottom above it; a picker larger than the area keeps its top-left corner inside.
struct PickerOrigin {
    int left = 0;
    int top = 0;
};
PickerOrigin PlacePicker(int x, int y, int width, int height, int areaLeft, int areaTop,
                         int areaWidth, int areaHeight);

}  // namespace ostrel
