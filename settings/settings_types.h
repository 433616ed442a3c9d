#pragma once

// The paper a page takes when it does not take the image's own size.
enum class PaperSize { A3, A4, A5, B4, B5, Hagaki, L, L2, Letter, Legal };

// How the list shows its entries: as names, or as a grid of thumbnails.
enum class EntryView { Names, Grid };

// The page format and how images go into the PDF, as the settings dialog shows them.
struct Settings {
    bool imageSizePage = false; // page takes the image's pixel size, one pixel to one point
    bool landscape = false;     // the paper turned sideways
    bool margin = false;        // 36-point margin
    bool alignTop = false;      // top-aligned instead of centred vertically
    bool noEnlarge = false;     // never enlarge
    int quality = 90;           // JPEG re-encoding quality, a percent; no range enforced here
    bool lossless = false;      // images not embedded as JPEG go in Flate-compressed, exact
    bool pageFromResolution = false;   // an image-size page takes the size the file's resolution gives
    PaperSize paper = PaperSize::A4;
    int maxDpi = 0;             // pictures above this many pixels per inch are scaled down; 0: never
    bool rightToLeft = false;   // the PDF is bound on the right (its readers page right to left)
    bool spread = false;        // readers open the pages in pairs, the cover alone
    bool outlineByFolder = true;   // a bookmark for each run of entries from one folder
};

// How the main window shows the list; kept in the settings file beside the settings.
struct ViewSettings {
    EntryView view = EntryView::Names;
    int thumbSize = 160;        // a grid cell's picture, in pixels
};
