#include "Processor/Floor/FloorModel.h"
#include "Processor/Floor/FloorNumbering.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"

#include <algorithm>
#include <utility>

FloorModel::ModuleList::ModuleList (const std::vector<std::unique_ptr<ModuleModel>>& owners)
    : size ((int) owners.size()),
      items (new ModuleModel*[owners.size() + 1])
{
    for (size_t i = 0; i < owners.size(); ++i)
        items[i] = owners[i].get();
}

FloorModel::FloorModel()
{
    name = "FloorModel";
    published.store (new ModuleList (modules));
    floorTable.push_back (this);
}

FloorModel::~FloorModel()
{
    stopTimer();
    trash.clear();
    while (! modules.empty())
        modules.pop_back(); // last first
    retiredLists.clear();
    delete published.exchange (nullptr);
}

const FloorModel* FloorModel::lineOf (const ModuleModel& container, int line)
{
    if (auto* c = dynamic_cast<const ModuleContainerModel*> (&container))
        return c->getLine (line);
    return nullptr;
}

//==============================================================================
void FloorModel::setSampleRate (float rate)
{
    DspBase::setSampleRate (rate);
    forEachModule ([rate] (ModuleModel& m) { m.setSampleRate (rate); });
}

void FloorModel::reset()
{
    forEachModule ([] (ModuleModel& m) { m.reset(); });
}

void FloorModel::clearState()
{
    forEachModule ([] (ModuleModel& m) { m.clearState(); });
}

void FloorModel::clear()
{
    forEachModule ([] (ModuleModel& m) { m.clear(); });
}

void FloorModel::initialise()
{
    forEachModule ([] (ModuleModel& m) { m.initialise(); });
}

void FloorModel::update()
{
    forEachModule ([] (ModuleModel& m) { m.update(); });
}

void FloorModel::prepare()
{
    forEachModule ([] (ModuleModel& m) { m.prepare(); });
}

void FloorModel::setBlockSize (int numSamples, bool reallocate)
{
    blockSize.store (numSamples, std::memory_order_relaxed);
    forEachModule ([numSamples, reallocate] (ModuleModel& m) { m.setBlockSize (numSamples, reallocate); });
}

void FloorModel::setTempo (float beatsPerMinute)
{
    tempo.store (beatsPerMinute, std::memory_order_relaxed);
    forEachModule ([beatsPerMinute] (ModuleModel& m) { m.setTempo (beatsPerMinute); });
}

int FloorModel::getNumModules() const
{
    ChainGuard::ReadScope scope;
    return published.load()->size;
}

void FloorModel::process (float* left, float* right, int numSamples)
{
    ChainGuard::ReadScope scope;
    const ModuleList* list = published.load();
    for (int i = 0; i < list->size; ++i)
        list->items[i]->process (left, right, numSamples);
}

//==============================================================================
FloorModel* FloorModel::resolve (int id) const
{
    if (id == getFloorId())
        return const_cast<FloorModel*> (this);
    if (id < 0 || id >= (int) floorTable.size())
        return nullptr;
    FloorModel* floor = floorTable[(size_t) id];
    // Only a floor that really carries the id takes the call; a line's table
    // holds nothing but the line itself.
    return floor != nullptr && floor != this && floor->getFloorId() == id ? floor : nullptr;
}

FloorModel* FloorModel::getFloor (int id) const
{
    return id >= 0 && id < (int) floorTable.size() ? floorTable[(size_t) id] : nullptr;
}

ModuleModel* FloorModel::getModule (int index) const
{
    return isValidColumn (index) ? modules[(size_t) index].get() : nullptr;
}

ModuleModel* FloorModel::getModule (int id, int index) const
{
    if (FloorModel* floor = resolve (id))
        return floor->getModule (index);
    return nullptr;
}

void FloorModel::publish()
{
    const ModuleList* old = published.exchange (new ModuleList (modules));
    retiredLists.push_back ({ std::unique_ptr<const ModuleList> (old), ChainGuard::retireTag() });
    scheduleTrash();
}

void FloorModel::scheduleTrash()
{
    // A running timer is left to tick: restarted by every edit, it would never
    // come round while loads follow each other faster than its interval (a
    // host restoring states, presets stepped by MIDI), and the trash would
    // only grow. What keeps a module alive while a block may use it is the
    // epoch, not the interval.
    if (! isTimerRunning())
        startTimer (trashIntervalMs);
}

