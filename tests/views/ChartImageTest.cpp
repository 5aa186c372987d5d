// The chart's image as the page posts it: base64 that must hold a PNG image, exactly; and the
// name proposed for it.

#include "views/ChartImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x01\x08\x02", 26);

TEST(ChartImage, DecodesOnlyBase64ThatHoldsAPngImage)
{
    // The 26 bytes above, and the same with one or two bytes less at the end (one padding, two,
    // none).
    EXPECT_EQ(DecodeChartImage("iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAI="), kPng);
    EXPECT_EQ(DecodeChartImage("iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCA=="), kPng.substr(0, 25));
    EXPECT_EQ(DecodeChartImage("iVBORw0KGgoAAAANSUhEUgAAAAIAAAAB"), kPng.substr(0, 24));

    for (const char* text : {
             "",
             "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAI",     // not a whole group
             "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAJ=",    // bits beyond the last byte
             "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCB==",    // the same with two paddings
             "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABC===",    // three paddings
             "iVBORw0KGgoAAAA=SUhEUgAAAAIAAAABCAI=",    // padding inside
             "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCA I=",   // a blank
             "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAI=\n",  // a line break
             "R0lGODlhAQABAAAAACw=",                    // a GIF image
             "iVBORw0KGgo=",                            // the signature alone
             "<img src=x onerror=alert(1)>",
         }) {
        EXPECT_FALSE(DecodeChartImage(text)) << '"' << text << '"';
    }
}

TEST(ChartImage, ProposesTheDataFilesNameWithPng)
{
    const std::pair<const char*, const char*> cases[] = {
        {"DATALOG.CSV", "DATALOG.png"},
        {"\\LOGS\\DATALOG.CSV", "DATALOG.png"},
        {"/home/op/logs/90315A07.CSV", "90315A07.png"},
        {"/home/op/logs/line.2.csv", "line.2.png"},
        {"NOEXT", "NOEXT.png"},
        {"/home/op/.hidden", ".hidden.png"},
        {"", "Graph View.png"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(ChartImageName(path), name) << path;
}

}  // namespace
