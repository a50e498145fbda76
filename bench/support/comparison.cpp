#include "support/comparison.h"

#include "support/command.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <fstream>

namespace reelpost::bench {

namespace {

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double StatusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) return 1024 * std::stod(line.substr(field.size()));
    }
    throw std::runtime_error("The system does not report memory use");
}

void Measure(benchmark::State& state, const Comparison& comparison) {
    try {
        while (state.KeepRunning()) state.counters["ratio"] = comparison.measure_ratio();
        state.counters["target"] = comparison.at_most;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

struct RatioReporter : benchmark::BenchmarkReporter {
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const char* name = run.run_name.function_name.c_str();
            if (run.error_occurred) {
                std::printf("FAIL  %s: %s\n", name, run.error_message.c_str());
                missed = true;
                continue;
            }
            const double ratio = run.counters.at("ratio"), target = run.counters.at("target");
            const bool met = ratio <= target;
            std::printf("%-4s  %-72s %7.3f  (target: at most %.4g)\n", met ? "ok" : "MISS", name, ratio, target);
            missed |= !met;
        }
        std::fflush(stdout);
    }

    bool missed = false;
};

}  // namespace

double TimeRatio(const std::function<void()>& ours, const std::function<void()>& peer, int rounds) {
    double our_best = INFINITY, peer_best = INFINITY;
    for (int round = 0; round < rounds; ++round) {
        our_best = std::min(our_best, SecondsOf(ours));
        peer_best = std::min(peer_best, SecondsOf(peer));
    }
    return our_best / peer_best;
}

double AlternatingTimeRatio(const std::function<void()>& ours, const std::function<void()>& peer, int rounds,
                            const std::function<void()>& settle) {
    double our_best = INFINITY, peer_best = INFINITY;
    const auto run = [&](const std::function<void()>& work, double& best) {
        settle();
        best = std::min(best, SecondsOf(work));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            run(ours, our_best);
            run(peer, peer_best);
        } else {
            run(peer, peer_best);
            run(ours, our_best);
        }
    }
    return our_best / peer_best;
}

double PeakMemoryOf(const std::function<void()>& work) {
    // Free heap pages would hide what the work allocates; writing 5 makes the kernel forget the earlier peak.
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusBytes("VmRSS:");
    work();
    return StatusBytes("VmHWM:") - before;
}

double PeakMemoryOfCommand(const std::vector<std::string>& arguments) {
    // A child of this process would inherit the peak of this process's memory; GNU time starts the program from a
    // small process of its own, and reports the peak in kilobytes on the last line of the errors.
    std::vector<std::string> timed{"time", "-f", "%M"};
    timed.insert(timed.end(), arguments.begin(), arguments.end());
    const test::CommandResult result = test::RunCommand(timed);
    if (result.status != 0) throw std::runtime_error(arguments.front() + " failed: " + result.errors);
    const size_t last_line = result.errors.find_last_of('\n', result.errors.size() - 2);
    return 1024 * std::stod(result.errors.substr(last_line == std::string::npos ? 0 : last_line + 1));
}

int RunComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    benchmark::Initialize(&argc, argv);
    for (const Comparison& comparison : comparisons) {
        benchmark::RegisterBenchmark(comparison.name.c_str(), Measure, comparison)->Iterations(1);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.missed ? 1 : 0;
}

}  // namespace reelpost::bench
