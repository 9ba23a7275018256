#pragma once

#include "ui/color_scheme.h"

namespace mornel {

// Hue-chroma-tone: the hue (degrees in [0, 360)) and chroma of CAM16 under the standard viewing conditions
// (sRGB D65 white, mid-grey background, average surround), and the tone as CIE L* (0 black to 100 white).
struct Hct {
  double hue = 0;
  double chroma = 0;
  double tone = 0;
};

// Opaque colours only: the alpha byte is ignored.
Hct hctFromArgb(Argb argb);

// The opaque sRGB colour with the requested hue and tone and the requested chroma, or the largest chroma
// the gamut holds at that hue and tone. Any hue is accepted and taken modulo 360.
Argb argbFromHct(const Hct& hct);

}  // namespace mornel
