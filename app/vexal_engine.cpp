#include "vexal_engine.h"

#include "vexal_element_lines_reader.h"
#include "vexal_live_input_istream.h"
#include "vexal_stop_request.h"
#include "vexal_unit_processor.h"
#include "vexal_units_processor.h"
#include "vexal_utils.h"

#include "orrin_buffered_istream.h"
#include "orrin_char_bmp.h"
#include "orrin_crt.h"
#include "orrin_deflate_encoder.h"
#include "orrin_environment_variables.h"
#include "orrin_exception.h"
#include "orrin_file_istream.h"
#include "orrin_file_ostream.h"
#include "orrin_filter_ostream.h"
#include "orrin_heap_reservation.h"
#include "orrin_json_number.h"
#include "orrin_pcap_writer.h"
#include "orrin_platform.h"
#include "orrin_system.h"
#include "orrin_thread_synchronizer.h"
#include "orrin_transcode_util.h"
#include "orrin_unix_socket_ethernet_message_writer.h"

#include <exception>

namespace vexal {

namespace {

constexpr uint32_t INPUT_BUFFER_SIZE = 4096;
constexpr uint32_t INPUT_READ_SIZE = 1024;
constexpr uint32_t NO_TIME_LIMIT = 0xFFFFFFFF;

orrin::TranscodeReaderPtr openScript(const orrin::IstreamPtr& stream)
{
    orrin::IstreamPtr buffered = orrin::smart_ptr<orrin::BufferedIstream>::create(stream, INPUT_BUFFER_SIZE,
                                                                                 INPUT_READ_SIZE);
    return orrin::TranscodeUtil::createReader(buffered, orrin::CharCoding::CES::UTF_8);
}

// Interprets a unit (an object) or a unit list (an array). The processor is
// made, run and freed by the calling thread: on a pool thread, the many small
// blocks of a unit's run then never go back to another thread's heap.
void runScriptValue(const UnitContext& context, const Engine::ScriptValue& value)
{
    if (value.value.getType() == orrin::JsonValue::TYPE_ARRAY) {
        UnitsProcessor(context, value.value.refArray(), value.lines).run();
        return;
    }
    UnitProcessor(context, value.value.refObject()).run();
}

// A copy of the text in a block of its own.
orrin::String unshared(const orrin::String& text)
{
    return text.isNull() ? text : orrin::String(text.c_str(), text.length());
}

// The environment as the calling pool thread's own copy, made once per
// environment the thread meets (units share their input's environment until
// a `global` or `default` changes it). A unit copies its variables a few
// times, each copy counting every string once more and once less; counts of
// strings all the pool threads share would be fought over between their
// processors' caches at every copy, while the thread's own are not.
const orrin::StringParams& threadOwnEnvironment(const orrin::StringParams& shared)
{
    struct Replica {
        // Held so that the map it copies stays the same map.
        orrin::StringParams source;
        orrin::StringParams own;
    };
    thread_local Replica replica;
    if (&replica.source.getPayload() != &shared.getPayload()) {
        orrin::StringParams own;
        orrin::StringParams::payload_type& entries = own.getMutablePayload();
        for (const auto& entry : shared)
            entries.emplace_hint(entries.end(), unshared(entry.first), unshared(entry.second));
        replica.own = own;
        replica.source = shared;
    }
    return replica.own;
}

// Runs a unit or a unit list on a pool thread and counts its failure; the
// processor has printed its error already. A unit of a live input (a pipe,
// a terminal) then flushes the outputs: the reading thread, waiting for the
// input, does not see the frames of units that end meanwhile. The task
// itself is made by the reading thread, which also frees it (RetiredTasks).
class PoolTask : public orrin::Runnable {
public:
    PoolTask(const UnitContext& context, const Engine::ScriptValue& value,
             const orrin::smart_ptr<std::atomic<uint32_t>>& failures, bool live)
        : context(context), value(value), failures(failures), live(live)
    {
    }

    void run() override
    {
        // Once a stop is requested the pool hands out nothing more.
        if (StopRequest::isRequested())
            return;
        try {
            UnitContext own = context;
            own.environment = threadOwnEnvironment(context.environment);
            runScriptValue(own, value);
        } catch (const orrin::recoverable_application_cancel_exception&) {
            // Stopped on request: not a failure of the unit.
            return;
        } catch (const std::exception&) {
            ++*failures;
        }
        if (live)
            flushOutputs();
    }

private:
    void flushOutputs()
    {
        try {
            context.etherWriter->flush();
        } catch (const std::exception& e) {
            orrin::crt::fdprintf(2, "ERROR: %s\n", e.what());
            ++*failures;
        }
    }

