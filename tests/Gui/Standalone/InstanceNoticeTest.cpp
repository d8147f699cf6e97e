// The pipe a second start hands its command line through: placed in the
// user's runtime folder when the session has one, and used only when it is
// this user's own pipe. A file of that name that is not (a plain file, or
// another user's in a shared /tmp) is neither listened on nor written to.

#include "Gui/Standalone/InstanceNotice.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace FDEK_FILE_NAMESPACE
{
    struct RuntimeFolder
    {
        RuntimeFolder()
        {
            if (const char* old = std::getenv ("XDG_RUNTIME_DIR"))
                previous = old;
            folder.createDirectory();
            setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~RuntimeFolder()
        {
            if (previous.has_value())
                setenv ("XDG_RUNTIME_DIR", previous->c_str(), 1);
            else
                unsetenv ("XDG_RUNTIME_DIR");
            folder.deleteRecursively();
        }
        const juce::File folder { juce::File::createTempFile ("fdek-runtime") };
        std::optional<std::string> previous;
    };

    TEST (InstanceNotice, ThePipeLivesInTheUsersRuntimeFolder)
    {
        RuntimeFolder runtime;
        EXPECT_EQ (InstanceNotice::pipeFile ("FerrocantoDeck").getParentDirectory(), runtime.folder);
    }

    TEST (InstanceNotice, AFileInThePipesPlaceIsNeitherHeardNorWrittenTo)
    {
        RuntimeFolder runtime;
        const auto file = InstanceNotice::pipeFile ("FerrocantoDeck");
        ASSERT_TRUE (file.replaceWithText ("a player's own file"));

        InstanceNotice listener ("FerrocantoDeck", [] (const juce::String&) {});
        EXPECT_FALSE (listener.isListening());
        EXPECT_FALSE (InstanceNotice::tell ("FerrocantoDeck", "--second-start", 0));
        EXPECT_EQ (file.loadFileAsString(), "a player's own file");
    }
}
