/*
 * These tests run small real child processes and check how the platform layer lists, ends, starts
 * and collects them. Several build process names from the test's own pid, so that programs running
 * beside it are not matched. Every child belongs to this one process, and collection is
 * process-wide, so a test reaps what it started before it ends; a leftover would turn up in a
 * later test that counts ended children.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "platform/kill_pid.h"
#include "platform/process.h"
#include "temp_dir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A copy of sleep under another file name, so that its process name is that name.
int start_named(const fs::path& dir, const std::string& name)
{
    const fs::path exe = dir / name;
    fs::copy_file("/bin/sleep", exe, fs::copy_options::overwrite_existing);
    // The first argument is the new name too, not "sleep". The 60 seconds bound how long a child
    // outlives a test that stops early.
    char* argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>("60"), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    return pid;
}

// Signal 0 delivers nothing and only checks that the pid exists. A zombie still counts as
// existing, so false means ended and also reaped.
bool alive(int pid) { return kill(pid, 0) == 0; }

// Polls up to 200 times, 5 ms apart, until the pid is listed under its new name. Running out of
// tries is not reported here; the caller's own checks have to show it.
void wait_until_exec(int pid, const std::string& name)
{
    for (int i = 0; i < 200; ++i) {
        for (const ProcessInfo& p : list_own_processes())
            if (p.pid == pid && p.name == name) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST(Processes, KillPidEndsEveryMatchAndOnlyMatches)
{
    // A name of this run alone: a Lunedra of the end-to-end tests, running beside this
    // test, ends everything named like dawnbell.
    const std::string token = "bellbird" + std::to_string(getpid());
    TempDir dir;
    const int exact = start_named(dir.path, token);
    const int inside = start_named(dir.path, "x-" + token + "-y");
    std::string capital = token;
    capital[0] = 'B';
    const int other_case = start_named(dir.path, capital);
    const int unrelated = start_named(dir.path, "sleeper" + std::to_string(getpid()));
    // The unrelated process needs no wait, since it must survive whatever name it is listed under.
    for (auto [pid, name] : {std::pair{exact, token}, {inside, "x-" + token + "-y"}, {other_case, capital}})
        wait_until_exec(pid, name);

    std::vector<std::string> said;
    kill_pid(token, [&](const std::string& line) { said.push_back(line); });

    // Two matches give two lines each: the pid, then "killed: " and the pid.
    ASSERT_EQ(said.size(), 4u);
    std::vector<std::string> want_a = {std::to_string(exact), "killed: " + std::to_string(exact),
                                       std::to_string(inside), "killed: " + std::to_string(inside)};
    // Either process may come first, but the two lines about one process must stay together.
    std::vector<std::string> want_b = {want_a[2], want_a[3], want_a[0], want_a[1]};
    EXPECT_TRUE(said == want_a || said == want_b) << ::testing::PrintToString(said);
    EXPECT_FALSE(alive(exact));   // ended and collected: no zombie left
    EXPECT_FALSE(alive(inside));
    EXPECT_TRUE(alive(other_case));
    EXPECT_TRUE(alive(unrelated));
    for (int pid : {other_case, unrelated}) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

TEST(Processes, AProcessThatEndedButIsNotCollectedIsNotEndedAgain)
{
    const std::string token = "bellwren" + std::to_string(getpid());
    TempDir dir;
    const int pid = start_named(dir.path, token);
    wait_until_exec(pid, token);
    kill(pid, SIGKILL);
    siginfo_t info{};
    // The wait blocks until the SIGKILL has taken effect, so kill_pid meets a zombie and not a
    // process still dying.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);   // ended, left uncollected
    std::vector<std::string> said;
    kill_pid(token, [&](const std::string& line) { said.push_back(line); });
    EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
    waitpid(pid, nullptr, 0);
}

TEST(Processes, KillPidWithoutMatchPrintsNothingAndNeverEndsItself)
{
    std::vector<std::string> said;
    kill_pid("no-such-program-" + std::to_string(getpid()), [&](const std::string& l) { said.push_back(l); });
    EXPECT_TRUE(said.empty());
    // The walk leaves this process out, so Lunedra can never end itself.
    for (const ProcessInfo& p : list_own_processes()) EXPECT_NE(p.pid, getpid());
}

TEST(Processes, StartProgramLooksInTheWorkingDirectoryBeforePath)
{
    TempDir cwd, on_path;
    const std::string name = "lunedra-companion-" + std::to_string(getpid());
    // Both directories get a script of the same name, and the word it writes to "ran" tells which
    // one was started.
    for (auto [dir, word] : {std::pair{cwd.path, "cwd"}, {on_path.path, "path"}}) {
        std::ofstream script(dir / name);
        script << "#!/bin/sh\necho " << word << " > \"$PWD/ran\"\n";
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        script.close();
        fs::permissions(dir / name, fs::perms::owner_all);
    }
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returns.
    const std::string old_path = std::getenv("PATH");
    setenv("PATH", (on_path.path.string() + ":" + old_path).c_str(), 1);
    cwd.enter();
    Result<int> r = start_program(name);
    ASSERT_TRUE(r.ok) << r.error;
    // Waiting for the script's end ensures that "ran" is complete before it is read.
    waitpid(r.value, nullptr, 0);
    std::ifstream ran(cwd.path / "ran");   // the child inherited the working directory
    std::string word;
    ran >> word;
    EXPECT_EQ(word, "cwd");

    // "ran" still holds "cwd" from the first start, so reading "path" afterwards proves that the
    // other script ran and overwrote it.
    fs::remove(cwd.path / name);
    r = start_program(name);
    ASSERT_TRUE(r.ok) << r.error;
    waitpid(r.value, nullptr, 0);
    std::ifstream ran2(cwd.path / "ran");
    ran2 >> word;
    EXPECT_EQ(word, "path");

    // With both copies gone, the failure has to come back in the result, with the program's name
    // in its text.
    fs::remove(on_path.path / name);
    r = start_program(name);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot start " + name), std::string::npos);
    setenv("PATH", old_path.c_str(), 1);
}

TEST(Processes, EndedChildrenAreCollectedWithHowTheyEnded)
{
    auto spawn = [](const char* script) {
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ), 0);
        return static_cast<int>(pid);
    };
    const int fine = spawn("exit 0");
    const int failed = spawn("exit 3");
    // The shell sends the signal to itself, so it ends by SIGTERM and has no exit status.
    const int signalled = spawn("kill -TERM $$");
    std::vector<ChildEnd> ended;
    // The three may end in different passes, so results add up over as many as 200 passes of 10
    // ms.
    for (int i = 0; i < 200 && ended.size() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const ChildEnd& e : collect_ended_children()) ended.push_back(e);
    }
    ASSERT_EQ(ended.size(), 3u);
    for (const ChildEnd& e : ended) {
        if (e.pid == fine) EXPECT_TRUE(e.exited && e.status == 0);
        else if (e.pid == failed) EXPECT_TRUE(e.exited && e.status == 3);
        else if (e.pid == signalled) EXPECT_TRUE(!e.exited && e.signal == SIGTERM);
        else ADD_FAILURE() << "a child this test did not start: " << e.pid;
    }
    for (int pid : {fine, failed, signalled}) {
        // Without blocking, 0 would mean still running and the pid would mean not yet reaped; -1
        // with ECHILD means it is no longer a child.
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);   // already collected
        EXPECT_EQ(errno, ECHILD);
    }
}

// The main loop collects at every pass, and most passes ask the system nothing: a child
// that ends while the calls find nothing is still collected by the first call after its
// end, each end once, however many quiet calls came before.
TEST(Processes, AChildThatEndsLaterIsCollectedByTheFirstCallAfterItsEnd)
{
    for (const char* script : {"sleep 0.2; exit 5", "sleep 0.3; kill -KILL $$"}) {
        for (int i = 0; i < 3; ++i) collect_ended_children();   // nothing else has ended
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ), 0);
        int quiet_calls = 0;
        std::vector<ChildEnd> ended;
        for (int i = 0; i < 1000; ++i) {
            // This check must not reap the child itself, or the collection below would come back
            // empty and the size check after the loop would fail.
            const bool running = child_running(pid);   // before the call: ended now means ended before it
            ended = collect_ended_children();
            if (!running) break;
            EXPECT_TRUE(ended.empty());
            ++quiet_calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A life of 0.2 s with 5 ms pauses allows about 40 quiet calls, so asking for more than 10
        // leaves room for a slow machine.
        EXPECT_GT(quiet_calls, 10) << script;
        ASSERT_EQ(ended.size(), 1u) << script;
        EXPECT_EQ(ended[0].pid, pid);
        if (ended[0].exited) EXPECT_EQ(ended[0].status, 5);
        else EXPECT_EQ(ended[0].signal, SIGKILL);
        EXPECT_TRUE(collect_ended_children().empty());
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);   // no zombie left
    }
}
