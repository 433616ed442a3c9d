#pragma once
// A read-only stream that shows another with a few of its bytes replaced, so that a
// decoder can be given a file as it should have been written.
#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <cstdint>

// A stream over inner (which it keeps a reference to) whose size bytes at position
// read as bytes instead; size is at most 8. Writes, clones and locks are refused. The
// caller owns the new stream.
HRESULT CreatePatchedStream(IStream* inner, uint64_t position, const unsigned char* bytes,
                            size_t size, IStream** stream);
