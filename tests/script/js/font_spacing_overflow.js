// Letter and word spacing past what the text layout's 26.6 fixed point holds
// (about 33.5 million pixels) wrapped around: 4e7 read back as -33554432 and
// widths went negative. Finite values are now held to a range in which a
// line of spaced text still adds up; infinities and NaN change nothing.

var QFIXED_MAX = 33554431.984375;
var TEXT = "Hello big world";   // two word spaces: the sums overflow sooner
var plainWidth = new QFontMetricsF(new QFont("DejaVu Sans", 12)).width(TEXT);

function spaced(kind, value) {
    var f = new QFont("DejaVu Sans", 12);
    if (kind == "word")
        f.setWordSpacing(value);
    else
        f.setLetterSpacing(kind, value);
    return f;
}
function readBack(f, kind) { return kind == "word" ? f.wordSpacing() : f.letterSpacing(); }
function sign(x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// Beyond the range: read back within it, with the same sign; the text gets
// wider for a positive spacing and narrower for a negative one.
[
    ["AbsoluteSpacing", 4e7], ["AbsoluteSpacing", -4e7], ["AbsoluteSpacing", 3e7], ["AbsoluteSpacing", 1e9],
    ["AbsoluteSpacing", 1e300], ["AbsoluteSpacing", -1e300],
    ["PercentageSpacing", 1e9], ["PercentageSpacing", 1e7], ["PercentageSpacing", -1e9],
    ["word", 5e7], ["word", -5e7], ["word", 3e7], ["word", 1e300],
].forEach(function (r) {
    var what = r[0] + " " + r[1];
    var f = spaced(r[0], r[1]);
    var back = readBack(f, r[0]);
    test.ok(what + ": read back within the fixed point's range", isFinite(back) && Math.abs(back) <= QFIXED_MAX,
            String(back));
    test.eq(what + ": read back with the same sign", sign(back), sign(r[1]));
    var width = new QFontMetricsF(f).width(TEXT);
    if (r[1] > 0)
        test.ok(what + ": wider, never negative", width >= plainWidth, String(width));
    else
        test.ok(what + ": narrower", width <= plainWidth, String(width));
});

// Within the range: taken as given.
[
    ["AbsoluteSpacing", 2.5], ["AbsoluteSpacing", -3], ["AbsoluteSpacing", 1000],
    ["PercentageSpacing", 150], ["PercentageSpacing", 1000], ["word", 4], ["word", -2],
].forEach(function (r) {
    var f = spaced(r[0], r[1]);
    test.eq(r[0] + " " + r[1] + ": read back as given", readBack(f, r[0]), r[1]);
});

// Not a number, or infinite: nothing changes.
[
    ["AbsoluteSpacing", Infinity], ["AbsoluteSpacing", -Infinity], ["PercentageSpacing", NaN],
    ["word", Infinity], ["word", -Infinity], ["word", NaN],
].forEach(function (r) {
    var f = spaced(r[0], r[1]);
    var fresh = new QFont("DejaVu Sans", 12);
    test.eq(r[0] + " " + r[1] + ": unchanged", readBack(f, r[0]) + " " + f.letterSpacingType(),
            readBack(fresh, r[0]) + " " + fresh.letterSpacingType());
    test.eq(r[0] + " " + r[1] + ": width unchanged", new QFontMetricsF(f).width(TEXT), plainWidth);
});
