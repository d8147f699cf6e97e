// Computes the data library from device physics: every device table the amps
// and pedals read from "LookUpTables" and every cabinet microphone file of
// "Cabinets" (the catalogue in Catalogue.cpp lists them all).
//
// Usage: fdek_data_library <common data folder> [--force] [--threads N] [--levels]
// Writes <folder>/Halvex/Libraries unless it already holds this version
// (--force regenerates). Prints the time, the number of files and the worst
// reconstruction error of each kind of compressed table; --levels adds the
// level table: per table its idle input, input range, output scale,
// small-signal gain at rest and output range.

#include "DataLibrary/Library.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

int main (int argc, char** argv)
{
    using namespace DataLibrary;
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: fdek_data_library <common data folder> [--force] [--threads N]\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool force = false, levels = false;
    int threads = (int) std::max (1u, std::thread::hardware_concurrency());
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--force") == 0)
            force = true;
        else if (std::strcmp (argv[i], "--levels") == 0)
            levels = true;
        else if (std::strcmp (argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::max (1, std::atoi (argv[++i]));
    }
    if (! force && libraryIsCurrent (folder))
    {
        std::printf ("fdek_data_library: %s is current\n", folder.c_str());
        return 0;
    }

    const auto start = std::chrono::steady_clock::now();
    LibraryReport report;
    std::string error;
    if (! writeLibrary (folder, threads, report, error))
    {
        std::fprintf (stderr, "fdek_data_library: %s\n", error.c_str());
        return 1;
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    // Worst reconstruction error per kind, relative to the table's range.
    std::map<std::string, std::pair<double, std::string>> worst;
    for (const auto& [row, r] : report.rows)
    {
        if (row->kind != Kind::pca2 && row->kind != Kind::pca2VinVc && row->kind != Kind::pca4)
            continue;
        const std::string kind = row->kind == Kind::pca4 ? "PCA4" : row->kind == Kind::pca2 ? "PCA2"
                                                                                            : "PCA2 VinVc";
        const double relative = r.range > 0.0 ? r.worstError / r.range : 0.0;
        if (relative >= worst[kind].first)
            worst[kind] = { relative, row->id };
    }
    std::printf ("fdek_data_library: %d files in %.2f s (%d threads) into %s/Halvex/Libraries\n", report.files,
                 elapsed, threads, folder.c_str());
    for (const auto& [kind, w] : worst)
        std::printf ("  worst reconstruction error %-10s %.3g %% of range (%s)\n", kind.c_str(), 100.0 * w.first,
                     w.second.c_str());
    if (levels)
    {
        std::printf ("  %-12s %-6s %9s %19s %9s %10s %10s\n", "table", "kind", "idle", "input range", "scale", "gain",
                     "out range");
        for (const auto& [row, r] : report.rows)
        {
            if (row->kind == Kind::cabinet)
                continue;
            const char* kind = row->kind == Kind::curve ? "1-D" : row->kind == Kind::pca2 ? "PCA2"
                                                              : row->kind == Kind::pca4   ? "PCA4"
                                                                                          : "VinVc";
            std::printf ("  %-12s %-6s %9.4g %9.4g..%-9.4g %9.4g %10.4g %10.4g\n", row->id.c_str(), kind, row->idle,
                         row->x.min, row->x.max, row->scale, r.smallSignalGain, r.range);
        }
    }
    if (std::getenv ("FDEK_DATA_LIBRARY_TIMING") != nullptr)
    {
        std::map<int, double> perKind;
        for (const auto& [row, r] : report.rows)
            perKind[(int) row->kind] += r.seconds;
        for (const auto& [kind, seconds] : perKind)
            std::printf ("  kind %d: %.2f s\n", kind, seconds);
        auto rows = report.rows;
        std::sort (rows.begin(), rows.end(), [] (const auto& a, const auto& b) { return a.second.seconds > b.second.seconds; });
        for (size_t i = 0; i < std::min<size_t> (15, rows.size()); ++i)
            std::printf ("  %-40s %.3f s\n", rows[i].first->id.c_str(), rows[i].second.seconds);
    }
    return 0;
}
