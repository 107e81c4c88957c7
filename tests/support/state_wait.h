// How long a test waits for a state it expects (a reply, a frame, a window shown) before it gives
// up: a guard against a fault that never brings the state, never the measure of a check.
#pragma once

namespace cad::test {

/// Milliseconds a test waits for an expected state before failing: long enough that no loaded
/// machine reaches it while the program works as it should.
inline constexpr int kStateWaitMs = 60000;

}  // namespace cad::test
