// Writes the cases of the bare-metal harness (cases.h) and their expected
// values, computed here on the host by the portable kernel, to the file
// named by its argument; prints how many checks the harness must pass.
// With --no-whole-runs it leaves out the two runs of the program's
// 25,000,000 blocks, which take Bochs about a minute each.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "cases.h"
#include "kernel.h"
#include "random.h"

namespace {

constexpr std::uint64_t kTop = ~std::uint64_t{0};  // the last counter before the wrap

// The cases of draws and trials: every count from none to three groups of
// 32 blocks and some, from a group's start and off it, where the counter
// crosses 2^32 and 2^63 and where it wraps within the call; a tail of one
// block alone and after one or two whole groups, on the wrap's two sides.
struct Span {
  std::uint64_t first;
  std::vector<std::uint32_t> counts;
};

std::vector<Span> spans() {
  std::vector<std::uint32_t> every;
  for (std::uint32_t count = 0; count <= 100; ++count) {
    every.push_back(count);
  }
  const std::vector<std::uint32_t> one_block{1, 33, 65};
  return {{0, every},
          {3, every},
          {(1ULL << 32U) - 37, every},
          {(1ULL << 63U) - 45, every},
          {kTop - 19, every},
          {kTop - 48, every},
          {kTop, one_block},
          {kTop - 31, one_block},
          {(1ULL << 32U) - 1, one_block}};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view usage = "usage: expected OUTPUT [--no-whole-runs]\n";
  if (argc < 2 || argc > 3 || (argc == 3 && std::string_view(argv[2]) != "--no-whole-runs")) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  const bool whole_runs = argc == 2;
  // Stream 0 for the cases and the trial loop's calls; 1 and 2 for two
  // whole runs of the program, 100,000,000 trials in 25,000,000 blocks.
  const std::vector<std::uint64_t> seeds{1766361600, 1797811204, 1797811234};
  std::vector<bare::Stream> streams;
  streams.reserve(seeds.size());
  for (const std::uint64_t seed : seeds) {
    streams.push_back({seed, mcpi::keys_for_seed(seed)});
  }

  std::vector<bare::Case> cases;
  std::vector<std::uint16_t> draws;
  for (const Span& span : spans()) {
    std::uint32_t most = 0;
    for (const std::uint32_t count : span.counts) {
      most = std::max(most, count);
    }
    const auto at = static_cast<std::uint32_t>(draws.size());
    draws.resize(draws.size() + 8 * std::size_t{most});
    mcpi::kernel::draws_portable(streams[0].keys, span.first, most, draws.data() + at);
    for (const std::uint32_t count : span.counts) {
      cases.push_back({span.first, 0, count, at,
                       mcpi::kernel::trials_portable(streams[0].keys, span.first, count)});
    }
  }

  // The trial loop's calls of 65,536 blocks and one block more or less,
  // each in one call, from the stream's start, off a call's boundary and up
  // to the wrap; then the two runs in the trial loop's calls.
  constexpr std::uint64_t kCall = 65536;
  std::vector<bare::Run> runs;
  for (const std::uint64_t first : {std::uint64_t{0}, kCall - 7, kTop - kCall + 1}) {
    for (const std::uint64_t blocks : {kCall - 1, kCall, kCall + 1}) {
      runs.push_back({first, blocks, 0, static_cast<std::uint32_t>(blocks), 0});
    }
  }
  if (whole_runs) {
    runs.push_back({0, 25'000'000, 1, kCall, 0});
    runs.push_back({0, 25'000'000, 2, kCall, 0});
  }
  for (bare::Run& run : runs) {
    for (std::uint64_t done = 0; done < run.blocks; done += run.call) {
      run.hits +=
          mcpi::kernel::trials_portable(streams[run.stream].keys, run.first + done,
                                        std::min<std::uint64_t>(run.call, run.blocks - done));
    }
  }

  const bare::Header header{bare::kMagic, static_cast<std::uint32_t>(streams.size()),
                            static_cast<std::uint32_t>(cases.size()),
                            static_cast<std::uint32_t>(runs.size()),
                            static_cast<std::uint32_t>(draws.size())};
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  bool written = std::fwrite(&header, sizeof header, 1, out) == 1;
  written = written && std::fwrite(streams.data(), sizeof(bare::Stream), streams.size(), out) ==
                           streams.size();
  written =
      written && std::fwrite(cases.data(), sizeof(bare::Case), cases.size(), out) == cases.size();
  written = written && std::fwrite(runs.data(), sizeof(bare::Run), runs.size(), out) == runs.size();
  written = written &&
            std::fwrite(draws.data(), sizeof(std::uint16_t), draws.size(), out) == draws.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  // Each case is two checks, its draws and its trials; each run one.
  std::printf("%zu\n", 2 * cases.size() + runs.size());
  for (const bare::Run& run : runs) {
    if (run.blocks == 25'000'000) {
      std::fprintf(stderr, "expected: seed %llu, %llu blocks: %lld hits\n",
                   static_cast<unsigned long long>(streams[run.stream].seed),
                   static_cast<unsigned long long>(run.blocks), static_cast<long long>(run.hits));
    }
  }
  return 0;
}
