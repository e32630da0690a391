// The settings file: values read, malformed ones reported and left out, and
// the configured proxy handed to the web layer unless the environment has one.

#include "app/configuration.h"
#include "tests/support/temp_dir.h"
#include "view/paths.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::string_literals;

namespace zv {
namespace {

struct PauseCase
{
    const char* name;
    const char* text;
    std::optional<PauseRange> expected;
};

// Shown for a failing case instead of its bytes.
void PrintTo(const PauseCase& c, std::ostream* os)
{
    *os << c.name;
}

class PauseRangeTest : public ::testing::TestWithParam<PauseCase>
{
};

TEST_P(PauseRangeTest, Parses)
{
    EXPECT_EQ(parsePauseRange(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PauseRangeTest,
    ::testing::Values(PauseCase {"range", "2-6", PauseRange {2, 6}}, PauseCase {"fixed", "3", PauseRange {3, 3}},
                      PauseCase {"off", "0", PauseRange {0, 0}}, PauseCase {"from_zero", "0-5", PauseRange {0, 5}},
                      PauseCase {"longest", "3600", PauseRange {3600, 3600}},
                      PauseCase {"too_long", "3601", std::nullopt}, PauseCase {"reversed", "6-2", std::nullopt},
                      PauseCase {"empty", "", std::nullopt}, PauseCase {"open_end", "2-", std::nullopt},
                      PauseCase {"open_start", "-6", std::nullopt}, PauseCase {"negative", "-1", std::nullopt},
                      PauseCase {"fraction", "1.5", std::nullopt}, PauseCase {"two_dashes", "1-2-3", std::nullopt},
                      PauseCase {"spaces", " 2-6", std::nullopt}, PauseCase {"word", "off", std::nullopt},
                      PauseCase {"many_digits", "000000002", std::nullopt}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ProxyAddressTest, AcceptsHostPortAndRefusesEverythingElse)
{
    for (const char* good : {"127.0.0.1:8080", "proxy.example.cn:3128", "localhost:1", "[::1]:8080", "a-b.c:65535"})
        EXPECT_TRUE(isProxyAddress(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "proxy", "proxy:", ":8080", "proxy:0", "proxy:65536", "proxy:80x", "http://proxy:80",
                            "pro xy:80", "proxy.:80", "-proxy:80", "[::1:80", "[zz]:80", "代理.cn:80", "proxy:123456"})
        EXPECT_FALSE(isProxyAddress(QString::fromUtf8(bad))) << bad;
}

class ConfigurationTest : public ::testing::Test
{
protected:
    Configuration read(const std::string& content)
    {
        return readConfiguration(QString::fromStdString(dir.writeFile("zeravudez.conf", content)));
    }

    test::TempDir dir;
};

TEST_F(ConfigurationTest, ReadsTheProxyAndThePause)
{
    const Configuration c = read("proxy=127.0.0.1:3128\npause=1-4\n");
    EXPECT_EQ(c.proxy, u"127.0.0.1:3128");
    EXPECT_EQ(c.pause, (PauseRange {1, 4}));
    EXPECT_TRUE(c.problems.isEmpty());
    EXPECT_TRUE(problemsLine(c, u"f"_s).isEmpty());
}

TEST_F(ConfigurationTest, AMissingOrEmptyFileIsAnEmptyConfiguration)
{
    for (const Configuration& c :
         {readConfiguration(QString::fromStdString(dir.filePath("none.conf"))), read(""), read("\n\n")}) {
        EXPECT_TRUE(c.proxy.isEmpty());
        EXPECT_FALSE(c.pause.has_value());
        EXPECT_TRUE(c.problems.isEmpty());
    }
}

TEST_F(ConfigurationTest, MalformedValuesAndUnknownKeysAreLeftOutAndReportedOnceEach)
{
    const Configuration c = read("proxy=nowhere\npause=2,6\nProxy=127.0.0.1:1\n[extra]\nthing=1\n");
    EXPECT_TRUE(c.proxy.isEmpty());
    EXPECT_FALSE(c.pause.has_value());
    ASSERT_EQ(c.problems.size(), 4) << c.problems.join(u'|').toStdString();
    const QString line = problemsLine(c, u"/home/u/.config/zeravudez/zeravudez.conf"_s);
    EXPECT_TRUE(line.startsWith(u"/home/u/.config/zeravudez/zeravudez.conf: ")) << line.toStdString();
    EXPECT_FALSE(line.contains(u'\n'));
    for (const char* named : {"proxy=nowhere", "pause=2,6", "Proxy", "extra/thing"})
        EXPECT_TRUE(line.contains(QString::fromUtf8(named))) << named << " in " << line.toStdString();

    // A good value beside a bad one is kept.
    const Configuration mixed = read("proxy=127.0.0.1:9\npause=soon\n");
    EXPECT_EQ(mixed.proxy, u"127.0.0.1:9");
    EXPECT_EQ(mixed.problems.size(), 1);
}

TEST_F(ConfigurationTest, TheEngineIsAProfileName)
{
    EXPECT_EQ(read("engine=example\n").engine, u"example");
    EXPECT_EQ(read("engine=网站.v2\n").engine, u"网站.v2"_s);
    for (const char* bad : {"engine=\n", "engine=../x\n", "engine=a/b\n", "engine=.hidden\n"}) {
        const Configuration c = read(bad);
        EXPECT_TRUE(c.engine.isEmpty()) << bad;
        ASSERT_EQ(c.problems.size(), 1) << bad;
        EXPECT_TRUE(c.problems.front().contains(u"is not a profile name")) << bad;
    }
}

TEST_F(ConfigurationTest, TheResultListDepthIsTenToAHundred)
{
    EXPECT_FALSE(read("proxy=127.0.0.1:9\n").serpDepth);
    EXPECT_EQ(read("serp_depth=10\n").serpDepth, 10);
    EXPECT_EQ(read("serp_depth=100\n").serpDepth, 100);
    for (const char* bad : {"serp_depth=9\n", "serp_depth=101\n", "serp_depth=-20\n", "serp_depth=20x\n",
                            "serp_depth=\n", "serp_depth=0020\n"}) {
        const Configuration c = read(bad);
        EXPECT_FALSE(c.serpDepth) << bad;
        ASSERT_EQ(c.problems.size(), 1) << bad;
        EXPECT_TRUE(c.problems.front().contains(u"serp_depth=")) << bad;
    }
}

TEST_F(ConfigurationTest, ReadsTheDigestAndMailSettings)
{
    const Configuration c = read("notify_moves=5\nmail_to=a@example.cn, b@example.cn\nmail_from=c@example.cn\n"
                                 "smtp_url=smtps://mail.example.cn:465\nsmtp_user=owner\nsmtp_password_file=pw\n");
    EXPECT_TRUE(c.problems.isEmpty()) << c.problems.join(u'|').toStdString();
    EXPECT_EQ(c.notifyMoves, 5);
    EXPECT_EQ(c.mail.to, (QStringList {u"a@example.cn"_s, u"b@example.cn"_s}));
    EXPECT_EQ(c.mail.from, u"c@example.cn");
    EXPECT_EQ(c.mail.smtpUrl, u"smtps://mail.example.cn:465");
    EXPECT_EQ(c.mail.smtpUser, u"owner");
    // Relative to the settings file's folder.
    EXPECT_EQ(c.mail.smtpPasswordFile, QString::fromStdString(dir.filePath("pw")));
    EXPECT_EQ(read("").notifyMoves, 3);
    EXPECT_EQ(read("smtp_url=smtp://127.0.0.1:2525/\n").mail.smtpUrl, u"smtp://127.0.0.1:2525/");
}

TEST_F(ConfigurationTest, BadDigestAndMailSettingsAreLeftOutAndNoLoginIsRepeated)
{
    for (const char* bad :
         {"notify_moves=0\n", "notify_moves=801\n", "notify_moves=three\n", "notify_moves=+3\n", "mail_to=nobody\n",
          "mail_to=a@example.cn,\n", "mail_to=a@b.cn\\r\\nBcc: x@y.cn\n", "mail_from=<a@b.cn>\n",
          "smtp_url=http://mail.example.cn\n", "smtp_url=smtp://\n", "smtp_url=smtp://mail.example.cn/x\n"}) {
        const Configuration c = read(bad);
        EXPECT_EQ(c.problems.size(), 1) << bad;
        EXPECT_EQ(c.notifyMoves, 3) << bad;
        EXPECT_TRUE(c.mail.to.isEmpty() && c.mail.from.isEmpty() && c.mail.smtpUrl.isEmpty()) << bad;
    }
    // A login written into the address, or a password as a setting, is
    // refused and never shown.
    const Configuration c = read("smtp_url=smtps://owner:s3cret@mail.example.cn\nsmtp_password=s3cret\n");
    EXPECT_TRUE(c.mail.smtpUrl.isEmpty());
    ASSERT_EQ(c.problems.size(), 2);
    EXPECT_FALSE(problemsLine(c, u"f"_s).contains(u"s3cret")) << problemsLine(c, u"f"_s).toStdString();
}

TEST_F(ConfigurationTest, AFileThatIsNotTextIsReportedNotFatal)
{
    const Configuration c = read("proxy=\xff\xfe\x00\x01:80\npause=\x80\n"s);
    EXPECT_TRUE(c.proxy.isEmpty());
    EXPECT_FALSE(c.pause.has_value());
    EXPECT_FALSE(c.problems.isEmpty());
}

TEST(ConfiguredProxyTest, GoesIntoTheEnvironmentOnlyWhenItHasNoProxyOfItsOwn)
{
    Configuration c;
    c.proxy = u"127.0.0.1:3128"_s;
    {
        test::ScopedEnv unset("ZERAVUDEZ_PROXY", nullptr);
        EXPECT_TRUE(applyConfiguredProxy(c));
        EXPECT_EQ(qEnvironmentVariable("ZERAVUDEZ_PROXY"), u"127.0.0.1:3128");
    }
    {
        test::ScopedEnv own("ZERAVUDEZ_PROXY", "10.0.0.1:8080");
        EXPECT_FALSE(applyConfiguredProxy(c));
        EXPECT_EQ(qEnvironmentVariable("ZERAVUDEZ_PROXY"), u"10.0.0.1:8080");
    }
    {
        // Set but empty: requests stay direct, as the user asked.
        test::ScopedEnv direct("ZERAVUDEZ_PROXY", "");
        EXPECT_FALSE(applyConfiguredProxy(c));
        EXPECT_TRUE(qEnvironmentVariableIsSet("ZERAVUDEZ_PROXY"));
        EXPECT_TRUE(qEnvironmentVariableIsEmpty("ZERAVUDEZ_PROXY"));
    }
    {
        test::ScopedEnv unset("ZERAVUDEZ_PROXY", nullptr);
        EXPECT_FALSE(applyConfiguredProxy(Configuration {}));
        EXPECT_FALSE(qEnvironmentVariableIsSet("ZERAVUDEZ_PROXY"));
    }
}

TEST(ConfigurationPathTest, FollowsXdgConfigHomeAndFallsBackToDotConfig)
{
    {
        test::ScopedEnv config("XDG_CONFIG_HOME", "/srv/conf");
        EXPECT_EQ(configurationPath(), u"/srv/conf/zeravudez/zeravudez.conf");
        EXPECT_EQ(engineProfileFolder(), u"/srv/conf/zeravudez/engines");
    }
    test::ScopedEnv home("HOME", "/home/someone");
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/conf"}) {
        test::ScopedEnv config("XDG_CONFIG_HOME", value);
        EXPECT_EQ(configurationPath(), u"/home/someone/.config/zeravudez/zeravudez.conf");
    }
}

} // namespace
} // namespace zv
