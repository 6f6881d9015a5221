// The reader of a mail server's replies, fed the bytes a server sends: whole,
// one byte at a time and cut at every place, which must all read alike.

#include "app/SmtpReplyParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Status = SmtpReplyParser::Status;

struct Case
{
    const char* name;
    QByteArray bytes;
    Status status = Status::NeedMore;
    int code; // when Complete
    QList<QByteArray> lines; // when Complete
};

QByteArray repeated(char c, int n)
{
    return QByteArray(n, c);
}

// A reply of continuation lines "250-xxx…" and a last line "250 end", of
// exactly `size` bytes in all.
QByteArray replyOfSize(int size)
{
    const QByteArray last = "250 end\r\n";
    QByteArray bytes;
    const int lineLength = 100;
    while (size - bytes.size() - last.size() >= lineLength + 6)
        bytes += "250-" + repeated('x', lineLength - 6) + "\r\n";
    const int rest = size - bytes.size() - last.size();
    if (rest >= 6)
        bytes += "250-" + repeated('y', rest - 6) + "\r\n";
    return bytes + last;
}

QList<QByteArray> linesOf(const QByteArray& reply)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : reply.split('\n')) {
        if (!line.isEmpty())
            lines.append(line.mid(4, line.size() - 5));
    }
    return lines;
}

std::vector<Case> cases()
{
    const QByteArray ehlo = "250-localhost\r\n250-SIZE 33554432\r\n250-8BITMIME\r\n250-AUTH LOGIN PLAIN\r\n250 HELP\r\n";
    const int max = SmtpReplyParser::MaxLineLength;
    const QByteArray longest = "250 " + repeated('a', max - 6) + "\r\n";
    const QByteArray tooLong = "250 " + repeated('a', max - 5) + "\r\n";
    const QByteArray fullReply = replyOfSize(SmtpReplyParser::MaxReplySize);
    const QByteArray overfullReply = replyOfSize(SmtpReplyParser::MaxReplySize + 1);
    return {
        // What the test mail server answers.
        {"greeting", "220 localhost Python SMTP 1.4.3\r\n", Status::Complete, 220, {"localhost Python SMTP 1.4.3"}},
        {"multi-line EHLO", ehlo, Status::Complete, 250,
         {"localhost", "SIZE 33554432", "8BITMIME", "AUTH LOGIN PLAIN", "HELP"}},
        {"refusal", "535 5.7.8 Authentication credentials invalid\r\n", Status::Complete, 535,
         {"5.7.8 Authentication credentials invalid"}},
        // Shapes the protocol allows.
        {"bare code", "250\r\n", Status::Complete, 250, {""}},
        {"empty continuation", "250-\r\n250 x\r\n", Status::Complete, 250, {"", "x"}},
        {"lowest code", "200 a\r\n", Status::Complete, 200, {"a"}},
        {"highest code", "599 a\r\n", Status::Complete, 599, {"a"}},
        {"longest line", longest, Status::Complete, 250, {repeated('a', max - 6)}},
        {"largest reply", fullReply, Status::Complete, 250, linesOf(fullReply)},
        // Not finished yet.
        {"nothing", "", Status::NeedMore, 0, {}},
        {"missing CR LF", "250 OK", Status::NeedMore, 0, {}},
        {"missing LF", "250 OK\r", Status::NeedMore, 0, {}},
        {"no last line", "250-a\r\n250-b\r\n", Status::NeedMore, 0, {}},
        // Broken.
        {"bare line feed", "250 OK\n", Status::Malformed, 0, {}},
        {"bare line feed in a multi-line reply", "250-a\n250 b\r\n", Status::Malformed, 0, {}},
        {"carriage return inside a line", "250 O\rK\r\n", Status::Malformed, 0, {}},
        {"letter in the code", "25O OK\r\n", Status::Malformed, 0, {}},
        {"sign before the code", "+50 OK\r\n", Status::Malformed, 0, {}},
        {"space before the code", " 250 OK\r\n", Status::Malformed, 0, {}},
        {"short line", "25\r\n", Status::Malformed, 0, {}},
        {"empty line", "\r\n", Status::Malformed, 0, {}},
        {"four digits", "2500 OK\r\n", Status::Malformed, 0, {}},
        {"other separator", "250+OK\r\n", Status::Malformed, 0, {}},
        {"code below range", "199 x\r\n", Status::Malformed, 0, {}},
        {"code above range", "600 x\r\n", Status::Malformed, 0, {}},
        {"mixed codes", "250-a\r\n251 b\r\n", Status::Malformed, 0, {}},
        {"mixed codes, continuation", "250-a\r\n550-b\r\n250 c\r\n", Status::Malformed, 0, {}},
        {"non-digit code on a later line", "250-a\r\n25x b\r\n", Status::Malformed, 0, {}},
        {"overlong line", tooLong, Status::Malformed, 0, {}},
        {"overlong line without its end", "250 " + repeated('a', max), Status::Malformed, 0, {}},
        {"overlong reply", overfullReply, Status::Malformed, 0, {}},
        {"overlong reply without its end", fullReply.left(fullReply.size() - 2) + "xx", Status::Malformed, 0, {}},
    };
}

