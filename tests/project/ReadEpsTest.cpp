/*
 * Checks the EPS reader read_eps, the tokenizer ipsstream beneath it and the helper iequals, with
 * input held in strings. For the reader, document() wraps a page body in a small valid header,
 * read() passes the text on as a stream, and cases() pairs such texts with the expected result and
 * curves. The tokenizer is driven directly, once through a fixed list of tokens and once with 3000
 * generated numbers that are compared with the standard library's own conversion.
 */
#include "project/ipsstream.h"

#include "geometry/vCurve.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Node
{
    double x;
    double y;
    int kind;
};

// The flag and a repeated first point are independent. The operator s goes back to the start yet
// leaves closed false, while a fill over two subpaths closes the first one without adding its
// start point again.
struct Curve
{
    bool closed;
    std::vector<Node> nodes;
};

const int C = vNode::Corner;
const int B = vNode::Control;

// The body begins after %%EndProlog, which the reader insists on. The prolog defines only m, so
// the expected curves rest on the reader knowing l, c, f, S and the others by name.
std::string document(const std::string& body, const std::string& box = "0 0 100 50")
{
    return "%!PS-Adobe-3.0\n%%Creator: test\n%%BoundingBox: " + box + "\n%%EndComments\n%%BeginProlog\n"
           "/m {moveto} def\n%%EndProlog\n" + body + "\n";
}

bool read(const std::string& text, QList<TGraphicsBase>& curves, QRectF& rect)
{
    std::istringstream in(text);
    return read_eps(&in, curves, rect);
}

// The result and the curves are checked separately, because a failed read may still return the
// curves painted before the failure.
struct Case
{
    const char* name;
    std::string text;
    bool ok;
    std::vector<Curve> curves;
};

