#pragma once

// How the floors under a main floor are numbered, by the model's floor table
// and by its view alike, so that a message's floor id means the same line to
// both: the main floor is 0, and each container's two lines, in column
// order, take the next two ids and join the table in that order.

#include <vector>

namespace FloorNumbering
{
    // Appends a container's two lines (lineOf (0), lineOf (1)) to `table`,
    // numbering them from `next`; returns the next free id.
    template <typename Floor, typename LineOf>
    int addContainerLines (std::vector<Floor*>& table, int next, LineOf lineOf)
    {
        for (int line = 0; line < 2; ++line)
        {
            Floor* floor = lineOf (line);
            table.push_back (floor);
            floor->setFloorId (next + line);
        }
        return next + 2;
    }
}
