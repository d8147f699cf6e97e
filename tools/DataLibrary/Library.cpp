/*
 * Computes the catalogue's rows on several threads, writes their files into a partial folder and
 * then swaps that folder in for the finished library. The workers share an atomic counter that
 * hands out rows, and each fills its own slot of the report. The version stamp is written after
 * the workers have joined and only if no write failed, and libraryIsCurrent later reads that stamp
 * to decide whether the work can be skipped.
 */
#include "DataLibrary/Library.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace DataLibrary
{
    namespace fs = std::filesystem;

    namespace
    {
        bool writeFile (const fs::path& path, const Bytes& bytes)
        {
            std::error_code ec;
            // Workers may create the same folder at once, and an existing one is no error. If
            // creation fails, the stream cannot open and the function returns false.
            fs::create_directories (path.parent_path(), ec);
            std::ofstream out (path, std::ios::binary | std::ios::trunc);
            out.write ((const char*) bytes.data(), (std::streamsize) bytes.size());
            return (bool) out;
        }
    }

    bool libraryIsCurrent (const std::string& commonData)
    {
        std::ifstream in (fs::path (commonData) / "Halvex" / "Libraries" / stampFileName);
        std::string line;
        // A missing or empty stamp makes getline fail and counts as not current. The comparison is
        // exact, so any change to libraryVersion triggers regeneration.
        return std::getline (in, line) && line == libraryVersion;
    }

    bool writeLibrary (const std::string& commonData, int threads, LibraryReport& report, std::string& error)
    {
        const fs::path maker = fs::path (commonData) / "Halvex";
        const fs::path final = maker / "Libraries";
        const fs::path partial = maker / "Libraries.partial";
        std::error_code ec;
        fs::remove_all (partial, ec);
        fs::create_directories (partial, ec);
        if (ec)
        {
            error = "cannot create " + partial.string();
            return false;
        }

        const auto& rows = catalogue();
        // Sized before the threads start, so workers write separate elements without a lock and
        // the report keeps catalogue order.
        report.rows.assign (rows.size(), {});
        // The costly recurrent tables first, so the threads finish together.
        std::vector<size_t> order (rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            order[i] = i;
        // Returns a rank, not a cost: 0 runs first, then cabinets with 1 and curves with 2. The
        // stable sort keeps catalogue order within a rank.
        auto cost = [&] (size_t i) { return rows[i].kind == Kind::curve ? 2 : rows[i].kind == Kind::cabinet ? 1
                                                                                                            : 0; };
        std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return cost (a) < cost (b); });
        std::atomic<size_t> next { 0 };
        std::atomic<int> files { 0 };
        std::atomic<bool> failed { false };

        auto work = [&] {
            for (size_t k = next++; k < rows.size(); k = next++)
            {
                const size_t i = order[k];
                RowReport rowReport;
                const auto start = std::chrono::steady_clock::now();
                for (const auto& file : generateRow (rows[i], rowReport))
                {
                    // A failed write only sets the flag; the remaining rows still run, and the
                    // error is returned after the join.
                    if (! writeFile (partial / file.folder / file.name, file.bytes))
                        failed = true;
                    ++files;
                }
                rowReport.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
                // The entry points into the catalogue, whose storage must outlive the report.
                report.rows[i] = { &rows[i], rowReport };
            }
        };
        std::vector<std::thread> pool;
        // Counting starts at 1 because the calling thread also runs work().
        for (int t = 1; t < std::max (1, threads); ++t)
            pool.emplace_back (work);
        work();
        for (auto& t : pool)
            t.join();
        report.files = files;

        if (failed || ! writeFile (partial / stampFileName, Bytes (libraryVersion, libraryVersion + std::string (libraryVersion).size())))
        {
            error = "cannot write into " + partial.string();
            return false;
        }
        // The stamp must end with a newline to read back as one line.
        {
            // The block closes the stamp before the rename, as Windows refuses to rename a folder
            // holding an open file.
            std::ofstream stamp (partial / stampFileName, std::ios::app);
            stamp << '\n';
        }
        // A rename cannot replace a folder that still has contents, so the previous library is
        // removed first.
        fs::remove_all (final, ec);
        fs::rename (partial, final, ec);
        if (ec)
        {
            error = "cannot rename " + partial.string() + " to " + final.string();
            return false;
        }
        return true;
    }
}
