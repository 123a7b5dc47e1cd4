#pragma once

// Runs `zvl status` or `zvl report` (CommandLine::isCommand) without windows or an icon: a
// QCoreApplication only. Returns the exit status.
int runCommand(int argc, char** argv);
