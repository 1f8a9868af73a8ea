/*
 * Turns the code at the start of a menu text into a reference into the shared skin table, with a
 * fallback when the code is missing or out of range.
 */
#include "editor/MenuItemCode.h"

bool parseImageItemCode (const juce::String& text, int& imageIndex, int& frame)
{
    auto chars = text.toUTF8();

    const auto first = static_cast<juce::int64> (chars.getAndAdvance());
    // Reading the terminator steps past it, so an empty text must leave before the second read.
    if (first == 0)
        return false;
    const auto second = static_cast<juce::int64> (chars.getAndAdvance());
    if (second == 0)
        return false;

    // For "#5" the codes 35 and 53 give image 2 and frame 20; a space gives -1 and is refused.
    const auto image = first - 33;
    const auto frameNumber = second - 33;
    if (image < 0 || image > 93 || frameNumber < 0 || frameNumber > 93)
        return false;

    imageIndex = static_cast<int> (image);
    frame = static_cast<int> (frameNumber);
    return true;
}

const qel::SkinImage& imageForMenuItem (const juce::String& text, int& frame)
{
    // Static, because the returned reference must outlive the call.
    static const qel::SkinImage none;

    int imageIndex = 0, frameNumber = 0;
    if (parseImageItemCode (text, imageIndex, frameNumber) && static_cast<size_t> (imageIndex) < qel::skinImages.size())
    {
        frame = frameNumber;
        return qel::skinImages[static_cast<size_t> (imageIndex)];
    }

    frame = 0;
    return qel::skinImages.empty() ? none : qel::skinImages.front();
}
