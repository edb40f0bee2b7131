/*
 * Forwards each new value to the stored callback, ignoring the parameter's ID; an empty callback
 * is skipped.
 */
#include "ApvtsListener.h"

namespace qv
{
ApvtsListener::ApvtsListener (std::function<void (float)> callbackToUse)
    : callback (std::move (callbackToUse))
{
}

void ApvtsListener::parameterChanged (const juce::String&, float newValue)
{
    if (callback)
        callback (newValue);
}
} // namespace qv
