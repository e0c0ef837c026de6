#!/usr/bin/python3
"""Checks an order archive against the book it was made from.

  zip_entries.py ARCHIVE SOURCE_FOLDER

The archive must list "book.folio" and "book.folio.original"; every photo that
the archived book names ("book:\\NAME" in an IMAGE or MASK of a photo region)
must be an entry that Pillow reads, at the pixel size its page needs:
round(mm × dpi / 25.4) on the longer side of its largest use, or the photo's
own size when the source (found by the original book in SOURCE_FOLDER) is
smaller than that, since the packer never enlarges. Prints one line per
problem and exits 1 when there is one.
"""
import io
import os
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bookfile  # noqa: E402

PREFIX = 'book:\\\\'


def uses(book_text):
    """(src, width px, height px) of every photo of a photo region, in book order."""
    found = []
    root = ET.fromstring(book_text)
    for page in root:
        dpi = int(page.get('dpi', '0'))
        for region in page.iter('REGION'):
            if region.get('type') != 'image':
                continue
            for el in region:
                src = el.get('src', '')
                if el.tag in ('IMAGE', 'MASK') and src.startswith(PREFIX):
                    w = round(float(el.get('width', '0')) * dpi / 25.4)
                    h = round(float(el.get('height', '0')) * dpi / 25.4)
                    found.append((src, w, h))
    return found


def check(archive, source_folder):
    from PIL import Image
    problems = []
    with zipfile.ZipFile(archive) as z:
        names = set(z.namelist())
        for need in ('book.folio', 'book.folio.original'):
            if need not in names:
                problems.append('no entry ' + need)
        if problems:
            return problems
        packed = uses(bookfile.decode(z.read('book.folio')))
        original = uses(bookfile.decode(z.read('book.folio.original')))
        if len(packed) != len(original):
            return ['%d photos in the packed book, %d in the original' % (len(packed), len(original))]
        # The packer renames photos and changes nothing else: elements pair up in order.
        photos = {}
        for (src, w, h), (orig_src, _, _) in zip(packed, original):
            photos.setdefault(src, (orig_src, []))[1].append((w, h))
        for src, (orig_src, sizes) in photos.items():
            name = src[len(PREFIX):]
            if name not in names:
                problems.append('no entry %s for %s' % (name, orig_src))
                continue
            image = Image.open(io.BytesIO(z.read(name)))
            image.load()
            want = max(max(w, h) for w, h in sizes)
            with Image.open(os.path.join(source_folder, orig_src[len(PREFIX):])) as source_image:
                source = source_image.copy()
            if want > max(source.size) or any(w > source.size[0] or h > source.size[1] for w, h in sizes):
                want = max(source.size)
            # One pixel: the decoder's scaled sizes round once more.
            if abs(max(image.size) - want) > 1:
                problems.append('%s is %dx%d, wanted %d on its longer side' % (name, image.size[0], image.size[1], want))
    return problems


def main(argv):
    problems = check(argv[0], argv[1])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
