#pragma once

// One channel of a tube-table amp: a preamp chain and a power-amp chain
// (TubeTableChain.h) behind the ChannelCore face the channel amps' engine
// drives. What the channel does with knobs and tables is data, one
// description per channel:
//
//   knob routes   per chain, a row per knob it takes (KnobRoute): the
//                 engine's parameter index of the knob, the chain's setter
//                 and the design of the stage group behind it (none for the
//                 knobs the push-pull pair reads on every sample)
//   table loans   per chain, which of the engine's tables goes to which of
//                 its readers (lendTo<Chain, &Chain::reader>)
//
// A knob is held in two places only: the module's parameter store, which
// the channel reads (readKnobsFrom, lent once by the engine), and the
// stage it turns. The channel keeps no copy: takeKnob (audio thread, at a
// parameter's request, between blocks) runs that parameter's routes with
// the stored value and their designs; prepareFilters and reinitialise run
// every route's setter with the stored values and hand the oversampling
// request to both chains, which then rebuild; reinitialise restarts both
// (the knob stages take their designs at once) and warms them up: 0.35 s
// of the host rate in silence through both chains, so that filters, tube
// states and sag have settled before the channel is heard. Both run out of
// the audio path only.
//
// The audio thread and a warm-up on the message thread meet on a claim per
// channel, taken without waiting: a block that finds the channel claimed by
// a warm-up leaves its buffer as it is, a warm-up that finds it claimed by a
// block waits for the next timer tick; a knob's request that finds it
// claimed is noted and taken (from the store, as it stands then) by the
// next block. A clear (the end of a fade, or the floor's, from any thread)
// that finds the channel claimed is left to the holder, which clears first
// when it next takes the claim; a restart waits for the claim.

#include "Dsp/Amps/Frame/ChannelCore.h"
#include "Dsp/Blocks/DeviceTableSet.h"
#include "Dsp/Blocks/TableReaders.h"
#include "Dsp/Base/ParameterRow.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <utility>

// A chain's route of one knob: the engine's parameter index of it, the
// chain's setter, and the design of the stage behind it (none: the knob
// needs no design). Set and designed at a request, set on a rebuild.
template <class Chain>
struct KnobRoute
{
    int parameter = -1;
    void (*set) (Chain&, float value) = nullptr;
    void (*design) (Chain&) = nullptr;
};

// The route of the knob with that key in the engine's rows.
template <class Chain, auto Set, auto Design = nullptr, class Rows>
constexpr KnobRoute<Chain> knobRoute (const Rows& engineRows, const char* key) noexcept
{
    KnobRoute<Chain> route { ParameterRows::at (engineRows, key), &ParameterRows::setWith<Chain, Set> };
    if constexpr (! std::is_same_v<decltype (Design), std::nullptr_t>)
        route.design = &ParameterRows::run<Chain, Design>;
    return route;
}

template <class Chain>
struct TableLoan
{
    int table; // index in the engine's table list
    void (*lend) (Chain&, const DeviceTable&);
};

// A reader of the chain borrows one of the engine's tables.
template <class Chain, auto Reader>
void lendTo (Chain& chain, const DeviceTable& t)
{
    auto& reader = chain.*Reader;
    using R = std::remove_reference_t<decltype (reader)>;
    if constexpr (std::is_base_of_v<TableReader2D, R>)
    {
        reader.setGeometry (t.xMin, t.xMax, t.nx, t.yMin, t.yMax, t.ny);
        reader.setTables (t.components1.get(), t.weights1.get(), t.bias1.get(), t.components2.get(),
                          t.weights2.get(), t.bias2.get());
    }
    else
    {
        reader.setGeometry (t.min, t.max, t.count);
        reader.setTable (t.values.get());
    }
}

// The triodes of a chain by rank: tube1, tube2, ... tube6.
template <class Chain, int rank>
constexpr auto triode() noexcept
{
    static_assert (rank >= 1 && rank <= 6, "a chain has up to six triodes");
    if constexpr (rank == 1)
        return &Chain::tube1;
    else if constexpr (rank == 2)
        return &Chain::tube2;
    else if constexpr (rank == 3)
        return &Chain::tube3;
    else if constexpr (rank == 4)
        return &Chain::tube4;
    else if constexpr (rank == 5)
        return &Chain::tube5;
    else
        return &Chain::tube6;
}

