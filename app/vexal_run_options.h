#ifndef VEXAL_RUN_OPTIONS_H
#define VEXAL_RUN_OPTIONS_H

#include "orrin_bytes.h"
#include "orrin_command_line_args.h"
#include "orrin_string.h"
#include "orrin_string_containers.h"

#include <cstdint>

namespace vexal {

// The values of the program's options, each parsed and range-checked before
// anything is opened: a bad value must never leave a truncated output file
// or half a run behind it.
struct RunOptions {
    // Compression levels of the gzip output.
    static constexpr uint32_t MAX_COMPRESSION_LEVEL = 9;
    // The most pool threads a run may ask for.
    static constexpr uint32_t MAX_THREADS = 1024;

    // Capture start, POSIX seconds (from --pcap.stime, else the clock).
    uint64_t startSeconds = 0;
    // Pool threads; 0 and 1 mean no pool.
    uint32_t threadCount = 0;
    // Default MACs, 6 bytes each; empty when not given.
    orrin::Bytes ethSrc;
    orrin::Bytes ethDst;
    // Script files in command-line order; empty means standard input.
    orrin::StringL inFiles;
    // Output paths and interface; empty when not given.
    orrin::String outFile;
    orrin::String outEth;
    orrin::String outScript;
    bool hasOutFile = false;
    bool hasOutEth = false;
    bool hasOutScript = false;
    // gzip level of the capture; -1 for none.
    int32_t compressionLevel = -1;
    // Engine-wide line speed in bits per second; 0 is unlimited.
    uint32_t lineSpeed = 0;
    // Pause before each TCP answer, in ms.
    uint32_t responseInterval = 0;

    // Reads every option of the parsed command line; opens nothing. A bad
    // value raises its error with the option in front, "<option>: <message>":
    // "Invalid unsigned integer format: %s.", "Invalid compression level:
    // level = %u." (above 9), "Too many threads: %u (at most 1024)."
    // (orrin::ErrorCode::ABOVE_LIMIT), "Invalid MAC address: %s.",
    // "Invalid date: '%a'.", "Out of the posix time range" (before 1970,
    // orrin::ErrorCode::BELOW_LIMIT) and "Out of the pcap time range
    // (1970-01-01 00:00:00 to 2106-02-07 06:28:15 GMT)" (after it,
    // orrin::ErrorCode::ABOVE_LIMIT). An --out.file or --out.script that is
    // the same regular file (device and inode) as an --in.file raises
    // orrin::ErrorCode::INVALID_ARGUMENT "<option> <output> is the same file
    // as --in.file <input>: the script would be overwritten."; an
    // --out.script that is the same file as --out.file (device and inode, or
    // for a file not made yet its directory and name) raises
    // orrin::ErrorCode::INVALID_ARGUMENT "--out.script <copy> is the same file
    // as --out.file <capture>: the capture would be overwritten.".
    static RunOptions read(const orrin::CommandLineArgs& args);
};

} // namespace vexal

#endif
