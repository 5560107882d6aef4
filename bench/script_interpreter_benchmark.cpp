// Speed of the script interpreter against three peers measured in the same
// run: Lua 5.4, Bywater BASIC and yabasic, each running the same algorithm
// (a recursive sub, a while loop with arithmetic, a loop of three-parameter
// calls, text concatenation up to 1000 characters, array append and indexed
// reads). Every workload
// counts its units of work (calls for the recursive sub, turns of the loop
// for the others), and the closing table compares the time per unit: Tansu's
// time as a multiple of each peer's.
//
// Times are processor times (user + system), so that other work on a shared
// machine does not count. The peers run as child processes: each peer's size
// is raised until one run costs at least 20 ms of work, since a child's
// processor time is only counted in whole clock ticks, and the time of the
// same peer running the empty program (size 0) is taken off, so the figures
// compare the work and not the start. Tansu runs in this process, and its
// run of the empty program (making the instance, reading the script) is
// taken off the same way. Each
// figure is the fastest of its runs: processor time still grows when other
// programs share the processor's caches and cores, and the fastest run is
// the least disturbed one.
//
// Append is also run at twice its size: the line "doubling" gives the factor
// by which its time grows (2 for a linear append). The calls run again with
// a long array in the store, which a call should not pay for.

#include "Global/ScriptException.h"
#include "Script/Script.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

const fs::path kBenchDir = TANSU_BENCH_DIR;
const double kMinPeerSeconds = 0.020;

// Calls made by fib(n) computed by plain recursion.
double fibCalls(int n) {
    double a = 1, b = 1; // calls of fib(0), fib(1)
    for (int i = 2; i <= n; ++i) {
        const double c = a + b + 1;
        a = b;
        b = c;
    }
    return n <= 0 ? 1 : b;
}

struct Workload {
    const char* name;
    int size;
    bool recursive;     // size is fib's argument; otherwise the number of turns
    const char* script; // the Tansu text, with __N__ for the size
    double units(int n) const { return recursive ? fibCalls(n) : static_cast<double>(n); }
};

const Workload kWorkloads[] = {
    {"recursive", 15, true,
     "sub main(ObjectArray args[10])\n"
     "  println(fib(__N__))\n"
     "endsub\n"
     "sub fib(Object n)\n"
     "  if (n == 0) then\n"
     "    return 0\n"
     "  endif\n"
     "  if (n == 1) then\n"
     "    return 1\n"
     "  endif\n"
     "  return fib(n - 1) + fib(n - 2)\n"
     "endsub\n"},
    {"loop", 20000, false,
     "sub main(ObjectArray args[10])\n"
     "  Object i\n"
     "  Object s\n"
     "  i = 0\n"
     "  s = 0\n"
     "  while (i != __N__)\n"
     "    s = s + i * 2\n"
     "    i = i + 1\n"
     "  wend\n"
     "  println(s)\n"
     "endsub\n"},
    {"calls", 5000, false,
     "sub main(ObjectArray args[10])\n"
     "  Object i\n"
     "  Object s\n"
     "  i = 0\n"
     "  s = 0\n"
     "  while (i != __N__)\n"
     "    s = add3(s, i, 1)\n"
     "    i = i + 1\n"
     "  wend\n"
     "  println(s)\n"
     "endsub\n"
     "sub add3(Object a, Object b, Object c)\n"
     "  return a + b + c\n"
     "endsub\n"},
    {"concat", 5000, false,
     "sub main(ObjectArray args[10])\n"
     "  Object s\n"
     "  Object i\n"
     "  Object k\n"
     "  s = \"\"\n"
     "  i = 0\n"
     "  k = 0\n"
     "  while (i != __N__)\n"
     "    s = s + \"x\"\n"
     "    k = k + 1\n"
     "    if (k == 1000) then\n"
     "      s = \"\"\n"
     "      k = 0\n"
     "    endif\n"
     "    i = i + 1\n"
     "  wend\n"
     "  println(s)\n"
     "endsub\n"},
    {"append", 1000, false,
     "sub main(ObjectArray args[10])\n"
     "  ObjectArray arr[1]\n"
     "  Object i\n"
     "  i = 0\n"
     "  while (i != __N__)\n"
     "    append(arr, i)\n"
     "    i = i + 1\n"
     "  wend\n"
     "endsub\n"},
    {"index", 10000, false,
     "sub main(ObjectArray args[10])\n"
     "  ObjectArray arr[100]\n"
     "  Object i\n"
     "  Object s\n"
     "  Object k\n"
     "  i = 0\n"
     "  while (i != 100)\n"
     "    arr[i] = i\n"
     "    i = i + 1\n"
     "  wend\n"
     "  i = 0\n"
     "  s = 0\n"
     "  k = 0\n"
     "  while (i != __N__)\n"
     "    s = s + arr[k]\n"
     "    k = k + 1\n"
     "    if (k == 100) then\n"
     "      k = 0\n"
     "    endif\n"
     "    i = i + 1\n"
     "  wend\n"
     "  println(s)\n"
     "endsub\n"},
};

