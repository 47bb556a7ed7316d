// The files the tools are given to read, opened so that an ordinary mistake
// is a one-line error at once: a folder, a device, a FIFO or a socket where
// a file is expected is refused before anything is read (a FIFO without a
// writer would hold the open, /dev/zero would never end), and so is a file
// larger than the limit the tool states for it.  Files read as a stream (a
// batch) may also be pipes, and are read a buffer at a time.
#ifndef QEVTOOLS_INPUT_FILE_H
#define QEVTOOLS_INPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qevtools {

// The file at `path`, whole, when it is a regular file of at most `limit`
// bytes.  It is opened without blocking, its kind and size are taken from
// the open descriptor, and at most `limit` bytes are read (a file that grows
// past the limit while it is read is refused too).  False with
// "PATH: what is wrong" in *error (no such file, permission denied, a
// folder, a FIFO, a device, a socket, larger than the limit, a failed read);
// *contents is then empty.
bool readInputFile(const std::string &path, size_t limit, std::string *contents, std::string *error);
bool readInputFile(const std::string &path, size_t limit, std::vector<uint8_t> *contents, std::string *error);

// Whether readInputFile would take the file, without reading it: the same
// checks and messages.
bool checkInputFile(const std::string &path, size_t limit, std::string *error);

// Whether `path` is a folder; false with "PATH: what is wrong" otherwise.
bool checkInputFolder(const std::string &path, std::string *error);

// Opens `path` to be read as a stream: a regular file, or a FIFO or pipe
// (whose open then waits for its writer, as any reader of a FIFO does).  The
// descriptor (close it), or -1 with "PATH: what is wrong" in *error for
// anything else (a folder, a device, a socket) or a failed open.
int openInputStream(const std::string &path, std::string *error);

// A size for people: "4096 bytes", "256 MiB".
std::string sizeText(size_t bytes);

}  // namespace qevtools

#endif
