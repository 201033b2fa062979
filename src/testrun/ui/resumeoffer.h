#pragma once

class App;

// Tests interrupted on this program folder (a crash, a power cut), offered to
// the teacher at start-up and before each new test. The teacher's unlock word
// comes before anything else, so a student cannot throw a bad test away by
// pulling the plug. A test that can be resumed is offered first; otherwise,
// or when the teacher says no, it is recorded as it stands or its journal is
// set aside (renamed, never deleted). Journals in use by a test running
// elsewhere are left alone; a journal that cannot be read is named and may be
// set aside.
namespace ResumeOffer {

// True when a test was resumed (and has ended) here.
bool offer(App& app);

} // namespace ResumeOffer
