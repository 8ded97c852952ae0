/*
 * Checks the module catalogue from two sides. The shipped list is looked up by display name and by
 * kind with short name, and a sample of channels is compared with the names, units and ranges
 * expected of them. readCatalogue() is then fed small documents, many of them built around
 * device(), each paired with the exact error it must give or with none. The document table is
 * built at start-up from device() and oneChannel, which therefore have to stay above it.
 */
#include "catalogue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using zintoboard::Kind;

// The shipped file reads (the library stops the program when it does not),
// all of it.
TEST(ShippedCatalogue, Reads)
{
    // An exact count, so adding a module to the shipped file or taking one out means changing this
    // number too.
    EXPECT_EQ(zintoboard::catalogue().size(), 38u);
}

// One shipped module and what both lookups must give for it.
struct ChannelCase
{
    const char *module;
    Kind kind;
    const char *shortname;
    std::vector<zintoboard::Channel> channels; // the first, middle and last where more
};

// GoogleTest finds this through the argument's namespace, so it must stay beside ChannelCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const ChannelCase &c, std::ostream *os)
{
    *os << c.module;
}

// The ranges the drivers' values span, as the conditioning takes them for
// its default input range.
const ChannelCase channelCases[] = {
    {"Sound Sensor", Kind::Analog, "Sound", {{"level", "", 0, 1023}}},
    {"Button", Kind::Digital, "Button", {{"state", "", 0, 1}}},
    {"Ultrasonic Ranger", Kind::Digital, "US Ranger", {{"distance", "cm", 0, 500}}},
    {"3-Axis Digital Accelerometer (1.5g)", Kind::I2c, "Accelerometer",
     {{"x", "g", -1.5, 1.5}, {"y", "g", -1.5, 1.5}, {"z", "g", -1.5, 1.5}}},
    {"IMU 9DOF", Kind::I2c, "IMU",
     {{"acceleration x", "g", -16, 16}, {"rotation y", "\u00b0/s", -2000, 2000}, {"field z", "\u00b5T", -1200, 1200}}},
    {"GPS", Kind::Uart, "GPS",
     {{"time", "hhmmss.sss", 0, 240000}, {"latitude", "ddmm.mmmm", 0, 9000}, {"longitude", "dddmm.mmmm", 0, 18000}}},
};

// Adds nothing to its base; TEST_P needs a class that carries the suite's name and the parameter
// type.
class ShippedChannels : public testing::TestWithParam<ChannelCase>
{
};

// Finds the module by display name, then checks that kind and short name lead to the same entry
// before its channels are sampled.
TEST_P(ShippedChannels, NameUnitAndRange)
{
    const ChannelCase &c = GetParam();
    const zintoboard::Module *m = zintoboard::moduleForName(c.module);
    // Stops here when the name is unknown, since the lines below go through the pointer.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, c.kind);
    EXPECT_EQ(m->shortname, c.shortname);
    // Compares pointers, not contents: both lookups must return the very same entry, not an equal
    // copy.
    EXPECT_EQ(zintoboard::moduleFor(c.kind, c.shortname), m);
    const std::size_t n = m->channels.size();
    // A module with 3 channels gives 0, 1, 2 and one with 9 gives 0, 4, 8. With 2 channels it
    // gives 0, 1, 1, so a case for such a module would list its second channel twice.
    const std::vector<std::size_t> picked =
        n == 1 ? std::vector<std::size_t>{0} : std::vector<std::size_t>{0, n / 2, n - 1};
    // The loop indexes both lists with the same i, so a difference in length has to end the test
    // first.
    ASSERT_EQ(picked.size(), c.channels.size());
    for (std::size_t i = 0; i < picked.size(); ++i) {
        const zintoboard::Channel &got = m->channels[picked[i]];
        // Adds the channel's index in the module to failures in the loop, which is not the index
        // in the case: the third sample of 9 channels is channel 8.
        SCOPED_TRACE("channel " + std::to_string(picked[i]));
        EXPECT_EQ(got.name, c.channels[i].name);
        EXPECT_EQ(got.unit, c.channels[i].unit);
        // Ranges are compared exactly, without tolerance. That works because the limits in the
        // table, -1.5 and 1.5 included, have exact binary forms.
        EXPECT_EQ(got.low, c.channels[i].low);
        EXPECT_EQ(got.high, c.channels[i].high);
    }
}

// No name generator here: test names may hold only letters, digits and underscores, and module
// names have spaces, brackets and hyphens. The cases are numbered instead, and PrintTo shows the
// module.
INSTANTIATE_TEST_SUITE_P(Modules, ShippedChannels, testing::ValuesIn(channelCases));

