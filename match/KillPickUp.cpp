#include "match/KillPickUp.h"

void KillPickUp::Picked() {
    engine::Object::Destroy(&gameObject());
}
