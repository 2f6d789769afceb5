/*
 * Checks the defaults of a freshly made Settings: int16_t members through a table of member
 * pointers, reals and texts one by one.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace {

// The key only labels a failure. The field's type admits int16_t members alone, so changing a
// member's type stops the table compiling.
struct IntegerDefault {
    const char* key;
    int16_t Settings::* field;
    int16_t value;
};

// The defaults in force before the configuration file is read.
TEST(SettingsDefaults, IntegersFlagsAndColours) {
    // Nothing ties this table to the members of Settings: a new one goes unchecked until it gets a
    // row.
    const IntegerDefault cases[] = {
        {"mouse", &Settings::mouse, 1},          {"pontilhado", &Settings::pontilhado, 1},
        {"x_subdiv", &Settings::x_subdiv, 0},    {"xcor", &Settings::xcor, 8},
        {"eixos", &Settings::eixos, 0},          {"tam_eixos", &Settings::tam_eixos, 4},
        {"cor_eixos", &Settings::cor_eixos, 8},  {"cor_graf1", &Settings::cor_graf1, 3},
        {"graf_x", &Settings::graf_x, 1},        {"cor_graf2", &Settings::cor_graf2, 4},
        {"cor_fundo", &Settings::cor_fundo, 0},  {"cor_inter", &Settings::cor_inter, 14},
        {"nuf", &Settings::nuf, 70},             {"nug", &Settings::nug, 20},
        {"nvf", &Settings::nvf, 15},             {"nvg", &Settings::nvg, 20},
        {"xcentro", &Settings::xcentro, 399},    {"ycentro", &Settings::ycentro, 239},
        {"a_domf", &Settings::a_domf, 5},        {"b_domf", &Settings::b_domf, 10},
        {"c_domf", &Settings::c_domf, 155},      {"d_domf", &Settings::d_domf, 160},
        {"cor_domf", &Settings::cor_domf, 3},    {"cor_moldf", &Settings::cor_moldf, 8},
        {"a_domg", &Settings::a_domg, 5},        {"b_domg", &Settings::b_domg, 250},
        {"c_domg", &Settings::c_domg, 155},      {"d_domg", &Settings::d_domg, 400},
        {"cor_domg", &Settings::cor_domg, 4},    {"cor_moldg", &Settings::cor_moldg, 8},
        {"tam", &Settings::tam, 30},             {"corx3d", &Settings::corx3d, 15},
    };
    const Settings s{};
    // Reads as s.*(c.field). EXPECT rather than ASSERT lets the loop go on, so one run reports
    // every wrong default.
    for (const auto& c : cases) EXPECT_EQ(s.*c.field, c.value) << c.key;
}

TEST(SettingsDefaults, RealsAndTexts) {
    const Settings s{};
    // Equality is exact: a default written as 3.14159 would fail.
    EXPECT_EQ(s.uminf, -std::numbers::pi);
    EXPECT_EQ(s.umaxf, std::numbers::pi);
    EXPECT_EQ(s.vminf, -std::numbers::pi);
    EXPECT_EQ(s.vmaxf, std::numbers::pi);
    EXPECT_EQ(s.uming, -6.0);
    EXPECT_EQ(s.umaxg, 6.0);
    EXPECT_EQ(s.vming, -6.0);
    EXPECT_EQ(s.vmaxg, 6.0);
    // -0.8 has no exact binary form, so a member narrowed to float would fail here.
    EXPECT_EQ(s.fi, -0.8);
    EXPECT_EQ(s.teta, -0.9);
    EXPECT_STREQ(s.subdiv_file, "subdiv.txt");
    EXPECT_STREQ(s.mens_dom_f, "Dominio_de_F");
    EXPECT_STREQ(s.mens_dom_g, "Dominio_de_G");
    // The size counts the terminating zero: 30 bytes hold at most 29 characters, and
    // "Dominio_de_F" takes 13.
    EXPECT_EQ(sizeof s.mens_dom_f, 30u);
    EXPECT_EQ(sizeof s.mens_dom_g, 30u);
    EXPECT_EQ(sizeof s.subdiv_file, 30u);
}

}  // namespace