TEST(ShippedCatalogue, Lookups)
{
    // By display name in any case; two modules share the short name "Light".
    ASSERT_NE(zintoboard::moduleForName("sound sensor"), nullptr);
    // The whole name has to match: case is ignored, but a trailing space is not trimmed.
    EXPECT_EQ(zintoboard::moduleForName("Sound Sensor "), nullptr);
    EXPECT_EQ(zintoboard::moduleForName("No Device"), nullptr);
    // Asked for in lower case and found as "Light", so the short name ignores case as well. The
    // kind is what tells the two modules apart, and a kind without such a module gives null.
    const zintoboard::Module *analogLight = zintoboard::moduleFor(Kind::Analog, "light");
    const zintoboard::Module *digitalLight = zintoboard::moduleFor(Kind::Digital, "Light");
    ASSERT_NE(analogLight, nullptr);
    ASSERT_NE(digitalLight, nullptr);
    EXPECT_EQ(analogLight->name, "Light Sensor");
    EXPECT_EQ(digitalLight->name, "Digital Light Sensor");
    EXPECT_EQ(zintoboard::moduleFor(Kind::I2c, "Light"), nullptr);
    EXPECT_EQ(zintoboard::moduleFor(Kind::I2c, "US_Ranger"), nullptr);

    // The text for an empty connector is matched in any case but not trimmed, so one space behind
    // it already makes it count as a device.
    EXPECT_FALSE(zintoboard::isDevice("No Device"));
    EXPECT_FALSE(zintoboard::isDevice("no device"));
    EXPECT_TRUE(zintoboard::isDevice("No Device "));
    EXPECT_TRUE(zintoboard::isDevice(""));
}

// A device with its five fields filled in and inner placed behind them. It announces one channel
// letter, "f", so it reads only when inner brings exactly one <channel>. The name comes before
// inner, which is why faults in inner are reported with "N".
std::string device(const std::string &inner)
{
    return "<device><code>c.h</code><type>analog</type><channels>f</channels><name>N</name>"
           "<shortname>S</shortname>"
           + inner + "</device>";
}

// The one <channel> that matches the single letter in device().
const std::string oneChannel = R"(<channel name="level" low="0" high="1023"/>)";

// A catalogue text and the error it must produce, word for word.
struct DocumentCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    std::string text;
    std::string error; // empty: reads
};

void PrintTo(const DocumentCase &c, std::ostream *os)
{
    *os << c.name;
}

// The place named in an error depends on how far the reader got. Devices count from 1, and the
// name is added only once <name> has been read: an unknown <type> as first field gives "in device
// 1", a fault behind the name gives "in device 1 "N"". Between devices it is "after device "N"",
// and before the first one no place is given. With low="-inf" and high="nan" only low is reported.
// The case that breaks off inside a device cuts exactly the closing </device> from the text.
const DocumentCase documentCases[] = {
    {"declaration_comments_and_whitespace",
     "<?xml version=\"1.0\"?>\n<!-- a <comment> -->\n<modules>\n\t" + device(oneChannel) + "\n</modules>\n", ""},
    {"empty_catalogue", "<modules></modules>", ""},
    {"output_element_read_past", "<modules>" + device(oneChannel + "<output>bool</output>") + "</modules>", ""},
    {"letters_without_channel", "<modules>" + device("") + "</modules>",
     "1 channel letters but 0 <channel> elements in device 1 \"N\""},
    {"channel_without_range", "<modules>" + device(R"(<channel name="x" low="0"/>)") + "</modules>",
     "a channel needs a name, low and high in device 1 \"N\""},
    {"channel_range_not_a_number", "<modules>" + device(R"(<channel name="x" low="0" high="1e3x"/>)") + "</modules>",
     "bad channel attribute high=\"1e3x\" in device 1 \"N\""},
    {"channel_range_not_finite", "<modules>" + device(R"(<channel name="x" low="-inf" high="nan"/>)") + "</modules>",
     "bad channel attribute low=\"-inf\" in device 1 \"N\""},
    {"channel_range_falling", "<modules>" + device(R"(<channel name="x" low="1" high="0"/>)") + "</modules>",
     "channel \"x\" runs from low up to high in device 1 \"N\""},
    {"channel_with_text", "<modules>" + device(R"(<channel name="x" low="0" high="1">t</channel>)") + "</modules>",
     "<channel> takes attributes only in device 1 \"N\""},
    {"unknown_type", "<modules><device><type>spi</type></device></modules>", "unknown type \"spi\" in device 1"},
    {"unknown_element", "<modules>" + device("<colour>red</colour>") + "</modules>",
     "unknown element <colour> in device 1 \"N\""},
    {"element_names_keep_their_case", "<modules><Device></Device></modules>", "unexpected <Device>"},
    {"field_names_keep_their_case", "<modules><device><Code>c.h</Code></device></modules>",
     "unknown element <Code> in device 1"},
    {"field_outside_a_device", "<modules><name>Stray</name>" + device(oneChannel) + "</modules>", "unexpected <name>"},
    {"missing_field", "<modules><device><type>uart</type></device></modules>",
     "code, type, channels, name and shortname are all needed in device 1"},
    {"empty_field", "<modules><device><code/><type>digital</type><channels>b</channels><name>N</name>"
                    "<shortname>S</shortname>" + oneChannel + "</device></modules>",
     "code, type, channels, name and shortname are all needed in device 1 \"N\""},
    {"type_missing", "<modules><device><code>c.h</code><channels>f</channels><name>N</name><shortname>S</shortname>"
                     + oneChannel + "</device></modules>",
     "code, type, channels, name and shortname are all needed in device 1 \"N\""},
    {"field_holding_an_element", "<modules><device><name><b>N</b></name></device></modules>",
     "<name> holds more than text in device 1"},
    {"stray_text", "<modules>" + device(oneChannel) + "junk</modules>", "stray content after device \"N\""},
    {"mismatched_end_tag_after_a_good_device",
     "<modules>" + device(oneChannel) + "<device><name>Second</name><type>analog</oops></device></modules>",
     "<type> holds more than text in device 2 \"Second\""},
    {"unterminated_tag", "<modules><device", "unterminated tag"},
    {"unterminated_comment", "<modules><!-- ", "unterminated markup"},
    {"document_breaks_off_inside_a_device",
     "<modules>" + device(oneChannel).substr(0, device(oneChannel).size() - std::strlen("</device>")),
     "the document ends inside a device in device 1 \"N\""},
    {"document_breaks_off_inside_a_field", "<modules><device><name>N", "the document ends inside a device in device 1"},
    {"no_end_tag", "<modules>" + device(oneChannel), "the document must end with </modules> after device \"N\""},
    {"wrong_root", "<catalogue></catalogue>", "the document must start with <modules>"},
    {"empty_text", "", "the document must end with </modules>"},
    {"second_root", "<modules></modules><modules></modules>", "stray content"},
};

