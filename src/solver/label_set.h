// Label sets live with the syntax tree, whose queries also build them.
#pragma once
#include "syntax/label_set.h"
