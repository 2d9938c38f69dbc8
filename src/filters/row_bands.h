#pragma once
// Splitting a pass over a picture's rows across the machine's cores. A pass whose rows
// are independent of each other (a per-byte table, a convolution that reads one picture
// and writes another) runs band by band, each band of rows on its own thread; the
// result is the same as one walk over all rows. Serial walks, such as error diffusion,
// never go through here.

#include <cstddef>
#include <functional>

namespace pyrolux {

// Runs body(begin, end) over consecutive bands of the rows 0 .. rows - 1 and returns
// when every band is done. `bytesPerRow` is about what the body touches in one row:
// small passes run in one band on the calling thread, where threads would cost more
// than they save. The bands run at the same time, so the body must not write what
// another band reads. An exception of a band is rethrown here, after all have ended.
void ForRowBands(int rows, std::size_t bytesPerRow,
                 const std::function<void(int begin, int end)>& body);

// How many threads ForRowBands uses at most: the machine's cores, at most 8.
int RowBandThreads();

}  // namespace pyrolux
