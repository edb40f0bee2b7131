#include "QuenvaleStandaloneWindow.h"
#include "FirstStartDeviceSetup.h"

namespace
{
// What the framework opens where no setup was saved; it keeps a copy.
const juce::AudioDeviceManager::AudioDeviceSetup* firstStartSetup()
{
    static const auto setup = FirstStartDeviceSetup::preferred();
    return &setup;
}
} // namespace

QuenvaleStandaloneWindow::QuenvaleStandaloneWindow (const juce::String& title, juce::PropertySet* settings, int stateCheckIntervalMs)
    : juce::StandaloneFilterWindow (title,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings,
                                    false,
                                    {},
                                    firstStartSetup()),
      stateSaver ([this] { return pluginHolder->processor.get(); }, [this] { saveState(); }, stateCheckIntervalMs)
{
    deviceBanner.setMessage (juce::String (juce::CharPointer_UTF8 ("Audio device stopped \xe2\x80\x94 retrying")));
    Component::addChildComponent (deviceBanner);
    Component::addChildComponent (noticeBanner);

    // No device chosen yet, as at a first start: the framework's default one, if it opened, or
    // another, at the first start's rate and buffer. A saved setup is opened as it was saved.
    if (getDeviceManager().createStateXml() == nullptr)
        AudioDeviceWatcher::openAnyDefaultDevice (getDeviceManager());

    auto* processor = getAudioProcessor();
    deviceWatcher = std::make_unique<AudioDeviceWatcher> (getDeviceManager(),
                                                          processor->getTotalNumInputChannels(),
                                                          processor->getTotalNumOutputChannels(),
                                                          [this] (bool isPlaying) {
                                                              deviceBanner.setVisible (! isPlaying);
                                                              bannersChanged();
                                                          });
}

QuenvaleStandaloneWindow::~QuenvaleStandaloneWindow()
{
    // The watcher goes first, while the banners its callback touches still exist.
    deviceWatcher.reset();
}

void QuenvaleStandaloneWindow::showNotice (const juce::String& message)
{
    noticeBanner.setMessage (message);
    noticeBanner.setVisible (true);
    bannersChanged();
}

int QuenvaleStandaloneWindow::getBannersHeight() const
{
    auto height = 0;

    // With one line the device banner is 12 + 18 = 30 pixels high, and the two-line notice is 12 +
    // 36 = 48, so both together take 78.
    for (auto* banner : { &deviceBanner, &noticeBanner })
        if (banner->isVisible())
            height += banner->getBannerHeight();

    return height;
}

// The banners take room of their own above the editor, so they never cover its controls.
#if JUCE_MAJOR_VERSION >= 8
juce::BorderSize<int> QuenvaleStandaloneWindow::getContentComponentBorder() const
#else
juce::BorderSize<int> QuenvaleStandaloneWindow::getContentComponentBorder()
#endif
{
    auto border = juce::StandaloneFilterWindow::getContentComponentBorder();
    border.setTop (border.getTop() + getBannersHeight());
    return border;
}

void QuenvaleStandaloneWindow::paint (juce::Graphics& g)
{
    // The title bar lays out its text on every paint of the window, even where the repaint does
    // not reach it, and the oscillator view repaints 24 times a second, well away from it.
    if (g.getClipBounds().intersects (getTitleBarArea()))
        juce::StandaloneFilterWindow::paint (g);
    else
        juce::ResizableWindow::paint (g);
}

void QuenvaleStandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();

    // The base class's border is asked for by name: this class's own already includes the banners'
    // height and would put the strip below the room kept for it.
    auto area = juce::StandaloneFilterWindow::getContentComponentBorder().subtractedFrom (getLocalBounds()).withHeight (getBannersHeight());

    for (auto* banner : { &deviceBanner, &noticeBanner })
        if (banner->isVisible())
            banner->setBounds (area.removeFromTop (banner->getBannerHeight()));
}

void QuenvaleStandaloneWindow::bannersChanged()
{
    if (auto* content = getContentComponent())
    {
        const auto border = getContentComponentBorder();
        // The window grows or shrinks by the banners' height, so the editor keeps its size.
        setSize (content->getWidth() + border.getLeftAndRight(), content->getHeight() + border.getTopAndBottom());
    }

    // setSize lays out only when the size really changes, so this covers a window without content
    // or with an unchanged size.
    resized();
}

void QuenvaleStandaloneWindow::saveState()
{
    pluginHolder->savePluginState();

    // A plain PropertySet lives only in memory; a PropertiesFile is written out now, so the change
    // survives a crash.
    if (auto* settingsFile = dynamic_cast<juce::PropertiesFile*> (pluginHolder->settings.get()))
        settingsFile->saveIfNeeded();
}
