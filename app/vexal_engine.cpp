#include "vexal_engine.h"

#include "vexal_pcap_and_ether_writer.h"
#include "vexal_stop_request.h"
#include "vexal_unit_processor.h"
#include "vexal_units_processor.h"
#include "vexal_utils.h"

#include "orrin_buffered_istream.h"
#include "orrin_char_bmp.h"
#include "orrin_deflate_encoder.h"
#include "orrin_environment_variables.h"
#include "orrin_exception.h"
#include "orrin_file_istream.h"
#include "orrin_file_ostream.h"
#include "orrin_filter_ostream.h"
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

// Runs a unit or a unit list on a pool thread and counts its failure; the
// processor has printed its error already.
class PoolTask : public orrin::Runnable {
public:
    PoolTask(const orrin::RunnablePtr& processor, const orrin::smart_ptr<int32_t>& failures)
        : processor(processor), failures(failures)
    {
    }

    void run() override
    {
        // Once a stop is requested the pool hands out nothing more.
        if (StopRequest::isRequested())
            return;
        try {
            processor->run();
        } catch (const orrin::recoverable_application_cancel_exception&) {
            // Stopped on request: not a failure of the unit.
        } catch (const std::exception&) {
            orrin::Platform::atomicIncrement(failures.get());
        }
    }

private:
    orrin::RunnablePtr processor;
    orrin::smart_ptr<int32_t> failures;
};

} // namespace

Engine::Engine()
    : compressionLevel(-1), responseInterval(0), environment(orrin::EnvironmentVariables().getVariables()),
      failedUnits(orrin::smart_ptr<int32_t>::create(0))
{
}

Engine::~Engine() {}

void Engine::setup(const RunOptions& options)
{
    threadPool.release();
    if (options.threadCount > 1) {
        threadPool = orrin::smart_ptr<orrin::ThreadPool>::create(orrin::smart_ptr<orrin::ThreadSynchronizer>::create(),
                                                                0, options.threadCount);
        threadPool->setIdleTimeout(0);
    }

    ethSrc = options.ethSrc;
    ethDst = options.ethDst;

    inputs.clear();
    if (!options.inFiles.empty()) {
        for (const orrin::String& path : options.inFiles)
            inputs.add(openScript(orrin::smart_ptr<orrin::FileIstream>::create(path)));
    } else {
        inputs.add(openScript(orrin::smart_ptr<orrin::FileIstream>::create(orrin::StdFile::STDIN)));
    }

    compressionLevel = options.compressionLevel;

    etherWriter = orrin::smart_ptr<PcapAndEtherWriter>::create();
    if (options.hasOutFile)
        installPcapOutput(orrin::smart_ptr<orrin::FileOstream>::create(options.outFile, "cw", false),
                          options.startSeconds);
    if (options.hasOutEth) {
        etherWriter.staticCast<PcapAndEtherWriter>()->setEtherWriter(
            orrin::smart_ptr<orrin::UnixSocketEthernetMessageWriter>::create(options.outEth.c_str()));
    } else if (!options.hasOutFile) {
        installPcapOutput(orrin::smart_ptr<orrin::FileOstream>::create(orrin::StdFile::STDOUT), options.startSeconds);
    }

    etherWriter->setLineSpeed(options.lineSpeed);
    responseInterval = options.responseInterval;
    if (options.hasOutScript) {
        scriptStream = orrin::smart_ptr<orrin::FileOstream>::create(options.outScript, "cw", false);
        scriptWriter = orrin::TranscodeUtil::createWriter(scriptStream, orrin::CharCoding::CES::UTF_8N);
    }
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
    etherWriter.staticCast<PcapAndEtherWriter>()->setPcapWriter(
        orrin::smart_ptr<orrin::PcapWriter>::create(chain, startSeconds));
}

uint64_t Engine::getFrameCount() const
{
    return etherWriter ? etherWriter.staticCast<PcapAndEtherWriter>()->getFrameCount() : 0;
}

uint32_t Engine::getFailedUnitCount() const
{
    return static_cast<uint32_t>(orrin::Platform::atomicLoad(failedUnits.get()));
}

