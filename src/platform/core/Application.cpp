/*
 * Forwards each call to the Runtime that is current at that moment; nothing is stored here, so the
 * settings belong to that Runtime.
 */
#include "platform/core/Application.h"

#include "platform/core/Runtime.h"

namespace quodra {

int Application::TargetFrameRate() { return Runtime::Current().TargetFrameRate(); }
void Application::SetTargetFrameRate(int framesPerSecond) { Runtime::Current().SetTargetFrameRate(framesPerSecond); }
void Application::SetFirstScreenPending(bool pending) { Runtime::Current().SetFirstScreenPending(pending); }
void Application::Quit() { Runtime::Current().RequestQuit(); }

}  // namespace quodra
