#pragma once
// A side's flag in capture the flag. Any client may see it taken; the master client alone
// drops, returns and captures it, and credits a capture. While carried it follows the
// carrier with its mesh and collider off (the carrier's back shows it), whatever replayed
// call arrives; a carrier that dies, hides or vanishes drops it where it was last seen.
#include <cstdint>
#include <string>

#include "match/GameType.h"
#include "match/PickupBase.h"

class PickupFlag : public PickupBase {
public:
    static inline engine::Ref<PickupFlag> RedFlag;
    static inline engine::Ref<PickupFlag> BlueFlag;
    static constexpr float kCaptureDistance = 1.0f;
    static constexpr int kCapturePoints = 15;

    std::string m_FlagCaptureEffect = "FlagCaptureEffect";
    ::Team Team = ::Team::Red;
    float ReturnTime = 15;
    float m_ReturnTimer = 0;
    engine::Vector3 m_HomePosition;
    engine::Ref<NetPlayer> m_CarryingPlayer;

    static PickupFlag* GetFlag(::Team team);
    static ::Team GetOtherTeam(::Team team);
    engine::Vector3 HomePosition() const { return m_HomePosition; }
    bool IsHome() const;
    bool IsCarried() const { return m_Carried; }

    bool CanBePickedUpBy(NetPlayer* _player) override;
    void OnPickup(NetPlayer* _player) override;
    // Touches race: each sender runs its own call first. The master's word on who carries
    // wins everywhere, and a taking the master refuses it states again.
    void OnPickupCall(int16_t viewId, const net::MessageInfo& info) override;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Remote calls.
    void EnablFlag(uint8_t isActive);
    void OnDrop(net::Vector3 position);
    void OnReturn();
    void OnCapture(const net::MessageInfo& info);

    void BindRpcs(net::RpcTable& table) override;

private:
    void SendToAll(const char* name);
    // The master's own state, sent as the latest call a joiner replays.
    void Restate();
    void ShowMesh(bool shown);
    void Log(const char* state);
    void Credit(NetPlayer& carrier);
    // The flag as others see it on the carrier's back; gone when it is let go.
    void ShowOnBack(NetPlayer& carrier);
    void Release();

    bool m_Carried = false;
    engine::Vector3 m_LastCarrierPosition;
    engine::Ref<engine::GameObject> m_OnBack;
};
