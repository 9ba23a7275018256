// Writes a long GIF animation of simple content, the kind that is small as a file and large once
// decoded: a rectangle moving over a few bands of colour. After the first, each frame stores only
// the area that the rectangle left and entered, as GIF optimisers do.
//   make_animation [--frames 400] [--width 1920] [--height 1080] OUTPUT.gif
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Palette indexes 0 to 2 are the bands and 3 is the rectangle, so kColours must hold kBands + 1
// entries in that order.
constexpr int kBands = 3;
constexpr int kRectangleColour = kBands;
constexpr GifColorType kColours[4] = {{32, 64, 160}, {240, 240, 232}, {48, 160, 80}, {224, 64, 32}};
// GIF counts delays in hundredths of a second, so 4 means 25 frames a second.
constexpr int kDelayHundredths = 4;

struct Area {
  int left, top, width, height;
};

struct Scene {
  int width;
  int height;
  int frames;

  // The rectangle runs to the right edge and back once over the animation. At 1920 wide with 400
  // frames, w is 240, travel 1680 and step 3360 / 400 = 8: frame 210 has x = 1680, the right edge,
  // and frame 211 has x = 1688, mirrored to 3360 - 1688 = 1672. Vertically it sinks for 20 frames,
  // then starts again from the middle.
  Area rectangle(int frame) const {
    const int w = width / 8;
    const int h = height / 6;
    const int travel = std::max(1, width - w);
    // The division gives 0 when there are more frames than pixels to cover; at least 1 keeps the
    // rectangle moving.
    const int step = std::max(1, 2 * travel / std::max(frames, 1));
    const int x = frame * step % (2 * travel);
    return {x < travel ? x : 2 * travel - x, (height - h) / 2 + (frame % 20) * h / 40, w, h};
  }

  int colourAt(int frame, int x, int y) const {
    const Area r = rectangle(frame);
    if (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height) return kRectangleColour;
    // Integer division gives the band: at height 1080, rows 0 to 359 are 0, 360 to 719 are 1 and
    // the rest 2.
    return y * kBands / height;
  }
};

// The smallest area holding both, which is what must be redrawn when the rectangle moves from one
// to the other.
Area unionOf(const Area& a, const Area& b) {
  const int left = std::min(a.left, b.left);
  const int top = std::min(a.top, b.top);
  const int right = std::max(a.left + a.width, b.left + b.width);
  const int bottom = std::max(a.top + a.height, b.top + b.height);
  return {left, top, right - left, bottom - top};
}

bool putLoopForever(GifFileType* gif) {
  const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // After the leading 1 comes the repeat count as two bytes, low byte first; 0 means repeat
  // without end.
  const GifByteType loop[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putFrame(GifFileType* gif, const Scene& scene, int frame, const Area& area) {
  // No disposal is asked for, so earlier pixels stay on the screen and a frame needs to bring only
  // its changed area. The control block has to precede the image it applies to.
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, kDelayHundredths, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK) return false;
  if (EGifPutImageDesc(gif, area.left, area.top, area.width, area.height, false, nullptr) != GIF_OK) return false;
  std::vector<GifPixelType> row(static_cast<std::size_t>(area.width));
  for (int y = area.top; y < area.top + area.height; ++y) {
    // x counts from the area's left edge, while colourAt takes positions on the whole screen; y is
    // a screen row already.
    for (int x = 0; x < area.width; ++x) row[x] = static_cast<GifPixelType>(scene.colourAt(frame, area.left + x, y));
    if (EGifPutLine(gif, row.data(), area.width) != GIF_OK) return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: make_animation [--frames N] [--width W] [--height H] OUTPUT.gif\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Scene scene{1920, 1080, 400};
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--frames" && i + 1 < argc)
      scene.frames = std::atoi(argv[++i]);
    else if (argument == "--width" && i + 1 < argc)
      scene.width = std::atoi(argv[++i]);
    else if (argument == "--height" && i + 1 < argc)
      scene.height = std::atoi(argv[++i]);
    else if (output.empty())
      output = argument;
    else
      return usage();
  }
  // Below 8 wide or 6 high the rectangle's sides, width / 8 and height / 6, would be 0. A value
  // that is no number becomes 0 in atoi and is refused here as well.
  if (output.empty() || scene.frames < 1 || scene.width < 8 || scene.height < 6) return usage();

  int error = 0;
  GifFileType* gif = EGifOpenFileName(output.c_str(), false, &error);
  if (gif == nullptr) {
    std::fprintf(stderr, "make_animation: cannot write %s: %s\n", output.c_str(), GifErrorString(error));
    return 1;
  }
  ColorMapObject* palette = GifMakeMapObject(4, kColours);
  // The version goes into the header that EGifPutScreenDesc writes, so it must be chosen first;
  // the extensions used here belong to GIF89.
  EGifSetGifVersion(gif, true);
  // The first frame covers the whole screen, because the later ones only repair parts of it.
  bool written = EGifPutScreenDesc(gif, scene.width, scene.height, 2, 0, palette) == GIF_OK && putLoopForever(gif) &&
                 putFrame(gif, scene, 0, {0, 0, scene.width, scene.height});
  for (int frame = 1; written && frame < scene.frames; ++frame)
    written = putFrame(gif, scene, frame, unionOf(scene.rectangle(frame - 1), scene.rectangle(frame)));
  // The error is read before the close, which frees gif.
  if (!written) std::fprintf(stderr, "make_animation: %s\n", GifErrorString(gif->Error));
  // The close stands first in the condition so that it also runs after a failed write.
  written = EGifCloseFile(gif, &error) == GIF_OK && written;
  GifFreeMapObject(palette);
  return written ? 0 : 1;
}
