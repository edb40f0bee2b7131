-- Ardour 7 or 8 headless (ardour7-lua or ardour8-lua), driven by scripts/checks.py ardour-steps; one step per run:
--
--   create FOLDER NAME TYPE PLUGIN WAV
--     a new 48 kHz session NAME in FOLDER on the "None (Dummy)" backend, the plug-in (TYPE "LV2" or
--     "VST3", PLUGIN its URI or name) as the instrument of a MIDI track with Ardour's default strict
--     I/O; checks that Ardour shows no controls for it beyond its parameters and the wrapper's, sets
--     some parameters by name, saves, and exports 15 s into the file WAV (a full path ending in
--     .wav; 32-bit float, no dither, through the export preset the script installs).
--   reload FOLDER NAME TYPE STATE_READER
--     loads that session and checks every parameter: what Ardour's controls show for the VST3, the
--     plug-in's own restored state for the LV2 (Ardour's controls cannot show an LV2 value, see
--     docs/findings.md), read from a snapshot saved after the reload by STATE_READER.
--
-- Prints "ok:" or "FAIL:" per check, then "passed" or "failed: N checks"; exits non-zero on any
-- failure.

local exportPresetId = "0f3e6b6a-2f55-4c1d-9a57-3b8e0c4d2a10"
local sampleRate = 48000
local exportSeconds = 15
local trackName = "Instrument"
local exporter -- see create

-- Every parameter in its own units; "set" is the value the test gives it by name, and the others
-- must keep their defaults.
local parameters = {
    { id = "gain", name = "Gain", min = 0, max = 1, default = 1 },
    { id = "rate", name = "Rate", min = 0, max = 1, default = 0 },
    { id = "numVoices", name = "Num Voices", min = 1, max = 50, default = 3, set = 7 },
    { id = "lockRange", name = "Lock", min = 0, max = 1, default = 1 },
    { id = "darkMode", name = "Dark Mode", min = 0, max = 1, default = 0 },
    { id = "stereoWidth", name = "Stereo Width", min = 0, max = 1, default = 0.5, set = 0.8 },
    { id = "freqRangeMin", name = "Frequency Range Min Value", min = 80, max = 2000, default = 120, set = 200 },
    { id = "freqRangeMax", name = "Frequency Range Max Value", min = 80, max = 2000, default = 1200 },
    { id = "scale", name = "Scale", min = 0, max = 10, default = 0, set = 7 },
    { id = "rootNote", name = "Root Note", min = 0, max = 11, default = 9, set = 2 },
}

-- The controls that Ardour shows beside those come from JUCE's wrappers, not from the plug-in: the
-- VST3 wrapper's bypass parameter, and the LV2 wrapper's ports for the host's free-wheeling and
-- enabled states, which Ardour drives and hides itself.
local wrapperControls = { VST3 = { "Bypass" }, LV2 = { "Free Wheeling", "Enabled" } }

local failures = 0

local function check (ok, what)
    print ((ok and "ok:   " or "FAIL: ") .. what)
    if not ok then
        failures = failures + 1
    end
    return ok
end

-- Ends the run. Ardour 8.12's ardour8-lua now and then aborts as it exits, after any script, so
-- the verdict is printed first for scripts/checks.py ardour-steps to read. It also drops os.exit at times
-- (after a VST3 export, or once its engine stopped); the script then ends by itself, or by an error
-- when a check failed.
local function finish ()
    print (failures == 0 and "passed" or "failed: " .. failures .. " checks")
    io.stdout:flush ()
    if os.exit then
        os.exit (failures == 0 and 0 or 1)
    end
    if failures > 0 then
        error ("failed", 0)
    end
end

local function expectedValue (parameter)
    return parameter.set or parameter.default
end

local function matches (parameter, value)
    return value ~= nil and math.abs (value - expectedValue (parameter)) <= 1.0e-4 * (parameter.max - parameter.min)
end

local function startEngine ()
    -- Ardour lists its dummy backend only on request.
    ARDOUR.config ():set_hide_dummy_backend (false)
    return check (not AudioEngine:set_backend ("None (Dummy)", "", ""):isnil (), "backend \"None (Dummy)\"")
end

local function describeStreams (streams)
    return string.format ("%da+%dm", streams:n_audio (), streams:n_midi ())
end

-- Strict I/O gives an effect no more outputs than inputs, so an instrument track's one MIDI input
-- leaves a plug-in that declares an audio input with no audio outputs.
local function checkConfiguredOutputs (processor)
    check (processor:output_streams ():n_audio () == 2, "configured in=" .. describeStreams (processor:input_streams ())
                                                            .. " out=" .. describeStreams (processor:output_streams ()))
