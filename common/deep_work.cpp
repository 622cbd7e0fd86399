#include "common/deep_work.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <exception>

#include "common/thread_context.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace zek {

namespace {

// A stack mapped for one call, with an inaccessible page beneath it that stops an overflow.
class MappedStack {
 public:
  explicit MappedStack(size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_ = (bytes + page - 1) / page * page + page;
    void* at = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                    -1, 0);
    if (at == MAP_FAILED) return;
    if (mprotect(at, page, PROT_NONE) != 0) {
      munmap(at, size_);
      return;
    }
    base_ = static_cast<char*>(at);
    guard_ = page;
  }
  ~MappedStack() {
    if (base_) munmap(base_, size_);
  }
  MappedStack(const MappedStack&) = delete;
  MappedStack& operator=(const MappedStack&) = delete;

  explicit operator bool() const { return base_ != nullptr; }
  char* low() const { return base_ + guard_; }
  size_t size() const { return size_ - guard_; }

 private:
  char* base_ = nullptr;
  size_t size_ = 0;
  size_t guard_ = 0;
};

struct Job {
  const std::function<void()>* f;
  ucontext_t caller;
  ucontext_t callee;
  std::exception_ptr thrown;
  const void* caller_stack_low = nullptr;
  size_t caller_stack_size = 0;
};

// Tells the address sanitizer, where it runs, which stack the thread goes to and comes back from.
struct FiberSwitch {
#if defined(__SANITIZE_ADDRESS__)
  static void start(void** fake, const void* low, size_t size) { __sanitizer_start_switch_fiber(fake, low, size); }
  static void finish(void* fake, const void** low, size_t* size) { __sanitizer_finish_switch_fiber(fake, low, size); }
#else
  static void start(void**, const void*, size_t) {}
  static void finish(void*, const void**, size_t*) {}
#endif
};

// The large stack's first frame. The job's address comes in two halves, as makecontext passes
// only int arguments.
void run_job(unsigned hi, unsigned lo) {
  Job& job = *reinterpret_cast<Job*>((static_cast<uintptr_t>(hi) << 32) | lo);
  FiberSwitch::finish(nullptr, &job.caller_stack_low, &job.caller_stack_size);
  // Nothing may unwind past this frame: an exception is carried back to the caller's stack.
  try {
    (*job.f)();
  } catch (...) {
    job.thrown = std::current_exception();
  }
  // Back to the caller (the context's link), this stack to be released there.
  FiberSwitch::start(nullptr, job.caller_stack_low, job.caller_stack_size);
}

bool run_job_on_large_stack(size_t bytes, const std::function<void()>& f, bool deep) {
  MappedStack stack(bytes);
  if (!stack) return false;
  Job job{&f, {}, {}, {}};
  if (getcontext(&job.callee) != 0) return false;
  job.callee.uc_stack.ss_sp = stack.low();
  job.callee.uc_stack.ss_size = stack.size();
  job.callee.uc_link = &job.caller;
  const auto at = reinterpret_cast<uintptr_t>(&job);
  makecontext(&job.callee, reinterpret_cast<void (*)()>(&run_job), 2, static_cast<unsigned>(at >> 32),
              static_cast<unsigned>(at & 0xffffffffu));
  // The stack guards measure the stack they run on: they see the large one while the work runs.
  CommonThreadState& state = common_thread_state();
  (void)thread_stack();  // the thread's own bounds, read before they are set aside
  const ThreadStack own = state.stack;
  const bool was_deep = state.deep_work;
  state.stack = {reinterpret_cast<uintptr_t>(stack.low()), stack.size()};
  state.deep_work = was_deep || deep;
  void* fake = nullptr;
  FiberSwitch::start(&fake, stack.low(), stack.size());
  const bool switched = swapcontext(&job.caller, &job.callee) == 0;
  FiberSwitch::finish(fake, nullptr, nullptr);
  state.stack = own;
  state.deep_work = was_deep;
  if (!switched) return false;
  if (job.thrown) std::rethrow_exception(job.thrown);
  return true;
}

}  // namespace

bool run_on_large_stack(size_t bytes, const std::function<void()>& f) { return run_job_on_large_stack(bytes, f, false); }

bool run_deep_work(const std::function<void()>& f) { return run_job_on_large_stack(kDeepWorkStack, f, true); }

bool in_deep_work() {
  const CommonThreadState* state = thread_block_if_made<CommonThreadState, &ThreadContext::common>();
  return state && state->deep_work;
}

}  // namespace zek
