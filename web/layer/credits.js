// The credit lines of the tile source (INI file) and of the map files (their
// metadata), bottom right of the map. Both come from outside the program, and
// the page is a local file that could read other local files: they are never
// markup. Files commonly credit their sources with HTML links and character
// references ("<a href="https://…">&copy; OpenStreetMap</a>"), so such a link
// to an http or https address shows as a link with its text, a character
// reference as its character; anything else shows exactly as written.

var NAMED_CHARACTERS = { amp: "&", lt: "<", gt: ">", quot: "\"", apos: "'", nbsp: "\u00a0", copy: "\u00a9" };

// A reference to a name not listed, or to no character, stays as written.
function decodeCharacters(text) {
    var reference = /&(?:#(\d{1,7})|#x([0-9a-f]{1,6})|([a-z]+));/gi;
    return text.replace(reference, function (whole, decimal, hex, name) {
        if (name)
            return Object.prototype.hasOwnProperty.call(NAMED_CHARACTERS, name) ? NAMED_CHARACTERS[name] : whole;
        var code = decimal ? parseInt(decimal, 10) : parseInt(hex, 16);
        var character = code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
        return character ? String.fromCodePoint(code) : whole;
    });
}

// The address when it parses as an absolute http or https one, else null.
function creditLinkAddress(text) {
    var url;
    try {
        url = new URL(decodeCharacters(text).trim());
    } catch {
        return null;
    }
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
}

// A link is "<a", a space, a start tag up to the first "<" or ">" (which must
// be ">") holding an href attribute with a quoted value, then text up to
// "</a>". The credit is read left to right and each character a bounded number
// of times: a file's metadata must not hold the page with text that makes a
// backtracking pattern try every way to split it.
var SPACE = /^\s$/;
var HREF_ATTRIBUTE = /\shref\s*=\s*(["'])/gi;
var LINK_END = /<\/a\s*>/iy;

// The index of the first "<" or ">" from `from`, or -1.
function nextAngleBracket(text, from) {
    for (var index = from; index < text.length; ++index) {
        if (text[index] === "<" || text[index] === ">")
            return index;
    }
    return -1;
}

// The value of the first href attribute in a start tag whose quote closes,
// or null.
function hrefValue(tag) {
    var lastQuote = { "\"": tag.lastIndexOf("\""), "'": tag.lastIndexOf("'") };
    var match;
    HREF_ATTRIBUTE.lastIndex = 0;
    while ((match = HREF_ATTRIBUTE.exec(tag)) !== null) {
        var valueStart = HREF_ATTRIBUTE.lastIndex;
        var quote = match[1];
        if (lastQuote[quote] >= valueStart)
            return tag.slice(valueStart, tag.indexOf(quote, valueStart));
    }
    return null;
}

function isLinkStart(credit, start) {
    return (credit[start + 1] === "a" || credit[start + 1] === "A") && SPACE.test(credit.charAt(start + 2));
}

// The link whose "<a" is at `start`, as {address, text, end}, or null.
function linkAt(credit, start) {
    var tagEnd = nextAngleBracket(credit, start + 1);
    if (tagEnd < 0 || credit[tagEnd] !== ">")
        return null;
    var address = hrefValue(credit.slice(start + 2, tagEnd));
    if (address === null)
        return null;
    var textEnd = nextAngleBracket(credit, tagEnd + 1);
    if (textEnd < 0 || credit[textEnd] !== "<")
        return null;
    LINK_END.lastIndex = textEnd;
    if (!LINK_END.test(credit))
        return null;
    return { address: address, text: credit.slice(tagEnd + 1, textEnd), end: LINK_END.lastIndex };
}

// The credit line as pieces of text, each {text} or {text, href}. A link to an
// address that is not taken stays as written, with all it holds.
function creditParts(credit) {
    var parts = [];
    var rest = 0;
    var start = credit.indexOf("<");
    while (start >= 0) {
        var link = isLinkStart(credit, start) ? linkAt(credit, start) : null;
        if (link === null) {
            start = credit.indexOf("<", start + 1);
            continue;
        }
        var href = creditLinkAddress(link.address);
        if (href !== null) {
            if (start > rest)
                parts.push({ text: decodeCharacters(credit.slice(rest, start)) });
            parts.push({ text: decodeCharacters(link.text), href: href });
            rest = link.end;
        }
        start = credit.indexOf("<", link.end);
    }
    if (rest < credit.length)
        parts.push({ text: decodeCharacters(credit.slice(rest)) });
    return parts;
}

// Credits are a few words in the map's corner; a longer one is cut at this
// many characters, with an ellipsis, so that no file can fill the map with it.
var CREDIT_LENGTH_LIMIT = 1000;

function shortenedCredit(credit) {
    if (credit.length <= CREDIT_LENGTH_LIMIT)
        return credit;
    var end = CREDIT_LENGTH_LIMIT;
    var lastCode = credit.charCodeAt(end - 1);
    if (lastCode >= 0xd800 && lastCode <= 0xdbff)
        end -= 1;
    return credit.slice(0, end) + "\u2026";
}

// Links open nowhere in the map's own window: the map page stays.
function appendCredit(parent, credit) {
    var doc = parent.ownerDocument;
    creditParts(shortenedCredit(credit)).forEach(function (part) {
        if (part.href === undefined) {
            parent.appendChild(doc.createTextNode(part.text));
            return;
        }
        var link = doc.createElement("a");
        link.textContent = part.text;
        link.href = part.href;
        link.title = part.href;
        link.target = "_blank";
        link.rel = "noopener noreferrer";
        parent.appendChild(link);
    });
}

// Each text once, in the order added, separated by " | ".
function fillCredits(box, credits) {
    while (box.firstChild)
        box.removeChild(box.firstChild);
    credits.forEach(function (credit, index) {
        if (index > 0)
            box.appendChild(box.ownerDocument.createTextNode(" | "));
        appendCredit(box, credit);
    });
}

var CreditControl = null;
function addCredit(map, credit) {
    if (!credit)
        return;
    CreditControl = CreditControl || L.Control.extend({
        options: { position: "bottomright" },
        initialize: function () { this.credits_ = []; },
        onAdd: function () {
            var box = L.DomUtil.create("div", "leaflet-control-attribution");
            L.DomEvent.disableClickPropagation(box);
            fillCredits(box, this.credits_);
            return box;
        },
        add_: function (text) {
            if (this.credits_.indexOf(text) >= 0)
                return;
            this.credits_.push(text);
            if (this.getContainer())
                fillCredits(this.getContainer(), this.credits_);
        }
    });
    map.credits_ = map.credits_ || new CreditControl().addTo(map);
    map.credits_.add_(String(credit));
}
