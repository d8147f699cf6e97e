#include "Gui/Standalone/InstanceNotice.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // A notice is one line; a longer one is cut there (a command line).
    constexpr size_t maximumNotice = 4000;
}

juce::File InstanceNotice::pipeFile (const juce::String& name)
{
    // One pipe per set of data folders (the name is the lock's) and user, in
    // the user's own runtime folder where the session has one (no other user
    // can reach it), else in /tmp, where the pipe's owner is checked at both
    // ends.
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    const juce::File folder (runtime.isNotEmpty() && juce::File::isAbsolutePath (runtime) && juce::File (runtime).isDirectory()
                                 ? runtime
                                 : juce::String ("/tmp"));
    return folder.getChildFile (juce::File::createLegalFileName (name + "_" + juce::String ((int) getuid()) + ".notice"));
}

InstanceNotice::InstanceNotice (const juce::String& name, Handler h)
    : juce::Thread ("instance notice"), handler (std::move (h)), file (pipeFile (name))
{
    const auto path = file.getFullPathName();
    if (mkfifo (path.toRawUTF8(), 0600) != 0 && errno != EEXIST)
        return;
    // A pipe left by a copy that ended without tidying up is used again; a
    // file of that name that is not our own pipe is left alone.
    struct stat status
    { };
    if (lstat (path.toRawUTF8(), &status) != 0 || ! S_ISFIFO (status.st_mode) || status.st_uid != getuid())
        return;
    // Read and write: the pipe never reports an end while no second start
    // holds it open.
    fifo = open (path.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0)
        return;
    if (pipe (wake) != 0)
    {
        close (fifo);
        fifo = -1;
        return;
    }
    startThread();
}

InstanceNotice::~InstanceNotice()
{
    if (fifo < 0)
        return;
    signalThreadShouldExit();
    const char stop = 0;
    [[maybe_unused]] const auto written = write (wake[1], &stop, 1);
    stopThread (2000);
    close (fifo);
    close (wake[0]);
    close (wake[1]);
    unlink (file.getFullPathName().toRawUTF8());
}

void InstanceNotice::run()
{
    std::string line;
    while (! threadShouldExit())
    {
        pollfd fds[] { { fifo, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
        if (poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if ((fds[1].revents & POLLIN) != 0 || threadShouldExit())
            return;
        char buffer[512];
        for (;;)
        {
            const auto n = read (fifo, buffer, sizeof (buffer));
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i)
            {
                if (buffer[i] != '\n')
                {
                    if (line.size() < maximumNotice)
                        line += buffer[i];
                    continue;
                }
                juce::MessageManager::callAsync ([h = handler, commandLine = juce::String::fromUTF8 (line.c_str())] {
                    if (h)
                        h (commandLine);
                });
                line.clear();
            }
        }
    }
}

bool InstanceNotice::tell (const juce::String& name, const juce::String& commandLine, int timeoutMs)
{
    const auto path = pipeFile (name).getFullPathName();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    for (;;)
    {
        // Opening for writing alone succeeds only while the copy listens.
        const int fd = open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status
        { };
        if (fd >= 0 && (fstat (fd, &status) != 0 || ! S_ISFIFO (status.st_mode) || status.st_uid != getuid()))
        {
            // Not our own copy's pipe (another user's, in a shared /tmp): our
            // command line is not handed to it.
            close (fd);
            return false;
        }
        if (fd >= 0)
        {
            std::string notice (commandLine.replaceCharacters ("\r\n", "  ").toRawUTF8());
            notice = notice.substr (0, maximumNotice - 1) + "\n";
            // At most PIPE_BUF bytes: written whole or not at all. A copy that
            // ends meanwhile costs this start no signal.
            std::signal (SIGPIPE, SIG_IGN);
            const bool written = write (fd, notice.data(), notice.size()) == (ssize_t) notice.size();
            close (fd);
            return written;
        }
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (20);
    }
}

#else

juce::File InstanceNotice::pipeFile (const juce::String&) { return {}; }
InstanceNotice::InstanceNotice (const juce::String&, Handler h) : juce::Thread ("instance notice"), handler (std::move (h)) { }
InstanceNotice::~InstanceNotice() = default;
void InstanceNotice::run() { }
bool InstanceNotice::tell (const juce::String&, const juce::String&, int) { return false; }

#endif
