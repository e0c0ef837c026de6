#!/usr/bin/python3
"""Test fixtures of the book document: a product style package and books.

  book_fixture.py style ROOT
      ROOT/products/books/a4/      the style folder ("style:\\"): backgrounds,
                                   backgroundscover, borders (PNG + ".pna"),
                                   cliparts, gadgets, each with index.xml;
                                   layouts.xml; fonts/index.xml and
                                   fonts/arial.ttf; meta.xml (all five sections,
                                   one makeup page)
      ROOT/products/shared/fonts/arial.ttf   the gadgets' default font
      Fonts are the system's DejaVu Sans. Prints the style folder.

  book_fixture.py book DIR --spreads N [--hostile] [--no-photos] [--no-cover] [--edge-regions]
      DIR/book.xml                 a whole book as the editor writes it without
                                   a page view: a cover spread of one page, then
                                   N - 1 spreads of two pages (--no-cover: N
                                   spreads of two pages); every content kind,
                                   gadget params, guide lines, margins, Cyrillic
                                   text; --hostile puts quotes, "&", "<", "]]>",
                                   TAB/LF/CR, emoji and a control character into
                                   names, locks, texts and params;
                                   --edge-regions adds to every page a photo
                                   turned by 30 degrees ("tilted") and one of
                                   zero width ("thin")
      DIR/sources/<NAME>.jpg       the photos the book names ("book:\\<NAME>");
                                   the C++ fixture (tests/common/bookfixture)
                                   wraps each as a CDCTMIP file DIR/<NAME>
      Prints the number of pages.

The book text is built here independently of the editor's writer, in its exact
form, so a test can compare the writer's bytes with it.
"""
import hashlib
import os
import shutil
import sys

FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
STYLE_REL = os.path.join('products', 'books', 'a4')


def need_pil():
    from PIL import Image, ImageDraw  # noqa: F401  (python3-pil)
    return Image, ImageDraw


# --- escaping, as the writers do it -------------------------------------------

def is_xml_char(c):
    o = ord(c)
    return o in (9, 10, 13) or 0x20 <= o <= 0xD7FF or 0xE000 <= o <= 0xFFFD or o >= 0x10000


def attr(v):
    out = []
    for c in v:
        if not is_xml_char(c):
            continue
        out.append({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;',
                    '\t': '&#9;', '\n': '&#10;', '\r': '&#13;'}.get(c, c))
    return ''.join(out)


def cdata(t):
    t = ''.join(c for c in t if is_xml_char(c))
    t = t.replace(']]>', ']]]]><![CDATA[>')
    t = t.replace('\r', ']]>&#13;<![CDATA[')
    return '<![CDATA[' + t + ']]>'


def length(v):
    return '%.3f' % v


def md5(s):
    return hashlib.md5(s.encode('utf-8')).hexdigest().upper()


# --- the style package --------------------------------------------------------

