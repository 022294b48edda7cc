/*
 * Gives the current time exactly as Clock::now() reports it.
 */
#include "ZKDate.h"

#include "Clock.h"

double ZKDate::date() {
    return Clock::now();
}
