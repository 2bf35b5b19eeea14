/*
 * Counts each quit request, logs it and asks the engine application to quit; the count lasts until
 * the reset function clears it.
 */
#include "platform/services/app_exit.h"

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/services/services.h"

namespace services {

namespace {
int g_Exits = 0;
}

void AppExit::QuitNative() {
    detail::Hook();
    ++g_Exits;
    engine::Log::Info("App exit requested");
    engine::Application::Quit();
}

int AppExit::ExitCount() {
    return g_Exits;
}

void ResetAppExit() {
    g_Exits = 0;
}

}  // namespace services
