#pragma once
// The game's one percentage factor. Every percentage bonus (statistics, books, bullets, the
// adjutants' shares) and the critical damage are scaled by the single-precision 0.01 widened to
// double, 0.009999999776482582, never by the exact 0.01: the balance has always carried that
// rounding (a 150 % critical is 1.4999999664723873 times), so every rule uses this one value.

inline constexpr double kPercentFactor = static_cast<double>(0.01f);
