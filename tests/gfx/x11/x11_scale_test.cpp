// The desktop's Xft.dpi read from a RESOURCE_MANAGER text: as desktops write it, among other
// settings, and texts that hold none or hold it in forms that are not a positive number.

#include "gfx/x11/x11_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/support/case_name.h"

namespace {

struct DpiCase {
    const char* name;
    std::string resources;
    std::optional<long> expected;  // thousandths of a dot per inch
};

void PrintTo(const DpiCase& c, std::ostream* os) {
    *os << c.name;
}

class XftDpi : public ::testing::TestWithParam<DpiCase> {};

TEST_P(XftDpi, ReadsTheLastLineNamingIt) {
    EXPECT_EQ(gfx::xft_dpi_thousandths(GetParam().resources), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    , XftDpi,
    ::testing::Values(
        DpiCase{"AsXrdbWritesIt", "Xft.dpi:\t192\n", 192'000},
        DpiCase{"AmongOthers",
                "Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t144\nXft.rgba:\trgb\n", 144'000},
        DpiCase{"NoNewlineAtTheEnd", "Xft.antialias:\t1\nXft.dpi:\t120", 120'000},
        DpiCase{"SpacesAround", "  Xft.dpi :  168  \n", 168'000},
        DpiCase{"Fraction", "Xft.dpi:\t144.5\n", 144'500},
        DpiCase{"LongFractionCut", "Xft.dpi:\t96.12345\n", 96'123},
        DpiCase{"PointAtTheEnd", "Xft.dpi:\t120.\n", 120'000},
        DpiCase{"PointFirst", "Xft.dpi:\t.5\n", 500},
        DpiCase{"SixDigits", "Xft.dpi:\t999999\n", 999'999'000},
        // The last one decides, as Xrm's database would have it.
        DpiCase{"SetTwice", "Xft.dpi:\t96\nXft.dpi:\t192\n", 192'000},
        DpiCase{"LaterOneUnreadable", "Xft.dpi:\t192\nXft.dpi:\tlarge\n", std::nullopt},
        // A value that is not a positive decimal number.
        DpiCase{"Empty", "", std::nullopt},
        DpiCase{"None", "Xft.antialias:\t1\nXcursor.size:\t48\n", std::nullopt},
        DpiCase{"NoValue", "Xft.dpi:\n", std::nullopt},
        DpiCase{"NoColon", "Xft.dpi\t192\n", std::nullopt},
        DpiCase{"Zero", "Xft.dpi:\t0\n", std::nullopt},
        DpiCase{"Negative", "Xft.dpi:\t-192\n", std::nullopt},
        DpiCase{"Words", "Xft.dpi:\tlarge\n", std::nullopt},
        DpiCase{"TrailingText", "Xft.dpi:\t192dpi\n", std::nullopt},
        DpiCase{"TwoPoints", "Xft.dpi:\t19.2.1\n", std::nullopt},
        DpiCase{"PointAlone", "Xft.dpi:\t.\n", std::nullopt},
        DpiCase{"SevenDigits", "Xft.dpi:\t1000000\n", std::nullopt},
        // Digits enough to overflow any integer, read without overflowing.
        DpiCase{"Endless", "Xft.dpi:\t" + std::string(5000, '9') + "\n", std::nullopt},
        // Other names: other programs' settings, or patterns Xrm would match, which desktops do
        // not write.
        DpiCase{"LongerName", "Xft.dpiX:\t192\n", std::nullopt},
        DpiCase{"OtherProgram", "XTerm.dpi:\t192\n", std::nullopt},
        DpiCase{"LooseBinding", "*dpi:\t192\n", std::nullopt},
        DpiCase{"InTheValueOfAnother", "Foo.bar:\tXft.dpi: 192\n", std::nullopt},
        // A NUL inside the text is a byte like any other.
        DpiCase{"NulBefore", std::string("Foo:\t1\0\nXft.dpi:\t192\n", 20), 192'000}),
    case_test::case_name);

}  // namespace
