#pragma once

// FloorModel: one line of modules processed in chain order.
//
// The processor owns the main floor (id 0); every container module owns two
// ContainerFloorModel lines. The main floor's table maps every floor id to its
// floor (the lines of the containers numbered in chain order: the first
// container's lines are 1 and 2, the next 3 and 4, ...), so every edit can be
// addressed to the main floor with a floor id and a column.
//
// Threading contract
// ------------------
// Message thread only:
//   every edit (add/insert/replace/remove/move/clear), rebuildFloorTable,
//   setFloorId, getModule, getModules, getFloor, getNumFloors, createFloorXml,
//   readFloorXml, the trash timer, and the preparation calls (setSampleRate,
//   reset, clearState, clear, initialise, update, prepare), which must not run
//   while the floor is being processed (the processor calls them from
//   prepareToPlay, a module is prepared before it joins a chain).
// Any thread, without a lock and without allocating:
//   process (one thread at a time: the audio thread), setBlockSize, setTempo,
//   setNumInputs/getNumInputs, getNumOutputs, arrangeChannels, getNumModules,
//   forEachModule and forEachModuleOnAllLines (macros and live scenes walk every
//   module of every line from the audio thread for MIDI and from the host's
//   thread for automation).
//
// How: the owning array `modules` is touched only by the message thread. After
// every change of it the floor publishes a new immutable list of module
// pointers with one atomic swap; every reader enters a ChainGuard::ReadScope
// and loads the list once. The replaced list and every module taken out of the
// chain are retired into the trash and deleted on the message thread: each
// tick of the 300 ms timer (which edits start but never postpone) deletes,
// oldest first, everything that no read can still see, at the latest the tick
// after the blocks running at the removal have ended, so a floor replaced ten
// times a second never piles up. The audio thread never allocates, frees or
// locks for any of this.
//
// Loading a stored floor (readFloorXml) makes every module first and
// publishes the chain once: its cost grows with the number of modules, not
// with its square. A load ends by deleting what has become unreachable (the
// floor it replaces, when no block held it across the load).
//
// Stored documents are bounded: one load (a patch or host state, a container
// preset, an undo entry) builds at most maxModulesPerLoad modules over all its
// lines. Each costs up to a few megabytes (a reverse delay about 6 MB), so a
// damaged or hostile document of a thousand modules would exhaust memory; the
// modules past the limit are read as "Not Available" placeholders, which keep
// their data and write it back unchanged, and the load reports how many
// (takeModulesKeptAside). An element of a stored floor that names no module
// kind at all is no module: it is left out (a placeholder would show an empty
// panel and silence the chain), and the load reports how many
// (takeEntriesSkipped).
//
// Mended behaviours: an edit addressed to a negative floor id or one that is not
// in the table is ignored (creating edits then return nullptr); a line never
// holds a container (its lines would get no floor ids, and a container moved
// into its own line would process itself forever), so creating a container on
// a line returns nullptr and moving one there does nothing.

#include "Processor/Floor/ChainGuard.h"
#include "Processor/Module/ModuleCatalogue.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class ModuleContainerModel;

// How a floor makes modules: by catalogue id, and the id for a stored name.
// Injectable so that tests can place modules the catalogue does not build yet.
struct ModuleFactory
{
    std::unique_ptr<ModuleModel> (*create) (ModuleId) = &createModule;
    ModuleId (*idForName) (const juce::String&) = &moduleIdForName;
};

