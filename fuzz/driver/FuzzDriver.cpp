// A small coverage-guided, in-process mutation fuzzer for the targets in fuzz/. It takes libFuzzer's entry
// point (LLVMFuzzerTestOneInput) and the libFuzzer flags the runner uses, so a target builds unchanged with
// either; it exists because the Clang on Debian 12 cannot compile this C++23 code base.
//
//   fuzz_<name> [-max_total_time=S] [-max_len=N] [-timeout=S] [-seed=N] [-runs=N]
//               [-artifact_prefix=DIR/] CORPUS_DIR [SEED_DIR...]
//   fuzz_<name> FILE...                runs each file once (to reproduce an artifact)
//
// Coverage comes from GCC's -fsanitize-coverage=trace-pc on the code under test: each call site hashes into
// an edge map. An input that reaches a new edge, or an edge a new number of times (in powers of two), joins
// the corpus and is saved in CORPUS_DIR. A crash, a sanitizer report or an input that runs longer than the
// timeout saves the input as crash-<hash> or timeout-<hash> under the artifact prefix and ends the run with a
// non-zero status.
//
// An input's time is the CPU time of the thread that runs it, not the wall clock: on a busy machine the
// thread waits for a core, which says nothing about the input. An input that uses no CPU because it waits
// for something that never comes is caught by the wall clock, after a much longer time.

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <pthread.h>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

constexpr size_t mapSize = 1 << 16;
uint8_t edgeCounts[mapSize];
thread_local uintptr_t previousLocation = 0;

} // namespace

// Called by every instrumented basic block of the code under test.
extern "C" void __sanitizer_cov_trace_pc()
{
    const auto pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    const uintptr_t location = (pc ^ (pc >> 15)) & (mapSize - 1);
    uint8_t& count = edgeCounts[location ^ previousLocation];
    if (count != 255)
        ++count;
    previousLocation = location >> 1;
}

// Sanitizers stop at the first report, also for aborts (an assert in a library), and leaks count.
extern "C" const char* __asan_default_options()
{
    return "abort_on_error=1:handle_abort=1:detect_leaks=1:allocator_may_return_null=1:symbolize=1";
}
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

struct Options
{
    double maxTotalTime = 0;
    size_t maxLen = 64 * 1024;
    double timeout = 1;
    uint64_t seed = 0;
    long long runs = -1;
    std::string artifactPrefix = "./";
    std::vector<std::string> paths;
};

// The input being run, for the crash and timeout handlers.
const Bytes* currentInput = nullptr;
std::atomic<int64_t> runStartedAt{0};    // nanoseconds on the steady clock; 0 between runs
std::atomic<int64_t> runStartedAtCpu{0}; // nanoseconds of the running thread's CPU time
clockid_t runningThreadClock = CLOCK_THREAD_CPUTIME_ID;
Options options;
// How much longer than the timeout an input may wait without using the CPU before it counts as blocked.
constexpr double blockedFactor = 60;