struct Outcome
{
    Status status = Status::NeedMore;
    int code = 0;
    QList<QByteArray> lines;
};

// Feeds the bytes in the given pieces and takes the reply when whole.
Outcome read(const QByteArray& bytes, const std::vector<int>& cuts)
{
    SmtpReplyParser parser;
    int from = 0;
    Status status = Status::NeedMore;
    for (int cut : cuts) {
        status = parser.feed(bytes.mid(from, cut - from));
        from = cut;
        // Nothing is decided before its bytes are all there, but a fault is
        // decided at once.
        if (status != Status::NeedMore && from < bytes.size())
            break;
    }
    if (from < bytes.size() && status == Status::NeedMore)
        status = parser.feed(bytes.mid(from));
    Outcome outcome;
    outcome.status = status;
    if (status == Status::Complete) {
        const SmtpReply reply = parser.takeReply();
        outcome.code = reply.code;
        outcome.lines = reply.lines;
    }
    return outcome;
}

void expectOutcome(const Case& c, const Outcome& got, const std::string& how)
{
    ASSERT_EQ(int(got.status), int(c.status)) << c.name << ", " << how;
    if (c.status == Status::Complete) {
        EXPECT_EQ(got.code, c.code) << c.name << ", " << how;
        EXPECT_EQ(got.lines, c.lines) << c.name << ", " << how;
    }
}

} // namespace

TEST(SmtpReplyParser, EveryCaseReadsAlikeWholeByteByByteAndCutAnywhere)
{
    ASSERT_EQ(replyOfSize(SmtpReplyParser::MaxReplySize).size(), SmtpReplyParser::MaxReplySize);
    ASSERT_EQ(replyOfSize(SmtpReplyParser::MaxReplySize + 1).size(), SmtpReplyParser::MaxReplySize + 1);
    for (const Case& c : cases()) {
        expectOutcome(c, read(c.bytes, {}), "whole");
        std::vector<int> everyByte;
        for (int i = 1; i <= c.bytes.size(); ++i)
            everyByte.push_back(i);
        expectOutcome(c, read(c.bytes, everyByte), "byte by byte");
        // Two reads cut at every place (the short cases; the long ones at a
        // few places around their lines' ends).
        std::vector<int> places;
        if (c.bytes.size() <= 2 * SmtpReplyParser::MaxLineLength) {
            for (int i = 0; i <= c.bytes.size(); ++i)
                places.push_back(i);
        } else {
            for (int i : {1, 99, 100, 101, c.bytes.size() / 2, c.bytes.size() - 2, c.bytes.size() - 1})
                places.push_back(i);
        }
        for (int at : places)
            expectOutcome(c, read(c.bytes, {at}), "cut at " + std::to_string(at));
    }
}

