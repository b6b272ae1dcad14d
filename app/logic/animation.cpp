#include "animation.h"

bool is_awake(std::int64_t wakeup_time, std::int64_t sleep_time, std::int64_t m)
{
    return wakeup_time <= m && m <= sleep_time;
}

namespace {

using Draw = AnimationRule::Draw;

constexpr AnimationRule fixed(int to) { return {Draw::none, 0, 0, 1, {{0, to}}}; }

// randam1 (spelled so throughout, after the first draw of a tick) picks the next
// idle pose: 0 a stretch, 1 sitting down, 2 to 10 a glance, 11 the book, else idle.
constexpr AnimationRule random_choice = {Draw::first, 0, 19, 5, {{0, 2}, {1, 3}, {10, 1}, {11, 6}, {19, 0}}};

// The awake repertoire, states 0 to 11.
constexpr AnimationRule awake_rules[] = {
    random_choice,                                            // 0 idle
    random_choice,                                            // 1 a glance
    fixed(0),                                                 // 2 the stretch
    {Draw::own, 0, 5, 2, {{0, 4}, {5, 0}}},                   // 3 sitting down
    {Draw::own, 0, 10, 3, {{3, 5}, {4, 3}, {10, 4}}},         // 4
    fixed(4),                                                 // 5
    fixed(7),                                                 // 6 the book
    {Draw::own, 0, 20, 4, {{2, 8}, {18, 7}, {19, 9}, {20, 7}}},   // 7
    fixed(0),                                                 // 8
    fixed(10),                                                // 9
    {Draw::own, 0, 5, 2, {{0, 11}, {5, 10}}},                 // 10
    fixed(7),                                                 // 11
};
constexpr int awake_states = static_cast<int>(sizeof awake_rules / sizeof awake_rules[0]);

// The sleeping repertoire: a chain 20 to 33, each step one draw in eleven, then the
// loop 33 to 36 until morning.
constexpr int chain_start = 20, loop_start = 33, loop_end = 36;

int step(const AnimationRule& rule, int value)
{
    for (int i = 0; i < rule.count; ++i)
        if (value <= rule.ways[i].up_to) return rule.ways[i].to;
    return rule.ways[rule.count - 1].to;   // not reached: the last way ends at hi
}

}  // namespace

AnimationRule animation_rule(int animation_flg1, bool awake)
{
    const int s = animation_flg1;
    if (awake) return s >= 0 && s < awake_states ? awake_rules[s] : random_choice;
    if (s >= chain_start && s < loop_start) return {Draw::own, 0, 10, 2, {{0, s + 1}, {10, s}}};
    if (s >= loop_start && s <= loop_end) return fixed(s == loop_end ? loop_start : s + 1);
    return fixed(chain_start);   // any awake state starts the chain afresh
}

int animation_tick(int animation_flg1, bool awake, RandomSource& random)
{
    // The first draw is made on every awake tick, also where the state ignores it,
    // so the generator always moves on.
    const int randam1 = awake ? random.uniform(0, 19) : 0;
    const AnimationRule rule = animation_rule(animation_flg1, awake);
    switch (rule.draw) {
    case Draw::first: return step(rule, randam1);
    case Draw::own: return step(rule, random.uniform(rule.lo, rule.hi));
    case Draw::none: break;
    }
    return step(rule, rule.lo);
}

namespace {

constexpr int highest_state = 36;

// Every state's sprite, from the table; a state no sprite names shows the first.
struct SpriteOfState {
    int sprite[highest_state + 1] = {};
    constexpr SpriteOfState()
    {
        for (int i = 0; i < sprite_count; ++i)
            for (int state : sprite_table[i].states)
                if (state >= 0 && state <= highest_state) sprite[state] = i;
    }
};

constexpr SpriteOfState sprite_of_state;

}  // namespace

int sprite_of(int animation_flg1)
{
    if (animation_flg1 < 0 || animation_flg1 > highest_state) return 0;
    return sprite_of_state.sprite[animation_flg1];
}
