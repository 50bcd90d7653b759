// The vexal program: parses the command line, configures the engine from
// it and runs the scripts.
#include "vexal_engine.h"

#include "orrin_command_line_args.h"
#include "orrin_crt.h"
#include "orrin_openssl_system.h"
#include "orrin_string.h"

#include <exception>

namespace {

const char* const VERSION = "0.7.0";

// Exit statuses: a run that ended with an error is told apart from a bad
// command line.
constexpr int EXIT_RUN_FAILED = 2;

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

} // namespace

int main(int argc, char** argv)
{
    orrin::smart_ptr<orrin::CommandLineArgs> args;
    vexal::EnginePtr engine;
    try {
        args = orrin::smart_ptr<orrin::CommandLineArgs>::create();
        args->setUsage(makeUsage().c_str());
        args->setFlags("u");
        for (const OptionRow& option : OPTIONS)
            args->addOption(option.name, option.conditions);
        args->parseArgs(argc, argv);
        if (args->has("--help"))
            args->printUsageAndExit();

        orrin::OpensslSystem::initialize();
        engine = orrin::smart_ptr<vexal::Engine>::create();
        engine->setup(*args);
        engine->run();
        orrin::OpensslSystem::finalize();
        // Units on the pool print their own errors and let the run go on;
        // the run has still not done all it was asked to.
        const int status = engine->getFailedUnitCount() == 0 ? 0 : EXIT_RUN_FAILED;
        engine.release();
        args.release();
        return status;
    } catch (const std::exception& e) {
        engine.release();
        args.release();
        orrin::crt::fdprintf(2, "ERROR: %s\n", e.what());
        return EXIT_RUN_FAILED;
    }
}
