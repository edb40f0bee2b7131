/*
 * Looks a plug-in up by URI in a lilv world loaded from the installed bundles and compares its
 * description with fixed expectations and the caller's parameter IDs. Only a plug-in that is not
 * found ends the check early; later mismatches are each reported and add up to the final result.
 * Nodes that lilv hands over to the caller are held in owning pointers, while borrowed ones stay
 * plain pointers.
 */
#include "Lv2DescriptionCheck.h"

#include "CheckReport.h"

#include <lilv/lilv.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>

#include <memory>

namespace
{
struct WorldDeleter
{
    void operator() (LilvWorld* world) const { lilv_world_free (world); }
};

struct NodeDeleter
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};

struct NodesDeleter
{
    void operator() (LilvNodes* nodes) const { lilv_nodes_free (nodes); }
};

using Node = std::unique_ptr<LilvNode, NodeDeleter>;
using Nodes = std::unique_ptr<LilvNodes, NodesDeleter>;

// Copies the text, so the node may be freed right after. A missing node becomes "(none)", which
// lets the comparisons fail with a readable line instead of needing a null check each.
juce::String asText (const LilvNode* node)
{
    return node == nullptr ? juce::String ("(none)") : juce::String::fromUTF8 (lilv_node_as_string (node));
}

juce::String quoted (const juce::StringArray& words)
{
    return words.isEmpty() ? juce::String ("none") : "\"" + words.joinIntoString ("\", \"") + "\"";
}
} // namespace

bool checkLv2Description (const juce::String& pluginUri, const juce::StringArray& parameterIds)
{
    // Declared first so that it is destroyed last: the nodes below belong to this world and must
    // be freed before it.
    std::unique_ptr<LilvWorld, WorldDeleter> world (lilv_world_new());
    lilv_world_load_all (world.get());
    const auto uri = [&world] (const char* text) { return Node (lilv_new_uri (world.get(), text)); };

    CheckReport report;
    const auto pluginNode = uri (pluginUri.toRawUTF8());
    // lilv gives no node for text that is not a URI; that is then reported like a plug-in that was
    // not found.
    const auto* plugin = pluginNode == nullptr ? nullptr : lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), pluginNode.get());

    if (! report.check (plugin != nullptr, pluginUri + " is an LV2 plug-in on the LV2 path"))
        return false;

    const auto name = asText (Node (lilv_plugin_get_name (plugin)).get());
    report.check (name == "Quenvale", "name " + name);
    // The class and its label belong to the world, so unlike the name above they must not be
    // wrapped in a Node, which would free them.
    const auto className = asText (lilv_plugin_class_get_label (lilv_plugin_get_class (plugin)));
    report.check (className == "Instrument Plugin", "class " + className);

    const auto author = asText (Node (lilv_plugin_get_author_name (plugin)).get());
    const auto email = asText (Node (lilv_plugin_get_author_email (plugin)).get());
    const auto homepage = asText (Node (lilv_plugin_get_author_homepage (plugin)).get());
    report.check (author == "Tamberlyn", "author " + author);
    report.check (email == "mailto:info@tamberlyn.example", "author's e-mail " + email);
    report.check (homepage == "https://tamberlyn.example", "author's homepage " + homepage);

    const auto audioPort = uri (LILV_URI_AUDIO_PORT);
    const auto outputPort = uri (LILV_URI_OUTPUT_PORT);
    juce::StringArray audioOutputs, audioInputs;

    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);

        // An audio port that is not an output is listed as an input. Ports of other types, such as
        // those for events, are passed over.
        if (lilv_port_is_a (plugin, port, audioPort.get()))
            (lilv_port_is_a (plugin, port, outputPort.get()) ? audioOutputs : audioInputs).add (asText (lilv_port_get_symbol (plugin, port)));
    }

    report.check (audioOutputs == juce::StringArray { "audio_out_1", "audio_out_2" }, "audio outputs " + quoted (audioOutputs));
    report.check (audioInputs.isEmpty(), "audio inputs " + quoted (audioInputs));

    const auto presetClass = uri (LV2_PRESETS__Preset);
    const auto label = uri (LILV_NS_RDFS "label");
    const Nodes presets (lilv_plugin_get_related (plugin, presetClass.get()));
    juce::StringArray presetNames;

    LILV_FOREACH (nodes, i, presets.get())
    {
        const auto* preset = lilv_nodes_get (presets.get(), i);
        // A preset's details usually sit in a file of their own that the plug-in's data only
        // points to, so its label can be looked up only after this load. A preset without a label
        // is listed as "(none)" and fails the comparison below.
        lilv_world_load_resource (world.get(), preset);
        presetNames.add (asText (Node (lilv_world_get (world.get(), preset, label.get(), nullptr)).get()));
    }

    report.check (presetNames == juce::StringArray { "Default" }, "presets " + quoted (presetNames) + ", the one program named \"Default\"");

    const auto writableProperty = uri (LV2_PATCH__writable);
    const Nodes writable (lilv_plugin_get_value (plugin, writableProperty.get()));

    for (const auto& id : parameterIds)
        report.check (lilv_nodes_contains (writable.get(), uri ((pluginUri + ":" + id).toRawUTF8()).get()), "parameter " + id + " writable by the host");

    // The loop above finds missing parameters; the equal count rules out extra ones. With 11 IDs
    // declared and 12 writable, every line above may pass and this one still fails.
    const auto numWritable = writable == nullptr ? 0 : static_cast<int> (lilv_nodes_size (writable.get()));
    report.check (numWritable == parameterIds.size(), juce::String (numWritable) + " writable parameters, " + juce::String (parameterIds.size()) + " declared");

    return report.passed();
}
