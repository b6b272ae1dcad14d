/*
 * Checks the animation state machine both by reading its rules and by running its ticks. odds()
 * turns one rule into the probability of each next state, and the tests of reachability, shares
 * and the sleeping chain build on it without drawing a number. Scripted draws then tie
 * animation_tick to the same rules value by value, and a long random run confirms the shares. The
 * closing tests cover the waking hours and the picture shown for each state.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/logic/animation.h"
#include "scripted_random.h"

namespace {

using Draw = AnimationRule::Draw;

// The states that occur, and some that never should, which the machine must still take.
std::vector<int> all_states()
{
    std::vector<int> s;
    for (int i = 0; i <= 11; ++i) s.push_back(i);
    for (int i = 20; i <= 36; ++i) s.push_back(i);
    return s;
}

// The neighbours of both ranges: -1 and 12 around the awake states, 19 and 37 around the sleeping
// ones. Only the draw-by-draw test takes them.
const std::vector<int> strays = {-1, 12, 19, 37};

// Each state after a tick with its odds, from the table.
std::map<int, double> odds(int state, bool awake)
{
    const AnimationRule rule = animation_rule(state, awake);
    std::map<int, double> out;
    int from = rule.lo;
    for (int i = 0; i < rule.count; ++i) {
        // up_to is the last draw that belongs to a way, so a way owns the draws from `from` to
        // up_to inclusive. With draws 0 to 10, ways ending at 0 and 10 would get 1/11 and 10/11.
        // Adding rather than assigning keeps the sum right when two ways lead to one state.
        out[rule.ways[i].to] += double(rule.ways[i].up_to - from + 1) / (rule.hi - rule.lo + 1);
        from = rule.ways[i].up_to + 1;
    }
    return out;
}

// Follows every possible step until nothing new turns up. A state is queued only when first seen,
// so loops in the rules cannot keep it running. The starting state counts as reached even if no
// way leads back to it.
std::set<int> reached_from(int state, bool awake)
{
    std::set<int> seen = {state};
    std::vector<int> todo = {state};
    while (!todo.empty()) {
        const int s = todo.back();
        todo.pop_back();
        for (auto [to, p] : odds(s, awake))
            if (p > 0 && seen.insert(to).second) todo.push_back(to);
    }
    return seen;
}

// Stationary shares of the awake repertoire, out of 553, as the odds of its rules make them.
const std::map<int, int> awake_share = {{0, 165}, {1, 135}, {7, 105}, {4, 33}, {10, 30}, {3, 18},
                                        {2, 15},  {6, 15},  {8, 15},  {5, 12}, {9, 5},   {11, 5}};

}  // namespace

TEST(Animation, EveryTickGoesWhereItsRuleSaysForEveryDraw)
{
    std::vector<int> states = all_states();
    states.insert(states.end(), strays.begin(), strays.end());
    for (bool awake : {true, false}) {
        for (int state : states) {
            const AnimationRule rule = animation_rule(state, awake);
            // Asleep, no first draw is made, so no rule may decide by it there.
            ASSERT_TRUE(awake || rule.draw != Draw::first) << state;
            for (int v = rule.lo; v <= rule.hi; ++v) {
                for (int randam1 : {0, 11, 19}) {   // ignored unless the rule decides by it
                    ScriptedRandom random;
                    std::vector<std::pair<int, int>> wanted;
                    if (awake) {
                        // The first draw is made on each awake tick, even when the rule then draws
                        // for itself or needs no draw. Where the rule decides by it, v takes its
                        // place in the script.
                        random.script.push_back(rule.draw == Draw::first ? v : randam1);
                        wanted.push_back({0, 19});
                    }
                    if (rule.draw == Draw::own) {
                        random.script.push_back(v);
                        wanted.push_back({rule.lo, rule.hi});
                    }
                    int to = -100;
                    // Going from the last way to the first leaves the earliest one whose bound
                    // covers v. With bounds 4, 9 and 19, v = 7 is set by 19, then by 9, and not by
                    // 4. Should no way cover v, -100 stays and the comparison fails.
                    for (int i = rule.count - 1; i >= 0; --i)
                        if (v <= rule.ways[i].up_to) to = rule.ways[i].to;
                    EXPECT_EQ(animation_tick(state, awake, random), to) << state << (awake ? " awake " : " asleep ") << v;
                    // Compares the number, order and ranges of the draws too, so a superfluous
                    // draw fails even when the state is right.
                    EXPECT_EQ(random.asked, wanted) << state << (awake ? " awake " : " asleep ") << v;
                }
            }
        }
    }
}

TEST(Animation, EveryRuleSharesOutItsWholeDraw)
{
    for (bool awake : {true, false}) {
        for (int state : all_states()) {
            const AnimationRule rule = animation_rule(state, awake);
            ASSERT_GE(rule.count, 1) << state;
            ASSERT_LE(rule.count, 5) << state;
            if (rule.draw == Draw::none) {
                EXPECT_EQ(rule.count, 1) << state;
            }
            if (rule.draw == Draw::first) {
                EXPECT_TRUE(rule.lo == 0 && rule.hi == 19) << state;
            }
            EXPECT_LE(rule.lo, rule.ways[0].up_to) << state;   // no way without a draw
            // Strictly rising bounds give each later way at least one draw; an equal bound would
            // make a way that can never be taken.
            for (int i = 1; i < rule.count; ++i) EXPECT_LT(rule.ways[i - 1].up_to, rule.ways[i].up_to) << state;
            EXPECT_EQ(rule.ways[rule.count - 1].up_to, rule.hi) << state;   // every draw leads somewhere
            double sum = 0;
            for (auto [to, p] : odds(state, awake)) sum += p;
            EXPECT_NEAR(sum, 1.0, 1e-12) << state;
        }
    }
}

TEST(Animation, EachRepertoireKeepsToItsStatesAndReachesAllOfThem)
{
    std::set<int> awake_states, sleeping_states;
    for (int i = 0; i <= 11; ++i) awake_states.insert(i);
    for (int i = 20; i <= 36; ++i) sleeping_states.insert(i);
    for (int state : all_states()) {
        for (auto [to, p] : odds(state, true)) EXPECT_TRUE(awake_states.count(to)) << state << " -> " << to;
        for (auto [to, p] : odds(state, false)) EXPECT_TRUE(sleeping_states.count(to)) << state << " -> " << to;
    }
    // Equality checks both directions: no state of the repertoire is cut off, and none outside it
    // is entered.
    EXPECT_EQ(reached_from(0, true), awake_states);
    EXPECT_EQ(reached_from(20, false), sleeping_states);
    EXPECT_EQ(reached_from(33, false), (std::set<int>{33, 34, 35, 36}));   // asleep, the loop never ends
    // A tick of the other repertoire's state enters by its way in.
    for (int state = 20; state <= 36; ++state) EXPECT_EQ(odds(state, true), odds(0, true)) << state;
    for (int state = 0; state <= 11; ++state) EXPECT_EQ(odds(state, false), (std::map<int, double>{{20, 1.0}})) << state;
}

TEST(Animation, TheTablesOddsGiveTheAwakeShares)
{
    std::map<int, double> share = {{0, 1.0}};
    // Starts with all the probability in state 0 and passes it through the odds round after round
    // until it settles. State 0 should end at 165/553, about 0.298.
    for (int round = 0; round < 2000; ++round) {
        std::map<int, double> next;
        for (auto [s, p] : share)
            for (auto [to, q] : odds(s, true)) next[to] += p * q;
        share = next;
    }
    ASSERT_EQ(share.size(), awake_share.size());
    for (auto [s, n] : awake_share) EXPECT_NEAR(share[s], n / 553.0, 1e-9) << "state " << s;
}

TEST(Animation, EachStepOfTheSleepingChainTakesElevenTicksOnAverage)
{
    for (int state = 20; state <= 32; ++state) {
        const std::map<int, double> o = odds(state, false);
        // A chance of 1/11 per tick to move on means a mean wait of 11 ticks, so the 13 steps from
        // 20 to 33 take 143 on average. at() throws if the state is missing from the odds, which
        // also fails the test.
        EXPECT_NEAR(o.at(state + 1), 1.0 / 11, 1e-12) << state;
        EXPECT_NEAR(o.at(state), 10.0 / 11, 1e-12) << state;
    }
}

TEST(Animation, LongAwakeRunMatchesTheExpectedShares)
{
    // Stationary shares out of 553. With a million ticks the standard error of a share is
    // below 0.05 %, so a bound of 0.5 % holds with overwhelming odds, while any wrong
    // table entry, or a tick that reads its draws wrongly, moves some share by far more.
    const std::map<int, int>& share = awake_share;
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
    // Reading seen[s] above adds a zero entry for a state never visited, so this catches states
    // outside the list. An unvisited one already fails on its share: the smallest is 5/553, about
    // 0.009, beyond the 0.005 bound.
    EXPECT_EQ(seen.size(), share.size());
}

TEST(Animation, AwakeWindow)
{
    struct Case { std::int64_t wake, sleep; int h, m; bool awake; };
    // Wake and sleep are minutes of the day, and both ends count as awake: with 1380, 23:00 is
    // awake and 23:01 is not. A sleep time past midnight does not carry over: 1500 would be 1:00
    // the next day, yet 0:00 and 0:59 are asleep.
    const Case cases[] = {
        {420, 1380, 6, 59, false}, {420, 1380, 7, 0, true}, {420, 1380, 23, 0, true}, {420, 1380, 23, 1, false},
        {420, 1500, 23, 59, true}, {420, 1500, 0, 0, false}, {420, 1500, 0, 59, false}, {420, 1500, 7, 0, true},
        {0, 0, 0, 0, true},        {0, 0, 0, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_awake(c.wake, c.sleep, c.h * 60 + c.m), c.awake) << c.wake << "/" << c.sleep << " " << c.h << ":" << c.m;
    // A sleep time earlier than the wake time leaves no waking minute in the whole day; the window
    // does not wrap round.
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
    // The 29 states show 27 different pictures, so the two pairs below are the only states that
    // share one.
    EXPECT_EQ(used.size(), 27u);
    EXPECT_EQ(sprite_of(6), sprite_of(8));
    EXPECT_EQ(sprite_of(9), sprite_of(11));
    EXPECT_STREQ(sprite_table[sprite_of(20)].path, "image/anime/anime4_1_3_ni1.png");
    EXPECT_STREQ(sprite_table[sprite_of(4)].path, "image/anime/anime3_2_4_f.png");
    EXPECT_STREQ(sprite_table[sprite_of(5)].path, "image/anime/anime3_2_4_se_f.png");
    EXPECT_STREQ(sprite_table[sprite_of(36)].path, "image/anime/anime4_1_3_ni14_z3.png");
}
