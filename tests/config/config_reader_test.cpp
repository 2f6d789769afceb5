#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "config/settings.h"
#include "support/run_program.h"

namespace {

using testing_support::TempDir;

// Every field of the record as text, so one comparison shows any field that changed.
std::string dump(const Settings& s) {
    std::string out;
    auto integer = [&](const char* name, int16_t v) { out += std::string(name) + "=" + std::to_string(v) + "\n"; };
    auto real = [&](const char* name, double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%a", v);
        out += std::string(name) + "=" + text + "\n";
    };
    auto text = [&](const char* name, const char* v) {
        out += std::string(name) + "=\"";
        for (const char* p = v; *p; ++p) {
            if (*p == '\r') out += "\\r";
            else if (*p == '\n') out += "\\n";
            else out += *p;
        }
        out += "\"\n";
    };
    integer("mouse", s.mouse); integer("pontilhado", s.pontilhado); integer("x_subdiv", s.x_subdiv);
    integer("xcor", s.xcor);
    real("uminf", s.uminf); real("umaxf", s.umaxf); real("vminf", s.vminf); real("vmaxf", s.vmaxf);
    real("uming", s.uming); real("umaxg", s.umaxg); real("vming", s.vming); real("vmaxg", s.vmaxg);
    integer("eixos", s.eixos); integer("tam_eixos", s.tam_eixos); integer("cor_eixos", s.cor_eixos);
    integer("cor_graf1", s.cor_graf1); integer("graf_x", s.graf_x); integer("cor_graf2", s.cor_graf2);
    integer("cor_fundo", s.cor_fundo); integer("cor_inter", s.cor_inter);
    integer("nuf", s.nuf); integer("nug", s.nug); integer("nvf", s.nvf); integer("nvg", s.nvg);
    integer("xcentro", s.xcentro); integer("ycentro", s.ycentro);
    integer("a_domf", s.a_domf); integer("b_domf", s.b_domf); integer("c_domf", s.c_domf);
    integer("d_domf", s.d_domf); integer("cor_domf", s.cor_domf); integer("cor_moldf", s.cor_moldf);
    integer("a_domg", s.a_domg); integer("b_domg", s.b_domg); integer("c_domg", s.c_domg);
    integer("d_domg", s.d_domg); integer("cor_domg", s.cor_domg); integer("cor_moldg", s.cor_moldg);
    integer("tam", s.tam); integer("corx3d", s.corx3d);
    text("subdiv_file", s.subdiv_file);
    real("fi", s.fi); real("teta", s.teta);
    text("mens_dom_f", s.mens_dom_f); text("mens_dom_g", s.mens_dom_g);
    return out;
}

void set_text(char (&field)[kTextFieldSize], const char* value) {
    std::snprintf(field, kTextFieldSize, "%s", value);
}

class ConfigReader : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }
    void TearDown() override { settings = Settings{}; }

    // Parses one line (copied into a 200-byte buffer, as the reader holds it).
    static int16_t parse(const std::string& line) {
        char buffer[200] = {};
        std::snprintf(buffer, sizeof buffer, "%s", line.c_str());
        return parse_config_line(buffer);
    }
};

struct LineCase {
    const char* line;
    std::function<void(Settings&)> change;  // what the line does to the defaults
};

