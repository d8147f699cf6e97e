#include "Dsp/Blocks/Fft/RealFft.h"

#include <fftw3.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace
{
    // FFTW's calls of each precision, under one name.
    template <typename Sample>
    struct Fftw;

    template <>
    struct Fftw<double>
    {
        using Plan = fftw_plan;
        using Complex = fftw_complex;
        static double* allocReal (size_t n) { return fftw_alloc_real (n); }
        static Complex* allocComplex (size_t n) { return fftw_alloc_complex (n); }
        static void free (void* p) { fftw_free (p); }
        static Plan planForward (int n, double* in, Complex* out, unsigned f) { return fftw_plan_dft_r2c_1d (n, in, out, f); }
        static Plan planInverse (int n, Complex* in, double* out, unsigned f) { return fftw_plan_dft_c2r_1d (n, in, out, f); }
        static void executeForward (Plan p, double* in, Complex* out) { fftw_execute_dft_r2c (p, in, out); }
        static void executeInverse (Plan p, Complex* in, double* out) { fftw_execute_dft_c2r (p, in, out); }
        static void destroy (Plan p) { fftw_destroy_plan (p); }
        static void cleanup() { fftw_cleanup(); }
    };

    template <>
    struct Fftw<float>
    {
        using Plan = fftwf_plan;
        using Complex = fftwf_complex;
        static float* allocReal (size_t n) { return fftwf_alloc_real (n); }
        static Complex* allocComplex (size_t n) { return fftwf_alloc_complex (n); }
        static void free (void* p) { fftwf_free (p); }
        static Plan planForward (int n, float* in, Complex* out, unsigned f) { return fftwf_plan_dft_r2c_1d (n, in, out, f); }
        static Plan planInverse (int n, Complex* in, float* out, unsigned f) { return fftwf_plan_dft_c2r_1d (n, in, out, f); }
        static void executeForward (Plan p, float* in, Complex* out) { fftwf_execute_dft_r2c (p, in, out); }
        static void executeInverse (Plan p, Complex* in, float* out) { fftwf_execute_dft_c2r (p, in, out); }
        static void destroy (Plan p) { fftwf_destroy_plan (p); }
        static void cleanup() { fftwf_cleanup(); }
    };

    // The planners of both precisions share global state of their own and neither
    // is thread-safe: one lock serves every plan made in the process.
    std::mutex& plannerLock()
    {
        static std::mutex lock;
        return lock;
    }

    template <typename Sample>
    struct PlanPair
    {
        typename Fftw<Sample>::Plan forward = nullptr;
        typename Fftw<Sample>::Plan inverse = nullptr;
    };

    // Plans live as long as the process: made once per length and destroyed only
    // at exit (with FFTW's planner data), so an engine may be built or freed at
    // any time without touching the planner.
    template <typename Sample>
    struct PlanCache
    {
        std::map<int, PlanPair<Sample>> plans;

        ~PlanCache()
        {
            for (auto& entry : plans)
            {
                if (entry.second.forward != nullptr)
                    Fftw<Sample>::destroy (entry.second.forward);
                if (entry.second.inverse != nullptr)
                    Fftw<Sample>::destroy (entry.second.inverse);
            }
            Fftw<Sample>::cleanup();
        }
    };

    template <typename Sample>
    PlanPair<Sample> plansFor (int length)
    {
        using F = Fftw<Sample>;
        // The lock is made first, so it outlives the cache at exit.
        auto& lockRef = plannerLock();
        static PlanCache<Sample> cache;

        const std::lock_guard<std::mutex> lock (lockRef);
        auto& pair = cache.plans[length];
        if (pair.forward == nullptr)
        {
            // Planned on scratch arrays of the alignment fftw_malloc gives, the
            // alignment every buffer from allocate has.
            auto* real = F::allocReal ((size_t) length);
            auto* spectrum = F::allocComplex ((size_t) length / 2 + 1);
            if (real == nullptr || spectrum == nullptr)
            {
                F::free (real);
                F::free (spectrum);
                throw std::bad_alloc();
            }
            // Estimated, not measured: measuring takes seconds per length, on the
            // message thread of the first module that needs the length, and buys
            // little at these sizes next to the rest of a convolver's work.
            const unsigned flags = FFTW_ESTIMATE;
            pair.forward = F::planForward (length, real, spectrum, flags);
            pair.inverse = F::planInverse (length, spectrum, real, flags);
            F::free (real);
            F::free (spectrum);
            if (pair.forward == nullptr || pair.inverse == nullptr)
                throw std::runtime_error ("FFTW could not plan a real transform");
        }
        return pair;
    }
} // namespace

template <typename Sample>
BasicRealFft<Sample>::BasicRealFft (int fftLength)
    : length (fftLength)
{
    if (length < 2 || (length & (length - 1)) != 0)
        throw std::invalid_argument ("RealFft length must be a power of two");
    const auto pair = plansFor<Sample> (length);
    forwardPlan = (void*) pair.forward;
    inversePlan = (void*) pair.inverse;
}

template <typename Sample>
void BasicRealFft<Sample>::forward (const Sample* input, Sample* spectrum) const noexcept
{
    using F = Fftw<Sample>;
    // r2c out of place leaves its input alone, as FFTW documents.
    F::executeForward ((typename F::Plan) forwardPlan, const_cast<Sample*> (input),
                       reinterpret_cast<typename F::Complex*> (spectrum));
}

template <typename Sample>
void BasicRealFft<Sample>::inverse (Sample* spectrum, Sample* output) const noexcept
{
    using F = Fftw<Sample>;
    F::executeInverse ((typename F::Plan) inversePlan, reinterpret_cast<typename F::Complex*> (spectrum), output);
}

template <typename Sample>
void BasicRealFft<Sample>::FreeBuffer::operator() (Sample* buffer) const noexcept
{
    Fftw<Sample>::free (buffer);
}

template <typename Sample>
typename BasicRealFft<Sample>::Buffer BasicRealFft<Sample>::allocate (std::size_t count)
{
    const size_t n = count > 0 ? count : 1;
    auto* data = Fftw<Sample>::allocReal (n);
    if (data == nullptr)
        throw std::bad_alloc();
    std::memset (data, 0, sizeof (Sample) * n);
    return Buffer (data);
}

template class BasicRealFft<double>;
template class BasicRealFft<float>;
