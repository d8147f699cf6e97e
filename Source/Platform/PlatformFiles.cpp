/*
 * Reads regular files into a caller's buffer with POSIX calls, and saves XML through JUCE once the
 * target's type is checked. The two functions share no state and report failure through their
 * return values.
 */
#include "Platform/PlatformFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
    int64_t readRegularFile (const juce::File& file, void* destination, std::size_t maxBytes)
    {
        const auto path = file.getFullPathName();
        if (path.isEmpty())
            return -1;

        // Non-blocking open: opening a FIFO for reading returns at once; the
        // type is then checked on the open descriptor, so the file checked is
        // the file read.
        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return -1;

        struct stat info
        { };
        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            return -1;
        }

        // A read may deliver less than asked, so each one continues at out + total: with maxBytes
        // 100, a first read of 60 leaves 40 for the next. After an error the buffer may hold part
        // of the file.
        auto* out = static_cast<char*> (destination);
        std::size_t total = 0;
        while (total < maxBytes)
        {
            const ssize_t n = ::read (fd, out + total, maxBytes - total);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                ::close (fd);
                return -1;
            }
            if (n == 0)
                break;
            total += (std::size_t) n;
        }
        ::close (fd);
        return (int64_t) total;
    }

    bool writeXmlFile (const juce::XmlElement& document, const juce::File& file,
                       const juce::XmlElement::TextFormat& format)
    {
        struct stat info
        { };
        const auto path = file.getFullPathName();
        // stat follows links, so a link to a device is refused as well; a failing stat, as for a
        // free name, lets the write go ahead.
        if (path.isEmpty() || (::stat (path.toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode)))
            return false;
        return document.writeTo (file, format);
    }
} // namespace Platform
