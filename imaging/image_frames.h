#pragma once
// How many frames an image file holds, and how many pages it gives.
#include <windows.h>
#include <wincodec.h>

// The number of frames of the image file at path (of any length) as its decoder
// counts them: the pages of a TIFF, the frames of an animated GIF or WebP, 1 for most
// others. 0 when the file does not open as an image. factory may be null: one is made
// for the call.
UINT CountImageFrames(IWICImagingFactory* factory, const wchar_t* path);

// The pages the image file at path gives in the list and the PDF: for a TIFF the
// smaller of its decoder's frame count and the directories its chain holds
// (CountTiffPages, which stops at a link back), so that no frame past the file's last
// page is asked for; 1 for any other image, which keeps its first frame only (an
// animated GIF or WebP); 0 when the file does not open as an image, or the decoder
// opens a TIFF whose first directory the walk cannot read. factory may be null, as
// above.
UINT CountImagePages(IWICImagingFactory* factory, const wchar_t* path);
