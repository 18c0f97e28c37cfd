/*
 * Forwards the clock queries and the time-scale change to the current Runtime, which owns the
 * values, so nothing is stored here and a Runtime must be current when they are called.
 */
#include "platform/core/Time.h"

#include "platform/core/Runtime.h"

namespace quodra {

double Time::GameTime() { return Runtime::Current().Clock().gameTime; }
double Time::RealTime() { return Runtime::Current().Clock().realTime; }
double Time::DeltaTime() { return Runtime::Current().Clock().deltaTime; }
double Time::UnscaledDeltaTime() { return Runtime::Current().Clock().unscaledDeltaTime; }
double Time::TimeScale() { return Runtime::Current().Clock().timeScale; }
void Time::SetTimeScale(double scale) { Runtime::Current().SetTimeScale(scale); }
std::uint64_t Time::FrameCount() { return Runtime::Current().Clock().frame; }

}  // namespace quodra
