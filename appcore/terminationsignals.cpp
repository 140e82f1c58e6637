/*
 * Turns the three termination signals into Received emissions on the event loop. The constructor
 * makes a nonblocking, close-on-exec socket pair in the file-scope gSignalPipe, watches its read
 * end with a socket notifier, and installs OnTerminationSignal for each of kSignals, keeping the
 * old actions in old_. The handler writes one byte per signal; the notifier's slot reads them and
 * emits Received for each. If socketpair fails, nothing is installed, notifier_ stays null and the
 * destructor does nothing.
 */
#include "appcore/terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varnello {

namespace {

int gSignalPipe[2] = {-1, -1};

// Only async-signal-safe calls: one byte naming the signal into the pipe.
extern "C" void OnTerminationSignal(int signalNumber)
{
    // write can change errno, and the interrupted code may be in the middle of reading it.
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The read end is nonblocking, so the loop stops once the pipe is empty instead of
        // blocking the event loop.
        while (::read(gSignalPipe[0], &byte, 1) == 1)
            emit Received(int(byte));
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    // Slow system calls cut short by the signal resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &sa, &old_[i]);
        // A signal ignored when the program started (nohup) stays ignored.
        if (old_[i].sa_handler == SIG_IGN)
            ::sigaction(kSignals[i], &old_[i], nullptr);
    }
}

TTerminationSignals::~TTerminationSignals()
{
    if (!notifier_)
        return;
    // The handlers are restored before the pipe is closed, so no handler writes to a closed
    // descriptor.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &old_[i], nullptr);
    delete notifier_;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

} // namespace varnello
