// A random source that hands out a script of draws and records what was asked.
#pragma once

#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/logic/animation.h"

struct ScriptedRandom : RandomSource {
    std::deque<int> script;
    std::vector<std::pair<int, int>> asked;   // the ranges of the draws made
    int fallback = 0;                         // when the script runs dry
    int uniform(int lo, int hi) override
    {
        asked.push_back({lo, hi});
        int v = fallback;
        if (!script.empty()) {
            v = script.front();
            script.pop_front();
        }
        if (v < lo || v > hi) throw std::out_of_range("scripted draw outside its range");
        return v;
    }
};
