#pragma once
// Ordering the rows of the remote list. The list's comparison is not a strict ordering (an
// invalid date compares as less than anything, itself included), which the standard sorts do
// not allow; this merge sort takes any answers, even contradictory ones, and still leaves
// every row in the result exactly once.

#include <functional>
#include <vector>

// Orders `rows` by `compare` (<0, 0 or >0), keeping rows that compare equal in their order.
void SortRowOrder(std::vector<int>& rows, const std::function<int(int, int)>& compare);
