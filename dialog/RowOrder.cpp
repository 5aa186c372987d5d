/*
 * Sorts row numbers by merging ever longer runs between two buffers. The loops end by run limits
 * alone, so contradictory answers from the comparison can spoil the order but not lose a row.
 */
#include "dialog/RowOrder.h"

#include <algorithm>
#include <cstddef>

void SortRowOrder(std::vector<int>& rows, const std::function<int(int, int)>& compare)
{
    const std::size_t n = rows.size();
    std::vector<int> buffer(n);
    // Bottom-up: runs of `width` rows are merged pairwise; every index stays inside its run.
    for (std::size_t width = 1; width < n; width *= 2) {
        // Five rows at width 2 merge 0-1 with 2-3; then left is 4, middle and right are both cut
        // to 5, and the last row is copied alone.
        for (std::size_t left = 0; left < n; left += 2 * width) {
            const std::size_t middle = std::min(left + width, n);
            const std::size_t right = std::min(left + 2 * width, n);
            std::size_t i = left;
            std::size_t j = middle;
            // The right row goes first only when it is strictly less, which keeps ties in order.
            std::size_t out = left;
            while (i < middle && j < right) buffer[out++] = compare(rows[j], rows[i]) < 0 ? rows[j++] : rows[i++];
            while (i < middle) buffer[out++] = rows[i++];
            while (j < right) buffer[out++] = rows[j++];
        }
        rows.swap(buffer);
    }
}
