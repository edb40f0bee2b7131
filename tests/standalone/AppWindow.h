#pragma once

#include "support/X11Screen.h"

// The standalone app's window as the checks see it on the X server: found by the app's process and
// title, read by the places and colours of the code's own editor and banners, and clicked where a
// person would click.
class AppWindow
{
public:
    // The colours and places the checks look for, from the code itself.
    struct Layout
    {
        juce::Colour lightBackground, darkBackground;
        int editorWidth = 0, editorHeight = 0;
        juce::Point<int> themeToggle; // centre, in the editor
        juce::Colour bannerFill, bannerLine;
        int deviceBannerHeight = 0, noticeBannerHeight = 0;
        int noticeButtonFromRight = 0, noticeButtonY = 0; // the notice's button, from its right edge and top
    };

    static Layout getLayout();

    // The framework's own: the window's border and close button, the "Audio input is muted" strip.
    static constexpr int border = 1;
    static constexpr int closeButtonFromRight = 18, closeButtonY = 14;
    static constexpr int mutedStripHeight = 30;

    AppWindow (X11Screen& screen, const Layout& layout, int processId);

    // Whether the app's window is on the screen; once found, it stays the window read and clicked.
    bool find();

    std::optional<juce::Rectangle<int>> getScreenBounds() const;
    std::optional<X11Screen::WindowId> getId() const { return window; }

    // As a window manager minimises and restores it.
    bool minimise() const { return window && screen.minimise (*window); }
    bool restore() const { return window && screen.restore (*window); }

    // A new image of the window, and the editor's part of it (the editor fills the window's bottom,
    // inside the border); null images once the window has gone.
    juce::Image capture() const;
    juce::Image captureEditor() const;

    // Share (0 to 1) of an image's pixels that have exactly that colour.
    static double getShare (const juce::Image& image, juce::Colour colour);
    bool isMostly (juce::Colour colour) const { return getShare (capture(), colour) > 0.5; }
    bool editorIsMostly (juce::Colour colour) const { return getShare (captureEditor(), colour) > 0.5; }

    // The banners above the editor by their heights in pixels, top to bottom, e.g. "30": each is a
    // fill with a darker line at its foot, and the wrapper's strip is the last.
    juce::String getStrips() const;

    bool clickThemeToggle() const;
    bool clickCloseButton() const;
    bool clickNoticeButton() const;

private:
    juce::Rectangle<int> getEditorArea (juce::Rectangle<int> windowSize) const;
    bool clickInEditor (juce::Point<int> point) const;

    X11Screen& screen;
    const Layout& layout;
    const int processId;
    std::optional<X11Screen::WindowId> window;
};
