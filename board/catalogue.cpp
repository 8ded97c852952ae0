/*
 * Turns the catalogue's XML text into Module records and answers lookups on them. Reader hands out
 * one tag at a time with the text in front of it. readCatalogue follows the outer <modules> level
 * and passes each <device> to readDevice, which goes on with the same Reader up to </device>, so
 * both move one shared position through the text. The first fault ends the reading, and its
 * message goes up through the error strings. catalogue() parses the built-in text once, and the
 * lookups walk its list in document order.
 */
#include "catalogue.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zintoboard {

// The text of core/xml/modules.xml, put in at build time (catalogue_text.cpp).
extern const char *const shippedCatalogueText;

namespace {

bool sameText(const std::string &a, const char *b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// Compares with kindName's own words, so a kind missing from the list below cannot be read. The
// match minds upper and lower case, and kind keeps its value when nothing fits.
bool kindForName(const std::string &name, Kind &kind)
{
    for (Kind k : {Kind::Analog, Kind::Digital, Kind::I2c, Kind::Uart}) {
        if (name == kindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

// A reader for the catalogue's few shapes of XML: the declaration,
// comments, elements with quoted attributes and text with the five
// predefined entities. No DTD, no CDATA, no character references.
class Reader
{
public:
    explicit Reader(const std::string &text) : text(text) {}

    struct Tag
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
        bool closing = false;     // </name>
        bool selfClosing = false; // <name/>
    };

    // The next tag, with the text before it in between; false at the end or
    // on a fault (error set).
    bool next(Tag &tag, std::string &between)
    {
        between.clear();
        for (;;) {
            const std::size_t open = text.find('<', at);
            // The end of the text returns false with error still empty; that is how callers tell
            // it from a fault.
            if (open == std::string::npos) {
                between = unescape(text.substr(at));
                at = text.size();
                return false;
            }
            // Appends rather than assigns, because a comment may split the text before a tag:
            // "a<!-- x -->b<c>" gives "ab".
            between += unescape(text.substr(at, open - at));
            if (text.compare(open, 4, "<!--") == 0 || text.compare(open, 2, "<?") == 0) {
                const char *end = text[open + 1] == '!' ? "-->" : "?>";
                const std::size_t close = text.find(end, open);
                if (close == std::string::npos)
                    return fail("unterminated markup");
                at = close + std::strlen(end);
                continue;
            }
            // The first '>' ends the tag, even between quotes, so an attribute value has to spell
            // it "&gt;".
            const std::size_t close = text.find('>', open);
            if (close == std::string::npos)
                return fail("unterminated tag");
            at = close + 1;
            return parseTag(text.substr(open + 1, close - open - 1), tag);
        }
    }

    std::string error;

private:
    // Returns false so that a caller can record the fault and leave in one statement.
    bool fail(const std::string &what)
    {
        error = what;
        return false;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // Takes what stands between '<' and '>'. The slashes go first, then the name, then the
    // attributes: channel low="0" high='5' yields the name "channel" and the pairs low/0 and
    // high/5, in document order. inner is a copy because the slashes are cut off it.
    bool parseTag(std::string inner, Tag &tag)
    {
        // Callers use one Tag for many calls, so the attributes and flags of the previous tag have
        // to go.
        tag = Tag();
        if (!inner.empty() && inner[0] == '/') {
            tag.closing = true;
            inner.erase(0, 1);
        }
        if (!inner.empty() && inner.back() == '/') {
            tag.selfClosing = true;
            inner.pop_back();
        }
        std::size_t i = 0;
        while (i < inner.size() && !isSpace(inner[i]))
            ++i;
        tag.name = inner.substr(0, i);
        // Refuses "<>", "< a>", where a space stands in place of the name, and "</a/>".
        if (tag.name.empty() || (tag.closing && tag.selfClosing))
            return fail("malformed tag <" + inner + ">");
        for (;;) {
            while (i < inner.size() && isSpace(inner[i]))
                ++i;
            // Tested after skipping spaces, so "</device >" and a space before "/>" are accepted.
            if (i == inner.size())
                return true;
            // A closing tag that gets this far has something after its name, which is refused. The
            // quote must follow '=' directly.
            const std::size_t equals = inner.find('=', i);
            if (tag.closing || equals == std::string::npos || equals + 1 >= inner.size()
                || (inner[equals + 1] != '"' && inner[equals + 1] != '\''))
                return fail("malformed attributes in <" + tag.name + ">");
            // Looks for the same quote character that opened the value, so the other one may stand
            // inside it.
            const std::size_t end = inner.find(inner[equals + 1], equals + 2);
            if (end == std::string::npos)
                return fail("unterminated attribute in <" + tag.name + ">");
            tag.attributes.emplace_back(inner.substr(i, equals - i),
                                        unescape(inner.substr(equals + 2, end - equals - 2)));
            i = end + 1;
        }
    }

    // Goes over the text once and does not look again at what it has put in: "&amp;lt;" becomes
    // "&lt;", not "<". An '&' that starts none of the five entities is copied as it is.
    static std::string unescape(const std::string &raw)
    {
        static const std::pair<const char *, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (std::size_t i = 0; i < raw.size();) {
            bool replaced = false;
            for (const auto &[entity, c] : entities) {
                if (raw.compare(i, std::strlen(entity), entity) == 0) {
                    out += c;
                    i += std::strlen(entity);
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += raw[i++];
        }
        return out;
    }

    // Held by reference: the string given to the constructor must outlive the Reader.
    const std::string &text;
    std::size_t at = 0;
};

bool isBlank(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool parseNumber(const std::string &text, double &value)
{
    // strtod would stop at the end of an empty text at once and let it pass as 0.
    if (text.empty())
        return false;
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The number must reach to the end of the text, so "5cm" fails. isfinite refuses "inf", "nan"
    // and values too large for a double, such as "1e999". By then value has been overwritten, even
    // when the result is false.
    return *end == '\0' && std::isfinite(value);
}

bool readChannel(const Reader::Tag &tag, Channel &channel, std::string &error)
{
    bool low = false;
    bool high = false;
    for (const auto &[key, value] : tag.attributes) {
        // A low or high that is not a finite number fails its own condition and falls through to
        // the last branch, where it is reported like an unknown attribute.
        if (key == "name")
            channel.name = value;
        else if (key == "unit")
            channel.unit = value;
        else if (key == "low" && parseNumber(value, channel.low))
            low = true;
        else if (key == "high" && parseNumber(value, channel.high))
            high = true;
        else {
            error = "bad channel attribute " + key + "=\"" + value + "\"";
            return false;
        }
    }
    // The unit may be left out and then stays empty. The flags are needed because 0 is a valid
    // limit and also the initial value of both.
    if (channel.name.empty() || !low || !high) {
        error = "a channel needs a name, low and high";
        return false;
    }
    // Equal limits are refused too, so a range that passes has a width above zero.
    if (!(channel.low < channel.high)) {
        error = "channel \"" + channel.name + "\" runs from low up to high";
        return false;
    }
    return true;
}

// Sets the field an element names; false for an unknown element.
bool setField(Module &module, const std::string &element, const std::string &text, std::string &error)
{
    // The text is stored untrimmed, so " i2c" is no known type. An <output> element is accepted
    // and its text dropped. When an element occurs twice, the later text replaces the earlier.
    if (element == "code")
        module.code = text;
    else if (element == "type") {
        if (!kindForName(text, module.kind)) {
            error = "unknown type \"" + text + "\"";
            return false;
        }
    } else if (element == "channels")
        module.letters = text;
    else if (element == "name")
        module.name = text;
    else if (element == "shortname")
        module.shortname = text;
    else if (element != "output") {
        error = "unknown element <" + element + ">";
        return false;
    }
    return true;
}

// typed tells whether a <type> was read, which module.kind cannot show because it starts as
// Analog. error must come in empty, since the result is whether it still is. Letters "xyz" with
// two <channel> elements fail with "3 channel letters but 2 <channel> elements".
bool complete(const Module &module, bool typed, std::string &error)
{
    if (!typed || module.code.empty() || module.letters.empty() || module.name.empty() || module.shortname.empty())
        error = "code, type, channels, name and shortname are all needed";
    else if (module.channels.size() != module.letters.size())
        error = std::to_string(module.letters.size()) + " channel letters but "
                + std::to_string(module.channels.size()) + " <channel> elements";
    return error.empty();
}

// One <device> element after its start tag, through its end tag.
bool readDevice(Reader &reader, Module &module, std::string &error)
{
    Reader::Tag tag;
    std::string between;
    bool typed = false;
    while (reader.next(tag, between)) {
        if (!isBlank(between)) {
            error = "stray text \"" + between + "\"";
            return false;
        }
        // The fields below consume their own end tags, so a closing tag seen here has to be the
        // device's.
        if (tag.closing) {
            if (tag.name == "device")
                return complete(module, typed, error);
            error = "unexpected </" + tag.name + ">";
            return false;
        }
        if (tag.name == "channel") {
            Channel channel;
            if (!tag.selfClosing) {
                error = "<channel> takes attributes only";
                return false;
            }
            if (!readChannel(tag, channel, error))
                return false;
            module.channels.push_back(channel);
            continue;
        }
        // Copied because the next call of the reader overwrites tag.
        const std::string element = tag.name;
        std::string text;
        // A self-closing element counts as one with empty text. <name/> therefore passes here and
        // is caught by complete().
        if (!tag.selfClosing) {
            // Leaves the loop instead of returning, so that the lines after it tell a fault of the
            // reader from a text that ends too early.
            if (!reader.next(tag, text))
                break;
            if (!tag.closing || tag.name != element) {
                error = "<" + element + "> holds more than text";
                return false;
            }
        }
        if (!setField(module, element, text, error))
            return false;
        typed = typed || element == "type";
    }
    error = reader.error.empty() ? "the document ends inside a device" : reader.error;
    return false;
}

} // namespace

bool readCatalogue(const std::string &text, std::vector<Module> &modules, std::string &error)
{
    Reader reader(text);
    Reader::Tag tag;
    std::string between;
    // Filled apart from modules and moved there at the very end, so a failed read leaves the
    // caller's list as it was.
    std::vector<Module> read;
    bool open = false;
    bool closed = false;
    // Names the last device read in full, which shows where in the document the fault lies.
    const auto failAt = [&](const std::string &what) {
        error = what + (read.empty() ? std::string() : " after device \"" + read.back().name + "\"");
        return false;
    };
    while (reader.next(tag, between)) {
        // After </modules> even a well-formed tag is refused; comments still pass, as the reader
        // skips them itself.
        if (!isBlank(between) || closed)
            return failAt("stray content");
        if (!open) {
            if (tag.name != "modules" || tag.closing || tag.selfClosing)
                return failAt("the document must start with <modules>");
            open = true;
        } else if (tag.closing) {
            if (tag.name != "modules")
                return failAt("unexpected </" + tag.name + ">");
            closed = true;
        } else if (tag.name == "device" && !tag.selfClosing) {
            Module module;
            std::string fault;
            if (!readDevice(reader, module, fault)) {
                // The device at fault is not in the list yet, hence the + 1: with two devices
                // read, this is device 3. Its name is known only if <name> came before the fault.
                error = fault + " in device " + std::to_string(read.size() + 1)
                        + (module.name.empty() ? std::string() : " \"" + module.name + "\"");
                return false;
            }
            read.push_back(std::move(module));
        } else {
            return failAt("unexpected <" + tag.name + ">");
        }
    }
    // The loop ends on a fault as well as at the end of the text. The reader's own error has to be
    // told first, or a broken tag would be reported as a missing </modules>.
    if (!reader.error.empty())
        return failAt(reader.error);
    if (!closed || !isBlank(between))
        return failAt("the document must end with </modules>");
    modules = std::move(read);
    return true;
}

const std::vector<Module> &catalogue()
{
    // A static local is initialised once, on the first call, even with several threads. The list
    // never changes afterwards, so the pointers the lookups return into it stay valid.
    static const std::vector<Module> modules = [] {
        std::vector<Module> read;
        std::string error;
        // The tests read the shipped document; a build whose catalogue does
        // not read has nothing to offer and stops at once.
        if (!readCatalogue(shippedCatalogueText, read, error)) {
            std::fprintf(stderr, "built-in module catalogue: %s\n", error.c_str());
            std::abort();
        }
        return read;
    }();
    return modules;
}

const Module *moduleForName(const std::string &name)
{
    for (const Module &module : catalogue())
        if (sameText(name, module.name.c_str()))
            return &module;
    return nullptr;
}

const Module *moduleFor(Kind kind, const std::string &shortname)
{
    for (const Module &module : catalogue())
        if (module.kind == kind && sameText(shortname, module.shortname.c_str()))
            return &module;
    return nullptr;
}

bool isDevice(const std::string &selection)
{
    return !sameText(selection, noDevice);
}

} // namespace zintoboard
