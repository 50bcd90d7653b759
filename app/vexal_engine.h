#ifndef VEXAL_ENGINE_H
#define VEXAL_ENGINE_H

#include "vexal_element_lines.h"
#include "vexal_file_identity.h"
#include "vexal_pcap_and_ether_writer.h"
#include "vexal_retired_tasks.h"
#include "vexal_run_options.h"
#include "vexal_unit_context.h"

#include "orrin_bytes.h"
#include "orrin_command_line_args.h"
#include "orrin_inet_if_addr.h"
#include "orrin_istream.h"
#include "orrin_json_object.h"
#include "orrin_json_value.h"
#include "orrin_line_count_transcode_reader.h"
#include "orrin_list.h"
#include "orrin_ostream.h"
#include "orrin_runnable.h"
#include "orrin_string.h"
#include "orrin_string_params.h"
#include "orrin_syslog_client.h"
#include "orrin_thread_pool.h"
#include "orrin_transcode_reader.h"
#include "orrin_transcode_writer.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vexal {

// The program's engine: configured from the command line (setup), it reads
// every script input as a sequence of JSON values, expands `include`
// objects, copies each value to the script copy, applies `global` and
// `default` sections and dispatches units and unit lists, inline on the main
// thread or on its thread pool. It owns the inputs, the engine frame writer
// with its capture and interface outputs, the script copy, the pool and the
// shared syslog client. Each unit or list receives what it inherits as one
// UnitContext, which also names where the value starts in its script, so
// that errors say where they come from.
//
// A script read from a pipe, terminal or socket is live: before the reading
// waits for more of it, and after each of its units that ran on the pool,
// the frames written so far are flushed to the outputs (a gzip capture
// keeps what its encoder holds until the end). A regular file is read with
// the outputs written in large blocks.
//
// A run always ends by waiting for the units on the pool and then closing
// the outputs explicitly (closeOutputs), after an error too, so that the
// last frames and the gzip trailer are written, no unit ever writes into a
// closed output and a failed final write is reported.
class Engine {
public:
    // Flags returned by applyGlobal.
    static constexpr uint32_t GLOBAL_ENVIRONMENT = 1;
    static constexpr uint32_t GLOBAL_GATEWAYS = 2;

    // No inputs, outputs or pool; the variables are the process environment.
    Engine();
    virtual ~Engine();

    // Applies the options, whose values are already checked: thread pool,
    // default MACs, inputs (all opened now), compression level, engine
    // writer with its capture file or standard output and its interface
    // output, line speed, response interval and script copy. Raises on the
    // first failure.
    void setup(const RunOptions& options);

    // Reads and dispatches every input in order, then waits for the pool and
    // closes the outputs. The first error that reaches the main thread stops
    // the reading; the pool is still waited for and the outputs closed
    // before it passes on (a failure while closing after an error is dropped
    // in favour of the first one). A stop request (StopRequest) is honoured
    // before each top-level value: nothing more is dispatched, the units on
    // the pool stop at their next frame, the outputs are closed and
    // orrin::ErrorCode::CANCELLED passes on, or the failure to close them.
    void run();

    // Closes the engine writer (capture and interface outputs), the capture
    // stream and the script copy, each even when an earlier one failed; the
    // first failure is raised. Closing again does nothing.
    void closeOutputs();

    // The frames the engine writer has written so far.
    uint64_t getFrameCount() const;
    // The number of pool units that failed (each printed its own error).
    uint32_t getFailedUnitCount() const;

    // One top-level value of a script and where it comes from: the
    // script's name and the lines on which it and its array elements start.
    struct ScriptValue {
        orrin::JsonValue value;
        orrin::String scriptName;
        ElementLines lines;
    };
    typedef std::vector<ScriptValue> ScriptValueL;

    // The name by which errors name standard input.
    static constexpr const char* STDIN_NAME = "standard input";

    // All JSON values of the file at path (relative to the working
    // directory), read as a script: UTF-8 unless a byte-order mark says
    // otherwise. A parse error raises "<path>: line %u: %s" with the
    // parser's code; a file that cannot be opened gives the system's reason
    // (Utils::openFile).
    static ScriptValueL loadScript(const orrin::String& path);
    // The values that stand for one top-level value: the files named by an
    // object's `include` (a path or an array of paths), read with
    // loadScript and not expanded again; any other value stands for itself.
    // An included file that is the run's --out.file or --out.script (which
    // the run emptied when it started) raises orrin::ErrorCode::INVALID_ARGUMENT
    // "<scriptName>: line <n>: include <path> is the same file as <option>
    // <output>, which this run writes: it was emptied when the run started.".
    ScriptValueL expandInclude(const ScriptValue& value) const;
    // Applies the object's `global` member to the engine (environment,
    // syslog destination, gateways, line speed, a sleep of the main
    // thread); returns GLOBAL_ENVIRONMENT and GLOBAL_GATEWAYS for the
    // members found, 0 without `global`. A line speed or sleep outside 0 to
    // 4294967295 raises (Utils::toUint32).
    uint32_t applyGlobal(const orrin::JsonObject& object);
    // The shared client of a `syslog` object, behind a lock: to `host`
    // (port 514 by default) over UDP, resolved at the first message, or,
    // with a `protocol` of "tcp" (any case), over TCP, connected now (an
    // unreachable server raises the connection error).
    static orrin::SyslogClientPtr createSyslogClient(const orrin::JsonObject& syslog);