TEST_F(ConfigReader, EachLineChangesExactlyWhatItNames) {
    auto none = [](Settings&) {};
    const LineCase cases[] = {
        {"tam_eixos=6\r\n", [](Settings& s) { s.tam_eixos = 6; }},
        {"tam=40\r\n", [](Settings& s) { s.tam = 40; }},
        {"TAM=40\n", [](Settings& s) { s.tam = 40; }},
        {"Tam=40", [](Settings& s) { s.tam = 40; }},
        {"tamanho=25\n", [](Settings& s) { s.tam = 25; }},
        {"fim=2\n", [](Settings& s) { s.fi = 2.0; }},
        {"pontilhaXYZ=N\n", [](Settings& s) { s.pontilhado = 0; }},
        {"pontil=N\n", none},
        {"x centro = 300\r\n", [](Settings& s) { s.xcentro = 300; }},
        {"xcentro=3 00\r\n", [](Settings& s) { s.xcentro = 300; }},
        {"\txcentro\t=\t3\t00\r\n", [](Settings& s) { s.xcentro = 300; }},
        {"tam=40 ;scale 50\r\n", [](Settings& s) { s.tam = 40; }},
        {"tam=40;nuf=5\r\n", [](Settings& s) { s.tam = 40; }},
        {";tam=40\r\n", none},
        {"     ;tam=40\r\n", none},
        {"%tam=40\r\n", none},
        {".tam=40\r\n", none},
        {"  .tam=40\r\n", none},          // blanks go first, then the "." counts
        {"tam\r\n", none},                // no "="
        {"=40\r\n", none},                // begins with "="
        {"\r\n", none},
        {"", none},
        {"ta=40\r\n", none},              // shorter than the compare length
        {"escala=40\r\n", none},          // no such key
        {"tam=\r\n", [](Settings& s) { s.tam = 0; }},
        {"tam=", [](Settings& s) { s.tam = 0; }},
        {"mouse=\r\n", none},
        {"mouse=", none},
        {"mouse=sim\r\n", [](Settings& s) { s.mouse = 1; }},
        {"mouse=Nao\r\n", [](Settings& s) { s.mouse = 0; }},
        {"mouse=n\r\n", [](Settings& s) { s.mouse = 0; }},
        {"mouse=0\r\n", [](Settings& s) { s.mouse = 0; }},
        {"mouse=yes\r\n", none},
        {"mouse=true\r\n", none},
        {"mouse=2\r\n", none},
        {"eixos=S\r\n", [](Settings& s) { s.eixos = 1; }},
        {"eixos=s\n", [](Settings& s) { s.eixos = 1; }},
        {"eixos=1", [](Settings& s) { s.eixos = 1; }},
        {"x_subdiv=Sim\r\n", [](Settings& s) { s.x_subdiv = 1; }},
        {"graf_x=N\r\n", [](Settings& s) { s.graf_x = 0; }},
        {"xcentro=32768\r\n", [](Settings& s) { s.xcentro = -32768; }},
        {"xcentro=65536\r\n", [](Settings& s) { s.xcentro = 0; }},
        {"xcentro=65837\r\n", [](Settings& s) { s.xcentro = 301; }},
        {"xcentro=-32769\r\n", [](Settings& s) { s.xcentro = 32767; }},
        {"xcentro=+319\r\n", [](Settings& s) { s.xcentro = 319; }},
        {"nuf=-5\r\n", [](Settings& s) { s.nuf = -5; }},
        {"tam=3.9\r\n", [](Settings& s) { s.tam = 3; }},
        {"tam=4x\r\n", [](Settings& s) { s.tam = 4; }},
        {"tam=x4\r\n", [](Settings& s) { s.tam = 0; }},
        {"tam=-\r\n", [](Settings& s) { s.tam = 0; }},
        {"tam=+-4\r\n", [](Settings& s) { s.tam = 0; }},
        {"tam=0x10\r\n", [](Settings& s) { s.tam = 0; }},
        {"tam=\v\f12\r\n", [](Settings& s) { s.tam = 12; }},   // other white space is skipped
        // The low 16 bits of a value far beyond any machine integer:
        // 10^30 = 2^30 * 5^30, so its low 16 bits are 0.
        {"tam=1000000000000000000000000000000\r\n", [](Settings& s) { s.tam = 0; }},
        // 2^64 + 7 = 18446744073709551623: low 16 bits are 7.
        {"tam=18446744073709551623\r\n", [](Settings& s) { s.tam = 7; }},
        {"fi=0.5\r\n", [](Settings& s) { s.fi = 0.5; }},
        {"fi=-.25\r\n", [](Settings& s) { s.fi = -0.25; }},
        {"fi=3.\r\n", [](Settings& s) { s.fi = 3.0; }},
        {"fi=1e2\r\n", [](Settings& s) { s.fi = 100.0; }},
        {"fi=1.5E-1\r\n", [](Settings& s) { s.fi = 0.15; }},
        {"fi=2e+1\r\n", [](Settings& s) { s.fi = 20.0; }},
        {"fi=2e\r\n", [](Settings& s) { s.fi = 2.0; }},       // an exponent without digits is not read
        {"fi=2e+\r\n", [](Settings& s) { s.fi = 2.0; }},
        {"fi=2.5x\r\n", [](Settings& s) { s.fi = 2.5; }},
        {"fi=x\r\n", [](Settings& s) { s.fi = 0.0; }},
        {"fi=.\r\n", [](Settings& s) { s.fi = 0.0; }},
        {"fi=\r\n", [](Settings& s) { s.fi = 0.0; }},
        {"fi=inf\r\n", [](Settings& s) { s.fi = 0.0; }},      // no infinities
        {"fi=-infinity\r\n", [](Settings& s) { s.fi = 0.0; }},
        {"fi=nan\r\n", [](Settings& s) { s.fi = 0.0; }},      // no NaN
        {"fi=NAN(1)\r\n", [](Settings& s) { s.fi = 0.0; }},
        {"fi=0x1p3\r\n", [](Settings& s) { s.fi = 0.0; }},    // no hexadecimal: reads the 0 only
        {"fi=0x10\r\n", [](Settings& s) { s.fi = 0.0; }},
        {"teta=-0.9\r\n", [](Settings& s) { s.teta = -0.9; }},
        {"uminf=-1\r\n", [](Settings& s) { s.uminf = -1.0; }},
        {"umaxf=1\r\n", [](Settings& s) { s.umaxf = 1.0; }},
        {"vminf=-2\r\n", [](Settings& s) { s.vminf = -2.0; }},
        {"vmaxf=2\r\n", [](Settings& s) { s.vmaxf = 2.0; }},
        {"uming=-3\r\n", [](Settings& s) { s.uming = -3.0; }},
        {"umaxg=3\r\n", [](Settings& s) { s.umaxg = 3.0; }},
        {"vming=-4\r\n", [](Settings& s) { s.vming = -4.0; }},
        {"vmaxg=4\r\n", [](Settings& s) { s.vmaxg = 4.0; }},
        {"mens_dom_f=Dominio de F\r\n", [](Settings& s) { set_text(s.mens_dom_f, "DominiodeF\r\n"); }},
        {"mens_dom_f=a=b\r\n", [](Settings& s) { set_text(s.mens_dom_f, "a=b\r\n"); }},
        {"mens_dom_g=G\n", [](Settings& s) { set_text(s.mens_dom_g, "G\n"); }},
        {"mens_dom_g=G", [](Settings& s) { set_text(s.mens_dom_g, "G"); }},
        {"mens_dom_g=\r\n", [](Settings& s) { set_text(s.mens_dom_g, "\r\n"); }},
        {"mens_dom_g=", [](Settings& s) { set_text(s.mens_dom_g, ""); }},
        {"mens_dom_f=x;y\r\n", [](Settings& s) { set_text(s.mens_dom_f, "x"); }},  // the comment took the line end
        // A caption over 29 characters is cut to its first 29.
        {"mens_dom_f=ABCDEFGHIJKLMNOPQRSTUVWXYZ012\r\n",
         [](Settings& s) { set_text(s.mens_dom_f, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012"); }},
        {"mens_dom_f=ABCDEFGHIJKLMNOPQRSTUVWXYZ01\r\n",   // 30 with the line end: the line feed is cut
         [](Settings& s) { set_text(s.mens_dom_f, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01\r"); }},
        {"mens_dom_f=ABCDEFGHIJKLMNOPQRSTUVWXYZ0\r\n",    // exactly 29: fits whole
         [](Settings& s) { set_text(s.mens_dom_f, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0\r\n"); }},
        {"d_domf=1\r\n", [](Settings& s) { s.d_domf = 1; }},
        {"c_domf=2\r\n", [](Settings& s) { s.c_domf = 2; }},
        {"b_domf=3\r\n", [](Settings& s) { s.b_domf = 3; }},
        {"a_domf=4\r\n", [](Settings& s) { s.a_domf = 4; }},
        {"d_domg=5\r\n", [](Settings& s) { s.d_domg = 5; }},
        {"c_domg=6\r\n", [](Settings& s) { s.c_domg = 6; }},
        {"b_domg=7\r\n", [](Settings& s) { s.b_domg = 7; }},
        {"a_domg=8\r\n", [](Settings& s) { s.a_domg = 8; }},
        {"cor_domg=9\r\n", [](Settings& s) { s.cor_domg = 9; }},
        {"cor_domf=10\r\n", [](Settings& s) { s.cor_domf = 10; }},
        {"cor_moldg=11\r\n", [](Settings& s) { s.cor_moldg = 11; }},
        {"cor_moldf=12\r\n", [](Settings& s) { s.cor_moldf = 12; }},
        {"cor_inter=13\r\n", [](Settings& s) { s.cor_inter = 13; }},
        {"cor_eixos=1\r\n", [](Settings& s) { s.cor_eixos = 1; }},
        {"cor_graf1=2\r\n", [](Settings& s) { s.cor_graf1 = 2; }},
        {"cor_graf2=5\r\n", [](Settings& s) { s.cor_graf2 = 5; }},
        {"cor_fundo=1\r\n", [](Settings& s) { s.cor_fundo = 1; }},
        {"nuf=7\r\n", [](Settings& s) { s.nuf = 7; }},
        {"nug=8\r\n", [](Settings& s) { s.nug = 8; }},
        {"nvf=9\r\n", [](Settings& s) { s.nvf = 9; }},
        {"nvg=10\r\n", [](Settings& s) { s.nvg = 10; }},
        {"corx3d=6\r\n", [](Settings& s) { s.corx3d = 6; }},
        {"xcor=7\r\n", [](Settings& s) { s.xcor = 7; }},
        {"ycentro=100\r\n", [](Settings& s) { s.ycentro = 100; }},
        {"COR_FUNDO=2\r\n", [](Settings& s) { s.cor_fundo = 2; }},
        {"cor_fundos=3\r\n", [](Settings& s) { s.cor_fundo = 3; }},
        {"subdiv_file=x.txt\r\n", none},  // no key changes the subdivision file name
        {"subdiv=x.txt\r\n", none},
        // Blanks do not count towards the limit: they are gone before it is checked.
        {"tam = 40                                                                       \r\n",
         [](Settings& s) { s.tam = 40; }},
    };
    for (const auto& c : cases) {
        settings = Settings{};
        Settings expected{};
        c.change(expected);
        EXPECT_EQ(parse(c.line), 1) << c.line;
        EXPECT_EQ(dump(settings), dump(expected)) << "line: \"" << c.line << '"';
    }
}

TEST_F(ConfigReader, CleanedLineOver79CharactersIsSkipped) {
    // "tam=" + zeros + "40" + CR LF, built to a cleaned length of exactly n.
    auto line_of_length = [](size_t n) { return "tam=" + std::string(n - 8, '0') + "40\r\n"; };
    ASSERT_EQ(line_of_length(79).size(), 79u);
    parse(line_of_length(79));
    EXPECT_EQ(settings.tam, 40);
    settings = Settings{};
    parse(line_of_length(80));
    EXPECT_EQ(settings.tam, 30);
    // A caption line over 79 characters is skipped too, not cut.
    parse("mens_dom_g=" + std::string(70, 'x') + "\r\n");
    EXPECT_STREQ(settings.mens_dom_g, "Dominio_de_G");
    // Blanks and comments do not count: they are gone before the length is checked.
    parse("tam = 41" + std::string(150, ' ') + ";" + std::string(30, 'c') + "\r\n");
    EXPECT_EQ(settings.tam, 41);
}

TEST_F(ConfigReader, LineIsCleanedInPlace) {
    char line[200] = "x centro\t= 300 ; a comment\r\n";
    parse_config_line(line);
    EXPECT_STREQ(line, "xcentro=300");
    char whole[200] = ";tam = 40\r\n";
    parse_config_line(whole);
    EXPECT_STREQ(whole, ";tam=40\r\n");  // a ";" at position 0 leaves the line whole
}

TEST_F(ConfigReader, TamEixosNeverReachesTam) {
    parse("tam_eixos=6\r\n");
    parse("TAM_EIXOS=7\r\n");
    EXPECT_EQ(settings.tam_eixos, 7);
    EXPECT_EQ(settings.tam, 30);
}

// Reads a configuration file with exactly these bytes.
class ConfigFile : public ConfigReader {
protected:
    int16_t read(const std::string& content) {
        return read_config_file(dir.write("test.cfg", content).c_str());
    }
    TempDir dir;
};

TEST_F(ConfigFile, MissingFileChangesNothingAndReturnsZero) {
    settings.tam = 55;
    EXPECT_EQ(read_config_file(dir.file("absent.cfg").c_str()), 0);
    EXPECT_EQ(settings.tam, 55);
    Settings expected{};
    expected.tam = 55;
    EXPECT_EQ(dump(settings), dump(expected));
}

TEST_F(ConfigFile, EmptyFileIsReadToItsEnd) {
    EXPECT_EQ(read(""), 1);
    EXPECT_EQ(dump(settings), dump(Settings{}));
}

TEST_F(ConfigFile, LinesApplyInOrderAndTheLaterKeyWins) {
    EXPECT_EQ(read("tam=40\r\nnuf=5\r\ntam=50\r\n; tam=60\r\n"), 1);
    EXPECT_EQ(settings.tam, 50);
    EXPECT_EQ(settings.nuf, 5);
}

TEST_F(ConfigFile, CaptionsKeepTheirLineEndsAsStored) {
    read("mens_dom_f=Meu_F\r\nmens_dom_g=Meu_G\n");
    EXPECT_STREQ(settings.mens_dom_f, "Meu_F\r\n");
    EXPECT_STREQ(settings.mens_dom_g, "Meu_G\n");
}

TEST_F(ConfigFile, LastLineWithoutLineEndIsApplied) {
    read("tam=40\r\nmens_dom_g=Fim");
    EXPECT_EQ(settings.tam, 40);
    EXPECT_STREQ(settings.mens_dom_g, "Fim");
    read("xcentro=10");
    EXPECT_EQ(settings.xcentro, 10);
}

TEST_F(ConfigFile, LongLineIsReadIn199CharacterParts) {
    // tam=40, 193 blanks, then nuf=5: the first read ends after 199 characters
    // and the rest is parsed as a line of its own.
    const std::string line = "tam=40" + std::string(193, ' ') + "nuf=5\r\n";
    ASSERT_EQ(line.size(), 206u);
    read(line + "nvf=9\r\n");
    EXPECT_EQ(settings.tam, 40);
    EXPECT_EQ(settings.nuf, 5);
    EXPECT_EQ(settings.nvf, 9);
}

TEST_F(ConfigFile, SplitAtTheBoundaryAffectsOnlyTheCutLine) {
    // The value's digits are cut at character 199: "tam=" + 194 blanks + "4"
    // is the first part; "0\r\n" becomes a line of its own with no effect.
    const std::string line = "tam=" + std::string(194, ' ') + "40\r\n";
    read(line + "nuf=5\r\n");
    EXPECT_EQ(settings.tam, 4);
    EXPECT_EQ(settings.nuf, 5);
}

TEST_F(ConfigFile, VeryLongLinesNeverSpillIntoSettings) {
    // A 10000-character caption line and a 5000-digit number.
    const std::string caption = "mens_dom_f=" + std::string(10000, 'Q') + "\r\n";
    const std::string number = "tam=" + std::string(5000, '9') + "\r\n";
    EXPECT_EQ(read(caption + number + "nuf=5\r\n"), 1);
    EXPECT_STREQ(settings.mens_dom_f, "Dominio_de_F");  // the first part's cleaned line is over 79
    EXPECT_EQ(settings.tam, 30);
    EXPECT_EQ(settings.nuf, 5);
}

TEST_F(ConfigFile, BinaryModeDeliversBareAndDosLineEnds) {
    read("mens_dom_f=A\rmens_dom_g=B\n");
    // A lone carriage return ends no line: the whole text is one line, and its value keeps the rest.
    EXPECT_STREQ(settings.mens_dom_f, "A\rmens_dom_g=B\n");
    EXPECT_STREQ(settings.mens_dom_g, "Dominio_de_G");
}

TEST_F(ConfigFile, EmbeddedZeroByteEndsThatLinesText) {
    const std::string content = std::string("tam=4\0" "9\r\n", 9) + "nuf=5\r\n";
    read(content);
    EXPECT_EQ(settings.tam, 4);
    EXPECT_EQ(settings.nuf, 5);
}

TEST_F(ConfigFile, ExampleConfigurationOfTheDefaults) {
    read("; Encontro\r\n"
         "xcentro = 319   ; middle of the screen\r\n"
         "ycentro = 239\r\n"
         "eixos = Sim\r\n"
         "pontilhado = Nao\r\n"
         "mens_dom_f = Dominio_de_F\r\n"
         "\r\n"
         "% old line\r\n"
         "fi = -0.7\r\n");
    Settings expected{};
    expected.xcentro = 319;
    expected.eixos = 1;
    expected.pontilhado = 0;
    set_text(expected.mens_dom_f, "Dominio_de_F\r\n");
    expected.fi = -0.7;
    EXPECT_EQ(dump(settings), dump(expected));
}

}  // namespace

namespace {

// The length of the longest beginning of text that has the number form
// [+-]? (digit+ .? digit* | . digit+) ([eE] [+-]? digit+)?; 0 when none has.
size_t number_form_length(const std::string& text) {
    const auto digits_from = [&text](size_t at) {
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at;
    };
    size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
    const size_t whole_end = digits_from(at);
    if (whole_end > at) {
        at = whole_end;
        if (at < text.size() && text[at] == '.') at = digits_from(at + 1);
    } else if (at < text.size() && text[at] == '.' && digits_from(at + 1) > at + 1) {
        at = digits_from(at + 1);
    } else {
        return 0;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const size_t exponent_end = digits_from(exponent);
        if (exponent_end > exponent) at = exponent_end;
    }
    return at;
}

// Every combination of the parts of the number form, followed by a character
// that may or may not continue it: the value read is the standard conversion
// of the longest beginning of the value that has the number form.
TEST_F(ConfigReader, RealValuesReadExactlyTheNumberForm) {
    const char* signs[] = {"", "+", "-"};
    const char* wholes[] = {"", "0", "7", "123", "00042"};
    const char* points[] = {"", "."};
    const char* fractions[] = {"", "5", "0625", "333333333333333333333"};
    const char* exponents[] = {"", "e", "E", "e3", "E-2", "e+12", "e-", "e+", "e400", "e-400"};
    const char* enders[] = {"", "\r\n", "x", ".", "e5", "5", "-"};
    for (const char* sign : signs)
        for (const char* whole : wholes)
            for (const char* point : points)
                for (const char* fraction : fractions)
                    for (const char* exponent : exponents)
                        for (const char* ender : enders) {
                            const std::string text =
                                std::string(sign) + whole + point + fraction + exponent + ender;
                            const size_t length = number_form_length(text);
                            const double expected =
                                length > 0 ? std::strtod(text.substr(0, length).c_str(), nullptr) : 0.0;
                            settings = Settings{};
                            parse("fi=" + text);
                            ASSERT_EQ(settings.fi, expected) << "fi=" << text;
                        }
}

}  // namespace

namespace {

// The shipped example configuration means what its comments say: the built-in
// values, with the axes and the subdivision marks switched on.
TEST_F(ConfigReader, ExampleConfigurationFileSetsWhatItDescribes) {
    ASSERT_EQ(read_config_file(ENCONTRO_SOURCE_DIR "/examples/encontro.cfg"), 1);
    Settings expected{};
    expected.eixos = 1;
    expected.x_subdiv = 1;
    set_text(expected.mens_dom_f, "Dominio_de_F\n");
    set_text(expected.mens_dom_g, "Dominio_de_G\n");
    EXPECT_EQ(dump(settings), dump(expected));
}

}  // namespace
