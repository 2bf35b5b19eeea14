// Another player's body as the own first-person camera draws it on a map: the figure in
// its skin, the flag on its back, the head gear and the name plate over it (CI: xvfb-run
// with software GL). Without a display the test skips. The picture is kept as
// remote_body.png in the test's working folder.
#include <cstdlib>

#include "platform/render/backend.h"
#include "platform/render/figure_builder.h"
#include "platform/ui/graphic.h"
#include "player/MouseLook.h"
#include "player/WeaponController.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using engine::Vector3;

constexpr int kW = 640, kH = 400;

render::Backend* SharedBackend() {
    static render::Backend* backend = [] {
        auto* b = new render::Backend();
        render::RunOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        if (b->Init(o)) return b;
        delete b;
        return static_cast<render::Backend*>(nullptr);
    }();
    return backend;
}

int Differs(const render::Image& a, const render::Image& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto p = a.At(x, y), q = b.At(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
        }
    return n;
}

class RemoteBodyWindow : public PlayerTest {
protected:
    void SetUp() override {
        backend = SharedBackend();
        if (!backend) GTEST_SKIP() << "no display (run under xvfb-run for this test)";
        engine::Application::SetScreenSize(kW, kH);
        PlayerTest::SetUp();
    }
    render::Image Draw() {
        backend->BeginFrame();
        Step();
        backend->Render();
        return backend->ReadBackBuffer();
    }
    render::Backend* backend = nullptr;
};

TEST_F(RemoteBodyWindow, AnotherPlayersBodyShowsItsFlagAndNamePlate) {
    NetPlayer* me = Play(kDeathmatch, Team::None);
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(StepUntil([&] { return PC(me).m_CharacterController->IsGrounded(); }));
    // The open middle of the map, looking north.
    Vector3 at = me->transform().Position();
    at.x = 0;
    at.z = -7;
    me->transform().SetPosition(at);
    me->transform().SetRotation(engine::Quaternion::Euler(0, 0, 0));
    Step(5);
    net::ScriptedPeer& bob = PeerJoin("Bob");
    // Bob stands four metres ahead, turned so his back and flag show.
    const Vector3 ahead = me->transform().Position() + me->transform().Forward() * 4.0f;
    NetPlayer* other = PeerPlayer(bob, ahead);
    ASSERT_NE(other, nullptr);
    const float yaw = me->transform().EulerAngles().y + 35;
    const render::Image before = Draw();
    Send(bob, ViewOf(other), "ShowTPSMesh", Look(5, 17, 3, 2, 1), net::RpcTarget::AllBuffered);
    Send(bob, ViewOf(other), "ChangeWeapon", {Value(uint8_t(2))}, net::RpcTarget::AllBuffered);
    for (int i = 0; i < 40; ++i) {
        if (i % 3 == 0)
            bob.Net().SendStream(
                ViewOf(other),
                Packet({Value(int32_t(0)), Value(int32_t(0)), Value(uint8_t(0)), Value(false),
                        Value(false), Value(int32_t(100)), Value(int32_t(yaw * 100))},
                       ahead));
        Step();
    }
    world.StepSeconds(1.2f);  // the name plates are written once a second
    me->PC->m_Camera->gameObject().GetComponent<MouseLook>()->rotationY = -8;
    const render::Image img = Draw();
    ASSERT_TRUE(backend->SaveScreenshot("remote_body.png", nullptr));

    engine::Transform* plate = PC(other).m_ThirdPersonAnim->transform().Parent()->Children()[1];
    EXPECT_EQ(plate->gameObject().GetComponentInChildren<ui::TextMesh>(true)->text, "Bob");
    const engine::Camera& cam = *PC(me).m_Camera;
    auto region = [&](Vector3 world, int r) {
        const Vector3 s = cam.WorldToScreenPoint(world);
        const int x = static_cast<int>(s.x), y = kH - 1 - static_cast<int>(s.y);
        return Differs(img, before, std::max(0, x - r), std::max(0, y - r), std::min(kW, x + r),
                       std::min(kH, y + r));
    };
    // The body, the flag and the plate each changed the picture where they stand.
    EXPECT_GT(region(other->transform().Position() + Vector3(0, 1.1f, 0), 12), 100);
    EXPECT_GT(region(PC(other).m_Flag->transform().Position(), 6), 20);
    EXPECT_GT(region(plate->Position() + Vector3(0, 0.1f, 0), 10), 20);
    // The held weapon is in the body's hand.
    WeaponBase* held = PC(other).m_WeaponController->CurrentWeapon();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->ThirdPersonWeaponMesh->ActiveInHierarchy());
}

}  // namespace
}  // namespace playertest
