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

// The state machine as data: at a tick, a state's rule in the repertoire of the tick
// gives the state after by a draw. The deciding draw is uniform over [lo, hi], and the
// first way whose up_to the draw does not pass is taken, so the ways share the range
// out between them. Every awake tick first draws randam1 from 0..19, whatever the
// state; a rule decides by that draw (first), by a second draw of its own (own; on a
// sleeping tick the only draw), or takes its one way with no draw (none).
struct AnimationWay {
    int up_to;   // the highest draw that takes this way
    int to;      // the state after
};
struct AnimationRule {
    enum class Draw { none, first, own } draw = Draw::none;
    int lo = 0, hi = 0;   // the deciding draw's range; 0..0 for none
    int count = 0;        // ways in use
    AnimationWay ways[5] = {};
};

// The rule of a state on an awake or a sleeping tick. A state of the other repertoire
// takes that repertoire's way in: the random choice when awake, the start of the
// chain (20) when asleep.
AnimationRule animation_rule(int animation_flg1, bool awake);

int animation_tick(int animation_flg1, bool awake, RandomSource& random);

// The sprites in loading order (sprite_table, made from assets/art/sprites.txt);
// sprite_of gives the index in it of the sprite a state shows.
#include "sprite_table.h"

int sprite_of(int animation_flg1);
