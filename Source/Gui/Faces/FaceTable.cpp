/*
 * Collects the faces that row headers register and answers lookups over them. The table keeps
 * pointers into the registered arrays, so those must outlive it. Searches return the first match
 * in registration order, while all() sorts a copy.
 */
#include "Gui/Faces/FaceTable.h"

#include "FaceRowFiles.h" // generated: every header of Gui/Faces/Rows

#include <algorithm>
#include <cstring>

namespace Faces
{
    namespace
    {
        std::vector<const FaceRow*>& registered()
        {
            // A local static exists from its first use, so Family objects can register during
            // static initialisation in whatever order their files run.
            static std::vector<const FaceRow*> faces;
            return faces;
        }
    }

    Family::Family (const FaceRow* rows, int numRows)
    {
        for (int i = 0; i < numRows; ++i)
            registered().push_back (rows + i);
    }

    const FaceRow* find (int moduleId)
    {
        for (auto* face : registered())
            if (face->moduleId == moduleId)
                return face;
        return nullptr;
    }

    std::vector<const FaceRow*> all()
    {
        auto faces = registered();
        std::stable_sort (faces.begin(), faces.end(),
                          [] (const FaceRow* a, const FaceRow* b) { return a->moduleId < b->moduleId; });
        return faces;
    }

    const FaceRow* findByBackground (const char* pictureName)
    {
        for (auto* face : registered())
            if (face->background != nullptr && pictureName != nullptr && std::strcmp (face->background, pictureName) == 0)
                return face;
        return nullptr;
    }

    std::string pictureFor (const FaceRow& face, const char* pictureOrRole)
    {
        if (pictureOrRole == nullptr)
            return {};
        const std::string role (pictureOrRole);
        // "role=picture" words, blank separated.
        const std::string words (face.pictures != nullptr ? face.pictures : "");
        for (size_t start = 0; start < words.size();)
        {
            // The last word has no blank after it; min turns npos into the string's length, and
            // the next start then ends the loop.
            const auto end = std::min (words.find (' ', start), words.size());
            const auto word = words.substr (start, end - start);
            const auto equals = word.find ('=');
            // With "lamp=a knob=b", the role "knob" passes over the first word and gives "b",
            // while "c" matches nothing and comes back unchanged.
            if (equals != std::string::npos && word.compare (0, equals, role) == 0 && equals == role.size())
                return word.substr (equals + 1);
            start = end + 1;
        }
        return role;
    }
}
