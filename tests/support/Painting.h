#pragma once

// Helpers for tests that paint components for real into software images.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace painttest
{
// Paints the component and its children, as the editor would, into a new
// transparent ARGB image of its size, through the software renderer.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (component.getWidth(), 1), juce::jmax (component.getHeight(), 1), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// Whether the colours' red, green and blue differ by at most the tolerance.
inline bool sameRgb (juce::Colour a, juce::Colour b, int tolerance = 0)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Whether all four channels differ by at most the tolerance.
inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 0)
{
    return sameRgb (a, b, tolerance) && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Fails with the pixel's position and both colours.
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0)
{
    const auto actual = image.getPixelAt (x, y);

    if (sameColour (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << actual.toDisplayString (true)
                                         << ", expected 0x" << expected.toDisplayString (true) << " +-" << tolerance;
}

// Counts the pixels of an area that differ (by more than the tolerance in any
// channel) between two images of equal size; the first one found is described
// in firstDifference when given.
inline int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, juce::String* firstDifference = nullptr, int tolerance = 0)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! sameColour (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
            {
                if (count++ == 0 && firstDifference != nullptr)
                    *firstDifference = "(" + juce::String (x) + ", " + juce::String (y) + "): 0x" + a.getPixelAt (x, y).toDisplayString (true) + " against 0x" + b.getPixelAt (x, y).toDisplayString (true);
            }

    return count;
}

// The smallest rectangle holding every pixel of an area that differs (by more
// than the tolerance in any channel) between two images of equal size; empty
// when none does.
inline juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 0)
{
    int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! sameColour (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    if (right < left)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}

// Source-over blend of a colour on an opaque pixel, as the renderer does it.
inline juce::Colour blendOver (juce::Colour under, juce::Colour over)
{
    return under.overlaidWith (over);
}

// Writes the image as PNG to QUILLMAR_TEST_PNG_DIR when that variable is set,
// so a developer can look at what the tests paint.
inline void savePngIfAsked (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("QUILLMAR_TEST_PNG_DIR", {});

    if (folder.isEmpty())
        return;

    const juce::File file (juce::File (folder).getChildFile (name + ".png"));
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (stream.openedOk())
        png.writeImageToStream (image, stream);

    // A 4x enlargement beside it, pixels kept sharp, for small widgets.
    const juce::File large (juce::File (folder).getChildFile (name + "_x4.png"));
    large.deleteFile();
    juce::FileOutputStream largeStream (large);

    if (largeStream.openedOk())
        png.writeImageToStream (image.rescaled (image.getWidth() * 4, image.getHeight() * 4, juce::Graphics::lowResamplingQuality), largeStream);
}
} // namespace painttest