std::string hexHash(const Bytes& bytes)
{
    uint64_t hash = 1469598103934665603ULL;
    for (const uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ULL;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void saveArtifact(const char* kind)
{
    if (!currentInput)
        return;
    const std::string path = options.artifactPrefix + kind + "-" + hexHash(*currentInput);
    writeFile(path, *currentInput);
    std::fprintf(stderr, "==fuzz== %s: input (%zu bytes) saved to %s\n", kind, currentInput->size(),
                 path.c_str());
}

// An input that ran longer than the timeout between two looks of the watchdog is still a finding.
void failIfSlow(const Bytes& input, double seconds)
{
    if (seconds <= options.timeout)
        return;
    std::fprintf(stderr, "==fuzz== timeout: one input ran %.3f s, longer than %g s\n", seconds,
                 options.timeout);
    currentInput = &input;
    saveArtifact("timeout");
    std::_Exit(71);
}

void onDeath()
{
    saveArtifact("crash");
}

void onSignal(int signal)
{
    saveArtifact("crash");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int64_t now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The CPU time of the thread that runs the inputs, readable from the watchdog's thread too.
int64_t cpuNow()
{
    timespec time{};
    clock_gettime(runningThreadClock, &time);
    return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Ends the process when one input runs longer than the timeout: a slow input is a finding, like a crash.
void watchdog()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int64_t started = runStartedAt.load();
        if (started == 0)
            continue;
        const int64_t startedCpu = runStartedAtCpu.load();
        if ((cpuNow() - startedCpu) / 1e9 > options.timeout) {
            std::fprintf(stderr, "==fuzz== timeout: one input ran longer than %g s\n", options.timeout);
        } else if ((now() - started) / 1e9 > options.timeout * blockedFactor) {
            std::fprintf(stderr, "==fuzz== timeout: one input waited %g s without finishing\n",
                         options.timeout * blockedFactor);
        } else {
            continue;
        }
        saveArtifact("timeout");
        std::_Exit(71);
    }
}

// Runs one input and reports whether it reached new coverage.
class Coverage
{
public:
    bool run(const Bytes& input, double* seconds = nullptr)
    {
        std::memset(edgeCounts, 0, sizeof edgeCounts);
        previousLocation = 0;
        currentInput = &input;
        // A copy of exactly the input's size, so reading past its end is caught.
        const std::unique_ptr<uint8_t[]> copy(new uint8_t[input.size() ? input.size() : 1]);
        if (!input.empty())
            std::memcpy(copy.get(), input.data(), input.size());
        const int64_t startCpu = cpuNow();
        runStartedAtCpu = startCpu;
        runStartedAt = now();
        LLVMFuzzerTestOneInput(copy.get(), input.size());
        runStartedAt = 0;
        if (seconds)
            *seconds = (cpuNow() - startCpu) / 1e9;
        currentInput = nullptr;

        bool isNew = false;
        for (size_t i = 0; i < mapSize; ++i) {
            if (!edgeCounts[i])
                continue;
            const uint8_t bucket = bucketOf(edgeCounts[i]);
            if (!(m_seen[i] & bucket)) {
                m_seen[i] |= bucket;
                isNew = true;
            }
        }
        return isNew;
    }

    size_t edges() const
    {
        return static_cast<size_t>(
            std::count_if(std::begin(m_seen), std::end(m_seen), [](uint8_t b) { return b; }));
    }

private:
    static uint8_t bucketOf(uint8_t count)
    {
        if (count <= 3)
            return static_cast<uint8_t>(1 << (count - 1));
        if (count <= 7)
            return 8;
        if (count <= 15)
            return 16;
        if (count <= 31)
            return 32;
        if (count <= 127)
            return 64;
        return 128;
    }

    uint8_t m_seen[mapSize] = {};
};

// Words worth inserting: the runs of letters, digits and punctuation that make up the seeds' syntax.
std::vector<Bytes> dictionaryFrom(const std::vector<Bytes>& seeds)
{
    std::set<Bytes> words;
    for (const Bytes& seed : seeds) {
        size_t i = 0;
        while (i < seed.size() && words.size() < 4000) {
            size_t j = i;
            while (j < seed.size() &&
                   (std::isalnum(seed[j]) || seed[j] == '_' || seed[j] == '.' || seed[j] >= 0x80))
                ++j;
            if (j - i >= 2 && j - i <= 40)
                words.insert(Bytes(seed.begin() + static_cast<long>(i), seed.begin() + static_cast<long>(j)));
            i = j == i ? i + 1 : j;
        }
    }
    // Values that often sit at the edge of what a parser accepts.
    for (const char* special : {"\\ud800",
                                "\\udc00",
                                "\\u0000",
                                "\"",
                                "\\",
                                "{",
                                "}",
                                "[",
                                "]",
                                "%1$",
                                "%@",
                                "%ld",
                                "%1${",
                                "|other:",
                                "&quot;",
                                "&#0;",
                                "<key>",
                                "<string>",
                                "<dict>",
                                "<array>",
                                "=",
                                ";",
                                ":",
                                "\n",
                                "\r\n",
                                "\t",
                                "\xc2\xa0",
                                "\xe2\x80\xa8",
                                "\x00",
                                "9999-12-31T23:59:59Z",
                                "0001-01-01T00:00:00Z",
                                "-01:00",
                                "1e308",
                                "-1e308",
                                "9223372036854775808",
                                "2147483648",
                                "-0",
                                "null",
                                "true",
                                "[Desktop Entry]",
                                "MimeType=",
                                "x-scheme-handler/",
                                "## ",
                                "### Fix: ",
                                "(2025-01-02)",
                                "bplist00"})
        words.insert(Bytes(special, special + std::strlen(special) + (special[0] == 0 ? 1 : 0)));
    return {words.begin(), words.end()};
}

class Mutator
{
public:
    Mutator(uint64_t seed, std::vector<Bytes> dictionary)
        : m_random(seed)
        , m_dictionary(std::move(dictionary))
    {}

    Bytes mutate(const Bytes& base, const std::vector<Bytes>& corpus, size_t maxLen)
    {
        Bytes out = base;
        const int steps = 1 + static_cast<int>(below(8));
        for (int s = 0; s < steps; ++s)
            step(out, corpus);
        if (out.size() > maxLen)
            out.resize(maxLen);
        return out;
    }

private:
    size_t below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(m_random) : 0; }

    void step(Bytes& out, const std::vector<Bytes>& corpus)
    {
        const size_t at = below(out.size() + 1);
        switch (below(11)) {
        case 0: // flip a bit
            if (!out.empty())
                out[below(out.size())] ^= static_cast<uint8_t>(1 << below(8));
            break;
        case 1: // set a byte
            if (!out.empty())
                out[below(out.size())] = static_cast<uint8_t>(below(256));
            break;
        case 2: // insert bytes
            out.insert(out.begin() + static_cast<long>(at), 1 + below(4), static_cast<uint8_t>(below(256)));
            break;
        case 3: // erase a range
            if (!out.empty()) {
                const size_t from = below(out.size());
                const size_t length = 1 + below(std::min<size_t>(out.size() - from, 64));
                out.erase(out.begin() + static_cast<long>(from),
                          out.begin() + static_cast<long>(from + length));
            }
            break;
        case 4:
        case 5: { // insert a word
            const Bytes& word = m_dictionary[below(m_dictionary.size())];
            out.insert(out.begin() + static_cast<long>(at), word.begin(), word.end());
            break;
        }
        case 6: { // overwrite with a word
            const Bytes& word = m_dictionary[below(m_dictionary.size())];
            for (size_t i = 0; i < word.size() && at + i < out.size(); ++i)
                out[at + i] = word[i];
            break;
        }
        case 7: { // repeat a piece many times: how quadratic work shows up
            if (out.empty())
                break;
            const size_t from = below(out.size());
            const size_t length = 1 + below(std::min<size_t>(out.size() - from, 32));
            const Bytes piece(out.begin() + static_cast<long>(from),
                              out.begin() + static_cast<long>(from + length));
            // Mostly a few copies; now and then hundreds, where a quadratic parser shows.
            const size_t times = 1 + below(below(8) ? 8 : 1000);
            for (size_t t = 0; t < times && out.size() < options.maxLen; ++t)
                out.insert(out.begin() + static_cast<long>(from), piece.begin(), piece.end());
            break;
        }
        case 8: { // splice in a piece of another input
            const Bytes& other = corpus[below(corpus.size())];
            if (other.empty())
                break;
            const size_t from = below(other.size());
            const size_t length = 1 + below(other.size() - from);
            out.insert(out.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from),
                       other.begin() + static_cast<long>(from + length));
            break;
        }
        case 9: // change a digit, where numbers and lengths live
            for (size_t tries = 0; tries < 16 && !out.empty(); ++tries) {
                uint8_t& c = out[below(out.size())];
                if (c >= '0' && c <= '9') {
                    c = static_cast<uint8_t>('0' + below(10));
                    break;
                }
            }
            break;
        default: // copy a range elsewhere
            if (out.size() > 1) {
                const size_t from = below(out.size());
                const size_t length = 1 + below(std::min<size_t>(out.size() - from, 64));
                const Bytes piece(out.begin() + static_cast<long>(from),
                                  out.begin() + static_cast<long>(from + length));
                out.insert(out.begin() + static_cast<long>(below(out.size() + 1)), piece.begin(),
                           piece.end());
            }
            break;
        }
    }

    std::mt19937_64 m_random;
    std::vector<Bytes> m_dictionary;
};

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::string_view flag) { return std::string(arg.substr(flag.size())); };
        if (startsWith(arg, "-max_total_time="))
            o.maxTotalTime = std::stod(value("-max_total_time="));
        else if (startsWith(arg, "-max_len="))
            o.maxLen = std::stoul(value("-max_len="));
        else if (startsWith(arg, "-timeout="))
            o.timeout = std::stod(value("-timeout="));
        else if (startsWith(arg, "-seed="))
            o.seed = std::stoull(value("-seed="));
        else if (startsWith(arg, "-runs="))
            o.runs = std::stoll(value("-runs="));
        else if (startsWith(arg, "-artifact_prefix="))
            o.artifactPrefix = value("-artifact_prefix=");
        else if (startsWith(arg, "-"))
            std::fprintf(stderr, "==fuzz== ignoring unknown flag %s\n", argv[i]);
        else
            o.paths.emplace_back(arg);
    }
    if (o.seed == 0)
        o.seed = static_cast<uint64_t>(now());
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    options = parse(argc, argv);
    if (pthread_getcpuclockid(pthread_self(), &runningThreadClock) != 0) {
        std::fprintf(stderr, "==fuzz== cannot read this thread's CPU clock\n");
        return 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    __sanitizer_set_death_callback(onDeath);
    for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(s, onSignal);
    std::thread(watchdog).detach();

    Coverage coverage;
    // Files given alone: run each once.
    if (!options.paths.empty() && std::all_of(options.paths.begin(), options.paths.end(),
                                              [](const std::string& p) { return fs::is_regular_file(p); })) {
        for (const std::string& path : options.paths) {
            double seconds = 0;
            coverage.run(readFile(path), &seconds);
            std::printf("%s: ran in %.3f s of CPU\n", path.c_str(), seconds);
        }
        return 0;
    }
    if (options.paths.empty()) {
        std::fprintf(stderr, "usage: %s [flags] CORPUS_DIR [SEED_DIR...] | FILE...\n", argv[0]);
        return 2;
    }

    const fs::path corpusDir = options.paths.front();
    fs::create_directories(corpusDir);
    std::vector<Bytes> corpus;
    double slowest = 0;
    for (const std::string& dir : options.paths) {
        if (!fs::is_directory(dir))
            continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            Bytes input = readFile(file);
            if (input.size() > options.maxLen)
                input.resize(options.maxLen);
            double seconds = 0;
            const bool isNew = coverage.run(input, &seconds);
            failIfSlow(input, seconds);
            if (isNew || corpus.empty())
                corpus.push_back(std::move(input));
            slowest = std::max(slowest, seconds);
        }
    }
    if (corpus.empty())
        corpus.push_back({});
    std::printf("#0 INITED cov: %zu corp: %zu seed: %llu\n", coverage.edges(), corpus.size(),
                static_cast<unsigned long long>(options.seed));
    std::fflush(stdout);

    Mutator mutator(options.seed, dictionaryFrom(corpus));
    std::mt19937_64 pick(options.seed ^ 0x9e3779b97f4a7c15ULL);
    const auto started = Clock::now();
    auto lastReport = started;
    long long executions = 0;
    // Inputs start short and may grow when short ones stop finding anything new, as libFuzzer does: short
    // inputs run fast, and most findings need no length.
    size_t lengthLimit = std::min<size_t>(options.maxLen, 4096);
    long long lastProgress = 0;
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    while ((options.runs < 0 || executions < options.runs) &&
           (options.maxTotalTime <= 0 || elapsed() < options.maxTotalTime)) {
        // Newer inputs are picked more often: they hold the most recent progress.
        const size_t n = corpus.size();
        const size_t from = pick() % 2 ? n / 2 : 0;
        const size_t index = std::uniform_int_distribution<size_t>(from, n - 1)(pick);
        if (executions - lastProgress > 5000 && lengthLimit < options.maxLen) {
            lengthLimit = std::min(options.maxLen, lengthLimit * 2);
            lastProgress = executions;
        }
        const Bytes input =
            mutator.mutate(corpus[index], corpus, std::max(lengthLimit, corpus[index].size()));
        double seconds = 0;
        const bool isNew = coverage.run(input, &seconds);
        failIfSlow(input, seconds);
        ++executions;
        slowest = std::max(slowest, seconds);
        if (isNew) {
            lastProgress = executions;
            corpus.push_back(input);
            writeFile((corpusDir / hexHash(input)).string(), input);
        }
        if (Clock::now() - lastReport > std::chrono::seconds(30)) {
            lastReport = Clock::now();
            std::printf("#%lld pulse cov: %zu corp: %zu lim: %zu exec/s: %.0f slowest: %.3f s\n", executions,
                        coverage.edges(), corpus.size(), lengthLimit, executions / elapsed(), slowest);
            std::fflush(stdout);
        }
    }
    std::printf("#%lld DONE cov: %zu corp: %zu exec/s: %.0f slowest: %.3f s time: %.0f s\n", executions,
                coverage.edges(), corpus.size(), executions / std::max(elapsed(), 1e-9), slowest, elapsed());
    std::printf("Done %lld runs in %.0f second(s)\n", executions, elapsed());
    return 0;
}