end

-- The plug-in's controls by the names a user sees. An LV2 parameter is a property whose control
-- carries the parameter's label; a VST3 parameter's control carries its name.
local function controlsByName (processor)
    local automatable = processor:to_automatable ()
    local controls = {}
    for parameter in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (parameter, false)
        controls[control:desc ().label] = control
        controls[control:name ()] = control
    end
    return controls
end

-- A control missing from the lists above would reach users unchecked, and so would a second one
-- under a name they have.
local function checkNoOtherControls (processor, pluginType)
    local allowed = {}
    for _, parameter in ipairs (parameters) do
        allowed[parameter.name] = true
    end
    for _, name in ipairs (wrapperControls[pluginType]) do
        allowed[name] = true
    end

    local automatable = processor:to_automatable ()
    local seen, unexpected = {}, {}
    for parameter in automatable:all_automatable_params ():iter () do
        local label = automatable:automation_control (parameter, false):desc ().label
        if seen[label] or not allowed[label] then
            unexpected[#unexpected + 1] = label
        end
        seen[label] = true
    end
    check (#unexpected == 0, #unexpected == 0 and "no other controls than the wrapper's " .. table.concat (wrapperControls[pluginType], ", ")
                                                 or "unexpected parameters: " .. table.concat (unexpected, ", "))
end

-- Ardour's control range is the parameter's own for an LV2 property and 0 to 1 for a VST3.
local function toControl (parameter, control, value)
    local desc = control:desc ()
    return desc.lower + (value - parameter.min) / (parameter.max - parameter.min) * (desc.upper - desc.lower)
end

local function fromControl (parameter, control)
    local desc = control:desc ()
    return parameter.min + (control:get_value () - desc.lower) / (desc.upper - desc.lower) * (parameter.max - parameter.min)
end

local function findPlugin (trackName)
    local track = Session:route_by_name (trackName)
    if track:isnil () then
        return nil
    end
    local processor = track:nth_plugin (0)
    return (not processor:isnil ()) and processor or nil, track
end

-- The plug-in as the instrument of a new MIDI track named trackName, with some parameters set by
-- name. Returns whether that worked; keeps no reference to the plug-in.
local function addInstrument (trackName, pluginType, plugin)
    local info = ARDOUR.LuaAPI.new_plugin_info (plugin, ARDOUR.PluginType[pluginType])
    if not check (not info:isnil (), pluginType .. " " .. plugin .. " found") then
        return false
    end

    local strictIo = ARDOUR.config ():get_strict_io ()
    check (strictIo, "new tracks get strict I/O")
    Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                            strictIo, info, nil, nil, 1, trackName, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)

    local processor = findPlugin (trackName)
    if not check (processor ~= nil, "the plug-in is the MIDI track's instrument") then
        return false
    end
    local insert = processor:to_insert ()
    print ("note: the plug-in's own I/O in=" .. describeStreams (insert:natural_input_streams ())
           .. " out=" .. describeStreams (insert:natural_output_streams ()))
    checkConfiguredOutputs (processor)
    checkNoOtherControls (processor, pluginType)

    local controls = controlsByName (processor)
    for _, parameter in ipairs (parameters) do
        if parameter.set then
            local control = controls[parameter.name]
            if check (control ~= nil, "parameter \"" .. parameter.name .. "\" found") then
                control:set_value (toControl (parameter, control, parameter.set), PBD.GroupControlDisposition.NoGroup)
            end
        end
    end
    return true
end

-- Takes the plug-in off its track and lets go of every reference, so that it is destroyed now.
local function removeInstrument (trackName)
    local processor, track = findPlugin (trackName)
    local removed = processor ~= nil and track:remove_processor (processor, nil, true) == 0
    processor = nil
    collectgarbage ()
    return removed
end

-- Lets the engine run a few cycles, so that what was just changed reaches the plug-in.
local function settle ()
    ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
end

