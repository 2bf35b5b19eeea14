/*
 * Builds a player's weapon objects, or a single one for display, from the rows of the weapon
 * catalogue. AddTo makes one holder and one set of audio sources per view, then adds each id in
 * turn to both holders and to the controller's list. Weapon objects start inactive and without a
 * model: a WeaponLook on each waits for the first enable, then builds shape and effects from the
 * weapon's id. The id, the mesh pointer and the look's own fields must therefore be set before an
 * object is shown.
 */
#include "player/WeaponRig.h"

#include <cstdio>
#include <string>

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "player/WP_Minigun.h"
#include "player/WP_RocketLauncher.h"
#include "player/WeaponCatalogue.h"
#include "player/WeaponController.h"
#include "player/WeaponModels.h"
#include "player/WeaponRecoil.h"

namespace {

engine::GameObject* Child(engine::Transform& parent, const std::string& name,
                          engine::Vector3 at = {}) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetParent(&parent, false);
    go->transform().SetLocalPosition(at);
    return go;
}

audio::AudioSource* Source(engine::GameObject& go, bool positioned, bool loop = false) {
    auto* s = go.AddComponent<audio::AudioSource>();
    s->playOnAwake = false;
    s->loop = loop;
    // The own weapon sounds at the ear; another player's from where it stands.
    s->spatialBlend = positioned ? 1.0f : 0.0f;
    return s;
}

// The own weapon's bursts are drawn a hand from the eye: at a world-sized spread they would
// fill the view.
constexpr float kFirstPersonBurst = 0.1f;

engine::GameObject* Small(engine::GameObject& go) {
    go.transform().SetLocalScale({kFirstPersonBurst, kFirstPersonBurst, kFirstPersonBurst});
    return &go;
}

engine::ParticleSystem* Particles(engine::GameObject& go, engine::Color color, float duration) {
    auto* ps = go.AddComponent<engine::ParticleSystem>();
    ps->color = color;
    ps->duration = duration;
    return ps;
}

// Decides both the shell particles and the shell-drop sound, so the two stay in step for a group.
bool EjectsShells(WeaponGroup g) {
    return g != WeaponGroup::Melee && g != WeaponGroup::Grenade && g != WeaponGroup::Launcher;
}

struct SoundSet {
    audio::AudioSource *fire, *reload, *pickUp, *empty, *shells;
};

// Five separate sources on one object, so that a shot, a reload and falling shells can overlap
// without sharing a clip or pitch.
SoundSet Sources(engine::GameObject& go, bool positioned) {
    return {Source(go, positioned), Source(go, positioned), Source(go, positioned),
            Source(go, positioned), Source(go, positioned)};
}

const engine::Color kFlash{1.0f, 0.78f, 0.25f, 0.9f};
const engine::Color kShell{0.78f, 0.62f, 0.22f, 1};

// Clip names are built from the group, so weapons of one group sound alike. Melee and grenades
// stop after fire and pick-up and keep their own pitch and volume ranges; a launcher gets reload
// and empty sounds but no shell drop.
void AddClips(WeaponBase& w, WeaponGroup group) {
    const std::string g(GroupName(group));
    w.m_ShootSounds = {audio::AudioClips::Get("Fire_" + g)};
    w.m_PickUpSounds = {audio::AudioClips::Get("PickUp_" + g)};
    if (group == WeaponGroup::Melee || group == WeaponGroup::Grenade) return;
    w.m_ReloadSounds = {audio::AudioClips::Get("Reload_" + g)};
    w.m_EmptyFireSounds = {audio::AudioClips::Get("EmptyFire")};
    if (EjectsShells(group)) w.m_BulletDropSounds = {audio::AudioClips::Get("ShellDrop")};
    w.m_FPSFirePitch = {0.95f, 1.05f};
    w.m_FPSFireVolume = {0.85f, 1.0f};
    w.m_TPSFirePitch = {0.95f, 1.05f};
    w.m_TPSFireVolume = {0.7f, 0.9f};
    w.m_BulletDropDelay = {0.3f, 0.5f};
}