void FloorModel::toTrash (std::unique_ptr<ModuleModel> module)
{
    // Called after the list without the module has been published.
    trash.push_back ({ std::move (module), ChainGuard::retireTag() });
}

void FloorModel::placeModule (std::unique_ptr<ModuleModel> module, int column)
{
    if (column < 0 || column > (int) modules.size())
        modules.push_back (std::move (module));
    else
        modules.insert (modules.begin() + column, std::move (module));
}

//==============================================================================
juce::String FloorModel::storedModuleName (const juce::XmlElement& filter)
{
    juce::String moduleName;
    if (filter.hasTagName ("FILTER"))
        for (auto* child : filter.getChildWithTagNameIterator ("MODULEDESC"))
            moduleName = ModuleXml::attributeAt (*child, 0);
    return moduleName;
}

std::unique_ptr<ModuleModel> FloorModel::makeModule (ModuleId moduleId, bool byName, const juce::XmlElement* filter,
                                                     juce::ActionListener* listener)
{
    std::unique_ptr<ModuleModel> module;
    if (byName)
    {
        const juce::String moduleName = filter != nullptr ? storedModuleName (*filter) : juce::String();
        const ModuleId found = factory.idForName (moduleName);
        if (found < 0 || ! LoadScope::takeOne())
            module = std::make_unique<ModuleFxNotAvailableModel> (moduleName);
        else
            module = factory.create (found);
    }
    else
    {
        module = factory.create (moduleId);
    }

    if (module == nullptr || (module->isContainer() && ! acceptsContainers()))
        return nullptr;

    if (auto* container = dynamic_cast<ModuleContainerModel*> (module.get()))
        for (int line = 0; line < container->getNumLines(); ++line)
            container->getLine (line)->setModuleFactory (factory);

    if (listener != nullptr)
        module->addActionListener (listener);

    module->reset();
    module->setSampleRate (getSampleRate());
    module->setBlockSize (getBlockSize(), true);
    module->setTempo (getTempo());
    if (filter != nullptr)
        module->readFilterXml (*filter, listener);
    module->prepare();
    return module;
}

ModuleModel* FloorModel::createInto (int id, Placement placement, int column, ModuleId moduleId, bool byName,
                                     const juce::XmlElement* filter, juce::ActionListener* listener)
{
    FloorModel* target = resolve (id);
    if (target == nullptr)
        return nullptr;

    ModuleModel* created = nullptr;
    if (target != this)
    {
        created = target->createInto (id, placement, column, moduleId, byName, filter, listener);
        rebuildFloorTable();
        return created;
    }

    auto module = makeModule (moduleId, byName, filter, listener);
    if (module == nullptr)
    {
        rebuildFloorTable();
        return nullptr;
    }

    std::unique_ptr<ModuleModel> replaced;
    if (placement == Placement::replace && isValidColumn (column))
    {
        replaced = std::move (modules[(size_t) column]);
        modules.erase (modules.begin() + column);
    }

    created = module.get();
    placeModule (std::move (module), placement == Placement::append ? -1 : column);
    publish();

    if (placement == Placement::replace)
    {
        if (replaced != nullptr)
            toTrash (std::move (replaced));
        scheduleTrash();
    }

    rebuildFloorTable();
    return created;
}

ModuleModel* FloorModel::addModuleFromXml (int id, const juce::XmlElement& filter, juce::ActionListener* listener)
{
    return createInto (id, Placement::append, -1, -1, true, &filter, listener);
}

ModuleModel* FloorModel::addModule (int id, ModuleId moduleId, juce::ActionListener* listener)
{
    return createInto (id, Placement::append, -1, moduleId, false, nullptr, listener);
}

ModuleModel* FloorModel::insertModuleFromXml (int id, int column, ModuleId moduleId, const juce::XmlElement& filter,
                                              juce::ActionListener* listener)
{
    return createInto (id, Placement::insert, column, moduleId, false, &filter, listener);
}

ModuleModel* FloorModel::insertModule (int id, int column, ModuleId moduleId, juce::ActionListener* listener)
{
    return createInto (id, Placement::insert, column, moduleId, false, nullptr, listener);
}

ModuleModel* FloorModel::replaceModuleFromXml (int id, int column, ModuleId moduleId, const juce::XmlElement& filter,
                                               juce::ActionListener* listener)
{
    return createInto (id, Placement::replace, column, moduleId, false, &filter, listener);
}

ModuleModel* FloorModel::replaceModule (int id, int column, ModuleId moduleId, juce::ActionListener* listener)
{
    return createInto (id, Placement::replace, column, moduleId, false, nullptr, listener);
}