TEST(SmtpReplyParser, AnEndlessLineOrReplyIsRefusedAsSoonAsItPassesItsBound)
{
    {
        // The longest line's bytes but its line end wait for more; one more
        // byte of text is refused without waiting for a line end.
        SmtpReplyParser parser;
        const QByteArray head = "250 " + repeated('z', SmtpReplyParser::MaxLineLength - 2 - 4);
        ASSERT_EQ(parser.feed(head), Status::NeedMore);
        ASSERT_EQ(parser.feed("\r"), Status::NeedMore);
        SmtpReplyParser longer;
        ASSERT_EQ(longer.feed(head), Status::NeedMore);
        EXPECT_EQ(longer.feed("z"), Status::Malformed);
        EXPECT_FALSE(longer.error().isEmpty());
    }
    {
        // A server sending continuation lines without end: refused once the
        // bytes of the reply pass its bound, never later.
        SmtpReplyParser parser;
        const QByteArray line = "250-" + repeated('c', 90) + "\r\n";
        int sent = 0;
        Status status = Status::NeedMore;
        while (status == Status::NeedMore && sent <= 2 * SmtpReplyParser::MaxReplySize) {
            status = parser.feed(line);
            sent += line.size();
        }
        EXPECT_EQ(status, Status::Malformed);
        EXPECT_GT(sent, SmtpReplyParser::MaxReplySize);
        EXPECT_LE(sent, SmtpReplyParser::MaxReplySize + line.size());
    }
}

TEST(SmtpReplyParser, BytesAfterAReplyWaitForTheNextAndAFaultStays)
{
    SmtpReplyParser parser;
    // Two replies and the start of a third in one read.
    ASSERT_EQ(parser.feed("250 OK\r\n354 End data with <CR><LF>.<CR><LF>\r\n221-By"), Status::Complete);
    SmtpReply first = parser.takeReply();
    EXPECT_EQ(first.code, 250);
    EXPECT_EQ(first.lines, QList<QByteArray>{"OK"});
    ASSERT_EQ(parser.status(), Status::Complete);
    SmtpReply second = parser.takeReply();
    EXPECT_EQ(second.code, 354);
    EXPECT_EQ(second.text(), QStringLiteral("354 End data with <CR><LF>.<CR><LF>"));
    EXPECT_EQ(parser.status(), Status::NeedMore);
    EXPECT_EQ(parser.takeReply().code, 0) << "no reply is whole yet";
    ASSERT_EQ(parser.feed("e\r\n221 Bye\r\n"), Status::Complete);
    EXPECT_EQ(parser.takeReply().lines, (QList<QByteArray>{"Bye", "Bye"}));

    // A good reply followed by garbage: the reply is read, then the
    // connection is of no more use, whatever follows.
    ASSERT_EQ(parser.feed("235 2.7.0 Authentication successful\r\nxyz\r\n"), Status::Complete);
    EXPECT_EQ(parser.takeReply().code, 235);
    EXPECT_EQ(parser.status(), Status::Malformed);
    EXPECT_EQ(parser.feed("250 OK\r\n"), Status::Malformed);
    EXPECT_EQ(parser.takeReply().code, 0);
}

TEST(SmtpReplyParser, TheLoggedTextHidesControlCharacters)
{
    SmtpReplyParser parser;
    const char bytes[] = "550-first\r\n550 a\x1b[2Jb\tc\x7f\0d\r\n";
    ASSERT_EQ(parser.feed(QByteArray(bytes, int(sizeof bytes) - 1)), Status::Complete);
    const SmtpReply reply = parser.takeReply();
    EXPECT_EQ(reply.text(), QStringLiteral("550 a?[2Jb?c??d"));
    EXPECT_EQ(reply.lines.first(), QByteArray("first"));
}
