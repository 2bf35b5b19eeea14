/*
 * Builds a weapon's model out of boxes, spheres and cylinders, with no mesh files.
 * BuildWeaponModel picks a colour from the weapon's name and hands a Builder to the function for
 * its group, which hangs the parts under the parent and returns a muzzle transform. Coordinates
 * are local to the parent, with z along the barrel and y up. Positions give a part's centre, so a
 * part reaches half its size to each side, and a barrel and its muzzle have to be changed
 * together.
 */
#include "player/WeaponModels.h"

#include <cstdint>
#include <string>

namespace {

using engine::Color;
using engine::MeshShape;
using engine::Vector3;

const Color kSteel{0.22f, 0.23f, 0.25f, 1};
const Color kDark{0.12f, 0.12f, 0.13f, 1};
const Color kWood{0.45f, 0.28f, 0.14f, 1};
const Color kBrass{0.72f, 0.55f, 0.22f, 1};
const Color kOlive{0.30f, 0.36f, 0.22f, 1};
const Color kGlass{0.35f, 0.55f, 0.75f, 1};

// Each weapon of a group gets a muted colour of its own, so two rifles tell apart.
Color Accent(std::string_view name) {
    static const Color kPalette[] = {{0.30f, 0.32f, 0.36f, 1}, {0.42f, 0.30f, 0.20f, 1},
                                     {0.26f, 0.36f, 0.28f, 1}, {0.40f, 0.22f, 0.22f, 1},
                                     {0.24f, 0.30f, 0.44f, 1}, {0.46f, 0.42f, 0.28f, 1},
                                     {0.34f, 0.26f, 0.40f, 1}, {0.52f, 0.52f, 0.54f, 1}};
    // A 32-bit FNV-1a hash, whose unsigned overflow is intended. It depends on the bytes of the
    // name alone, so a weapon has the same colour on every client and in every run. The cast keeps
    // characters above 127 from being sign-extended. With eight colours, different names can still
    // share one.
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return kPalette[h % (sizeof kPalette / sizeof kPalette[0])];
}

// Holds the parent by reference, so it must not outlive it. The scale goes into positions and
// renderer sizes, not into the transforms' own scale.
struct Builder {
    engine::Transform& parent;
    float scale;

    // A box or sphere part centred at `at`, `size` across (metres, before the scale).
    engine::GameObject* Part(const char* name, MeshShape shape, Vector3 at, Vector3 size,
                             Color color) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetParent(&parent, false);
        go->transform().SetLocalPosition(at * scale);
        auto* r = go->AddComponent<engine::Renderer>();
        r->shape = shape;
        r->size = size * scale;
        r->material().color = color;
        return go;
    }
    // A cylinder lying along the barrel (z), `length` long and `diameter` thick.
    engine::GameObject* Tube(const char* name, Vector3 at, float length, float diameter,
                             Color color) {
        // The cylinder's length runs along its y axis, so the size is given upright and the
        // quarter turn about x lays it along z.
        engine::GameObject* go =
            Part(name, MeshShape::Cylinder, at, {diameter, length, diameter}, color);
        go->transform().SetLocalEulerAngles({90, 0, 0});
        return go;
    }
    // An empty object without a renderer; it marks a point and draws nothing.
    engine::Transform* Muzzle(Vector3 at) {
        engine::GameObject* go = engine::GameObject::Create("Muzzle");
        go->transform().SetParent(&parent, false);
        go->transform().SetLocalPosition(at * scale);
        return &go->transform();
    }
};

engine::Transform* Pistol(Builder& b, Color accent) {
    b.Part("Slide", MeshShape::Box, {0, 0.03f, 0.06f}, {0.035f, 0.04f, 0.18f}, accent);
    b.Part("Frame", MeshShape::Box, {0, 0, 0.05f}, {0.032f, 0.025f, 0.15f}, kDark);
    b.Part("Grip", MeshShape::Box, {0, -0.06f, 0}, {0.03f, 0.1f, 0.045f}, kDark);
    b.Tube("Barrel", {0, 0.03f, 0.16f}, 0.03f, 0.018f, kSteel);
    // The barrel ends at 0.16 + 0.015 = 0.175, so the muzzle sits 5 mm in front of it.
    return b.Muzzle({0, 0.03f, 0.18f});
}