std::vector<Case> cases()
{
    // Builds 501 numbers in front of the l, one more than the 500 operands that the case using it
    // allows.
    const std::string many = [] {
        std::string s = "0 0 m ";
        for (int i = 0; i < 501; ++i)
            s += "1 ";
        return s + "l S";
    }();
    // Some rows worked out: in 0 0 m 5 5 20 20 v the first control point is the current point 0,0
    // and the second is 5,5, whereas y puts the second control point on the end point. 010 is
    // decimal ten, not octal, and 2#101 is 5 in base 2. +5 counts as a name and clears the 1 2
    // before it, leaving 3 4 for the l. 1e-400 is read as zero, but 1e999 fails. The row without
    // %!PS at the start pushes it back by 2 + 70 = 72 characters, beyond the 64 that are searched.
    return {
        {"filled rectangle closes at its start", document("10 10 m 90 10 l 90 40 l f"), true,
         {{true, {{10, 10, C}, {90, 10, C}, {90, 40, C}, {10, 10, C}}}}},
        {"stroked path stays open", document("10 10 m 90 10 l 90 40 l S"), true,
         {{false, {{10, 10, C}, {90, 10, C}, {90, 40, C}}}}},
        {"c gives two control points", document("0 0 m 10 0 20 10 20 20 c S"), true,
         {{false, {{0, 0, C}, {10, 0, B}, {20, 10, B}, {20, 20, C}}}}},
        {"v starts at the current point", document("0 0 m 5 5 20 20 v S"), true,
         {{false, {{0, 0, C}, {0, 0, B}, {5, 5, B}, {20, 20, C}}}}},
        {"y ends at the end point", document("0 0 m 5.5 5.25 20 20 y S"), true,
         {{false, {{0, 0, C}, {5.5, 5.25, B}, {20, 20, B}, {20, 20, C}}}}},
        {"the long names act as the short ones", document("0 0 mo 1 2 3 4 5 6 cv 7 8 li ef"), true,
         {{true, {{0, 0, C}, {1, 2, B}, {3, 4, B}, {5, 6, C}, {7, 8, C}, {0, 0, C}}}}},
        {"each painting operator sets only its own path", document("0 0 m 10 0 l 10 10 l f 20 20 m 30 30 l S"), true,
         {{true, {{0, 0, C}, {10, 0, C}, {10, 10, C}, {0, 0, C}}}, {false, {{20, 20, C}, {30, 30, C}}}}},
        {"s returns to the start and stays open", document("0 0 m 10 0 l 10 10 l s"), true,
         {{false, {{0, 0, C}, {10, 0, C}, {10, 10, C}, {0, 0, C}}}}},
        {"f on a path back at its start adds nothing", document("0 0 m 10 0 l 0 0 l f"), true,
         {{true, {{0, 0, C}, {10, 0, C}, {0, 0, C}}}}},
        {"a moveto ends the path before it", document("0 0 m 5 0 l 7 7 m 9 9 l S"), true,
         {{false, {{0, 0, C}, {5, 0, C}}}, {false, {{7, 7, C}, {9, 9, C}}}}},
        {"a fill closes every subpath of its path", document("0 0 m 5 0 l 5 5 l 7 7 m 9 9 l 9 7 l f"), true,
         {{true, {{0, 0, C}, {5, 0, C}, {5, 5, C}}}, {true, {{7, 7, C}, {9, 9, C}, {9, 7, C}, {7, 7, C}}}}},
        {"a closed path of one point is no curve", document("3 3 m 3 3 l 5 5 m 5 5 l f 0 0 m 1 1 l S"), true,
         {{false, {{0, 0, C}, {1, 1, C}}}}},
        {"a moveto after a lone moveto only moves", document("0 0 m 10 10 m 20 20 l S"), true,
         {{false, {{10, 10, C}, {20, 20, C}}}}},
        {"number forms: 010, 2#101, 1e3, -.5", document("010 0 m 2#101 1e3 l -.5 -2.5e-1 l S"), true,
         {{false, {{10, 0, C}, {5, 1000, C}, {-0.5, -0.25, C}}}}},
        {"+5 is a name and empties the stack", document("0 0 m 1 2 +5 3 4 l S"), true,
         {{false, {{0, 0, C}, {3, 4, C}}}}},
        {"colours and widths take their operands", document("0 0 0 1 K 0.5 g 1 w 0 0 m 0 0 0 1 k 1 1 l S"), true,
         {{false, {{0, 0, C}, {1, 1, C}}}}},
        {"strings, brackets and comments leave the stack", document("0 (a(b)c) [ ] { } <0aff> 0 m 1 1 l S"), true,
         {{false, {{0, 0, C}, {1, 1, C}}}}},
        {"%%Trailer ends the reading", document("0 0 m 1 1 l S\n%%Trailer\n5 5 m 6 6 l S"), true,
         {{false, {{0, 0, C}, {1, 1, C}}}}},
        {"a structuring comment skips only its own line", document("0 0 m\n%%PageTrailer\n5 5 l S"), true,
         {{false, {{0, 0, C}, {5, 5, C}}}}},
        {"a comment at a line's end keeps the next line", document("0 0 m %\n5 5 l S"), true,
         {{false, {{0, 0, C}, {5, 5, C}}}}},
        {"the setup is skipped", document("%%BeginSetup\n1 2 m 3 4 l S\n%%EndSetup\n0 0 m 1 1 l S"), true,
         {{false, {{0, 0, C}, {1, 1, C}}}}},
        {"a path not painted is not returned", document("0 0 m 5 5 l S 1 1 m 9 9 l"), true,
         {{false, {{0, 0, C}, {5, 5, C}}}}},
        {"* and clp drop the path", document("0 0 m 5 5 l * 1 1 m 2 2 l clp 3 3 m 4 4 l S"), true,
         {{false, {{3, 3, C}, {4, 4, C}}}}},
        {"a tiny number is zero", document("0 0 m 1e-400 5 l S"), true, {{false, {{0, 0, C}, {0, 5, C}}}}},
        // Failures: what was finished before stays, nothing after.
        {"an operator on a short stack fails", document("0 0 m 1 1 l S 5 l S"), false,
         {{false, {{0, 0, C}, {1, 1, C}}}}},
        {"w on an empty stack fails", document("w 0 0 m 1 1 l S"), false, {}},
        {"scale and translate on a short stack fail", document("1 scale 0 0 m 1 1 l S"), false, {}},
        {"operands past the 500th fail", document(many), false, {}},
        {"a radix with base 1 fails", document("0 0 m 1#1 1 l S"), false, {}},
        {"a radix digit beyond its base fails", document("0 0 m 2#102 1 l S"), false, {}},
        {"a radix with base 27 fails", document("0 0 m 27#1 1 l S"), false, {}},
        {"an infinite number fails", document("0 0 m 1e999 5 l S"), false, {}},
        {"a coordinate far off any page fails", document("0 0 m 1e300 5 l S"), false, {}},
        {"a setup that never ends fails", document("%%BeginSetup\n0 0 m 1 1 l S"), false, {}},
        {"no %!PS at the start", "\n\n" + std::string(70, ' ') + document("0 0 m 1 1 l S"), false, {}},
        {"%!PS without the Adobe comment", "%!PS\n%%BoundingBox: 0 0 1 1\n%%EndProlog\n0 0 m 1 1 l S\n", false, {}},
        {"no bounding box", "%!PS-Adobe-3.0\n%%EndProlog\n0 0 m 1 1 l S\n", false, {}},
        {"a bounding box short of a number", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 x\n%%EndProlog\n", false, {}},
        {"no end of the prolog", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 1\n0 0 m 1 1 l S\n", false, {}},
    };
}

TEST(ReadEps, CasesGiveTheirCurves)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        QList<TGraphicsBase> curves;
        QRectF rect;
        EXPECT_EQ(read(c.text, curves, rect), c.ok);
        // The loop below indexes the expected curves by the actual count, so a mismatch has to
        // stop here. An ASSERT leaves the whole test, and the rows after a mismatch are then not
        // run.
        ASSERT_EQ(curves.size(), int(c.curves.size()));
        for (int i = 0; i < curves.size(); ++i) {
            const vCurve curve(curves[i]);
            const Curve& want = c.curves[size_t(i)];
            EXPECT_EQ(curve->isClosed(), want.closed) << "curve " << i;
            // Guards the node indexing below in the same way.
            ASSERT_EQ(curve->nodesCount(), int(want.nodes.size())) << "curve " << i;
            for (int k = 0; k < curve->nodesCount(); ++k) {
                const vNode node = curve->nodes()[k];
                // Allows a difference of four units in the last place; the test of reals further
                // down compares without tolerance.
                EXPECT_DOUBLE_EQ(node.position.x(), want.nodes[size_t(k)].x) << "curve " << i << " node " << k;
                EXPECT_DOUBLE_EQ(node.position.y(), want.nodes[size_t(k)].y) << "curve " << i << " node " << k;
                EXPECT_EQ(node.kind(), want.nodes[size_t(k)].kind) << "curve " << i << " node " << k;
            }
        }
    }
}

