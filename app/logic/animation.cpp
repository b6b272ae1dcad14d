#include "animation.h"

bool is_awake(std::int64_t wakeup_time, std::int64_t sleep_time, std::int64_t m)
{
    return wakeup_time <= m && m <= sleep_time;
}

namespace {

// randam1 (spelled so throughout, after the first draw of a tick) picks the next
// idle pose: 0 a stretch, 1 sitting down, 2 to 10 a glance, 11 the book, else idle.
int random_choice(int randam1)
{
    if (randam1 == 0) return 2;
    if (randam1 == 1) return 3;
    if (randam1 <= 10) return 1;
    if (randam1 == 11) return 6;
    return 0;
}

int awake_tick(int state, RandomSource& random)
{
    // The first draw is made on every awake tick, also where the state ignores it,
    // so the generator always moves on.
    const int randam1 = random.uniform(0, 19);
    switch (state) {
    case 2: return 0;
    case 3: return random.uniform(0, 5) == 0 ? 4 : 0;
    case 4: {
        const int randam2 = random.uniform(0, 10);
        if (randam2 <= 3) return 5;
        if (randam2 == 4) return 3;
        return 4;
    }
    case 5: return 4;
    case 6: return 7;
    case 7: {
        const int randam2 = random.uniform(0, 20);
        if (randam2 <= 2) return 8;
        if (randam2 == 19) return 9;
        return 7;
    }
    case 8: return 0;
    case 9: return 10;
    case 10: return random.uniform(0, 5) == 0 ? 11 : 10;
    case 11: return 7;
    default: return random_choice(randam1);  // 0, 1 and every sleeping state
    }
}

int sleeping_tick(int state, RandomSource& random)
{
    if (state >= 20 && state <= 32) return random.uniform(0, 10) == 0 ? state + 1 : state;
    switch (state) {
    case 33: return 34;
    case 34: return 35;
    case 35: return 36;
    case 36: return 33;
    default: return 20;  // any awake state starts the chain afresh
    }
}

}  // namespace

int animation_tick(int animation_flg1, bool awake, RandomSource& random)
{
    return awake ? awake_tick(animation_flg1, random) : sleeping_tick(animation_flg1, random);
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
