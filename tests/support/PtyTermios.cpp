// The kernel's termios2 reads the exact rate a program set, 14400 included,
// where <termios.h> knows only its fixed list of speeds.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace testsupport {

int ptyRateOf(int fd)
{
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return -1;
    return int(t.c_ospeed);
}

void ptyMakeRaw(int fd)
{
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return;
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag = (t.c_cflag & ~(CBAUD | CSIZE | PARENB)) | CS8 | CREAD | CLOCAL | BOTHER;
    t.c_ispeed = t.c_ospeed = 9600;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ioctl(fd, TCSETS2, &t);
}

bool ptyExclusive(int fd)
{
    int on = 0;
    return ioctl(fd, TIOCGEXCL, &on) == 0 && on != 0;
}

}  // namespace testsupport
