#pragma once

/// Lets the C library keep the memory a long list or an export freed for the next one, instead of
/// handing it back to the system and faulting it in afresh: reading the same 10 000 rows again
/// took half as long once the pages were no longer mapped anew each time. At most some tens of
/// megabytes stay with the process. Call it once, at the start of the process.
void KeepFreedMemoryForReuse();