// Runs once per weapon, from WeaponLook. Recoil moves only the model child, so the weapon object's
// own position is left to others.
void DressFirstPerson(WeaponBase& w, WeaponGroup group, std::string_view name) {
    // The model kicks inside the weapon object; the flash sits at the muzzle.
    engine::GameObject* model = Child(w.transform(), "Model");
    engine::Transform* muzzle = BuildWeaponModel(model->transform(), group, name);
    auto* recoil = w.gameObject().AddComponent<WeaponRecoil>();
    recoil->m_Model = &model->transform();
    if (group != WeaponGroup::Melee && group != WeaponGroup::Grenade) {
        engine::GameObject* flash = Child(*muzzle, "Flash");
        auto* r = flash->AddComponent<engine::Renderer>();
        r->shape = engine::MeshShape::Sphere;
        r->size = {0.07f, 0.07f, 0.12f};
        r->material().color = kFlash;
        flash->SetActive(false);
        recoil->m_Flash = flash;
        w.PS_FPSMuzzleFlash = Particles(*Small(*Child(*muzzle, "Burst")), kFlash, 0.08f);
    }
    if (EjectsShells(group))
        w.PS_FPSBulletDrop = Particles(
            *Small(*Child(model->transform(), "Ejector", {0.03f, 0.03f, 0.05f})), kShell, 0.4f);
    // FirePivot comes from the first-person muzzle, so it is assigned only once that view has been
    // shown.
    if (auto* launcher = dynamic_cast<WP_RocketLauncher*>(&w)) launcher->FirePivot = muzzle;
}

// Needs ThirdPersonWeaponMesh already set. Bursts keep their full size here, and there is no
// recoil or flash sphere.
void DressThirdPerson(WeaponBase& w, WeaponGroup group, std::string_view name) {
    engine::Transform& mesh = w.ThirdPersonWeaponMesh->transform();
    engine::Transform* muzzle = BuildWeaponModel(mesh, group, name);
    if (group != WeaponGroup::Melee && group != WeaponGroup::Grenade)
        w.PS_TPMuzzleFlash = Particles(muzzle->gameObject(), kFlash, 0.08f);
    if (EjectsShells(group)) w.PS_TPBulletDrop = Particles(*Child(mesh, "Ejector"), kShell, 0.4f);
}

// A player carries 47 weapons but shows one: each view's model and effects are made the
// first time it is shown, which keeps the frame's passes over objects short.
class WeaponLook : public engine::Component {
public:
    WeaponBase* m_Weapon = nullptr;
    bool m_FirstPerson = true;

    void OnEnable() override {
        // Without a weapon this returns before m_Built is set, so an enable that comes before the
        // fields are filled does not use up the one build.
        if (m_Built || !m_Weapon) return;
        m_Built = true;
        const WeaponEntry& e = WeaponCatalogue()[static_cast<size_t>(m_Weapon->m_weaponID)];
        if (m_FirstPerson) {
            DressFirstPerson(*m_Weapon, e.group, e.rowName);
        } else {
            DressThirdPerson(*m_Weapon, e.group, e.rowName);
        }
    }

private:
    bool m_Built = false;
};