engine::Transform* Rifle(Builder& b, Color accent, float length) {
    b.Part("Receiver", MeshShape::Box, {0, 0, 0.1f}, {0.05f, 0.08f, 0.32f}, accent);
    // The receiver's front is at 0.1 + 0.16 = 0.26, where the barrel begins. Adding half the
    // length gives the centre: for 0.22 that is 0.37, with the front end and the muzzle at 0.48.
    b.Tube("Barrel", {0, 0.01f, 0.26f + length * 0.5f}, length, 0.022f, kSteel);
    b.Part("Stock", MeshShape::Box, {0, -0.02f, -0.14f}, {0.04f, 0.07f, 0.18f}, kDark);
    b.Part("Magazine", MeshShape::Box, {0, -0.08f, 0.14f}, {0.03f, 0.11f, 0.05f}, kDark);
    b.Part("Grip", MeshShape::Box, {0, -0.07f, 0.02f}, {0.03f, 0.08f, 0.04f}, kDark);
    b.Part("Sight", MeshShape::Box, {0, 0.055f, 0.1f}, {0.015f, 0.025f, 0.08f}, kSteel);
    return b.Muzzle({0, 0.01f, 0.26f + length});
}

engine::Transform* SubmachineGun(Builder& b, Color accent) {
    b.Part("Receiver", MeshShape::Box, {0, 0, 0.06f}, {0.05f, 0.07f, 0.22f}, accent);
    // Spans 0.17 to 0.25, from the receiver's front face to the muzzle.
    b.Tube("Barrel", {0, 0.01f, 0.21f}, 0.08f, 0.02f, kSteel);
    b.Part("Magazine", MeshShape::Box, {0, -0.1f, 0.02f}, {0.028f, 0.16f, 0.04f}, kDark);
    b.Part("Grip", MeshShape::Box, {0, -0.06f, -0.04f}, {0.03f, 0.08f, 0.04f}, kDark);
    return b.Muzzle({0, 0.01f, 0.25f});
}

engine::Transform* Minigun(Builder& b, Color accent) {
    b.Part("Housing", MeshShape::Box, {0, 0, 0.02f}, {0.12f, 0.12f, 0.2f}, accent);
    // Six barrels around the spin axis.
    const float r = 0.035f;
    // Steps of 60 degrees on a circle of radius r: the cosine gives r / 2 and the sine about 0.87
    // r. Neighbours are about 0.035 apart, so barrels 0.018 thick do not touch.
    const Vector3 around[6] = {{r, 0, 0},  {r / 2, 0.87f * r, 0},   {-r / 2, 0.87f * r, 0},
                               {-r, 0, 0}, {-r / 2, -0.87f * r, 0}, {r / 2, -0.87f * r, 0}};
    for (const Vector3& o : around) b.Tube("Barrel", {o.x, o.y, 0.32f}, 0.42f, 0.018f, kSteel);
    b.Part("Drum", MeshShape::Box, {0.09f, -0.06f, 0}, {0.07f, 0.12f, 0.14f}, kOlive);
    b.Part("Handle", MeshShape::Box, {0, 0.09f, 0.05f}, {0.025f, 0.05f, 0.14f}, kDark);
    // On the spin axis, between the barrels, and 1 cm beyond their ends at 0.53.
    return b.Muzzle({0, 0, 0.54f});
}

engine::Transform* Shotgun(Builder& b, Color accent) {
    b.Part("Receiver", MeshShape::Box, {0, 0, 0.05f}, {0.05f, 0.07f, 0.2f}, accent);
    // Runs from 0.14 to 0.66: it starts 1 cm inside the receiver, which hides the joint, and ends
    // at the muzzle.
    b.Tube("Barrel", {0, 0.015f, 0.4f}, 0.52f, 0.03f, kSteel);
    b.Tube("Pump", {0, -0.025f, 0.3f}, 0.16f, 0.04f, kWood);
    b.Part("Stock", MeshShape::Box, {0, -0.03f, -0.18f}, {0.045f, 0.08f, 0.26f}, kWood);
    return b.Muzzle({0, 0.015f, 0.66f});
}

