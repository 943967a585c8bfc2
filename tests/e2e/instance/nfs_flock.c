// Preloaded into the program: flock as an NFS client carries it out, as a byte-range lock, so
// that an exclusive one on a descriptor not open for writing fails with EBADF.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>

static int (*real_flock)(int, int);

__attribute__((constructor)) static void find_real_flock(void) {
  void* symbol = dlsym(RTLD_NEXT, "flock");
  memcpy(&real_flock, &symbol, sizeof real_flock);
}

int flock(int descriptor, int operation) {
  if (operation & LOCK_EX) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
      errno = EBADF;
      return -1;
    }
  }
  return real_flock(descriptor, operation);
}
