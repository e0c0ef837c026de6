// The XML stream reader: token names, attributes by index and by name,
// element text behaviours, and errors as answers.

function tokens(reader) {
    var seen = [];
    while (!reader.atEnd())
        seen.push(reader.readNext());
    return seen.join(" ");
}

var doc = '<?xml version="1.0"?><root a="1"><b>text</b><!--c--></root>';
test.eq("a reader over a text reads its tokens by name", tokens(new QXmlStreamReader(doc)),
        "StartDocument StartElement StartElement Characters EndElement Comment EndElement EndDocument");
test.eq("a reader made with a number is empty", new QXmlStreamReader(5).readNext(), "Invalid");
var fed = new QXmlStreamReader("a", "b");
fed.addData(doc);
test.eq("one made with two strings reads what addData gives it", tokens(fed).split(" ")[1], "StartElement");

var r = new QXmlStreamReader('<e first="1" second="" xmlns:x="urn:x" x:third="3"/>');
r.readNext();
r.readNext();
test.eq("attributesCount of the start element", r.attributesCount(), 3);
test.eq("attributeName by index", r.attributeName(1), "second");
test.eq("attributeValue of an empty attribute is empty", r.attributeValue("second"), "");
test.eq("but it is present", r.attributePresent("second"), true);
test.eq("a missing name is not present", r.attributePresent("fourth"), false);
test.eq("and has an empty value", r.attributeValue("fourth"), "");
test.eq("index -1 answers empty", r.attributeName(-1) + r.attributeValue(-1), "");
test.eq("index attributesCount answers empty", r.attributeName(3) + r.attributeValue(3), "");
test.eq("a prefixed attribute is found by its qualified name", r.attributeValue("x:third"), "3");
test.eq("while attributeName gives the local name", r.attributeName(2), "third");
test.eq("attributeValue by index", r.attributeValue(0), "1");
test.eq("name and qualified name", r.name() + " " + r.qualifiedName(), "e e");
test.eq("namespace processing is on by default", r.namespaceProcessing(), true);
r.readNext();
test.eq("an end element has no attributes", r.attributesCount(), 0);

var mixed = '<p>a<b>b</b>c</p>';
var strict = new QXmlStreamReader(mixed);
strict.readNextStartElement();
strict.readElementText();
test.eq("readElementText on an element with a child is an error", strict.error(), "UnexpectedElementError");
var skip = new QXmlStreamReader(mixed);
skip.readNextStartElement();
test.eq("SkipChildElements leaves the child's text out", skip.readElementText("SkipChildElements"), "ac");
var include = new QXmlStreamReader(mixed);
include.readNextStartElement();
test.eq("IncludeChildElements takes it in", include.readElementText("IncludeChildElements", "ignored"), "abc");
var unknown = new QXmlStreamReader(mixed);
unknown.readNextStartElement();
unknown.readElementText("nonsense");
test.eq("an unknown behaviour name is the default", unknown.error(), "UnexpectedElementError");

var cut = new QXmlStreamReader("<a><b>x</b>");
var last = "";
while (!cut.atEnd())
    last = cut.readNext();
test.eq("a text that ends inside an element reads Invalid after the last token", last, "Invalid");
test.eq("with PrematureEndOfDocumentError", cut.error(), "PrematureEndOfDocumentError");
test.eq("and hasError", cut.hasError(), true);
cut.addData("</a>");
test.eq("addData with the rest lets reading go on", cut.readNext(), "EndElement");
test.eq("the error is gone", cut.error(), "NoError");

var bad = new QXmlStreamReader("<a></b>");
tokens(bad);
test.eq("a document that is not well formed", bad.error(), "NotWellFormedError");
test.ok("with Qt's message", bad.errorString().length > 0);
var raised = new QXmlStreamReader("<a/>");
raised.raiseError("stop here");
test.eq("raiseError is a custom error", raised.error() + " " + raised.errorString(), "CustomError stop here");
raised.clear();
test.eq("clear forgets data and error", raised.error() + " " + raised.readNext(), "NoError Invalid");
var positions = new QXmlStreamReader("<a>\n<b/></a>");
positions.readNext();
positions.readNext();
positions.readNext();
positions.readNext();
test.eq("line and column numbers", positions.lineNumber() + "," + positions.columnNumber(), "2,4");
test.eq("tokenType names the current token", positions.tokenType(), "StartElement");
