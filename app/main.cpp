/*
 * Hands the command line to RunQuillon and returns its result as the exit code.
 */
#include "Startup.h"

int main(int argc, char** argv)
{
    return RunQuillon(argc, argv);
}