TEST(ReadEps, TheBoundingBoxIsReadAndNormalised)
{
    // The comment gives two opposite corners, while QRectF takes a corner and a size: 10.5 -20
    // 110.5 30 becomes a width of 110.5 - 10.5 = 100 and a height of 30 + 20 = 50. Corners given
    // in reverse order must yield the same rectangle as in normal order.
    const struct { const char* box; QRectF rect; } boxes[] = {
        {"0 0 100 50", QRectF(0, 0, 100, 50)},
        {"10.5 -20 110.5 30", QRectF(10.5, -20, 100, 50)},
        {"100 50 0 0", QRectF(0, 0, 100, 50)},
    };
    for (const auto& b : boxes) {
        QList<TGraphicsBase> curves;
        QRectF rect;
        EXPECT_TRUE(read(document("0 0 m 1 1 l S", b.box), curves, rect)) << b.box;
        EXPECT_EQ(rect, b.rect) << b.box;
    }
    // Found anywhere within the first 64 characters.
    QList<TGraphicsBase> curves;
    QRectF rect;
    // With 50 newlines in front, the %!PS still lies within the searched range.
    EXPECT_TRUE(read(std::string(50, '\n') + document("0 0 m 1 1 l S"), curves, rect));
    EXPECT_EQ(curves.size(), 1);
    EXPECT_FALSE(read_eps(nullptr, curves, rect));
}

TEST(ReadEps, TokensHaveTheirKindsAndTexts)
{
    std::istringstream text("/name (a(b)\nc) %note\n[ ] > { } 12 -1.5 <4a 5Z> %%Title: abc:def 0x");
    // The tokenizer reads from the buffer owned by text, so text must outlive it.
    ipsstream in(text.rdbuf());
    // Inner brackets stay in a string, and its line break comes out as a backslash and an n. A
    // lone > gives the same kind as ]. In the hex string the space and the Z are dropped, leaving
    // 4a5. The structuring comment ends at its colon, and a colon also ends a name, so abc:def
    // gives two tokens. 0x is no number and therefore a name.
    const struct { int kind; const char* text; } tokens[] = {
        {ipsstream::LiteralName, "name"}, {ipsstream::String, "a(b)\\nc"}, {ipsstream::Comment, "note"},
        {ipsstream::ArrayOpen, ""}, {ipsstream::Close, ""}, {ipsstream::Close, ""}, {ipsstream::ProcOpen, ""},
        {ipsstream::ProcClose, ""}, {ipsstream::Integer, "12"}, {ipsstream::Real, "-1.5"},
        {ipsstream::HexString, "4a5"}, {ipsstream::StructuringComment, "Title:"}, {ipsstream::Name, "abc:"},
        {ipsstream::Name, "def"}, {ipsstream::Name, "0x"}, {ipsstream::End, ""}};
    for (const auto& t : tokens) {
        EXPECT_EQ(in.next(), t.kind) << t.text;
        EXPECT_EQ(in.text(), t.text);
    }
    // End is also what malformed input returns, so only this flag shows that the text was read to
    // its real end.
    EXPECT_FALSE(in.malformed());
}

