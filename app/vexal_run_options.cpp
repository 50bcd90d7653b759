#include "vexal_run_options.h"

#include "vexal_file_identity.h"
#include "vexal_utils.h"

#include "orrin_deflate_encode_engine.h"
#include "orrin_exception.h"
#include "orrin_pcap_writer.h"
#include "orrin_system.h"
#include "orrin_time.h"

namespace vexal {

namespace {

// Runs read; an error comes back with the option's name in front, so that
// the user sees which value was refused.
template <typename Read>
auto readOption(const char* name, Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const orrin::exception& e) {
        ORRIN_RAISEF(e.getCode(), "%s: %s", name, e.what());
    }
}

uint64_t readStartSeconds(const orrin::String& text)
{
    orrin::Time start;
    start.decode(text, "%Y-%M-%D %H:%m:%s");
    const int64_t julian = start.getJulianSecond();
    if (julian < orrin::Time::POSIX_EPOCH)
        ORRIN_RAISE(orrin::ErrorCode::BELOW_LIMIT, "Out of the posix time range");
    const uint64_t seconds = static_cast<uint64_t>(julian - orrin::Time::POSIX_EPOCH);
    // Pcap seconds are 32 bits.
    if (seconds > orrin::PcapWriter::MAX_SECONDS)
        ORRIN_RAISE(orrin::ErrorCode::ABOVE_LIMIT,
                    "Out of the pcap time range (1970-01-01 00:00:00 to 2106-02-07 06:28:15 GMT)");
    return seconds;
}

uint32_t readThreadCount(const orrin::CommandLineArgs& args)
{
    const uint32_t count = args.getUniqueUintValue("--thread.pool");
    if (count > RunOptions::MAX_THREADS)
        ORRIN_RAISEF(orrin::ErrorCode::ABOVE_LIMIT, "Too many threads: %u (at most %u).", count,
                     RunOptions::MAX_THREADS);
    return count;
}

int32_t readCompressionLevel(const orrin::CommandLineArgs& args)
{
    const uint32_t level = args.getUniqueUintValue("--pcap.compression");
    if (level > orrin::DeflateEncodeEngine::MAX_LEVEL)
        ORRIN_RAISEF(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid compression level: level = %u.", level);
    return static_cast<int32_t>(level);
}

orrin::Bytes readMac(const orrin::CommandLineArgs& args, const char* name)
{
    return args.has(name) ? Utils::parseMac(args.getValue(name).c_str()) : orrin::Bytes();
}

uint32_t readUint(const orrin::CommandLineArgs& args, const char* name)
{
    return args.has(name) ? args.getUniqueUintValue(name) : 0;
}

// The output would be created or truncated before the script is read: an
// output that is one of the scripts (the same file under any name, through
// a link too) would lose the script. Only regular files are compared: a
// terminal or pipe read and written by one run loses nothing.
void refuseOutputOverInput(const char* option, const orrin::String& output, const orrin::StringL& inputs)
{
    const FileIdentity out = FileIdentity::of(output);
    if (!out.isRegular())
        return;
    for (const orrin::String& input : inputs) {
        if (FileIdentity::of(input) == out)
            ORRIN_RAISEF(orrin::ErrorCode::INVALID_ARGUMENT,
                         "%s %s is the same file as --in.file %s: the script would be overwritten.", option,
                         output.c_str(), input.c_str());
    }
}

// The capture and the script copy written into one file would leave neither
// readable; a name not yet made counts as well, so that no file is created.
void refuseSharedOutputs(const orrin::String& capture, const orrin::String& copy)
{
    if (FileIdentity::of(copy).sharesDataWith(FileIdentity::of(capture)))
        ORRIN_RAISEF(orrin::ErrorCode::INVALID_ARGUMENT,
                     "--out.script %s is the same file as --out.file %s: the capture would be overwritten.",
                     copy.c_str(), capture.c_str());
}

} // namespace

RunOptions RunOptions::read(const orrin::CommandLineArgs& args)
{
    RunOptions options;
    if (args.has("--pcap.stime"))
        options.startSeconds =
            readOption("--pcap.stime", [&] { return readStartSeconds(args.getValue("--pcap.stime")); });
    else
        options.startSeconds = static_cast<uint64_t>(orrin::Time::now().getPosixTime());
    if (args.has("--thread.pool"))
        options.threadCount = readOption("--thread.pool", [&] { return readThreadCount(args); });
    options.ethSrc = readOption("--eth.src", [&] { return readMac(args, "--eth.src"); });
    options.ethDst = readOption("--eth.dst", [&] { return readMac(args, "--eth.dst"); });
    options.inFiles = args.getValues("--in.file");
    options.hasOutFile = args.has("--out.file");
    if (options.hasOutFile)
        options.outFile = args.getValue("--out.file");
    options.hasOutEth = args.has("--out.eth");
    if (options.hasOutEth)
        options.outEth = args.getValue("--out.eth");
    options.hasOutScript = args.has("--out.script");
    if (options.hasOutScript)
        options.outScript = args.getValue("--out.script");
    if (args.has("--pcap.compression"))
        options.compressionLevel = readOption("--pcap.compression", [&] { return readCompressionLevel(args); });
    if (options.hasOutFile)
        refuseOutputOverInput("--out.file", options.outFile, options.inFiles);
    if (options.hasOutScript)
        refuseOutputOverInput("--out.script", options.outScript, options.inFiles);
    if (options.hasOutFile && options.hasOutScript)
        refuseSharedOutputs(options.outFile, options.outScript);
    options.lineSpeed = readOption("--line.speed", [&] { return readUint(args, "--line.speed"); });
    options.responseInterval =
        readOption("--response.interval", [&] { return readUint(args, "--response.interval"); });
    return options;
}

} // namespace vexal
