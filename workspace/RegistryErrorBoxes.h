#pragma once

// A registry failure at start-up: first the plain message captioned with the
// program's title, so the user knows which program failed, then the same text
// in the "Error" box.
void ShowRegistryErrorBoxes();
