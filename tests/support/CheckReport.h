#pragma once

#include <juce_core/juce_core.h>

#include <iostream>

// One line per finding, "ok:" or "FAIL:", for the checks that run outside GoogleTest.
class CheckReport
{
public:
    bool check (bool ok, const juce::String& what)
    {
        std::cout << (ok ? "ok:   " : "FAIL: ") << what << std::endl;
        failures += ok ? 0 : 1;
        return ok;
    }

    bool passed() const { return failures == 0; }

private:
    int failures = 0;
};
