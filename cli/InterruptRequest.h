#pragma once

// Ctrl+C for the commands that talk to a gauge. After CatchInterrupt the
// first SIGINT only raises a flag, which the waiting loops read so that the
// work stops at its next step and the command ends cleanly (exit code
// cliInterrupted); a second SIGINT ends the program at once, as an
// uncaught one would.
void CatchInterrupt();
bool InterruptRequested();
