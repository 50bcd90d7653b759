/*
 * Makes the process ignore SIGPIPE, and pthread_once ensures the sigaction call runs at most once
 * however many threads call ignoreSigpipe.
 */
#include "orrin_signal_util.h"

#include <pthread.h>
#include <signal.h>

namespace orrin {

namespace {

pthread_once_t g_sigpipeOnce = PTHREAD_ONCE_INIT;

void ignoreSigpipeOnce()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

} // namespace

void SignalUtil::ignoreSigpipe() noexcept
{
    pthread_once(&g_sigpipeOnce, &ignoreSigpipeOnce);
}

} // namespace orrin
