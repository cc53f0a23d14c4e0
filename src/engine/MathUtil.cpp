#include "engine/MathUtil.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

glm::quat LookRotation(glm::vec3 direction, glm::vec3 up) {
    const float length = glm::length(direction);
    if (!(length > 1e-12f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 forward = direction / length;
    glm::vec3 right = glm::cross(up, forward);
    if (glm::length(right) < 1e-6f) right = glm::cross(kForward, forward);
    if (glm::length(right) < 1e-6f) right = kRight;
    right = glm::normalize(right);
    const glm::vec3 realUp = glm::cross(forward, right);
    glm::mat3 basis(right, realUp, forward);  // columns: where x, y and z go
    return glm::normalize(glm::quat_cast(basis));
}

glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t) {
    return glm::normalize(glm::slerp(from, to, std::clamp(t, 0.0f, 1.0f)));
}

namespace {

// The turn of a walker works in double precision and rounds once to float, so these short
// series land on the float nearest the true value all but rarely, with no library call.

// tan(pi / 12): above it, an angle is taken as pi / 6 plus a smaller one.
constexpr double kTanTwelfth = 0.26794919243112270;
// Below this size (radians, or the tangent of an angle) shorter series keep the same accuracy:
// a walker's turn of a frame, and the rest of the way once it nearly faces its target.
constexpr double kSmall = 0.125;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kPi = 3.14159265358979323846;

// A polynomial in x2 by Horner's rule, highest coefficient first: each step is one product and
// one sum, so a series keeps the exact rounding it was checked with.
template <std::size_t N>
double Horner(double x2, const std::array<double, N>& coefficients) {
    double sum = coefficients[0];
    for (std::size_t i = 1; i < N; ++i) sum = sum * x2 + coefficients[i];
    return sum;
}

// The series of atan(z) / z in z^2, to z^11 and to z^15.
constexpr std::array<double, 6> kAtanNear = {-1.0 / 11.0, 1.0 / 9.0, -1.0 / 7.0, 1.0 / 5.0, -1.0 / 3.0, 1.0};
constexpr std::array<double, 8> kAtanFar = {-1.0 / 15.0, 1.0 / 13.0, -1.0 / 11.0, 1.0 / 9.0,
                                            -1.0 / 7.0,  1.0 / 5.0,  -1.0 / 3.0,  1.0};

// atan(z) for |z| <= tan(pi / 12), by its series to z^15 (to z^11 below kSmall): the first term
// left out is below 1e-11 of the result.
double AtanSmall(double z) {
    const double z2 = z * z;
    return (std::abs(z) <= kSmall ? Horner(z2, kAtanNear) : Horner(z2, kAtanFar)) * z;
}

// The angle of (x, y) from +x toward +y, in [-pi, pi], as std::atan2 gives it.
double Atan2(double y, double x) {
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    if (!(ax > 0.0) && !(ay > 0.0)) return std::copysign(std::signbit(x) ? kPi : 0.0, y);
    const bool steep = ay > ax;
    const double a = steep ? ax / ay : ay / ax;  // in [0, 1]
    // atan(a) = pi / 6 + atan((a sqrt 3 - 1) / (a + sqrt 3)), whose argument is within tan(pi / 12).
    double angle = a > kTanTwelfth ? kPi / 6.0 + AtanSmall((a * kSqrt3 - 1.0) / (a + kSqrt3)) : AtanSmall(a);
    if (steep) angle = kPi / 2.0 - angle;
    if (std::signbit(x)) angle = kPi - angle;
    return std::copysign(angle, y);
}

// The series of sin(x) / x and of (1 - cos x) / x^2 in x^2, to x^17 and x^18; and, below kSmall,
// of sin(x) / x to x^7 and of cos x to x^8.
constexpr std::array<double, 9> kSineFar = {
    1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0,
    -1.0 / 5040.0,           1.0 / 120.0,            -1.0 / 6.0,         1.0};
constexpr std::array<double, 9> kVersineFar = {
    1.0 / 6402373705728000.0, -1.0 / 20922789888000.0, 1.0 / 87178291200.0, -1.0 / 479001600.0, 1.0 / 3628800.0,
    -1.0 / 40320.0,           1.0 / 720.0,             -1.0 / 24.0,         0.5};
constexpr std::array<double, 4> kSineNear = {-1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0, 1.0};
constexpr std::array<double, 5> kCosineNear = {1.0 / 40320.0, -1.0 / 720.0, 1.0 / 24.0, -0.5, 1.0};

// sin and cos of an angle within [-pi / 2, pi / 2]: the first terms left out are below 1e-11
// (below 1e-12 of the results under kSmall).
void SinCos(double angle, double& sine, double& cosine) {
    const double x2 = angle * angle;
    if (std::abs(angle) <= kSmall) {
        sine = Horner(x2, kSineNear) * angle;
        cosine = Horner(x2, kCosineNear);
        return;
    }
    sine = Horner(x2, kSineFar) * angle;
    cosine = 1.0 - Horner(x2, kVersineFar) * x2;
}

}  // namespace

glm::quat TurnTowards(const glm::quat& from, glm::vec3 direction, float t) {
    const bool upright = from.x == 0.0f && from.z == 0.0f;
    const bool level = direction.y == 0.0f && (direction.x != 0.0f || direction.z != 0.0f);
    const float size = from.w * from.w + from.y * from.y;
    if (!upright || !level || !(size > 0.0f)) return Slerp(from, LookRotation(direction), t);
    // Headings about +y, from +z toward +x. The facing now, up to its length, from the
    // double-angle forms of the rotation (w, y): sin = 2wy, cos = w^2 - y^2.
    const float facingX = 2.0f * from.w * from.y;
    const float facingZ = from.w * from.w - from.y * from.y;
    if (t >= 1.0f) {
        // The whole way: the rotation of the direction's own heading, built from it so that the
        // facing lands on the direction to the last bits. (cos h/2, sin h/2) lies along
        // (1 + cos h, sin h), and along (sin h, 1 - cos h) where the first nearly vanishes.
        const double x = direction.x;
        const double z = direction.z;
        const double length = std::sqrt(x * x + z * z);
        double w = z >= 0.0 ? length + z : x;
        double y = z >= 0.0 ? x : length - z;
        const double scale = 1.0 / std::sqrt(w * w + y * y);
        // Of the two rotation pairs of the heading, the one on the side of `from`.
        if (w * from.w + y * from.y < 0.0) {
            w = -w;
            y = -y;
        }
        return glm::quat(static_cast<float>(w * scale), 0.0f, static_cast<float>(y * scale), 0.0f);
    }
    // The shorter way round to the wanted heading, in [-pi, pi].
    const auto remaining = static_cast<float>(Atan2(direction.x * facingZ - direction.z * facingX,
                                                    direction.z * facingZ + direction.x * facingX));
    // Turning the rotation by a heading of a turns its half-angle pair by a / 2; the result
    // keeps the sign of `from`, as the spherical interpolation does.
    const float half = 0.5f * std::max(t, 0.0f) * remaining;
    double sine = 0.0;
    double cosine = 1.0;
    SinCos(half, sine, cosine);
    const auto c = static_cast<float>(cosine);
    const auto s = static_cast<float>(sine);
    const float unit = 1.0f / std::sqrt(size);
    return glm::quat((from.w * c - from.y * s) * unit, 0.0f, (from.w * s + from.y * c) * unit, 0.0f);
}

glm::quat Euler(float xDegrees, float yDegrees, float zDegrees) {
    const glm::quat qx = glm::angleAxis(glm::radians(xDegrees), kRight);
    const glm::quat qy = glm::angleAxis(glm::radians(yDegrees), kUp);
    const glm::quat qz = glm::angleAxis(glm::radians(zDegrees), kForward);
    return qy * qx * qz;
}

}  // namespace engine
