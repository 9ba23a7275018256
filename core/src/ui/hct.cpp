/*
 * Converts between sRGB colours and hue, chroma and tone, where hue and chroma come from CAM16 and
 * tone is CIE L*. The forward way is direct arithmetic. For the way back, argbFromHct first lets
 * findResultByJ iterate towards the exact colour; when the gamut lacks it, bisectToLimit searches
 * the gamut's boundary at the same luminance. Both ways assume the one set of viewing conditions
 * from standardViewingConditions.
 */
#include "ui/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

// The arithmetic below keeps the published reference's order of operations, constants and iteration
// counts, so that every colour comes out bit for bit as the design system's own tools make it.

namespace mornel {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = std::numbers::pi;

// Linear sRGB (0 to 100) to CIE XYZ; the middle row is relative luminance.
constexpr Mat3 kXyzFromLinrgb = {
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
constexpr Vec3 kWhitePointD65 = {95.047, 100.0, 108.883};

// CAM16's cone space from XYZ.
constexpr Mat3 kConesFromXyz = {
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};

// The cone matrix with the standard viewing conditions' discount and luminance adaptation folded in,
// and its inverse, as published; recomputing them would differ in the last bits.
constexpr Mat3 kScaledDiscountFromLinrgb = {
    {{0.001200833568784504, 0.002389694492170889, 0.0002795742885861124},
     {0.0005891086651375999, 0.0029785502573438758, 0.0003270666104008398},
     {0.00010146692491640572, 0.0005364214359186694, 0.0032979401770712076}}};
constexpr Mat3 kLinrgbFromScaledDiscount = {{{1373.2198709594231, -1100.4251190754821, -7.278681089101213},
                                             {-271.815969077903, 559.6580465940733, -32.46047482791194},
                                             {1.9622899599665666, -57.173814538844006, 308.7233197812385}}};

Vec3 multiply(const Mat3& matrix, const Vec3& v) {
  Vec3 result{};
  for (std::size_t row = 0; row < 3; ++row) {
    result[row] = v[0] * matrix[row][0] + v[1] * matrix[row][1] + v[2] * matrix[row][2];
  }
  return result;
}

double signum(double x) { return x < 0 ? -1.0 : x == 0 ? 0.0 : 1.0; }

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -30 becomes
// 330.
double sanitizeDegrees(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360.0 : degrees;
}

// The eight pi make any difference of two hues used here positive before fmod, which puts the
// result between 0 and two pi.
double sanitizeRadians(double angle) { return std::fmod(angle + kPi * 8, kPi * 2); }

double lerp(double start, double stop, double amount) { return (1.0 - amount) * start + amount * stop; }

// sRGB transfer, with components 0 to 255 on the encoded side and 0 to 100 on the linear side.
double linearized(int component) {
  const double normalized = component / 255.0;
  if (normalized <= 0.040449936) return normalized / 12.92 * 100.0;
  return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

double trueDelinearized(double component) {
  const double normalized = component / 100.0;
  // A negative component takes the linear branch, so pow gets no negative base; delinearized then
  // clamps the result to 0.
  const double encoded =
      normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
  return encoded * 255.0;
}

int delinearized(double component) {
  return static_cast<int>(std::clamp(std::round(trueDelinearized(component)), 0.0, 255.0));
}

Argb argbFromRgb(int red, int green, int blue) {
  // The result is opaque; linrgbFromArgb in turn ignores the alpha it is given.
  return 0xFF000000u | static_cast<Argb>(red) << 16 | static_cast<Argb>(green) << 8 | static_cast<Argb>(blue);
}

Argb argbFromLinrgb(const Vec3& linrgb) {
  return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 linrgbFromArgb(Argb argb) {
  return {linearized(static_cast<int>(argb >> 16 & 0xFF)), linearized(static_cast<int>(argb >> 8 & 0xFF)),
          linearized(static_cast<int>(argb & 0xFF))};
}

constexpr double kLabEpsilon = 216.0 / 24389.0;
constexpr double kLabKappa = 24389.0 / 27.0;

// Both branches meet at kLabEpsilon: kappa times epsilon is 8, and (8 + 16) / 116 equals the cube
// root, 6 / 29.
double labF(double t) { return t > kLabEpsilon ? std::pow(t, 1.0 / 3.0) : (kLabKappa * t + 16) / 116; }

double labInvf(double ft) {
  const double ft3 = ft * ft * ft;
  return ft3 > kLabEpsilon ? ft3 : (116 * ft - 16) / kLabKappa;
}

// Tone 50 gives (66 / 116) cubed, a luminance of about 18.4 out of 100.
double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }

// The luminance weights add up to 1, so a grey whose linear components all equal Y has the
// luminance Y.
Argb argbFromLstar(double lstar) {
  const int component = delinearized(yFromLstar(lstar));
  return argbFromRgb(component, component, component);
}

// Filled by position at the end of makeStandardViewingConditions, so the field order matters;
// there nbb also serves as ncb, and f as nc.
struct ViewingConditions {
  double n, aw, nbb, ncb, c, nc;
  Vec3 rgbD;
  double fl, z;
};

// sRGB's D65 white, an adapting luminance of 200/π times the luminance of mid grey, a mid-grey
// (L* 50) background, an average surround, the illuminant not discounted.
ViewingConditions makeStandardViewingConditions() {
  // About 11.7: 63.66 times 0.184.
  const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
  const double backgroundLstar = 50.0;
  const double surround = 2.0;
  const Vec3 white = multiply(kConesFromXyz, kWhitePointD65);
  // A surround of 2 makes f 1.0 and so c 0.69.
  const double f = 0.8 + surround / 10.0;
  const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
  const double d =
      std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
  Vec3 rgbD{};
  // Blends full adaptation to the white point with none at all, in the proportion d, here about
  // 0.85.
  for (std::size_t i = 0; i < 3; ++i) rgbD[i] = d * (100.0 / white[i]) + 1.0 - d;
  const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  const double k4 = k * k * k * k;
  const double k4F = 1.0 - k4;
  const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
  const double n = yFromLstar(backgroundLstar) / kWhitePointD65[1];
  const double z = 1.48 + std::sqrt(n);
  const double nbb = 0.725 / std::pow(n, 0.2);
  Vec3 rgbA{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double factor = std::pow((fl * rgbD[i] * white[i]) / 100.0, 0.42);
    rgbA[i] = (400.0 * factor) / (factor + 27.13);
  }
  // The response of white itself. cam16HueChroma divides by it, which puts white at a lightness J
  // of 100.
  const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
  return {n, aw, nbb, nbb, c, f, rgbD, fl, z};
}

const ViewingConditions& standardViewingConditions() {
  // A function-local static is computed once, on the first call, even when several threads arrive
  // together.
  static const ViewingConditions conditions = makeStandardViewingConditions();
  return conditions;
}

// Compresses the magnitude and puts the sign back afterwards, because pow of a negative base with
// a fractional exponent is not a number. The result stays within 400 either way.
double chromaticAdaptation(double component) {
  const double af = std::pow(std::abs(component), 0.42);
  return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted) {
  const double adaptedAbs = std::abs(adapted);
  // Solves the compression for its power term. A magnitude above 400 has no source and makes the
  // quotient negative, which max turns into 0.
  const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
  return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

struct HueChroma {
  double hue, chroma;
};

// Takes the colour through XYZ to cone responses, compresses those, and reads the hue as the angle
// of the opponent axes a and b. Chroma then follows from their length, the hue's eccentricity and
// the lightness j.
HueChroma cam16HueChroma(Argb argb) {
  const ViewingConditions& vc = standardViewingConditions();
  const Vec3 cones = multiply(kConesFromXyz, multiply(kXyzFromLinrgb, linrgbFromArgb(argb)));
  Vec3 adapted{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double discounted = vc.rgbD[i] * cones[i];
    const double af = std::pow((vc.fl * std::abs(discounted)) / 100.0, 0.42);
    adapted[i] = (signum(discounted) * 400.0 * af) / (af + 27.13);
  }
  const auto [rA, gA, bA] = adapted;
  const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
  const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
  const double hue = sanitizeDegrees((std::atan2(b, a) * 180.0) / kPi);
  const double ac = p2 * vc.nbb;
  const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
  // A whole turn leaves the cosine below the same except perhaps in its last bits, which have to
  // match the reference.
  const double huePrime = hue < 20.14 ? hue + 360 : hue;
  const double eHue = 0.25 * (std::cos((huePrime * kPi) / 180.0 + 2.0) + 3.8);
  const double p1 = (50000.0 / 13.0) * eHue * vc.nc * vc.ncb;
  const double t = (p1 * std::sqrt(a * a + b * b)) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  // findResultByJ starts by undoing this product, dividing the chroma by the same root of j.
  return {hue, alpha * std::sqrt(j / 100.0)};
}

// The solver: first Newton's method on CAM16 J for the requested hue, chroma and luminance; when that
// leaves the gamut, a bisection along the gamut's boundary at that luminance for the hue, which gives
// the most chromatic colour the gamut has there.

constexpr Vec3 kYFromLinrgb = {0.2126, 0.7152, 0.0722};

// The linear values halfway between consecutive 8-bit sRGB codes: where a rounded component changes.
const std::array<double, 255>& criticalPlanes() {
  // Entry i lies between codes i and i + 1, so 256 codes need 255 entries; entry 0 is 0.5 / 255 /
  // 12.92 * 100, about 0.015.
  static const std::array<double, 255> planes = [] {
    std::array<double, 255> result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
      const double normalized = (static_cast<double>(i) + 0.5) / 255.0;
      result[i] = normalized <= 0.040449936 ? normalized / 12.92 * 100.0
                                            : std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
    }
    return result;
  }();
  return planes;
}

// The hue in radians, from minus pi to pi. The matrix already holds the discount and adaptation,
// so the compression follows directly.
double hueOf(const Vec3& linrgb) {
  const Vec3 scaledDiscount = multiply(kScaledDiscountFromLinrgb, linrgb);
  const double rA = chromaticAdaptation(scaledDiscount[0]);
  const double gA = chromaticAdaptation(scaledDiscount[1]);
  const double bA = chromaticAdaptation(scaledDiscount[2]);
  const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  return std::atan2(b, a);
}

// True when turning upwards from a meets b before c, also across the wrap: for 6, 0.1 and 1 the
// distances are about 0.38 and 1.28. When a equals c the second distance is 0 and the answer is
// false.
bool areInCyclicOrder(double a, double b, double c) {
  return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, std::size_t axis) {
  // The ends must differ on this axis, or this divides by zero; bisectToLimit skips an axis on
  // which they are equal.
  const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
  Vec3 result{};
  for (std::size_t i = 0; i < 3; ++i) result[i] = source[i] + (target[i] - source[i]) * t;
  return result;
}

bool isBounded(double x) { return 0.0 <= x && x <= 100.0; }

// The nth of the twelve edges of the linear RGB cube, cut by the plane of luminance y.
std::optional<Vec3> nthVertex(double y, int n) {
  const auto [kR, kG, kB] = kYFromLinrgb;
  // n / 4 picks the axis left free, and n % 4 runs the other two through their four corners. With
  // y = 50 and n = 6, red is 0, blue is 100 and green comes to (50 - 7.22) / 0.7152, about 59.8.
  const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
  const double coordB = n % 2 == 0 ? 0.0 : 100.0;
  Vec3 vertex{};
  double free = 0;
  if (n < 4) {
    free = (y - coordA * kG - coordB * kB) / kR;
    vertex = {free, coordA, coordB};
  } else if (n < 8) {
    free = (y - coordB * kR - coordA * kB) / kG;
    vertex = {coordB, free, coordA};
  } else {
    free = (y - coordA * kR - coordB * kG) / kB;
    vertex = {coordA, coordB, free};
  }
  // The plane meets the edge's line beyond the cube, so this edge has no vertex: for y = 50 and n
  // = 0 red would have to be 235.
  if (!isBounded(free)) return std::nullopt;
  return vertex;
}

// The two neighbouring vertices of the luminance plane's polygon whose hues enclose the target hue.
std::array<Vec3, 2> bisectToSegment(double y, double targetHue) {
  // A placeholder until the first vertex is found; a luminance strictly between 0 and 100 cuts
  // some edge.
  Vec3 left = {-1.0, -1.0, -1.0};
  Vec3 right = left;
  double leftHue = 0.0;
  double rightHue = 0.0;
  bool initialized = false;
  bool uncut = true;
  for (int n = 0; n < 12; ++n) {
    const std::optional<Vec3> mid = nthVertex(y, n);
    if (!mid) continue;
    const double midHue = hueOf(*mid);
    if (!initialized) {
      left = right = *mid;
      leftHue = rightHue = midHue;
      initialized = true;
      continue;
    }
    // After the first vertex left and right coincide and areInCyclicOrder would reject every other
    // one, so uncut lets the second vertex in. From then on only a vertex inside the current arc
    // can narrow it.
    if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
      uncut = false;
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = *mid;
        rightHue = midHue;
      } else {
        left = *mid;
        leftHue = midHue;
      }
    }
  }
  return {left, right};
}

// Starts from the segment that bisectToSegment found and narrows it one axis at a time. Each cut
// falls where a rounded component changes, so the search stops once the 8-bit code is settled.
Vec3 bisectToLimit(double y, double targetHue) {
  auto [left, right] = bisectToSegment(y, targetHue);
  double leftHue = hueOf(left);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (left[axis] == right[axis]) continue;
    // Plane i sits at the encoded value i + 0.5, hence the shift. For 10.2, below gives 9 (at 9.5)
    // and above gives 10 (at 10.5).
    const auto below = [](double x) { return static_cast<int>(std::floor(x - 0.5)); };
    const auto above = [](double x) { return static_cast<int>(std::ceil(x - 0.5)); };
    int lPlane = -1;
    int rPlane = 255;
    // Each end takes the plane on its outer side, so that the two planes enclose the segment
    // whichever way it runs.
    if (left[axis] < right[axis]) {
      lPlane = below(trueDelinearized(left[axis]));
      rPlane = above(trueDelinearized(right[axis]));
    } else {
      lPlane = above(trueDelinearized(left[axis]));
      rPlane = below(trueDelinearized(right[axis]));
    }
    // The planes are at most 256 apart, from -1 to 255, and eight halvings bring that to 1. While
    // the gap exceeds 1, mPlane lies strictly between them and so is a valid index from 0 to 254.
    for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
      const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
      const Vec3 mid = setCoordinate(left, criticalPlanes()[static_cast<std::size_t>(mPlane)], right, axis);
      const double midHue = hueOf(mid);
      // Keeps the half that holds the target hue. Only leftHue needs updating, as the test never
      // uses the hue of the right end.
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = mid;
        rPlane = mPlane;
      } else {
        left = mid;
        leftHue = midHue;
        lPlane = mPlane;
      }
    }
  }
  Vec3 midpoint{};
  // On each axis the ends are now equal or between neighbouring planes, so points inside the
  // segment round to one code. The midpoint stays clear of ends that may sit right on a plane.
  for (std::size_t i = 0; i < 3; ++i) midpoint[i] = (left[i] + right[i]) / 2;
  return midpoint;
}

