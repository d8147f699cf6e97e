/*
 * Opens a file or folder with the desktop's opener program. On Linux and BSD the opener's name is
 * looked up on PATH and run in a detached process; elsewhere JUCE starts the target itself.
 */
#include "Platform/PlatformOpen.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace Platform
{
    juce::String& desktopOpenerName()
    {
        static juce::String name ("xdg-open");
        return name;
    }

#if JUCE_LINUX || JUCE_BSD
    namespace
    {
        bool isExecutable (const juce::File& file)
        {
            // The file test comes first because a folder can pass X_OK too, where it means
            // permission to enter.
            return file.existsAsFile() && access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
        }

        juce::File findOnPath (const juce::String& program)
        {
            // A name with a slash is not searched for: it must be an absolute path to an
            // executable, so "bin/tool" gives an empty File.
            if (program.containsChar ('/'))
                return juce::File::isAbsolutePath (program) && isExecutable (juce::File (program)) ? juce::File (program) : juce::File();
            const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");
            // Empty and relative PATH entries are skipped, so the current folder is not searched
            // through them; the first match wins.
            for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
                if (juce::File::isAbsolutePath (folder) && isExecutable (juce::File (folder).getChildFile (program)))
                    return juce::File (folder).getChildFile (program);
            return {};
        }
    } // namespace

    bool openInDesktop (const juce::File& fileOrFolder)
    {
        if (! fileOrFolder.exists())
            return false;
        const auto opener = findOnPath (desktopOpenerName());
        if (opener == juce::File())
            return false;

        // Everything the children need is made before forking.
        const juce::String program = opener.getFullPathName(), target = fileOrFolder.getFullPathName();
        // These pointers refer to the text inside program and target, which must stay alive until
        // execv.
        const char* const arguments[] = { program.toRawUTF8(), target.toRawUTF8(), nullptr };

        // Forked twice: the opener belongs to init, and the one child we make
        // is waited for at once.
        const pid_t child = fork();
        if (child < 0)
            return false;
        if (child == 0)
        {
            if (fork() == 0)
            {
                setsid();
                execv (arguments[0], const_cast<char* const*> (arguments));
            }
            // Reached by the middle process, and by the inner one if execv fails. _exit skips the
            // exit handlers and stream flushing inherited from the program.
            _exit (0);
        }
        int status = 0;
        // A signal can interrupt the wait, so only EINTR repeats it; any other error ends the
        // loop.
        while (waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }
        return true;
    }
#else
    bool openInDesktop (const juce::File& fileOrFolder)
    {
        return fileOrFolder.exists() && fileOrFolder.startAsProcess();
    }
#endif
} // namespace Platform
