// Runs the built program and checks what it leaves on its standard output and
// standard error, and how it ends.

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace {

// Sizes are in UTF-8 bytes, two for a Cyrillic letter. The space before the last report line's
// newline is part of the expected output.
constexpr std::string_view expectedReport =
    "\n"
    "До обмена:  \"Жумров\"+\"Жумр\" \"Клорет\"+\"Клоретов\" [5 -3]\n"
    "После первого обмена: \"Жумр\"+\"Жумров\" \"Клоретов\"+\"Клорет\" [-3 5]\n"
    "После второго обмена: \"Жумров\"+\"Жумр\" \"Клорет\"+\"Клоретов\" [5 -3] \n"
    "\n";
// Stops the build if an edit or a change of source encoding alters the text; 304 is 88 + 107 +
// 109, the message sizes expected further down.
static_assert(expectedReport.size() == 304);

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd(fd) {}
  // The source is left with -1, so just one of the two objects closes the descriptor.
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd; }
  void reset() {
    if (fd >= 0) ::close(fd);
    // Makes a second call harmless: runProgram resets its descriptor early and the destructor runs
    // later, when the number may already belong to another file.
    fd = -1;
  }

 private:
  int fd;
};

struct Launch {
  std::vector<std::string> arguments;  // after the program's path
  bool emptyEnvironment = false;
};

// Both strings stay empty when the program could not be started, so a check of the status fails as
// well.
struct Ended {
  std::string status;  // as told by describeStatus
  std::string err;     // everything written to standard error
};

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  // Not expected here, since waitpid without options reports only children that exited or were
  // killed.
  return "ended oddly: " + std::to_string(status);
}

// Runs the program with `stdoutFd` as its descriptor 1 (descriptor 1 closed
// when `stdoutFd` holds none) and its standard error in a memory file. Our copy
// of `stdoutFd` is closed once the program has started, so that a reader in
// `whileRunning` sees the end of its output. SIGPIPE is set to its default
// action and no signal is blocked, whatever this test inherited, so that the
// program's own handling is what counts.
Ended runProgram(Fd stdoutFd, const std::function<void()>& whileRunning = {},
                 const Launch& launch = {}) {
  // Unlike a pipe, a memory file needs no reader, so the program cannot block on standard error
  // while whileRunning is busy with standard output.
  const Fd errFd(::memfd_create("stderr", MFD_CLOEXEC));
  if (errFd.get() < 0) {
    ADD_FAILURE() << "memfd_create: errno " << errno;
    return {};
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd.get() >= 0) {
    // The duplicate does not inherit close-on-exec, so descriptor 1 survives the exec while the
    // original closes.
    posix_spawn_file_actions_adddup2(&actions, stdoutFd.get(), 1);
  } else {
    posix_spawn_file_actions_addclose(&actions, 1);
  }
  posix_spawn_file_actions_adddup2(&actions, errFd.get(), 2);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  // The two sets above take effect only with these flags.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> words{EXCHANGE_PROGRAM};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  // Pointers are taken once words is complete; a later insertion could reallocate it and leave
  // them dangling.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  char* noEnvironment[] = {nullptr};

  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, EXCHANGE_PROGRAM, &actions, &attributes, argv.data(),
                                  launch.emptyEnvironment ? noEnvironment : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // If our copy of a pipe's write end stayed open, readToEnd would wait forever for the end of
  // input.
  stdoutFd.reset();
  if (spawned != 0) {
    ADD_FAILURE() << "posix_spawn " << EXCHANGE_PROGRAM << ": error " << spawned;
    return {};
  }

  // Runs before the wait, because a program blocked on a full pipe would not exit until somebody
  // reads.
  if (whileRunning) whileRunning();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  Ended ended{describeStatus(status), {}};
  char buffer[4096];
  for (off_t offset = 0;;) {
    // The program's descriptor 2 shares its file offset with errFd, so a plain read would start
    // where the program stopped writing. pread takes its own offset from 0.
    const ssize_t got = ::pread(errFd.get(), buffer, sizeof buffer, offset);
    if (got <= 0) break;
    ended.err.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
  return ended;
}

// Collects bytes until end of file or an error other than EINTR; an error also returns what was
// read so far.
std::string readToEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// Each message received on a packet socket, up to its end.
std::vector<std::string> receiveMessages(int fd) {
  std::vector<std::string> messages;
  // Far larger than the messages expected; recv would cut a longer packet and drop the rest.
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return messages;
    messages.emplace_back(buffer, static_cast<std::size_t>(got));
  }
}

TEST(Report, WritesTheReportAndNothingElseWhateverItIsGiven) {
  struct Case {
    const char* name;
    Launch launch;
  };
  const Case cases[] = {
      {"no arguments", {}},
      {"arguments given", {{"--help", "-", "Жумр", ""}}},
      {"empty environment", {{}, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    // Close-on-exec keeps the program from inheriting stray copies of either end.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const Fd readEnd(ends[0]);
    std::string out;
    const Ended ended = runProgram(
        Fd(ends[1]), [&] { out = readToEnd(readEnd.get()); }, c.launch);
    EXPECT_EQ(out, expectedReport);
    EXPECT_EQ(ended.status, "exited with 0");
    EXPECT_EQ(ended.err, "");
  }
}

TEST(Report, WritesEachLineInOneWrite) {
  int ends[2];
  // SOCK_SEQPACKET preserves write boundaries, which a pipe would merge: one write arrives as one
  // message.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
  const Fd ours(ends[0]);
  std::vector<std::string> messages;
  const Ended ended = runProgram(Fd(ends[1]), [&] { messages = receiveMessages(ours.get()); });

  std::vector<std::size_t> sizes;
  std::string out;
  for (const std::string& message : messages) {
    sizes.push_back(message.size());
    out += message;
  }
  // The blank lines travel with their neighbours: 88 is the leading newline plus the 87 bytes of
  // the first line, and 109 is the last line's 108 plus the closing newline.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{88, 107, 109}));
  EXPECT_EQ(out, expectedReport);
  EXPECT_EQ(ended.status, "exited with 0");
}

TEST(Report, LostOutputStillEndsWithStatusZeroAndNothingOnStderr) {
  struct Case {
    const char* name;
    // A function rather than a ready Fd, so that the descriptor is opened only when its case runs.
    std::function<Fd()> openStdout;
  };
  const Case cases[] = {
      {"standard output closed", [] { return Fd(); }},
      {"standard output on /dev/full",
       [] {
         // Opening this device succeeds, but writes to it fail with ENOSPC.
         Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
         EXPECT_GE(full.get(), 0) << "open /dev/full: errno " << errno;
         return full;
       }},
      {"standard output on a pipe whose read end is closed",
       [] {
         int ends[2];
         EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
         ::close(ends[0]);
         // Writing here raises SIGPIPE. As runProgram restores the default action, a program that
         // did not deal with the signal itself would be reported as killed by signal 13.
         return Fd(ends[1]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended ended = runProgram(c.openStdout());
    EXPECT_EQ(ended.status, "exited with 0");
    EXPECT_EQ(ended.err, "");
  }
}

}  // namespace
