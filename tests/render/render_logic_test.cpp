/*
 * Checks the parts of the renderer that work without a window: option parsing, PNG writing and
 * reading, generated textures and colours, mesh shapes, matrices and the SDL key tables. The tests
 * call these functions directly and compare the results with an independent source where there is
 * one, such as zlib for the PNG bytes and the engine's quaternion and camera for the matrices.
 * Pictures travel as a width, a height and four RGBA bytes per pixel, rows from the top. Tests
 * that touch files or engine objects make their own TestWorld first.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <set>

#include "platform/engine/engine.h"
#include "platform/render/backend.h"
#include "platform/render/input_backend.h"
#include "platform/render/mesh_data.h"
#include "platform/render/png.h"
#include "platform/render/procedural.h"
#include "tests/support/test_world.h"

using namespace render;
using engine::Vector3;

namespace {
// Reads four bytes, highest first, as PNG stores its numbers: 0, 0, 0, 3 gives 3. The bytes are
// widened before the shift so that a top byte of 128 or more does not land in the sign bit of an
// int. Nothing checks the range, so at + 3 must be inside b.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}
}  // namespace

TEST(RunOptions, ParsesEveryFlag) {
    RunOptions o;
    std::string err;
    // --other is no known flag, and parsing still succeeds: unknown arguments are passed over
    // rather than refused.
    ASSERT_TRUE(ParseRunOptions({"--window", "800x600", "--screenshot", "a.png", "--frames", "5",
                                 "--mouse-as-touch", "--headless", "--no-vsync", "--other"},
                                o, &err))
        << err;
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.frames, 5);
    EXPECT_TRUE(o.mouseAsTouch);
    EXPECT_TRUE(o.headless);
    EXPECT_FALSE(o.vsync);
}

TEST(RunOptions, RefusesBadValues) {
    // The rows cover a missing value, a size without its second half, letters for digits, a size
    // that parses but is too small, frame counts below 1, and a width too large for a 32-bit int.
    const std::vector<std::vector<std::string>> bad = {
        {"--window"},
        {"--window", "800"},
        {"--window", "axb"},
        {"--window", "8x8"},
        {"--frames", "0"},
        {"--frames", "-3"},
        {"--frames"},
        {"--screenshot", "x.png"},  // no frame count
        {"--window", "99999999999x2"},
    };
    for (const auto& args : bad) {
        // Fresh options for every row, so a value left by one refused row cannot influence the
        // next.
        RunOptions o;
        std::string err;
        EXPECT_FALSE(ParseRunOptions(args, o, &err)) << args[0] << " " << args.size();
        EXPECT_FALSE(err.empty());
    }
}

TEST(Png, EncodesAValidFileThatInflatesBackToThePixels) {
    Image img;
    img.width = 3;
    img.height = 2;
    // Red climbs by 40 a pixel (0, 40, 80, 120, 160, 200), so a red value read back tells which
    // pixel it came from.
    for (int i = 0; i < 6; ++i) img.rgba.insert(img.rgba.end(), {uint8_t(i * 40), 7, 9, 255});
    std::vector<uint8_t> png = EncodePng(img);
    // 33 bytes are the 8-byte signature and the IHDR chunk: 4 length, 4 type, 13 data, 4 CRC. The
    // fixed offsets read below lie inside them.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[0], 0x89);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(Be32(png, 16), 3u);  // IHDR width
    EXPECT_EQ(Be32(png, 20), 2u);  // IHDR height
    // Every chunk's CRC matches.
    size_t at = 8;
    std::vector<uint8_t> idat;
    // A chunk takes 12 bytes besides its data, so at moves by 12 + len; the condition makes sure
    // that the length and type can be read.
    while (at + 12 <= png.size()) {
        uint32_t len = Be32(png, at);
        std::string type(png.begin() + at + 4, png.begin() + at + 8);
        uint32_t crc = Be32(png, at + 8 + len);
        // The CRC covers the type and the data but not the length, hence the start at + 4 and the
        // size len + 4.
        EXPECT_EQ(crc, crc32(0, png.data() + at + 4, len + 4)) << type;
        // The pixel data is one zlib stream that may be split over several IDAT chunks, so the
        // pieces are joined before they are inflated.
        if (type == "IDAT")
            idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + len);
        at += 12 + len;
    }
    // Landing exactly on the end shows that the chunk lengths add up and no stray bytes follow.
    EXPECT_EQ(at, png.size());
    // A row is one filter byte and 3 pixels of 4 bytes, 13 in all, so two rows make 26.
    std::vector<uint8_t> raw(2 * (1 + 12));
    uLongf size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &size, idat.data(), idat.size()), Z_OK);
    ASSERT_EQ(size, raw.size());
    EXPECT_EQ(raw[0], 0);             // filter none
    EXPECT_EQ(raw[1 + 4], 40);        // second pixel's red
    // Row two starts at byte 13 and its filter byte is skipped; its first pixel is i = 3, so red
    // is 3 * 40 = 120.
    EXPECT_EQ(raw[13 + 1 + 0], 120);  // first pixel of row two
}

TEST(Png, RefusesMismatchedPixelData) {
    Image img;
    img.width = 4;
    img.height = 4;
    // A 4 by 4 image needs 64 bytes, so 10 cannot be right; the encoder answers with an empty
    // result.
    img.rgba.resize(10);
    EXPECT_TRUE(EncodePng(img).empty());
    std::string err;
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", img, &err));
    EXPECT_FALSE(err.empty());
}

TEST(Png, ReadsBackWhatItWroteAndRefusesWhatIsNoPicture) {
    TestWorld world;
    Image img;
    img.width = 3;
    img.height = 2;
    for (int i = 0; i < 6; ++i)
        img.rgba.insert(img.rgba.end(), {uint8_t(i * 40), uint8_t(255 - i), uint8_t(i), 255});
    const std::string path = world.DataDir() + "/round.png";
    // The error pointer may be null, as here.
    ASSERT_TRUE(WritePng(path, img, nullptr));
    Image back;
    std::string err;
    ASSERT_TRUE(ReadPng(path, &back, &err)) << err;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);
    const std::string text = world.DataDir() + "/not.png";
    std::ofstream(text) << "not a picture";
    // back still holds the good picture from above, which lets the check after the loop see
    // whether a failed read touched it.
    for (const std::string& bad : {text, world.DataDir() + "/missing.png"}) {
        err.clear();
        EXPECT_FALSE(ReadPng(bad, &back, &err)) << bad;
        EXPECT_FALSE(err.empty());
    }
    EXPECT_EQ(back.width, 3) << "a failed read leaves the image alone";
}

TEST(Textures, FlagIdsComeFromFlagNamesOnly) {
    // Letter case does not matter and the separator may be an underscore, a dash or nothing, but
    // the name must begin with flag and go on with digits alone.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"flag_17", 17},          {"Flag17", 17},          {"flag_0", 0},
        {"FLAG-218", 218},        {"flag_", std::nullopt}, {"flag_x1", std::nullopt},
        {"skin_3", std::nullopt}, {"", std::nullopt},      {"myflag_3", std::nullopt}};
    for (const auto& [name, id] : cases) EXPECT_EQ(FlagId(name), id) << name;
}

TEST(Textures, EveryFlagIsDifferent) {
    std::set<std::vector<uint8_t>> seen;
    for (int id = 0; id < 630; ++id) {
        Image f = MakeFlag(id);
        ASSERT_EQ(f.width, kFlagWidth);
        ASSERT_EQ(f.rgba.size(), size_t(kFlagWidth * kFlagHeight * 4));
        // insert reports false in second when an equal pixel buffer is already in the set, so any
        // two identical flags are caught, not just neighbours.
        EXPECT_TRUE(seen.insert(f.rgba).second) << "flag " << id << " repeats another";
    }
    // And each is the same on every call.
    EXPECT_EQ(MakeFlag(17).rgba, MakeFlag(17).rgba);
    EXPECT_EQ(MakeNamedTexture("flag_17").rgba, MakeFlag(17).rgba);
}

TEST(Textures, ThePennantIsAPoleAndAWhiteClothOnAClearGround) {
    EXPECT_TRUE(IsPennant("PennantRed"));
    EXPECT_TRUE(IsPennant("pennant"));
    EXPECT_FALSE(IsPennant("RedPennant"));
    EXPECT_FALSE(IsPennant("flag_17"));
    const Image img = MakeNamedTexture("PennantBlue");
    ASSERT_EQ(img.width, kPennantSize);
    ASSERT_EQ(img.height, kPennantSize);
    // Points at the four bytes of one pixel, with y counted from the top row.
    auto at = [&](int x, int y) { return &img.rgba[size_t((y * img.width + x) * 4)]; };
    // Reds from 100 to 200 fall into none of the three counts, so in-between shades neither help
    // nor harm the limits below.
    int clear = 0, white = 0, dark = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* px = at(x, y);
            if (px[3] == 0)
                ++clear;
            else if (px[0] > 200)
                ++white;
            else if (px[0] < 100)
                ++dark;
        }
    // Mostly ground around the shape, a cloth that takes the drawing colour, a dark rim
    // and pole.
    EXPECT_GT(clear, img.width * img.height / 2);
    EXPECT_GT(white, 80);
    EXPECT_GT(dark, 40);
    EXPECT_EQ(at(6, 25)[3], 255) << "the pole runs down";
    EXPECT_EQ(at(20, 28)[3], 0) << "clear under the cloth";
    EXPECT_GT(at(14, 8)[0], 200) << "the cloth near the pole";
}

TEST(Textures, NamesGiveStableDistinctColours) {
    engine::Color a = NameColor("skin_1"), b = NameColor("skin_2");
    EXPECT_EQ(a, NameColor("skin_1"));
    EXPECT_FALSE(a == b);
    // Names one character apart still look apart: hues of skin_0..skin_9 spread out.
    auto hueKey = [](engine::Color c) {
        // Rounds each channel to quarters and packs the three into one number: (1, 0.5, 0) gives
        // 400 + 20 + 0 = 420. Colours that are nearly alike share a key and count once.
        return std::round(c.r * 4) * 100 + std::round(c.g * 4) * 10 + std::round(c.b * 4);
    };
    std::set<float> looks;
    for (int i = 0; i < 10; ++i) looks.insert(hueKey(NameColor("skin_" + std::to_string(i))));
    // Seven keys out of ten names leaves room for a few colours that round to the same quarters.
    EXPECT_GE(looks.size(), 7u);
    for (const char* n : {"skin_1", "gear_helmet", "x"}) {
        engine::Color c = NameColor(n);
        float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        EXPECT_GE(mx, 0.69f) << n;      // bright enough to see
        EXPECT_GT(mx - mn, 0.3f) << n;  // saturated enough to tell apart
    }
    EXPECT_EQ(SpriteTint(""), engine::Color::white());
    engine::Color t = SpriteTint("button_bg");
    // A sprite tint keeps every channel high, so it is paler than a NameColor, whose channels must
    // differ by more than 0.3.
    EXPECT_GE(std::min({t.r, t.g, t.b}), 0.75f);
}

TEST(Meshes, UnitShapesFillTheUnitBox) {
    const std::vector<std::pair<const char*, MeshData>> shapes = {
        {"box", MakeBox()},           {"sphere", MakeSphere()}, {"capsule", MakeCapsule(2)},
        {"cylinder", MakeCylinder()}, {"plane", MakePlane()},   {"quad", MakeQuad()}};
    for (const auto& [name, m] : shapes) {
        ASSERT_FALSE(m.indices.empty()) << name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << name;
        // The bounds start inside out, so the first vertex replaces both ends.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const auto& v : m.vertices) {
            const float p[3] = {v.px, v.py, v.pz};
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
            // The squared length is 1 exactly when the length is, which saves the square root.
            EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-3f) << name;
        }
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << name;
        // The width along x is compared because all six shapes are one unit wide there; the other
        // axes differ between them.
        EXPECT_NEAR(hi[0], 0.5f, 1e-4f) << name;
        EXPECT_NEAR(lo[0], -0.5f, 1e-4f) << name;
    }
}

TEST(Meshes, StaticTrianglesDropBadIndices) {
    std::vector<Vector3> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Of the seven indices, 0 1 2 is a good triangle, 0 1 9 names a vertex past the three given,
    // and the last 2 begins a triangle that never completes. Three indices remain.
    MeshData m = MakeTriangles(v, {0, 1, 2, 0, 1, 9, 2});
    EXPECT_EQ(m.indices.size(), 3u);
    // The triangle lies flat at y = 0, so its normal points straight up or down; fabs accepts
    // either winding.
    EXPECT_NEAR(std::fabs(m.vertices[0].ny), 1.0f, 1e-5f);
}

TEST(Matrices, RotationMatchesTheEngineQuaternion) {
    for (Vector3 e : {Vector3{30, 0, 0}, Vector3{0, 45, 0}, Vector3{10, 200, -35}}) {
        engine::Quaternion q = engine::Quaternion::Euler(e);
        // Three different sizes and mixed signs, so swapped axes or a flipped sign would change
        // the result.
        Vector3 v{0.3f, -1.2f, 2.0f};
        Vector3 a = q * v, b = Mat4::Rotate(q).TransformPoint(v);
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
}

// What the renderer draws at a pixel must be what the engine's camera maths says is there,
// or pointer rays would miss what the player sees.
TEST(Matrices, ProjectionAgreesWithTheEngineCamera) {
    TestWorld world;
    engine::Application::SetScreenSize(800, 600);
    auto* go = engine::GameObject::Create("Cam");
    go->transform().SetPosition({1, 2, -3});
    go->transform().SetEulerAngles({15, 30, 0});
    auto* cam = go->AddComponent<engine::Camera>();
    cam->fieldOfView = 50;
    // The product applies from right to left: the view matrix takes a world point into camera
    // space, then the projection takes it to clip space.
    Mat4 vp = Mat4::Perspective(cam->fieldOfView, cam->Aspect(), cam->nearClip, cam->farClip) *
              ViewMatrix(go->transform().Position(), go->transform().Rotation());
    for (Vector3 p : {Vector3{1, 2, 5}, Vector3{3, 1, 4}, Vector3{-2, 3, 8}}) {
        Vector3 clip = vp.TransformPoint(p);
        // TransformPoint leaves x, y and z undivided, so w is fetched apart and divided out below.
        // A positive w means the point is in front of the camera.
        float w = vp.TransformW(p);
        ASSERT_GT(w, 0);
        Vector3 vpt = cam->WorldToViewportPoint(p);
        // After the divide the visible range is -1 to 1 while the viewport counts 0 to 1, so -1
        // becomes 0 and 0 becomes 0.5.
        EXPECT_NEAR(clip.x / w * 0.5f + 0.5f, vpt.x, 1e-3f);
        EXPECT_NEAR(clip.y / w * 0.5f + 0.5f, vpt.y, 1e-3f);
        EXPECT_GT(clip.z / w, -1);
        EXPECT_LT(clip.z / w, 1);
    }
    // Near and far planes land on the ends of the depth range.
    Mat4 p = Mat4::Perspective(60, 1, 0.5f, 100);
    // Depth runs from -1 at the near plane to 1 at the far one, the OpenGL convention, and camera
    // space looks along positive z.
    EXPECT_NEAR(p.TransformPoint({0, 0, 0.5f}).z / p.TransformW({0, 0, 0.5f}), -1, 1e-4f);
    EXPECT_NEAR(p.TransformPoint({0, 0, 100}).z / p.TransformW({0, 0, 100}), 1, 1e-4f);
}

TEST(Keys, SdlKeysMapToTheGamesCodes) {
    using input::KeyCode;
    const std::vector<std::pair<SDL_Keycode, KeyCode>> cases = {
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_1, KeyCode::Alpha1},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_TAB, KeyCode::Tab},
        {SDLK_LSHIFT, KeyCode::LeftShift},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_F12, KeyCode::F12},
        {SDLK_KP_ENTER, KeyCode::KeypadEnter},
        {SDLK_AC_BACK, KeyCode::Escape},
        {SDLK_CAPSLOCK, KeyCode::None}};
    // The back key shares Escape's code, and a key the table does not know, such as caps lock
    // here, gives None.
    for (const auto& [sdl, key] : cases) EXPECT_EQ(KeyFromSdl(sdl), key) << sdl;
    EXPECT_EQ(PadButtonFromSdl(SDL_CONTROLLER_BUTTON_A), 0);
    EXPECT_EQ(PadButtonFromSdl(SDL_CONTROLLER_BUTTON_X), 2);
    // The pad numbers are not simply SDL's own: START is 6 in SDL and 7 here, the right d-pad
    // button 14 and 13.
    EXPECT_EQ(PadButtonFromSdl(SDL_CONTROLLER_BUTTON_START), 7);
    EXPECT_EQ(PadButtonFromSdl(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 13);
}