local function create (folder, name, pluginType, plugin, wav)
    if not startEngine () then
        finish ()
    end
    check (create_session (folder, name, sampleRate) ~= nil, "session at " .. sampleRate .. " Hz")
    if not addInstrument (trackName, pluginType, plugin) then
        finish ()
    end
    collectgarbage ()
    settle ()
    check (Session:save_state ("", false, false, false, false, false) == 0, "session saved")

    -- Lua holds a copy of Ardour's export object. Ardour 7.3 double-frees inside it (in
    -- PortExportChannel) when it is destroyed after an export, as it is when a session closes, so
    -- it stays referenced until the process ends.
    exporter = Session:simple_export ()
    check (exporter:set_preset (exportPresetId), "export preset: WAV, 32-bit float, no dither")
    exporter:set_folder (wav:match ("^(.*)/[^/]+$"))
    exporter:set_name (wav:match ("([^/]+)%.wav$"))
    exporter:set_range (0, exportSeconds * sampleRate)
    check (exporter:check_outputs (), "the master bus has outputs to export")
    check (exporter:run_export (), "exported " .. exportSeconds .. " s")
    settle ()

    -- The WAV and the session are complete, so the script exits without closing the session (see
    -- above); the plug-in is removed first, so that it is destroyed as a host would.
    check (removeInstrument (trackName), "plug-in removed")
    finish ()
end

-- The newest state that Ardour saved for the LV2 (one folder per saved change of state).
local function newestLv2State (folder, processor)
    local pluginFolder = ARDOUR.LuaAPI.build_filename (folder, "plugins", processor:to_stateful ():id ():to_s ())
    local newest, newestNumber
    local listing = io.popen ("ls '" .. pluginFolder .. "'")
    for entry in listing:lines () do
        local number = tonumber (entry:match ("^state(%d+)$"))
        if number and (newestNumber == nil or number > newestNumber) then
            newest, newestNumber = entry, number
        end
    end
    listing:close ()
    return newest and ARDOUR.LuaAPI.build_filename (pluginFolder, newest, "state.ttl")
end

-- The plug-in's own values as its restored state holds them, read from a snapshot saved now.
local function readSavedState (folder, processor, stateReader)
    local values = {}
    check (Session:save_state ("reloaded", false, false, false, false, false) == 0, "snapshot saved after the reload")
    local stateFile = newestLv2State (folder, processor)
    if check (stateFile ~= nil, "the LV2's saved state found") then
        local reader = io.popen ("'" .. stateReader .. "' '" .. stateFile .. "'")
        for line in reader:lines () do
            local id, value = line:match ("^(%w+) (%S+)$")
            if id then
                values[id] = tonumber (value)
            else
                print (line)
            end
        end
        check (reader:close (), "the plug-in takes its saved state")
    end
    return values
end

-- Checks every parameter of the plug-in on the reloaded track; keeps no reference to the plug-in.
local function checkReloadedInstrument (folder, trackName, pluginType, stateReader)
    local processor = findPlugin (trackName)
    if not check (processor ~= nil, "the plug-in is back on its track") then
        return
    end
    checkConfiguredOutputs (processor)

    local controls = controlsByName (processor)
    local values = {}
    local source
    if pluginType == "VST3" then
        source = "Ardour's control"
        for _, parameter in ipairs (parameters) do
            local control = controls[parameter.name]
            values[parameter.id] = control and fromControl (parameter, control)
        end
    else
        -- What Ardour shows, for the record only: an LV2 property's control holds just what the
        -- host set in this run, never the plug-in's value.
        local shown = {}
        for _, parameter in ipairs (parameters) do
            local control = controls[parameter.name]
            shown[#shown + 1] = parameter.id .. "=" .. tostring (control and control:get_value ())
        end
        print ("note: Ardour's controls show " .. table.concat (shown, " "))

        source = "the plug-in's state"
        values = readSavedState (folder, processor, stateReader)
    end

    for _, parameter in ipairs (parameters) do
        check (matches (parameter, values[parameter.id]), parameter.id .. " after the reload in " .. source .. ": "
                                                          .. tostring (values[parameter.id]) .. ", expected " .. expectedValue (parameter))
    end
end

local function reload (folder, name, pluginType, stateReader)
    if not startEngine () then
        finish ()
    end
    if check (load_session (folder, name) ~= nil, "session loaded") then
        checkReloadedInstrument (folder, trackName, pluginType, stateReader)
        -- Lua's references would keep the plug-in alive past the session.
        collectgarbage ()
        close_session ()
    end
    finish ()
end

local steps = { create = create, reload = reload }
local step = steps[arg[1]]
if step == nil then
    print ("usage: ardour8-lua|ardour7-lua ardour-session.lua create FOLDER NAME TYPE PLUGIN WAV | reload FOLDER NAME TYPE STATE_READER")
    os.exit (2)
end
step (table.unpack (arg, 2))
