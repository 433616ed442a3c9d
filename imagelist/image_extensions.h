#pragma once
// Which files a folder walk takes: those the installed imaging codecs can decode.

// Whether one of the installed WIC decoders claims fileName's extension, compared
// without regard to case. The decoders are asked once, on the first call that finds
// them; while none can be found (no COM on the thread, no codecs), every name counts
// as an image, so that a walk never loses files for want of a list.
// Call from the GUI thread only.
bool HasImageExtension(const wchar_t* fileName);
