#include "Platform/RegularFileInputStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
    std::unique_ptr<RegularFileInputStream> RegularFileInputStream::open (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        if (path.isEmpty())
            return nullptr;
        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat info
        { };
        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            return nullptr;
        }
        // A regular file: blocking reads from here on.
        const int flags = ::fcntl (fd, F_GETFL);
        if (flags >= 0)
            ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);
        return std::unique_ptr<RegularFileInputStream> (new RegularFileInputStream (fd, (juce::int64) info.st_size));
    }

    RegularFileInputStream::~RegularFileInputStream()
    {
        ::close (fd);
    }

    int RegularFileInputStream::read (void* destination, int maxBytes)
    {
        if (maxBytes <= 0 || position >= size)
            return 0;
        auto* out = static_cast<char*> (destination);
        int total = 0;
        while (total < maxBytes)
        {
            const ssize_t n = ::pread (fd, out + total, (size_t) (maxBytes - total), (off_t) (position + total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            total += (int) n;
        }
        position += total;
        return total;
    }

    bool RegularFileInputStream::setPosition (juce::int64 newPosition)
    {
        position = juce::jlimit ((juce::int64) 0, size, newPosition);
        return true;
    }

    bool isRegularFile (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        struct stat info
        { };
        return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
} // namespace Platform