// Nothing when the colour lies outside the gamut.
std::optional<Argb> findResultByJ(double hueRadians, double chroma, double y) {
  const ViewingConditions& vc = standardViewingConditions();
  // The first guess for J; tone 50, with y about 18.4, starts near 47.
  double j = std::sqrt(y) * 11.0;
  const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
  const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double hSin = std::sin(hueRadians);
  const double hCos = std::cos(hueRadians);
  for (int round = 0; round < 5; ++round) {
    const double jNormalized = j / 100.0;
    // A zero j would make the root below it zero, so that division is avoided.
    const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
    const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
    const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
    const double p2 = ac / vc.nbb;
    // Turns the formula for t in cam16HueChroma around: with u written as p2 - (11a + 108b) / 23,
    // it yields gamma, the length of the vector (a, b).
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    // Inverts the three linear equations for p2, a and b in cam16HueChroma.
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    const Vec3 linrgb = multiply(
        kLinrgbFromScaledDiscount,
        {inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA), inverseChromaticAdaptation(bA)});
    if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0) return std::nullopt;
    const double fnj =
        kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
    if (fnj <= 0) return std::nullopt;
    // The upper bound is tested only on a result about to be returned, since earlier rounds may
    // overshoot. The slack of 0.01 absorbs rounding, and delinearized clamps what exceeds 100.
    if (round == 4 || std::abs(fnj - y) < 0.002) {
      if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) return std::nullopt;
      return argbFromLinrgb(linrgb);
    }
    // A Newton step that takes luminance to grow with the square of j: when fnj is twice y, j
    // drops by a quarter.
    j = j - (fnj - y) * j / (2 * fnj);
  }
  return std::nullopt;
}

}  // namespace

Hct hctFromArgb(Argb argb) {
  const HueChroma cam = cam16HueChroma(argb);
  const double y = multiply(kXyzFromLinrgb, linrgbFromArgb(argb))[1];
  // Tone depends on luminance alone, the middle component of XYZ, and not on CAM16's own
  // lightness.
  return {cam.hue, cam.chroma, 116.0 * labF(y / 100.0) - 16.0};
}

Argb argbFromHct(const Hct& hct) {
  // Without chroma the colour is a grey, and at either end of the tone scale only black or white
  // exists, whatever the hue. This also keeps y strictly between 0 and 100 for the solver.
  if (hct.chroma < 0.0001 || hct.tone < 0.0001 || hct.tone > 99.9999) return argbFromLstar(hct.tone);
  const double hueRadians = sanitizeDegrees(hct.hue) / 180 * kPi;
  const double y = yFromLstar(hct.tone);
  if (const std::optional<Argb> exact = findResultByJ(hueRadians, hct.chroma, y)) return *exact;
  // Hue and tone are kept here and chroma gives way.
  return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

}  // namespace mornel
