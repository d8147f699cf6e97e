#include "Dsp/Blocks/Fft/RealFft.h"

#include <fftw3.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace
{
struct PlanPair
{
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
};

// Plans live as long as the process: made once per length and destroyed only
// at exit (with FFTW's planner data), so an engine may be built or freed at
// any time without touching the planner.
struct PlanCache
{
    std::mutex lock;
    std::map<int, PlanPair> plans;

    ~PlanCache()
    {
        for (auto& entry : plans)
        {
            if (entry.second.forward != nullptr)
                fftw_destroy_plan (entry.second.forward);
            if (entry.second.inverse != nullptr)
                fftw_destroy_plan (entry.second.inverse);
        }
        fftw_cleanup();
    }
};

PlanPair plansFor (int length)
{
    static PlanCache cache;
    auto& plannerLock = cache.lock;
    auto& plans = cache.plans;

    const std::lock_guard<std::mutex> lock (plannerLock);
    auto& pair = plans[length];
    if (pair.forward == nullptr)
    {
        // Planned on scratch arrays of the alignment fftw_malloc gives, the
        // alignment every buffer from RealFft::allocate has.
        auto* real = fftw_alloc_real ((size_t) length);
        auto* spectrum = fftw_alloc_complex ((size_t) length / 2 + 1);
        if (real == nullptr || spectrum == nullptr)
        {
            fftw_free (real);
            fftw_free (spectrum);
            throw std::bad_alloc();
        }
        // Estimated, not measured: measuring takes seconds per length, on the
        // message thread of the first module that needs the length, and buys
        // little at these sizes next to the rest of a convolver's work.
        const unsigned flags = FFTW_ESTIMATE;
        pair.forward = fftw_plan_dft_r2c_1d (length, real, spectrum, flags);
        pair.inverse = fftw_plan_dft_c2r_1d (length, spectrum, real, flags);
        fftw_free (real);
        fftw_free (spectrum);
        if (pair.forward == nullptr || pair.inverse == nullptr)
            throw std::runtime_error ("FFTW could not plan a real transform");
    }
    return pair;
}
} // namespace

RealFft::RealFft (int fftLength)
    : length (fftLength)
{
    if (length < 2 || (length & (length - 1)) != 0)
        throw std::invalid_argument ("RealFft length must be a power of two");
    const auto pair = plansFor (length);
    forwardPlan = pair.forward;
    inversePlan = pair.inverse;
}

void RealFft::forward (const double* input, double* spectrum) const noexcept
{
    // r2c out of place leaves its input alone, as FFTW documents.
    fftw_execute_dft_r2c ((fftw_plan) forwardPlan, const_cast<double*> (input), reinterpret_cast<fftw_complex*> (spectrum));
}

void RealFft::inverse (double* spectrum, double* output) const noexcept
{
    fftw_execute_dft_c2r ((fftw_plan) inversePlan, reinterpret_cast<fftw_complex*> (spectrum), output);
}

void RealFft::FreeBuffer::operator() (double* buffer) const noexcept
{
    fftw_free (buffer);
}

RealFft::Buffer RealFft::allocate (std::size_t count)
{
    auto* data = fftw_alloc_real (count > 0 ? count : 1);
    if (data == nullptr)
        throw std::bad_alloc();
    std::memset (data, 0, sizeof (double) * (count > 0 ? count : 1));
    return Buffer (data);
}
