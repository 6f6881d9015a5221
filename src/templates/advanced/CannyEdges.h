#pragma once

#include <QtGlobal>

// A classic Canny edge detector over 8-bit grey buffers of w x h bytes, row
// after row, with the small morphological filters that go with it. Every
// routine writes a buffer of the same size and leaves its input alone.
namespace canny {

// Share of the non-zero gradient pixels taken as strong edges.
constexpr double HIGH_THRESHOLD_PERCENTAGE = 0.1;
// The weak threshold as a share of the strong one plus the lowest gradient.
constexpr double LOW_THRESHOLD_PERCENTAGE = 0.8;

// The 5 x 5 Gaussian whose weights sum to 159; the two outer rows and
// columns are copied.
void gaussian_noise_reduce(const uchar* in, uchar* out, int w, int h);
// Gradient magnitude (Sobel weights) and its direction class: 0 across
// columns, 2 across rows, 1 and 3 the diagonals, split at the tangents of
// 22.5 and 67.5 degrees. The border pixels get 0.
void calc_gradient_sobel(const uchar* in, int w, int h, int* magnitude, uchar* direction);
// The same with the Scharr weights 3 and 10.
void calc_gradient_scharr(const uchar* in, int w, int h, int* magnitude, uchar* direction);
// Keeps a magnitude (capped at 255) only where it is a maximum across its
// direction.
void non_max_suppression(const int* magnitude, const uchar* direction, int w, int h, uchar* out);
// The strong threshold: one below the level at which the pixels counted
// down from 255 first reach `highShare` of the non-zero ones; the weak one
// LOW_THRESHOLD_PERCENTAGE of the strong one plus the lowest non-empty level.
void estimate_threshold(const uchar* image, int w, int h, double highShare, int& high, int& low);
// 255 on every pixel connected through pixels of at least `low` to one of
// at least `high`, 0 elsewhere.
void hysteresis(const uchar* image, int w, int h, int high, int low, uchar* out);
// Marks everything connected to (x, y) through pixels of at least `low`.
// Kept on its own stack, so that a long edge cannot exhaust the call stack.
void Trace(const uchar* image, int w, int h, int x, int y, int low, uchar* out);
bool range(int x, int y, int w, int h);

// Five-wide minimum (erode) and maximum (dilate) filters along rows (h) and
// columns (v), and their combinations.
void erode_1d_h(const uchar* in, uchar* out, int w, int h);
void erode_1d_v(const uchar* in, uchar* out, int w, int h);
void dilate_1d_h(const uchar* in, uchar* out, int w, int h);
void dilate_1d_v(const uchar* in, uchar* out, int w, int h);
void erode(const uchar* in, uchar* out, int w, int h);
void dilate(const uchar* in, uchar* out, int w, int h);
void morph_open(const uchar* in, uchar* out, int w, int h);
void morph_close(const uchar* in, uchar* out, int w, int h);

// Sobel gradient, suppression, thresholds and hysteresis: 255 on edges.
void canny_edge_detect(const uchar* in, int w, int h, uchar* out,
                       double highShare = HIGH_THRESHOLD_PERCENTAGE);

} // namespace canny
