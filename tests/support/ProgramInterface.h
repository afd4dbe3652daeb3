#pragma once
#include "CommunicationInterface.h"

// The program's communication interface, given back when a fixture that put
// its own in its place ends, also when the fixture's set-up fails halfway.
// Declared after the fixture's own interface, so it runs before that dies.
class TProgramInterface {
public:
    TProgramInterface() : Saved(CommunicationInterface) {}
    ~TProgramInterface() { CommunicationInterface = Saved; }
    TProgramInterface(const TProgramInterface&) = delete;
    TProgramInterface& operator=(const TProgramInterface&) = delete;

private:
    TCommunicationInterface* const Saved;
};
