#pragma once

// One channel of a tube-table amp: a preamp chain and a power-amp chain
// (TubeTableChain.h) behind the ChannelCore face the channel amps' engine
// drives. What the channel does with knobs and tables is data, one
// description per channel:
//
//   knob routes   per chain, a row per knob it takes (ParameterRow): the
//                 engine's row of the knob (its spec, whose target is the
//                 knob's number), the chain's setter and the design of the
//                 stage group behind it (none for the knobs the push-pull
//                 pair reads on every sample)
//   table loans   per chain, which of the engine's tables goes to which of
//                 its readers (lendTo<Chain, &Chain::reader>)
//
// updateKnob (audio thread, between blocks) hands the stored knob to every
// route of it and runs the route's update; prepareFilters hands every
// stored knob and the oversampling request to both chains and rebuilds
// them; reinitialise restarts both (the knob stages take their designs at
// once) and warms them up: 0.35 s of the host rate in silence through both
// chains, so that filters, tube states and sag have settled before the
// channel is heard. Both run out of the audio path only.
//
// The audio thread and a warm-up on the message thread meet on a claim per
// channel, taken without waiting: a block that finds the channel claimed by
// a warm-up leaves its buffer as it is, a warm-up that finds it claimed by a
// block waits for the next timer tick. A clear (the end of a fade, or the
// floor's, from any thread) that finds the channel claimed is left to the
// holder, which clears first when it next takes the claim; a restart waits
// for the claim.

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

// A chain's route of the knob with that key in the engine's rows: the
// chain's setter, and the design of the stage behind it (none: the knob
// needs no design). Set and designed at a request, set on a rebuild.
template <class Chain, auto Set, auto Design = nullptr, class Rows>
constexpr ParameterRow<Chain> knobRoute (const Rows& engineRows, const char* key) noexcept
{
    ParameterRow<Chain> row { engineRows[(std::size_t) ParameterRows::at (engineRows, key)].spec,
                              &ParameterRows::setWith<Chain, Set>, ParameterApplies::blockStart };
    if constexpr (! std::is_same_v<decltype (Design), std::nullptr_t>)
        row.design = &ParameterRows::run<Chain, Design>;
    return row;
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
    const T* begin() const noexcept { return rows; }
    const T* end() const noexcept { return rows + size; }
};

template <class Pre, class Power>
struct TubeTableChannelDescription
{
    TableRows<ParameterRow<Pre>> preRoutes;
    TableRows<ParameterRow<Power>> powerRoutes;
    TableRows<TableLoan<Pre>> preLoans;
    TableRows<TableLoan<Power>> powerLoans;
};

// What the engine frame needs of a channel, whatever its chains.
class TubeTableChannelCore : public ChannelCore
{
public:
    static constexpr float warmUpSeconds = 0.35f;

    static int warmUpLength (float rate) noexcept { return (int) (rate * warmUpSeconds); }

    // Out of the audio path, once: the engine's tables to the readers.
    virtual void lendTables (const DeviceTableSet& tables) = 0;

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

    bool claim (int who) noexcept
    {
        int expected = unclaimed;
        return owner.compare_exchange_strong (expected, who, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void release() noexcept { owner.store (unclaimed, std::memory_order_release); }
    void countRun() noexcept { chainRuns.fetch_add (1, std::memory_order_relaxed); }

private:
    std::atomic<int> owner { unclaimed };
    std::atomic<int> chainRuns { 0 };
};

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
    void updateKnob (int knob) override
    {
        if (knob < 0 || knob >= maxKnobs)
            return;
        if (! claim (blockClaim))
        {
            pendingKnobs.fetch_or (1u << knob, std::memory_order_relaxed);
            return;
        }
        takePendingKnobs();
        designKnob (knob);
        release();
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
        pre.restart();
        power.restart();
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
    void route (Chain& chain, const Routes& routes, int knob)
    {
        for (const auto& r : routes)
            if (r.spec.target == knob)
            {
                r.setter (chain, getKnob (knob));
                if (r.design != nullptr)
                    r.design (chain);
            }
    }

    void designKnob (int knob)
    {
        route (pre, Description.preRoutes, knob);
        route (power, Description.powerRoutes, knob);
    }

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
        const uint32_t knobs = pendingKnobs.exchange (0, std::memory_order_relaxed);
        for (int k = 0; k < maxKnobs; ++k)
            if ((knobs & (1u << k)) != 0)
                designKnob (k);
    }

    // The stored knobs and the oversampling request to both chains.
    void handOver()
    {
        takeOversamplingRequest();
        for (const auto& r : Description.preRoutes)
            r.setter (pre, getKnob (r.spec.target));
        for (const auto& r : Description.powerRoutes)
            r.setter (power, getKnob (r.spec.target));
        pre.setOversampling (getRequestedExponent());
        power.setOversampling (getRequestedExponent());
    }

    Pre pre;
    Power power;
    std::atomic<uint32_t> pendingKnobs { 0 };
    std::atomic<bool> clearWanted { false };
};
