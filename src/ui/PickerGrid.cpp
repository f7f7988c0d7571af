/*
 * Lays items out in columns of `rows` items each, every column as wide as its widest item. It also
 * places a picker near a point inside an area, moving it to the mirrored side of the point when
 * the preferred side would overflow.
 */
#include "ui/PickerGrid.h"

#include <algorithm>
#include <cstddef>

namespace ostrel {

PickerGrid LayOutPickerGrid(const std::vector<int>& itemWidths, int rows, int columns,
                            int firstItemHeight) {
    PickerGrid grid;
    // Cells are sized before the early return, so every item index exists even when rows or
    // columns are not positive.
    grid.cells.resize(itemWidths.size());
    if (itemWidths.empty() || rows <= 0 || columns <= 0)
        return grid;
    const std::size_t count = itemWidths.size();
    const auto perColumn = static_cast<std::size_t>(rows);
    // Every row takes the first item's height plus a 1 px gap.
    const int pitch = firstItemHeight + 1;
    int x = 0;
    for (int column = 0; column < columns; ++column) {
        const std::size_t first = static_cast<std::size_t>(column) * perColumn;
        if (first >= count)
            break;
        const std::size_t end = std::min(first + perColumn, count);
        const int width = *std::max_element(itemWidths.begin() + static_cast<long>(first),
                                            itemWidths.begin() + static_cast<long>(end));
        for (std::size_t k = first; k < end; ++k) {
            // For example, with 3 rows item 4 goes to column 1, row 1, at top pitch.
            grid.cells[k] = {true, x, static_cast<int>(k - first) * pitch, width};
        }
        // Columns are separated by 1 px, and the width includes the one after the last column.
        x += width + 1;
    }
    grid.width = x;
    // The height covers all rows even when the last column is short.
    grid.height = pitch * rows;
    return grid;
}

}  // namespace ostrel

namespace ostrel {

namespace {

// One axis: the preferred start, else the mirrored start, then clamped into the area.
int PlaceOnAxis(int preferred, int mirrored, int size, int areaStart, int areaSize) {
    // Long long, so that areaStart + areaSize and start + size cannot overflow int.
    const long long areaEnd = static_cast<long long>(areaStart) + areaSize;
    long long start = preferred;
    if (start + size > areaEnd)
        start = mirrored;
    start = std::min(start, areaEnd - size);
    // Clamped last to the area's start, so a picker larger than the area begins at areaStart.
    start = std::max<long long>(start, areaStart);
    return static_cast<int>(start);
}

}  // namespace

PickerOrigin PlacePicker(int x, int y, int width, int height, int areaLeft, int areaTop,
                         int areaWidth, int areaHeight) {
    // By default the picker starts 40 px left of the pointer and 10 px below it. Mirrored, it ends
    // 40 px right of and 10 px above it: x 1900 and width 300 in an area 1920 wide overflow (1860
    // + 300), so the picker starts at 1940 - 300 = 1640.
    constexpr int kLeftOfPointer = 40;
    constexpr int kBelowPointer = 10;
    return {
        PlaceOnAxis(x - kLeftOfPointer, x + kLeftOfPointer - width, width, areaLeft, areaWidth),
        PlaceOnAxis(y + kBelowPointer, y - kBelowPointer - height, height, areaTop, areaHeight)};
}

}  // namespace ostrel