// Both sniper groups share this shape. The steampunk one turns the barrel and bolt to brass and
// adds a gauge and a coil; the muzzle stays at 0.85 for both.
engine::Transform* Sniper(Builder& b, Color accent, bool steampunk) {
    const Color metal = steampunk ? kBrass : kSteel;
    b.Part("Receiver", MeshShape::Box, {0, 0, 0.08f}, {0.05f, 0.07f, 0.3f}, accent);
    b.Tube("Barrel", {0, 0.01f, 0.55f}, 0.6f, 0.02f, metal);
    b.Tube("Scope", {0, 0.075f, 0.1f}, 0.26f, 0.045f, kDark);
    // The scope ends at 0.1 + 0.13 = 0.23, and this flattened sphere, 0.01 deep, begins right
    // there.
    b.Part("Lens", MeshShape::Sphere, {0, 0.075f, 0.235f}, {0.04f, 0.04f, 0.01f}, kGlass);
    b.Part("Stock", MeshShape::Box, {0, -0.03f, -0.2f}, {0.045f, 0.09f, 0.3f}, kWood);
    b.Part("Bolt", MeshShape::Box, {0.04f, 0.02f, 0.02f}, {0.04f, 0.015f, 0.015f}, metal);
    if (steampunk) {
        b.Part("Gauge", MeshShape::Sphere, {0.04f, 0.01f, 0.2f}, {0.05f, 0.05f, 0.05f}, kBrass);
        b.Tube("Coil", {0, -0.03f, 0.4f}, 0.2f, 0.05f, kBrass);
    }
    return b.Muzzle({0, 0.01f, 0.85f});
}

engine::Transform* Melee(Builder& b, Color accent) {
    // Held forward, the blade's flat to the side.
    b.Tube("Handle", {0, 0, 0}, 0.14f, 0.03f, kDark);
    b.Part("Guard", MeshShape::Box, {0, 0, 0.075f}, {0.03f, 0.07f, 0.015f}, kSteel);
    b.Part("Blade", MeshShape::Box, {0, 0.005f, 0.21f}, {0.01f, 0.045f, 0.26f}, accent);
    // The blade's tip, 0.21 + 0.13, as there is no barrel to mark.
    return b.Muzzle({0, 0, 0.34f});
}

engine::Transform* Launcher(Builder& b, Color accent) {
    b.Tube("Tube", {0, 0.03f, 0.15f}, 0.9f, 0.11f, accent);
    // Wider than the tube and overlapping its last centimetre (0.59 to 0.60), so it reads as a rim
    // without a gap.
    b.Tube("Mouth", {0, 0.03f, 0.62f}, 0.06f, 0.13f, kDark);
    b.Part("Grip", MeshShape::Box, {0, -0.07f, 0.1f}, {0.03f, 0.1f, 0.04f}, kDark);
    b.Part("Sight", MeshShape::Box, {-0.07f, 0.08f, 0.2f}, {0.02f, 0.05f, 0.06f}, kSteel);
    return b.Muzzle({0, 0.03f, 0.66f});
}

engine::Transform* Grenade(Builder& b, Color accent) {
    b.Part("Body", MeshShape::Sphere, {0, 0, 0}, {0.08f, 0.1f, 0.08f}, accent);
    // Made with Part and not Tube, so the cylinder stands upright instead of lying along z.
    b.Part("Cap", MeshShape::Cylinder, {0, 0.06f, 0}, {0.035f, 0.03f, 0.035f}, kSteel);
    b.Part("Lever", MeshShape::Box, {0, 0.045f, -0.03f}, {0.015f, 0.07f, 0.012f}, kSteel);
    return b.Muzzle({0, 0.07f, 0});
}

}  // namespace

engine::Transform* BuildWeaponModel(engine::Transform& parent, WeaponGroup group,
                                    std::string_view name, float scale) {
    Builder b{parent, scale};
    const Color accent = Accent(name);
    switch (group) {
        case WeaponGroup::Pistol:
            return Pistol(b, accent);
        case WeaponGroup::Rifle:
            return Rifle(b, accent, 0.22f);
        case WeaponGroup::SubmachineGun:
            return SubmachineGun(b, accent);
        case WeaponGroup::Minigun:
            return Minigun(b, accent);
        case WeaponGroup::Shotgun:
            return Shotgun(b, accent);
        case WeaponGroup::SniperType:
            return Sniper(b, accent, false);
        case WeaponGroup::SteampunkRifle:
            return Sniper(b, accent, true);
        case WeaponGroup::Melee:
            return Melee(b, accent);
        case WeaponGroup::Launcher:
            return Launcher(b, accent);
        case WeaponGroup::Grenade:
            // Grenades are olive whatever their name, so the accent goes unused here.
            return Grenade(b, kOlive);
    }
    // Reached only by a value outside the enumeration: the model has no parts, but the caller
    // still gets a muzzle, at the parent's origin.
    return b.Muzzle({});
}
