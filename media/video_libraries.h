// The video decoding and video sound libraries are opened on first use
// (video_libraries.cpp); their functions are called as usual.
#pragma once

// Opens the decoding libraries (Ogg, Theora, Vorbis) if they are not open
// yet; false, with SDL's error text set, when one of them is missing.
bool video_libraries_available();
