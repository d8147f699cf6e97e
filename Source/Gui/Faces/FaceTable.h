#pragma once

// The face table: every face of the product, by module id.
//
// Each family's faces are one header in Gui/Faces/Rows/ holding its rows and
// one registration, `inline const Faces::Family lattora { lattoraFaces };`.
// The build lists every header of that folder in one generated header
// (FaceRowFiles.h), which FaceTable.cpp includes, so adding a family is adding
// a file and no shared line changes. The artwork generator compiles this
// table too, which is why nothing here uses JUCE.

#include "Gui/Faces/FaceRow.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace Faces
{
    // A family's faces entering the table (a row header's one registration).
    struct Family
    {
        template <int n>
        explicit Family (const FaceRow (&rows)[n]) : Family (rows, n)
        {
        }

        template <std::size_t n>
        explicit Family (const std::array<FaceRow, n>& rows) : Family (rows.data(), (int) n)
        {
        }

        Family (const FaceRow* rows, int numRows);
    };

    // The face of a module id, or nullptr when the kind has none yet.
    const FaceRow* find (int moduleId);

    // Every face, in ascending module id.
    std::vector<const FaceRow*> all();

    // A face whose background is the given picture, or nullptr (the
    // generator paints a face's legends into its background).
    const FaceRow* findByBackground (const char* pictureName);

    // The picture a row's picture stands for on a face: the face's
    // "role=picture" word for it, else the row's picture itself (already a
    // picture name); empty for none.
    std::string pictureFor (const FaceRow& face, const char* pictureOrRole);
}
