// The constant-declaration file of the library mode.
#pragma once
#include <ostream>

#include "zarvo/library/type_map.h"

namespace qx::zarvo {

// One line "constant " NAME ARGS " : " TYPE " ;;\n" for every signature in
// the map, names in String order and, per name, in the order of its lists
// and lemmas. ARGS is empty without arguments, else " (" the arguments
// joined by "; " ")", each NAME BINDERS ": " TYPE, BINDERS being empty or
// "[" NAME ": " TYPE joined by "; " "]". A name containing a backslash
// followed by a blank is left out, and a name without any signature gives
// no line. Writes each line with one write; neither opens, flushes nor
// closes out.
void printConstantDecls(const constantTypeMap& map, std::ostream& out);

}  // namespace qx::zarvo
