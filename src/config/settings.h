// The one settings record: every adjustable value of the program, named by
// the configuration key that sets it, holding its default from program start.
#pragma once
#include <cstdint>
#include <numbers>

constexpr int kTextFieldSize = 30;  // a text setting holds at most 29 characters

struct Settings {
    int16_t mouse = 1;        // explore the domain windows with the mouse at the end
    int16_t pontilhado = 1;   // dotted wire-frames
    int16_t x_subdiv = 0;     // read and mark the subdivision file
    int16_t xcor = 8;         // colour of subdivision cell marks
    double uminf = -std::numbers::pi;  // F's parameter domain
    double umaxf = std::numbers::pi;
    double vminf = -std::numbers::pi;
    double vmaxf = std::numbers::pi;
    double uming = -6.0;      // G's parameter domain
    double umaxg = 6.0;
    double vming = -6.0;
    double vmaxg = 6.0;
    int16_t eixos = 0;        // draw the coordinate axes
    int16_t tam_eixos = 4;    // axis length in 3D units
    int16_t cor_eixos = 8;    // axis and label colour
    int16_t cor_graf1 = 3;    // F's wire-frame colour
    int16_t graf_x = 1;       // intersection points as 2x2 blocks (else one pixel)
    int16_t cor_graf2 = 4;    // G's wire-frame colour
    int16_t cor_fundo = 0;    // background colour
    int16_t cor_inter = 14;   // intersection point colour in the 3D view
    int16_t nuf = 70;         // grid steps of F's wire-frame along u
    int16_t nug = 20;         // grid steps of G's wire-frame along u
    int16_t nvf = 15;         // grid steps of F's wire-frame along v
    int16_t nvg = 20;         // grid steps of G's wire-frame along v
    int16_t xcentro = 399;    // screen position of the 3D origin
    int16_t ycentro = 239;
    int16_t a_domf = 5;       // F's domain window (left, top, right, bottom)
    int16_t b_domf = 10;
    int16_t c_domf = 155;
    int16_t d_domf = 160;
    int16_t cor_domf = 3;     // F's domain points, caption and read-out
    int16_t cor_moldf = 8;    // F's domain frame and zero lines
    int16_t a_domg = 5;       // G's domain window
    int16_t b_domg = 250;
    int16_t c_domg = 155;
    int16_t d_domg = 400;
    int16_t cor_domg = 4;     // G's domain points, caption and read-out
    int16_t cor_moldg = 8;    // G's domain frame and zero lines
    int16_t tam = 30;         // pixels per unit of the 3D view
    int16_t corx3d = 15;      // colour of the click marker
    char subdiv_file[kTextFieldSize] = "subdiv.txt";  // no key changes it
    double fi = -0.8;         // view tilt, radians
    double teta = -0.9;       // view turn about z, radians
    char mens_dom_f[kTextFieldSize] = "Dominio_de_F";  // captions; '_' shows as a blank
    char mens_dom_g[kTextFieldSize] = "Dominio_de_G";
};

extern Settings settings;
