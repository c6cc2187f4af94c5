#!/usr/bin/env python3
"""Takes the person segmentation networks out of the npm package's tarball, and nothing else.

    tools/person-model-tarball.py TARBALL DESTINATION ENTRY...

Each ENTRY is a path inside the tarball, such as package/selfie_segmentation.tflite. The gzip
tarball is read once, as a stream, from its own headers (no text listing whose lines a name could
forge), before anything is written:

- every ENTRY must be there once, as a regular file of at most 32 MiB;
- every other entry must be a regular file or a folder (no link, device or FIFO), with a name
  without control characters that is neither absolute nor climbs with "..", and not named like an
  ENTRY (another .tflite file, the same path written another way, a folder of that name);
- the whole package unpacks to at most 128 MiB (the genuine one is about 12 MiB); reading stops
  there, so a gzip bomb costs no more than that much decompression and nothing on disk.

Only then are the ENTRY files written, into DESTINATION (which must exist and be empty), at their
paths there; nothing else is ever made. Exit status 0 on success; otherwise 1, with the reason on
standard error (a name in it escaped, and cut after its first 200 characters) and nothing written.
"""
import gzip
import io
import os
import sys
import tarfile

MOST_ENTRY_BYTES = 32 << 20
MOST_PACKAGE_BYTES = 128 << 20
# What the tar stream may hold beyond its files' contents: headers, long names, padding.
MOST_STREAM_BYTES = MOST_PACKAGE_BYTES + (8 << 20)
# How much of a name a message quotes: a name may be megabytes long.
MOST_QUOTED_CHARACTERS = 200


PLAIN_FILE_TYPES = (tarfile.REGTYPE, tarfile.AREGTYPE)


class Refused(Exception):
    pass


class CappedReader(io.RawIOBase):
    """Reads the decompressed stream and refuses once more than `cap` bytes came out of it."""

    def __init__(self, stream, cap):
        self.stream = stream
        self.cap = cap
        self.total = 0

    def readable(self):
        return True

    def read(self, size=-1):
        data = self.stream.read(self.cap + 1 - self.total if size is None or size < 0 else size)
        self.total += len(data)
        if self.total > self.cap:
            raise Refused("the tarball unpacks to more than %d MiB" % (MOST_PACKAGE_BYTES >> 20))
        return data


def shown(name):
    """A name as a message may quote it: escapes for anything unusual, so no line can be forged, and
    of a longer name only its first MOST_QUOTED_CHARACTERS characters, followed by "..."."""
    if len(name) <= MOST_QUOTED_CHARACTERS:
        return ascii(name)
    return ascii(name[:MOST_QUOTED_CHARACTERS]) + "..."


def has_control_character(name):
    return any(ord(c) < 0x20 or ord(c) == 0x7F for c in name)


def named_like(name, entries):
    for entry in entries:
        file_name = entry.rsplit("/", 1)[-1]
        extension = os.path.splitext(file_name)[1]
        if file_name in name or (extension and extension in name):
            return True
    return False


def read_entries(tarball, entries):
    """The contents of the entries, after every check of the whole tarball."""
    found = {}
    package_bytes = 0
    with open(tarball, "rb") as raw, gzip.GzipFile(fileobj=raw) as unpacked:
        stream = CappedReader(unpacked, MOST_STREAM_BYTES)
        try:
            archive = tarfile.open(fileobj=stream, mode="r|")
        except (tarfile.TarError, OSError, EOFError) as error:
            raise Refused("the tarball cannot be read: %s" % error)
        with archive:
            while True:
                try:
                    member = archive.next()
                except (tarfile.TarError, OSError, EOFError) as error:
                    raise Refused("the tarball cannot be read: %s" % error)
                if member is None:
                    break
                name = member.name
                if has_control_character(name):
                    raise Refused("the tarball holds an entry with an unexpected character in its name (%s)"
                                  % shown(name))
                if name.startswith("/") or ".." in name.split("/"):
                    raise Refused("the tarball holds an entry outside its folder (%s)" % shown(name))
                if member.issym() or member.islnk():
                    raise Refused("the tarball holds a link (%s)" % shown(name))
                # Plain files only: not a sparse file, whose contents would unpack to its full size.
                if not (member.type in PLAIN_FILE_TYPES or member.isdir()):
                    raise Refused("the tarball holds an entry that is neither a file nor a folder (%s)"
                                  % shown(name))
                package_bytes += member.size
                if package_bytes > MOST_PACKAGE_BYTES:
                    raise Refused("the tarball unpacks to more than %d MiB" % (MOST_PACKAGE_BYTES >> 20))
                if name in entries:
                    if name in found:
                        raise Refused("the tarball holds %s more than once" % shown(name))
                    if member.type not in PLAIN_FILE_TYPES:
                        raise Refused("%s in the tarball is not a plain file" % shown(name))
                    if member.size > MOST_ENTRY_BYTES:
                        raise Refused("%s in the tarball is larger than %d MiB"
                                      % (shown(name), MOST_ENTRY_BYTES >> 20))
                    try:
                        found[name] = archive.extractfile(member).read()
                    except (tarfile.TarError, OSError, EOFError) as error:
                        raise Refused("the tarball cannot be read: %s" % error)
                    if len(found[name]) != member.size:
                        raise Refused("%s in the tarball is cut short" % shown(name))
                elif named_like(name, entries):
                    raise Refused("the tarball holds an unexpected entry (%s)" % shown(name))
    for entry in entries:
        if entry not in found:
            raise Refused("the tarball has no %s" % entry)
    return found


def write_entries(destination, found):
    if not os.path.isdir(destination) or os.path.islink(destination):
        raise Refused("%s is not a folder" % destination)
    if os.listdir(destination):
        raise Refused("%s is not empty" % destination)
    for name, data in found.items():
        path = os.path.join(destination, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # "x": a new file of its own, never through something already there.
        with open(path, "xb") as out:
            out.write(data)


def main(arguments):
    if len(arguments) < 3:
        print("usage: person-model-tarball.py TARBALL DESTINATION ENTRY...", file=sys.stderr)
        return 2
    tarball, destination, entries = arguments[0], arguments[1], arguments[2:]
    try:
        try:
            found = read_entries(tarball, set(entries))
        except (OSError, EOFError, gzip.BadGzipFile) as error:
            raise Refused("the tarball cannot be read: %s" % error)
        write_entries(destination, found)
    except Refused as refused:
        print(refused, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