template <class Chain, class Ranks, int... tables>
struct TriodeLoanRows;
template <class Chain, std::size_t... ranks, int... tables>
struct TriodeLoanRows<Chain, std::index_sequence<ranks...>, tables...>
{
    static constexpr TableLoan<Chain> rows[] = { { tables, &lendTo<Chain, triode<Chain, (int) ranks + 1>()> }... };
};

// The loans of a chain's triodes in rank order: tube1 borrows the first
// table named, tube2 the second, and so on.
template <class Chain, int... tables>
inline constexpr const auto& triodeLoans =
    TriodeLoanRows<Chain, std::make_index_sequence<sizeof...(tables)>, tables...>::rows;

// The table indices of an amp that lists its triodes' tables in rank order,
// then its phase inverter's and its power tubes' (the names past its triodes
// name no table of it).
template <int triodes>
struct RankedTables
{
    enum Triode : int
    {
        tube1,
        tube2,
        tube3,
        tube4,
        tube5,
        tube6
    };
    static_assert (triodes >= 1 && triodes <= tube6 + 1, "a chain has up to six triodes");
    static constexpr int inverter = triodes;
    static constexpr int powerTube = triodes + 1;
    static constexpr int numTables = triodes + 2;
};

// The loans of a power amp's phase inverter and its push-pull pair, from the
// indices of their tables.
template <class Power, int inverter, int powerTube>
inline constexpr TableLoan<Power> pushPullLoans[] = {
    { inverter, &lendTo<Power, &Power::inverter> },
    { powerTube, &lendTo<Power, &Power::powerTubes> },
};

// Route lists one after another, as one list (a chain's routes from the
// shared groups below and its own rows).
template <class T, std::size_t... N>
constexpr std::array<T, (N + ...)> joinRoutes (const std::array<T, N>&... lists) noexcept
{
    std::array<T, (N + ...)> out {};
    std::size_t next = 0;
    auto append = [&out, &next] (const auto& list) {
        for (const auto& row : list)
            out[next++] = row;
    };
    (append (lists), ...);
    return out;
}

// The route groups many chains share: the same keys on a setter and a
// design of the same names in every chain that takes them.
namespace TubeTableRoutes
{
    // Gain on its own stage.
    template <class Pre, const auto& rows>
    inline constexpr std::array gainStage { knobRoute<Pre, &Pre::setGain, &Pre::updateGainStage> (rows, "Gain") };

    // Low, Mid and High on the tone stack.
    template <class Pre, const auto& rows>
    inline constexpr std::array toneStack {
        knobRoute<Pre, &Pre::setLow, &Pre::updateToneStack> (rows, "Low"),
        knobRoute<Pre, &Pre::setMid, &Pre::updateToneStack> (rows, "Mid"),
        knobRoute<Pre, &Pre::setHigh, &Pre::updateToneStack> (rows, "High"),
    };

    // Master on the tone stack (its pot is part of the stack's network),
    // after Gain on its own stage and the tone stack's Low, Mid and High.
    template <class Pre, const auto& rows>
    inline constexpr auto gainAndToneStackWithMaster = joinRoutes (
        gainStage<Pre, rows>, toneStack<Pre, rows>,
        std::array { knobRoute<Pre, &Pre::setMaster, &Pre::updateToneStack> (rows, "Master") });

    // Bias and Sag: the push-pull pair reads them at every sub-sample, so
    // they need no design.
    template <class Power, const auto& rows>
    inline constexpr std::array biasAndSag {
        knobRoute<Power, &Power::setBias> (rows, "Bias"),
        knobRoute<Power, &Power::setSag> (rows, "Sag"),
    };

    // Presence on the power amp's own network, then Bias and Sag.
    template <class Power, const auto& rows>
    inline constexpr auto presenceStageAndBiasSag = joinRoutes (
        std::array { knobRoute<Power, &Power::setPresence, &Power::updatePresenceStage> (rows, "Presence") },
        biasAndSag<Power, rows>);
}

// A constant array seen as a range.
template <class T>
struct TableRows
{
    const T* rows = nullptr;
    int size = 0;

    constexpr TableRows() = default;
    template <int N>
    constexpr TableRows (const T (&array)[N]) : rows (array), size (N)
    {
    }
    template <std::size_t N>
    constexpr TableRows (const std::array<T, N>& array) : rows (array.data()), size ((int) N)
    {
    }
    constexpr const T* begin() const noexcept { return rows; }
    constexpr const T* end() const noexcept { return rows + size; }
};

