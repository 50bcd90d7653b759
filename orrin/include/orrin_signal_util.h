#ifndef ORRIN_SIGNAL_UTIL_H
#define ORRIN_SIGNAL_UTIL_H

namespace orrin {

class SignalUtil {
public:
    // Sets SIGPIPE to be ignored, once per process, so that a write to a
    // pipe or socket whose reader has gone fails with EPIPE instead of
    // ending the process. Called when pipes and files are first made.
    static void ignoreSigpipe() noexcept;
};

} // namespace orrin

#endif
