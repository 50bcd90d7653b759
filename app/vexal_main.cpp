// The vexal program: parses the command line, configures the engine from
// it and runs the scripts.
#include "vexal_engine.h"
#include "vexal_run_options.h"
#include "vexal_stop_request.h"

#include "orrin_command_line_args.h"
#include "orrin_crt.h"
#include "orrin_exception.h"
#include "orrin_openssl_system.h"
#include "orrin_string.h"

#include <csignal>
#include <exception>
#include <string>

namespace {

const char* const VERSION = "0.7.0";

// Exit statuses: a run that ended with an error is told apart from a bad
// command line; a stopped run, as a shell does, by 128 + the signal.
constexpr int EXIT_RUN_FAILED = 2;
constexpr int EXIT_SIGNAL_BASE = 128;

const char* const USAGE_BLOCK =
    "Usage: vexal [options]\n"
    " where options are:\n"
    "   --thread.pool <n>          : Maximum number of threads for the thread pool.\n"
    "   --eth.src <mac>            : Default client MAC address.\n"
    "   --eth.dst <mac>            : Default server MAC address.\n"
    "   --in.file <file>           : Name of a script file which to generate packets. (default: stdin).\n"
    "   --out.file <file>          : Name of a file to which to save packets in PCAP. (default: stdout).\n"
    "   --out.eth <name>           : Name of a network interface to which to send packets.\n"
    "   --out.script <file>        : Name of a file to which to write the script data.\n"
    "   --line.speed <bps>         : Line speed (bps) in writing packets.\n"
    "   --response.interval <ms>   : Interval time for response.\n"
    "   --pcap.stime <time>        : Base time (GMT) for the pcap file. (YYYY-MM-DD HH:mm:ss)\n"
    "   --pcap.compression <level> : Compress the pcap file in gzip. Compression level is [0-9].\n"
    "   --help                     : Show help.\n";

struct OptionRow {
    const char* name;
    const char* conditions;
};

const OptionRow OPTIONS[] = {
    {"--thread.pool", "r"}, {"--eth.src", "r"},    {"--eth.dst", "r"},       {"--in.file", "rs"},
    {"--out.file", "r"},    {"--out.eth", "r"},    {"--out.script", "r"},    {"--line.speed", "r"},
    {"--response.interval", "r"}, {"--pcap.stime", "r"}, {"--pcap.compression", "r"}, {"--help", ""},
};

orrin::String makeUsage()
{
    orrin::String usage;
    usage.format("vexal version %s, a generator of synthetic network traffic by the vexal developers.\n\n", VERSION);
    usage.append(USAGE_BLOCK);
    return usage;
}

// Parses the command line; a bad one ends the process with its message,
// the usage text and status 1.
orrin::smart_ptr<orrin::CommandLineArgs> parseCommandLine(int argc, char** argv)
{
    orrin::smart_ptr<orrin::CommandLineArgs> args = orrin::smart_ptr<orrin::CommandLineArgs>::create();
    args->setUsage(makeUsage().c_str());
    args->setFlags("u");
    for (const OptionRow& option : OPTIONS)
        args->addOption(option.name, option.conditions);
    args->parseArgs(argc, argv);
    if (args->has("--help"))
        args->printUsageAndExit();
    return args;
}

// Options end at the first argument that is not one; what follows is not
// used, which a user who wrote a script name there would never guess.
void warnAboutIgnoredArguments(const orrin::CommandLineArgs& args)
{
    const orrin::StringL& ignored = args.getParameters();
    if (ignored.empty())
        return;
    orrin::String joined;
    for (const orrin::String& argument : ignored) {
        if (!joined.isEmpty())
            joined.append(" ");
        joined.append(argument);
    }
    orrin::crt::fdprintf(2,
                         "WARNING: Ignored '%s' (the options end at the first argument that is not an option); "
                         "to read the script %s, write --in.file %s\n",
                         joined.c_str(), ignored.front().c_str(), ignored.front().c_str());
}

// Every option value is checked before anything is opened; a bad one is a
// bad command line: its message, the usage text, status 1.
vexal::RunOptions readOptions(const orrin::CommandLineArgs& args)
{
    try {
        return vexal::RunOptions::read(args);
    } catch (const std::exception& e) {
        orrin::crt::fdprintf(2, "%s\n", e.what());
        args.printUsageAndExit();
    }
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// Sets up and runs the engine; returns the exit status.
int runEngine(const vexal::RunOptions& options)
{
    vexal::EnginePtr engine;
    // The message of an error that ended the run, printed once the engine
    // is gone.
    std::string failure;
    bool endedByError = false;
    bool failed = false;
    try {
        orrin::OpensslSystem::initialize();
        engine = orrin::smart_ptr<vexal::Engine>::create();
        engine->setup(options);
        engine->run();
        orrin::OpensslSystem::finalize();
        // Units on the pool print their own errors and let the run go on;
        // the run has still not done all it was asked to.
        failed = engine->getFailedUnitCount() != 0;
    } catch (const orrin::recoverable_application_cancel_exception&) {
        // The stop that raised it is reported below.
    } catch (const std::exception& e) {
        failure = e.what();
        endedByError = true;
        failed = true;
    }
    const uint64_t frames = engine ? engine->getFrameCount() : 0;
    engine.release();
    if (endedByError)
        orrin::crt::fdprintf(2, "ERROR: %s\n", failure.c_str());
    const int signal = vexal::StopRequest::getSignal();
    if (signal != 0) {
        orrin::crt::fdprintf(2, "Interrupted by %s: %llu frame%s written.\n", signalName(signal),
                             static_cast<unsigned long long>(frames), frames == 1 ? "" : "s");
        return EXIT_SIGNAL_BASE + signal;
    }
    return failed ? EXIT_RUN_FAILED : 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        orrin::smart_ptr<orrin::CommandLineArgs> args = parseCommandLine(argc, argv);
        warnAboutIgnoredArguments(*args);
        const vexal::RunOptions options = readOptions(*args);
        args.release();
        vexal::StopRequest::install();
        return runEngine(options);
    } catch (const std::exception& e) {
        orrin::crt::fdprintf(2, "ERROR: %s\n", e.what());
        return EXIT_RUN_FAILED;
    }
}
