/*
 * Gives the program's shared settings record its storage.
 */
#include "config/settings.h"

// Constant-initialized, so the defaults stand before any dynamic initialization runs.
Settings settings;
