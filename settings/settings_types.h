#pragma once

// The six options. The five flags hold 0 or 1 and are tested against 1 by every
// reader; quality is a percent with no range enforced here.
struct Settings {
    int size = 0;     // page takes the image's pixel size, one pixel to one point
    int yoko = 0;     // A4 landscape
    int yohaku = 0;   // 36-point margin
    int ue = 0;       // top-aligned instead of centred vertically
    int noZoom = 0;   // never enlarge
    int quality = 90; // JPEG re-encoding quality
};
