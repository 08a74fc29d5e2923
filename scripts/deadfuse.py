# A FUSE mount that answers its start and nothing after: every stat, open or listing of
# it waits, as on a dead network mount, until this process ends. Requests are never read,
# so they stay queued in the kernel, where the end of a waiting program still ends its
# wait (as on a hard NFS mount).
#   python3 scripts/deadfuse.py MOUNTPOINT      (root; see scripts/deadmount)
import ctypes
import os
import signal
import struct
import sys

FUSE_INIT = 26
MS_NOSUID, MS_NODEV = 0x2, 0x4

target = sys.argv[1]
fd = os.open("/dev/fuse", os.O_RDWR)
libc = ctypes.CDLL(None, use_errno=True)
options = f"fd={fd},rootmode=40000,user_id=0,group_id=0".encode()
if libc.mount(b"deadfuse", target.encode(), b"fuse", MS_NOSUID | MS_NODEV, options) != 0:
    sys.exit("deadfuse: mount: " + os.strerror(ctypes.get_errno()))
while True:
    request = os.read(fd, 1 << 20)
    _, opcode, unique = struct.unpack_from("<IIQ", request, 0)
    if opcode == FUSE_INIT:
        # Protocol 7.19: the reply's older, shorter form.
        body = struct.pack("<IIIIHHI", 7, 19, 65536, 0, 12, 10, 65536)
        os.write(fd, struct.pack("<IiQ", 16 + len(body), 0, unique) + body)
        break
while True:
    signal.pause()
