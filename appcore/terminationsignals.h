// SIGINT, SIGTERM and SIGHUP turned into a Qt signal on the event loop (a
// self-pipe read by a socket notifier). Ctrl+C, a kill and a closed terminal
// then end the program the way its own close does: a running batch is
// aborted through its usual protocol (its ffmpeg asked to quit, then
// stopped, its temporary file removed) and a window saves its session,
// instead of the program dying with its children and their half-written
// files. Both the console run and the window use it.
//
// A signal that arrives before the event loop runs waits in the pipe and is
// delivered once it runs. A signal ignored when the program started (nohup)
// stays ignored. One object at a time; the previous handlers come back when
// it goes.
#pragma once

#include <QObject>

#include <csignal>
#include <iterator>

class QSocketNotifier;

namespace varnello {

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    // The signals handled, in the order they are installed.
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

signals:
    void Received(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction old_[std::size(kSignals)]{};
};

} // namespace varnello
