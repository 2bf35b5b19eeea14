// Process exit: the runtime tears down its objects before the shared state they use, even
// when that state was made after the runtime (as a registry filled by constructors is).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/engine/engine.h"

using namespace engine;

namespace {

struct Registry {
    int members = 0;
    ~Registry() { std::fprintf(stderr, "registry gone\n"); }
};

class Member : public Component {
public:
    Member() { ++Runtime::Shared<Registry>().members; }
    ~Member() override {
        const int left = --Runtime::Shared<Registry>().members;
        std::fprintf(stderr, "member gone, %d left\n", left);
    }
};

}  // namespace

TEST(RuntimeTeardown, ObjectsGoBeforeTheSharedStateTheyReach) {
    EXPECT_EXIT(
        {
            Runtime::Get();
            GameObject::Create("A")->AddComponent<Member>();
            GameObject::Create("B")->AddComponent<Member>();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "member gone, 1 left\nmember gone, 0 left\nregistry gone\n");
}
