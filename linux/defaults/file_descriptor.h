// Owns one open file descriptor and closes it when it goes; a negative
// descriptor (none opened, or one the owner must not close) is left alone.
#pragma once

#include <unistd.h>

namespace ravelnook::linuxplatform {

class FileDescriptor final {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace ravelnook::linuxplatform