    // Reads the next JSON value after white space into value, and the lines
    // on which it and its array elements start into lines; false at the end
    // of the input. A library exception of the parser is raised again with
    // its code as "<scriptName>: line %u: %s" (the line of the next unread
    // character).
    static bool readValue(orrin::LineCountTranscodeReader& reader, const orrin::String& scriptName,
                          orrin::JsonValue& value, ElementLines& lines);

private:
    // Per-input state: what the units of one input inherit.
    struct InputState {
        orrin::StringParams environment;
        orrin::StringParams defaultEnvironment;
        orrin::List<orrin::InetIfAddr> gateways;
        orrin::List<orrin::InetIfAddr> defaultGateways;
        // The input is live (Input::live).
        bool live = false;
    };

    // One script input and the name its errors give it.
    struct Input {
        orrin::String name;
        orrin::TranscodeReaderPtr reader;
        // The bytes of a regular file, else 0: the heap room its values are
        // read into is reserved from it.
        uint64_t textBytes;
        // A pipe, terminal or socket, read through a LiveInputIstream: its
        // units' frames reach the outputs before the reading waits for it.
        bool live;
    };

    // An output file of the run and the option that named it.
    struct OutputFile {
        const char* option;
        orrin::String path;
        FileIdentity identity;
    };

    void runInput(const Input& input);
    // Raises when path names one of outputFiles (see expandInclude).
    void refuseIncludeOfOutput(const orrin::String& path, const ScriptValue& value) const;
    void dispatch(const ScriptValue& value, InputState& state);
    // What the units dispatched now from this input inherit.
    UnitContext makeContext(const InputState& state, const ScriptValue& value) const;
    void applyDefault(const orrin::JsonObject& object, uint32_t globalFlags, InputState& state);
    void rebuildEnvironment(InputState& state) const;
    void rebuildGateways(InputState& state) const;
    // Runs a unit (an object) or a unit list (an array) inline, or hands
    // it to the pool; a pool unit of a live input flushes the outputs once
    // it has run.
    void execute(const UnitContext& context, const ScriptValue& value, bool live);
    // Waits until every pool thread has finished its unit and ended.
    void joinPool();
    // A script input over the stream: a regular file as it is; anything
    // else live, behind a LiveInputIstream, so that queued units start and
    // the frames written so far reach the outputs before a read that may
    // wait for the input's writer.
    Input openInput(const orrin::String& name, const orrin::IstreamPtr& stream, uint64_t textBytes) const;
    // The capture chain over a stream: optional gzip, then the pcap writer.
    void installPcapOutput(const orrin::OstreamPtr& stream, uint64_t startSeconds);

    orrin::Bytes ethSrc;
    orrin::Bytes ethDst;
    orrin::smart_ptr<orrin::ThreadPool> threadPool;
    std::vector<Input> inputs;
    orrin::smart_ptr<PcapAndEtherWriter> etherWriter;
    orrin::TranscodeWriterPtr scriptWriter;
    int32_t compressionLevel;
    uint32_t responseInterval;
    orrin::StringParams environment;
    orrin::List<orrin::InetIfAddr> gateways;
    orrin::SyslogClientPtr syslogClient;
    // The file (or standard output) under the capture chain and under the
    // script copy, kept so that their final flush and close are checked.
    orrin::OstreamPtr pcapStream;
    orrin::OstreamPtr scriptStream;
    // The files opened for --out.file and --out.script, as they are once
    // opened, so that an include of one of them is refused.
    std::vector<OutputFile> outputFiles;
    // Pool units that failed; shared with their tasks, which may outlive
    // nothing but are counted from pool threads.
    orrin::smart_ptr<std::atomic<uint32_t>> failedUnits;
    // The tasks handed to the pool, freed by the reading thread.
    RetiredTasks retired;
};

typedef orrin::smart_ptr<Engine> EnginePtr;

} // namespace vexal

#endif
