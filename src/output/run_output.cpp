#include "output/run_output.h"

namespace bb {

RunOutputState RunOutput;

} // namespace bb
