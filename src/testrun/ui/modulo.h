#pragma once

#include "testrun/testjournal.h"

class App;

// DESIGN: the test run. RunTest owns the loop over the questions; the test
// window is only its dialog, shown modally once per question (again after an
// out-of-range answer) and once more for the feedback display. The window's
// handlers record the answer or raise a flag in the shared state and hide
// the window; the driver reads them when the modal display returns. Scoring,
// grading and the judging of open answers are plain logic beside it
// (Scoring, Grading, OpenAnswer).
namespace Modulo {

// One student's test, from the first question to the graded and recorded
// result, ending with the student window shown modally and the main window
// back with "&Risultati" enabled. Returns at once, with a message, when the
// time limits in use cannot be counted.
void RunTest(App& app);

// The test of the journal at path, interrupted by a crash and judged
// resumable (the teacher has given the unlock word): the test window opens
// on the first question not answered, with the same questions, the answers
// in the same order, the answers given counted, the hint taken on the
// question on screen still taken, and the time limits going on from the
// time used. It ends, is recorded and leaves no journal as any test does;
// the next test is set up anew from its bank.
void ResumeTest(App& app, const QString& path, const TestJournal::Journal& journal);

} // namespace Modulo
