#pragma once
// Running a pass over the rows of a picture on several threads. The threads live only
// for the call; the calling thread is one of them.

#include <cstdint>
#include <functional>

namespace pyrolux {

// How many threads a pass over this many pixels uses: `requested` when it is above 0,
// otherwise one per core, and one alone for small pictures, where starting threads
// costs more than it saves. Never more than `limit` (at least 1).
int PassThreads(std::int64_t pixels, int requested, int limit);

// Runs work(index) for index 0 .. threads - 1, each on a thread of its own, and
// returns when all have ended; a thread the system refuses to start leaves its work to
// the calling thread, after its own. An exception thrown by one is rethrown here once
// every thread has ended.
void RunThreads(int threads, const std::function<void(int index)>& work);

// Splits the rows [0, rows) into `threads` contiguous ranges of nearly equal length
// and runs work(begin, end) for each range on a thread of its own.
void ParallelRows(int rows, int threads, const std::function<void(int begin, int end)>& work);

}  // namespace pyrolux
