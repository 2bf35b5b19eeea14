/*
 * Supplies the value types for positions, directions, rotations, colours and rectangles, together
 * with scalar helpers. Simple arithmetic is inline, while operations with special cases are only
 * declared here. Quaternions act on Vector3 through the multiplication operator, and both can be
 * stepped or blended towards a target. Apart from the compound assignments, operations return new
 * values and leave their operands alone.
 */
#pragma once
// Vector, quaternion and colour types with the engine's conventions: left-handed axes
// (x right, y up, z forward), angles in degrees, Euler angles applied z, then x, then y.
#include <cmath>
#include <cstdint>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Far smaller than FLT_EPSILON: adding it to an ordinary value changes nothing, so it is no use
// alone as a comparison tolerance.
inline constexpr float Epsilon = 1.17549435e-38f;
inline float Clamp(float v, float lo, float hi) {
    // NaN fails both comparisons and is returned unchanged.
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    // Clamping t rules out extrapolation: Lerp(10, 20, 1.5) gives 20.
    return a + (b - a) * Clamp01(t);
}
inline float MoveTowards(float cur, float target, float maxDelta) {
    // Returning the target itself within the last step prevents overshoot: from 9.5 towards 10
    // with a step of 1 gives 10. A negative maxDelta moves away from the target.
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
bool Approximately(float a, float b);
// Banker's rounding: halves go to the even neighbour.
float RoundHalfEven(float v);
// Ties go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2.
int RoundToIntHalfEven(float v);
// length must be above zero, since it is both the divisor and the upper bound.
float Repeat(float t, float length);
// Signed turn in degrees from current to target; inputs may be any number of turns apart.
float DeltaAngle(float current, float target);
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Zero is not caught here and gives infinite or NaN components, which is why Normalized checks
    // the length first.
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Vectors closer than about 1e-5 count as equal. Such equality is not transitive, so it does
    // not suit hashing or exact change detection.
    bool operator==(const Vector2& o) const;
    bool operator!=(const Vector2& o) const { return !(*this == o); }
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when comparing lengths; compare it with a squared limit, so (3, 4)
    // gives 25 against 5 * 5.
    float SqrMagnitude() const { return x * x + y * y; }
    // Gives zero, not a unit vector, when the length is 1e-5 or less.
    Vector2 Normalized() const;
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    // Keeps the direction and only ever shortens: (3, 4) limited to 2.5 becomes (1.5, 2).
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Approximate equality (squared distance below 1e-10), as game code expects.
    bool operator==(const Vector3& o) const;
    bool operator!=(const Vector3& o) const { return !(*this == o); }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float SqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const;
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Swapping the arguments flips the sign. Cross(up, forward) is (1 * 1 - 0 * 0, 0, 0), which is
    // right; LookRotation depends on this order.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    // Unsigned, from 0 to 180 degrees; a zero vector on either side gives 0.
    static float Angle(Vector3 from, Vector3 to);
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
};
inline Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

// A rotation whose default is the identity, not all zeros, so a fresh value turns nothing.
// Products are not renormalised, so long chains drift from unit length unless Normalized is
// called.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    Quaternion operator*(const Quaternion& o) const;
    // Rotates v. The formula leaves out any division by the length, so the quaternion must be of
    // unit length.
    Vector3 operator*(const Vector3& v) const;
    bool operator==(const Quaternion& o) const;
    bool operator!=(const Quaternion& o) const { return !(*this == o); }
    Quaternion Normalized() const;
    Vector3 EulerAngles() const;  // each in [0, 360)
    static Quaternion Inverse(const Quaternion& q);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Turns the z axis onto forward, and the y axis as close to up as that allows. A zero forward
    // gives the identity.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // Does not go past the target. Unlike the vector MoveTowards, a negative limit does not back
    // away, because Slerp clamps t to 0.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Angle(const Quaternion& a, const Quaternion& b);
};

// Channels are floats where 1 is full intensity; nothing here clamps them, and alpha defaults to
// opaque.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // Exact, unlike the vector and quaternion comparisons, so colours computed in different ways
    // may differ by a rounding step.
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static Color FromHex(uint32_t rgb, float a = 1);
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const {
        // Far edges are excluded, so rectangles sharing an edge do not both claim a point on it:
        // {0, 0, 10, 10} holds (0, 0) but not (10, 5). A zero or negative size contains nothing.
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
};

}  // namespace engine
