#pragma once

// How the program keeps its memory near what it holds once a long reply has
// gone. Process-wide, so set by the program, not by the part that receives the
// replies.
namespace kormilus::app {

// Called once at the start of the program (and of the benchmarks that stand
// for it): every heap block of a MiB or more gets a mapping of its own, so that
// freeing a long reply's text or a large list's search text gives its memory
// back at once. Otherwise glibc raises that bound as it frees such blocks and
// later ones come from the heap, where they stay at the peak of a reload.
void keepLargeBlocksApart();

// After a long reply has been dispatched: gives the freed heap back to the
// system once more than 16 MiB of it lies unused.
void releaseFreedMemory();

}  // namespace kormilus::app
