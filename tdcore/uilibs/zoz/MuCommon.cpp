#include "zoz/MuCommon.h"

namespace zoz {

MuCommon::~MuCommon() = default;

}  // namespace zoz
