// A coverage-guided mutation fuzzer for the parser and parse()'s options, JSON and error paths.
//
// The code under test is built with -fsanitize-coverage=trace-pc (and the sanitizers): the
// compiler calls __sanitizer_cov_trace_pc at every edge, and the call below folds the pair
// (previous edge, this edge) into a map of hit counters. An input that reaches a pair, or a
// new power-of-two bucket of a pair's count, joins the corpus.
//
//   zek_fuzz [-runs=N] [-seconds=S] [-timeout=SEC] [-rss_mb=MB] [-seed=N] [-max_len=N]
//            [-out=DIR] [-artifacts=DIR] CORPUS_DIR_OR_FILE...
//   zek_fuzz -replay FILE...      runs each file once and prints what it gave
//
// Findings (a sanitizer report, an abort, an input over the time or memory limit) are saved
// as DIR/crash-<hash>, DIR/timeout-<hash> or DIR/oom-<hash> before the process ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/fuzz/parse_target.h"

namespace {

constexpr size_t kMapSize = size_t{1} << 16;
uint8_t g_map[kMapSize];
thread_local uintptr_t g_prev_pc = 0;

}  // namespace

extern "C" void __sanitizer_cov_trace_pc() {
  uintptr_t pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  size_t i = (pc ^ g_prev_pc) & (kMapSize - 1);
  g_prev_pc = pc >> 1;
  if (g_map[i] != 255) ++g_map[i];
}

// From the sanitizer runtime; absent (null) in a build without it.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

namespace fs = std::filesystem;

struct Config {
  uint64_t runs = 0;  // 0: no bound
  uint64_t seconds = 0;
  unsigned timeout = 10;
  size_t rss_mb = 2048;
  uint64_t seed = 0;
  size_t max_len = 4096;
  std::string out_dir;
  std::string artifacts = ".";
};

// The input being run, kept where the death callback and the watchdog can write it out.
std::string g_current;
std::string g_artifacts = ".";
std::atomic<int64_t> g_started_ms{-1};

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string hex_hash(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Written with plain system calls: this runs from a death callback or the watchdog, while the
// main thread may be anywhere.
void save_current(const char* prefix) {
  std::string path = g_artifacts + "/" + prefix + "-" + hex_hash(g_current);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    size_t done = 0;
    while (done < g_current.size()) {
      ssize_t n = ::write(fd, g_current.data() + done, g_current.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  std::fprintf(stderr, "saved %s (%zu bytes)\n", path.c_str(), g_current.size());
}

void on_death() { save_current("crash"); }

size_t rss_mb() {
  std::ifstream in("/proc/self/statm");
  size_t pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) >> 20;
}

// Ends the process when one input runs past the time limit or the process past the memory
// limit; the input is saved first.
void watchdog(const Config* c) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int64_t started = g_started_ms.load();
    if (started >= 0 && now_ms() - started > int64_t{c->timeout} * 1000) {
      std::fprintf(stderr, "input ran over %u s\n", c->timeout);
      save_current("timeout");
      std::_Exit(70);
    }
    if (size_t mb = rss_mb(); mb > c->rss_mb) {
      std::fprintf(stderr, "memory over %zu MB (%zu MB)\n", c->rss_mb, mb);
      save_current("oom");
      std::_Exit(71);
    }
  }
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Words and punctuation that make mutated text reach deeper into the grammar than random
// bytes would.
const std::vector<std::string_view>& dictionary() {
  static const std::vector<std::string_view> words = {
      "<",  ">",  "</", "/>", "<>", "</>", "(", ")", "{", "}", "[", "]", "=>", "?", ":", ";", ",", ".", "...",
      "=",  "==", "!", "?.", "??", "`", "${", "'", "\"", "/*", "*/", "//", "\n", "#!", "#x", "@d", "\\u0061",
      "\\8", "0x1", "1n", "1e3", "1_0", "a", "T", "let ", "const ", "var ", "if ", "else ", "for ", "while ",
      "do ", "return ", "function ", "class ", "extends ", "implements ", "static ", "async ", "await ",
      "yield ", "new ", "new.target", "import ", "export ", "default ", "from ", "as ", "type ", "interface ",
      "namespace ", "module ", "declare ", "enum ", "keyof ", "typeof ", "infer ", "readonly ", "abstract ",
      "get ", "set ", "this", "super", "eval", "arguments", "__proto__", "label: ", "break ", "continue ",
      "switch ", "case ", "try ", "catch ", "finally ", "with ", "delete ", "void ", "in ", "of ", "is ",
      "asserts ", "satisfies ", "unique symbol", "<T>", "<T,>", "(x) => x", "{x = 0}", "[...a]", "a<b>(c)"};
  return words;
}

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : rng_(seed) {}
  size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  std::string mutate(std::string s, const std::vector<std::string>& corpus, size_t max_len) {
    size_t rounds = 1 + below(4);
    for (size_t r = 0; r < rounds; ++r) {
      if (s.empty()) s.push_back(static_cast<char>(below(64)));
      switch (below(9)) {
        case 0: s[below(s.size())] ^= static_cast<char>(1u << below(8)); break;
        case 1: s[below(s.size())] = static_cast<char>(below(256)); break;
        case 2: s.insert(below(s.size() + 1), 1, static_cast<char>(32 + below(95))); break;
        case 3: {  // erase a range
          size_t at = below(s.size()), n = 1 + below(std::min<size_t>(16, s.size() - at));
          s.erase(at, n);
          break;
        }
        case 4:
        case 5: {  // a dictionary word
          auto w = dictionary()[below(dictionary().size())];
          s.insert(below(s.size() + 1), w);
          break;
        }
        case 6: {  // repeat a range: the shapes that grow faster than the input are repetitions
          size_t at = below(s.size()), n = 1 + below(std::min<size_t>(12, s.size() - at));
          std::string piece = s.substr(at, n);
          size_t times = 1 + below(64);
          std::string rep;
          for (size_t i = 0; i < times && rep.size() + piece.size() <= max_len; ++i) rep += piece;
          s.insert(at, rep);
          break;
        }
        case 7: {  // splice with another input
          const std::string& o = corpus[below(corpus.size())];
          if (o.size() > 1) {
            size_t from = 1 + below(o.size() - 1);
            s = s.substr(0, below(s.size() + 1)) + o.substr(from, below(o.size() - from) + 1);
          }
          break;
        }
        case 8: s[0] = static_cast<char>(below(64)); break;  // the mode byte
      }
    }
    if (s.size() > max_len) s.resize(max_len);
    return s;
  }

 private:
  std::mt19937_64 rng_;
};