void FloorModel::insertModuleObject (int id, int column, std::unique_ptr<ModuleModel> module)
{
    if (module == nullptr)
        return;

    // A module that finds no place may have just left a published chain, so
    // it waits in the trash like a removed one rather than dying here.
    FloorModel* target = resolve (id);
    if (target != nullptr && target != this)
        target->insertModuleObject (id, column, std::move (module));
    else if (target == this && (! module->isContainer() || acceptsContainers()))
    {
        placeModule (std::move (module), column);
        publish();
    }
    else
    {
        toTrash (std::move (module));
        scheduleTrash();
    }
    rebuildFloorTable();
}

std::unique_ptr<ModuleModel> FloorModel::removeModule (int id, int column, bool deleteLater)
{
    FloorModel* target = resolve (id);
    if (target == nullptr)
        return nullptr;

    std::unique_ptr<ModuleModel> taken;
    if (target != this)
    {
        taken = target->removeModule (id, column, deleteLater);
    }
    else if (isValidColumn (column))
    {
        taken = std::move (modules[(size_t) column]);
        modules.erase (modules.begin() + column);
        publish();
        if (deleteLater)
        {
            toTrash (std::move (taken));
            scheduleTrash();
        }
    }
    rebuildFloorTable();
    return taken;
}

void FloorModel::moveModule (int fromId, int fromColumn, int toId, int toColumn)
{
    const int own = getFloorId();

    if (fromId == own && toId == own)
    {
        if (isValidColumn (fromColumn))
        {
            int to = fromColumn >= toColumn ? toColumn : toColumn - 1;
            to = juce::jlimit (0, (int) modules.size() - 1, to);
            if (to != fromColumn)
            {
                auto module = std::move (modules[(size_t) fromColumn]);
                modules.erase (modules.begin() + fromColumn);
                modules.insert (modules.begin() + to, std::move (module));
                publish();
            }
        }
    }
    else if (fromId == toId)
    {
        if (FloorModel* floor = resolve (fromId))
            floor->moveModule (fromId, fromColumn, toId, toColumn);
    }
    else
    {
        FloorModel* from = resolve (fromId);
        FloorModel* to = resolve (toId);
        ModuleModel* module = from != nullptr ? from->getModule (fromColumn) : nullptr;
        const bool refused = module == nullptr || to == nullptr || (module->isContainer() && ! to->acceptsContainers())
                             || to == lineOf (*module, 0) || to == lineOf (*module, 1);
        if (! refused)
        {
            // One owner at a time: the source publishes its list without the
            // module first, then the target with it, so a block in between
            // may miss the module once but never runs it twice.
            auto taken = from->removeModule (fromId, fromColumn, false);
            to->insertModuleObject (toId, toColumn, std::move (taken));
        }
    }

    rebuildFloorTable();
}

void FloorModel::clearModules (int id)
{
    FloorModel* target = resolve (id);
    if (target == nullptr)
        return;

    if (target != this)
    {
        target->clearModules (id);
    }
    else
    {
        std::vector<std::unique_ptr<ModuleModel>> taken;
        taken.swap (modules);
        publish();
        for (auto& module : taken)
            toTrash (std::move (module));
        scheduleTrash();
    }
    rebuildFloorTable();
}

void FloorModel::rebuildFloorTable()
{
    floorTable.clear();
    floorTable.push_back (this);

    const int own = getFloorId();
    int next = 1;
    for (size_t i = 0; i < modules.size(); ++i)
    {
        ModuleModel& module = *modules[i];
        module.setFloorId (own);
        module.setColumnId ((int) i);
        if (auto* container = dynamic_cast<ModuleContainerModel*> (&module))
            next = FloorNumbering::addContainerLines (floorTable, next, [container] (int line) { return container->getLine (line); });
    }
}

void FloorModel::setFloorId (int id)
{
    floorId.store (id, std::memory_order_relaxed);
    for (auto& module : modules)
        module->setFloorId (id);
}

//==============================================================================
void FloorModel::arrangeLine (FloorModel& line, int channels) const
{
    line.setNumInputs (channels);
    int c = channels;
    line.forEachModule ([&c] (ModuleModel& m) {
        m.setNumInputsUsed (c);
        c = m.getNumOutputsUsed();
    });
    line.setNumOutputs (c);
}