class CatalogueDocument : public testing::TestWithParam<DocumentCase>
{
};

// Runs each document through readCatalogue() and compares the message, the result and, after a
// failure, the list.
TEST_P(CatalogueDocument, ReadsOrNamesTheFault)
{
    const DocumentCase &c = GetParam();
    // Starts with one blank module, so that a failed read which cleared the list or added to it
    // would show in the size.
    std::vector<zintoboard::Module> modules{zintoboard::Module{}};
    std::string error;
    const bool ok = zintoboard::readCatalogue(c.text, modules, error);
    EXPECT_EQ(error, c.error);
    // The result and the message must agree: true goes with an empty error, false with a filled
    // one.
    EXPECT_EQ(ok, c.error.empty());
    if (!ok) {
        EXPECT_EQ(modules.size(), 1u) << "a failed read leaves the list alone";
    }
}

// Uses the case's name as the test's name, so a single document can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Documents, CatalogueDocument, testing::ValuesIn(documentCases),
                         [](const testing::TestParamInfo<DocumentCase> &info) { return std::string(info.param.name); });

// A well-formed document with both kinds of attribute quotes and the named entities, in fields as
// well as in attributes.
TEST(CatalogueDocument, EntitiesAndAttributeQuotes)
{
    std::vector<zintoboard::Module> modules;
    std::string error;
    // Has to succeed before anything below can index into modules; the reader's message is printed
    // if it does not.
    ASSERT_TRUE(zintoboard::readCatalogue(
        "<modules><device><code>a.h</code><type>i2c</type><channels>ff</channels><name>A &amp; B &lt;2&gt;</name>"
        "<shortname>A&apos;B</shortname><channel name='say &quot;x&quot;' unit=\"&#176;\" low=\"-1.5\" high='2'/>"
        "<channel name=\"y\" low=\"0\" high=\"1\"/></device></modules>",
        modules, error))
        << error;
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].kind, Kind::I2c);
    EXPECT_EQ(modules[0].name, "A & B <2>");
    EXPECT_EQ(modules[0].shortname, "A'B");
    // The entity is replaced after the attribute's end is found, so a quotation mark can be part
    // of a value.
    EXPECT_EQ(modules[0].channels[0].name, "say \"x\"");
    // Character references are not among the shapes the catalogue uses.
    EXPECT_EQ(modules[0].channels[0].unit, "&#176;");
    EXPECT_EQ(modules[0].channels[0].low, -1.5);
    // The second channel has no unit attribute. That is no error, unlike a missing low or high,
    // and reads as an empty unit.
    EXPECT_EQ(modules[0].channels[1].unit, "");
}

} // namespace
