#pragma once

/// Every test program fails when Qt writes a warning or critical message that nobody expected:
/// such a message usually means a broken connection, a missing resource or a bad model index.
/// The offscreen platform's own notices are allowed. A test that provokes a warning on purpose
/// announces it with QTest::ignoreMessage as usual.
namespace WarningPolicy {

void install();
/// The number of unexpected warnings seen so far (printed as they come).
int unexpectedCount();
/// Turns a test run's exit code into a failure when unexpected warnings were seen.
int finish(int testExitCode);
/// Inside a test function (or init()): an unexpected warning fails that test function by name
/// (QTest::failOnWarning). While the tests run, QtTest's own handler takes the messages, so this
/// is what fails them; install() covers the program's start and end.
void failOnUnexpected();

} // namespace WarningPolicy
