#pragma once
#include <QString>

// The application's help file, used for context help until a tool sets another.
extern QString ApplicationHelpFile;

// Creates the application and its windows and runs the program.
int RunQuillon(int argc, char** argv);
