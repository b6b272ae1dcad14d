#include "process.h"

#include <memory>
#include <windows.h>
#include <tlhelp32.h>

#include "errors.h"
#include "wide_windows.h"

namespace {

// The user of a process, as the SID of its token; empty when it cannot be asked.
std::unique_ptr<char[]> user_of(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return nullptr;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<char[]> user(size ? new char[size] : nullptr);
    if (!user || !GetTokenInformation(token, TokenUser, user.get(), size, &size)) user.reset();
    CloseHandle(token);
    return user;
}

PSID sid_of(const std::unique_ptr<char[]>& user) { return reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid; }

bool same_user(DWORD pid, PSID me)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return false;   // a process we may not even look at is not ours
    const std::unique_ptr<char[]> user = user_of(process);
    CloseHandle(process);
    return user && EqualSid(sid_of(user), me);
}

// Every companion goes into this job. Its one handle stays open in Lunedra and is not
// inherited, so when Lunedra ends, however it ends, Windows closes the handle and the
// job ends the companions: none keeps playing for a Lunedra that is gone.
HANDLE companion_job()
{
    static HANDLE job = [] {
        HANDLE j = CreateJobObjectW(nullptr, nullptr);
        if (j) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (!SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
                CloseHandle(j);
                j = nullptr;
            }
        }
        return j;
    }();
    return job;
}

// The children started and not yet collected, with the handles that keep their exit
// status readable.
struct Child {
    int pid;
    HANDLE process;
};
std::vector<Child> children;

}  // namespace

std::vector<ProcessInfo> list_own_processes()
{
    std::vector<ProcessInfo> out;
    const std::unique_ptr<char[]> me = user_of(GetCurrentProcess());
    if (!me) return out;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return out;
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
        if (!same_user(entry.th32ProcessID, sid_of(me))) continue;
        out.push_back({static_cast<int>(entry.th32ProcessID), narrow(entry.szExeFile)});
    }
    CloseHandle(snapshot);
    return out;
}

bool force_end(int pid)
{
    if (pid <= 0 || static_cast<DWORD>(pid) == GetCurrentProcessId()) return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process) return false;
    // What "taskkill /f" does: the process ends at once, without being asked. The wait
    // makes sure it is gone, and its sound with it, before the next line is printed.
    const bool ended = TerminateProcess(process, 1) != 0;
    if (ended) WaitForSingleObject(process, 5000);
    CloseHandle(process);
    return ended;
}

Result<int> start_program(const std::string& bare_name)
{
    // No application name: Windows then looks for the program as it does for any
    // application, in this program's own folder first, then the working directory, the
    // system folders and PATH. The command line is the bare name alone, quoted; no
    // shell reads it.
    std::wstring command = L"\"" + widen(bare_name) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Suspended until it is in the job, so that not one instruction runs outside it.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info)) {
        return failure(translated("cannot start %s: %s", bare_name.c_str(), system_message(GetLastError()).c_str()));
    }
    if (HANDLE job = companion_job()) AssignProcessToJobObject(job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    children.push_back({static_cast<int>(info.dwProcessId), info.hProcess});
    return success(static_cast<int>(info.dwProcessId));
}

// A child ended by force says nothing more: its handle is let go here.
void collect_child(int pid)
{
    for (auto it = children.begin(); it != children.end(); ++it)
        if (it->pid == pid) {
            CloseHandle(it->process);
            children.erase(it);
            return;
        }
}

bool child_running(int pid)
{
    for (const auto& child : children)
        if (child.pid == pid) return WaitForSingleObject(child.process, 0) == WAIT_TIMEOUT;
    return false;
}

std::vector<ChildEnd> collect_ended_children()
{
    std::vector<ChildEnd> ended;
    for (auto it = children.begin(); it != children.end();) {
        DWORD code = 0;
        if (WaitForSingleObject(it->process, 0) != WAIT_OBJECT_0 || !GetExitCodeProcess(it->process, &code)) {
            ++it;
            continue;
        }
        ChildEnd end;
        end.pid = it->pid;
        end.exited = true;   // Windows has no signals: every end has an exit code
        end.status = static_cast<int>(code);
        ended.push_back(end);
        CloseHandle(it->process);
        it = children.erase(it);
    }
    return ended;
}

// Nothing to ask for: Lunedra puts each companion into a job that ends it when Lunedra
// ends (start_program above).
void end_with_parent() {}

std::string program_file_name(const std::string& name) { return name + ".exe"; }