void FloorModel::arrangeChannels()
{
    int c = getNumInputs();
    forEachModule ([this, &c] (ModuleModel& module) {
        module.setNumInputsUsed (c);
        if (auto* container = dynamic_cast<ModuleContainerModel*> (&module))
        {
            FloorModel& line0 = *container->getLine (0);
            FloorModel& line1 = *container->getLine (1);
            if (container->getType() <= ModuleContainerModel::serial)
            {
                arrangeLine (line0, c);
                arrangeLine (line1, line0.getNumOutputs());
                c = line1.getNumOutputs();
            }
            else
            {
                arrangeLine (line0, c);
                arrangeLine (line1, c);
                c = juce::jmax (line0.getNumOutputs(), line1.getNumOutputs());
            }
            container->setNumOutputsUsed (c);
        }
        c = module.getNumOutputsUsed();
    });
    setNumOutputs (c);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> FloorModel::createFloorXml (int lineId) const
{
    auto floor = std::make_unique<juce::XmlElement> ("FLOOR");
    floor->setAttribute ("lineId", lineId);
    for (auto& module : modules)
        if (auto filter = module->createFilterXml())
            floor->addChildElement (filter.release());
    return floor;
}

namespace
{
    thread_local FloorModel::LoadScope* currentLoad = nullptr;
    thread_local int modulesKeptAside = 0;
    thread_local int entriesSkipped = 0;
}

FloorModel::LoadScope::LoadScope() : outer (currentLoad)
{
    if (outer == nullptr)
        currentLoad = this;
}

FloorModel::LoadScope::~LoadScope()
{
    if (currentLoad == this)
        currentLoad = outer;
}

bool FloorModel::LoadScope::takeOne()
{
    if (currentLoad == nullptr)
        return true;
    if (currentLoad->built >= maxModulesPerLoad)
    {
        ++modulesKeptAside;
        return false;
    }
    ++currentLoad->built;
    return true;
}

int FloorModel::takeModulesKeptAside()
{
    return std::exchange (modulesKeptAside, 0);
}

int FloorModel::takeEntriesSkipped()
{
    return std::exchange (entriesSkipped, 0);
}

void FloorModel::readFloorXml (const juce::XmlElement& floor, juce::ActionListener* listener)
{
    const LoadScope load;

    // Every module is made first and the chain published once with all of
    // them: a block sees the floor before or after the load, never halfway,
    // and a load of n modules costs n, not a list and a table per module.
    std::vector<std::unique_ptr<ModuleModel>> read;
    for (auto* child : floor.getChildIterator())
    {
        // A stray text between the modules is no module. Nor is an element
        // that names no module kind: a placeholder for it would show an empty
        // panel and silence the chain, so it is left out and counted for the
        // load's report.
        if (child->isTextElement())
            continue;
        if (storedModuleName (*child).isEmpty())
        {
            ++entriesSkipped;
            continue;
        }
        if (auto module = makeModule (-1, true, child, listener))
            read.push_back (std::move (module));
    }

    if (! read.empty())
    {
        modules.reserve (modules.size() + read.size());
        for (auto& module : read)
            modules.push_back (std::move (module));
        publish();
    }
    rebuildFloorTable();

    // A load replaces a floor cleared just before it, and the processor
    // suspends its blocks while it loads: by now no block is likely to hold
    // the old modules, which can go at once instead of piling up until the
    // next tick when loads come quickly.
    freeUnreachable();
}

//==============================================================================
void FloorModel::freeUnreachable()
{
    // Two steps of the epoch let everything retired before now become free
    // when no block is running across the call.
    ChainGuard::tryAdvance();
    ChainGuard::tryAdvance();

    retiredLists.erase (std::remove_if (retiredLists.begin(), retiredLists.end(),
                                        [] (const RetiredList& r) { return ChainGuard::isReclaimable (r.tag); }),
                        retiredLists.end());

    // Every module no block can reach any more goes now: a floor replaced
    // several times between two ticks (presets stepped by MIDI, a host
    // restoring states) must not wait a tick per module. The tags only grow
    // along the trash, so what is free is a prefix, deleted oldest first.
    const auto reachable = std::find_if (trash.begin(), trash.end(),
                                         [] (const RetiredModule& r) { return ! ChainGuard::isReclaimable (r.tag); });
    for (auto it = trash.begin(); it != reachable; ++it)
        it->module.reset();
    trash.erase (trash.begin(), reachable);
}

void FloorModel::timerCallback()
{
    freeUnreachable();
    if (trash.empty() && retiredLists.empty())
        stopTimer();
}
