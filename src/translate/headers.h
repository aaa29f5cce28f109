// Message-header declarations: the definitions each header asks for, and
// the per-file lists of the declared headers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "translate/library_objects.h"

namespace qx::tr {

// Header term and direction word, in declaration order (oldest first).
using DeclaredHeaders = std::vector<std::pair<zarvo::zarvo_term, std::string>>;

// The objects of one message-header declaration (its children), in source
// order; every header is recorded at the end of `declared`.
std::vector<zarvo::zarvo_term> headerDeclaration(LibraryObjectContext& lc, const TermList& atoms,
                                                 DeclaredHeaders& declared);

// NAME_headers and NAME_headers_no_inputs with their theorems; empties
// `declared` and hands back the instance of NAME_headers_no_inputs.
std::pair<std::vector<zarvo::zarvo_term>, zarvo::zarvo_term> headerLists(LibraryObjectContext& lc,
                                                                         const std::string& specName,
                                                                         DeclaredHeaders& declared);

}  // namespace qx::tr
