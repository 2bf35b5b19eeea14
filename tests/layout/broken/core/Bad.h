#include <vector>
#include "core/Ok.h"
#include "match/Mode.h"
#include "platform/x/ok.h"
