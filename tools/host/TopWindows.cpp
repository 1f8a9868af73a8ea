/*
 * Looks up a window by title and turns its place on the screen into a rectangle and a text id,
 * which describeWindow packs into a JSON object. Outside Windows builds this takes two xdotool
 * calls, the first for the id and the second for that id's geometry. An empty rectangle counts as
 * not found.
 */
#include "tools/host/TopWindows.h"

#include "tools/host/WindowsApi.h"
#include "tools/host/XServerShell.h"

bool findWindow (const juce::String& title, juce::Rectangle<int>& area, juce::String& id, juce::String& error)
{
    error = {};
#if JUCE_WINDOWS
    // Under Wine the X frame may hold a caption that Wine draws itself: the
    // client area comes from the window.
    auto* hwnd = FindWindowW (nullptr, title.toWideCharPointer());

    if (hwnd == nullptr || ! IsWindowVisible (hwnd))
        return false;

    RECT client {};
    POINT origin {};
    // The client rectangle starts at 0, 0, so its place on the screen has to come from
    // ClientToScreen.
    GetClientRect (hwnd, &client);
    ClientToScreen (hwnd, &origin);
    area = { origin.x, origin.y, client.right - client.left, client.bottom - client.top };
    id = "0x" + juce::String::toHexString ((juce::pointer_sized_int) hwnd);
    return ! area.isEmpty();
#else
    juce::String output;

    // A search without a match exits non-zero; "|| true" lets it end in the empty id below, with
    // no error set.
    if (! runShell ("xdotool search --onlyvisible --name \"$1\" || true", { "^" + title + "$" }, output, error))
        return false;

    id = juce::StringArray::fromLines (output.trim())[0].trim();

    if (id.isEmpty())
        return false;

    if (! runShell ("xdotool getwindowgeometry --shell \"$1\"", { id }, output, error))
        return false;

    juce::StringPairArray values;
    for (const auto& line : juce::StringArray::fromLines (output))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    // A key missing from the output reads as 0, so a missing width or height gives an empty area.
    area = { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue() };
    return ! area.isEmpty();
#endif
}

juce::var describeWindow (const juce::String& id, juce::Rectangle<int> area)
{
    auto* info = new juce::DynamicObject();
    info->setProperty ("id", id);
    info->setProperty ("x", area.getX());
    info->setProperty ("y", area.getY());
    info->setProperty ("width", area.getWidth());
    info->setProperty ("height", area.getHeight());
    return info;
}
