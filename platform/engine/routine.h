#pragma once
// Step routines are C++20 coroutines: `co_await Seconds{2}`, `co_await NextFrame{}`,
// `co_await WaitUntil{pred}`, or `co_await request` for any object with `IsDone()`.
// A routine runs synchronously up to its first wait when started; after that the runtime
// resumes it in the routine phase of the frame once its wait is over (scaled time).
#include <concepts>
#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

struct Seconds {
    float value;
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

enum class WaitKind { None, Frame, Time, Condition };

class Routine {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        double wakeTime = 0;
        unsigned long long frame = 0;
        std::function<bool()> condition;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(Seconds s);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitUntil w);
        template <class T>
        requires requires(const T& t) {
            { t.IsDone() } -> std::convertible_to<bool>;
        }
        Awaiter await_transform(T& awaited) {
            if (awaited.IsDone()) return {true};
            T* p = &awaited;
            kind = WaitKind::Condition;
            condition = [p] { return p->IsDone(); };
            return {false};
        }
        template <class T>
        requires requires(const T& t) {
            { t.IsDone() } -> std::convertible_to<bool>;
        }
        Awaiter await_transform(T&& awaited) { return await_transform(static_cast<T&>(awaited)); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }
    bool Valid() const { return static_cast<bool>(m_Handle); }
    Handle Release() { return std::exchange(m_Handle, {}); }

private:
    Handle m_Handle;
};

}  // namespace engine
