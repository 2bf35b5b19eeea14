#pragma once

#include "platform/engine/runtime.h"

// The one live component of type T in its scene. A class derives privately and keeps the
// name callers know the pointer by as an alias:
//   class Foo : public engine::Component, private SceneSingleton<Foo> {
//   public:
//       static inline Foo*& Instance = s_Instance;
//       void Awake() override { Claim(this); }
//       void OnDestroy() override { Release(this); }
//   };
// Runtime::Reset clears the pointer, so a fresh process (or test) starts without one.
template <typename T>
class SceneSingleton {
protected:
    static inline T* s_Instance = nullptr;

    // The newest object takes over.
    static void Claim(T* self) {
        (void)s_ResetRegistered;
        s_Instance = self;
    }
    // The first object stays; later copies leave it alone.
    static void ClaimIfFree(T* self) {
        (void)s_ResetRegistered;
        if (!s_Instance) s_Instance = self;
    }
    static void Release(const T* self) {
        if (s_Instance == self) s_Instance = nullptr;
    }

private:
    static inline const bool s_ResetRegistered =
        (engine::OnReset([] { s_Instance = nullptr; }), true);
};
