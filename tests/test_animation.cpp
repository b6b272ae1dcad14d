#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/logic/animation.h"
#include "scripted_random.h"

namespace {

// The machine's rules written once as data: for a state, the range of its second draw
// (none when 0..-1) and the next state for every value of the deciding draw.
struct Rule {
    int lo, hi;
    std::map<int, int> next;   // by the deciding draw's value
};

int choice(int randam1)
{
    if (randam1 == 0) return 2;
    if (randam1 == 1) return 3;
    if (randam1 <= 10) return 1;
    if (randam1 == 11) return 6;
    return 0;
}

std::map<int, Rule> awake_rules()
{
    std::map<int, Rule> r;
    auto fixed = [](int to) { return Rule{0, -1, {{-1, to}}}; };
    auto ranged = [](int lo, int hi, auto f) {
        Rule rule{lo, hi, {}};
        for (int v = lo; v <= hi; ++v) rule.next[v] = f(v);
        return rule;
    };
    r[2] = fixed(0);
    r[3] = ranged(0, 5, [](int v) { return v == 0 ? 4 : 0; });
    r[4] = ranged(0, 10, [](int v) { return v <= 3 ? 5 : v == 4 ? 3 : 4; });
    r[5] = fixed(4);
    r[6] = fixed(7);
    r[7] = ranged(0, 20, [](int v) { return v <= 2 ? 8 : v == 19 ? 9 : 7; });
    r[8] = fixed(0);
    r[9] = fixed(10);
    r[10] = ranged(0, 5, [](int v) { return v == 0 ? 11 : 10; });
    r[11] = fixed(7);
    return r;
}

std::vector<int> all_states()
{
    std::vector<int> s;
    for (int i = 0; i <= 11; ++i) s.push_back(i);
    for (int i = 20; i <= 36; ++i) s.push_back(i);
    return s;
}

}  // namespace

TEST(Animation, AwakeTransitionsForEveryStateAndDraw)
{
    const auto rules = awake_rules();
    for (int state : all_states()) {
        for (int randam1 = 0; randam1 <= 19; ++randam1) {
            auto rule = rules.find(state);
            if (rule == rules.end()) {   // 0, 1 and the sleeping states take the random choice
                ScriptedRandom random;
                random.script = {randam1};
                EXPECT_EQ(animation_tick(state, true, random), choice(randam1)) << state << " " << randam1;
                EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>{{0, 19}}));
                continue;
            }
            if (rule->second.lo > rule->second.hi) {
                ScriptedRandom random;
                random.script = {randam1};
                EXPECT_EQ(animation_tick(state, true, random), rule->second.next.at(-1)) << state;
                EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>{{0, 19}}));
                continue;
            }
            for (auto [randam2, to] : rule->second.next) {
                ScriptedRandom random;
                random.script = {randam1, randam2};
                EXPECT_EQ(animation_tick(state, true, random), to) << state << " " << randam2;
                EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>{{0, 19}, {rule->second.lo, rule->second.hi}}));
            }
        }
    }
}

TEST(Animation, SleepingTransitionsForEveryStateAndDraw)
{
    for (int state : all_states()) {
        if (state >= 20 && state <= 32) {
            for (int draw = 0; draw <= 10; ++draw) {
                ScriptedRandom random;
                random.script = {draw};
                EXPECT_EQ(animation_tick(state, false, random), draw == 0 ? state + 1 : state);
                EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>{{0, 10}}));
            }
            continue;
        }
        const std::map<int, int> loop = {{33, 34}, {34, 35}, {35, 36}, {36, 33}};
        ScriptedRandom random;
        EXPECT_EQ(animation_tick(state, false, random), loop.count(state) ? loop.at(state) : 20) << state;
        EXPECT_TRUE(random.asked.empty()) << state;
    }
}

TEST(Animation, LongAwakeRunMatchesTheExpectedShares)
{
    // Stationary shares out of 553. With a million ticks the standard error of a share is
    // below 0.05 %, so a bound of 0.5 % holds with overwhelming odds, while any wrong
    // table entry moves some share by far more.
    const std::map<int, int> share = {{0, 165}, {1, 135}, {7, 105}, {4, 33}, {10, 30}, {3, 18},
                                      {2, 15},  {6, 15},  {8, 15},  {5, 12}, {9, 5},   {11, 5}};
    EngineRandom random(7);
    std::map<int, long> seen;
    int state = 0;
    const long ticks = 1000000;
    for (long i = 0; i < ticks; ++i) {
        state = animation_tick(state, true, random);
        ++seen[state];
    }
    for (auto [s, n] : share) EXPECT_NEAR(seen[s] / double(ticks), n / 553.0, 0.005) << "state " << s;
    long total = 0;
    for (auto [s, n] : seen) total += n;
    EXPECT_EQ(total, ticks);
    EXPECT_EQ(seen.size(), share.size());
}

TEST(Animation, AwakeWindow)
{
    struct Case { std::int64_t wake, sleep; int h, m; bool awake; };
    const Case cases[] = {
        {420, 1380, 6, 59, false}, {420, 1380, 7, 0, true}, {420, 1380, 23, 0, true}, {420, 1380, 23, 1, false},
        {420, 1500, 23, 59, true}, {420, 1500, 0, 0, false}, {420, 1500, 0, 59, false}, {420, 1500, 7, 0, true},
        {0, 0, 0, 0, true},        {0, 0, 0, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_awake(c.wake, c.sleep, c.h * 60 + c.m), c.awake) << c.wake << "/" << c.sleep << " " << c.h << ":" << c.m;
    for (int m = 0; m < 1440; ++m) {
        EXPECT_FALSE(is_awake(420, 0, m));
        EXPECT_FALSE(is_awake(420, 60, m));
    }
}

TEST(Animation, EveryStateShowsASpriteOfTheTableAndEverySpriteIsShown)
{
    std::set<int> used;
    for (int state : all_states()) {
        const int image = sprite_of(state);
        ASSERT_GE(image, 0);
        ASSERT_LT(image, sprite_count);
        used.insert(image);
    }
    EXPECT_EQ(sprite_count, 27);
    EXPECT_EQ(used.size(), 27u);
    EXPECT_EQ(sprite_of(6), sprite_of(8));
    EXPECT_EQ(sprite_of(9), sprite_of(11));
    EXPECT_STREQ(sprite_table[sprite_of(20)].path, "image/anime/anime4_1_3_ni1.png");
    EXPECT_STREQ(sprite_table[sprite_of(4)].path, "image/anime/anime3_2_4_f.png");
    EXPECT_STREQ(sprite_table[sprite_of(5)].path, "image/anime/anime3_2_4_se_f.png");
    EXPECT_STREQ(sprite_table[sprite_of(36)].path, "image/anime/anime4_1_3_ni14_z3.png");
}