class FloorModel : public DspBase
    , public juce::Timer
{
public:
    static constexpr int trashIntervalMs = 300;

    // The most modules one load builds (over every line it reaches).
    static constexpr int maxModulesPerLoad = 64;

    // One load of stored modules: the outermost scope on the thread counts
    // the modules built by every readFloorXml inside it against
    // maxModulesPerLoad. Message thread.
    class LoadScope
    {
    public:
        LoadScope();
        ~LoadScope();
        LoadScope (const LoadScope&) = delete;
        LoadScope& operator= (const LoadScope&) = delete;

        // False once the load has built its limit: the caller keeps the
        // module aside as a placeholder (counted for takeModulesKeptAside).
        static bool takeOne();

    private:
        LoadScope* outer;
        int built = 0;
    };

    // The modules loads kept aside as placeholders because of the limit since
    // the last call (on this thread), and resets the count.
    static int takeModulesKeptAside();

    // The elements loads left out since the last call (on this thread)
    // because they name no module, and resets the count.
    static int takeEntriesSkipped();

    FloorModel();
    ~FloorModel() override;

    // DspBase: passed on to every module in chain order.
    void setSampleRate (float rate) override;
    void reset() override;
    void clearState() override;
    void clear() override;
    void initialise() override;
    void update() override;

    // Edits. The floor id comes first; a call for another floor is passed to
    // the floor of that id in the table. Each ends with rebuildFloorTable.
    virtual ModuleModel* addModuleFromXml (int floorId, const juce::XmlElement& filter, juce::ActionListener* listener);
    virtual ModuleModel* addModule (int floorId, ModuleId moduleId, juce::ActionListener* listener);
    virtual void insertModuleObject (int floorId, int column, std::unique_ptr<ModuleModel> module);
    virtual ModuleModel* insertModuleFromXml (int floorId, int column, ModuleId moduleId, const juce::XmlElement& filter,
                                              juce::ActionListener* listener);
    virtual ModuleModel* insertModule (int floorId, int column, ModuleId moduleId, juce::ActionListener* listener);
    virtual ModuleModel* replaceModuleFromXml (int floorId, int column, ModuleId moduleId, const juce::XmlElement& filter,
                                               juce::ActionListener* listener);
    virtual ModuleModel* replaceModule (int floorId, int column, ModuleId moduleId, juce::ActionListener* listener);
    virtual ModuleModel* getModule (int index) const;
    virtual ModuleModel* getModule (int floorId, int index) const;

    // deleteLater true: the module goes to the trash. false: it is handed to
    // the caller, who must give it to a floor (insertModuleObject): a block in
    // flight may still use it, so it must never be deleted directly.
    virtual std::unique_ptr<ModuleModel> removeModule (int floorId, int column, bool deleteLater);
    virtual void moveModule (int fromFloorId, int fromColumn, int toFloorId, int toColumn);
    virtual void clearModules (int floorId);
    virtual void rebuildFloorTable();

    // Channel counts along the chain (any thread).
    virtual void arrangeChannels();

    virtual const std::vector<std::unique_ptr<ModuleModel>>& getModules() const { return modules; }
    virtual int getNumModules() const;
    virtual void setFloorId (int id);
    virtual int getFloorId() const { return floorId.load (std::memory_order_relaxed); }
    virtual FloorModel* getFloor (int id) const;
    virtual int getNumFloors() const { return (int) floorTable.size(); }
    virtual void setBlockSize (int numSamples, bool reallocate);
    virtual int getBlockSize() const { return blockSize.load (std::memory_order_relaxed); }
    virtual void setTempo (float beatsPerMinute);
    virtual float getTempo() const { return tempo.load (std::memory_order_relaxed); }
    virtual void setNumInputs (int count) { numInputs.store (count, std::memory_order_relaxed); }
    virtual int getNumInputs() const { return numInputs.load (std::memory_order_relaxed); }
    virtual void setNumOutputs (int count) { numOutputs.store (count, std::memory_order_relaxed); }
    virtual int getNumOutputs() const { return numOutputs.load (std::memory_order_relaxed); }
    virtual void prepare();
    virtual std::unique_ptr<juce::XmlElement> createFloorXml (int lineId) const;
    virtual void readFloorXml (const juce::XmlElement& floor, juce::ActionListener* listener);
    virtual void process (float* left, float* right, int numSamples);

    // Deletes every module of the trash and every replaced list that no
    // read can reach any more.
    void timerCallback() override;

    // Whether this floor may hold container modules (lines may not).
    virtual bool acceptsContainers() const { return true; }

    void setModuleFactory (ModuleFactory newFactory) { factory = newFactory; }
    ModuleFactory getModuleFactory() const { return factory; }

    // Modules waiting for deletion, and replaced lists not yet freed.
    int getNumTrashedModules() const { return (int) trash.size(); }
    int getNumRetiredLists() const { return (int) retiredLists.size(); }

    // Calls fn (ModuleModel&) for each module of this floor in chain order,
    // from any thread, over the published list.
    template <typename Fn>
    void forEachModule (Fn&& fn) const
    {
        ChainGuard::ReadScope scope;
        const ModuleList* list = published.load();
        for (int i = 0; i < list->size; ++i)
            fn (*list->items[i]);
    }

    // Calls fn (ModuleModel&) for every module of every line, from any thread:
    // each module of this floor in chain order and, directly after a container,
    // each module of its line 0 and then of its line 1.
    template <typename Fn>
    void forEachModuleOnAllLines (Fn&& fn) const
    {
        ChainGuard::ReadScope scope;
        const ModuleList* list = published.load();
        for (int i = 0; i < list->size; ++i)
        {
            ModuleModel& module = *list->items[i];
            fn (module);
            if (module.isContainer())
                for (int line = 0; line < 2; ++line)
                    if (const FloorModel* floor = lineOf (module, line))
                        floor->forEachModuleOnAllLines (fn);
        }
    }

protected:
    // The immutable chain the readers see.
    struct ModuleList
    {
        explicit ModuleList (const std::vector<std::unique_ptr<ModuleModel>>& owners);
        int size = 0;
        std::unique_ptr<ModuleModel*[]> items;
    };

private:
    struct RetiredModule
    {
        std::unique_ptr<ModuleModel> module;
        ChainGuard::Epoch tag;
    };
    struct RetiredList
    {
        std::unique_ptr<const ModuleList> list;
        ChainGuard::Epoch tag;
    };
    enum class Placement
    {
        append,
        insert,
        replace
    };

    static const FloorModel* lineOf (const ModuleModel& container, int line);
    FloorModel* resolve (int id) const;
    // The kind a stored element names (empty when it names none).
    static juce::String storedModuleName (const juce::XmlElement& filter);
    // A module made, configured, read from `filter` and prepared for this
    // floor, by stored name or by id; nullptr when this floor cannot hold it.
    std::unique_ptr<ModuleModel> makeModule (ModuleId moduleId, bool byName, const juce::XmlElement* filter,
                                             juce::ActionListener* listener);
    ModuleModel* createInto (int id, Placement placement, int column, ModuleId moduleId, bool byName,
                             const juce::XmlElement* filter, juce::ActionListener* listener);
    void placeModule (std::unique_ptr<ModuleModel> module, int column);
    void publish();
    void scheduleTrash();
    void freeUnreachable();
    void toTrash (std::unique_ptr<ModuleModel> module);
    void arrangeLine (FloorModel& line, int channels) const;
    bool isValidColumn (int column) const noexcept { return column >= 0 && column < (int) modules.size(); }

    std::vector<std::unique_ptr<ModuleModel>> modules;
    std::vector<FloorModel*> floorTable;
    std::atomic<const ModuleList*> published { nullptr };
    std::vector<RetiredList> retiredLists;
    std::vector<RetiredModule> trash;
    std::atomic<int> floorId { 0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<float> tempo { 120.0f };
    std::atomic<int> numInputs { 1 };
    std::atomic<int> numOutputs { 1 };
    ModuleFactory factory;

    JUCE_DECLARE_NON_COPYABLE (FloorModel)
};

// A line of a container module.
class ContainerFloorModel : public FloorModel
{
public:
    ContainerFloorModel() { name = "ContainerFloorModel"; }
    bool acceptsContainers() const override { return false; }
};
