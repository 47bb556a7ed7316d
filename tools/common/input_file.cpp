/*
 * Opens the files and folders the tools are given, checks what they are, and reads them whole or
 * hands them over as a stream. openRegular does the opening and checking for both readInputFile
 * forms and for checkInputFile; readWhole then copies the bytes and counts them against the limit
 * again. openInputStream has checks of its own, since it also takes a FIFO, and gives the open
 * descriptor to its caller. Failures go into *error as one line starting with the path.
 */
#include "input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qevtools {

namespace {

// What a file that is not regular is, for the message.
const char *kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string failure(const std::string &path, const std::string &what) { return path + ": " + what; }

// Opens `path` without blocking and checks it is a regular file within
// `limit`; the descriptor, or -1 after setting *error.
int openRegular(const std::string &path, size_t limit, std::string *error) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before its kind could
  // be looked at.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = failure(path, std::string("cannot be read: ") + std::strerror(errno));
    return -1;
  }
  struct stat st;
  // Asked of the descriptor and not of the path, so the file checked is the file read even if the
  // name is given to another meanwhile.
  if (::fstat(fd, &st) != 0) {
    *error = failure(path, std::string("cannot be read: ") + std::strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    *error = failure(path, std::string("is ") + kindOf(st.st_mode) + ", not a file");
  } else if (static_cast<uintmax_t>(st.st_size) > limit) {
    *error = failure(path, "is " + std::to_string(static_cast<uintmax_t>(st.st_size)) + " bytes, over the limit of " +
                               sizeText(limit));
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

// One body for the string and the byte vector.
template <class Bytes>
bool readWhole(const std::string &path, size_t limit, Bytes *contents, std::string *error) {
  contents->clear();
  const int fd = openRegular(path, limit, error);
  if (fd < 0) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal came before any byte was read; the read is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = failure(path, std::string("cannot be read: ") + std::strerror(errno));
      ok = false;
      break;
    }
    if (got == 0) break;
    // The size held never exceeds the limit, so the subtraction cannot wrap: with a limit of 4096
    // and 4000 held, 96 more bytes pass and 97 are refused.
    if (static_cast<size_t>(got) > limit - contents->size()) {
      *error = failure(path, "grew over the limit of " + sizeText(limit) + " while it was read");
      ok = false;
      break;
    }
    contents->insert(contents->end(), buffer, buffer + got);
  }
  ::close(fd);
  if (!ok) contents->clear();
  return ok;
}

}  // namespace

bool readInputFile(const std::string &path, size_t limit, std::string *contents, std::string *error) {
  return readWhole(path, limit, contents, error);
}

bool readInputFile(const std::string &path, size_t limit, std::vector<uint8_t> *contents, std::string *error) {
  return readWhole(path, limit, contents, error);
}

bool checkInputFile(const std::string &path, size_t limit, std::string *error) {
  const int fd = openRegular(path, limit, error);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool checkInputFolder(const std::string &path, std::string *error) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts as a folder.
  if (::stat(path.c_str(), &st) != 0) {
    *error = failure(path, std::string("cannot be read: ") + std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = failure(path, std::string("is ") + (S_ISREG(st.st_mode) ? "a file" : kindOf(st.st_mode)) +
                               ", not a folder");
    return false;
  }
  return true;
}

int openInputStream(const std::string &path, std::string *error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = failure(path, std::string("cannot be read: ") + std::strerror(errno));
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *error = failure(path, std::string("cannot be read: ") + std::strerror(errno));
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    ::close(fd);
    *error = failure(path, std::string("is ") + kindOf(st.st_mode) + ", not a file or a pipe");
    return -1;
  }
  // Non-blocking mode was only for the open; left on, a read from a pipe that is empty for the
  // moment would fail with EAGAIN instead of waiting.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (S_ISFIFO(st.st_mode)) {
    // A FIFO reads as ended until its writer comes: wait for the writer's
    // first bytes (or its going) on this descriptor, which keeps what a
    // quick writer already wrote (a second open would lose it).
    struct pollfd p = {fd, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
  }
  return fd;
}

// The largest unit that divides the size exactly is used, so nothing is rounded: 6144 gives "6
// KiB", but 1536 gives "1536 bytes".
std::string sizeText(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20, kKiB = size_t{1} << 10;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace qevtools
