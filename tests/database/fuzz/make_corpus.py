#!/usr/bin/env python3
"""Writes the seed corpus of the project-file reader's fuzz run: real files
put together from the layout table (tag, version, header text, directory of
64 entries of 9 bytes, scalar block, record tables), one of each kind the
reader must tell apart. Run once; the files are kept in the repository."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def project_file(version=2, b1="K线", b2="A", elements=3, curves=2, slopes=2, tag=b"SH!"):
    header = ("砾川弧衡专用数据库之@" + b1 + "@" + b2).encode("gbk").ljust(272, b"\0")[:272]
    sizes = [96 * elements, 104 * curves, 24 * slopes]
    entries = [(1, 856, 500), (2, 1356, sizes[0]), (3, 1356 + sizes[0], sizes[1]),
               (4, 1356 + sizes[0] + sizes[1], sizes[2])]
    entries += [(i, 0, 0) for i in range(4, 64)]
    out = bytearray(tag + struct.pack("<i", version) + header)
    for entry in entries:
        out += struct.pack("<Bii", *entry)
    out += struct.pack("<3d", 25000.0, 12.5, 1.5).ljust(500, b"\0")
    for j in range(elements):
        out += struct.pack("<12d", 45.5 + j, 100.0 * (j + 1), 0.001 * j, 0.001 * (j + 1),
                           1000.0 + j, 2000.0 + j, 0.0, 100.0 * j, 1100.0 + j, 2100.0 + j, 0.0, 100.0 * (j + 1))
    for j in range(curves):
        out += struct.pack("<13d", *(10.0 * j + k for k in range(13)))
    for j in range(slopes):
        out += struct.pack("<3d", 50.0 * j, -2.0, 2.0)
    assert len(out) == 1355 + sum(sizes)
    return bytes(out)


def main():
    files = {
        "valid.sh": project_file(),
        "empty_names.sh": project_file(b1="", b2=""),
        "empty_tables.sh": project_file(elements=0, curves=0, slopes=0),
        "version1.sh": project_file(version=1),
        "version3.sh": project_file(version=3),
        "truncated.sh": project_file()[:1600],
        "wrong_tag.sh": project_file(tag=b"SH?"),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, "corpus", name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