template <class Pre, class Power>
struct TubeTableChannelDescription
{
    TableRows<KnobRoute<Pre>> preRoutes;
    TableRows<KnobRoute<Power>> powerRoutes;
    TableRows<TableLoan<Pre>> preLoans;
    TableRows<TableLoan<Power>> powerLoans;
};

// What the engine frame needs of a channel, whatever its chains.
class TubeTableChannelCore : public ChannelCore
{
public:
    static constexpr float warmUpSeconds = 0.35f;
    // The requests a claimed channel notes, one bit per parameter index.
    static constexpr int maxParameters = 64;

    static int warmUpLength (float rate) noexcept { return (int) (rate * warmUpSeconds); }

    // Out of the audio path, once: the engine's tables to the readers.
    virtual void lendTables (const DeviceTableSet& tables) = 0;

    // Once, before the first restart: the module's parameter store the knob
    // routes read (the engine's; it outlives the channel's use of it).
    void readKnobsFrom (const ParameterValues& store) noexcept { knobStore = &store; }

    // Audio thread, between blocks: the routes of that parameter take its
    // stored value, and their stages are designed anew.
    virtual void takeKnob (int parameter) = 0;
    // The same for every knob, in parameter order.
    virtual void takeEveryKnob() = 0;
    // Out of the audio path: every route's stage takes its stored value,
    // without a design (the next restart designs).
    virtual void setEveryKnob() = 0;

    // The tube-table channels take their knobs from the store by parameter
    // (takeKnob); the channel amps' knob numbers are not theirs.
    void updateKnob (int) final { }

    // Out of the audio path: runs the warm-up, when no block holds the channel.
    bool tryWarmUp()
    {
        if (! claim (warmUpClaim))
            return false;
        warmUp();
        release();
        return true;
    }

    // Every chain operation that ran (blocks, warm-ups, rebuilds), for tests.
    int getChainRuns() const noexcept { return chainRuns.load (std::memory_order_relaxed); }

protected:
    static constexpr int unclaimed = 0, blockClaim = 1, warmUpClaim = 2;

    virtual void warmUp() = 0;

    float storedKnob (int parameter) const noexcept { return knobStore != nullptr ? knobStore->get (parameter) : 0.0f; }

