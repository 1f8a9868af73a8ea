#pragma once

#include "editor/SkinResources.h"

// A popup-menu item whose text begins with two printable ASCII characters names
// a skin frame: the first character's code minus 33 is the image number in
// qel::skinImages, the second's the frame ('!' is 0, '~' is 93).

// True with both numbers when the text has at least two code points and both
// numbers lie in 0..93; the image number is not checked against the table.
[[nodiscard]] bool parseImageItemCode (const juce::String& text, int& imageIndex, int& frame);

// The skin image and frame a menu item names; image 0 with frame 0 for a text
// without a valid code or with an image number past the table. While the table
// is empty it returns an empty image (nothing is drawn).
[[nodiscard]] const qel::SkinImage& imageForMenuItem (const juce::String& text, int& frame);
