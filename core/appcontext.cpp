#include "core/appcontext.h"
