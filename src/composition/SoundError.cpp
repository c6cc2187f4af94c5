#include "composition/SoundError.h"

namespace nembor {

SoundError soundErrorOf(const CafFile::Error& error) {
    using C = CafFile::Error::Code;
    switch (error.code) {
    case C::noSuchFile:
        return {SoundError::Code::noSuchFile, error.message};
    case C::unsupported:
        return {SoundError::Code::readCorruptFile, error.message};
    case C::writeFailed:
        return {SoundError::Code::writeUnknown, error.message};
    case C::unreadable:
        break;
    }
    return {SoundError::Code::readUnknown, error.message};
}

} // namespace nembor
