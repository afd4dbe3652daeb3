#pragma once

// A registry failure the original program left uncaught: first the plain
// message the class library shows, captioned with the program's title, then
// the same text in the "Error" box.
void ShowRegistryErrorBoxes();
