/*
 * Activates the referenced object during Awake; an unset reference is skipped.
 */
#include "core/TestScript.h"

void TestScript::Awake() {
    if (engine::GameObject* target = m_ObjectToEnable.Get()) target->SetActive(true);
}
