#pragma once

// The engine of one model of a family whose models differ only in a row of
// data (the graphic equalisers' bands, the wahs' circuits): the family's
// engine built on that row.

template <class Family, const auto& model>
struct ModelEngine : Family
{
    ModelEngine() : Family (model) { }
};
