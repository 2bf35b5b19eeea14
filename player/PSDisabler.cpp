/*
 * Restarts the hide timer on each enable, cancelling a pending one so the full time runs again.
 */
#include "player/PSDisabler.h"

void PSDisabler::BindMethods(engine::MethodTable& table) {
    table.Add("Hide", &PSDisabler::Hide);
}

void PSDisabler::OnEnable() {
    CancelInvoke("Hide");
    Invoke("Hide", m_DisableAfterSec);
}

void PSDisabler::Hide() {
    gameObject().SetActive(false);
}
