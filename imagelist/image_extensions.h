#pragma once
// Which files a folder walk takes: those the installed imaging codecs or libwebp can
// decode.

// Whether fileName's extension is .webp or one that an installed WIC decoder claims,
// compared without regard to case. The decoders are asked once, on the first call that finds
// them; while none can be found (no COM on the thread, no codecs), every name counts
// as an image, so that a walk never loses files for want of a list.
// Call from the GUI thread only.
bool HasImageExtension(const wchar_t* fileName);
