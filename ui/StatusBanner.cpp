/*
 * Lays out a message beside a button pinned to the right edge, over a filled strip whose bottom
 * pixel row is a darker line.
 */
#include "StatusBanner.h"

StatusBanner::StatusBanner (const juce::String& buttonText, std::function<void()> onButtonClicked, int numLinesToShow)
    : numLines (numLinesToShow),
      button (buttonText)
{
    // Opaque promises that paint covers the whole bounds, which its line and fill do together.
    setOpaque (true);
    message.setColour (juce::Label::textColourId, juce::Colours::black);
    message.setMinimumHorizontalScale (0.7f);
    button.onClick = std::move (onButtonClicked);
    addAndMakeVisible (message);
    addAndMakeVisible (button);
}

void StatusBanner::setMessage (const juce::String& newMessage)
{
    message.setText (newMessage, juce::dontSendNotification);
}

juce::String StatusBanner::getMessage() const
{
    return message.getText();
}

void StatusBanner::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();

    g.setColour (getLineColour());
    g.fillRect (area.removeFromBottom (1));

    g.setColour (getFillColour());
    g.fillRect (area);
}

void StatusBanner::resized()
{
    constexpr int buttonHeight = 20;
    auto area = getLocalBounds().reduced (5);
    // At least 70 wide, more for a longer caption. One line gives a banner height of 30, and the
    // 5-pixel margins leave exactly the button's 20.
    const auto buttonWidth = juce::jmax (70, button.getBestWidthForHeight (buttonHeight));
    button.setBounds (area.removeFromRight (buttonWidth).withSizeKeepingCentre (buttonWidth, buttonHeight));
    area.removeFromRight (5);
    message.setBounds (area);
}
