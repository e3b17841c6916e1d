// Runs every benchmark, then prints each one's time as a ratio to the baseline measured in the
// same run, since absolute times on a shared machine drift from one run to the next.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Called by the library as results come in; the usual console lines are kept and the times
    // noted for Finalize.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Aggregates such as a mean are left out. The accumulated time is in seconds for all
        // iterations: 0.5 s over 1,000,000 of them is stored as 500 ns.
        for (auto& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times_[r.benchmark_name()] =
                    r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto base = times_.find("BM_Baseline");
        // A filter on the command line can leave the baseline out; then no ratios are printed and
        // nothing is divided by zero.
        if (base == times_.end() || base->second <= 0) return;
        std::printf("\nratios to BM_Baseline (%.1f ns, a fixed loop of 1,000 virtual calls):\n",
                    base->second);
        for (auto& [name, t] : times_)
            if (name != "BM_Baseline")
                std::printf("  %-40s %12.2f x  (%.1f us)\n", name.c_str(), t / base->second,
                            t / 1000);
    }

  private:
    std::map<std::string, double> times_;
};

struct Op {
    virtual ~Op() = default;
    virtual int run(int x) const = 0;
};
struct Inc : Op {
    int run(int x) const override { return x + 1; }
};

void BM_Baseline(benchmark::State& state) {
    Inc inc;
    const Op* op = &inc;
    benchmark::DoNotOptimize(op);
    for (auto _ : state) {
        int x = 0;
        for (int i = 0; i < 1000; ++i) {
            // Hides the pointer from the optimiser on each pass, so the call stays virtual and the
            // loop isn't folded into a constant.
            benchmark::DoNotOptimize(op);
            x = op->run(x);
        }
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_Baseline);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    // Returns after Finalize has printed the ratios, so the reporter need only live this long.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