// Makes one weapon in both views. A single WeaponBase on the first-person object serves both; the
// third-person mesh carries only its look.
void AddWeapon(engine::Transform& fps, engine::Transform& tps, const SoundSet& first,
               const SoundSet& third, WeaponController& controller, int id) {
    const WeaponEntry& e = WeaponCatalogue()[static_cast<size_t>(id)];
    const std::string name(e.className);

    engine::GameObject* root = Child(fps, name);
    WeaponBase* w = e.addTo(*root);
    w->m_weaponID = id;
    w->m_WeaponType = e.type;
    w->m_CanZoom = e.canZoom;
    char icon[32];
    // Two digits with a leading zero: id 7 gives "WeaponIcon_07".
    std::snprintf(icon, sizeof icon, "WeaponIcon_%02d", id);
    w->m_WeaponIcon = icon;
    AddClips(*w, e.group);
    root->AddComponent<anim::Animator>()->SetBool("IsFiring", false);
    root->AddComponent<WeaponLook>()->m_Weapon = w;
    w->m_FPSFireAudioSource = first.fire;
    w->m_FPSReloadAudioSource = first.reload;
    w->m_FPSPickUpAudioSource = first.pickUp;
    w->m_FPSEmptyAudioSource = first.empty;
    w->m_FPSBulletDropAudioSource = first.shells;

    // Third person: the same shape, carried by the body, heard from where it is.
    engine::GameObject* mesh = Child(tps, "TP_" + name);
    // Set before the mesh can be shown, because DressThirdPerson builds the model under this
    // pointer.
    w->ThirdPersonWeaponMesh = mesh;
    auto* look = mesh->AddComponent<WeaponLook>();
    look->m_Weapon = w;
    look->m_FirstPerson = false;
    w->m_TPSFireAudioSource = third.fire;
    w->m_TPSReloadAudioSource = third.reload;
    w->m_TPSPickUpAudioSource = third.pickUp;
    w->m_TPSEmptyAudioSource = third.empty;
    w->m_TPSBulletDropAudioSource = third.shells;

    if (auto* minigun = dynamic_cast<WP_Minigun*>(w)) {
        minigun->m_IdleSound = audio::AudioClips::Get("MinigunIdle");
        // The idle sound loops, so it gets a source of its own; on a shared one it would collide
        // with the shots.
        minigun->m_IdleSoundSource = Source(*root, false, true);
    }
    // AddTo calls this with rising ids, so the list is in id order.
    controller.m_Weapons.push_back(w);
    // Drawn only by the weapon change.
    root->SetActive(false);
    // The mesh hangs under the other holder, so hiding the weapon object does not hide it.
    mesh->SetActive(false);
}

}  // namespace

WeaponController* WeaponRig::AddTo(engine::GameObject& player) {
    auto* controller = player.AddComponent<WeaponController>();
    // The right hand in front of the eyes, and at the hip of a standing body.
    engine::GameObject* fps = Child(player.transform(), kFirstPersonHolder, {0.22f, 1.42f, 0.38f});
    engine::GameObject* tps = Child(player.transform(), kThirdPersonHolder, {0.28f, 1.1f, 0.3f});
    // Only the held weapon sounds, so the weapons share one set of sources per view.
    const SoundSet first = Sources(*fps, false);
    // These sources sit on the third-person holder, so the sound comes from the body even while a
    // mesh is hidden.
    const SoundSet third = Sources(*tps, true);
    controller->m_Weapons.reserve(kWeaponClassCount);
    for (int id = 0; id < kWeaponClassCount; ++id)
        AddWeapon(fps->transform(), tps->transform(), first, third, *controller, id);
    return controller;
}

// Returns null for an id outside the catalogue. The weapon gets no third-person mesh, no icon and
// no minigun idle sound, and joins no controller's list.
WeaponBase* WeaponRig::AddFirstPersonWeapon(engine::Transform& holder, int id) {
    // Checked first because the id indexes the catalogue directly below.
    if (id < 0 || id >= kWeaponClassCount) return nullptr;
    const WeaponEntry& e = WeaponCatalogue()[static_cast<size_t>(id)];
    engine::GameObject* root = Child(holder, std::string(e.className));
    WeaponBase* w = e.addTo(*root);
    w->m_weaponID = id;
    w->m_WeaponType = e.type;
    w->m_CanZoom = e.canZoom;
    AddClips(*w, e.group);
    root->AddComponent<anim::Animator>()->SetBool("IsFiring", false);
    root->AddComponent<WeaponLook>()->m_Weapon = w;
    // On the weapon's own object, not the holder, so several weapons under one holder keep
    // separate sources.
    const SoundSet own = Sources(*root, false);
    w->m_FPSFireAudioSource = own.fire;
    w->m_FPSReloadAudioSource = own.reload;
    w->m_FPSPickUpAudioSource = own.pickUp;
    w->m_FPSEmptyAudioSource = own.empty;
    w->m_FPSBulletDropAudioSource = own.shells;
    root->SetActive(false);
    return w;
}