// The features an input reached: each map entry that is non-zero, with its count's bucket.
uint8_t bucket(uint8_t n) {
  if (n <= 3) return n;
  if (n <= 7) return 4;
  if (n <= 15) return 5;
  if (n <= 31) return 6;
  if (n <= 127) return 7;
  return 8;
}

struct Coverage {
  std::vector<uint16_t> seen = std::vector<uint16_t>(kMapSize, 0);  // bit b: bucket b seen
  size_t features = 0;
  // Folds the last run's map in; true when it showed something new. Clears the map.
  bool merge() {
    bool fresh = false;
    for (size_t i = 0; i < kMapSize; ++i) {
      if (!g_map[i]) continue;
      uint16_t bit = static_cast<uint16_t>(1u << bucket(g_map[i]));
      if (!(seen[i] & bit)) {
        seen[i] |= bit;
        ++features;
        fresh = true;
      }
      g_map[i] = 0;
    }
    return fresh;
  }
};

void run_one(const std::string& input) {
  g_current = input;
  g_prev_pc = 0;
  g_started_ms.store(now_ms());
  zek::fuzz::run_parse_input(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  g_started_ms.store(-1);
}

bool parse_flag(std::string_view arg, std::string_view name, std::string& value) {
  if (!arg.starts_with(name) || arg.size() <= name.size() || arg[name.size()] != '=') return false;
  value = std::string(arg.substr(name.size() + 1));
  return true;
}

int replay(const std::vector<std::string>& files) {
  for (const auto& f : files) {
    std::string input = read_file(f);
    auto t0 = now_ms();
    auto r = zek::fuzz::run_parse_input(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    std::printf("%s: %s, %zu source bytes, %zu output bytes, %lld ms%s%s\n", f.c_str(),
                r.parsed ? "parsed" : "rejected", r.source_bytes, r.output_bytes,
                static_cast<long long>(now_ms() - t0), r.first_line.empty() ? "" : ": ", r.first_line.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Config c;
  std::vector<std::string> inputs;
  bool replay_mode = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    std::string v;
    if (a == "-replay") replay_mode = true;
    else if (parse_flag(a, "-runs", v)) c.runs = std::stoull(v);
    else if (parse_flag(a, "-seconds", v)) c.seconds = std::stoull(v);
    else if (parse_flag(a, "-timeout", v)) c.timeout = static_cast<unsigned>(std::stoul(v));
    else if (parse_flag(a, "-rss_mb", v)) c.rss_mb = std::stoull(v);
    else if (parse_flag(a, "-seed", v)) c.seed = std::stoull(v);
    else if (parse_flag(a, "-max_len", v)) c.max_len = std::stoull(v);
    else if (parse_flag(a, "-out", v)) c.out_dir = v;
    else if (parse_flag(a, "-artifacts", v)) c.artifacts = v;
    else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "unknown flag %s\n", argv[i]);
      return 2;
    } else {
      inputs.emplace_back(a);
    }
  }
  if (replay_mode) return replay(inputs);
  g_artifacts = c.artifacts;
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(on_death);
  std::thread(watchdog, &c).detach();

  std::vector<std::string> corpus;
  for (const auto& in : inputs) {
    if (fs::is_directory(in)) {
      for (const auto& e : fs::recursive_directory_iterator(in))
        if (e.is_regular_file()) corpus.push_back(read_file(e.path()));
    } else {
      corpus.push_back(read_file(in));
    }
  }
  if (corpus.empty()) corpus.push_back(std::string(1, '\0'));
  Coverage cov;
  for (const auto& s : corpus) {
    run_one(s);
    cov.merge();
  }
  std::fprintf(stderr, "loaded %zu inputs, %zu features\n", corpus.size(), cov.features);

  Mutator m(c.seed ? c.seed : static_cast<uint64_t>(now_ms()));
  const int64_t start = now_ms();
  int64_t last_report = start;
  for (uint64_t n = 1; c.runs == 0 || n <= c.runs; ++n) {
    if (c.seconds && now_ms() - start > static_cast<int64_t>(c.seconds) * 1000) break;
    std::string input = m.mutate(corpus[m.below(corpus.size())], corpus, c.max_len);
    run_one(input);
    if (cov.merge()) {
      corpus.push_back(input);
      if (!c.out_dir.empty()) {
        std::ofstream(c.out_dir + "/" + hex_hash(input), std::ios::binary) << input;
      }
    }
    if (now_ms() - last_report > 10000) {
      last_report = now_ms();
      std::fprintf(stderr, "#%llu corpus %zu features %zu (%.0f runs/s)\n", static_cast<unsigned long long>(n),
                   corpus.size(), cov.features, n * 1000.0 / static_cast<double>(last_report - start));
    }
  }
  std::fprintf(stderr, "done: corpus %zu, features %zu\n", corpus.size(), cov.features);
  return 0;
}
