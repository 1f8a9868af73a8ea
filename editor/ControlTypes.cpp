/*
 * Keeps a control's parameter tag and its dimmed flag as named component properties, so every kind
 * of widget can carry them without fields of its own.
 */
#include "editor/ControlTypes.h"

#include "editor/SkinResources.h"

namespace qel
{
void tagWithParameter (juce::Component& component, ParamRef ref)
{
    if (ref.paramId != nullptr)
        component.getProperties().set (qelParam, juce::String (juce::CharPointer_UTF8 (ref.paramId)));
    else if (ref.index >= 0)
        component.getProperties().set (qelParam, ref.index);
}

bool isDimmed (const juce::Component& component)
{
    return static_cast<bool> (component.getProperties().getWithDefault (qelDim, false));
}
} // namespace qel
