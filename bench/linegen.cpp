// Prints <total bytes> of progress-like lines, each <line length> bytes long
// including its closing CR, as fast as a pipe takes them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <total bytes> <line length>\n", argv[0]);
        return 2;
    }
    const long long total = std::atoll(argv[1]);
    const int lineLength = std::atoi(argv[2]);
    if (total <= 0 || lineLength < 2)
        return 2;

    // One block of numbered lines, written again and again.
    std::string block;
    const size_t blockSize = 1 << 20;
    for (long n = 0; block.size() + size_t(lineLength) <= blockSize; ++n) {
        std::string line = "frame=" + std::to_string(n) + " size=" + std::to_string(n * 7) + "kB time=00:00:00.00";
        line.resize(size_t(lineLength - 1), ' ');
        block += line;
        block += '\r';
    }

    long long left = total;
    while (left > 0) {
        const size_t chunk = size_t(left < (long long)block.size() ? left : (long long)block.size());
        size_t done = 0;
        while (done < chunk) {
            const ssize_t n = ::write(STDOUT_FILENO, block.data() + done, chunk - done);
            if (n <= 0)
                return 1;
            done += size_t(n);
        }
        left -= (long long)chunk;
    }
    const char end[] = "\r\n";
    return ::write(STDOUT_FILENO, end, 2) == 2 ? 0 : 1;
}
