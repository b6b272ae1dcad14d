// The character: a random state machine with an awake and a sleeping repertoire,
// advanced once per animation tick, and the sprite each state shows.
#pragma once

#include <cstdint>
#include <random>

// Where the ticks get their numbers: the program draws from a seeded engine, tests
// script the draws.
struct RandomSource {
    virtual ~RandomSource() = default;
    virtual int uniform(int lo, int hi) = 0;  // inclusive on both ends
};

struct EngineRandom : RandomSource {
    std::mt19937 engine;
    explicit EngineRandom(std::uint32_t seed) : engine(seed) {}
    int uniform(int lo, int hi) override { return std::uniform_int_distribution<int>(lo, hi)(engine); }
};

// Both bounds inclusive and nothing wrapped: a bedtime past midnight is 1440 later.
bool is_awake(std::int64_t wakeup_time, std::int64_t sleep_time, std::int64_t m);

int animation_tick(int animation_flg1, bool awake, RandomSource& random);

// The sprites in loading order (sprite_table, made from assets/art/sprites.txt);
// sprite_of gives the index in it of the sprite a state shows.
#include "sprite_table.h"

int sprite_of(int animation_flg1);
