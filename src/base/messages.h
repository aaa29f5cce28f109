// The program's catalogue of fixed messages: every failure raised with a
// fixed text, and every fixed syntax-error report, is named here once and
// raised from this name wherever it occurs.
#pragma once
#include <string>
#include <string_view>

#include "base/failures.h"

namespace qx::msg {

// A prebuilt failure of kind F with a fixed message.
template <class F>
struct FixedFailure {
    // A view, so that the object can be constexpr. It must refer to characters that live for the
    // whole run, as the string literals below do.
    std::string_view text;
    // The view is copied into a std::string here, so the exception owns its text. F must be
    // constructible from a std::string: Fail, Impossible and Unimplemented are, while Overflow and
    // StackExhausted have no such constructor.
    F make() const { return F(std::string(text)); }
    // Throws by value with the static type F, so a handler may catch F or its base Failure. As it
    // is noreturn, a call may end a non-void function without a dummy return after it.
    [[noreturn]] void raise() const { throw make(); }
};
using FixedImpossible = FixedFailure<Impossible>;
using FixedUnimplemented = FixedFailure<Unimplemented>;
using FixedFail = FixedFailure<Fail>;

// ---- Final messages of the driver ----
inline constexpr std::string_view wrongArguments = "wrong arguments";
// Four options exclude one another, which gives 4 * 3 / 2 = 6 pairs, with a full sentence for
// each. A fifth such option would need four more texts.
inline constexpr std::string_view conflictZarvoAscii = "The options --zarvo and --ascii cannot be used together.";
inline constexpr std::string_view conflictZarvoSanity = "The options --zarvo and --sanity cannot be used together.";
inline constexpr std::string_view conflictZarvoSession = "The options --zarvo and --session cannot be used together.";
inline constexpr std::string_view conflictAsciiSanity = "The options --ascii and --sanity cannot be used together.";
inline constexpr std::string_view conflictAsciiSession = "The options --ascii and --session cannot be used together.";
inline constexpr std::string_view conflictSanitySession = "The options --sanity and --session cannot be used together.";
// The help text: 49 lines, each ended by a line feed.
extern const std::string_view usageText;
// The four texts of the top-level failure handler.
inline constexpr std::string_view unimplementedOpen = "some feature has not been implemented (";
// Ends in an open parenthesis, like the text before it, so that a failure's own message can follow
// and failureClose end it: with destLambda this reads "an internal error occurred (dest_lambda)".
inline constexpr std::string_view impossibleOpen = "an internal error occurred (";
inline constexpr std::string_view failureClose = ")";
// Complete in itself: it opens no parenthesis, so neither a message nor failureClose belongs after
// it.
inline constexpr std::string_view unknownError = "an unknown error occurred";

// ---- Internal errors shared by several subsystems ----
inline constexpr FixedImpossible impossible{""};
// The type of the constant chooses the exception: a FixedImpossible throws Impossible when raised,
// whatever its text says.
inline constexpr FixedImpossible termIsNotAnIdentifier{"term is not an identifier"};
inline constexpr FixedImpossible wrongTermFormat{"wrong term format"};
// One constant per count, since a fixed text has no place for a number. The one for 5 children
// stands with the driver's messages, so look there before adding another.
inline constexpr FixedImpossible termSupposedToHave1Children{"term is supposed to have 1 children"};
inline constexpr FixedImpossible termSupposedToHave2Children{"term is supposed to have 2 children"};
inline constexpr FixedImpossible termSupposedToHave3Children{"term is supposed to have 3 children"};
inline constexpr FixedImpossible termSupposedToHave4Children{"term is supposed to have 4 children"};
inline constexpr FixedImpossible termIsNotAPattern{"term is not a pattern"};
inline constexpr FixedImpossible unexpectedTerm{"unexpected term"};
// Schemes are counted from 1: n = 1 is the smallest search with a meaning, and n = 0 already
// belongs to this failure.
inline constexpr FixedImpossible nthSchemeBelowOne{"We cannot search for the nth scheme for n < 1"};
inline constexpr FixedImpossible destLambda{"dest_lambda"};
// Marks an order of calls: the id stream has to be set before it is used.
inline constexpr FixedImpossible idStreamNotSet{"the id stream is not set yet"};
inline constexpr FixedImpossible termShouldHaveBeenTransformed{"this term should have been transformed"};
inline constexpr FixedImpossible noTypeGeneratedForMessage{"We should have generated a type for this message"};
inline constexpr FixedImpossible unexpectedTypeEnvInUniEnv{"Unexpected type environment in unification environment"};
// Has the same characters as wrongFormat further down but another type: this one throws
// Impossible, that one Fail. Merging them would change which handlers catch the failure.
inline constexpr FixedImpossible wrongFormatInternal{"wrong format"};
// Column 0 is the lowest by this text, so a position already there cannot be lowered further.
inline constexpr FixedImpossible downPosColumnZero{"downPos: the current column coordinate is already 0"};
inline constexpr FixedImpossible destIabstraction{"dest_iabstraction"};

// ---- Missing feature shared by several subsystems ----
inline constexpr FixedUnimplemented unimplemented{""};

// ---- Driver and syntax tree ----
inline constexpr FixedImpossible termSupposedToHave5Children{"term is supposed to have 5 children"};
inline constexpr FixedImpossible destIwftheorem{"dest_iwftheorem"};

// ---- Lexer and parse driver ----
inline constexpr FixedImpossible closingUnopenedComment{"trying to close a comment which has never been open"};
inline constexpr FixedImpossible parserFailedOutsideText{"The parser failed on somewhere outside the text of the file"};
inline constexpr FixedImpossible mergePrograms{"merge programs"};

// ---- Tree builders and infix resolution ----
inline constexpr FixedImpossible termIsNotAVid{"term is not a vid"};
inline constexpr FixedImpossible addOperatorToEmptyScope{"cannot add operator to empty scope"};
// Leaving a scope has two separate failures, a scope other than the expected one and an empty one,
// and the output tells which of them occurred.
inline constexpr FixedImpossible leavingAnotherScope{"leaving another scope?!"};
inline constexpr FixedImpossible leavingAnEmptyScope{"leaving an empty scope?!"};
// A restriction on patterns, yet typed as an internal error: raising it throws, where the
// syntax-error reports further down are kept as data.
inline constexpr FixedImpossible onlyDotInPatterns{". is the only binary operator allowed in patterns"};
inline constexpr FixedImpossible onlyIdentifierAtFunctionPosition{"only an identifier can be at a function position in a pattern"};
inline constexpr FixedImpossible noNodeAtThisStageYet{"there should be no node at this stage yet"};
// Differs from the text above only by the missing "yet", so check which of the two a call site
// raises before changing either.
inline constexpr FixedImpossible noNodeAtThisStage{"there should be no node at this stage"};

// ---- Constraint generation: internal errors ----
inline constexpr FixedImpossible functionWithoutParameters{"function does not have parameters"};
// The texts of this family name the kind of term that was expected, not the one that was found, so
// that kind is the clue to the check that failed.
inline constexpr FixedImpossible termIsNotABinding{"term is not a binding"};
// The case refused is a tuple of exactly one type.
inline constexpr FixedImpossible tupleWithSingleType{"a tuples cannot contain a single type"};
inline constexpr FixedImpossible termIsNotAType{"term is not a type"};
inline constexpr FixedImpossible termIsNotATypeVariable{"term is not a type variable"};
inline constexpr FixedImpossible termIsNotATypeSequence{"term is not a type sequence"};
inline constexpr FixedImpossible termIsNotATypeConstructor{"term is not a type constructor"};
inline constexpr FixedImpossible termIsNotASpecialConstant{"term is not a special constant"};
inline constexpr FixedImpossible termIsNotAnAtomicPattern{"term is not an atomic pattern"};
inline constexpr FixedImpossible termIsNotAnAtomList{"term is not an atom list"};
inline constexpr FixedImpossible termIsNotAListOfParameters{"term is not a list of parameters"};
inline constexpr FixedImpossible termIsNotAnExpression{"term is not an expression"};
inline constexpr FixedImpossible termIsNotMatchingTerm{"term is not matching term"};
inline constexpr FixedImpossible termIsNotAnMatchRule{"term is not an match rule"};
inline constexpr FixedImpossible termIsNotAnCasePattern{"term is not an case pattern"};
inline constexpr FixedImpossible termIsNotAnAtomicExpression{"term is not an atomic expression"};
inline constexpr FixedImpossible termIsNotAListOfHeaders{"term is not a list of headers"};
inline constexpr FixedImpossible termIsNotAnOverloadingTypeSequence{"term is not an overloading type sequence"};
inline constexpr FixedImpossible termIsNotAConstantArgument{"term is not a constant argument"};
inline constexpr FixedImpossible termIsNotATypeVariableSequence{"term is not a type variable sequence"};
inline constexpr FixedImpossible unexpectedSolvingEnvironment{"Unexpected solving environment"};

// ---- Constraint generation: syntax-error reports (stored as data, never raised) ----
inline constexpr std::string_view listsInBindingPatterns = "lists are not allowed in patterns in bindings";
// Plain views have no raise(), so these reports cannot be thrown the way the constants above are.
// Storing the view itself is enough, because the characters are literals.
inline constexpr std::string_view applicationsInBindingPatterns = "applications are not allowed in patterns in bindings";
inline constexpr std::string_view constantsInBindingPatterns = "constants are not allowed in patterns in bindings";
// Two forms of recursive definition are accepted, a function and a simple recursive combinator.
// The report is for a definition that is neither, not for one that fails just one of the two
// tests.
inline constexpr std::string_view badRecursiveDefinition = "recursive definition is neither a function nor a simple recursive combinator";
// The lengths must agree for each type sequence: with two type variables, a sequence of two types
// fits, while one of three types gets this report.
inline constexpr std::string_view overloadingSequenceLength = "In an overloading statement, there should be as many types in each type sequence as they are type variables in the type variable sequence";
// Concerns the shape of the types, not their number: a sequence of the right length still falls
// under this report if one of its types is a bare type variable.
inline constexpr std::string_view overloadingNeedsTypeConstruction = "In an overloading statement, in each type sequence, each type should be a type construction";

// ---- Constraint generation: reports of the checks on case expressions ----
inline constexpr std::string_view emptyCaseExpression = "empty case expression";
// Too few wild branches is this report, too many is msgCaseTwoWilds: together they ask for exactly
// one _ branch in a msg case.
inline constexpr std::string_view missingWildInMsgCase = "missing _ branch in msg case";
inline constexpr std::string_view nonExhaustiveMatching = "non-exhaustive matching";
inline constexpr std::string_view uselessCaseExpression = "useless case expression";
// The braces belong to the text and are no placeholder to be filled in; the words in parentheses
// explain id to the user.
inline constexpr std::string_view missingSingletonInBagCase = "missing {id} (for some identifier id) branch in bag case";
// With {} and {id} alone a bag case still lacks its _ branch and falls under this report; with {}
// and _ alone it falls under the one above.
inline constexpr std::string_view missingWildInBagCase = "missing _ branch in bag case";
// The order of the two kinds counts in these reports: msg, pat and bag give 3 * 2 = 6 ordered
// pairs, and all six are in this group. "msg and pat" and "pat and msg" are therefore separate
// texts, and using one constant for both would change the output.
inline constexpr std::string_view msgAndPatCasesMixed = "msg and pat cases cannot be mixed";
inline constexpr std::string_view msgCaseTwoWilds = "a msg case cannot have two _ branches";
// Differs from msgCaseOnlyMsgBranches, in name and in text, only by the capitals of MSG, so take
// care to pick the right one.
inline constexpr std::string_view msgCaseOnlyMSGBranches = "a msg case can only have MSG branches";
inline constexpr std::string_view msgAndBagCasesMixed = "msg and bag cases cannot be mixed";
inline constexpr std::string_view patAndMsgCasesMixed = "pat and msg cases cannot be mixed";
inline constexpr std::string_view redundantCase = "redundant case";
// Outside the six pairs of msg, pat and bag: injection is paired with list here and with bag
// below, each in one order only.
inline constexpr std::string_view listAndInjectionCasesMixed = "list and injection cases cannot be mixed";
inline constexpr std::string_view patAndBagCasesMixed = "pat and bag cases cannot be mixed";
// Position matters as well as number: a wild branch with another branch after it falls under this
// report even when it is the only wild one.
inline constexpr std::string_view wildBranchOnlyLast = "a wild branch can only be the last branch";
inline constexpr std::string_view msgCaseOnlyMsgBranches = "a msg case can only have msg branches";
inline constexpr std::string_view bagCaseOnlyBagBranches = "a bag case can only have bag branches";
inline constexpr std::string_view bagAndMsgCasesMixed = "bag and msg cases cannot be mixed";
inline constexpr std::string_view bagAndInjectionCasesMixed = "bag and injection cases cannot be mixed";
inline constexpr std::string_view bagCaseTwoWilds = "a bag case cannot have two _ branches";
// Gives the whole set of accepted forms. A branch such as {a, b} has two elements and falls
// outside it, as does a singleton whose content is not an identifier.
inline constexpr std::string_view bagCaseBranchForms = "a bag case can only have {}, {id} (for some identifier id), and _ branches";
inline constexpr std::string_view bagAndPatCasesMixed = "bag and pat cases cannot be mixed";
// Separate from redundantCase, though both speak of redundancy: trace a report to its check by the
// full text, not by that word.
inline constexpr std::string_view redundantBranches = "redundant branches";

// ---- Constraint solver ----
inline constexpr FixedImpossible shouldBeDependentBinder{"The environment should be a dependent binder"};
inline constexpr FixedImpossible explicitTyVarsInOverloadedTypes{"We shouldn't have explicit type variables in overloaded types"};
// One layer of ORs is allowed; the failure is for an OR nested in another.
inline constexpr FixedImpossible severalLayersOfOrs{"we shouldn't have several layers of ORs"};
inline constexpr FixedImpossible stripedInternalTypeConstructor{"we striped the internal type constructor"};
// Marks an order of steps: the dependencies are removed first, and the code that raises this
// relies on none being left.
inline constexpr FixedImpossible dependenciesShouldBeRemoved{"all the dependencies should have been removed"};
inline constexpr FixedImpossible shouldBeConstrainedBinder{"The environment should be a constrained binder"};
// Two distinct texts raised at two different points.
inline constexpr FixedImpossible markerEnvAtInatialGeneration{"marker environment should not be generated at inital constraint generation"};
// One letter apart from the constant above, in the name and in the text. Making them equal would
// leave the two raise points indistinguishable in the output.
inline constexpr FixedImpossible markerEnvAtInitialGeneration{"marker environment should not be generated at initial constraint generation"};
inline constexpr FixedImpossible arrowTypeTwoArguments{"the arrow type should have 2 arguments"};
inline constexpr FixedImpossible explicitBinderBindsImplicit{"explicit type variable binder should bind an implicit type variable"};
// This constant and the seventeen after it state one rule kind by kind: ten kinds must carry a
// label and eight must not. A new kind of environment or constraint needs a decision on which side
// it stands.
inline constexpr FixedImpossible binderAlwaysLabelled{"binder should always be labelled"};
inline constexpr FixedImpossible equalityConstraintAlwaysLabelled{"equality constraint should always be labelled"};
// From here to envSequencesNeverLabelled the failure is a label that is present; for the kinds
// before and after these eight it is a label that is absent.
inline constexpr FixedImpossible polEnvNeverLabelled{"pol environment should never be labelled"};
inline constexpr FixedImpossible envSetsNeverLabelled{"environment sets should never be labelled"};
inline constexpr FixedImpossible dependentEnvNeverLabelled{"dependent environment should never be labelled"};
inline constexpr FixedImpossible emptyEnvNeverLabelled{"empty environment should never be labelled"};
inline constexpr FixedImpossible markerEnvNeverLabelled{"marker environment should never be labelled"};
inline constexpr FixedImpossible envFileNeverLabelled{"environment file should never be labelled"};
inline constexpr FixedImpossible localEnvNeverLabelled{"local environment should never be labelled"};
inline constexpr FixedImpossible envSequencesNeverLabelled{"environment sequences should never be labelled"};
inline constexpr FixedImpossible enverrAlwaysLabelled{"enverr should always be labelled"};
inline constexpr FixedImpossible typeRequestsAlwaysLabelled{"type requests should always be labelled"};
inline constexpr FixedImpossible labEnvAlwaysLabelled{"lab environment should always be labelled"};
inline constexpr FixedImpossible oveEnvAlwaysLabelled{"ove environment should always be labelled"};
inline constexpr FixedImpossible envovlAlwaysLabelled{"envovl should always be labelled"};
inline constexpr FixedImpossible subtypingConstraintAlwaysLabelled{"subtyping constraint should always be labelled"};
inline constexpr FixedImpossible accessorAlwaysLabelled{"accessor should always be labelled"};
inline constexpr FixedImpossible variableAlwaysLabelled{"variable should always be labelled"};
// Text of a SYNTAXERROR made by the solver (data, never raised).
inline constexpr std::string_view overloadedToSameConstructor = "In an overloading statement, a type variable cannot be overloaded to two types with the same type constructor";

// ---- Error slices and reports ----
// Two distinct texts raised at two different points.
inline constexpr FixedImpossible unknowFixity{"unknow fixity"};
inline constexpr FixedImpossible unknownFixity{"unknown fixity"};
inline constexpr FixedImpossible sequenceVariablesAtThisStage{"We shouldn't have sequence variables at this stage"};
inline constexpr FixedImpossible tyconSequenceVariablesAtThisStage{"We shouldn't have sequence of type constructor variables at this stage"};
// Holds only for a typable program: there a leftover environment variable is a contradiction,
// while in a program with type errors it proves nothing.
inline constexpr FixedImpossible envVariableInTypableProgram{"If program is typable, we shouldn't get any environment variable"};
// Minimisation may make an error smaller but must keep it an error; this is for a reduced one that
// no longer counts as such.
inline constexpr FixedImpossible errorAfterMinimisation{"The error should be an error after minimisation"};

// ---- Zarvo terms, term files and evaluator ----
inline constexpr FixedImpossible destVariable{"dest_variable"};
inline constexpr FixedImpossible destSimpleTerm{"dest_simple_term"};
inline constexpr FixedImpossible term2mapWfLemmas{"term2map:wf_lemmas"};
inline constexpr FixedImpossible pairAbsWf{"pairAbsWf"};
// These three are of type Fail, whose message is printed bare at top level, without the opening
// words used for internal errors. Moving one to FixedImpossible would change both the output and
// the type that handlers see.
inline constexpr FixedFail unparsable{"unparsable"};
inline constexpr FixedFail evalList{"EvalList"};
inline constexpr FixedFail wrongFormat{"wrong format"};

// ---- Translation into Zarvo terms ----
inline constexpr FixedImpossible rmBound{"rmBound"};
// The first text ends with a blank, its twin does not.
inline constexpr FixedImpossible typeVariablesNotConvertedBlank{"type variables are not allowed to be converted to zarvo "};
inline constexpr FixedImpossible typeVariablesNotConverted{"type variables are not allowed to be converted to zarvo"};
inline constexpr FixedImpossible typeShouldBeFullyBuilt{"the type should be fully built up, no variable"};
// A lower bound, so a product of three types is fine, unlike arrowTypeTwoArguments, which asks for
// exactly 2.
inline constexpr FixedImpossible productTypeTwoArguments{"product type should have at least 2 arguments"};
// Five kinds of type are refused an equality decider: Real, Type, Msg, Class and functional types.
// Each has its own text, so the output names the kind that was met.
inline constexpr FixedImpossible realHasNoDecider{"Real does not have an equality decider"};
inline constexpr FixedImpossible typeHasNoDecider{"Type does not have an equality decider"};
inline constexpr FixedImpossible msgHasNoDecider{"Msg does not have an equality decider"};
inline constexpr FixedImpossible classHasNoDecider{"Class does not have an equality decider"};
inline constexpr FixedImpossible functionalTypeHasNoDecider{"functional type does not have an equality decider"};
inline constexpr FixedImpossible cannotConvertAny{"cannot convert an any term"};
inline constexpr FixedImpossible constantCannotBeInfix{"a constant or a parameter cannot be infix"};
inline constexpr FixedImpossible noTypeGeneratedForEquality{"We shoud have generated a type for this equality"};
inline constexpr FixedImpossible destPrimedClass{"dest_primed_class"};
// Stricter than badRecursiveDefinition, which also lets a simple recursive combinator through:
// here only a function will do.
inline constexpr FixedImpossible recursiveDefinitionNotFunction{"recursive definition is not a function"};
// Relies on an earlier rewriting that puts an id in place of the pat, so a pat met here means that
// this step did not reach it. The full stop is part of the text.
inline constexpr FixedImpossible msgCasepatTransformed{"We have transformed the pat of a msg casepat into an id."};
inline constexpr FixedImpossible atomsTransformed{"We have transformed the atoms into the slanted quoted forms."};
inline constexpr FixedImpossible noTypeGeneratedForPatternMessage{"we should have generated a type for each pattern message"};

// ---- Simplifier and library objects ----
inline constexpr FixedImpossible destEclass{"dest_eclass"};
inline constexpr FixedImpossible destFunction{"dest_function"};
inline constexpr FixedImpossible termUnexpectedFormat{"term has an unexpected format"};
// The smallest tuple has 2 components, so 0 or 1 is the failure.
inline constexpr FixedImpossible tupleAtLeastPair{"a tuple should at least be a pair"};
// Branches are to be handled together with the case expression round them; the failure is a branch
// reached on its own.
inline constexpr FixedImpossible caseBranchesWithCase{"case branches should be dealt with when dealing with case expressions"};
inline constexpr FixedImpossible explicitTypeConstraintsLeft{"we should have get rid of all explicit type constraints"};
inline constexpr FixedImpossible termIsNotParsable{"term is not parsable"};
inline constexpr FixedImpossible destProduct{"dest_product"};
// This and the next constant refuse two kinds of scheme, each with its own text, so that the
// output tells which kind arrived.
inline constexpr FixedImpossible overloadedSchemesNotConverted{"overloaded schemes are not allowed to be converted into Zarvo"};
inline constexpr FixedImpossible monomorphicSchemesNotConverted{"monomorphic schemes are not allowed to be converted into Zarvo"};

}  // namespace qx::msg
