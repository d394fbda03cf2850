/*
 * Runs a tool, or any function, in a forked child for tests, with captured standard streams, a
 * timeout and optional injected faults, and offers a scratch directory to work in. run_tool builds
 * the child's environment and hands an execve body to run_in_child. That function backs stdin,
 * stdout and stderr with unlinked temporary files and forks; in the child, set_up_child changes
 * ids, directory, limits and streams and, on Linux x86-64 or aarch64, installs a seccomp filter.
 * When a fault needs a supervisor, the child passes the filter's listener over a socket pair, and
 * a Supervisor thread answers the stopped calls until the child ends. After the wait, which kills
 * the child at its deadline, the exit status and the captured output are read back.
 */
#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
// Defined only on Linux x86-64 and aarch64; elsewhere, set_up_child fails for any fault that needs
// the filter.
#define ZELPRA_SYSCALL_FILTER 1
#endif

extern char** environ;

namespace zelpra::test {

namespace fs = std::filesystem;

// mkdtemp replaces the trailing XXXXXX in a writable, NUL-terminated buffer, hence the copy; it
// throws when no directory can be made.
ScratchDir::ScratchDir() {
  std::string tmpl = (fs::temp_directory_path() / "zelpra-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

// Errors go into `ec` so that the destructor never throws. remove_all needs write and search
// permission on each directory to delete what it holds.
ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Give back write permission that a test may have taken away.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Permission is added to each entry before increment opens it, so a directory whose bits a
    // test removed can still be descended.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The iterator never yields the root itself.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

// Missing parent directories are created and an existing file is truncated; it throws if the
// stream failed after writing.
void ScratchDir::write(const std::string& relative, const std::string& content) const {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << content;
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

// A file that cannot be opened yields an empty string.
std::string ScratchDir::read(const std::string& relative) const {
  std::ifstream f(fs::path(path_) / relative, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool ScratchDir::exists(const std::string& relative) const {
  return fs::exists(fs::path(path_) / relative);
}

std::string tool_path(const std::string& tool) { return std::string(ZELPRA_BIN_DIR) + "/" + tool; }

namespace {

// Rewinds first, because the child moved the shared offset while writing; it reads until end of
// file or error.
std::string slurp_fd(int fd) {
  std::string s;
  lseek(fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// The file is unlinked at once, so it vanishes when its last descriptor closes. The descriptor is
// inherited over fork and exec, and both processes share its offset.
int temp_fd(const std::string& content) {
  char name[] = "/tmp/zelpra-io-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  unlink(name);
  size_t off = 0;
  while (off < content.size()) {
    ssize_t n = write(fd, content.data() + off, content.size() - off);
    if (n <= 0) throw std::runtime_error("write failed");
    off += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Whether a supervisor in the test process must see some system calls.
bool supervised(const Faults& faults) {
  return faults.stat_fails || faults.lstat_fails || faults.directory_sync_error != 0 ||
         static_cast<bool>(faults.at_file_sync);
}

#ifdef ZELPRA_SYSCALL_FILTER

#if defined(__x86_64__)
// The filter checks this first, so call numbers from another calling convention are never matched.
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#else
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif

// What the filter does with one system call.
struct FilterRule {
  long number;
  // A SECCOMP_RET_* action, with any errno in its low data bits.
  uint32_t action;
};

// The rules that `faults` asks for: refusals, and the calls that stop for the
// supervisor.
std::vector<FilterRule> filter_rules(const Faults& faults) {
  std::vector<FilterRule> rules;
  // refuse(__NR_flock, ENOLCK) adds SECCOMP_RET_ERRNO | ENOLCK, and the kernel then fails flock
  // with ENOLCK without running it.
  auto refuse = [&rules](long number, int error) {
    rules.push_back(
        {number, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)});
  };
  if (faults.refuse_chmod) {
    refuse(__NR_fchmod, EPERM);
    refuse(__NR_fchown, EPERM);
  }
  if (faults.refuse_lock) refuse(__NR_flock, ENOLCK);
  if (supervised(faults)) {
    // These calls stop for the supervisor; decide picks which of them fail.
    for (long number : {static_cast<long>(__NR_fsync), static_cast<long>(__NR_newfstatat)}) {
      rules.push_back({number, SECCOMP_RET_USER_NOTIF});
    }
#if defined(__x86_64__)
    // x86-64 also has the older stat and lstat calls, which bypass newfstatat.
    rules.push_back({__NR_stat, SECCOMP_RET_USER_NOTIF});
    rules.push_back({__NR_lstat, SECCOMP_RET_USER_NOTIF});
#endif
  }
  return rules;
}

// Installs a filter of `rules` in this process and what it executes; every
// other system call passes.  With `listener`, the supervisor's end of the
// filter is returned there.  False where no filter can be installed.
bool install_filter(const std::vector<FilterRule>& rules, int* listener) {
  // Loads the architecture; on a match the jump skips the allow, otherwise every call is allowed.
  // Then it loads the call number.
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const FilterRule& rule : rules) {
    // On a match, control falls through to the return just after; otherwise the jump skips it and
    // goes to the next comparison. With two rules the program has 4 + 2·2 + 1 = 9 instructions.
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(rule.number), 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, rule.action));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog program{};
  program.len = static_cast<unsigned short>(filter.size());
  program.filter = filter.data();
  // Without PR_SET_NO_NEW_PRIVS, a process that lacks CAP_SYS_ADMIN may not install a filter.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  // With SECCOMP_FILTER_FLAG_NEW_LISTENER, the result is a new descriptor that receives the
  // stopped calls.
  const long r = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                         listener != nullptr ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0, &program);
  if (r < 0) return false;
  if (listener != nullptr) *listener = static_cast<int>(r);
  return true;
}

// A message of one byte with room for one descriptor.
struct FdMessage {
  char byte = 0;
  iovec iov{&byte, 1};
  // Aligned so that the CMSG macros can read a header at its start.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr msg{};

  FdMessage() {
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
  }
  // iov and msg point into this very object, so a copy would point at the original.
  FdMessage(const FdMessage&) = delete;
  FdMessage& operator=(const FdMessage&) = delete;
};

// Passes the descriptor `fd` over the socket `sock`.
bool send_fd(int sock, int fd) {
  FdMessage m;
  cmsghdr* c = CMSG_FIRSTHDR(&m.msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
  return sendmsg(sock, &m.msg, 0) == 1;
}

// The descriptor passed over `sock`, or -1 when none came.
int receive_fd(int sock) {
  FdMessage m;
  ssize_t n;
  // Retries on EINTR. MSG_CMSG_CLOEXEC marks the received descriptor close-on-exec.
  while ((n = recvmsg(sock, &m.msg, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  // Zero bytes means the child closed its end without sending, and the result is -1.
  const cmsghdr* c = n == 1 ? CMSG_FIRSTHDR(&m.msg) : nullptr;
  if (c == nullptr || c->cmsg_type != SCM_RIGHTS) return -1;
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(c), sizeof(int));
  return fd;
}

// The NUL-terminated string at `address` in the memory of process `pid`.
std::string string_in(pid_t pid, uint64_t address) {
  std::string text;
  // Returns an empty string when the memory file cannot be opened.
  const int mem = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (mem < 0) return text;
  char buf[256];
  // The string is cut at PATH_MAX characters.
  while (text.size() < PATH_MAX) {
    // Never across a 256-byte boundary, so never into a page not mapped.
    const std::size_t chunk = sizeof buf - address % sizeof buf;
    const ssize_t n = pread(mem, buf, chunk, static_cast<off_t>(address));
    if (n <= 0) break;
    const char* end = static_cast<const char*>(std::memchr(buf, '\0', static_cast<std::size_t>(n)));
    if (end != nullptr) {
      text.append(buf, static_cast<std::size_t>(end - buf));
      break;
    }
    text.append(buf, static_cast<std::size_t>(n));
    address += static_cast<uint64_t>(n);
  }
  close(mem);
  return text;
}

// "a/b/c" matches "c"; a path with no slash is compared whole, and one ending in '/' has an empty
// last component.
bool last_component_is(const std::string& path, const std::string& name) {
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? path : path.substr(slash + 1)) == name;
}

// Answers, in the test process, the system calls that the filter stops in
// the program's process: each one fails as Faults says, or goes on.
class Supervisor {
 public:
  // Members are initialised in declaration order, and thread_ comes last, so run() starts only
  // after every other member is set.
  Supervisor(int listener, pid_t pid, const Faults& faults)
      : listener_(listener), pid_(pid), faults_(faults), thread_([this] { run(); }) {}
  // run() sees stop_ within one 20 ms poll; the listener is closed only after the thread ends.
  ~Supervisor() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  Supervisor(const Supervisor&) = delete;
  Supervisor& operator=(const Supervisor&) = delete;

  int calls_failed() const { return failed_; }

 private:
  void run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // The timeout lets run() check stop_ regularly.
      const int r = poll(&p, 1, 20);
      if (r < 0 && errno != EINTR) return;
      if (r <= 0) continue;
      // Once the filtered process is gone, the listener reports hang-up without POLLIN.
      if ((p.revents & POLLIN) == 0) return;  // the program has ended
      seccomp_notif request{};
      // Receiving fails when the stopped call was abandoned, for instance because the child died;
      // that one is skipped.
      if (ioctl(listener_, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) continue;
      seccomp_notif_resp response{};
      response.id = request.id;
      const int error = decide(request.data);
      if (error != 0) {
        // The kernel expects a negated errno here.
        response.error = -error;
        ++failed_;
      } else {
        // The kernel then runs the call as if it had not been stopped.
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      }
      // A failed send, as when the call is no longer pending, is ignored.
      ioctl(listener_, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
  }

  // The error that the call fails with, or 0 when it goes on.
  int decide(const seccomp_data& call) {
    const std::optional<Faults::PathFault>* fault = nullptr;
    uint64_t path = 0;
    switch (call.nr) {
      case __NR_fsync: {
        struct stat st {};
        // Stats what the child's descriptor points to through /proc; if that fails, the call goes
        // on.
        const std::string fd =
            "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(call.args[0]);
        if (stat(fd.c_str(), &st) != 0) return 0;
        // A directory_sync_error of 0 lets directory syncs go on.
        if (S_ISDIR(st.st_mode)) return faults_.directory_sync_error;
        // The hook runs on this thread while the child waits in fsync.
        if (S_ISREG(st.st_mode) && faults_.at_file_sync) faults_.at_file_sync();
        return 0;
      }
      case __NR_newfstatat:
        // newfstatat takes (dirfd, path, buf, flags); AT_SYMLINK_NOFOLLOW makes it the lstat case.
        fault =
            (call.args[3] & AT_SYMLINK_NOFOLLOW) != 0 ? &faults_.lstat_fails : &faults_.stat_fails;
        path = call.args[1];
        break;
#if defined(__x86_64__)
      case __NR_stat:
        fault = &faults_.stat_fails;
        path = call.args[0];
        break;
      case __NR_lstat:
        fault = &faults_.lstat_fails;
        path = call.args[0];
        break;
#endif
      default: return 0;
    }
    // Only the last component is compared: a fault named "x" hits both "x" and "a/b/x".
    if (!*fault || !last_component_is(string_in(pid_, path), (*fault)->name)) return 0;
    return (*fault)->error;
  }

  // Owned here and closed by the destructor.
  int listener_;
  pid_t pid_;
  // A reference, so the Faults must outlive the Supervisor.
  const Faults& faults_;
  std::atomic<bool> stop_{false};
  std::atomic<int> failed_{0};
  std::thread thread_;
};

#endif  // ZELPRA_SYSCALL_FILTER

// In the child: the faults, the working directory and the standard streams.
// Returns false when the child cannot be set up as asked.
bool set_up_child(const std::string& workdir, const RunOptions& options, int in_fd, int out_fd,
                  int err_fd, int notify_sock) {
  const Faults& faults = options.faults;
  // Dropping privileges leaves no supplementary group of the superuser behind.
  if ((faults.uid || faults.gid) && setgroups(0, nullptr) != 0) return false;
  if (faults.gid && setgid(*faults.gid) != 0) return false;
  if (faults.uid && setuid(*faults.uid) != 0) return false;
  // Done after the id change, so the new user must be able to reach the directory.
  if (chdir(workdir.c_str()) != 0) return false;
  if (faults.file_size_limit) {
    // With the default action, a write past the limit ends the child with SIGXFSZ, reported as
    // status 128 plus that signal.
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit {};
    limit.rlim_cur = static_cast<rlim_t>(*faults.file_size_limit);
    limit.rlim_max = static_cast<rlim_t>(*faults.file_size_limit);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  }
  if (faults.stdin_path) {
    int fd = open(faults.stdin_path->c_str(), O_RDONLY);
    if (fd < 0) return false;
    dup2(fd, 0);
  } else if (in_fd >= 0) {
    dup2(in_fd, 0);
  } else {
    // With close_stdin, the program finds descriptor 0 closed.
    close(0);
  }
  if (faults.stdout_closed) {
    close(1);
  } else if (faults.stdout_path) {
    // Opened without O_CREAT, so the file must already exist.
    int fd = open(faults.stdout_path->c_str(), O_WRONLY);
    if (fd < 0) return false;
    dup2(fd, 1);
  } else {
    dup2(out_fd, 1);
  }
  dup2(err_fd, 2);
  // Runs before the filter, so the hook's own calls are never filtered.
  if (faults.at_start) faults.at_start(getpid());
#ifdef ZELPRA_SYSCALL_FILTER
  const std::vector<FilterRule> rules = filter_rules(faults);
  if (rules.empty()) return true;
  // Without a socket, the rules only refuse calls and no supervisor answers.
  if (notify_sock < 0) return install_filter(rules, nullptr);
  // Nothing between the filter and the handing over of its listener may
  // stop at the filter: no one would answer yet.
  int listener = -1;
  if (!install_filter(rules, &listener)) return false;
  const bool sent = send_fd(notify_sock, listener);
  // The child's copy of the listener is closed once sent; the test process holds its own.
  close(listener);
  close(notify_sock);
  return sent;
#else
  // Without a filter, any fault that needs one makes the setup fail, and the child exits with
  // kCouldNotStart.
  return !faults.refuse_chmod && !faults.refuse_lock && !supervised(faults);
#endif
}

}  // namespace

// The trial runs in a forked child so that no filter lands on the test process; its result is
// cached for later calls.
bool can_filter_system_calls() {
#ifdef ZELPRA_SYSCALL_FILTER
  // Whether this kernel hands stopped calls to a supervisor: tried once, in
  // a child process.
  static const bool can = [] {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      int listener = -1;
      _exit(install_filter({{__NR_getppid, SECCOMP_RET_USER_NOTIF}}, &listener) ? 0 : 1);
    }
    int wstatus = 0;
    return waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
  }();
  return can;
#else
  return false;
#endif
}

Faults as_plain_user() {
  Faults faults;
  // Only under the superuser, the faults switch the child to uid and gid 65534; otherwise nothing
  // changes.
  if (geteuid() == 0) {
    faults.uid = 65534;
    faults.gid = 65534;
  }
  return faults;
}

RunResult run_in_child(const std::string& workdir, const RunOptions& options,
                       const std::function<int()>& body) {
  // -1 makes the child close descriptor 0.
  int in_fd = options.close_stdin ? -1 : temp_fd(options.stdin_text);
  int out_fd = temp_fd("");
  int err_fd = temp_fd("");

  // The socket over which the child hands over its filter's listener.
  int notify[2] = {-1, -1};
#ifdef ZELPRA_SYSCALL_FILTER
  // SOCK_CLOEXEC keeps both ends out of the program that the child executes.
  if (supervised(options.faults) &&
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, notify) != 0) {
    throw std::runtime_error("socketpair failed");
  }
#endif

  // Nothing this process has buffered may be written a second time by the child.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (notify[0] >= 0) close(notify[0]);
    // _exit skips atexit handlers and destructors copied from this process.
    if (!set_up_child(workdir, options, in_fd, out_fd, err_fd, notify[1])) _exit(kCouldNotStart);
    _exit(body());
  }
#ifdef ZELPRA_SYSCALL_FILTER
  std::optional<Supervisor> supervisor;
  if (notify[0] >= 0) {
    // Closing the child's end here lets recvmsg see end of file if the child exits without
    // sending, instead of blocking forever.
    close(notify[1]);
    const int listener = receive_fd(notify[0]);
    close(notify[0]);
    if (listener >= 0) supervisor.emplace(listener, pid, options.faults);
  }
#endif
  int wstatus = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  for (;;) {
    // Polls every 2 ms, so that the deadline is checked between waits.
    pid_t r = waitpid(pid, &wstatus, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() > deadline) {
      // After a kill at the deadline, the status is 128 + SIGKILL.
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  RunResult result;
#ifdef ZELPRA_SYSCALL_FILTER
  if (supervisor) {
    result.calls_failed = supervisor->calls_failed();
    // Reset joins the supervisor thread, now that the child has ended.
    supervisor.reset();
  }
#endif
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
  // The shared offset shows how much of stdin_text the program consumed.
  if (in_fd >= 0 && !options.faults.stdin_path) result.stdin_offset = lseek(in_fd, 0, SEEK_CUR);
  result.out = slurp_fd(out_fd);
  result.err = slurp_fd(err_fd);
  if (in_fd >= 0) close(in_fd);
  close(out_fd);
  close(err_fd);
  return result;
}

RunResult run_tool(const std::string& tool, const std::string& workdir, const RunOptions& options) {
  // The child's environment: ours, without ZELPRA_DIR, with the changes asked for.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    // Entries without '=' are dropped.
    if (eq == std::string::npos) continue;
    env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  env.erase("ZELPRA_DIR");
  for (const auto& [k, v] : options.env) {
    // An empty optional removes the variable.
    if (v) env[k] = *v;
    else env.erase(k);
  }
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // Pointers into env_strings, which stay alive until run_in_child returns.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string path = tool_path(tool);
  return run_in_child(workdir, options, [&path, &envp] {
    char* argv[] = {path.data(), nullptr};
    // execve returns only on failure; argv holds just the tool's path.
    execve(path.c_str(), argv, envp.data());
    return kCouldNotStart;
  });
}

}  // namespace zelpra::test
