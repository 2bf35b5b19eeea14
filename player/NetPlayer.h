#pragma once
// The networked player: one object per player in the room, on every client. The owner's
// copy acts: it keeps health and armour, writes the player's counters into its player
// properties, streams its animation state and yaw every network tick and sends the calls
// that the other copies only show. The other copies show the third-person body, its skin,
// flag, gear and name plate, its sounds and its animation.
//
// Every look-only call comes from the view's owner; the dispatcher drops the rest.
#include <cstdint>
#include <map>
#include <string>

#include "platform/engine/math.h"
#include "platform/net/network_view.h"

class PlayerController;
class PlayerHud;

class NetPlayer : public net::NetworkBehaviour {
public:
    static constexpr const char* PointCountProperty = "PointCount";
    static constexpr const char* KillCountProperty = "KillCount";
    static constexpr const char* DeathCountProperty = "DeathCount";
    static constexpr const char* RankProperty = "Rank";
    static constexpr const char* FlagCaptureCountProperty = "FlagCaptureCount";
    static constexpr const char* TeamProperty = "Team";

    // Head gears that sit high: the flag moves up by kFlagLift before they show.
    static constexpr float kFlagLift = 0.6f;
    // Longest chat line, in characters, sent and shown.
    static constexpr size_t kMaxChatLength = 120;
    static constexpr float kFootStepInterval = 0.35f;
    static constexpr float kRoundEndGrace = 5.0f;

    float m_Health = 100;
    float m_Armor = 0;
    bool m_IsVisible = true;
    int m_KillCountPerLife = 0;
    PlayerController* PC = nullptr;
    float movementSpeed = 0;
    float aimAngle = 0;
    float playerRotationY = 0;
    int currentWeaponID = 0;
    bool isReloading = false;
    bool isFiring = false;
    float m_LastFootDownTime = 0;
    float playSpeed = 0;
    float m_TimeAfterRoundEnd = 0;
    int m_KillPickupCount = 0;
    bool m_IsFirstKill = false;

    // Player properties of the view's owner; a missing view, owner or key reads the default.
    int PointCount() const;
    void SetPointCount(int v);
    int KillCount() const;
    void SetKillCount(int v);
    int DeathCount() const;
    void SetDeathCount(int v);
    int Rank() const;
    void SetRank(int v);
    int FlagCaptureCount() const;
    void SetFlagCaptureCount(int v);
    int TeamMember() const;
    void SetTeamMember(int team);

    float Health() const { return m_Health; }
    float Armor() const { return m_Armor; }
    bool IsVisible() const { return m_IsVisible; }
    static float GetConfigHealth() { return 125; }

    bool IsMine() const;
    int OwnerActor() const;
    // The owner's camera pitch, looking up positive; 0 without a controller.
    float AdjustAimAngle() const;
    // The armour of the active armour boosts (slots 0 and 1); 0 without them.
    void SetArmorBoost();
    // Destroys the local player's networked objects and leaves the room.
    void LeaveRoom();
    void PlayFootStepSound(float speed);
    // The round-end prize check: unfinished single-round missions start over (not in a
    // weekly room), then the hook, which the in-match lobby's reward step replaces.
    void CheckForPrize(bool _ShouldDisconnect);
    static void (*s_PrizeCheck)(NetPlayer& player, bool shouldDisconnect);

    // Remote calls.
    void ShowTPSMesh(uint8_t skinID, int16_t flagID, int16_t headGear, int16_t bodyGear,
                     int16_t footGear);
    void PlayInAirSound();
    void StopInAirSound();
    void PUBGSPawn();
    void PlayJumpUp();
    void PlayJumpDown();
    void ChatTextRecived(net::ByteArray line, const net::MessageInfo& info);
    // Once a second on the owner's copy: the plates of the own side's players.
    void SetOtherPlayerNames();

