/* The yardstick for reading the intersection point file: a bare loop that
   reads each line with fgets into a 200-byte buffer and scans it with sscanf
   and the data line format, and does nothing else. Prints how many lines
   converted all seven fields, so that the work cannot be left out. */
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s points-file\n", argv[0]);
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (file == NULL) {
        perror(argv[1]);
        return 1;
    }
    char line[200];
    float x, y, z, uf, vf, ug, vg;
    long complete = 0;
    double sum = 0;
    while (fgets(line, sizeof line, file) != NULL) {
        if (sscanf(line, "(%f %f %f) (%f %f) (%f %f)", &x, &y, &z, &uf, &vf, &ug, &vg) == 7) {
            ++complete;
            sum += x + y + z + uf + vf + ug + vg;
        }
    }
    fclose(file);
    printf("%ld lines of 7 fields, sum %g\n", complete, sum);
    return 0;
}
