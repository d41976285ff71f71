/*
 * Turns the KESTRO_VERSION constant into a std::string for each caller.
 */
#include "platform/Version.h"

namespace platform {

std::string programVersion()
{
    return KESTRO_VERSION;
}

}  // namespace platform