    UnitContext context;
    Engine::ScriptValue value;
    orrin::smart_ptr<std::atomic<uint32_t>> failures;
    bool live;
};

} // namespace

Engine::Engine()
    : compressionLevel(-1), responseInterval(0), environment(orrin::EnvironmentVariables().getVariables()),
      failedUnits(orrin::smart_ptr<std::atomic<uint32_t>>::create(0u))
{
}

Engine::~Engine() {}

void Engine::setup(const RunOptions& options)
{
    threadPool.release();
    // The workers stay for the whole run: a thread started for every unit
    // cost more than most units do.
    if (options.threadCount > 1) {
        threadPool = orrin::smart_ptr<orrin::ThreadPool>::create(orrin::smart_ptr<orrin::ThreadSynchronizer>::create(),
                                                                options.threadCount, options.threadCount);
        // Started while the inputs open and the first units are read: the
        // threads are ready when the units come.
        threadPool->prestart();
    }

    ethSrc = options.ethSrc;
    ethDst = options.ethDst;

    // Made before the inputs, which flush it when they are live; its outputs
    // come after them, so that a script that cannot be opened leaves no
    // output file behind.
    etherWriter = orrin::smart_ptr<PcapAndEtherWriter>::create();

    inputs.clear();
    if (!options.inFiles.empty()) {
        for (const orrin::String& path : options.inFiles)
            inputs.push_back(openInput(path, Utils::openFile(path), Utils::regularFileSize(path)));
    } else {
        inputs.push_back(
            openInput(STDIN_NAME, orrin::smart_ptr<orrin::FileIstream>::create(orrin::StdFile::STDIN), 0));
    }

    compressionLevel = options.compressionLevel;

    outputFiles.clear();
    if (options.hasOutFile) {
        installPcapOutput(orrin::smart_ptr<orrin::FileOstream>::create(options.outFile, "cw", false),
                          options.startSeconds);
        outputFiles.push_back(OutputFile{"--out.file", options.outFile, FileIdentity::of(options.outFile)});
    }
    if (options.hasOutEth) {
        etherWriter->setEtherWriter(
            orrin::smart_ptr<orrin::UnixSocketEthernetMessageWriter>::create(options.outEth.c_str()));
    } else if (!options.hasOutFile) {
        installPcapOutput(orrin::smart_ptr<orrin::FileOstream>::create(orrin::StdFile::STDOUT), options.startSeconds);
    }

    etherWriter->setLineSpeed(options.lineSpeed);
    responseInterval = options.responseInterval;
    if (options.hasOutScript) {
        scriptStream = orrin::smart_ptr<orrin::FileOstream>::create(options.outScript, "cw", false);
        scriptWriter = orrin::TranscodeUtil::createWriter(scriptStream, orrin::CharCoding::CES::UTF_8N);
        outputFiles.push_back(OutputFile{"--out.script", options.outScript, FileIdentity::of(options.outScript)});
    }
}

Engine::Input Engine::openInput(const orrin::String& name, const orrin::IstreamPtr& stream,
                                uint64_t textBytes) const
{
    // A regular file never waits for a writer: releasing the pool before
    // each of its reads would only hand the units out one by one instead of
    // in batches, and flushing would write the capture in small pieces.
    const orrin::FileIstream* file = dynamic_cast<const orrin::FileIstream*>(stream.peek());
    const bool live = file == nullptr || file->isStreamDevice();
    if (!live)
        return Input{name, openScript(stream), textBytes, false};
    const orrin::IstreamPtr caughtUp = orrin::smart_ptr<LiveInputIstream>::create(stream, threadPool, etherWriter);
    return Input{name, openScript(caughtUp), textBytes, true};
}

void Engine::installPcapOutput(const orrin::OstreamPtr& stream, uint64_t startSeconds)
{
    pcapStream = stream;
    orrin::OstreamPtr chain = stream;
    if (compressionLevel >= 0) {
        // The filter starts at the first write: the pcap header, written at
        // the latest when the capture is closed.
        orrin::FilterPtr gzip = orrin::smart_ptr<orrin::DeflateEncoder>::create(orrin::DeflateEncoder::FORMAT_GZIP,
                                                                                 compressionLevel);
        chain = orrin::smart_ptr<orrin::FilterOstream>::create(stream, gzip, orrin::FilterOstream::DEFERRED_INIT);
    }
    etherWriter->setPcapWriter(
        orrin::smart_ptr<orrin::PcapWriter>::create(chain, startSeconds));
}

uint64_t Engine::getFrameCount() const
{
    return etherWriter ? etherWriter->getFrameCount() : 0;
}

uint32_t Engine::getFailedUnitCount() const
{
    return failedUnits->load();
}

void Engine::run()
{
    try {
        for (const Input& input : inputs)
            runInput(input);
        if (scriptWriter)
            scriptWriter->flush();
    } catch (const orrin::recoverable_application_cancel_exception&) {
        // A stop ends the run as a normal end does; a failure to close the
        // outputs is then the news, since the capture is not whole.
        joinPool();
        closeOutputs();
        throw;
    } catch (...) {
        // Nothing more is dispatched; the units already on the pool finish
        // before the outputs they write into are closed.
        joinPool();
        try {
            closeOutputs();
        } catch (const std::exception&) {
            // The error that ended the run is the one to report.
        }
        throw;
    }
    joinPool();
    closeOutputs();
}

void Engine::joinPool()
{
    if (threadPool)
        threadPool->terminateAll(NO_TIME_LIMIT);
}

void Engine::closeOutputs()
{
    // Each output is closed even when an earlier one failed; the first
    // failure is the one raised.
    std::exception_ptr failure;
    auto attempt = [&failure](auto&& step) {
        try {
            step();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    if (etherWriter) {
        attempt([this] { etherWriter->close(); });
    }
    if (pcapStream) {
        attempt([this] { pcapStream->close(); });
        pcapStream.release();
    }
    if (scriptWriter) {
        attempt([this] { scriptWriter->flush(); });
        scriptWriter.release();
    }
    if (scriptStream) {
        attempt([this] { scriptStream->close(); });
        scriptStream.release();
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool Engine::readValue(orrin::LineCountTranscodeReader& reader, const orrin::String& scriptName,
                       orrin::JsonValue& value, ElementLines& lines)
{
    while (!reader.isEnd()) {
        uint32_t code = 0;
        reader.peek(&code);
        if (!orrin::CharBmp::FWSP.check(code))
            break;
        reader.read(&code);
    }
    if (reader.isEnd())
        return false;
    try {
        ElementLinesReader watched(reader);
        value.parse(watched);
        lines = watched.getLines();
    } catch (const orrin::exception& e) {
        Utils::raiseAt(scriptName, reader.getLineNumber(), e.getCode(), e.what());
    }
    return true;
}

Engine::ScriptValueL Engine::loadScript(const orrin::String& path)
{
    orrin::LineCountTranscodeReader reader(openScript(Utils::openFile(path)));
    // A large script's values take about ten times its bytes; the heap grows
    // for them at once (see HeapReservation).
    const orrin::HeapReservation room(orrin::HeapReservation::forJsonText(Utils::regularFileSize(path)));
    ScriptValueL values;
    ScriptValue value;
    value.scriptName = path;
    while (readValue(reader, path, value.value, value.lines))
        values.push_back(value);
    return values;
}

void Engine::refuseIncludeOfOutput(const orrin::String& path, const ScriptValue& value) const
{
    const FileIdentity included = FileIdentity::of(path);
    for (const OutputFile& output : outputFiles) {
        if (!included.sharesDataWith(output.identity))
            continue;
        orrin::String message;
        message.format("include %s is the same file as %s %s, which this run writes: it was emptied when the run "
                       "started.",
                       path.c_str(), output.option, output.path.c_str());
        Utils::raiseAt(value.scriptName, value.lines.line, orrin::ErrorCode::INVALID_ARGUMENT, message.c_str());
    }
}

Engine::ScriptValueL Engine::expandInclude(const ScriptValue& value) const
{
    const orrin::JsonValue* include = value.value.getType() == orrin::JsonValue::TYPE_OBJECT
                                          ? value.value.refObject().findValue("include")
                                          : nullptr;
    if (include == nullptr)
        return ScriptValueL{value};
    orrin::StringL paths;
    if (include->getType() != orrin::JsonValue::TYPE_ARRAY) {
        paths.push_back(include->toString());
    } else {
        for (const orrin::JsonValue& path : include->refValues())
            paths.push_back(path.toString());
    }
    ScriptValueL values;
    for (const orrin::String& path : paths) {
        refuseIncludeOfOutput(path, value);
        for (const ScriptValue& loaded : loadScript(path))
            values.push_back(loaded);
    }
    return values;
}

void Engine::runInput(const Input& input)
{
    orrin::LineCountTranscodeReader reader(input.reader);
    // As in loadScript, for the values read while the input lasts.
    const orrin::HeapReservation room(orrin::HeapReservation::forJsonText(input.textBytes));
    InputState state;
    state.environment = environment;
    state.gateways = gateways;
    state.live = input.live;
    ScriptValue value;
    value.scriptName = input.name;
    while (readValue(reader, input.name, value.value, value.lines)) {
        for (const ScriptValue& expanded : expandInclude(value)) {
            StopRequest::check();
            dispatch(expanded, state);
        }
    }
}

UnitContext Engine::makeContext(const InputState& state, const ScriptValue& value) const
{
    UnitContext context;
    context.flags = threadPool ? UnitContext::FLAG_POOL_TASK : 0;
    context.environment = state.environment;
    context.gateways = state.gateways;
    context.syslogClient = syslogClient;
    context.ethSrc = ethSrc;
    context.ethDst = ethDst;
    context.responseInterval = responseInterval;
    context.etherWriter = etherWriter;
    context.scriptName = value.scriptName;
    context.line = value.lines.line;
    return context;
}

void Engine::dispatch(const ScriptValue& scriptValue, InputState& state)
{
    const orrin::JsonValue& value = scriptValue.value;
    if (scriptWriter)
        value.write(*scriptWriter, 2, ' ');

    if (value.getType() == orrin::JsonValue::TYPE_ARRAY) {
        execute(makeContext(state, scriptValue), scriptValue, state.live);
        return;
    }
    if (value.getType() != orrin::JsonValue::TYPE_OBJECT)
        return;

    const orrin::JsonObject& object = value.refObject();
    try {
        const uint32_t globalFlags = applyGlobal(object);
        applyDefault(object, globalFlags, state);
    } catch (const orrin::exception& e) {
        Utils::raiseAt(scriptValue.scriptName, scriptValue.lines.line, e.getCode(), e.what());
    }
    if (!object.hasValue("sequence"))
        return;
    execute(makeContext(state, scriptValue), scriptValue, state.live);
}

uint32_t Engine::applyGlobal(const orrin::JsonObject& object)
{
    const orrin::JsonObject* global = object.findObject("global");
    if (global == nullptr)
        return 0;
    uint32_t flags = 0;
    // The engine's own map is also the map its new values are expanded
    // against, so a member sees the members whose names sort before it.
    if (Utils::mergeEnvironment(environment, *global, environment, true))
        flags |= GLOBAL_ENVIRONMENT;
    if (const orrin::JsonObject* config = global->findObject("config")) {
        if (const orrin::JsonObject* syslog = config->findObject("syslog"))
            syslogClient = createSyslogClient(*syslog);
        orrin::List<orrin::InetIfAddr> replaced;
        if (Utils::readGateways(replaced, config)) {
            gateways = replaced;
            flags |= GLOBAL_GATEWAYS;
        }
    }
    if (const orrin::JsonObject* controls = global->findObject("controls")) {
        if (const orrin::JsonNumber* lineSpeed = controls->findNumber("line-speed"))
            etherWriter->setLineSpeed(Utils::toUint32(*lineSpeed, "line-speed"));
        if (const orrin::JsonObject* input = controls->findObject("input")) {
            if (const orrin::JsonNumber* sleep = input->findNumber("sleep")) {
                const uint32_t ms = Utils::toUint32(*sleep, "sleep");
                // The units already read run while the reading pauses.
                if (threadPool)
                    threadPool->releaseQueue();
                StopRequest::sleep(ms);
            }
        }
    }
    return flags;
}

void Engine::applyDefault(const orrin::JsonObject& object, uint32_t globalFlags, InputState& state)
{
    if ((globalFlags & GLOBAL_ENVIRONMENT) != 0)
        rebuildEnvironment(state);
    if ((globalFlags & GLOBAL_GATEWAYS) != 0)
        rebuildGateways(state);
    const orrin::JsonObject* defaults = object.findObject("default");
    if (defaults == nullptr)
        return;
    if (Utils::mergeEnvironment(state.defaultEnvironment, *defaults, state.environment, true))
        rebuildEnvironment(state);
    if (Utils::readGateways(state.defaultGateways, defaults->findObject("config")))
        rebuildGateways(state);
}

void Engine::rebuildEnvironment(InputState& state) const
{
    // At the top level the engine's values win over the defaults.
    state.environment = environment;
    Utils::mergeKvmap(state.environment, state.defaultEnvironment, false);
}

void Engine::rebuildGateways(InputState& state) const
{
    state.gateways = gateways;
    for (const orrin::InetIfAddr& gateway : state.defaultGateways)
        state.gateways.add(gateway);
}

void Engine::execute(const UnitContext& context, const ScriptValue& value, bool live)
{
    if (!threadPool) {
        runScriptValue(context, value);
        return;
    }
    orrin::RunnablePtr task = orrin::smart_ptr<PoolTask>::create(context, value, failedUnits, live);
    retired.hold(task);
    // Queued: a worker takes the next unit as it finishes one, and the
    // reading thread wakes a worker only when none is taking units (the
    // workers bring in more as units queue up), so that short units do not
    // pay a wake-up each. The inputs that may block release the queue
    // before each read, the end of the run before it waits.
    if (!threadPool->submitDeferred(task, NO_TIME_LIMIT))
        ORRIN_RAISE(orrin::ErrorCode::SYSCALL_FAILED, "Failed to create thread.");
}

} // namespace vexal
