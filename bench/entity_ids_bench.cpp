// Creating a level's worth of entities once the id counter is spent (every level after the
// first 9999 entities of a run), where each new entity takes the lowest id that no live entity
// holds; and destroying them all again, as a level's unload does. The entities are named and
// registered as a level file's objects are. Both should grow as n log n with the number of
// entities: the time per entity stays nearly flat from 8,192 to 131,072 entities, and the fit
// to n log n has a small RMS (a cost that walks every live entity or name per entity grows
// with the count instead).
#include <benchmark/benchmark.h>

#include <string>

#include "core/entity/EntityManager.h"

namespace {

EntityManager& spentManager() {
    EntityManager& entities = EntityManager::getInstance();
    while (entities.nextEntityId() < EntityManager::idLimit - 1) entities.createEntity();
    entities.destroyAllEntities();
    return entities;
}

void createLevel(EntityManager& entities, int count) {
    for (int i = 0; i < count; ++i) {
        Entity* entity = entities.createEntity();
        entity->name = "obj_" + std::to_string(i);
        entities.registerName(entity);
    }
}

void createPastTheIdLimit(benchmark::State& state) {
    EntityManager& entities = spentManager();
    const int count = int(state.range(0));
    for (auto _ : state) {
        createLevel(entities, count);
        state.PauseTiming();
        entities.destroyAllEntities();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.counters["per_entity"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}

void destroyALevel(benchmark::State& state) {
    EntityManager& entities = spentManager();
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        createLevel(entities, count);
        state.ResumeTiming();
        entities.destroyAllEntities();
    }
    state.SetComplexityN(count);
    state.counters["per_entity"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(createPastTheIdLimit)
    ->RangeMultiplier(2)
    ->Range(8192, 131072)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(destroyALevel)->RangeMultiplier(2)->Range(8192, 131072)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