    bool claim (int who) noexcept
    {
        int expected = unclaimed;
        return owner.compare_exchange_strong (expected, who, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void release() noexcept { owner.store (unclaimed, std::memory_order_release); }
    void countRun() noexcept { chainRuns.fetch_add (1, std::memory_order_relaxed); }

private:
    const ParameterValues* knobStore = nullptr;
    std::atomic<int> owner { unclaimed };
    std::atomic<int> chainRuns { 0 };
};

// The highest parameter index a channel routes (-1: none).
template <class Pre, class Power>
constexpr int lastRoutedParameterOf (const TubeTableChannelDescription<Pre, Power>& description) noexcept
{
    int last = -1;
    for (const auto& r : description.preRoutes)
        last = r.parameter > last ? r.parameter : last;
    for (const auto& r : description.powerRoutes)
        last = r.parameter > last ? r.parameter : last;
    return last;
}

template <class Pre, class Power, const TubeTableChannelDescription<Pre, Power>& Description>
class TubeTableChannel final : public TubeTableChannelCore
{
public:
    TubeTableChannel() = default;

    Pre& getPreAmp() noexcept { return pre; }
    Power& getPowerAmp() noexcept { return power; }

    void setSampleRate (float rate) override
    {
        FxModuleBase::setSampleRate (rate);
        setBaseSampleRate (rate);
        pre.setSampleRate (rate);
        power.setSampleRate (rate);
    }

    void clearState() override
    {
        clearWanted.store (true, std::memory_order_release);
        if (! claim (blockClaim))
            return; // the holder clears at its next claim
        takePendingClear();
        release();
    }

    void initialise() override
    {
        ChannelCore::initialise();
        pre.initialise();
        power.initialise();
    }

    void lendTables (const DeviceTableSet& tables) override
    {
        for (const auto& loan : Description.preLoans)
            loan.lend (pre, tables[loan.table]);
        for (const auto& loan : Description.powerLoans)
            loan.lend (power, tables[loan.table]);
    }

    // A knob arriving while a warm-up holds the channel waits for the next block.
    void takeKnob (int parameter) override
    {
        if (parameter < 0 || parameter >= maxParameters)
            return;
        if (! claim (blockClaim))
        {
            pendingKnobs.fetch_or (uint64_t { 1 } << parameter, std::memory_order_relaxed);
            return;
        }
        takePendingKnobs();
        designKnob (parameter);
        release();
    }

    void takeEveryKnob() override
    {
        if (! claim (blockClaim))
        {
            pendingKnobs.store (~uint64_t { 0 }, std::memory_order_relaxed);
            return;
        }
        takePendingKnobs();
        designEveryKnob();
        release();
    }

    void setEveryKnob() override
    {
        setKnobs (pre, Description.preRoutes);
        setKnobs (power, Description.powerRoutes);
    }

    void prepareFilters() override
    {
        countRun();
        handOver();
        pre.prepareFilters();
        power.prepareFilters();
        OversamplingBase2::prepareFilters(); // the factor the channel reports
    }

    void reinitialise() override
    {
        while (! claim (warmUpClaim))
            std::this_thread::yield();                        // a block or a clear, at most one block long
        clearWanted.store (false, std::memory_order_relaxed); // the restart clears
        countRun();
        handOver();
        restart (pre, Description.preRoutes);
        restart (power, Description.powerRoutes);
        OversamplingBase2::prepareFilters();
        warmUp();
        release();
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        if (! claim (blockClaim))
            return; // a warm-up holds the channel: the block passes as it is
        takePendingClear();
        takePendingKnobs();
        countRun();
        pre.processStereo (left, right, numSamples);
        power.processStereo (left, right, numSamples);
        release();
    }

    void processMono (float* samples, int numSamples) override
    {
        if (! claim (blockClaim))
            return;
        takePendingClear();
        takePendingKnobs();
        countRun();
        pre.processMono (samples, numSamples);
        power.processMono (samples, numSamples);
        release();
    }

protected:
    void warmUp() override
    {
        takePendingClear();
        countRun();
        const int n = warmUpLength (getSampleRate());
        for (int i = 0; i < n; ++i)
        {
            double left = 0.0, right = 0.0;
            pre.processHostSampleStereo (left, right);
            power.processHostSampleStereo (left, right);
        }
    }

private:
    template <class Chain, class Routes>
    void setKnobs (Chain& chain, const Routes& routes)
    {
        for (const auto& r : routes)
            r.set (chain, storedKnob (r.parameter));
    }

    // The chain's restart (initialise, then prepareFilters) with its knobs
    // handed again between the two (handOver handed them before): a
    // push-pull pair's initialise settles its bias on the knob it holds,
    // and the rebuild then lengthens the bias glide for the new factor,
    // which resumes from where the last setter started it. Handed before
    // the settle and again after it, the glide resumes from the settled
    // bias with no step.
    template <class Chain, class Routes>
    void restart (Chain& chain, const Routes& routes)
    {
        chain.initialise();
        setKnobs (chain, routes);
        chain.prepareFilters();
    }

    template <class Chain, class Routes>
    void route (Chain& chain, const Routes& routes, int parameter)
    {
        for (const auto& r : routes)
            if (r.parameter == parameter)
            {
                r.set (chain, storedKnob (parameter));
                if (r.design != nullptr)
                    r.design (chain);
            }
    }

    void designKnob (int parameter)
    {
        route (pre, Description.preRoutes, parameter);
        route (power, Description.powerRoutes, parameter);
    }

    // In parameter order, as the requests of a whole table would come.
    void designEveryKnob()
    {
        for (int p = 0; p <= lastRoutedParameter; ++p)
            designKnob (p);
    }

    static constexpr int lastRoutedParameter = lastRoutedParameterOf (Description);
    static_assert (lastRoutedParameter < maxParameters, "a request is noted by its parameter's bit");

    // Under the claim: a clear asked for while another held the channel.
    void takePendingClear()
    {
        if (! clearWanted.exchange (false, std::memory_order_acq_rel))
            return;
        ChannelCore::clearState();
        pre.clearState();
        power.clearState();
    }

    void takePendingKnobs()
    {
        if (pendingKnobs.load (std::memory_order_relaxed) == 0)
            return;
        const uint64_t knobs = pendingKnobs.exchange (0, std::memory_order_relaxed);
        for (int p = 0; p <= lastRoutedParameter; ++p)
            if ((knobs & (uint64_t { 1 } << p)) != 0)
                designKnob (p);
    }

    // The stored knobs and the oversampling request to both chains.
    void handOver()
    {
        takeOversamplingRequest();
        setEveryKnob();
        pre.setOversampling (getRequestedExponent());
        power.setOversampling (getRequestedExponent());
    }

    Pre pre;
    Power power;
    std::atomic<uint64_t> pendingKnobs { 0 };
    std::atomic<bool> clearWanted { false };
};
