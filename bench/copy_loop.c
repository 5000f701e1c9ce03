/* The floor for emojicat's benchmark: standard input to standard output
   through 128 KiB reads into a page-aligned buffer, where the kernel copies
   fastest, and a write(2) loop, converting nothing. */
#include <errno.h>
#include <unistd.h>

static char buffer[128 * 1024] __attribute__((aligned(4096)));

int main(void) {
    for (;;) {
        ssize_t got = read(0, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got < 0;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(1, buffer + done, (size_t)(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return 1;
            done += put;
        }
    }
}
