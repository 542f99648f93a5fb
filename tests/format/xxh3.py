"""XXH3-64 with seed 0 and the default secret, in plain Python.

The checksum of the extension block, computed here apart from the library
the C++ code links, so that the independent reader checks the writer's
checksums rather than trusting them.
"""
import struct

MASK = (1 << 64) - 1
P32_1, P32_2, P32_3 = 0x9E3779B1, 0x85EBCA77, 0xC2B2AE3D
P64_1, P64_2, P64_3 = 0x9E3779B185EBCA87, 0xC2B2AE3D27D4EB4F, 0x165667B19E3779F9
P64_4, P64_5 = 0x85EBCA77C2B2AE63, 0x27D4EB2F165667C5

SECRET = bytes.fromhex(
    "b8fe6c3923a44bbe7c01812cf721ad1cded46de9839097db7240a4a4b7b3671f"
    "cb79e64eccc0e578825ad07dccff7221b8084674f743248ee03590e6813a264c"
    "3c2852bb91c300cb88d0658b1b532ea371644897a20df94e3819ef46a9deacd8"
    "a8fa763fe39c343ff9dcbbc7c70b4f1d8a51e04bcdb45931c89f7ec9d9787364"
    "eac5ac8334d3ebc3c581a0fffa1363eb170ddd51b7f0da49d316552629d4689e"
    "2b16be587d47a1fc8ff8b8d17ad031ce45cb3a8f95160428afd7fbcabb4b407e")
STRIPE = 64
STRIPES_PER_BLOCK = (len(SECRET) - STRIPE) // 8  # 16
SECRET_SIZE_MIN = 136


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def u64(data, at):
    return struct.unpack_from("<Q", data, at)[0]


def rotl(value, bits):
    return ((value << bits) | (value >> (64 - bits))) & MASK


def fold(a, b):
    product = a * b
    return (product ^ (product >> 64)) & MASK


def xxh64_avalanche(h):
    h ^= h >> 33
    h = (h * P64_2) & MASK
    h ^= h >> 29
    h = (h * P64_3) & MASK
    return h ^ (h >> 32)


def avalanche(h):
    h ^= h >> 37
    h = (h * 0x165667919E3779F9) & MASK
    return h ^ (h >> 32)


def rrmxmx(h, length):
    h ^= rotl(h, 49) ^ rotl(h, 24)
    h = (h * 0x9FB21C651E98DF25) & MASK
    h ^= (h >> 35) + length
    h = (h * 0x9FB21C651E98DF25) & MASK
    return h ^ (h >> 28)


def mix16(data, at, secret_at):
    return fold(u64(data, at) ^ u64(SECRET, secret_at), u64(data, at + 8) ^ u64(SECRET, secret_at + 8))


def short(data):
    n = len(data)
    if n > 8:
        low = u64(data, 0) ^ (u64(SECRET, 24) ^ u64(SECRET, 32))
        high = u64(data, n - 8) ^ (u64(SECRET, 40) ^ u64(SECRET, 48))
        swapped = int.from_bytes(low.to_bytes(8, "little"), "big")
        return avalanche((n + swapped + high + fold(low, high)) & MASK)
    if n >= 4:
        keyed = (u32(data, n - 4) + (u32(data, 0) << 32)) ^ (u64(SECRET, 8) ^ u64(SECRET, 16))
        return rrmxmx(keyed, n)
    if n:
        combined = data[0] << 16 | data[n >> 1] << 24 | data[n - 1] | n << 8
        return xxh64_avalanche(combined ^ (u32(SECRET, 0) ^ u32(SECRET, 4)))
    return xxh64_avalanche(u64(SECRET, 56) ^ u64(SECRET, 64))


def middle(data):
    n = len(data)
    acc = (n * P64_1) & MASK
    if n <= 128:
        pairs = [(0, 0)]
        if n > 32:
            pairs.append((16, 32))
        if n > 64:
            pairs.append((32, 64))
        if n > 96:
            pairs.append((48, 96))
        for at, secret_at in pairs:
            acc += mix16(data, at, secret_at) + mix16(data, n - 16 - at, secret_at + 16)
        return avalanche(acc & MASK)
    for i in range(8):
        acc += mix16(data, 16 * i, 16 * i)
    acc = avalanche(acc & MASK)
    for i in range(8, n // 16):
        acc += mix16(data, 16 * i, 16 * (i - 8) + 3)
    acc += mix16(data, n - 16, SECRET_SIZE_MIN - 17)
    return avalanche(acc & MASK)


def accumulate(acc, data, at, secret_at):
    lanes = struct.unpack_from("<8Q", data, at)
    keys = struct.unpack_from("<8Q", SECRET, secret_at)
    for i in range(8):
        value = lanes[i]
        key = value ^ keys[i]
        acc[i ^ 1] = (acc[i ^ 1] + value) & MASK
        acc[i] = (acc[i] + (key & 0xFFFFFFFF) * (key >> 32)) & MASK


def scramble(acc):
    keys = struct.unpack_from("<8Q", SECRET, len(SECRET) - STRIPE)
    for i in range(8):
        value = acc[i]
        acc[i] = (((value ^ (value >> 47)) ^ keys[i]) * P32_1) & MASK


def long(data):
    n = len(data)
    acc = [P32_3, P64_1, P64_2, P64_3, P64_4, P32_2, P64_5, P32_1]
    block = STRIPE * STRIPES_PER_BLOCK
    blocks = (n - 1) // block
    for b in range(blocks):
        for s in range(STRIPES_PER_BLOCK):
            accumulate(acc, data, b * block + s * STRIPE, s * 8)
        scramble(acc)
    stripes = ((n - 1) - block * blocks) // STRIPE
    for s in range(stripes):
        accumulate(acc, data, blocks * block + s * STRIPE, s * 8)
    accumulate(acc, data, n - STRIPE, len(SECRET) - STRIPE - 7)
    result = (n * P64_1) & MASK
    for i in range(4):
        at = 11 + 16 * i
        result += fold(acc[2 * i] ^ u64(SECRET, at), acc[2 * i + 1] ^ u64(SECRET, at + 8))
    return avalanche(result & MASK)


def xxh3_64(data):
    data = bytes(data)
    if len(data) <= 16:
        return short(data)
    if len(data) <= 240:
        return middle(data)
    return long(data)
