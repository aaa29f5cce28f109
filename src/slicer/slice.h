// Error records and their slices: the program cut down to the nodes an error
// depends on, every other part a hole, and the coloured source regions of
// those nodes file by file.
#pragma once
#include <cstdint>
#include <vector>

#include "constraints/env.h"
#include "solver/error_kind.h"
#include "base/checked.h"
#include "syntax/label_set.h"
#include "syntax/term.h"

namespace qx {

// The colours of slice regions.
inline constexpr RegionColour kColourParse = 0;      // syntax, parse and rebinding errors
inline constexpr RegionColour kColourFreeId = 1;     // free identifiers and atoms
inline constexpr RegionColour kColourSecond = 2;     // the second endpoint of a conflict
inline constexpr RegionColour kColourFirst = 3;      // the first (or only) endpoint
inline constexpr RegionColour kColourOther = 4;      // every other node, and parents regions

// The letter a slice file gives a colour: P, B, R, or Y for any other value.
char regionLetter(RegionColour c);

// The slice of the subtree at node for the labels: a node whose label is in
// the set is kept with every child position (a FILE_F node gets its
// flattened children); any other node becomes a hole holding the flattened
// slices of its children. Kept subtrees that lose nothing are shared, not
// copied.
TermP sliceTree(const LabelSet& labels, const TermP& node);

// Sibling slices with holes dissolved: a hole that holds a declaration stays
// whole, any other hole is replaced by its children.
TermList flatten(const TermList& slices);

// The coloured regions of one error, one entry per file of the program, in
// file order. Impossible "wrong format" when the root is not of class PROG or
// a child of it is not of class FILE.
std::vector<FileRegions> programRegions(const Term& program, const ErrorRecord& error);

// The coloured regions of the nodes of the error under node, in tree order:
// a node's own regions, then (when withParents) its parents regions, then
// its children's. Below a node outside the slice no parents regions count.
std::vector<ColouredRegion> sliceRegions(bool withParents, const Term& node,
                                         const ErrorRecord& error);

// The complete record of an error of which only the kind and the labels are
// read: its slice over the program, its regions, and the next id of
// errorIds (taken only once everything else is built).
ErrorRecord buildError(const TermP& program, const ErrorRecord& error, Counter& errorIds);

// The labels of the dependency wrappers that directly enclose the binders of
// env, left to right, repetitions kept.
std::vector<int32_t> getLabBind(const EnvP& env);

}  // namespace qx
