#pragma once

// Creates the application and its windows and runs the program.
int RunQuillon(int argc, char** argv);
