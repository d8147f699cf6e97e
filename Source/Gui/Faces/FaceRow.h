#pragma once

// A module's face as plain data: the picture it stands on and one row per
// control, each naming the parameter it drives by its key. The face panel
// (FacePanel.h) builds a panel from a face; the artwork generator reads the
// same rows to paint each face's legends beside the controls, so a moved
// control and its printed legend cannot drift apart.
//
// Nothing here may need JUCE or the product: the generator compiles these
// headers on its own, before the product library exists. The rows of a
// family live in one header of Gui/Faces/Rows/ (FaceTable.h says how they
// are found); docs/Faces.md tells how to add a face, a kind or a picture.

namespace Faces
{
    // A rectangle in face pixels (x, y from the top left of the background).
    struct Box
    {
        int x = 0, y = 0, width = 0, height = 0;

        constexpr int right() const noexcept { return x + width; }
        constexpr int bottom() const noexcept { return y + height; }
        constexpr bool isEmpty() const noexcept { return width <= 0 || height <= 0; }
    };

    // Where the generator prints a row's legend: beside its bounds, or inside
    // them (a caption row: text that belongs to no single control).
    enum class Legend : unsigned char
    {
        none,
        above,
        below,
        left,
        right,
        inside
    };

    struct ControlRow
    {
        // The control kind, as registered (FaceKind.h): "knob", "switch",
        // "lamp", "cog", "caption", ...
        const char* kind = nullptr;
        // The key of the module parameter the control drives; it is also the
        // control's component name. nullptr for a row that drives none.
        const char* parameter = nullptr;
        Box bounds {};
        // The control's picture: a role the face maps to a picture (FaceRow's
        // pictures, so faces of one family can differ in a lamp or a knob) or
        // a picture name of Resources/Artwork/images.csv.
        const char* picture = nullptr;
        // A step control's own step (a channel lamp's channel); -1 for none.
        int step = -1;
        // The legend the generator prints for the row, and where.
        const char* legend = nullptr;
        Legend legendAt = Legend::none;
        // Kind-specific words, "key=value" separated by blanks ("reset=0.5").
        const char* options = nullptr;
    };

    struct FaceRow
    {
        int moduleId = 0;
        // The picture that is the face; its size is the panel's size.
        const char* background = nullptr;
        // The template the face follows ("amp": the amp panels' frame).
        const char* form = nullptr;
        const ControlRow* controls = nullptr;
        int numControls = 0;
        // role=picture words resolving the rows' picture roles for this face,
        // e.g. "lamp=amp_lamp_dark_20x40 knob=knob_amp_black_60".
        const char* pictures = nullptr;
        // Parameters the face has no control for, each with its reason:
        // "Key: reason; Key: reason". The catalogue-wide face test holds
        // every other parameter to exactly one control.
        const char* noControl = nullptr;
    };
}
