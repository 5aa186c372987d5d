#pragma once
// Ordering the rows of a list by a comparison that need not be a strict ordering (the remote
// list's invalid dates compare as less than anything, themselves included; the data view
// compares digits as numbers and the rest as text). The standard sorts do not allow that;
// this merge sort takes any answers, even contradictory ones, and still leaves every row in
// the result exactly once.

#include <functional>
#include <vector>

// Orders `rows` by `compare` (<0, 0 or >0), keeping rows that compare equal in their order.
void SortRowOrder(std::vector<int>& rows, const std::function<int(int, int)>& compare);
