#pragma once

// The page format and how images go into the PDF, as the settings dialog shows them.
struct Settings {
    bool imageSizePage = false; // page takes the image's pixel size, one pixel to one point
    bool landscape = false;     // A4 landscape
    bool margin = false;        // 36-point margin
    bool alignTop = false;      // top-aligned instead of centred vertically
    bool noEnlarge = false;     // never enlarge
    int quality = 90;           // JPEG re-encoding quality, a percent; no range enforced here
    bool lossless = false;      // images not embedded as JPEG go in Flate-compressed, exact
    bool pageFromResolution = false;   // an image-size page takes the size the file's resolution gives
};
