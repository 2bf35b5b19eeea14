#include <sys/types.h>
#include "core/Ok.h"