// Every real the tokenizer reads is the double the standard conversion gives
// for the same text, to the last bit: plain decimals of any length and
// exponent forms with large and small exponents.
TEST(ReadEps, RealsAreReadAsTheStandardConversionReadsThem)
{
    // A fixed seed, so a failing number turns up again in the next run with the same library.
    std::mt19937 random(11);
    // A power of ten, giving sizes from 1e-8 to 1e8. The sign follows i % 2 and the format i % 3,
    // so each format gets both signs.
    std::uniform_real_distribution<double> magnitude(-8.0, 8.0);
    std::uniform_int_distribution<int> precision(0, 17);
    std::uniform_int_distribution<int> exponent(-330, 310);
    char buffer[64];
    int exact = 0;
    for (int i = 0; i < 3000; ++i) {
        const double value = std::pow(10.0, magnitude(random)) * (i % 2 ? -1.0 : 1.0);
        // Three formats in turn. Dividing by 10 keeps the exponent between -33 and 31, well inside
        // the range of a double; the second format uses it whole, from -330 to 310, and so can
        // overflow or underflow. The third has at least one decimal, since without a point the
        // token would be an Integer.
        if (i % 3 == 0)
            std::snprintf(buffer, sizeof buffer, "%.*fe%d", precision(random), value, exponent(random) / 10);
        else if (i % 3 == 1)
            std::snprintf(buffer, sizeof buffer, "%.*fe%d", precision(random), value, exponent(random));
        else
            std::snprintf(buffer, sizeof buffer, "%.*f", std::max(1, precision(random)), value);
        const std::string number(buffer);
        double expected = 0.0;
        // Serves as the reference because it ignores the locale and rounds to the nearest double.
        const auto result = std::from_chars(number.data(), number.data() + number.size(), expected);
        std::istringstream in(number + "\n");
        ipsstream tokens(in.rdbuf());
        const int kind = tokens.next();
        if (result.ec == std::errc::result_out_of_range) {
            // Too large ends the reading; too small is zero.
            if (std::fabs(expected) > 1.0 || number.find("e-") == std::string::npos) {
                EXPECT_EQ(kind, ipsstream::End) << number;
                EXPECT_TRUE(tokens.malformed()) << number;
            } else {
                EXPECT_EQ(kind, ipsstream::Real) << number;
                // Compares equal for minus zero as well, so the sign of a vanished number is not
                // checked.
                EXPECT_EQ(tokens.number(), 0.0) << number;
            }
            continue;
        }
        ASSERT_EQ(kind, ipsstream::Real) << number;
        EXPECT_EQ(tokens.number(), expected) << number;
        ++exact;
    }
    // Keeps the test from passing on too few comparisons. The first and third formats give 1000
    // numbers each, all in range, so more than 2000 means that some with the wide exponents were
    // compared too.
    EXPECT_GT(exact, 2000);
}

TEST(ReadEps, IequalsComparesIgnoringCase)
{
    EXPECT_TRUE(iequals(std::string("BoundingBox:"), std::string("boundingbox:")));
    EXPECT_FALSE(iequals(std::string("Bounding"), std::string("BoundingBox:")));
    // The third argument limits the comparison: !PS-Adobe- is exactly ten characters long, so the
    // version after it does not count. A text that ends before the limit, such as !ps-ado, is
    // unequal unless both end together, as the two empty ones do. With -1 there is no limit and
    // the lengths must match. A null pointer equals nothing here, not even an empty text.
    EXPECT_TRUE(iequals("!ps-adobe-3.0", "!PS-Adobe-", 10));
    EXPECT_FALSE(iequals("!ps-ado", "!PS-Adobe-", 10));
    EXPECT_TRUE(iequals("abc", "ABC", -1));
    EXPECT_FALSE(iequals("abc", "ABCD", -1));
    EXPECT_TRUE(iequals("", "", 5));
    EXPECT_FALSE(iequals(nullptr, "", 5));
}

} // namespace
