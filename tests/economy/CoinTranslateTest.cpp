#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sstream>
#include <string>
#include <unistd.h>

#include "economy/CoinTranslate.h"

using Coins::CoinTranslate;

namespace {

struct CoinTextCase {
    float count;
    const char* text;
};

// Halves to even at every scale, the strict "above" thresholds, and the amounts whose
// single-precision quotient falls on the other side of a half than the exact one.
const CoinTextCase kCoinTexts[] = {
    {0.f, "0"},
    {2.5f, "2"},
    {3.5f, "4"},
    {12.5f, "12"},
    {999.4f, "999"},
    {1000.f, "1000"},
    {1000.4f, "1K"},
    {1500.f, "1.5K"},
    {12345.f, "12.3K"},
    {999999.f, "1000K"},
    {1000000.f, "1000K"},
    {1000001.f, "1M"},
    {2500000.f, "2.5M"},
    {1050000.f, "1M"},
    {1150000.f, "1.1M"},
    {1250000.f, "1.2M"},
    {1350000.f, "1.4M"},
    {5000000000.f, "5000M"},
};

}  // namespace

TEST(CoinTranslate, CompactTexts) {
    for (const CoinTextCase& c : kCoinTexts)
        EXPECT_EQ(CoinTranslate::GetTranslateCoin(c.count), c.text) << "for " << c.count;
}

namespace {

// German-style numbers for the C++ streams: "1.234,5".
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Puts a decimal-comma locale in force for C (setlocale) and C++ (std::locale::global) and puts
// the previous ones back on destruction, whatever the test's outcome. The machine may have no
// such locale installed: then one is compiled into a temporary folder with localedef. The C++
// side gets its comma from a facet, because a named C++ locale read through LOCPATH leaks
// inside the C library and would trip the leak checker.
class CommaLocale {
public:
    CommaLocale() {
        _previousC = std::setlocale(LC_ALL, nullptr);
        if (!SelectC()) {
            _folder = std::filesystem::temp_directory_path() / ("hexhive-locale-" + std::to_string(getpid()));
            std::filesystem::create_directories(_folder);
            const std::string command =
                "localedef -i de_DE -f UTF-8 '" + (_folder / "de_DE.utf8").string() + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0) {
                setenv("LOCPATH", _folder.c_str(), 1);
                SelectC();
            }
        }
        _previousCpp = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    }
    ~CommaLocale() {
        std::locale::global(_previousCpp);
        std::setlocale(LC_ALL, _previousC.c_str());
        if (!_folder.empty()) {
            unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(_folder, ignored);
        }
    }
    bool IsActive() const { return !_name.empty(); }
    const std::string& GetName() const { return _name; }

private:
    bool SelectC() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                _name = name;
                return true;
            }
        }
        return false;
    }

    std::string _previousC;
    std::locale _previousCpp;
    std::filesystem::path _folder;
    std::string _name;
};

}  // namespace

TEST(CoinTranslate, DecimalCommaLocaleStillWritesAPoint) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    {
        CommaLocale locale;
        if (!locale.IsActive()) GTEST_SKIP() << "no decimal-comma locale available or buildable";

        // The comma really is in force for both the C and the C++ writers.
        char written[16];
        std::snprintf(written, sizeof written, "%.1f", 1.5);
        ASSERT_STREQ(written, "1,5") << locale.GetName();
        std::ostringstream stream;
        stream << 1234.5;
        ASSERT_EQ(stream.str(), "1.234,5");

        EXPECT_EQ(CoinTranslate::GetTranslateCoin(1500.f), "1.5K");
        EXPECT_EQ(CoinTranslate::GetTranslateCoin(2500000.f), "2.5M");
        EXPECT_EQ(CoinTranslate::GetTranslateCoin(1234.f), "1.2K");
        EXPECT_EQ(CoinTranslate::GetTranslateCoin(999.f), "999");
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}
