#pragma once
// Listener lists of the widgets (click, value changed, end edit, ...). Two kinds:
// - persistent listeners are the ones a scene or template binds, usually a lambda with
//   its static arguments (an int, a bool, an object); RemoveAllListeners keeps them;
// - runtime listeners are added by game code; RemoveAllListeners drops them.
// Invoke runs the persistent ones first, then the runtime ones, each in the order added,
// over a copy of the list, so a listener may add or remove listeners safely.
#include <functional>
#include <utility>
#include <vector>

namespace ui {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    // The id removes it again.
    int AddListener(Listener fn) {
        m_Runtime.push_back({m_NextId, std::move(fn)});
        return m_NextId++;
    }
    int AddPersistentListener(Listener fn) {
        m_Persistent.push_back({m_NextId, std::move(fn)});
        return m_NextId++;
    }
    void RemoveListener(int id) {
        std::erase_if(m_Runtime, [id](const Entry& e) { return e.id == id; });
        std::erase_if(m_Persistent, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { m_Runtime.clear(); }
    void RemoveAllPersistentListeners() { m_Persistent.clear(); }
    int ListenerCount() const { return static_cast<int>(m_Runtime.size()); }
    int PersistentListenerCount() const { return static_cast<int>(m_Persistent.size()); }

    void Invoke(Args... args) const {
        std::vector<Listener> calls;
        calls.reserve(m_Persistent.size() + m_Runtime.size());
        for (auto& e : m_Persistent) calls.push_back(e.fn);
        for (auto& e : m_Runtime) calls.push_back(e.fn);
        for (auto& fn : calls)
            if (fn) fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> m_Persistent;
    std::vector<Entry> m_Runtime;
    int m_NextId = 1;
};

}  // namespace ui
