/*
 * Implements the longer vector, angle and quaternion operations. Normalising is the common base: a
 * length too small to divide by yields the zero vector or the identity rotation, and LookRotation
 * relies on that by testing for a near-zero result. Rotations are built from Euler angles, a view
 * direction or a pair of vectors, while RotateTowards combines Angle and Slerp to take limited
 * steps.
 */
#include "platform/engine/math.h"

#include <algorithm>

namespace engine {

namespace Mathf {
bool Approximately(float a, float b) {
    // The tolerance grows with the larger operand, about 0.001 near 1000. The tiny Epsilon floor
    // lets two zeros pass the strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}
float RoundHalfEven(float v) {
    return std::nearbyint(v);
}  // default FE_TONEAREST is ties-to-even
int RoundToIntHalfEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}
float Repeat(float t, float length) {
    // floor rounds downwards, so negative input wraps too: Repeat(-30, 360) is -30 + 360 = 330.
    // The clamp absorbs rounding that lands just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // The result lies in (-180, 180]. From 10 to 350 the wrapped difference of 340 becomes -20,
    // the shorter way round.
    if (d > 180.0f) d -= 360.0f;
    return d;
}
}  // namespace Mathf

bool Vector2::operator==(const Vector2& o) const {
    return (*this - o).SqrMagnitude() < 1e-10f;
}
Vector2 Vector2::Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : zero();
}
Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.SqrMagnitude();
    if (sq > maxLength * maxLength) return v.Normalized() * maxLength;
    return v;
}

bool Vector3::operator==(const Vector3& o) const {
    return (*this - o).SqrMagnitude() < 1e-10f;
}
Vector3 Vector3::Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : zero();
}
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}
Vector3 Vector3::MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float m = d.Magnitude();
    // The zero test matters when maxDelta is negative: the first test then fails even at the
    // target, and d / m would divide by zero.
    if (m <= maxDelta || m == 0.0f) return target;
    return cur + d / m * maxDelta;
}
Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    if (v.SqrMagnitude() > maxLength * maxLength) return v.Normalized() * maxLength;
    return v;
}
float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos returns NaN.
    float d = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}
Vector3 Quaternion::operator*(const Vector3& v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}
bool Quaternion::operator==(const Quaternion& o) const {
    // The dot product of equal unit quaternions is 1. q and -q give -1 and so compare as
    // different, although they rotate alike.
    return Dot(*this, o) > 1.0f - 1e-6f;
}
Quaternion Quaternion::Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}
Quaternion Quaternion::Inverse(const Quaternion& q) {
    float n = Dot(q, q);
    if (n < 1e-12f) return identity();
    // Dividing the conjugate by the squared length makes q times its inverse the identity even
    // when q is not of unit length.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 a = axis.Normalized();
    // A quaternion stores half the angle: 90 degrees about y becomes about (0, 0.707, 0, 0.707).
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}
Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    // The rightmost factor acts first, so reordering these factors changes the Euler convention
    // that EulerAngles undoes.
    return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) *
           AngleAxis(ez, Vector3::forward());
}
Vector3 Quaternion::EulerAngles() const {
    // Rotation matrix of R = Ry * Rx * Rz; m12 = -sin(x).
    Quaternion q = Normalized();
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float ex, ey, ez;
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    ex = std::asin(sx);
    // Near x = 90 or -90 degrees, cos(x) nears zero and scales all four atan2 arguments below, so
    // y and z can no longer be told apart.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: put all the remaining turn into y.
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        float m20 = 2 * (q.x * q.z - q.w * q.y);
        // With z taken as 0, m00 is cos(y) and m20 is -sin(y).
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    auto wrap = [](float r) {
        float d = r * Mathf::Rad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360, which this turns into 0.
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() < 1e-12f) return identity();
    Vector3 r = Vector3::Cross(up, f).Normalized();
    if (r.SqrMagnitude() < 1e-12f) {
        // forward parallel to up: pick any right axis
        r = Vector3::Cross(Vector3::forward(), f).Normalized();
        // Here f itself lies along z, so the x axis is perpendicular to it.
        if (r.SqrMagnitude() < 1e-12f) r = Vector3::right();
    }
    Vector3 u = Vector3::Cross(f, r);
    // Columns are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quaternion q;
    // In each branch s is four times the component set to 0.25 * s. Choosing by the trace, then by
    // the largest diagonal entry, keeps that divisor well away from zero.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized(), b = to.Normalized();
    float d = Vector3::Dot(a, b);
    if (d > 1.0f - 1e-6f) return identity();
    // Opposite vectors have no usable cross product, so any axis perpendicular to a serves for the
    // half turn. If a lies along x, the up axis is tried instead.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // (axis * sin, 1 + cos) of the full angle points the same way as the half-angle quaternion, so
    // normalising replaces any trigonometry.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    // Negating b keeps its rotation but makes the blend take the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(th) is close to zero, so a normalised linear blend avoids
    // dividing by it.
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t}
            .Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}
float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as one rotation, which keeps the angle between 0 and 180.
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}
Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    // Avoids dividing by a zero angle. Otherwise, with 90 degrees to go and a limit of 30, t is
    // 1/3.
    if (angle == 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Color Color::FromHex(uint32_t rgb, float a) {
    // Red sits in bits 16 to 23 and anything above is ignored: 0xFF8000 gives about (1, 0.502, 0).
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
}

}  // namespace engine