// The calls workload with a long array in main: a call's locals are taken
// off the end of the store however long the store is, so a call should
// cost about the same (Tansu only; printed as a ratio to "calls").
const Workload& callsLongStore() {
    static const std::string text = [] {
        std::string calls;
        for (const Workload& w : kWorkloads)
            if (std::string(w.name) == "calls")
                calls = w.script;
        const std::string head = "sub main(ObjectArray args[10])\n";
        if (calls.compare(0, head.size(), head) == 0)
            calls.insert(head.size(), "  ObjectArray big[5000]\n");
        return calls;
    }();
    static const Workload workload = {"calls_long_store", 5000, false, text.c_str()};
    return workload;
}

const char* const kPeers[] = {"lua5.4", "bwbasic", "yabasic"};

// Seconds per unit of work of each workload, by implementation.
std::map<std::string, std::map<std::string, double>> g_perUnit;
// Size each peer was run at.
std::map<std::string, std::map<std::string, int>> g_peerSize;
double g_appendSeconds[2] = {0, 0};
constexpr int kRounds = 3;

void keepFastest(std::map<std::string, double>& times, const std::string& who, double seconds) {
    auto it = times.find(who);
    if (it == times.end() || seconds < it->second)
        times[who] = seconds;
}

std::string withSize(std::string text, int size) {
    const std::string mark = "__N__";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
        text.replace(at, mark.size(), std::to_string(size));
    return text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool commandExists(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of the finished children of one command.
double runCommand(const std::string& command) {
    const double start = cpuSeconds(RUSAGE_CHILDREN);
    const int status = std::system((command + " </dev/null >/dev/null 2>&1").c_str());
    if (status != 0)
        return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - start;
}

// Seconds of one Tansu run of text, or -1 after an error.
double runTansu(const std::string& text, long long* lines, std::string* error) {
    auto script = Script::create();
    script->initSelf();
    script->setLogSink([](const std::string&) {});
    script->budget.maxTurns = 0;
    script->budget.maxCpuMillis = 0;
    script->budget.maxArrayLength = 0;
    const double start = cpuSeconds(RUSAGE_SELF);
    try {
        script->addShellItem3("bench", text, true);
        script->coreStart(nullptr);
    } catch (const ScriptException& e) {
        if (error)
            *error = e.what();
        return -1;
    }
    const double seconds = cpuSeconds(RUSAGE_SELF) - start;
    if (lines)
        *lines += script->linesRun;
    return seconds;
}

void BM_Tansu(benchmark::State& state, const Workload& workload, int size) {
    const std::string text = withSize(workload.script, size);
    const std::string empty = withSize(workload.script, 0);
    long long lines = 0;
    // The fastest run: on a shared machine the others carry other programs'
    // interruptions.
    double perRun = 1e9;
    double start = 1e9;
    for (auto _ : state) {
        std::string error;
        const double s = runTansu(text, &lines, &error);
        if (s < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        perRun = std::min(perRun, s);
        state.PauseTiming();
        start = std::min(start, runTansu(empty, nullptr, nullptr));
        state.ResumeTiming();
    }
    perRun = std::max(perRun - std::max(start, 0.0), 1e-9);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    if (std::string(workload.name) == "append") {
        double& kept = g_appendSeconds[size == workload.size ? 0 : 1];
        kept = kept > 0 ? std::min(kept, perRun) : perRun;
    }
    if (size == workload.size)
        keepFastest(g_perUnit[workload.name], "tansu", perRun / workload.units(size));
}

std::string peerCommand(const Workload& workload, const std::string& peer, int size) {
    const std::string name = workload.name;
    if (peer == "lua5.4")
        return "lua5.4 " + (kBenchDir / ("script_" + name + ".lua")).string() + " " + std::to_string(size);
    const bool bw = peer == "bwbasic";
    const fs::path source = kBenchDir / ("script_" + name + (bw ? "_bwbasic.bas" : ".yab"));
    const fs::path file = fs::temp_directory_path() / ("tansu_bench_" + peer + "_" + std::to_string(size) +
                                                       "_" + name + (bw ? ".bas" : ".yab"));
    std::ofstream(file, std::ios::binary) << withSize(readFile(source), size);
    return peer + " " + file.string();
}

// Processor time of the peer's work at size: a run minus a run of the empty
// program; -1 when the peer failed.
double peerWork(const Workload& workload, const std::string& peer, int size) {
    const double work = runCommand(peerCommand(workload, peer, size));
    const double start = runCommand(peerCommand(workload, peer, 0));
    if (work < 0 || start < 0)
        return -1;
    return std::max(work - start, 0.0);
}

// The size at which one run of the peer costs at least kMinPeerSeconds.
int peerSize(const Workload& workload, const std::string& peer) {
    int size = workload.size;
    for (int attempt = 0; attempt < 24; ++attempt) {
        const double seconds = peerWork(workload, peer, size);
        if (seconds < 0)
            return -1;
        if (seconds >= kMinPeerSeconds)
            return size;
        if (workload.recursive) {
            size += 1; // each step costs about 1.6 times the last
        } else {
            const double factor = seconds > 0 ? 1.5 * kMinPeerSeconds / seconds : 16;
            size = static_cast<int>(std::min(size * std::clamp(factor, 2.0, 16.0), 1e9));
        }
    }
    return size;
}

void BM_Peer(benchmark::State& state, const Workload& workload, const std::string& peer) {
    if (!commandExists(peer.c_str())) {
        state.SkipWithError((peer + " is not installed").c_str());
        return;
    }
    auto& sizes = g_peerSize[workload.name];
    const int size = sizes.count(peer) ? sizes[peer] : peerSize(workload, peer);
    if (size < 0) {
        state.SkipWithError((peer + " failed").c_str());
        return;
    }
    double best = 1e9;
    for (auto _ : state) {
        const double net = peerWork(workload, peer, size);
        if (net < 0) {
            state.SkipWithError((peer + " failed").c_str());
            return;
        }
        best = std::min(best, std::max(net, 1e-6));
        state.SetIterationTime(std::max(net, 1e-6));
    }
    state.counters["size"] = size;
    sizes[peer] = size;
    keepFastest(g_perUnit[workload.name], peer, best / workload.units(size));
}

void printRatios() {
    std::printf("\nTime per unit of work (calls for recursive, loop turns otherwise), same algorithm;\n"
                "the peers' sizes were raised until a run costs at least 20 ms, start-up taken off;\n"
                "each figure is the fastest of its runs.\n");
    std::printf("%-10s %7s %11s %11s %11s %11s %9s %9s %9s\n", "workload", "size", "tansu(us)", "lua5.4(us)",
                "bwbasic(us)", "yabasic(us)", "vs lua", "vs bwb", "vs yab");
    for (const Workload& w : kWorkloads) {
        auto& times = g_perUnit[w.name];
        if (!times.count("tansu"))
            continue; // filtered out of this run
        auto us = [&](const char* who) { return times.count(who) ? times[who] * 1e6 : -1.0; };
        auto ratio = [&](const char* who) { return times.count(who) ? times["tansu"] / times[who] : -1.0; };
        std::printf("%-10s %7d %11.3f %11.4f %11.3f %11.3f %8.1fx %8.2fx %8.2fx\n", w.name, w.size,
                    us("tansu"), us("lua5.4"), us("bwbasic"), us("yabasic"), ratio("lua5.4"),
                    ratio("bwbasic"), ratio("yabasic"));
    }
    auto& calls = g_perUnit["calls"];
    auto& longStore = g_perUnit[callsLongStore().name];
    if (calls.count("tansu") && longStore.count("tansu"))
        std::printf("\ncalls with 5000 more elements in the store: %.2fx the time per call (1.00x is "
                    "independent of the store's length)\n",
                    longStore["tansu"] / calls["tansu"]);
    if (g_appendSeconds[0] > 0 && g_appendSeconds[1] > 0)
        std::printf("\nappend doubling: twice the elements take %.2fx the time (2.00x is linear)\n",
                    g_appendSeconds[1] / g_appendSeconds[0]);
}

} // namespace

int main(int argc, char** argv) {
    // Every workload runs in a few rounds spread over the whole run, each
    // implementation next to the others, and keeps its fastest figure: a
    // spell of interruptions then spoils one round, not the comparison.
    for (int round = 1; round <= kRounds; ++round) {
        const std::string suffix = round == 1 ? "" : "/round" + std::to_string(round);
        for (const Workload& w : kWorkloads) {
            benchmark::RegisterBenchmark(("Tansu/" + std::string(w.name) + suffix).c_str(), BM_Tansu, w,
                                         w.size)
                ->Unit(benchmark::kMillisecond);
            if (std::string(w.name) == "append")
                benchmark::RegisterBenchmark(("Tansu/" + std::string(w.name) + "_x2" + suffix).c_str(),
                                             BM_Tansu, w, w.size * 2)
                    ->Unit(benchmark::kMillisecond);
            for (const char* peer : kPeers)
                benchmark::RegisterBenchmark((std::string(peer) + "/" + w.name + suffix).c_str(), BM_Peer, w,
                                             std::string(peer))
                    ->UseManualTime()
                    ->Iterations(5)
                    ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("Tansu/" + std::string(callsLongStore().name) + suffix).c_str(),
                                     BM_Tansu, callsLongStore(), callsLongStore().size)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
