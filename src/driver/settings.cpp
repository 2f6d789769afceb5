/*
 * Defines the single global settings object that other files read.
 */
#include "driver/settings.h"

Settings settings;
