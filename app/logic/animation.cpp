#include "animation.h"

bool is_awake(std::int64_t wakeup_time, std::int64_t sleep_time, std::int64_t m)
{
    return wakeup_time <= m && m <= sleep_time;
}

namespace {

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

const SpriteFile sprite_files[27] = {
    {"image/anime/anime3_2_4.png", "anime_m"},
    {"image/anime/anime3_2_4_sunti.png", "anime_sunti"},
    {"image/anime/anime3_2_4_se.png", "anime_se"},
    {"image/anime/anime3_2_4_te.png", "anime_te"},
    {"image/anime/anime3_2_4_se_f.png", "anime_se_f"},
    {"image/anime/anime3_2_4_f.png", "anime_f"},
    {"image/anime/anime3_2_4_me.png", "anime_me"},
    {"image/anime/anime3_2_4_me_Ruete.png", "anime_me_Ruete"},
    {"image/anime/anime3_2_4_me_uete_ho.png", "anime_me_uete_ho"},
    {"image/anime/anime3_2_4_me_ho.png", "anime_me_ho"},
    {"image/anime/anime4_1_3_ni1.png", "anime_ni1"},
    {"image/anime/anime4_1_3_ni2.png", "anime_ni2"},
    {"image/anime/anime4_1_3_ni3.png", "anime_ni3"},
    {"image/anime/anime4_1_3_ni4.png", "anime_ni4"},
    {"image/anime/anime4_1_3_ni5.png", "anime_ni5"},
    {"image/anime/anime4_1_3_ni6.png", "anime_ni6"},
    {"image/anime/anime4_1_3_ni7.png", "anime_ni7"},
    {"image/anime/anime4_1_3_ni8.png", "anime_ni8"},
    {"image/anime/anime4_1_3_ni9.png", "anime_ni9"},
    {"image/anime/anime4_1_3_ni10.png", "anime_ni10"},
    {"image/anime/anime4_1_3_ni11.png", "anime_ni11"},
    {"image/anime/anime4_1_3_ni12.png", "anime_ni12"},
    {"image/anime/anime4_1_3_ni13.png", "anime_ni13"},
    {"image/anime/anime4_1_3_ni14.png", "anime_ni14"},
    {"image/anime/anime4_1_3_ni14_z1.png", "anime_ni14_z1"},
    {"image/anime/anime4_1_3_ni14_z2.png", "anime_ni14_z2"},
    {"image/anime/anime4_1_3_ni14_z3.png", "anime_ni14_z3"},
};

int sprite_of(int animation_flg1)
{
    // Loading order: 0, 1, 2, 3, 5, 4, 7, 6 and 8, 9 and 11, 10, then 20 to 36.
    switch (animation_flg1) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    case 4: return 5;
    case 7: return 6;
    case 6: case 8: return 7;
    case 9: case 11: return 8;
    case 10: return 9;
    default:
        if (animation_flg1 >= 20 && animation_flg1 <= 36) return 10 + (animation_flg1 - 20);
        return 0;
    }
}