    // --- combat (NetPlayer_Combat.cpp) ---
    // Damage crosses the wire in hundredths; more than this in one call is no honest shot.
    static constexpr int kMaxDamage = 10 * 100 * 500;
    // Seconds after a hit within which the victim's client may credit this client's kill.
    static constexpr double kCreditWindow = 5.0;
    static constexpr int kProtectionBlinks = 29;
    static constexpr float kBlinkStep = 0.1f;
    static constexpr int kKillPoints = 15, kHeadShotPoints = 25, kMaxStreakBonus = 8;
    static constexpr float kMaxHealth = 125, kMaxArmor = 100;

    void TakeDamage(int32_t damage, int32_t ID, uint8_t weaponID, uint8_t isHeadShot,
                    const net::MessageInfo& info);
    // The owner's own damage (the zone): no sender to check.
    void ApplyDamage(int damage, int ID, uint8_t weaponID, uint8_t isHeadShot);
    void OnHealthChanged(int32_t killerID, uint8_t weaponID, uint8_t isHeadShot);
    void SetKillerToUI(net::ByteArray killer, net::ByteArray victim, uint8_t weaponID,
                       int32_t killerID, uint8_t killerTeam, uint8_t isHeadShot, int16_t killerFlag,
                       int16_t victimFlag, const net::MessageInfo& info);
    void HitEffect();
    void OnRespawn();
    void OnAmmo(net::ByteArray name);
    void OnHeal(net::ByteArray name);
    void OnArmor(net::ByteArray name);
    void FlagCapture(uint8_t point);
    void OnKilledPlayer();
    void SetVisibility(bool visible);
    void Respawn();
    void SendKillPickup(const std::string& _ItemName, int _Type);
    // This client's shot hit `victimActor`'s player: its client may credit the kill.
    void NoteHit(int victimActor);
    // Radians: behind 0, right +pi/2, left -pi/2, in front pi.
    static float AngleOffAroundAxis(engine::Vector3 v, engine::Vector3 _forward,
                                    engine::Vector3 axis);
    // Streak bonus of the `killsThisLife`-th kill of a life.
    static int StreakBonus(int killsThisLife);

    // The body's animator state for the streamed values.
    static std::string BodyState(float speed, bool firing, bool reloading, bool grounded,
                                 bool alive);
    // The chat line as every client shows it: the sender's nickname, then the text without
    // markup, control or non-ASCII characters, capped at kMaxChatLength.
    static std::string ChatLine(const std::string& senderNick, const std::string& text);

    void Awake() override;
    void Start() override;
    void Update() override;
    // Other copies: the head and arms follow the blended aim over the animator's pose.
    void LateUpdate() override;
    void OnDestroy() override;
    void OnSerializeView(net::Stream& stream, const net::MessageInfo& info) override;
    void BindRpcs(net::RpcTable& table) override;

protected:
    void BindMethods(engine::MethodTable& table) override;

private:
    engine::Routine Teleport(std::string ownerName, int WeaponID, std::string _Rank, int _KillCount,
                             int _DeathCount, int _Flag, bool _IsZone);
    engine::Routine Blink(int _Count);
    void BindCombatRpcs(net::RpcTable& table);
    bool OnKillDrop(const net::ByteArray& name, const char* call);
    void CreditKill(uint8_t weaponID, uint8_t isHeadShot);
    void Died(int killerID, uint8_t weaponID, uint8_t isHeadShot);

    // The actors this client's shots hit, with the server time of the last hit.
    std::map<int, double> m_HitActors;
    int m_BlinkRun = 0;
    int m_LoggedKills = -1, m_LoggedPoints = -1;
    void LogScore();
    int m_DeathKillerWeapon = 0;

    void OwnerCreated();
    void OwnerUpdate();
    void RemoteUpdate();
    void LogPosition();
    PlayerHud* Hud() const;
    int Property(const char* key, int def) const;
    void SetProperty(const char* key, int v);

    engine::Transform* AimJoint(size_t i);
    engine::Transform* m_AimJoints[3] = {};
    bool m_AimJointsFound = false;
    bool m_MeshShown = false;
    bool m_FlagLifted = false;
    bool m_Created = false;
    double m_NextPositionLog = 0;
};