void Engine::run()
{
    try {
        for (const orrin::TranscodeReaderPtr& input : inputs)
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

bool Engine::readValue(orrin::LineCountTranscodeReader& reader, orrin::JsonValue& value)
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
        value.parse(reader);
    } catch (const orrin::exception& e) {
        ORRIN_RAISEF(e.getCode(), "line %u: %s", reader.getLineNumber(), e.what());
    }
    return true;
}

orrin::JsonValueL Engine::loadScript(const orrin::String& path)
{
    orrin::LineCountTranscodeReader reader(openScript(orrin::smart_ptr<orrin::FileIstream>::create(path)));
    orrin::JsonValueL values;
    orrin::JsonValue value;
    while (readValue(reader, value))
        values.add(value);
    return values;
}

orrin::JsonValueL Engine::expandInclude(const orrin::JsonValue& value)
{
    const orrin::JsonValue* include =
        value.getType() == orrin::JsonValue::TYPE_OBJECT ? value.refObject().findValue("include") : nullptr;
    if (include == nullptr) {
        orrin::JsonValueL itself;
        itself.add(value);
        return itself;
    }
    if (include->getType() != orrin::JsonValue::TYPE_ARRAY)
        return loadScript(include->toString());
    orrin::JsonValueL values;
    for (const orrin::JsonValue& path : include->refValues()) {
        for (const orrin::JsonValue& loaded : loadScript(path.toString()))
            values.add(loaded);
    }
    return values;
}

void Engine::runInput(const orrin::TranscodeReaderPtr& input)
{
    orrin::LineCountTranscodeReader reader(input);
    InputState state;
    state.environment = environment;
    state.gateways = gateways;
    orrin::JsonValue value;
    while (readValue(reader, value)) {
        for (const orrin::JsonValue& expanded : expandInclude(value)) {
            StopRequest::check();
            dispatch(expanded, state);
        }
    }
}

void Engine::dispatch(const orrin::JsonValue& value, InputState& state)
{
    if (scriptWriter)
        value.write(*scriptWriter, 2, ' ');

    if (value.getType() == orrin::JsonValue::TYPE_ARRAY) {
        orrin::smart_ptr<UnitsProcessor> units = orrin::smart_ptr<UnitsProcessor>::create();
        units->setEnvironment(state.environment);
        units->setSyslogClient(syslogClient);
        units->setGateways(state.gateways);
        units->setDefaultEthSrc(ethSrc);
        units->setDefaultEthDst(ethDst);
        units->setResponseInterval(responseInterval);
        units->setEtherWriter(etherWriter);
        units->setUnits(value.refArray());
        execute(units);
        return;
    }
    if (value.getType() != orrin::JsonValue::TYPE_OBJECT)
        return;

    const orrin::JsonObject& object = value.refObject();
    const uint32_t globalFlags = applyGlobal(object);
    applyDefault(object, globalFlags, state);
    if (!object.hasValue("sequence"))
        return;
    orrin::smart_ptr<UnitProcessor> unit = orrin::smart_ptr<UnitProcessor>::create();
    unit->setEnvironment(state.environment);
    unit->setSyslogClient(syslogClient);
    unit->setGateways(state.gateways);
    unit->setDefaultEthSrc(ethSrc);
    unit->setDefaultEthDst(ethDst);
    unit->setResponseInterval(responseInterval);
    unit->setEtherWriter(etherWriter);
    unit->setUnit(object);
    execute(unit);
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
            etherWriter->setLineSpeed(lineSpeed->toUint32E());
        if (const orrin::JsonObject* input = controls->findObject("input")) {
            if (const orrin::JsonNumber* sleep = input->findNumber("sleep"))
                StopRequest::sleep(sleep->toUint32E());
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

void Engine::execute(const orrin::RunnablePtr& processor)
{
    if (!threadPool) {
        processor->run();
        return;
    }
    if (orrin::smart_ptr<UnitProcessor> unit = processor.dynamicCast<UnitProcessor>())
        unit->setFlags(UnitProcessor::FLAG_POOL_TASK);
    else
        processor.dynamicCast<UnitsProcessor>()->setFlags(UnitsProcessor::FLAG_POOL_TASK);
    orrin::RunnablePtr task = orrin::smart_ptr<PoolTask>::create(processor, failedUnits);
    if (!threadPool->assignAndWaitCalmly(task, NO_TIME_LIMIT))
        ORRIN_RAISE(orrin::ErrorCode::SYSCALL_FAILED, "Failed to create thread.");
}

} // namespace vexal
