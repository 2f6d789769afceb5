/* Preloaded (LD_PRELOAD) into whole runs that test read errors: read() of the
 * file named by ENCONTRO_TEST_READ_FAULT_FILE fails with EIO once the file's
 * offset reaches ENCONTRO_TEST_READ_FAULT_AT bytes; a read that would cross
 * that offset is cut there. Every other read is the C library's. The program
 * itself holds no hook for this: the fault comes from below it, as a failing
 * disk's would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*read_function)(int, void*, size_t);

ssize_t read(int fd, void* buffer, size_t size) {
    static read_function real_read = NULL;
    if (real_read == NULL) real_read = (read_function)dlsym(RTLD_NEXT, "read");
    const char* file = getenv("ENCONTRO_TEST_READ_FAULT_FILE");
    const char* at_text = getenv("ENCONTRO_TEST_READ_FAULT_AT");
    struct stat wanted, opened;
    if (file != NULL && at_text != NULL && stat(file, &wanted) == 0 && fstat(fd, &opened) == 0 &&
        wanted.st_dev == opened.st_dev && wanted.st_ino == opened.st_ino) {
        const off_t at = (off_t)atoll(at_text);
        const off_t offset = lseek(fd, 0, SEEK_CUR);
        if (offset >= at) {
            errno = EIO;
            return -1;
        }
        if ((off_t)size > at - offset) size = (size_t)(at - offset);
    }
    return real_read(fd, buffer, size);
}