def picture(path, w, h, colour, alpha=False):
    Image, ImageDraw = need_pil()
    img = Image.new('RGBA' if alpha else 'RGB', (w, h), colour + ((255,) if alpha else ()))
    d = ImageDraw.Draw(img)
    d.rectangle([w // 4, h // 4, 3 * w // 4, 3 * h // 4], fill=tuple(255 - c for c in colour))
    if path.endswith('.png'):
        img.save(path, 'PNG')
    else:
        img.save(path, 'JPEG', quality=90)


def mask(path, w, h):
    """A ".pna" companion: the grey mask as PNG bytes (opaque frame, clear inside)."""
    Image, ImageDraw = need_pil()
    m = Image.new('L', (w, h), 255)
    ImageDraw.Draw(m).rectangle([w // 8, h // 8, w - w // 8, h - h // 8], fill=0)
    m.save(path, 'PNG')


def pool_index(folder, names, size):
    with open(os.path.join(folder, 'index.xml'), 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<POOL>\n')
        for n in names:
            f.write('<IMAGE src="%s" srcWidth="%d" srcHeight="%d" srcChan="3" srcTime="0"/>\n'
                    % (attr(n), size[0], size[1]))
        f.write('</POOL>\n')


META = '''<?xml version="1.0" encoding="utf-8"?>
<META>
  <LIMITS>
    <A key="pagesMinCount">3</A>
    <A key="pagesMaxCount">41</A>
    <A key="pagesStep">2</A>
    <A key="newPageSampleNumber">1</A>
  </LIMITS>
  <PAGES_PER_SPREAD>
    <A spread="ANY" pages="2"/>
    <A spread="0" pages="1"/>
  </PAGES_PER_SPREAD>
  <PAGES_TYPE_INDEX>
    <A page="0" type="cover"/>
    <A page="ANY" type="inner"/>
  </PAGES_TYPE_INDEX>
  <ALLOW operation="DELETE"><A type="inner"/></ALLOW>
  <ALLOW operation="MOVE"><A type="inner"/></ALLOW>
  <ALLOW operation="EDIT_ELEMENTS_CONTENT"><A type="inner"/><A type="cover"/></ALLOW>
  <ALLOW operation="ADD_AFTER"><A type="inner"/></ALLOW>
  <MAKEUP type="cover" side1="5" side2="5" side3="5" side4="5" v_lines="10,FF0000" h_lines="">
    <REGION type="makeup" name="spine" left="0" top="0" width="10" height="297">
      <IMAGE src="style:\\\\cliparts/c1.png" left="0" top="0" width="10" height="297"/>
    </REGION>
  </MAKEUP>
</META>
'''


def make_style(root):
    style = os.path.join(root, STYLE_REL)
    shared = os.path.join(root, 'products', 'shared', 'fonts')
    for sub in ('backgrounds', 'backgroundscover', 'borders', 'cliparts', 'gadgets', 'fonts'):
        os.makedirs(os.path.join(style, sub), exist_ok=True)
    os.makedirs(shared, exist_ok=True)
    shutil.copyfile(FONT, os.path.join(shared, 'arial.ttf'))
    shutil.copyfile(FONT, os.path.join(style, 'fonts', 'arial.ttf'))

    def group(sub, names, size, colour, alpha=False, pna=False):
        folder = os.path.join(style, sub)
        for i, n in enumerate(names):
            picture(os.path.join(folder, n), size[0], size[1], tuple((c + 40 * i) % 256 for c in colour), alpha)
            if pna:
                mask(os.path.join(folder, n[:-3] + 'pna'), size[0], size[1])
        pool_index(folder, ['style:\\\\%s/%s' % (sub, n) for n in names], size)

    group('backgrounds', ['bg1.jpg', 'bg2.jpg'], (96, 64), (200, 180, 120))
    group('backgroundscover', ['cover1.jpg'], (128, 64), (40, 60, 120))
    group('borders', ['b1.png', 'b2.png'], (64, 64), (255, 255, 255), alpha=True, pna=True)
    group('cliparts', ['c1.png', 'c2.png'], (48, 48), (220, 40, 40), alpha=True)
    group('gadgets', ['g1.png'], (64, 32), (40, 160, 40), alpha=True)

    with open(os.path.join(style, 'fonts', 'index.xml'), 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<FONTS>\n'
                '  <FONT description="Arial" src="style:\\\\fonts/arial.ttf">\n'
                '    <COLORS><COLOR value="000000"/><COLOR value="FF0000"/></COLORS>\n'
                '  </FONT>\n</FONTS>\n')
    with open(os.path.join(style, 'meta.xml'), 'w', encoding='utf-8') as f:
        f.write(META)
    with open(os.path.join(style, 'layouts.xml'), 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<STAGE>\n')
        for n in range(3):
            f.write('  <PAGE type="inner" name="layout %d" width="210" height="297">\n' % (n + 1))
            for r in range(n + 1):
                f.write('    <REGION type="image" name="photo %d" left="%d" top="%d" width="80" height="60"/>\n'
                        % (r + 1, 10 + 90 * (r % 2), 10 + 70 * (r // 2)))
            f.write('    <REGION type="text" name="caption" left="10" top="250" width="190" height="30">\n'
                    '      <TEXT font="style:\\\\fonts/arial.ttf" size_pt="12" align="center" color="000000"'
                    ' vector="0"><![CDATA[Подпись]]></TEXT>\n    </REGION>\n')
            f.write('  </PAGE>\n')
        f.write('</STAGE>\n')
    print(style)


# --- books --------------------------------------------------------------------

HOSTILE = 'A "q" & <b> ]]> \t tab\nline\rcr \U0001F600 \x01end'
CYRILLIC = 'Подпись к фото: «Летний день»'


class Book:
    def __init__(self, hostile, edge_regions=False):
        self.hostile = hostile
        self.edge_regions = edge_regions
        self.lines = []
        self.photos = []
        self.n = 0

    def guid(self, prefix):
        self.n += 1
        return '%s%028X' % (prefix, self.n)

    def text_value(self, plain):
        return HOSTILE if self.hostile else plain

    def region(self, kind, name, x, y, w, h, angle='0.00', opaq=255, locks=''):
        self.lines.append('      <REGION guid="%s" type="%s" name="%s" left="%s" top="%s" width="%s" height="%s" '
                          'angle="%s" opaq="%d" r="255" g="255" b="255" locks="%s" badSize="0">'
                          % (self.guid('RE00'), kind, attr(name), length(x), length(y), length(w), length(h),
                             angle, opaq, attr(locks)))

    def image(self, indent, src, key, rect, sizes, flip='', mirr=0, angle='0.00', factors=(255, 255, 255, 255)):
        sw, sh = ('sw="%d"' % sizes[0], 'sh="%d"' % sizes[1]) if sizes else ('', '')
        values = (indent, self.guid('IM00'), key) + tuple(length(v) for v in rect) + (angle, flip, mirr)
        values += tuple(factors) + (sw, sh, attr(src))
        self.lines.append('%s<IMAGE guid="%s" _hashUse="%s" left="%s" top="%s" width="%s" height="%s" angle="%s" '
                          'flip="%s" mirr="%d" opaq="%d" r="%d" g="%d" b="%d" %s %s src="%s"/>' % values)

    def mask(self, src, key, indent='         '):
        self.lines.append('%s<MASK guid="%s" _hashUse="%s" src="%s" padding-left="0.0" padding-top="0.0" '
                          'padding-right="0.0" padding-bottom="0.0"  />' % (indent, self.guid('MA00'), key, attr(src)))

    def text(self, content, align='left', size=12, color='000000'):
        self.lines.append('         <TEXT font="style:\\\\fonts/arial.ttf" size_pt="%d" align="%s" color="%s" '
                          'vector="0">%s</TEXT>' % (size, align, color, cdata(content)))

    def param(self, indent, name, value):
        self.lines.append('%s<PARAM name="%s">%s</PARAM>' % (indent, attr(name), cdata(value)))

    def photo(self):
        self.n += 1
        name = 'F%031X' % self.n
        self.photos.append(name)
        return name

    def page(self, view, number, cover, spread_index):
        lines = ''
        if number % 3 == 1:
            lines = ' v_lines="10.000,FF0000;20.500,0000FF"'
        else:
            lines = ' '
        h_lines = ' h_lines="148.500,00FF00"' if number % 4 == 2 else ' '
        self.lines.append('    <PAGE guid="%s" width="210.000" height="297.000" dpi="300" bgcolor="FFFFFF" lock="0" '
                          'pageDragLock="0" view="%d" shade="0" side1="5.000" side2="5.000" side3="5.000" '
                          'side4="5.000"%s%s name="%s">'
                          % (self.guid('PA00'), view, lines, h_lines, attr(self.text_value('страница %d' % number))))
        bg = 'style:\\\\backgroundscover/cover1.jpg' if cover else 'style:\\\\backgrounds/bg%d.jpg' % (number % 2 + 1)
        self.image('      ', bg, md5(bg), (0, 0, 210, 297), None)
        # A photo with a border, mirrored and turned.
        self.region('image', self.text_value('фото %d' % number), 10, 10, 90, 60, angle='270.00')
        p = self.photo()
        self.image('         ', 'book:\\\\' + p, md5('/photos/%s.jpg' % p), (-5, -2, 100, 66), (64, 48),
                   flip='Y', mirr=1, angle='90.00')
        self.mask('style:\\\\borders/b1.png', md5('b1'))
        self.lines.append('      </REGION>')
        # A plain photo.
        self.region('image', 'photo', 110, 10, 90, 60, opaq=128)
        p = self.photo()
        self.image('         ', 'book:\\\\' + p, md5('/photos/%s.jpg' % p), (0, 0, 90, 60), (64, 48))
        self.lines.append('      </REGION>')
        # Text, Cyrillic.
        self.region('text', 'caption', 10, 250, 190, 30, locks=self.text_value('move;size'))
        self.text(self.text_value(CYRILLIC + ' %d' % number), align='center', size=14, color='FF8000')
        self.lines.append('      </REGION>')
        # Clipart and makeup from the style.
        self.region('clipart', 'star', 150, 200, 20, 20, angle='45.00')
        self.image('         ', 'style:\\\\cliparts/c1.png', md5('c1'), (0, 0, 20, 20), None)
        self.lines.append('      </REGION>')
        self.region('makeup', 'spine', 0, 0, 10, 297)
        self.image('         ', 'style:\\\\cliparts/c2.png', md5('c2'), (0, 0, 10, 297), None)
        self.lines.append('      </REGION>')
        # A gadget with its parameters.
        self.region('gadget', 'calendar', 120, 100, 80, 40)
        for name, value in (('screen_text', self.text_value('Май 2024')), ('screen_text_size', '34'),
                            ('screen_text_R', '0'), ('screen_text_G', '0'), ('screen_text_B', '255')):
            self.param('         ', name, value)
        self.lines.append('         <GADGET guid="%s" _hashUse="%s" src="style:\\\\gadgets/g1.png">'
                          % (self.guid('GA00'), md5('g1')))
        self.param('            ', 'month', '5')
        self.param('            ', 'title', self.text_value('Календарь'))
        self.lines.append('         </GADGET>')
        self.lines.append('      </REGION>')
        # Two more photos make eight regions a page.
        for k in range(2):
            self.region('image', 'small %d' % k, 10 + 45 * k, 150, 40, 30)
            p = self.photo()
            self.image('         ', 'book:\\\\' + p, md5('/photos/%s.jpg' % p), (0, 0, 40, 30), (64, 48))
            self.lines.append('      </REGION>')
        if self.edge_regions:
            # A photo turned by 30 degrees clockwise and one of zero width.
            self.region('image', 'tilted', 30, 195, 50, 30, angle='330.00')
            p = self.photo()
            self.image('         ', 'book:\\\\' + p, md5('/photos/%s.jpg' % p), (0, 0, 50, 30), (64, 48))
            self.lines.append('      </REGION>')
            self.region('image', 'thin', 105, 150, 0, 30)
            p = self.photo()
            self.image('         ', 'book:\\\\' + p, md5('/photos/%s.jpg' % p), (0, 0, 0, 30), (64, 48))
            self.lines.append('      </REGION>')
        self.mask('style:\\\\borders/b2.png', md5('b2'))
        self.lines.append('    </PAGE>')

    def build(self, spreads, cover=True):
        self.lines.append('<?xml version="1.0" encoding="utf-8"?>')
        self.lines.append('<STAGE type="BOOK" version="2.0.0a" style="books\\a4" >')
        number = 0
        for s in range(spreads):
            first = cover and s == 0
            pages = 1 if first else 2
            for _ in range(pages):
                self.page(pages, number, first, s)
                number += 1
        return '\n'.join(self.lines) + '\n</STAGE>', number


def make_book(folder, spreads, hostile, photos, cover, edge_regions=False):
    os.makedirs(folder, exist_ok=True)
    book = Book(hostile, edge_regions)
    text, pages = book.build(spreads, cover)
    with open(os.path.join(folder, 'book.xml'), 'w', encoding='utf-8', newline='') as f:
        f.write(text)
    if photos:
        src = os.path.join(folder, 'sources')
        os.makedirs(src, exist_ok=True)
        for i, name in enumerate(book.photos):
            picture(os.path.join(src, name + '.jpg'), 64, 48, ((37 * i) % 256, (91 * i) % 256, 160))
    print(pages)


def main(argv):
    if len(argv) >= 2 and argv[0] == 'style':
        make_style(argv[1])
        return 0
    if len(argv) >= 2 and argv[0] == 'book':
        spreads = int(argv[argv.index('--spreads') + 1]) if '--spreads' in argv else 3
        make_book(argv[1], spreads, '--hostile' in argv, '--no-photos' not in argv, '--no-cover' not in argv,
                  '--edge-regions' in argv)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
