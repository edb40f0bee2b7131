/*
 * Finds the app's window on the X server, reads its pixels and clicks in it, using places and
 * colours measured from an editor and banners built in the test's own process. The layout is
 * measured first and handed to the constructor, and find() has to succeed before captures or
 * clicks do anything. Clicks inside the editor and on the notice go through one conversion from
 * editor to window coordinates, while the close button is placed from the window's right edge.
 */
#include "AppWindow.h"

#include "plugin/PluginProcessor.h"
#include "ui/StatusBanner.h"
#include "ui/PluginEditor.h"

AppWindow::Layout AppWindow::getLayout()
{
    QuenvaleAudioProcessor processor;
    QuenvaleAudioProcessorEditor editor (processor);
    StatusBanner deviceBanner ("Settings...", {});
    StatusBanner noticeBanner ("OK", {}, 2);
    // The button's distance from the right edge is worked out from the banner's width below, so
    // the banner needs its size first.
    noticeBanner.setSize (editor.getWidth(), noticeBanner.getBannerHeight());

    Layout layout;
    layout.lightBackground = editor.customLookAndFeel.lightBackgroundColour;
    layout.darkBackground = editor.customLookAndFeel.darkBackgroundColour;
    layout.editorWidth = editor.getWidth();
    layout.editorHeight = editor.getHeight();
    layout.themeToggle = editor.darkModeButton.getBounds().getCentre();
    layout.bannerFill = StatusBanner::getFillColour();
    layout.bannerLine = StatusBanner::getLineColour();
    layout.deviceBannerHeight = deviceBanner.getBannerHeight();
    layout.noticeBannerHeight = noticeBanner.getBannerHeight();
    layout.noticeButtonFromRight = noticeBanner.getWidth() - noticeBanner.getButtonBounds().getCentreX();
    layout.noticeButtonY = noticeBanner.getButtonBounds().getCentreY();
    return layout;
}

// Screen and layout are kept as references, so both must outlive this object; do not pass
// getLayout() directly as a temporary.
AppWindow::AppWindow (X11Screen& screenToUse, const Layout& layoutToUse, int appProcessId)
    : screen (screenToUse), layout (layoutToUse), processId (appProcessId)
{
}

bool AppWindow::find()
{
    // A failed lookup leaves the earlier window in place, so this keeps returning true after the
    // first success.
    if (auto found = screen.findWindow (processId, "Quenvale"))
        window = found;

    return window.has_value();
}

std::optional<juce::Rectangle<int>> AppWindow::getScreenBounds() const
{
    return window ? screen.getScreenBounds (*window) : std::nullopt;
}

juce::Image AppWindow::capture() const
{
    return window ? screen.capture (*window) : juce::Image();
}

juce::Rectangle<int> AppWindow::getEditorArea (juce::Rectangle<int> windowSize) const
{
    // Measured from the bottom, so banners that appear above the editor do not shift the result.
    return { border, windowSize.getHeight() - border - layout.editorHeight, layout.editorWidth, layout.editorHeight };
}

juce::Image AppWindow::captureEditor() const
{
    const auto image = capture();
    return image.isValid() ? image.getClippedImage (getEditorArea (image.getBounds())) : image;
}

double AppWindow::getShare (const juce::Image& image, juce::Colour colour)
{
    if (! image.isValid())
        return 0.0;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::int64 matching = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            matching += pixels.getPixelColour (x, y) == colour ? 1 : 0;

    return static_cast<double> (matching) / (image.getWidth() * image.getHeight());
}

juce::String AppWindow::getStrips() const
{
    const auto image = capture();
    juce::StringArray heights;
    auto run = 0;

    // Down a column left of the banners' texts.
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto colour = image.getPixelAt (3, y);

        // Fill rows are counted until a line row closes the strip and adds itself: 29 fill rows
        // and a line give "30". A run that ends in another colour is dropped.
        if (colour == layout.bannerFill)
        {
            ++run;
            continue;
        }

        if (colour == layout.bannerLine)
            heights.add (juce::String (run + 1));

        run = 0;
    }

    return heights.joinIntoString (" ");
}

bool AppWindow::clickInEditor (juce::Point<int> point) const
{
    const auto bounds = getScreenBounds();
    return bounds && screen.click (*window, getEditorArea (*bounds).getPosition() + point);
}

bool AppWindow::clickThemeToggle() const
{
    return clickInEditor (layout.themeToggle);
}

// The y is negative, above the editor's top: with a notice 40 high and its button at 20, -30 - 40
// + 20 = -50.
bool AppWindow::clickNoticeButton() const
{
    // The notice sits right above the wrapper's strip.
    return clickInEditor ({ layout.editorWidth - layout.noticeButtonFromRight,
                            -mutedStripHeight - layout.noticeBannerHeight + layout.noticeButtonY });
}

bool AppWindow::clickCloseButton() const
{
    const auto bounds = getScreenBounds();
    return bounds && screen.click (*window, { bounds->getWidth() - closeButtonFromRight, closeButtonY });
}
